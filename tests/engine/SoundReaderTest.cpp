/*
 * Tests the wave and Ogg sound readers and the byte source under them, reading each sound both
 * from a loose file and from an entry inside a package. The SoundFiles fixture builds stereo
 * 16-bit PCM, wraps it as a wave file and encodes it as Ogg, then writes both loose and into a
 * package whose record offsets are kept for opening entries by offset and size. Readers are driven
 * through Open, TotalBytes, RemainingBytes, Read and Reset. Failures are judged by the text left
 * in the error report, whose formats a Texts object installs before any reader runs. Hostile wave
 * headers, damaged Ogg pages and out-of-range seeks check that bad input is refused or read within
 * bounds.
 */
#include "engine/core/ErrorReport.h"
#include "engine/core/MessageTable.h"
#include "engine/sound/OggReader.h"
#include "engine/sound/SoundReader.h"
#include "engine/sound/SoundSource.h"
#include "engine/sound/WaveReader.h"
#include "tools/OggWriter.h"
#include "tools/PackageWriter.h"
#include "tools/WaveWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/fixtures/AudioCapture.h"
#include "tests/fixtures/TempFolder.h"

namespace {

// Holds the message table and error report the readers write into, and sets the three formats so a
// failure text is the format's prefix followed by the path.
struct Texts {
    CBound<CMessageTable> table;
    CBound<CErrorReport> report;
    Texts() {
        table.SetMsg(MSG_ERROR_FILE_NOT_FOUND, "not found: %s");
        table.SetMsg(MSG_ERROR_NOT_OGG_FILE, "not ogg: %s");
        table.SetMsg(MSG_ERROR_NOT_WAVE_FILE, "not wave: %s");
    }
};

// Everything a reader gives, read in pieces of the given size.
std::vector<uint8_t> ReadAll(CSoundReader& r, uint32_t piece) {
    // Only the n bytes each Read reports are kept, so a short last piece adds just its own bytes.
    std::vector<uint8_t> out, buf(piece);
    // The guard ends the loop after 2^24 reads, so a reader whose RemainingBytes never reaches
    // zero fails the test instead of hanging it.
    for (int guard = 0; guard < (1 << 24) && r.RemainingBytes() > 0; ++guard) {
        uint32_t n = 0;
        EXPECT_EQ(r.Read(buf.data(), piece, &n), 1);
        out.insert(out.end(), buf.begin(), buf.begin() + n);
    }
    return out;
}

// Treats both buffers as little-endian signed 16-bit samples over their common length, with the
// original as signal and the difference as noise, giving 10·log10(signal/noise); for example
// signal 1e6 and noise 1e4 give 20 dB. Noise is floored at 1.0, so identical buffers give a finite
// result.
double SnrDb(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double sig = 0, noise = 0;
    for (size_t i = 0; i + 1 < std::min(a.size(), b.size()); i += 2) {
        double x = static_cast<int16_t>(a[i] | (a[i + 1] << 8));
        double y = static_cast<int16_t>(b[i] | (b[i + 1] << 8));
        sig += x * x;
        noise += (x - y) * (x - y);
    }
    return 10 * std::log10(sig / std::max(noise, 1.0));
}

// A folder with the sounds loose and in a package.
struct SoundFiles {
    TempFolder tmp;
    // Members initialise in declaration order, so pcm and format must stay above wav and ogg,
    // which are built from them.
    std::vector<uint8_t> pcm = audiotest::MakePcm16(30000, 2);
    platform::AudioFormat format = audiotest::Pcm16Format(2, 22050);
    std::vector<uint8_t> wav = BuildWave(format, pcm, "LIST");
    std::vector<uint8_t> ogg = EncodeOgg(pcm, 2, 22050);
    std::string package;
    // Both stay 0 until the constructor reads them from the package records.
    uint32_t wavOffset = 0, oggOffset = 0;

    SoundFiles() {
        tmp.Write("a.wav", std::vector<unsigned char>(wav.begin(), wav.end()));
        tmp.Write("A.OGG", std::vector<unsigned char>(ogg.begin(), ogg.end()));
        CPackageWriter writer("SOUND.DRP");
        // A padding entry first means neither sound starts at offset 0 in the package, so a reader
        // that ignores the offset fails.
        writer.Add("pad.dat", std::string("a few bytes before the sounds"));
        writer.Add("A.WAV", wav);
        writer.Add("A.OGG", ogg);
        EXPECT_TRUE(writer.WritePackage(tmp.path()));
        package = tmp.Path("SOUND.DRP");
        // Record indexes follow the Add order: 1 is the wave, 2 the Ogg.
        wavOffset = writer.Records()[1].offset;
        oggOffset = writer.Records()[2].offset;
    }
};

}  // namespace

// Only a name whose last extension is .wav, in any letter case, gets a wave reader; a later .ogg,
// no dot at all, or a bare "wav" gives a non-wave reader.
TEST(SoundReader, ReaderIsChosenByExtensionInAnyCase) {
    struct Case {
        const char* name;
        bool wave;
    } cases[] = {{"X.WAV", true},  {"x.wav", true}, {"x.Wav", true},      {"DATA\\a.b.wav", true},
                 {"x.ogg", false}, {"x", false},    {"x.wav.ogg", false}, {"wav", false}};
    for (const Case& c : cases) {
        auto r = CSoundReader::ForName(c.name);
        EXPECT_EQ(dynamic_cast<CWaveReader*>(r.get()) != nullptr, c.wave) << c.name;
    }
}

TEST(SoundReader, WaveFromLooseFileAndPackageGivesTheSourceBytes) {
    Texts t;
    SoundFiles f;
    struct Case {
        std::string path;
        uint32_t offset, size;
    } cases[] = {{f.tmp.Path("a.wav"), 0, 0}, {f.package, f.wavOffset, static_cast<uint32_t>(f.wav.size())}};
    for (const Case& c : cases) {
        CWaveReader r;
        platform::AudioFormat fmt;
        ASSERT_EQ(r.Open(c.path.c_str(), &fmt, c.offset, c.size), 1) << t.report.Text();
        EXPECT_EQ(fmt.channels, 2);
        EXPECT_EQ(fmt.samplesPerSec, 22050u);
        // Two channels of 2-byte samples give 4 bytes a frame.
        EXPECT_EQ(fmt.blockAlign, 4);
        EXPECT_EQ(r.TotalBytes(), f.pcm.size());
        EXPECT_EQ(ReadAll(r, 22050), f.pcm);  // pieces that end inside a frame
        ASSERT_EQ(r.Reset(), 1);
        EXPECT_EQ(r.RemainingBytes(), f.pcm.size());
        // After Reset a second full pass in 7-byte pieces must give the same bytes again.
        EXPECT_EQ(ReadAll(r, 7), f.pcm);
    }
}

TEST(SoundReader, OggFromLooseFileAndPackageGivesTheDecodedSamples) {
    Texts t;
    SoundFiles f;
    // The reference decode; Ogg is lossy, so it is held to the source only by length and a
    // signal-to-noise ratio above 20 dB, and the readers are compared against it instead of the
    // PCM.
    std::vector<uint8_t> direct = audiotest::DecodeOgg(f.ogg);
    ASSERT_EQ(direct.size(), f.pcm.size());
    EXPECT_GT(SnrDb(f.pcm, direct), 20.0);

    struct Case {
        std::string path;
        uint32_t offset, size;
        uint32_t piece;
    } cases[] = {{f.tmp.Path("A.OGG"), 0, 0, 22050},
                 {f.package, f.oggOffset, static_cast<uint32_t>(f.ogg.size()), 22050},
                 {f.package, f.oggOffset, static_cast<uint32_t>(f.ogg.size()), 3}};
    for (const Case& c : cases) {
        COggReader r;
        platform::AudioFormat fmt;
        ASSERT_EQ(r.Open(c.path.c_str(), &fmt, c.offset, c.size), 1) << t.report.Text();
        EXPECT_EQ(fmt.channels, 2);
        EXPECT_EQ(fmt.bitsPerSample, 16);
        // 22050 frames a second × 2 channels × 2 bytes = 88200.
        EXPECT_EQ(fmt.avgBytesPerSec, 88200u);
        EXPECT_EQ(r.TotalBytes(), f.pcm.size());
        std::vector<uint8_t> got = ReadAll(r, c.piece);
        EXPECT_EQ(r.RemainingBytes(), 0u);
        EXPECT_TRUE(got == direct) << c.path << " piece " << c.piece << ": " << got.size() << " bytes";
        ASSERT_EQ(r.Reset(), 1);
        EXPECT_EQ(r.RemainingBytes(), f.pcm.size());
    }

    // A package entry is decoded from memory: the package may go once it is open.
    COggReader r;
    // A null format pointer is accepted.
    ASSERT_EQ(r.Open(f.package.c_str(), nullptr, f.oggOffset, static_cast<uint32_t>(f.ogg.size())), 1);
    ASSERT_TRUE(platform::DeleteFile(f.package));
    // Reading after the package file is deleted must still give the full decode.
    EXPECT_TRUE(ReadAll(r, 4096) == direct);
}

// Every case must return 0 with the file-not-found code, even for a bad header, and leave its
// format's prefix followed by the path.
TEST(SoundReader, FailuresSetTheirTexts) {
    Texts t;
    SoundFiles f;
    // RIFX in place of RIFF, followed by a size and WAVE.
    f.tmp.Write("riff.wav", std::string("RIFX\x04\0\0\0WAVE", 12));
    f.tmp.Write("notogg.ogg", std::string("OggX and more bytes"));
    // The Ogg page magic with no vorbis stream after it.
    f.tmp.Write("fakeogg.ogg", std::string("OggS but nothing of a vorbis stream follows this text at all"));
    struct Case {
        bool wave;
        std::string path;
        uint32_t offset, size;
        const char* text;
    } cases[] = {
        {true, f.tmp.Path("missing.wav"), 0, 0, "not found: "},
        {false, f.tmp.Path("missing.ogg"), 0, 0, "not found: "},
        {true, f.tmp.Path("riff.wav"), 0, 0, "not wave: "},
        {true, f.tmp.Path("A.OGG"), 0, 0, "not wave: "},
        {false, f.tmp.Path("notogg.ogg"), 0, 0, "not ogg: "},
        {false, f.tmp.Path("fakeogg.ogg"), 0, 0, "not ogg: "},
        {false, f.tmp.Path("a.wav"), 0, 0, "not ogg: "},
        // A package range that runs past the package's end is never half read.
        {true, f.package, f.wavOffset, static_cast<uint32_t>(f.wav.size() + 100000), "not found: "},
        {false, f.package, f.oggOffset, 0xFFFFFF00u, "not found: "},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CSoundReader> r;
        if (c.wave) {
            r = std::make_unique<CWaveReader>();
        } else {
            r = std::make_unique<COggReader>();
        }
        // Clearing the report first keeps a text from an earlier case from passing this one.
        t.report.Set(0, "");
        EXPECT_EQ(r->Open(c.path.c_str(), nullptr, c.offset, c.size), 0) << c.path;
        EXPECT_EQ(t.report.GetCode(), ERR_FILE_NOT_FOUND) << c.path;
        // A const char* plus a std::string gives a std::string, so this compares the whole
        // expected text.
        EXPECT_EQ(t.report.Text(), c.text + c.path);
    }
}

TEST(SoundReader, HostileWaveHeadersAreRefused) {
    Texts t;
    TempFolder tmp;
    platform::AudioFormat adpcm = audiotest::Pcm16Format(1, 8000);
    adpcm.formatTag = 2;
    adpcm.extra = {1, 2, 3, 4};
    std::vector<uint8_t> pcm(400, 1);
    std::vector<uint8_t> good = BuildWave(audiotest::Pcm16Format(1, 8000), pcm);
    // Both helpers take the vector by value and return the changed copy, so every case starts from
    // an untouched good file; the bytes are written little-endian.
    auto put32 = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
        return b;
    };
    auto put16 = [](std::vector<uint8_t> b, size_t at, uint16_t v) {
        b[at] = static_cast<uint8_t>(v);
        b[at + 1] = static_cast<uint8_t>(v >> 8);
        return b;
    };
    // Offsets in a PCM file: 4 RIFF size, 16 fmt size, 22 channels, 32 block align, 40 data size.
    std::vector<uint8_t> withExtra = BuildWave(adpcm, pcm);  // 16 fmt size = 22, 36 extra size
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
        {"RIFF larger than the file", put32(good, 4, static_cast<uint32_t>(good.size()))},
        {"RIFF size at the limit", put32(good, 4, 0xFFFFFFFFu)},
        {"fmt larger than the file", put32(good, 16, 100000)},
        {"fmt size wraps", put32(good, 16, 0xFFFFFFF8u)},
        {"fmt too short", put32(good, 16, 12)},
        {"no channels", put16(good, 22, 0)},
        {"no block align", put16(good, 32, 0)},
        {"data larger than the file", put32(good, 40, 100000)},
        {"extra bytes past their chunk", put16(withExtra, 36, 200)},
        {"no data chunk", std::vector<uint8_t>(good.begin(), good.begin() + 36)},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = c.bytes;
        // Cases not named after RIFF get the RIFF size reset to file length minus 8, so only the
        // named field is wrong; a file under 8 bytes is left as it is.
        if (bytes.size() >= 8 && std::string(c.what).find("RIFF") == std::string::npos) {
            bytes = put32(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));  // keep the RIFF size honest
        }
        // Every case rewrites the same file name.
        std::string path = tmp.Write("h.wav", std::vector<unsigned char>(bytes.begin(), bytes.end()));
        CWaveReader r;
        t.report.Set(0, "");
        EXPECT_EQ(r.Open(path.c_str(), nullptr, 0, 0), 0) << c.what;
        // Whatever field is bad, the refusal text is the same.
        EXPECT_EQ(t.report.Text(), "not wave: " + path) << c.what;
    }

    // The same file with a sound extra chunk opens and keeps its extra bytes.
    std::string path = tmp.Write("ok.wav", std::vector<unsigned char>(withExtra.begin(), withExtra.end()));
    CWaveReader r;
    platform::AudioFormat fmt;
    ASSERT_EQ(r.Open(path.c_str(), &fmt, 0, 0), 1) << t.report.Text();
    // The extra bytes after the fmt fields reach the caller's format.
    EXPECT_EQ(fmt.extra, adpcm.extra);
    EXPECT_EQ(ReadAll(r, 64), pcm);
}

TEST(SoundReader, DamagedOggStreamsStayInBounds) {
    Texts t;
    TempFolder tmp;
    // Mono at 22050, and more than six pages, so dropping the middle page leaves pages on both
    // sides of the hole.
    auto pcm = audiotest::MakePcm16(220500, 1);
    auto pages = EncodeOggPages(pcm, 1, 22050);
    ASSERT_GT(pages.size(), 6u);

    // A lost page in the middle is a hole: the sound goes on after it.
    std::vector<uint8_t> holed;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i != pages.size() / 2) holed.insert(holed.end(), pages[i].begin(), pages[i].end());
    }
    std::string path = tmp.Write("holed.ogg", std::vector<unsigned char>(holed.begin(), holed.end()));
    COggReader r;
    ASSERT_EQ(r.Open(path.c_str(), nullptr, 0, 0), 1) << t.report.Text();
    std::vector<uint8_t> got = ReadAll(r, 2);  // a frame at a time, so the hole meets a read's first decode
    size_t lost = pcm.size() - got.size();
    // Less than a third of the sound may be lost; a reader that stops at the hole fails this.
    EXPECT_LT(lost, pcm.size() / 3) << "stopped at the hole after " << got.size() << " bytes";

    // Cut and scribbled streams: whatever opens reads to an end without a fault.
    std::vector<uint8_t> whole;
    for (const auto& p : pages) whole.insert(whole.end(), p.begin(), p.end());
    std::vector<std::vector<uint8_t>> damaged;
    // The first half of the stream, and then just the first page plus 10 bytes.
    damaged.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
    damaged.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(pages[0].size() + 10));
    for (size_t step : {97u, 389u, 1021u}) {
        std::vector<uint8_t> d = whole;
        // From byte 200 on, every step-th byte is XORed with 0x5A, at three spacings.
        for (size_t i = 200; i < d.size(); i += step) d[i] ^= 0x5A;
        damaged.push_back(std::move(d));
    }
    for (const auto& d : damaged) {
        std::string p = tmp.Write("bad.ogg", std::vector<unsigned char>(d.begin(), d.end()));
        COggReader bad;
        // A damaged stream may be refused; only streams that open are read.
        if (bad.Open(p.c_str(), nullptr, 0, 0)) {
            std::vector<uint8_t> out = ReadAll(bad, 1000);
            // Output stays bounded by TotalBytes plus the source length.
            EXPECT_LE(out.size(), static_cast<size_t>(bad.TotalBytes()) + pcm.size());
        }
    }
}

TEST(SoundReader, SourceSeeksStayInsideTheSound) {
    TempFolder tmp;
    std::string path = tmp.Write("p.bin", std::string("0123456789abcdef"));
    CSoundSource s;
    // Offset 4 and size 8 of the 16-byte file cover "456789ab"; the whole range is held in memory.
    ASSERT_EQ(s.Open(path.c_str(), 4, 8), 1);
    EXPECT_TRUE(s.InMemory());
    struct Case {
        int64_t to;
        uint32_t at;
    } cases[] = {{-5, 0}, {3, 3}, {8, 8}, {100, 8}, {INT64_MIN / 2, 0}};
    for (const Case& c : cases) EXPECT_EQ(s.Seek(c.to), c.at) << c.to;
    s.Seek(6);
    char b[8] = {};
    // From position 6 only 2 bytes remain, so a read of 8 returns 2: file bytes 10 and 11.
    EXPECT_EQ(s.Read(b, 8), 2u);
    EXPECT_EQ(std::string(b, 2), "ab");
    // 10 + 7 = 17 runs past the 16-byte file, so Open fails.
    EXPECT_EQ(s.Open(path.c_str(), 10, 7), 0);
}
