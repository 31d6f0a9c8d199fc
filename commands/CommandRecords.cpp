/*
 * Saturating float-to-integer truncation and the bit packing of the map-alert and item-slot words.
 * Packing masks each field to its width; unpacking sign-extends each field, so a negative value
 * packed comes back negative.
 */
#include "commands/CommandRecords.h"

#include <algorithm>
#include <cmath>

int16_t TruncateToI16(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 32767.0f) return 32767;
    if (v <= -32768.0f) return -32768;
    return static_cast<int16_t>(v);
}

int32_t TruncateToI32(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483520.0f) return 2147483520;  // the largest float below 2^31
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(v);
}

int32_t SignExtend(uint32_t value, int bits) {
    // Bits of 32 or more skip the shift, which would be undefined. Example at 15 bits: 0x7FFF
    // masks to 0x7FFF, sign is 0x4000, and (0x7FFF ^ 0x4000) - 0x4000 = 0x3FFF - 0x4000 = -1.
    const uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    const uint32_t sign = 1u << (bits - 1);
    value &= mask;
    return static_cast<int32_t>((value ^ sign) - sign);
}

uint32_t PackMapAlert(const platform::Vec3& point, uint32_t kind) {
    return PackMapAlert(MapAlertFields::At(point, kind));
}

uint32_t PackMapAlert(const MapAlertFields& f) {
    // A point beyond the 15-bit range stops at its end rather than wrap to the
    // other side of the map.
    const auto field = [](int32_t v) { return static_cast<uint32_t>(std::clamp(v, -16384, 16383)) & 0x7FFFu; };
    // Example: x = 20000 clamps to 16383 and stays on its own side, and a kind of 5 keeps only its
    // low two bits, 1.
    return field(f.x) | field(f.z) << 15 | (f.kind & 3u) << 30;
}

MapAlertFields UnpackMapAlert(uint32_t packed) {
    return {SignExtend(packed, 15), SignExtend(packed >> 15, 15), packed >> 30};
}

uint32_t PackItemSlot(const ItemSlotFields& f) {
    return (f.flag & 1u) | (f.storage & 1u) << 1 | (static_cast<uint32_t>(f.kind) & 0xFu) << 2 |
           (static_cast<uint32_t>(f.slot) & 0x3Fu) << 6 | (static_cast<uint32_t>(f.index) & 0xFFFFFu) << 12;
}

ItemSlotFields UnpackItemSlot(uint32_t packed) {
    // Each signed field is shifted down to bit 0 first; SignExtend masks off the bits above its
    // width.
    return {packed & 1u, packed >> 1 & 1u, SignExtend(packed >> 2, 4), SignExtend(packed >> 6, 6),
            SignExtend(packed >> 12, 20)};
}
