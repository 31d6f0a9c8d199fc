// New files beside others: the temporary file every whole-file write goes
// through, files that never replace another (screenshots, replays, a copy of
// a file kept aside), and the clean-up of the temporary files a killed write
// left. Names in the game's path form, as in File.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Writes data to a new temporary file beside path (a host path), named as
// kTemporaryPrefix (File.h) says, synced to the disk; *temp receives its
// name. False with errno set and no file left when the write fails.
bool WriteTemporaryBeside(const std::string& path, const void* data, size_t size, std::string* temp);

// Writes a new file at gamePath, or beside it when that name is taken: the
// name with a counter before its extension ("A.JPG", then "A_2.JPG",
// "A_3.JPG", ...). Never replaces a file (nor a folder). Written through a
// temporary name as ReplaceWholeFile writes, so no part of a file shows under
// the name. *written (when given) receives the game path written.
bool WriteNewWholeFile(std::string_view gamePath, const void* data, size_t size, std::string* written = nullptr);
// Gives an existing file a further name: wanted, or the first free name
// beside it counted as WriteNewWholeFile counts, the counter before
// extension when wanted ends in it ("registry_2.txt.unread" for
// "registry.txt.unread" and ".txt.unread"), else before the last extension.
// Never replaces a file.
bool LinkToFreeName(std::string_view existing, std::string_view wanted, std::string* linked = nullptr,
                    std::string_view extension = {});
// The first of those counted names that nothing holds now: for a folder only
// this program writes into, one copy of it at a time.
std::string FreeNameFor(std::string_view gamePath);

// Removes every leftover of a killed write in a folder (the temporary names
// above, whichever file each was meant to become): for folders only this
// program writes into by those names.
void RemoveTemporaryFiles(std::string_view folder);

}  // namespace platform
