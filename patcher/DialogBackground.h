// The skin of the patch dialog: "PATCHLOGO.BMP" of the game folder, drawn
// beneath every control. Controls draw their own part of it when they alone
// are redrawn, so a changed label never leaves its old text behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class Fl_RGB_Image;

class CDialogBackground {
public:
    static constexpr int kDefaultWidth = 691;
    static constexpr int kDefaultHeight = 537;

    CDialogBackground();
    ~CDialogBackground();

    // The largest skin taken, each way: a bigger one is no skin but a way to
    // exhaust the memory.
    static constexpr int kMaxSide = 4096;

    // Loads a BMP file; false (and no image) when it is missing, unreadable
    // or refused by CheckHeader (*why, if given, then says why).
    bool Load(const std::string& hostPath, std::string* why = nullptr);
    // Reads the BMP headers at the start of a file of fileSize bytes and
    // takes only what the decoder can read within the file and the bounds:
    // "BM", a known header, 1 to kMaxSide pixels each way (rows bottom up),
    // 1, 4, 8, 16, 24 or 32 bits a pixel, uncompressed (or bit fields),
    // at most 256 palette entries, and the palette and every row inside the
    // file. False with *why set otherwise.
    static bool CheckHeader(const uint8_t* head, size_t headSize, uint64_t fileSize, std::string* why);
    // How many bytes of a file CheckHeader needs at most.
    static constexpr size_t kHeadSize = 14 + 124 + 12 + 256 * 4;
    bool Loaded() const { return m_image != nullptr; }
    int Width() const;
    int Height() const;
    // Draws the part of the image under the rectangle (window coordinates);
    // nothing without an image.
    void Draw(int x, int y, int w, int h) const;

private:
    std::unique_ptr<Fl_RGB_Image> m_image;
};
