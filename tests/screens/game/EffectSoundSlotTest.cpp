/*
 * Tests CEffectSoundSlot inside SlotWorld, which provides a loopback sound device, two ambient
 * effects and the rain WAV registered as the ambient sound. One test checks that a change of state
 * takes effect only when its record comes back through ApplyCommand, and that zero chance or zero
 * period leaves a slot inactive. The other test drives Start and SetState through every state and
 * checks effect instances, the live count and whether the held sound loops.
 */
#include "screens/game/EffectSoundSlot.h"

#include <gtest/gtest.h>

#include "commands/GameCommandManager.h"
#include "engine/sound/SoundEffect.h"
#include "engine/sound/ZEMSoundManager.h"
#include "screens/game/PlayResources.h"
#include "tests/fixtures/AudioCapture.h"
#include "tests/fixtures/EffectWorld.h"
#include "tests/fixtures/TestMatch.h"
#include "tools/WaveWriter.h"

namespace {

// One rate is shared by the generated PCM, the WAV header and the device, so the sound's format
// matches the device's.
constexpr uint32_t kRate = 22050;

// The play resources with rain and snow effects and the rain's loop, on a
// loopback sound device, and the command manager offline.
struct SlotWorld : EffectWorld {
    TestMatch match{services};
    CGameCommandManager& commands = match.commands;
    CBound<CZEMSoundManager> sound;
    CBound<CPlayResources> play;

    SlotWorld() {
        std::vector<uint8_t> pcm = audiotest::MakePcm16(kRate, 1);
        models.folder.WriteLoose("WEATHER-RAIN.WAV", BuildWave(audiotest::Pcm16Format(1, kRate), pcm));
        EXPECT_EQ(sound.CreateLoopbackDevice(kRate), 1);
        EXPECT_EQ(sound.InitSoundDevice(true, 2, kRate, 16), 1);
        play.ambientEffects[0] = Load({StillLayer(0.1f, 0.2f)});
        EffectFileLayer snow = StillLayer(0.1f, 0.2f);
        // Only the snow layer gets an emission duration, so the snow effect runs out by itself
        // while the rain layer does not.
        snow.values.emissionDuration = 0.3f;
        play.ambientEffects[1] = Load({snow});
        sound.RegisterResources(models.Manager());
        // The lookup comes after RegisterResources; a null result fails the test through the
        // EXPECT below.
        play.ambientSound = models.Manager().GetResource("WEATHER-RAIN.WAV", RES_SOUND_EFFECT, nullptr, 1);
        EXPECT_NE(play.ambientSound, nullptr);
    }

    // The states sent since the last call, in order.
    std::vector<int> Sent() {
        std::vector<int> states;
        // Empties the whole queue and frees each record; every record must read as a player event
        // of the slot's kind.
        while (CGameCommand* r = commands.NextCommand()) {
            PlayerEventView event;
            EXPECT_TRUE(ReadRecord(*r, event));
            EXPECT_EQ(event.kind, CEffectSoundSlot::kEventKind);
            states.push_back(event.slot);
            commands.FreeCommand(r);
        }
        return states;
    }
};

// True only when the slot holds a sound whose record reports both playing and looping.
bool Looping(const CEffectSoundSlot& slot) {
    const CSoundBuffer* r = slot.held ? slot.held->Record() : nullptr;
    return r && (r->Status() & platform::AUDIO_STATUS_PLAYING) && (r->Status() & platform::AUDIO_STATUS_LOOPING);
}

}  // namespace

TEST(EffectSoundSlot, ChangesApplyWhenTheirRecordsComeBack) {
    SlotWorld w;
    CEffectSoundSlot slot;
    slot.Init(100, 0, 10);
    EXPECT_TRUE(slot.Active());
    EXPECT_EQ(slot.state, CEffectSoundSlot::kOff);
    // A record of the slot's kind with the default slot value is accepted (result 1) and sets
    // kVariantA.
    CGameCommand* back = w.commands.Build(PlayerEventView{.kind = CEffectSoundSlot::kEventKind}, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(slot.ApplyCommand(*back), 1);
    // Drops whatever the slot queued in response, so later reads start clean.
    w.Sent();
    EXPECT_EQ(slot.state, CEffectSoundSlot::kVariantA);
    // A state outside 0..2, or another event kind, is not this slot's.
    CGameCommand* wrongState = w.commands.Build(PlayerEventView{.kind = CEffectSoundSlot::kEventKind, .slot = 9}, 0);
    CGameCommand* wrongKind = w.commands.Build(PlayerEventView{.kind = 2, .slot = 1}, 0);
    // Both are refused with 0, and the state stays kVariantA.
    EXPECT_EQ(slot.ApplyCommand(*wrongState), 0);
    EXPECT_EQ(slot.ApplyCommand(*wrongKind), 0);
    EXPECT_EQ(slot.state, CEffectSoundSlot::kVariantA);
    while (CGameCommand* r = w.commands.NextCommand()) w.commands.FreeCommand(r);
    // No chance at all, or no period: the slot shows nothing.
    CEffectSoundSlot never;
    // Zero in the first argument or in the third makes the slot inactive.
    never.Init(0, 0, 30);
    EXPECT_FALSE(never.Active());
    CEffectSoundSlot noPeriod;
    noPeriod.Init(100, 100, 0);
    EXPECT_FALSE(noPeriod.Active());
}

TEST(EffectSoundSlot, TheVariantEffectRestartsWhenItEndsAndTheRainLoopsOnlyInStateZero) {
    SlotWorld w;
    CEffectSoundSlot slot;
    slot.Init(100, 100, 10);
    ASSERT_NE(slot.held, nullptr);
    const platform::Vec3 at(5, 0, 5);
    // In kOff, Start creates no instance.
    slot.Start(0.1f, at);
    EXPECT_EQ(slot.instance, nullptr);  // off: nothing to show
    slot.SetState(CEffectSoundSlot::kVariantA);
    EXPECT_TRUE(Looping(slot));
    slot.Start(0.1f, at);
    ASSERT_NE(slot.instance, nullptr);
    EXPECT_EQ(w.effects.LiveCount(), 1u);
    // A second Start while the effect lives queues nothing new: the queue still holds one.
    slot.Start(0.1f, at);
    EXPECT_EQ(w.effects.Queue().size(), 1u);
    w.effects.DrawEffects(0);
    // Leaving kVariantA stops the held sound from looping.
    slot.SetState(CEffectSoundSlot::kVariantB);
    EXPECT_FALSE(Looping(slot));
    // The stopped rain runs out, and snow takes its place.
    CEffectInstance* rain = slot.instance;
    // At most 20 calls of 0.1 s each, ending as soon as the rain instance is replaced.
    for (int i = 0; i < 20 && slot.instance == rain; ++i) slot.Start(0.1f, at);
    EXPECT_NE(slot.instance, nullptr);
    EXPECT_EQ(w.effects.LiveCount(), 1u);
    slot.SetState(CEffectSoundSlot::kOff);
    // In kOff the last instance runs out and is not replaced, so the live count reaches 0.
    for (int i = 0; i < 20 && slot.instance; ++i) slot.Start(0.1f, at);
    EXPECT_EQ(slot.instance, nullptr);
    EXPECT_EQ(w.effects.LiveCount(), 0u);
    slot.SetState(CEffectSoundSlot::kVariantA);
    slot.Start(0.1f, at);
    slot.Stop();  // the live count drops once, by the manager
    EXPECT_EQ(w.effects.LiveCount(), 0u);
    EXPECT_EQ(slot.held, nullptr);
}
