/*
 * Holds an optional BMP background for the patcher's dialog, loaded through FLTK and drawn clipped
 * to a rectangle. Load reads the first kHeadSize bytes and runs CheckHeader on them, and only a
 * file whose header passes reaches Fl_BMP_Image. Without an image, Width and Height report the
 * default size and Draw does nothing.
 */
#include "patcher/DialogBackground.h"

#include <FL/Fl_BMP_Image.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <vector>

#include "platform/ByteReader.h"
#include "platform/File.h"

CDialogBackground::CDialogBackground() = default;
CDialogBackground::~CDialogBackground() = default;

bool CDialogBackground::CheckHeader(const uint8_t* head, size_t headSize, uint64_t fileSize, std::string* why) {
    // Every refusal writes its reason to why when a string is given, and returns false.
    auto refuse = [why](const char* text) {
        if (why) *why = text;
        return false;
    };
    // The reader is limited to the bytes actually read and to the file size, so a short file fails
    // the header reads instead of reading stale bytes.
    platform::CByteReader in(head, std::min<uint64_t>(headSize, fileSize));
    uint8_t magic[2] = {};
    in.ReadBytes(magic, 2);
    in.Skip(8);  // the file size as written, and two reserved words
    const uint32_t pixelsAt = in.ReadU32();
    const uint32_t infoSize = in.ReadU32();
    if (!in.Ok() || magic[0] != 'B' || magic[1] != 'M') return refuse("not a BMP file");
    int64_t width, height;
    uint32_t planes, bits, compression = 0, colours = 0;
    // Size 12 is the old core header with 16-bit width and height. The listed larger sizes share
    // the info header's signed 32-bit sizes and compression field.
    if (infoSize == 12) {
        width = in.ReadU16();
        height = in.ReadU16();
        planes = in.ReadU16();
        bits = in.ReadU16();
    } else if (infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 108 || infoSize == 124) {
        width = in.ReadI32();
        height = in.ReadI32();
        planes = in.ReadU16();
        bits = in.ReadU16();
        compression = in.ReadU32();
        in.Skip(12);  // image size and resolution: not used
        colours = in.ReadU32();
    } else {
        return refuse("an unknown BMP header");
    }
    if (!in.Ok()) return refuse("the BMP header is cut short");
    // Height below 1 also refuses negative heights, which in BMP mark rows stored top down.
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return refuse("the image is empty, stored top down or larger than 4096 x 4096");
    if (planes != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return refuse("an unknown pixel format");
    // Compression 3 (bit fields) is only accepted with 16 or 32 bits a pixel.
    const bool bitFields = compression == 3 && (bits == 16 || bits == 32);
    if (compression != 0 && !bitFields) return refuse("a compressed BMP");
    if (colours > 256) return refuse("more than 256 palette entries");
    // Zero colours with 8 bits or fewer means a full palette: 8 bits gives 256 entries.
    if (colours == 0 && bits <= 8) colours = 1u << bits;
    // The palette, and the masks of bit fields, follow the header.
    const uint64_t headerEnd = 14ull + infoSize + (bitFields && infoSize == 40 ? 12 : 0) +
                               uint64_t(colours) * (infoSize == 12 ? 3 : 4);
    // Each row is padded to 4 bytes: width 3 at 24 bits is 72 bits, giving (72 + 31) / 32 * 4 = 12
    // bytes.
    const uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
    // pixelsAt is checked against fileSize first, so the subtraction cannot wrap, and comparing
    // the remaining bytes avoids adding to pixelsAt.
    if (pixelsAt < headerEnd || pixelsAt > fileSize || fileSize - pixelsAt < stride * uint64_t(height))
        return refuse("the palette or the pixels lie outside the file");
    return true;
}

bool CDialogBackground::Load(const std::string& hostPath, std::string* why) {
    // The old image is dropped first, so a failed load leaves none.
    m_image.reset();
    if (why) why->clear();
    const int64_t size = platform::FileSize(hostPath);
    platform::File file;
    // A missing or empty file fails without setting a reason.
    if (size <= 0 || !file.Open(hostPath, platform::File::Mode::Read)) return false;
    std::vector<uint8_t> head(kHeadSize);
    size_t got = 0;
    if (!file.Read(head.data(), head.size(), &got)) return false;
    // The file is closed before FLTK opens the path itself.
    file.Close();
    // The decoder trusts the header: it must never see one that is not checked.
    if (!CheckHeader(head.data(), got, static_cast<uint64_t>(size), why)) return false;
    auto image = std::make_unique<Fl_BMP_Image>(hostPath.c_str());
    // A decode failure or a zero-sized result keeps the dialog without an image.
    if (image->fail() || image->w() <= 0 || image->h() <= 0) return false;
    m_image = std::move(image);
    return true;
}

// Without an image, the default size is given so the layout still has a size.
int CDialogBackground::Width() const { return m_image ? m_image->w() : kDefaultWidth; }
int CDialogBackground::Height() const { return m_image ? m_image->h() : kDefaultHeight; }

void CDialogBackground::Draw(int x, int y, int w, int h) const {
    if (!m_image || w <= 0 || h <= 0) return;
    fl_push_clip(x, y, w, h);
    // Passing x and y as the source offsets draws the part of the image under the rectangle, as if
    // the image's top left sat at the window's origin.
    m_image->draw(x, y, w, h, x, y);
    fl_pop_clip();
}
