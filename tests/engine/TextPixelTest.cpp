// Text on the real GL device, headless: runs read back from the back buffer,
// against the same runs drawn the way every run once was, each frame through
// a scratch texture of its size class cleared and written anew.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/ErrorReport.h"
#include "engine/text/ColorMarkup.h"
#include "engine/text/FontList.h"
#include "tests/fixtures/HeadlessGl.h"

using namespace platform;

namespace {

constexpr uint32_t kSize = 256;

struct FontParams {
    int32_t mode = CFreeTypeFont::OUTLINE_NONE;
    int32_t size = 24;
    float bold1 = 0, bold2 = 0;
    int32_t gapNarrow = 0, gapWide = 0;
};

class TextPixels : public ::testing::Test {
protected:
    void SetUp() override {
        device = CreateHeadlessGl(kSize, false);
        ASSERT_NE(device, nullptr) << "no headless GL (EGL on Mesa) available";
        device->SetRenderState(RS_LIGHTING, 0);
        device->SetRenderState(RS_ZENABLE, 0);
        device->SetRenderState(RS_CULLMODE, CULL_NONE);
        ASSERT_EQ(fonts.Textures().CreateTextTextures(device.get()), 1) << report.Text();
    }

    CFreeTypeFont* Font(const FontParams& p) {
        FontFile file;
        EXPECT_EQ(CFontFileLocator().Locate("NanumGothic.ttf", 0, &file), 1) << report.Text();
        auto font = std::make_unique<CFreeTypeFont>();
        EXPECT_EQ(font->Create(p.mode, p.size, std::move(file), p.bold1, p.bold2, p.gapNarrow, p.gapWide, 0, 0), 1)
            << report.Text();
        return fonts.Add(std::move(font));
    }

    template <typename Draw>
    std::vector<uint32_t> Frame(uint32_t background, Draw&& draw) {
        EXPECT_EQ(device->Clear(0, nullptr, CLEAR_TARGET, background, 1, 0), GFX_OK);
        EXPECT_EQ(device->BeginScene(), GFX_OK);
        draw();
        EXPECT_EQ(device->EndScene(), GFX_OK);
        return ReadBackBuffer(*device);
    }

    // A plain run (pen advances never negative) drawn the old way: the
    // glyphs copied into the scratch texture of the run's size class at the
    // pen positions that measuring gives, later glyphs replacing earlier
    // pixels, clipped to the texture, which is drawn whole.
    void DrawThroughScratch(CFreeTypeFont& f, int32_t x, int32_t y, uint32_t colour, std::string_view run) {
        TextSize size;
        ASSERT_EQ(f.MeasureRun(run, 0, &size), 1);
        int32_t w = 0, h = 0;
        ASSERT_GE(CZEMFTFontTexture::PickIndex(size.width, size.height, &w, &h), 0) << run;
        CGfxTexture* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(static_cast<uint32_t>(w), static_cast<uint32_t>(h), 1, 0, FMT_A8R8G8B8,
                                        POOL_MANAGED, &texture),
                  GFX_OK);
        GfxLockedRect locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), GFX_OK);
        auto texel = [&](int32_t tx, int32_t ty) -> uint32_t& {
            return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + ty * locked.pitch)[tx];
        };
        for (int32_t ty = 0; ty < h; ++ty)
            for (int32_t tx = 0; tx < w; ++tx) texel(tx, ty) = 0;
        int32_t lineY = 0;
        size_t lineStart = 0;
        for (size_t pos = 0; pos < run.size();) {
            if (run[pos] == '\n') {
                lineY += f.LineAdvance();
                lineStart = ++pos;
                continue;
            }
            size_t length = CharLengthAt(run, pos);
            TextSize pen;
            ASSERT_EQ(f.MeasureRun(run.substr(lineStart, pos - lineStart), 0, &pen), 1);
            const uint16_t code = CharCodeAt(run, pos, length);
            pos += length;
            const CFreeTypeFont::GlyphEntry* g = code == ' ' ? nullptr : f.Glyph(code);
            for (int32_t r = 0; g && r < g->height; ++r)
                for (int32_t c = 0; c < g->width; ++c) {
                    int32_t tx = pen.width + c, ty = lineY + g->top + r;
                    if (tx < w && ty < h) texel(tx, ty) = g->pixels[static_cast<size_t>(r * g->width + c)];
                }
        }
        texture->UnlockRect(0);

        device->SetRenderState(RS_ALPHABLENDENABLE, 1);
        device->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
        device->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
        device->SetTextureStageState(0, TSS_ALPHAOP, TOP_MODULATE);
        device->SetTextureStageState(0, TSS_COLOROP, TOP_MODULATE);
        for (uint32_t state : {SAMP_MINFILTER, SAMP_MAGFILTER}) device->SetSamplerState(0, state, TEXF_POINT);
        for (uint32_t state : {SAMP_ADDRESSU, SAMP_ADDRESSV}) device->SetSamplerState(0, state, TADDRESS_BORDER);
        struct Vertex {
            float x, y, z, rhw;
            uint32_t colour;
            float u, v;
        };
        const float l = static_cast<float>(x + f.OffsetX()), t = static_cast<float>(y + f.OffsetY());
        const float r = l + static_cast<float>(w), b = t + static_cast<float>(h);
        const Vertex quad[4] = {{l, t, 0, 1, colour, 0, 0},
                                {r, t, 0, 1, colour, 1, 0},
                                {r, b, 0, 1, colour, 1, 1},
                                {l, b, 0, 1, colour, 0, 1}};
        device->SetTexture(0, texture);
        device->SetFVF(FVF_XYZRHW | FVF_DIFFUSE | FVF_TEX1);
        ASSERT_EQ(device->DrawPrimitiveUP(PT_TRIANGLEFAN, 2, quad, sizeof(Vertex)), GFX_OK);
        device->SetTexture(0, nullptr);
        GfxRelease(texture);
        device->SetRenderState(RS_ALPHABLENDENABLE, 0);
    }

    static int Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        int n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
        return a.size() == b.size() ? n : -1;
    }

    CBound<CErrorReport> report;
    std::unique_ptr<CGfxGlDevice> device;
    CBound<CFontList> fonts;
};

// Three black squares (the code page's 0xA1E1): large saturated shapes.
const std::string kSquares = "\xA1\xE1\xA1\xE1\xA1\xE1";

}  // namespace

TEST_F(TextPixels, RedRunThenPlainRun) {
    CFreeTypeFont* font = Font(FontParams());
    TextSize run;
    ASSERT_EQ(font->MeasureText(kSquares, &run), 1);
    ASSERT_LE(2 * run.width, static_cast<int32_t>(kSize));
    std::vector<uint32_t> pixels =
        Frame(0xFF000000, [&] { font->RenderText(0, 0, 0xFFFFFFFF, "</C=ff0000>" + kSquares + "</>" + kSquares); });
    ASSERT_EQ(pixels.size(), kSize * kSize);

    auto channel = [](uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); };
    auto isRed = [&](uint32_t p) { return channel(p, 16) > 200 && channel(p, 8) < 50 && channel(p, 0) < 50; };
    auto isWhite = [&](uint32_t p) { return channel(p, 16) > 200 && channel(p, 8) > 200 && channel(p, 0) > 200; };
    int red[2] = {0, 0}, white[2] = {0, 0};
    for (uint32_t y = 0; y < 64; ++y) {
        for (int32_t x = 0; x < 2 * run.width; ++x) {
            uint32_t p = pixels[y * kSize + static_cast<uint32_t>(x)];
            int half = x < run.width ? 0 : 1;
            red[half] += isRed(p);
            white[half] += isWhite(p);
        }
    }
    int area = run.width * run.height;
    EXPECT_GT(red[0], area / 4) << "the red run";
    EXPECT_EQ(white[0], 0);
    EXPECT_GT(white[1], area / 4) << "the plain run, starting where the red one ends";
    EXPECT_EQ(red[1], 0);
}

// Every pixel as the scratch texture drew it, in the first frame and in the
// frames after, which send nothing to the device.
TEST_F(TextPixels, CachedRunsShowWhatTheScratchTextureShowed) {
    FontParams outline;
    outline.mode = CFreeTypeFont::OUTLINE_FULL;
    outline.size = 14;
    outline.bold1 = 1.0f;
    outline.bold2 = 0.5f;
    outline.gapNarrow = 1;
    FontParams shadow;
    shadow.mode = CFreeTypeFont::OUTLINE_SHADOW;
    shadow.size = 10;
    shadow.bold1 = 0.5f;
    // Heavy vertical emboldening: the second line's glyphs reach below the
    // size class and are cut there.
    FontParams tall;
    tall.size = 18;
    tall.bold2 = 12;
    struct Piece {
        uint32_t colour;
        std::string run;
    };
    struct Case {
        const char* what;
        FontParams font;
        uint32_t colour;
        std::string text;
        std::vector<Piece> pieces;  // the runs the mark-up makes, in order
    } cases[] = {
        {"colour mark-up on one line", outline, 0xC0FFFFFF,
         "</C=ffffff>HP </C=ff4020>120</>/300 \xB0\xA1\xB3\xAA",
         {{0xC0FFFFFF, "HP "}, {0xC0FF4020, "120"}, {0xC0FFFFFF, "/300 \xB0\xA1\xB3\xAA"}}},
        {"a shadowed run of two lines", shadow, 0xFF20E040, "Level 12\nGold 4,500", {{0xFF20E040, "Level 12\nGold 4,500"}}},
        {"glyphs cut at the size class", tall, 0x80FFFF00, "W\ng", {{0x80FFFF00, "W\ng"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFreeTypeFont* f = Font(c.font);
        if (c.font.bold2 > 0) {
            TextSize s;
            ASSERT_EQ(f->MeasureText(c.text, &s), 1);
            int32_t w = 0, h = 0;
            ASSERT_GE(CZEMFTFontTexture::PickIndex(s.width, s.height, &w, &h), 0);
            const CFreeTypeFont::GlyphEntry* g = f->Glyph('g');
            ASSERT_TRUE(g);
            ASSERT_GT(f->LineAdvance() + g->top + g->height, h) << "the glyph must reach below the size class";
        }
        constexpr uint32_t kGrey = 0xFF406080;
        constexpr int32_t x = 7, y = 9;
        std::vector<uint32_t> before = Frame(kGrey, [&] {
            int32_t penX = x;
            for (const Piece& p : c.pieces) {
                DrawThroughScratch(*f, penX, y, p.colour, p.run);
                TextSize s;
                f->MeasureRun(p.run, 0, &s);
                penX += s.width;
            }
        });
        std::vector<uint32_t> first = Frame(kGrey, [&] { f->RenderText(x, y, c.colour, c.text); });
        const uint64_t uploads = device->TextureUploads();
        std::vector<uint32_t> next = Frame(kGrey, [&] { f->RenderText(x, y, c.colour, c.text); });
        EXPECT_EQ(device->TextureUploads(), uploads);
        EXPECT_EQ(Differences(before, first), 0);
        EXPECT_EQ(Differences(before, next), 0);
        EXPECT_GT(Differences(before, Frame(kGrey, [] {})), 50) << "the text shows";
    }
}

// A run that takes over the texture of a run pushed out of a full cache
// shows none of the old run's pixels, and only the part written goes up.
TEST_F(TextPixels, ARunInATextureTakenOverShowsItselfOnly) {
    CFreeTypeFont* f = Font(FontParams());
    CTextRunCache& runs = fonts.Textures().Runs();
    runs.SetLimits(CTextRunCache::kDefaultBytes, 1);
    const std::string old = "WWW", shorter = "WWi";  // the last glyph narrower
    uint64_t texels = device->UploadedTexels();
    Frame(0xFF000000, [&] { f->RenderPlainText(0, 0, 0xFFFFFFFF, old); });
    const uint64_t whole = device->UploadedTexels() - texels;
    const size_t bytes = runs.Bytes();
    std::vector<uint32_t> before = Frame(0xFF000000, [&] { DrawThroughScratch(*f, 0, 0, 0xFFFFFFFF, shorter); });
    const uint64_t uploads = device->TextureUploads();
    texels = device->UploadedTexels();
    std::vector<uint32_t> after = Frame(0xFF000000, [&] { f->RenderPlainText(0, 0, 0xFFFFFFFF, shorter); });
    ASSERT_EQ(runs.Runs(), 1u);
    ASSERT_EQ(runs.Bytes(), bytes) << "textures of one size";
    EXPECT_EQ(Differences(before, after), 0);
    EXPECT_EQ(device->TextureUploads(), uploads + 1);
    EXPECT_LT(device->UploadedTexels() - texels, whole);
}

// A clock that ticks every frame beside a steady label: the clock's old runs
// go once enough draws of other runs have passed, so the cache holds what
// the screen draws rather than every time the clock ever showed; the label
// goes up to the device once, and each new time shows itself only, in
// whatever texture it took over.
TEST_F(TextPixels, RunsNoLongerDrawnGoAndTheSteadyTextStays) {
    CFreeTypeFont* f = Font(FontParams());
    CTextRunCache& runs = fonts.Textures().Runs();
    constexpr uint64_t kKeep = 40;  // draws: twenty frames of two texts
    runs.SetLimits(CTextRunCache::kDefaultBytes, CTextRunCache::kDefaultRuns, kKeep);
    const std::string label = "Gold";
    auto clock = [](int tick) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d", tick / 60 % 60, tick % 60);
        return std::string(text);
    };
    auto draw = [&](int tick) {
        f->RenderPlainText(4, 4, 0xFFFFFFFF, label);
        f->RenderPlainText(4, 40, 0xFFFFFFFF, clock(tick));
    };
    constexpr int kTicks = 300;
    uint64_t uploads = 0;
    for (int tick = 0; tick < kTicks; ++tick) {
        if (tick == kTicks / 2) uploads = device->TextureUploads();
        Frame(0xFF000000, [&] { draw(tick); });
        ASSERT_LE(runs.Runs(), kKeep / 2 + 2) << "tick " << tick;
    }
    EXPECT_EQ(device->TextureUploads() - uploads, static_cast<uint64_t>(kTicks / 2)) << "one new time a frame, no label";
    const std::vector<uint32_t> cached = Frame(0xFF000000, [&] { draw(kTicks); });
    const std::vector<uint32_t> scratch = Frame(0xFF000000, [&] {
        DrawThroughScratch(*f, 4, 4, 0xFFFFFFFF, label);
        DrawThroughScratch(*f, 4, 40, 0xFFFFFFFF, clock(kTicks));
    });
    EXPECT_EQ(Differences(cached, scratch), 0);
}

// A frame of texts with an opaque bar drawn between two of them and a text cut
// by the window's right edge: every pixel as the scratch texture drew each run,
// with the texts on either side of the bar merged into one GL draw each. With
// room for two runs only, each new run pushes an earlier one out mid-frame and
// writes over its slot, and the texts drawn before still show their own pixels.
TEST_F(TextPixels, AFrameOfTextsMergesIntoFewDrawsWithTheSamePixels) {
    FontParams outline;
    outline.mode = CFreeTypeFont::OUTLINE_FULL;
    outline.size = 14;
    outline.bold1 = 1.0f;
    outline.gapNarrow = 1;
    FontParams shadow;
    shadow.mode = CFreeTypeFont::OUTLINE_SHADOW;
    shadow.size = 10;
    CFreeTypeFont* big = Font(outline);
    CFreeTypeFont* small = Font(shadow);
    struct Piece {
        uint32_t colour;
        std::string run;
    };
    struct Text {
        CFreeTypeFont* font;
        int32_t x, y;
        uint32_t colour;
        std::string text;
        std::vector<Piece> pieces;
    };
    const std::vector<Text> before = {
        {big, 4, 4, 0xFFFFFFFF, "</C=ff4020>HP</> 120/300", {{0xFFFF4020, "HP"}, {0xFFFFFFFF, " 120/300"}}},
        {small, 10, 40, 0xFF20E040, "Level 12\nGold 4,500", {{0xFF20E040, "Level 12\nGold 4,500"}}},
    };
    const std::vector<Text> after = {
        {big, 30, 60, 0xC0FFFFFF, "\xB0\xA1\xB3\xAA attack", {{0xC0FFFFFF, "\xB0\xA1\xB3\xAA attack"}}},
        {small, static_cast<int32_t>(kSize) - 30, 100, 0xFFFFFF00, "cut by the edge",
         {{0xFFFFFF00, "cut by the edge"}}},
        {big, 4, 130, 0xFF80C0FF, "HP", {{0xFF80C0FF, "HP"}}},
    };
    // The bar covers the second text's lower line; the third is drawn over it.
    auto bar = [&] {
        struct Vertex {
            float x, y, z, rhw;
            uint32_t colour;
        };
        const Vertex v[4] = {{0, 50, 0, 1, 0xFF3060A0}, {kSize, 50, 0, 1, 0xFF3060A0},
                             {kSize, 80, 0, 1, 0xFF3060A0}, {0, 80, 0, 1, 0xFF3060A0}};
        device->SetTexture(0, nullptr);
        device->SetRenderState(RS_ALPHABLENDENABLE, 0);
        device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
        device->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
        device->SetFVF(FVF_XYZRHW | FVF_DIFFUSE);
        ASSERT_EQ(device->DrawPrimitiveUP(PT_TRIANGLEFAN, 2, v, sizeof(Vertex)), GFX_OK);
        device->SetTextureStageState(0, TSS_COLOROP, TOP_MODULATE);
    };
    auto scratch = [&](const std::vector<Text>& texts) {
        for (const Text& t : texts) {
            int32_t penX = t.x;
            for (const Piece& p : t.pieces) {
                DrawThroughScratch(*t.font, penX, t.y, p.colour, p.run);
                TextSize s;
                t.font->MeasureRun(p.run, 0, &s);
                penX += s.width;
            }
        }
    };
    auto render = [&](const std::vector<Text>& texts) {
        for (const Text& t : texts) t.font->RenderText(t.x, t.y, t.colour, t.text);
    };
    constexpr uint32_t kGrey = 0xFF406080;
    const std::vector<uint32_t> want = Frame(kGrey, [&] {
        scratch(before);
        bar();
        scratch(after);
    });
    ASSERT_GT(Differences(want, Frame(kGrey, [&] { bar(); })), 200) << "the texts show";
    auto frame = [&] {
        return Frame(kGrey, [&] {
            render(before);
            bar();
            render(after);
        });
    };

    EXPECT_EQ(Differences(want, frame()), 0) << "the frame that writes the runs";
    const uint64_t draws = device->GlDraws(), uploads = device->TextureUploads();
    EXPECT_EQ(Differences(want, frame()), 0) << "the frame after";
    EXPECT_EQ(device->GlDraws() - draws, 3u) << "the texts before the bar, the bar, the texts after it";
    EXPECT_EQ(device->TextureUploads(), uploads);

    CTextRunCache& runs = fonts.Textures().Runs();
    runs.Clear();
    runs.SetLimits(CTextRunCache::kDefaultBytes, 2);
    EXPECT_EQ(Differences(want, frame()), 0) << "runs pushing each other out";
    EXPECT_EQ(runs.Runs(), 2u);

    // Room for one run: the second run of a size takes the first one's slot
    // while the first one's quad still waits to be drawn.
    runs.Clear();
    runs.SetLimits(CTextRunCache::kDefaultBytes, 1);
    const std::vector<uint32_t> pair = Frame(kGrey, [&] {
        DrawThroughScratch(*big, 4, 4, 0xFFFFFFFF, "WWW");
        DrawThroughScratch(*big, 4, 40, 0xFFFFFFFF, "WWi");
    });
    EXPECT_EQ(Differences(pair, Frame(kGrey, [&] {
                  big->RenderText(4, 4, 0xFFFFFFFF, "WWW");
                  big->RenderText(4, 40, 0xFFFFFFFF, "WWi");
              })),
              0);
    EXPECT_EQ(runs.Pages(), 1u);
}
