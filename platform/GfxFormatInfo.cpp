// Format tables of GfxFormatInfo.h.
#include "platform/GfxFormatInfo.h"

namespace platform {

// Only the three DXT formats store pixels in 4 x 4 blocks.
bool IsBlockFormat(uint32_t format) { return format == FMT_DXT1 || format == FMT_DXT3 || format == FMT_DXT5; }

// Returns bytes per pixel for plain formats and bytes per 4 x 4 block for DXT formats. Any
// unlisted format gives 0, which makes every size computed from it 0.
uint32_t FormatUnitBytes(uint32_t format) {
    switch (format) {
        case FMT_A8R8G8B8:
        case FMT_X8R8G8B8:
        case FMT_A8B8G8R8:
        case FMT_D24S8:
        case FMT_D24X8:
        case FMT_INDEX32:
            return 4;
        case FMT_R8G8B8:
            return 3;
        case FMT_R5G6B5:
        case FMT_X1R5G5B5:
        case FMT_A1R5G5B5:
        case FMT_A4R4G4B4:
        case FMT_D16:
        case FMT_INDEX16:
            return 2;
        case FMT_R3G3B2:
        case FMT_A8:
        case FMT_L8:
            return 1;
        case FMT_DXT1:
            return 8;
        case FMT_DXT3:
        case FMT_DXT5:
            return 16;
        default:
            return 0;
    }
}

bool IsDepthFormat(uint32_t format) { return format == FMT_D16 || format == FMT_D24S8 || format == FMT_D24X8; }

// The formats a texture can be created in. R8G8B8, R3G3B2, the depth formats and the index formats
// are not among them.
bool IsTextureFormat(uint32_t format) {
    switch (format) {
        case FMT_A8R8G8B8:
        case FMT_X8R8G8B8:
        case FMT_A8B8G8R8:
        case FMT_R5G6B5:
        case FMT_X1R5G5B5:
        case FMT_A1R5G5B5:
        case FMT_A4R4G4B4:
        case FMT_A8:
        case FMT_L8:
        case FMT_DXT1:
        case FMT_DXT3:
        case FMT_DXT5:
            return true;
        default:
            return false;
    }
}

// Bytes in one row of a level; for DXT formats a row means a row of blocks. DXT1 at width 10 is 3
// blocks of 8 bytes, or 24 bytes, while A8R8G8B8 at width 10 is 40 bytes.
uint32_t LevelPitch(uint32_t format, uint32_t width) {
    if (IsBlockFormat(format)) return ((width + 3) / 4) * FormatUnitBytes(format);
    return width * FormatUnitBytes(format);
}

// Rows in a level. A DXT height of 10 is 3 block rows; other formats keep the pixel height.
uint32_t LevelRows(uint32_t format, uint32_t height) { return IsBlockFormat(format) ? (height + 3) / 4 : height; }

// Pitch times rows, widened to size_t before multiplying. A 10 x 10 DXT1 level is 24 x 3 = 72
// bytes.
size_t LevelBytes(uint32_t format, uint32_t width, uint32_t height) {
    return static_cast<size_t>(LevelPitch(format, width)) * LevelRows(format, height);
}

// Counts levels down to 1 x 1, halving each side until it reaches 1 and then holding it there. 256
// x 64 gives 9 levels: the width needs eight halvings, and the height reaches 1 at the seventh
// level and stays. Any size, 0 x 0 included, gives at least 1.
uint32_t FullMipCount(uint32_t width, uint32_t height) {
    uint32_t levels = 1;
    while (width > 1 || height > 1) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++levels;
    }
    return levels;
}

uint32_t MipExtent(uint32_t size, uint32_t level) {
    // Levels of 32 or more give 1 directly, because a shift by the full width of uint32_t is
    // undefined. Otherwise the side never drops below 1: 256 at level 3 is 32, and 5 at level 4 is
    // 1.
    uint32_t v = level < 32 ? size >> level : 0;
    return v ? v : 1;
}

// Returns the colour bits a format holds. Any format not listed, including depth, index, DXT and
// L8, gives 0.
uint32_t FormatColorBits(uint32_t format) {
    switch (format) {
        case FMT_R8G8B8:
            return 24;
        case FMT_A8R8G8B8:
        case FMT_X8R8G8B8:
        case 31:
        case FMT_A8B8G8R8:
        case 33:
        case 34:
        case 35:
            return 32;
        case FMT_R5G6B5:
        case FMT_X1R5G5B5:
        case FMT_A1R5G5B5:
        case FMT_A4R4G4B4:
        case 29:
        case 30:
            return 16;
        case FMT_R3G3B2:
        case FMT_A8:
            return 8;
        default:
            return 0;
    }
}

// Each texture set has two bits, starting at bit 16; set 2 reads bits 20 and 21. The field value 0
// means 2 floats, 1 means 3, 2 means 4 and 3 means 1.
static uint32_t TexCoordFloats(uint32_t fvf, uint32_t set) {
    switch ((fvf >> (16 + set * 2)) & 3) {
        case 0:
            return 2;
        case 1:
            return 3;
        case 2:
            return 4;
        default:
            return 1;
    }
}

// Number of blend weights that follow the position (the last may be indices).
static uint32_t BlendValues(uint32_t position) {
    // Position kinds other than XYZB1..XYZB5 carry no blend values.
    switch (position) {
        case FVF_XYZB1:
            return 1;
        case FVF_XYZB2:
            return 2;
        case FVF_XYZB3:
            return 3;
        case FVF_XYZB4:
            return 4;
        case FVF_XYZB5:
            return 5;
        default:
            return 0;
    }
}

// Builds stream-0 elements in FVF order: position, blend weights and indices, normal, point size,
// diffuse, specular, then texture sets, each at the running byte offset. XYZ with a normal,
// diffuse and one 2-float set gives offsets 0, 12, 24 and 28. Fails on a missing position or more
// than 8 sets, and elements may already hold some entries then.
bool DeclarationFromFvf(uint32_t fvf, std::vector<GfxVertexElement>* elements) {
    elements->clear();
    uint32_t position = fvf & FVF_POSITION_MASK;
    if (position == 0) return false;
    uint16_t offset = 0;
    // Each element starts where the previous one ended. Offsets are 16-bit, like the element's
    // field.
    auto add = [&](uint8_t type, uint8_t usage, uint8_t index, uint16_t bytes) {
        GfxVertexElement e;
        e.offset = offset;
        e.type = type;
        e.usage = usage;
        e.usageIndex = index;
        elements->push_back(e);
        offset = static_cast<uint16_t>(offset + bytes);
    };
    if (position == FVF_XYZRHW) {
        add(DECLTYPE_FLOAT4, DECLUSAGE_POSITIONT, 0, 16);
    } else {
        add(DECLTYPE_FLOAT3, DECLUSAGE_POSITION, 0, 12);
        uint32_t blend = BlendValues(position);
        if (blend) {
            // With LASTBETA_UBYTE4 the last blend value is four index bytes instead of a weight.
            // XYZB3 then gives two weights (8 bytes, type DECLTYPE_FLOAT1 + 1) followed by UBYTE4
            // indices. XYZB1 with the flag gives indices only.
            bool lastIsIndices = (fvf & FVF_LASTBETA_UBYTE4) != 0;
            uint32_t weights = lastIsIndices ? blend - 1 : blend;
            if (weights)
                add(static_cast<uint8_t>(DECLTYPE_FLOAT1 + weights - 1), DECLUSAGE_BLENDWEIGHT, 0,
                    static_cast<uint16_t>(4 * weights));
            if (lastIsIndices) add(DECLTYPE_UBYTE4, DECLUSAGE_BLENDINDICES, 0, 4);
        }
    }
    if (fvf & FVF_NORMAL) add(DECLTYPE_FLOAT3, DECLUSAGE_NORMAL, 0, 12);
    if (fvf & FVF_PSIZE) add(DECLTYPE_FLOAT1, DECLUSAGE_PSIZE, 0, 4);
    if (fvf & FVF_DIFFUSE) add(DECLTYPE_D3DCOLOR, DECLUSAGE_COLOR, 0, 4);
    if (fvf & FVF_SPECULAR) add(DECLTYPE_D3DCOLOR, DECLUSAGE_COLOR, 1, 4);
    uint32_t sets = (fvf & FVF_TEXCOUNT_MASK) >> FVF_TEXCOUNT_SHIFT;
    if (sets > 8) return false;
    for (uint32_t i = 0; i < sets; ++i) {
        uint32_t floats = TexCoordFloats(fvf, i);
        // DECLTYPE_FLOAT1 + floats - 1 names the type with that many floats, the same arithmetic
        // used for blend weights.
        add(static_cast<uint8_t>(DECLTYPE_FLOAT1 + floats - 1), DECLUSAGE_TEXCOORD, static_cast<uint8_t>(i),
            static_cast<uint16_t>(4 * floats));
    }
    return true;
}

// The vertex size is where the last element ends: its offset plus the size kTypeBytes lists for
// its type. A type past the table adds nothing. An FVF that DeclarationFromFvf refuses gives 0.
uint32_t FvfVertexSize(uint32_t fvf) {
    std::vector<GfxVertexElement> elements;
    if (!DeclarationFromFvf(fvf, &elements)) return 0;
    const GfxVertexElement& last = elements.back();
    static const uint16_t kTypeBytes[] = {4, 8, 12, 16, 4, 4};
    return last.offset + (last.type < 6 ? kTypeBytes[last.type] : 0);
}

}  // namespace platform
