// Words and letters painted into the sample folder's pictures: a 5 x 7 pixel
// font of capitals, digits and a few signs, so that an icon carries its
// initial and a panel its labels without a font file.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Paints text (capitals; small letters are painted as capitals, other
// characters as blanks) at x, y of a width x height ARGB picture, each font
// pixel a scale x scale block; what falls outside the picture is left out.
void PaintText(std::vector<uint32_t>& argb, uint32_t width, uint32_t height, int x, int y, std::string_view text,
               uint32_t colour, int scale = 1);
// The width of the painted text in pixels.
int PaintedWidth(std::string_view text, int scale = 1);

// A square icon (ARGB texels): the ground colour with a darker rim and up to
// two letters in the middle, as large as fit.
std::vector<uint32_t> LetterIconPicture(std::string_view letters, uint32_t ground, uint32_t ink, uint32_t side = 32);
