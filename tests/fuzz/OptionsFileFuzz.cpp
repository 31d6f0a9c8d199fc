// The options file as a person or a damaged disk may leave it: read, one value
// of each type looked up, then written back (which keeps an unread file beside).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/File.h"
#include "platform/Registry.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteInput("config/registry.txt", data, size);
    std::unique_ptr<platform::Registry> store = platform::CreateFileRegistry(path);
    (void)store->GetDword("SOFTWARE\\Brimholt\\QOR_SG", "WindowMode");
    (void)store->GetString("K", "Name");
    (void)store->GetBinary("K", "Bytes");
    store->SetDword("K", "Written", 1);
    // The kept copies go, so that every input starts from the same folder.
    for (const platform::FolderEntry& e : platform::ListFolder(fuzz::Workspace() + "/config"))
        platform::DeleteFile(fuzz::Workspace() + "/config/" + e.name);
    return 0;
}
