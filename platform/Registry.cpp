// The registry stores: one shared by the client and the patcher in a text file,
// and one in memory for tests.
//
// File format (bytes as stored, so code-page-949 texts stay as they are; one
// value per line, every line ends in "\n" as written here; a file written by
// hand may end its lines in "\r\n", leave the last one's end out and hold
// empty lines, which are skipped):
//   qor-registry 1                         first line (a file written by hand may leave it out)
//   <type>\t<key>\t<name>\t<data>\n        one line per value, in the order they were added
// <type> is "dword" (data: decimal, 0..4294967295), "string" (data: the text) or
// "binary" (data: two lowercase hex digits per byte). <key>, <name> and string
// data escape '%', every byte below 0x20 and 0x7F as "%HH" (two hex digits), so
// tabs and line breaks never appear inside a field. Key paths and value names
// match without regard to ASCII case, as the Windows registry's do; a value keeps
// the spelling it was first written with.
// A line that does not parse (unknown type, wrong field count, bad number, bad
// escape) is skipped, a last line without its "\n" too when it does not parse (a
// cut write), so a damaged file loses only the damaged values; the first write after such a read
// keeps the file as it was beside the new one ("<file>.unread") and says so on
// standard error, so nothing a player wrote there goes without a word. A file
// larger than kMaxStoreBytes is not read (its size is told on standard error)
// and never written over: it reads as empty. The file is replaced atomically
// (temporary file + rename) while an exclusive flock on "<file>.lock" is held
// from the read to the rename, so two programs writing at once never lose each
// other's values.
#include "platform/Registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "platform/File.h"
#include "platform/NewFile.h"
#include "platform/RegistryBatch.h"

namespace platform {
namespace {

constexpr std::string_view kHeader = "qor-registry 1";

enum class Type { Dword, String, Binary };

struct Value {
    std::string key;
    std::string name;
    Type type = Type::Dword;
    uint32_t dword = 0;
    std::string bytes;  // string text or binary data
};

// The values of one store with the look-up rules of the registry, in the
// order they were added, and an index by name so a look-up costs the same
// whatever the store holds.
class ValueTable {
public:
    const Value* Find(std::string_view key, std::string_view name) const {
        auto it = m_index.find(IndexKey(key, name));
        return it == m_index.end() ? nullptr : &m_values[it->second];
    }
    Value& Put(std::string_view key, std::string_view name) {
        bool added = false;
        return Slot(key, name, &added);
    }
    // A new value, or null when the name is there already (the first stays).
    Value* Add(std::string_view key, std::string_view name) {
        bool added = false;
        Value& v = Slot(key, name, &added);
        return added ? &v : nullptr;
    }
    bool Erase(std::string_view key, std::string_view name) {
        auto it = m_index.find(IndexKey(key, name));
        if (it == m_index.end()) return false;
        m_values.erase(m_values.begin() + static_cast<std::ptrdiff_t>(it->second));
        m_index.clear();
        for (size_t i = 0; i < m_values.size(); ++i) m_index.emplace(IndexKey(m_values[i].key, m_values[i].name), i);
        return true;
    }
    const std::vector<Value>& Values() const { return m_values; }
    void Clear() {
        m_values.clear();
        m_index.clear();
    }

private:
    Value& Slot(std::string_view key, std::string_view name, bool* added) {
        auto [it, isNew] = m_index.try_emplace(IndexKey(key, name), m_values.size());
        *added = isNew;
        if (!isNew) return m_values[it->second];
        Value& v = m_values.emplace_back();
        v.key = key;
        v.name = name;
        return v;
    }
    // Key and name folded to lower case, the key's length first: either may
    // hold any byte.
    static std::string IndexKey(std::string_view key, std::string_view name) {
        std::string k = std::to_string(key.size());
        k += ':';
        k.append(key);
        k.append(name);
        for (char& c : k)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return k;
    }

    std::vector<Value> m_values;
    std::unordered_map<std::string, size_t> m_index;
};

// The typed reads and writes, shared by both stores.
std::optional<uint32_t> DwordOf(const Value* v) {
    if (!v || v->type != Type::Dword) return std::nullopt;
    return v->dword;
}
std::optional<std::string> StringOf(const Value* v) {
    if (!v || v->type != Type::String) return std::nullopt;
    return v->bytes;
}
std::optional<std::vector<uint8_t>> BinaryOf(const Value* v) {
    if (!v || v->type != Type::Binary) return std::nullopt;
    return std::vector<uint8_t>(v->bytes.begin(), v->bytes.end());
}
void StoreDword(ValueTable& t, std::string_view key, std::string_view name, uint32_t value) {
    Value& v = t.Put(key, name);
    v.type = Type::Dword;
    v.dword = value;
    v.bytes.clear();
}
void StoreString(ValueTable& t, std::string_view key, std::string_view name, std::string_view value) {
    Value& v = t.Put(key, name);
    v.type = Type::String;
    v.dword = 0;
    v.bytes = value;
}
void StoreBinary(ValueTable& t, std::string_view key, std::string_view name, const std::vector<uint8_t>& value) {
    Value& v = t.Put(key, name);
    v.type = Type::Binary;
    v.dword = 0;
    v.bytes.assign(value.begin(), value.end());
}

// A file larger than this is no store this system wrote (20,000 values make
// about 1 MB): it is neither read nor written over.
constexpr int64_t kMaxStoreBytes = 64ll << 20;

// --- the file form ---

constexpr char kHex[] = "0123456789abcdef";

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void AppendEscaped(std::string& out, std::string_view s) {
    for (char c : s) {
        unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || b == '%') {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += c;
        }
    }
}

bool Unescape(std::string_view s, std::string* out) {
    out->clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out->push_back(s[i]);
            continue;
        }
        if (i + 2 >= s.size()) return false;
        int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out->push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    return true;
}

bool ParseDword(std::string_view s, uint32_t* out) {
    if (s.empty() || s.size() > 10) return false;
    uint64_t n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    if (n > 0xFFFFFFFFu) return false;
    *out = static_cast<uint32_t>(n);
    return true;
}

bool ParseHex(std::string_view s, std::string* out) {
    if (s.size() % 2) return false;
    out->clear();
    for (size_t i = 0; i < s.size(); i += 2) {
        int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out->push_back(static_cast<char>(hi * 16 + lo));
    }
    return true;
}

bool ParseLine(std::string_view line, Value* v) {
    std::string_view fields[4];
    for (int f = 0; f < 3; ++f) {
        size_t tab = line.find('\t');
        if (tab == std::string_view::npos) return false;
        fields[f] = line.substr(0, tab);
        line.remove_prefix(tab + 1);
    }
    fields[3] = line;
    if (fields[3].find('\t') != std::string_view::npos) return false;
    if (!Unescape(fields[1], &v->key) || !Unescape(fields[2], &v->name)) return false;
    if (fields[0] == "dword") {
        v->type = Type::Dword;
        return ParseDword(fields[3], &v->dword);
    }
    if (fields[0] == "string") {
        v->type = Type::String;
        return Unescape(fields[3], &v->bytes);
    }
    if (fields[0] == "binary") {
        v->type = Type::Binary;
        return ParseHex(fields[3], &v->bytes);
    }
    return false;
}

// Fills table with the values text holds; false when some of it could not be
// read (a line skipped).
bool Parse(std::string_view text, ValueTable* table) {
    table->Clear();
    bool whole = true;
    bool first = true;
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        // A file from Windows ends its lines in CR LF.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A player who writes the file by hand may leave the first line out:
        // the value lines stand for themselves.
        if (line.empty()) continue;
        const bool header = first && line == kHeader;
        first = false;
        if (header) continue;
        Value v;
        if (!ParseLine(line, &v)) {
            whole = false;
        } else if (Value* stored = table->Add(v.key, v.name)) {
            *stored = std::move(v);
        }
    }
    return whole;
}

std::string Serialize(const ValueTable& table) {
    std::string out(kHeader);
    out += '\n';
    for (const Value& v : table.Values()) {
        out += v.type == Type::Dword ? "dword" : v.type == Type::String ? "string" : "binary";
        out += '\t';
        AppendEscaped(out, v.key);
        out += '\t';
        AppendEscaped(out, v.name);
        out += '\t';
        if (v.type == Type::Dword) {
            out += std::to_string(v.dword);
        } else if (v.type == Type::String) {
            AppendEscaped(out, v.bytes);
        } else {
            for (char c : v.bytes) {
                unsigned char b = static_cast<unsigned char>(c);
                out += kHex[b >> 4];
                out += kHex[b & 15];
            }
        }
        out += '\n';
    }
    return out;
}

std::string DefaultPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::string(config) + "/qor/registry.txt";
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw && pw->pw_dir ? pw->pw_dir : "/tmp";
    }
    return std::string(home) + "/.config/qor/registry.txt";
}

void StoreWrite(ValueTable& t, std::string_view key, const RegistryWrite& w) {
    switch (w.type) {
        case RegistryWrite::Type::Dword: StoreDword(t, key, w.name, w.dword); break;
        case RegistryWrite::Type::String: StoreString(t, key, w.name, w.bytes); break;
        case RegistryWrite::Type::Binary:
            StoreBinary(t, key, w.name, std::vector<uint8_t>(w.bytes.begin(), w.bytes.end()));
            break;
    }
}

// The running program's name for its lines on standard error ("QOR", "QORPatch").
std::string ProgramName() {
    std::string name = program_invocation_short_name;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".run") == 0) name.resize(name.size() - 4);
    return name;
}

class FileRegistry final : public Registry {
public:
    explicit FileRegistry(std::string path) : m_path(path.empty() ? DefaultPath() : std::move(path)) {
        RemoveStaleTemporaryFiles();
    }

    std::optional<uint32_t> GetDword(std::string_view key, std::string_view name) override {
        std::lock_guard<std::mutex> hold(m_mutex);
        return DwordOf(Current().Find(key, name));
    }
    std::optional<std::string> GetString(std::string_view key, std::string_view name) override {
        std::lock_guard<std::mutex> hold(m_mutex);
        return StringOf(Current().Find(key, name));
    }
    std::optional<std::vector<uint8_t>> GetBinary(std::string_view key, std::string_view name) override {
        std::lock_guard<std::mutex> hold(m_mutex);
        return BinaryOf(Current().Find(key, name));
    }
    bool SetDword(std::string_view key, std::string_view name, uint32_t value) override {
        return Change([&](ValueTable& t) {
            StoreDword(t, key, name, value);
            return true;
        });
    }
    bool SetString(std::string_view key, std::string_view name, std::string_view value) override {
        return Change([&](ValueTable& t) {
            StoreString(t, key, name, value);
            return true;
        });
    }
    bool SetBinary(std::string_view key, std::string_view name, const std::vector<uint8_t>& value) override {
        return Change([&](ValueTable& t) {
            StoreBinary(t, key, name, value);
            return true;
        });
    }
    bool DeleteValue(std::string_view key, std::string_view name) override {
        return Change([&](ValueTable& t) { return t.Erase(key, name); });
    }
    bool SetValues(std::string_view key, const std::vector<RegistryWrite>& values) {
        return Change([&](ValueTable& t) {
            for (const RegistryWrite& w : values) StoreWrite(t, key, w);
            return true;
        });
    }

private:
    // Which version of the file a table was read from: the other program may
    // replace the file at any time, and a replaced file is a new inode.
    struct Stamp {
        bool exists = false;
        ino_t inode = 0;
        off_t size = 0;
        int64_t modifiedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp StampNow() const {
        struct stat st;
        if (::stat(HostPath(m_path).c_str(), &st) != 0) return Stamp{};
        return Stamp{true, st.st_ino, st.st_size, int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec};
    }

    // What a read of the file found.
    enum class Read {
        Whole,     // every line (or no file)
        Partly,    // some lines could not be read; the rest are in the table
        Unusable,  // not read at all: the file must not be written over
    };

    // The store as the file holds it now, read again only when the file
    // changed; a file that cannot be read reads as empty until it changes.
    const ValueTable& Current() {
        Stamp now = StampNow();
        if (!m_cached || !(now == m_stamp)) {
            Load(&m_cache);
            m_stamp = now;
            m_cached = true;
        }
        return m_cache;
    }

    // A missing file reads as an empty store. No lock is needed: the file is
    // only ever replaced whole.
    Read Load(ValueTable* table) {
        table->Clear();
        const int64_t size = FileSize(m_path);
        if (size > kMaxStoreBytes) {
            // Far more than any store this system writes: reading it whole
            // could take all the memory there is. Told once per file.
            const Stamp now = StampNow();
            if (!(now == m_toldTooLarge)) {
                std::fprintf(stderr,
                             "%s: the options file %s holds %" PRId64
                             " bytes, far more than any options file; it is not read and is left as it is: the "
                             "defaults are used.\n",
                             ProgramName().c_str(), HostPath(m_path).c_str(), size);
                std::fflush(stderr);
                m_toldTooLarge = now;
            }
            return Read::Unusable;
        }
        std::vector<uint8_t> bytes;
        if (!ReadWholeFile(m_path, bytes))
            return FileExists(m_path) ? Read::Unusable : Read::Whole;
        const bool whole =
            Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), table);
        return whole ? Read::Whole : Read::Partly;
    }

    // A program killed while it saved leaves its temporary file beside the
    // store, under the names only the saving helper makes. Under the lock no
    // save is under way, so every such file there is stale; removing one is
    // all a start-up does to the folder: the player's own files there (a
    // backup of the store, say) stay whatever they are called.
    void RemoveStaleTemporaryFiles() {
        const size_t slash = m_path.rfind('/');
        if (slash == std::string::npos || slash == 0) return;
        const std::string folder = m_path.substr(0, slash);
        if (!FolderExists(folder)) return;
        const int lock = ::open(HostPath(m_path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock < 0) return;
        int locked;
        while ((locked = ::flock(lock, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (locked == 0) {
            const std::string name = HostPath(m_path).substr(HostPath(folder).size() + 1);
            for (const FolderEntry& e : ListFolder(folder)) {
                if (!e.isFolder && IsTemporaryNameOf(e.name, name)) DeleteFile(folder + "/" + e.name);
            }
        }
        ::close(lock);  // releases the lock
    }

    // The file as it was, lines that could not be read and all, under a name
    // of its own beside the store, before the store is written anew.
    void KeepUnreadFile() {
        std::string kept;
        // A second such file is "registry_2.txt.unread", counted as screenshots are.
        const size_t slash = m_path.find_last_of("/\\");
        const size_t dot = m_path.find('.', slash == std::string::npos ? 0 : slash + 1);
        const std::string extension = (dot == std::string::npos ? std::string() : m_path.substr(dot)) + ".unread";
        if (LinkToFreeName(m_path, m_path + ".unread", &kept, extension)) {
            std::fprintf(stderr,
                         "%s: the options file %s held lines that could not be read; the file as it was is kept as "
                         "%s.\n",
                         ProgramName().c_str(), HostPath(m_path).c_str(), kept.c_str());
            std::fflush(stderr);
        }
    }

    // Read, change and write back under the lock: one read and one write,
    // however many values edit sets. edit returns false when it changed
    // nothing (the file is then left alone) and the call fails.
    template <typename Edit>
    bool Change(Edit edit) {
        std::lock_guard<std::mutex> hold(m_mutex);
        size_t slash = m_path.rfind('/');
        if (slash != std::string::npos && slash > 0 && !CreateFolders(m_path.substr(0, slash))) return false;
        // Found as the store is: its folder may be spelled in another case.
        std::string lockPath = HostPath(m_path + ".lock");
        int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock < 0) return false;
        while (::flock(lock, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(lock);
                return false;
            }
        }
        ValueTable table;
        // A store that cannot be read is not overwritten with one value.
        const Read read = Load(&table);
        bool ok = read != Read::Unusable && edit(table);
        if (ok && read == Read::Partly) KeepUnreadFile();
        ok = ok && Save(table);
        if (ok) {
            m_cache = std::move(table);
            m_stamp = StampNow();
            m_cached = true;
        }
        ::close(lock);  // releases the lock
        return ok;
    }

    bool Save(const ValueTable& table) const {
        std::string text = Serialize(table);
        return ReplaceWholeFile(m_path, text.data(), text.size());
    }

    std::string m_path;
    std::mutex m_mutex;  // the loader thread reads settings too
    ValueTable m_cache;
    Stamp m_stamp;
    bool m_cached = false;
    Stamp m_toldTooLarge;
};

class MemoryRegistry final : public Registry {
public:
    std::optional<uint32_t> GetDword(std::string_view key, std::string_view name) override {
        return DwordOf(m_table.Find(key, name));
    }
    std::optional<std::string> GetString(std::string_view key, std::string_view name) override {
        return StringOf(m_table.Find(key, name));
    }
    std::optional<std::vector<uint8_t>> GetBinary(std::string_view key, std::string_view name) override {
        return BinaryOf(m_table.Find(key, name));
    }
    bool SetDword(std::string_view key, std::string_view name, uint32_t value) override {
        StoreDword(m_table, key, name, value);
        return true;
    }
    bool SetString(std::string_view key, std::string_view name, std::string_view value) override {
        StoreString(m_table, key, name, value);
        return true;
    }
    bool SetBinary(std::string_view key, std::string_view name, const std::vector<uint8_t>& value) override {
        StoreBinary(m_table, key, name, value);
        return true;
    }
    bool DeleteValue(std::string_view key, std::string_view name) override { return m_table.Erase(key, name); }

private:
    ValueTable m_table;
};

std::mutex g_registryMutex;
std::unique_ptr<Registry> g_registry;

}  // namespace

bool SetRegistryValues(Registry& registry, std::string_view key, const std::vector<RegistryWrite>& values) {
    if (auto* file = dynamic_cast<FileRegistry*>(&registry)) return file->SetValues(key, values);
    bool all = true;
    for (const RegistryWrite& w : values) {
        switch (w.type) {
            case RegistryWrite::Type::Dword: all = registry.SetDword(key, w.name, w.dword) && all; break;
            case RegistryWrite::Type::String: all = registry.SetString(key, w.name, w.bytes) && all; break;
            case RegistryWrite::Type::Binary:
                all = registry.SetBinary(key, w.name, std::vector<uint8_t>(w.bytes.begin(), w.bytes.end())) && all;
                break;
        }
    }
    return all;
}

std::unique_ptr<Registry> CreateFileRegistry(std::string path) {
    return std::make_unique<FileRegistry>(std::move(path));
}

std::unique_ptr<Registry> CreateMemoryRegistry() { return std::make_unique<MemoryRegistry>(); }

Registry& TheRegistry() {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    if (!g_registry) g_registry = CreateFileRegistry();
    return *g_registry;
}

void SetRegistry(std::unique_ptr<Registry> registry) {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    g_registry = std::move(registry);
}

}  // namespace platform
