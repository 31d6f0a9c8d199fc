// Layout records of every control type with the nested records of their parts
// in the order the controls make them, and the layouts built from them: the
// tooltip, the message box and a window holding one control of each type.
// Used by the UI tests, the window test and the sample game folder.
#pragma once

#include <string>

#include "tools/LayoutWriter.h"

class CPackageWriter;

LayoutRecordSpec StaticRecord(const std::string& name, float x, float y, float w, float h,
                              const std::string& text = {});
// A text or picture laid on a button (a card's picture, name and price, a
// room row's number and title): a static that takes no input (flag 0x8), so
// that a click on it, and the pointer over it, reach the button under it.
LayoutRecordSpec LabelOnButton(const std::string& name, float x, float y, float w, float h,
                               const std::string& text = {});
// A click sound names a sound effect of the package that a click plays.
LayoutRecordSpec ButtonRecord(const std::string& name, float x, float y, float w, float h,
                              const std::string& caption = {}, const std::string& clickSound = {});
// The caption is dark for the screens' light ground; onDark makes it white
// for a check button on a dark window. A checked picture (a texture of the
// package, kCheckedBox or kCheckedFrame for the sample screens) is drawn
// while the button is checked; without one a checked button looks like an
// unchecked one.
LayoutRecordSpec CheckButtonRecord(const std::string& name, float x, float y, float w, float h,
                                   const std::string& caption = {}, bool onDark = false,
                                   const std::string& checkedImage = {});
LayoutRecordSpec ScrollBarRecord(const std::string& name, float x, float y, float w, float h);
LayoutRecordSpec ListBoxRecord(const std::string& name, float x, float y, float w, float h, uint32_t columns,
                               uint32_t rows, float scrollBarWidth);
LayoutRecordSpec ComboBoxRecord(const std::string& name, float x, float y, float w, float h, float buttonWidth,
                                float listHeight, uint32_t listRows);
LayoutRecordSpec GaugeRecord(const std::string& name, float x, float y, float w, float h, float headLength);
LayoutRecordSpec SliderRecord(const std::string& name, float x, float y, float w, float h, float thumbLength);
LayoutRecordSpec EditBoxRecord(const std::string& name, float x, float y, float w, float h, uint32_t style = 0);

// The sample screens' checked pictures, drawn under the check button's tint:
// a small toggle box gets a dark tick, and a bar, a card or a tab gets a black
// frame around its face, so that the texts on it stay readable.
extern const char* const kCheckedBox;
extern const char* const kCheckedFrame;
// Adds both pictures to the textures package.
int AddCheckedPictures(CPackageWriter& textures);

// The record's colour, opaque.
void Tint(LayoutRecordSpec& record, float red, float green, float blue);
// A static record whose text is drawn in white (its text kept): with plate,
// on a dark ground of its own; without, on whatever lies under it (for a
// label on a dark window or picture).
LayoutRecordSpec LightLabel(LayoutRecordSpec record, bool plate);
// The static record with its text centred in its box: the small font leaves
// no margin, so a text drawn from the left starts on the box's edge.
LayoutRecordSpec Centred(LayoutRecordSpec record);
// The text colour of a static record's part; false when the record has none.
bool StaticTextColour(const LayoutRecordSpec& record, float colour[4]);

// An empty light-grey window of a screen's layout at the rectangle.
LayoutFileSpec WindowLayout(const std::string& name, float x, float y, float w, float h);

// A window framed like the tooltip: the text static and the eight decor statics.
LayoutFileSpec FramedWindow(const std::string& name);
// The tooltip's frame: the text static and the eight decor statics.
LayoutFileSpec TooltipLayout();
// The tooltip's frame with the OK and Cancel buttons and the background.
LayoutFileSpec MessageBoxLayout();
// One control of every type in a 600 x 400 window named WND_ALL_CONTROLS.
LayoutFileSpec AllControlsLayout();
// The loading screen of a match (1024 x 768): the press-a-key text, the game
// tip, the overall gauge, the chat and twelve player rows (name, percent,
// shell and gauge).
LayoutFileSpec LoadingLayout();
