/*
 * Exercises sound-effect and stream resources end to end: each test builds a rig whose files,
 * loopback device and resource manager are ready before any resource is requested, fetches sounds
 * by name through a resource manager, plays them and reads the rendered loopback output or the
 * records' state. An effect keeps a small set of playback records; the tests follow how plays
 * share them, how a held record is lent and cleared, and how group volume, pause and switching
 * sound off reach records that already exist.
 */
#include "engine/core/ErrorReport.h"
#include "engine/core/MessageTable.h"
#include "engine/resource/ResourceManager.h"
#include "engine/sound/SoundEffect.h"
#include "engine/sound/ZEMSound.h"
#include "engine/sound/ZEMSoundManager.h"
#include "tools/OggWriter.h"
#include "tools/PackageWriter.h"
#include "tools/WaveWriter.h"

#include <gtest/gtest.h>

#include "tests/fixtures/AudioCapture.h"
#include "tests/fixtures/TempFolder.h"

namespace {

constexpr uint32_t kRate = 22050;

// A game folder with a loose mono WAV and a packaged stereo Ogg, a loopback
// sound device and a resource manager that makes sound resources.
struct EffectRig {
    TempFolder tmp;
    CBound<CMessageTable> table;
    CBound<CErrorReport> report;
    // kRate frames of mono 16-bit PCM, 44100 bytes, for the loose WAV; the stereo one below has
    // half the frames and plays for half a second.
    std::vector<uint8_t> mono = audiotest::MakePcm16(kRate, 1);
    std::vector<uint8_t> stereo = audiotest::MakePcm16(kRate / 2, 2);
    std::vector<uint8_t> stereoOgg = EncodeOgg(stereo, 2, kRate);
    CBound<CZEMSoundManager> manager;
    // Held by pointer so it is built only after the package files exist, and reset in the
    // destructor body.
    std::unique_ptr<CBound<CResourceManager>> resources;

    EffectRig() {
        std::vector<uint8_t> wav = BuildWave(audiotest::Pcm16Format(1, kRate), mono);
        tmp.Write("SOUND/MONO.WAV", std::vector<unsigned char>(wav.begin(), wav.end()));
        CPackageWriter package("SOUND.DRP");
        package.Add("STEREO.OGG", stereoOgg);
        EXPECT_TRUE(package.WritePackage(tmp.path()));
        EXPECT_TRUE(CPackageWriter::WriteList(tmp.Path("PACKAGELIST.DRL"), {&package}));
        EXPECT_EQ(manager.CreateLoopbackDevice(kRate), 1);
        EXPECT_EQ(manager.InitSoundDevice(true, 2, kRate, 16), 1);
        manager.SetDistances(40.0f, 100000.0f, 200.0f);
        // The resource manager reads the package list, then gets the sound resource types from
        // RegisterResources.
        resources = std::make_unique<CBound<CResourceManager>>(tmp.path());
        EXPECT_EQ(resources->FileIndex().LoadPackageList(tmp.Path("PACKAGELIST.DRL").c_str()), 1);
        manager.RegisterResources(*resources);
    }
    // Resetting in the body releases resources while the sound manager, report and message table
    // are still bound.
    ~EffectRig() { resources.reset(); }

    CSoundEffect* Effect(const char* name) {
        auto* e = dynamic_cast<CSoundEffect*>(resources->GetResource(name, RES_SOUND_EFFECT, nullptr, 1));
        EXPECT_NE(e, nullptr) << name << ": " << report.Text();
        return e;
    }
    std::vector<float> Render(uint32_t frames) { return audiotest::Render(*manager.Device(), frames); }
};

bool Playing(const CSoundBuffer* r) { return (r->Status() & platform::AUDIO_STATUS_PLAYING) != 0; }

}  // namespace

TEST(SoundEffect, LoadsFromLooseFilesAndPackagesAndPlaysTheirSamples) {
    EffectRig rig;
    CSoundEffect* mono = rig.Effect("MONO.WAV");
    CSoundEffect* stereo = rig.Effect("STEREO.OGG");
    ASSERT_TRUE(mono && stereo);
    EXPECT_TRUE(mono->Uses3D());
    EXPECT_FALSE(stereo->Uses3D());
    // The mono effect starts with two playback records, and the sound manager counts both effects.
    EXPECT_EQ(mono->RecordCount(), 2u);
    EXPECT_EQ(rig.manager.SoundCount(), 2u);

    ASSERT_EQ(stereo->Play(false), 1);
    auto out = rig.Render(kRate / 2);
    std::string why;
    std::vector<uint8_t> decoded = audiotest::DecodeOgg(rig.stereoOgg);
    // Compared against the decoded Ogg, not the source PCM, so coding loss does not count; kRate/2
    // frames is the whole stereo sound.
    EXPECT_TRUE(audiotest::MatchesSource(out, 0, decoded, 0, kRate / 2, 1.0f, &why)) << why;

    // The group volume reaches the copies that play.
    stereo->Play(true);
    rig.manager.SetEffectVolume(0.5f);
    // -1465 is what VolumeLevel gives for 0.5, applied to the looping copy already playing.
    EXPECT_EQ(stereo->BusyRecords().back()->LastLevel(), -1465);

    rig.resources->ReleaseResource(mono);
    rig.resources->ReleaseResource(stereo);
    // Releasing both takes them off the sound manager's list.
    EXPECT_EQ(rig.manager.SoundCount(), 0u);
}

TEST(SoundEffect, AnOggLengthClaimIsNotAllocatedBeforeItDecodes) {
    // The last page claims 0x7FFF0000 frames (4 GiB of mono PCM); the file holds a few thousand.
    std::vector<uint8_t> pcm = audiotest::MakePcm16(kRate / 4, 1);
    std::vector<std::vector<uint8_t>> pages = EncodeOggPages(pcm, 1, kRate);
    ASSERT_GT(pages.size(), 2u);
    ASSERT_EQ(SetOggPageGranule(pages.back(), 0x7FFF0000), 1);
    std::vector<uint8_t> ogg;
    for (const auto& p : pages) ogg.insert(ogg.end(), p.begin(), p.end());
    EffectRig rig;
    rig.tmp.Write("SOUND/CLAIM.OGG", std::vector<unsigned char>(ogg.begin(), ogg.end()));
    // The file is written after the rig's index was built, so the folder is scanned again before
    // the fetch.
    rig.resources->FileIndex().ScanFolder(".");
    CSoundEffect* e = dynamic_cast<CSoundEffect*>(rig.resources->GetResource("CLAIM.OGG", RES_SOUND_EFFECT, nullptr, 1));
    ASSERT_NE(e, nullptr) << rig.report.Text();
    // What decoded, not the claim; the test run's allocation limit catches a
    // buffer sized from the claim before this line is reached.
    EXPECT_GT(e->Bytes(), pcm.size() / 2);
    // kRate/4 = 5512 mono frames make 11024 bytes of PCM, so the decoded size must fall between
    // 5512 and 19216 bytes.
    EXPECT_LE(e->Bytes(), pcm.size() + 8192);
    rig.resources->ReleaseResource(e);
}

TEST(SoundEffect, SoundOffRefusesSoundResources) {
    EffectRig rig;
    rig.manager.SwitchOff();
    rig.report.Set(ERR_DATA, "earlier");
    EXPECT_EQ(rig.resources->GetResource("MONO.WAV", RES_SOUND_EFFECT, nullptr, 1), nullptr);
    // The message replaces the earlier text, but the earlier code ERR_DATA stays.
    EXPECT_EQ(rig.report.Text(), "Sound load fail MONO.WAV\n");
    EXPECT_EQ(rig.report.GetCode(), ERR_DATA);
    // Stream sounds are refused the same way.
    EXPECT_EQ(rig.resources->GetResource("STEREO.OGG", RES_STREAM_SOUND, nullptr, 1), nullptr);
    EXPECT_EQ(rig.report.Text(), "Sound load fail STEREO.OGG\n");
}

TEST(SoundEffect, ThirdOverlappingPlayRestartsTheFirst) {
    EffectRig rig;
    CSoundEffect* e = rig.Effect("MONO.WAV");
    ASSERT_TRUE(e);
    ASSERT_EQ(e->Play(false), 1);
    CSoundBuffer* first = e->BusyRecords().front();
    rig.Render(1000);
    ASSERT_EQ(e->Play(false), 1);
    CSoundBuffer* second = e->BusyRecords().back();
    rig.Render(1000);
    // Both records are busy, so the third play restarts the first and moves it to the back of the
    // busy list instead of making a record.
    ASSERT_EQ(e->Play(false), 1);
    rig.Render(100);
    EXPECT_EQ(e->RecordCount(), 2u);
    EXPECT_EQ(e->BusyRecords().back(), first);
    // Mono 16-bit is 2 bytes a frame: the restarted first has played 100 frames (200 bytes), the
    // second 1000 + 100 = 1100 frames (2200 bytes).
    EXPECT_EQ(first->PlayCursor(), 100u * 2);
    EXPECT_EQ(second->PlayCursor(), 1100u * 2);

    // A finished copy is used again before anything is restarted.
    rig.Render(kRate);
    // A full second, the mono sound's length, lets both copies finish.
    EXPECT_FALSE(Playing(first) || Playing(second));
    e->Play(false);
    EXPECT_EQ(e->RecordCount(), 2u);
    EXPECT_EQ(e->BusyRecords().back(), second);
    rig.resources->ReleaseResource(e);
}

TEST(SoundEffect, PlayAtNeedsMonoAndTheHearingDistance) {
    EffectRig rig;
    CSoundEffect* mono = rig.Effect("MONO.WAV");
    CSoundEffect* stereo = rig.Effect("STEREO.OGG");
    ASSERT_TRUE(mono && stereo);
    // The eye stands up and back from the point looked at, as the match camera's does.
    const float eye[3] = {1000, 290, 860}, target[3] = {1000, 50, 1000}, up[3] = {0, 1, 0};
    rig.manager.SetListener(eye, target, up);
    // Distances in the case names are from the target point, where the listener stands: "by the
    // eye" lies about 269 from the target (230 up, 140 back) and stays silent, while "near" at 100
    // plays. Stereo is refused with 0; the other refusals return 1 without playing.
    struct Case {
        const char* what;
        CSoundEffect* effect;
        float at[3];
        float volume;
        int result;
        bool plays;
    } cases[] = {
        {"stereo", stereo, {1000, 50, 1010}, 1.0f, 0, false}, {"250 away", mono, {1250, 50, 1000}, 1.0f, 1, false},
        {"200 away", mono, {1000, 50, 1200}, 1.0f, 1, false}, {"volume 0", mono, {1000, 50, 1010}, 0.0f, 1, false},
        {"near", mono, {1100, 50, 1000}, 1.0f, 1, true},  {"by the eye", mono, {1000, 280, 860}, 1.0f, 1, false},
    };
    for (const Case& c : cases) {
        rig.manager.SetEffectVolume(c.volume);
        mono->StopAll();
        size_t before = mono->BusyRecords().size() + stereo->BusyRecords().size();
        EXPECT_EQ(c.effect->PlayAt(c.at, false), c.result) << c.what;
        size_t after = mono->BusyRecords().size() + stereo->BusyRecords().size();
        // A play shows as growth in the two effects' busy lists taken together.
        EXPECT_EQ(after > before, c.plays) << c.what;
        if (c.plays) {
            EXPECT_TRUE(Playing(c.effect->BusyRecords().back())) << c.what;
            EXPECT_EQ(c.effect->BusyRecords().back()->Position()[0], 1100.0f);
        }
    }
    // With the volume at 0 a plain play succeeds silently too.
    rig.manager.SetEffectVolume(0.0f);
    size_t before = stereo->BusyRecords().size();
    EXPECT_EQ(stereo->Play(false), 1);
    EXPECT_EQ(stereo->BusyRecords().size(), before);
    rig.resources->ReleaseResource(mono);
    rig.resources->ReleaseResource(stereo);
}

TEST(SoundEffect, PauseAndResumeRestartOnlyWhatPlayed) {
    EffectRig rig;
    CSoundEffect* e = rig.Effect("STEREO.OGG");
    ASSERT_TRUE(e);
    e->Play(false);  // half a second, over before the pause
    CSoundBuffer* once = e->BusyRecords().back();
    rig.Render(kRate);
    e->Play(true);
    CSoundBuffer* looping = e->BusyRecords().back();
    ASSERT_NE(once, looping);
    rig.Render(100);
    // Pause stops the looping copy, marks it paused, and the output goes silent.
    e->Pause();
    EXPECT_FALSE(Playing(looping));
    EXPECT_TRUE(looping->m_paused);
    EXPECT_EQ(audiotest::Peak(rig.Render(1000), 0), 0.0f);
    // Resume restarts only the paused copy; the finished one stays stopped.
    e->Resume();
    EXPECT_TRUE(Playing(looping));
    EXPECT_FALSE(Playing(once));
    e->StopAll();
    EXPECT_FALSE(Playing(looping));
    // StopAll also rewinds the cursor to 0.
    EXPECT_EQ(looping->PlayCursor(), 0u);
    rig.resources->ReleaseResource(e);
}

TEST(SoundEffect, HeldRecordsAreNotTakenOverAndClearOnUnload) {
    EffectRig rig;
    CSoundEffect* e = rig.Effect("MONO.WAV");
    ASSERT_TRUE(e);
    // The lent record is kept out of play sharing: later plays neither restart it nor list it as
    // busy.
    std::shared_ptr<CHeldSound> held = e->TakeHeld();
    ASSERT_TRUE(held && held->Record());
    CSoundBuffer* kept = held->Record();
    kept->Play(true);
    for (int i = 0; i < 4; ++i) e->Play(false);
    EXPECT_TRUE(Playing(kept));
    EXPECT_EQ(std::count(e->BusyRecords().begin(), e->BusyRecords().end(), kept), 0);
    // Four plays leave the held record running and the total at three records.
    EXPECT_EQ(e->RecordCount(), 3u);

    // Given back, it is stopped and lent again.
    e->ReleaseHeld(held);
    EXPECT_EQ(held->Record(), nullptr);
    EXPECT_FALSE(Playing(kept));
    std::shared_ptr<CHeldSound> again = e->TakeHeld();
    EXPECT_EQ(again->Record(), kept);

    // Unloaded, the effect leaves its holder nothing to reach.
    rig.resources->ReleaseResource(e);
    // The holder is shared, so it outlives the effect and only its record becomes null.
    EXPECT_EQ(again->Record(), nullptr);
}

TEST(SoundEffect, StreamedSoundsComeThroughTheResourceManager) {
    EffectRig rig;
    std::vector<uint8_t> long_ = audiotest::MakePcm16(kRate * 2, 2);
    std::vector<uint8_t> wav = BuildWave(audiotest::Pcm16Format(2, kRate), long_);
    rig.tmp.Write("MUSIC/THEME.WAV", std::vector<unsigned char>(wav.begin(), wav.end()));
    // A second manager beside the rig's bound one, read only through itself.
    CResourceManager resources(rig.tmp.path());
    rig.manager.RegisterResources(resources);
    // Stream sounds come through RES_STREAM_SOUND once the sound manager has registered with this
    // manager.
    auto* s = dynamic_cast<CZEMSound*>(resources.GetResource("THEME.WAV", RES_STREAM_SOUND, nullptr, 1));
    ASSERT_NE(s, nullptr) << rig.report.Text();
    EXPECT_EQ(s->Name(), "THEME.WAV");
    // The file holds 2 s of stereo 16-bit, 176400 bytes, while the stream buffer takes 88200, one
    // second at 22050 frames of 4 bytes.
    EXPECT_EQ(s->BufferSize(), 88200u);
    rig.manager.SetStreamVolume(0.5f);
    // The stream group volume reaches the stream's buffer with the same -1465 that effects get for
    // 0.5.
    EXPECT_EQ(s->Buffer().LastLevel(), -1465);
    resources.ReleaseResource(s);
    // The stream was counted by the sound manager and leaves its list on release.
    EXPECT_EQ(rig.manager.SoundCount(), 0u);
}

TEST(SoundEffect, SoundsLoadedWhenSoundGoesOffPlaySilently) {
    EffectRig rig;
    CSoundEffect* e = rig.Effect("MONO.WAV");
    std::vector<uint8_t> music = audiotest::MakePcm16(kRate * 2, 2);
    std::vector<uint8_t> wav = BuildWave(audiotest::Pcm16Format(2, kRate), music);
    std::string path = rig.tmp.Write("THEME.WAV", std::vector<unsigned char>(wav.begin(), wav.end()));
    // Loaded directly, not through a resource manager.
    auto stream = std::make_unique<CZEMSound>();
    ASSERT_TRUE(e && stream->Load(path.c_str(), 1));
    e->Play(true);
    std::shared_ptr<CHeldSound> held = e->TakeHeld();
    ASSERT_EQ(stream->Play(true), 1);  // its feeder thread runs

    rig.manager.SwitchOff();
    // Switching off clears the lent record from its holder.
    EXPECT_EQ(held->Record(), nullptr);
    // Plays after the switch-off still report success but make no sound, and the stream stays
    // stopped.
    EXPECT_EQ(e->Play(false), 1);
    EXPECT_EQ(stream->Play(false), 1);
    EXPECT_EQ(stream->StreamState(), CZEMSound::STATE_STOPPED);
    // The stream is destroyed before the effect is released and before the rig goes.
    stream.reset();
    rig.resources->ReleaseResource(e);
}
