#include "engine/text/ZEMFTFontTexture.h"

#include "engine/core/ErrorReport.h"

int CZEMFTFontTexture::CreateTextTextures(platform::CGfxDevice* device) {
    ReleaseTextures();
    m_device = device;
    if (!device) {
        ErrorReport().SetDxError(ERR_DEVICE_CALL, "ZEMFTFontTexture", __LINE__, platform::GFXERR_INVALIDCALL);
        return 0;
    }
    return 1;
}

void CZEMFTFontTexture::ReleaseTextures() { m_runs.Clear(); }

int CZEMFTFontTexture::PickIndex(int32_t w, int32_t h, int32_t* outWidth, int32_t* outHeight) {
    if (w <= 0 || h <= 0) return -1;
    // Each width class offers a short texture for one line and taller ones for
    // more; the tests are strict, so a run exactly as wide or as tall as a
    // class's limit takes the next larger texture.
    int index;
    if (w >= 512) {
        index = h < 32 ? 1 : 0;
    } else if (w >= 256) {
        index = h < 32 ? 4 : (h < 128 ? 3 : 2);
    } else if (w >= 128) {
        index = h < 32 ? 6 : 5;
    } else if (w >= 64) {
        index = h < 32 ? 8 : 7;
    } else {
        index = 9;
    }
    const Size& s = kSizes[static_cast<size_t>(index)];
    if (outWidth) *outWidth = s.width;
    if (outHeight) *outHeight = s.height;
    return (w <= s.width && h <= s.height) ? index : -1;
}
