// The patch dialog's skin, PATCHLOGO.BMP, comes from the patch server: a
// hostile header must never reach the decoder, which trusts it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patcher/DialogBackground.h"
#include "tests/fixtures/TempFolder.h"
#include "tools/BmpWriter.h"

namespace {

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// A good 24-bit skin of 3 x 2 from the project's writer.
std::vector<uint8_t> Good() { return CBmpWriter::FromRgb(3, 2, std::vector<uint8_t>(3 * 2 * 3, 0x80)); }

// An 8-bit skin with a palette of `colours` entries (0: all 256) and `rows` rows of 4 pixels.
std::vector<uint8_t> Paletted(uint32_t colours, int rows) {
    const uint32_t entries = colours ? colours : 256;
    std::vector<uint8_t> b(54 + entries * 4 + 4 * rows, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    Put32(b, 10, 54 + entries * 4);
    Put32(b, 14, 40);
    Put32(b, 18, 4);
    Put32(b, 22, static_cast<uint32_t>(rows));
    Put16(b, 26, 1);
    Put16(b, 28, 8);
    Put32(b, 46, colours);
    return b;
}

}  // namespace

TEST(DialogBackgroundTest, OnlyHeadersTheDecoderCanReadWithinTheFileAndBoundsPass) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool taken;
    };
    std::vector<Case> cases;
    cases.push_back({"good 24-bit", Good(), true});
    cases.push_back({"good 8-bit", Paletted(0, 3), true});
    cases.push_back({"16 colours", Paletted(16, 3), true});
    cases.push_back({"four bytes", {'B', 'M', 'B', 'F'}, false});
    std::vector<uint8_t> b = Good();
    b[0] = 'X';
    cases.push_back({"not BM", b, false});
    // 0x40000001 x 1 at 32 bits: the decoder's row size overflows.
    b = Good();
    Put32(b, 18, 0x40000001);
    Put32(b, 22, 1);
    Put16(b, 28, 32);
    cases.push_back({"very wide", b, false});
    // 0x02000000 x 2: a quarter gigabyte for a skin.
    b = Good();
    Put32(b, 18, 0x02000000);
    Put32(b, 22, 2);
    cases.push_back({"huge", b, false});
    b = Good();
    Put32(b, 18, 4097);
    cases.push_back({"4097 wide", b, false});
    b = Good();
    Put32(b, 22, 0xFFFFFFFE);  // -2: rows top down
    cases.push_back({"top down", b, false});
    b = Good();
    Put32(b, 18, 0);
    cases.push_back({"no width", b, false});
    b = Good();
    b.pop_back();
    cases.push_back({"last row cut", b, false});
    b = Good();
    Put32(b, 10, 0x7FFFFFFF);
    cases.push_back({"pixels past the end", b, false});
    b = Good();
    Put32(b, 10, 20);
    cases.push_back({"pixels inside the header", b, false});
    cases.push_back({"257 colours", Paletted(257, 3), false});
    b = Paletted(0, 3);
    Put32(b, 30, 1);  // run-length coded
    cases.push_back({"RLE", b, false});
    b = Good();
    Put16(b, 28, 7);
    cases.push_back({"7 bits", b, false});
    b = Good();
    Put32(b, 14, 64);
    cases.push_back({"unknown header size", b, false});
    b = Good();
    b.resize(30);
    cases.push_back({"header cut", b, false});

    TempFolder tmp;
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(CDialogBackground::CheckHeader(c.bytes.data(), c.bytes.size(), c.bytes.size(), &why), c.taken)
            << c.name;
        EXPECT_EQ(why.empty(), c.taken) << c.name << ": " << why;
        // Load refuses the same files, and the dialog keeps its plain skin.
        CDialogBackground background;
        EXPECT_EQ(background.Load(tmp.Write("PATCHLOGO.BMP", std::vector<unsigned char>(c.bytes.begin(), c.bytes.end())),
                                  &why),
                  c.taken)
            << c.name;
        if (!c.taken) {
            EXPECT_FALSE(why.empty()) << c.name;
            EXPECT_EQ(background.Width(), CDialogBackground::kDefaultWidth) << c.name;
        }
    }
    CDialogBackground background;
    const std::vector<uint8_t> good = Good();
    ASSERT_TRUE(background.Load(tmp.Write("PATCHLOGO.BMP", std::vector<unsigned char>(good.begin(), good.end()))));
    EXPECT_EQ(background.Width(), 3);
    EXPECT_EQ(background.Height(), 2);
    std::string why = "stale";
    EXPECT_FALSE(background.Load(tmp.Path("missing.bmp"), &why));
    EXPECT_TRUE(why.empty());  // no skin at all is no fault
}
