// What the fonts draw through: the device, the size classes a run of text
// measures into (the smallest that holds it; a run that fits none is not
// drawn), and the cache of rasterised runs whose pages are made on the device
// as runs come and released with the device's other objects.
#pragma once

#include <array>
#include <cstdint>

#include "engine/text/TextRunCache.h"
#include "platform/GfxDevice.h"

class CZEMFTFontTexture {
public:
    static constexpr int kClassCount = 10;
    struct Size {
        int32_t width, height;
    };
    // In index order; the pick table below refers to these indexes.
    static constexpr std::array<Size, kClassCount> kSizes = {{{1024, 256},
                                                              {1024, 32},
                                                              {512, 256},
                                                              {512, 128},
                                                              {512, 32},
                                                              {256, 128},
                                                              {256, 32},
                                                              {128, 64},
                                                              {128, 32},
                                                              {64, 64}}};

    CZEMFTFontTexture() = default;
    ~CZEMFTFontTexture() { ReleaseTextures(); }
    CZEMFTFontTexture(const CZEMFTFontTexture&) = delete;
    CZEMFTFontTexture& operator=(const CZEMFTFontTexture&) = delete;

    // Takes the device that runs are drawn on and their pages made on (the
    // pages of an earlier device are released first). 1, or 0 with error
    // 10005 without a device.
    int CreateTextTextures(platform::CGfxDevice* device);
    // Releases the cached runs' pages.
    void ReleaseTextures();

    // The size class for a run of w x h pixels: writes the class's size to
    // the outputs and returns its index, or -1 when the run is empty or does
    // not fit the class (the outputs are written all the same when w and h
    // are above 0).
    static int PickIndex(int32_t w, int32_t h, int32_t* outWidth, int32_t* outHeight);

    // The device given; null before.
    platform::CGfxDevice* Device() const { return m_device; }
    CTextRunCache& Runs() { return m_runs; }

private:
    platform::CGfxDevice* m_device = nullptr;
    CTextRunCache m_runs;
};
