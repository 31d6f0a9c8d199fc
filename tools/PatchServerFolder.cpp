/*
 * Builds the folder a patch server publishes from a game folder. It walks the game folder
 * recursively and copies each file to the same relative path below the server root, except that a
 * ".DRP" package is stored zlib-compressed as "<name>.DRZ". Each file's list name and uncompressed
 * bytes go into a CFileListWriter. That writer is filled during the walk and writes "FILELIST.DAT"
 * only after the whole walk has succeeded, and the first read or write failure ends the walk.
 */
#include "tools/PatchServerFolder.h"

#include <zlib.h>

#include "platform/File.h"
#include "tools/FileListWriter.h"

namespace {

bool IsPackage(const std::string& name) {
    // The length test comes first so that names shorter than four characters are never compared.
    // The match is case-sensitive, so "x.drp" is copied as it is.
    return name.size() >= 4 && name.compare(name.size() - 4, 4, ".DRP") == 0;
}

// Adds every file below folder (host path) whose list name starts with prefix.
bool AddFolder(const std::string& folder, const std::string& prefix, const std::string& serverFolder,
               CFileListWriter& list) {
    // List names use backslashes and start with the caller's prefix. For example, the game file
    // "DATA/DATA1.DRP" gets the list name ".\DATA\DATA1.DRP" and is written as
    // "<root>/DATA/DATA1.DRP.DRZ".
    for (const platform::FolderEntry& e : platform::ListFolder(folder)) {
        std::string path = folder + "/" + e.name;
        std::string name = prefix + e.name;
        std::string target = serverFolder + "/" + e.name;
        if (e.isFolder) {
            // The target subfolder is created before descending, so that the writes of its files
            // have a folder to land in.
            if (!platform::CreateFolders(target) || !AddFolder(path, name + "\\", target, list)) return false;
            continue;
        }
        std::vector<uint8_t> bytes;
        if (!platform::ReadWholeFile(path, bytes)) return false;
        // The list gets the package's uncompressed bytes under its ".DRP" name, not the ".DRZ"
        // form.
        list.AddFile(name, bytes);
        if (IsPackage(name)) {
            std::vector<uint8_t> packed = CompressDrz(bytes);
            if (!platform::WriteWholeFile(target + ".DRZ", packed.data(), packed.size())) return false;
        } else if (!platform::WriteWholeFile(target, bytes.data(), bytes.size())) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<uint8_t> CompressDrz(const std::vector<uint8_t>& bytes) {
    // compressBound gives the worst-case output size, so the buffer is always large enough.
    // compress2 then lowers size to the real length, and the vector is cut to that length; an
    // empty result means failure.
    uLongf size = compressBound(bytes.size());
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, bytes.data(), bytes.size(), Z_BEST_COMPRESSION) != Z_OK) return {};
    out.resize(size);
    return out;
}

std::vector<std::string> MissingKeyFiles(const std::string& game) {
    std::vector<std::string> missing;
    for (const char* name : {"VAZE.INI", "QORPatch.run", "QOR.exe"})
        if (!platform::FileExists(game + "/" + name)) missing.emplace_back(name);
    return missing;
}

int MakePatchServerFolder(const std::string& game, const std::string& server, const std::string& rootPath,
                          uint32_t level) {
    // With an empty rootPath, the files go directly into server.
    std::string root = rootPath.empty() ? server : server + "/" + rootPath;
    if (!platform::FolderExists(game) || !platform::CreateFolders(root)) return 0;
    CFileListWriter list(level);
    // Only the walk uses host paths; the existence and folder checks above take game paths.
    if (!AddFolder(platform::HostPath(game), ".\\", platform::HostPath(root), list)) return 0;
    return list.Write(root + "/FILELIST.DAT") ? 1 : 0;
}
