// A probe put in place of one of the application's fonts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/UiFont.h"

// A font as the application made it, keeping what it was asked to draw.
class FontDrawProbe : public IUiFont {
public:
    struct Drawn {
        int32_t x, y;
        std::string text;
        uint32_t argb;
    };
    explicit FontDrawProbe(IUiFont* font) : m_font(font) {}
    void Measure(std::string_view text, int32_t* width, int32_t* height) const override {
        m_font->Measure(text, width, height);
    }
    void Draw(int32_t x, int32_t y, std::string_view text, uint32_t argb) override {
        drawn.push_back({x, y, std::string(text), argb});
        m_font->Draw(x, y, text, argb);
    }
    int32_t LineHeight() const override { return m_font->LineHeight(); }
    std::vector<Drawn> drawn;

private:
    IUiFont* m_font;
};
