// The layout of the play screen's chat box in the sample folder, and the
// chat log list that every screen with a chat shows.
#pragma once

#include <cstdint>
#include <string>

#include "tools/LayoutWriter.h"

class CPackageWriter;

// A chat log "ID_LIST_CHAT": a list of one column with a scroll bar of the
// given width and no hover highlight, since a chat log has no line to pick.
LayoutRecordSpec ChatLogRecord(float x, float y, float w, float h, uint32_t rows, float scrollBarWidth = 16);

// A clear box of 420 x 190: the chat list over the input part (its frame, the
// addressee label, the notice label and the edit line).
LayoutFileSpec PlayChatBoxLayout();

// "PLAY_CHAT_BOX.DUI".
int AddChatLayouts(CPackageWriter& layouts);
