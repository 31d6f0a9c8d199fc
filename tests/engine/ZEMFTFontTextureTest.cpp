/*
 * Checks two things about the font texture holder. The first is how PickIndex sorts a text size
 * into a table slot and a rounded texture size. The second is how the holder takes a device and
 * hands it to its run cache. Run pages are made only when a run is added, and both taking a device
 * again and ReleaseTextures drop every page.
 */
#include "engine/text/ZEMFTFontTexture.h"

#include <gtest/gtest.h>

#include "engine/core/ErrorReport.h"
#include "platform/GfxRecordingDevice.h"

TEST(ZEMFTFontTexture, PickTable) {
    struct Case {
        int32_t w, h;
        int index;
        int32_t outW, outH;  // -1: outputs untouched
    } cases[] = {
        {64, 64, 7, 128, 64},      {300, 32, 3, 512, 128},   {40, 70, -1, 64, 64},       {63, 64, 9, 64, 64},
        {1, 1, 9, 64, 64},         {512, 31, 1, 1024, 32},   {511, 31, 4, 512, 32},      {511, 127, 3, 512, 128},
        {511, 128, 2, 512, 256},   {256, 31, 4, 512, 32},    {255, 31, 6, 256, 32},      {255, 128, 5, 256, 128},
        {255, 129, -1, 256, 128},  {128, 31, 6, 256, 32},    {127, 31, 8, 128, 32},      {100, 65, -1, 128, 64},
        {1024, 256, 0, 1024, 256}, {1025, 10, -1, 1024, 32}, {1000, 257, -1, 1024, 256}, {0, 10, -1, -1, -1},
        {10, 0, -1, -1, -1},       {-5, 10, -1, -1, -1},
    };
    for (const auto& c : cases) {
        // Both outputs start at -1, so the table can tell an untouched output from a written one.
        int32_t w = -1, h = -1;
        // The streamed size labels any failing case. For example, 64x64 gives slot 7 and 128x64,
        // while 63x64 gives slot 9 and 64x64.
        EXPECT_EQ(CZEMFTFontTexture::PickIndex(c.w, c.h, &w, &h), c.index) << c.w << "x" << c.h;
        EXPECT_EQ(w, c.outW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.outH) << c.w << "x" << c.h;
    }
}

TEST(ZEMFTFontTexture, TakesADeviceAndReleasesThePagesOfItsRuns) {
    CBound<CErrorReport> report;
    platform::CGfxRecordingDevice device;
    CZEMFTFontTexture textures;
    ASSERT_EQ(textures.CreateTextTextures(&device), 1);
    EXPECT_EQ(textures.Device(), &device);
    EXPECT_EQ(textures.Runs().Pages(), 0u) << "pages come with runs";
    // The first Add on an empty cache makes the page that the run lands on.
    CTextRunCache::Run* run = textures.Runs().Add(textures.Device(), 1, "run", 64, 16);
    ASSERT_NE(run, nullptr);
    platform::CGfxTexture* page = run->texture;
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetWidth(), static_cast<uint32_t>(CTextRunCache::kPageWidth));
    EXPECT_EQ(page->GetHeight(), static_cast<uint32_t>(CTextRunCache::kPageHeight));
    EXPECT_EQ(page->GetFormat(), platform::FMT_A8R8G8B8);
    EXPECT_EQ(page->GetPool(), platform::POOL_MANAGED);
    // Taking a device again, or releasing, leaves no page behind.
    ASSERT_EQ(textures.CreateTextTextures(&device), 1);
    // Taking the same device a second time still empties the cache.
    EXPECT_EQ(textures.Runs().Pages(), 0u);
    ASSERT_NE(textures.Runs().Add(textures.Device(), 1, "run", 64, 16), nullptr);
    textures.ReleaseTextures();
    EXPECT_EQ(textures.Runs().Pages(), 0u);
    EXPECT_EQ(textures.Runs().Runs(), 0u);

    // A null device fails with 0 and leaves ERR_DEVICE_CALL in the report bound at the top of the
    // test.
    EXPECT_EQ(textures.CreateTextTextures(nullptr), 0);
    EXPECT_EQ(report.GetCode(), static_cast<uint32_t>(ERR_DEVICE_CALL));
}
