// The cursor pictures are drawn here as character art, one row a line:
// 'X' the black outline, 'w' white, 'o' the cursor's own colour, anything
// else clear. A few shapes serve every id; the colour tells them apart.
#include "app/AppCursors.h"

#include <string_view>

namespace {

struct Shape {
    int hotX, hotY;
    std::vector<std::string_view> rows;
};

// clang-format off
const Shape kArrow{0, 0, {
    "X...........",
    "XX..........",
    "XoX.........",
    "XooX........",
    "XoooX.......",
    "XooooX......",
    "XoooooX.....",
    "XooooooX....",
    "XoooooooX...",
    "XooooooooX..",
    "XoooooooooX.",
    "XooooooXXXXX",
    "XoooXooX....",
    "XooX.XooX...",
    "XoX..XooX...",
    "XX....XooX..",
    "X.....XooX..",
    ".......XoX..",
    ".......XX...",
}};

const Shape kCross{7, 7, {
    "......XXX......",
    "......XoX......",
    "......XoX......",
    "......XoX......",
    "......XoX......",
    "......XXX......",
    "XXXXXX...XXXXXX",
    "XooooX.X.XooooX",
    "XXXXXX...XXXXXX",
    "......XXX......",
    "......XoX......",
    "......XoX......",
    "......XoX......",
    "......XoX......",
    "......XXX......",
}};

const Shape kHourglass{5, 8, {
    "XXXXXXXXXXX",
    "XoooooooooX",
    ".XoooooooX.",
    ".XoooooooX.",
    "..XoooooX..",
    "...XoooX...",
    "....XoX....",
    ".....X.....",
    ".....X.....",
    "....XwX....",
    "...XwwwX...",
    "..XwwwwwX..",
    ".XwwoooowX.",
    ".XwoooooowX",
    "XoooooooooX",
    "XXXXXXXXXXX",
}};

struct CursorResource {
    uint32_t id;
    const Shape* shape;
    uint32_t colour;  // 0xRRGGBB
};

// The normal pointer is white; the wait cursors are hourglasses; the target
// cursors of a match are cross-hairs in the colour of what they aim at, and
// so are the aiming modes' own (attack, move, patrol): an aim kept after a
// refused target must not pass for the normal pointer, whose right click
// would walk where the aim's only ends the aim.
const CursorResource kCursors[] = {
    {136, &kArrow, 0xFFFFFF},     {137, &kCross, 0xFF9090},     {138, &kArrow, 0xFFE080},
    {139, &kArrow, 0x80FF80},     {140, &kArrow, 0x80C0FF},     {141, &kCross, 0xFFC080},
    {142, &kCross, 0xC080FF},     {143, &kArrow, 0xC0C0C0},     {144, &kArrow, 0x80FFFF},
    {145, &kHourglass, 0xF0C040}, {146, &kArrow, 0xFF80C0},     {147, &kArrow, 0xFFFF80},
    {148, &kArrow, 0xA0FFA0},     {149, &kArrow, 0xA0A0FF},     {150, &kArrow, 0xFFA0A0},
    {151, &kArrow, 0xD0D0A0},     {152, &kArrow, 0xA0D0D0},     {153, &kArrow, 0xD0A0D0},
    {157, &kCross, 0xFF3030},     {158, &kCross, 0xFFE040},     {159, &kCross, 0x40FF40},
    {160, &kHourglass, 0xC0C0C0},
};
// clang-format on

uint32_t Pixel(char c, uint32_t colour) {
    switch (c) {
        case 'X':
            return 0xFF000000u;
        case 'w':
            return 0xFFFFFFFFu;
        case 'o':
            return 0xFF000000u | colour;
        default:
            return 0;
    }
}

}  // namespace

bool LoadCursorPicture(uint32_t resourceId, CursorPicture* picture) {
    for (const CursorResource& r : kCursors) {
        if (r.id != resourceId) continue;
        const Shape& shape = *r.shape;
        picture->height = static_cast<int>(shape.rows.size());
        picture->width = static_cast<int>(shape.rows.front().size());
        picture->hotX = shape.hotX;
        picture->hotY = shape.hotY;
        picture->argb.clear();
        for (std::string_view row : shape.rows)
            for (size_t x = 0; x < static_cast<size_t>(picture->width); ++x)
                picture->argb.push_back(Pixel(x < row.size() ? row[x] : '.', r.colour));
        return true;
    }
    return false;
}

uintptr_t CAppCursorHost::LoadCursor(uint32_t resourceId) {
    CursorPicture picture;
    return LoadCursorPicture(resourceId, &picture) ? resourceId : 0;
}

void CAppCursorHost::SetCursor(uintptr_t handle) {
    platform::CWindow* window = m_app.Window();
    if (!window) return;
    // Cursors belong to the window that made them.
    if (window != m_madeFor) {
        m_made.clear();
        m_madeFor = window;
    }
    auto found = m_made.find(handle);
    if (found == m_made.end()) {
        CursorPicture picture;
        uintptr_t cursor = 0;
        if (LoadCursorPicture(static_cast<uint32_t>(handle), &picture))
            cursor =
                window->CreateCursor(picture.argb.data(), picture.width, picture.height, picture.hotX, picture.hotY);
        found = m_made.emplace(handle, cursor).first;
    }
    window->SetCursor(found->second);
}

void CAppCursorHost::ShowCursor(bool show) {
    if (platform::CWindow* window = m_app.Window()) window->ShowCursor(show);
}
