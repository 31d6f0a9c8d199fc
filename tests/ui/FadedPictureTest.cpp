#include "ui/FadedPicture.h"

#include <gtest/gtest.h>

// The fade darkens as the software renderer's blend unit does a black quad
// of that alpha over the picture (measured there): the exact quotient
// rounded, but for products just past a half, which go down.
TEST(FadedPicture, DarkensEachByteAsTheBlendOfBlackWould) {
    struct Case {
        uint32_t argb, alpha, want;
    } cases[] = {
        {0xFF8D0B7Du, 0, 0xFF8D0B7Du},    // no fade: the picture
        {0xFFFFFFFFu, 255, 0x00000000u},  // all black
        {0xFFFFFFFFu, 128, 0x7F7F7F7Fu},  // 255 * 127 / 255
        {0x00BF8D00u, 2, 0x00BD8C00u},    // 191 * 253 / 255 = 189.502 goes down; 141: 139.894 up
        {0x0000008Du, 17, 0x00000084u},   // 141 * 238 / 255 = 131.6
        {0x00E30000u, 41, 0x00BE0000u},   // 227 * 214 / 255 = 190.502 goes down
    };
    // Five pixels: the first four go through the wide lanes, the last through the byte loop.
    for (const Case& c : cases) {
        const uint32_t in[5] = {c.argb, c.argb, c.argb, c.argb, c.argb};
        uint32_t out[5] = {};
        CFadedPicture::Darken(in, out, 5, c.alpha);
        for (uint32_t v : out) EXPECT_EQ(v, c.want) << std::hex << c.argb << " alpha " << std::dec << c.alpha;
    }
}
