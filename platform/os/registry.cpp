/*
 * Keeps keys and values as a flat list of full paths and turns it to and from INI text. Reads go
 * through WithTree, which hands a callback the shared tree in memory or one parsed from the file
 * for that call. Changes go through Update, whose callback edits a tree and tells whether it
 * changed anything. A file change rewrites the whole text, so Serialize and Parse must agree on
 * every escape and type tag. Callers pass paths through NormalKeyPath first, since the tree's
 * lookup forgives a difference in case but not in backslashes.
 */
#include "platform/os/registry.h"

#include <functional>

#include "platform/os/atomicfile.h"
#include "platform/os/hexdigits.h"
#include "platform/os/paths.h"
#include "platform/os/textcase.h"

namespace os {

namespace {

// ---- text form -----------------------------------------------------------
// Names and texts are percent-encoded where a byte would change the INI
// structure or is not plain ASCII, so the file stays readable by INI tools.

enum class Field { KeyPath, Name, Text };

// Tells whether Parse would misread the byte if it stood raw. A '%' starts an escape, so "50%"
// becomes "50%25". Spaces matter just at the ends, where Trim would drop them. A text may hold '='
// and brackets, because Parse splits a line at its first '=' and takes the rest; in a name '='
// would end it early, and in a path ']' would close the header.
bool NeedsEscape(unsigned char c, Field f, bool atEdge, bool atStart) {
    if (c == '%' || c < 0x20 || c >= 0x7F) return true;
    if (atEdge && (c == ' ' || c == '\t')) return true;
    if (f == Field::Text) return false;
    if (c == '=' || c == '[' || c == ']') return true;
    // A value line that began with one of these would be skipped as a comment.
    return atStart && (c == ';' || c == '#');
}

std::string Encode(std::string_view s, Field f) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (NeedsEscape(c, f, i == 0 || i + 1 == s.size(), i == 0)) {
            out += '%';
            AppendHexByte(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Undoes Encode in a single pass, so "%2541" gives "%41" and not "A". A '%' without two hex digits
// after it stays as it is, which lets a hand-written "50%" through.
std::string Decode(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        int byte = -1;
        if (s[i] == '%' && i + 2 < s.size() && (byte = HexByte(s[i + 1], s[i + 2])) >= 0) {
            out += static_cast<char>(byte);
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// A carriage return counts as blank, so a file with CRLF line ends parses the same. The result is
// a view into the caller's text.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// "Software\\Travek\\\\Orbelle 3.2\\" -> "Software\Travek\Orbelle 3.2"
std::string NormalKeyPath(std::string_view key) {
    std::string out;
    size_t pos = 0;
    // The bound includes key.size(): after a trailing backslash pos equals it, find gives npos,
    // and the empty part is dropped before the break. Leading and doubled backslashes give empty
    // parts too.
    while (pos <= key.size()) {
        size_t bs = key.find('\\', pos);
        std::string_view part = key.substr(pos, bs == std::string_view::npos ? key.npos : bs - pos);
        if (!part.empty()) {
            if (!out.empty()) out += '\\';
            out += part;
        }
        if (bs == std::string_view::npos) break;
        pos = bs + 1;
    }
    return out;
}

// The tag before the colon carries the type; ParseValue has to know each tag written here, or the
// value is lost at the next read.
std::string FormatValue(const RegValue& v) {
    switch (v.type) {
        case RegType::DWord:
            return "dword:" + std::to_string(v.dword);
        case RegType::Binary: {
            std::string out = "hex:";
            for (unsigned char c : v.data) AppendHexByte(out, c, HexCase::Lower);
            return out;
        }
        case RegType::String:
            break;
    }
    return "sz:" + Encode(v.data, Field::Text);
}

std::optional<RegValue> ParseValue(std::string_view text) {
    if (text.substr(0, 3) == "sz:") return RegValue::Text(Decode(text.substr(3)));
    if (text.substr(0, 6) == "dword:") {
        std::string_view digits = text.substr(6);
        // Ten digits are enough for any 32-bit number and cannot overflow n, so the range check
        // after the loop sees the true value: 4294967295 passes, 4294967296 does not.
        if (digits.empty() || digits.size() > 10) return std::nullopt;
        uint64_t n = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
            n = n * 10 + static_cast<uint64_t>(c - '0');
        }
        if (n > 0xFFFFFFFFu) return std::nullopt;
        return RegValue::DWord(static_cast<uint32_t>(n));
    }
    if (text.substr(0, 4) == "hex:") {
        std::string_view digits = text.substr(4);
        // Two digits make a byte, so "0a1" is refused whole. No digits at all is an empty binary
        // value.
        if (digits.size() % 2 != 0) return std::nullopt;
        std::string bytes;
        for (size_t i = 0; i < digits.size(); i += 2) {
            const int byte = HexByte(digits[i], digits[i + 1]);
            if (byte < 0) return std::nullopt;
            bytes += static_cast<char>(byte);
        }
        return RegValue::Binary(bytes);
    }
    return std::nullopt;
}

// ---- the tree in memory --------------------------------------------------

struct Entry {
    std::string name;
    RegValue value;
};

struct Key {
    std::string path;
    std::vector<Entry> values;
};

struct Tree {
    std::vector<Key> keys;

    // The pointer holds only until a key is added or removed, as the vector may then move its
    // elements.
    Key* Find(std::string_view path) {
        for (auto& k : keys)
            if (EqualsNoCase(k.path, path)) return &k;
        return nullptr;
    }
    const Key* Find(std::string_view path) const { return const_cast<Tree*>(this)->Find(path); }
    // Returns the existing key in its first spelling or appends an empty one, which keeps paths
    // unique apart from case. Parents are not added: making "A\B" stores no "A".
    Key& Make(const std::string& path) {
        if (Key* k = Find(path)) return *k;
        keys.push_back(Key{path, {}});
        return keys.back();
    }
};

constexpr std::string_view kDefaultValueName = "@";

// Lines that make no sense are left out instead of failing the whole text. Make may move the keys
// in memory, but `current` is set anew from its result each time, so it does not point at an old
// place.
Tree Parse(std::string_view text) {
    Tree t;
    Key* current = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = Trim(text.substr(pos, nl == text.npos ? text.npos : nl - pos));
        pos = nl == text.npos ? text.size() : nl + 1;
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            size_t close = line.find(']');
            // The closing bracket is looked for before decoding, so an encoded one inside the path
            // does not end it. In "[A]" close is 2 and the length 1; without a bracket the rest of
            // the line is the path.
            std::string path = NormalKeyPath(Decode(line.substr(1, close == line.npos ? line.npos : close - 1)));
            current = path.empty() ? nullptr : &t.Make(path);
            continue;
        }
        size_t eq = line.find('=');
        if (!current || eq == line.npos) continue;  // not ours: skip rather than fail
        std::string_view rawName = Trim(line.substr(0, eq));
        // Compared before decoding: a bare @ is the default value, stored under the empty name,
        // while "%40" decodes to a value really named "@".
        std::string name = rawName == kDefaultValueName ? std::string() : Decode(rawName);
        auto value = ParseValue(Trim(line.substr(eq + 1)));
        if (!value) continue;
        bool seen = false;
        // Of two lines with the same name the first counts. One whose value did not parse was
        // passed over above, so it does not block a later one.
        for (const auto& e : current->values) seen = seen || EqualsNoCase(e.name, name);
        if (!seen) current->values.push_back(Entry{name, *value});
    }
    return t;
}

// Writes just what the tree holds, so comments and skipped lines of an earlier text do not carry
// over. Parse skips the two heading lines because they start with ';'.
std::string Serialize(const Tree& t) {
    std::string out =
        "; Orbelle per-user registry: the keys under HKEY_CURRENT_USER.\n"
        "; Values are sz:text, dword:decimal or hex:bytes; %XX encodes a byte.\n";
    for (const auto& k : t.keys) {
        out += "\n[" + Encode(k.path, Field::KeyPath) + "]\n";
        for (const auto& e : k.values) {
            if (e.name.empty())
                out += kDefaultValueName;
            else if (e.name == kDefaultValueName)
                out += "%40";
            else
                out += Encode(e.name, Field::Name);
            out += '=';
            out += FormatValue(e.value);
            out += '\n';
        }
    }
    return out;
}

// True for paths below `key`, not for `key` itself. A backslash must follow the prefix: "Soft\A"
// is under "Soft", "Software" is not. The empty key stands for the root, which holds every path.
bool IsUnder(std::string_view path, std::string_view key) {
    return key.empty() ||
           (path.size() > key.size() && path[key.size()] == '\\' &&
            EqualsNoCase(path.substr(0, key.size()), key));
}

void PutValue(Key& k, std::string_view name, const RegValue& value) {
    for (auto& e : k.values) {
        if (EqualsNoCase(e.name, name)) {
            // Only the value is replaced; the name keeps its stored spelling.
            e.value = value;
            return;
        }
    }
    k.values.push_back(Entry{std::string(name), value});
}

// False when there was no such value.
bool RemoveValue(Key* k, std::string_view name) {
    if (!k) return false;
    for (auto it = k->values.begin(); it != k->values.end(); ++it) {
        if (EqualsNoCase(it->name, name)) {
            k->values.erase(it);
            return true;
        }
    }
    return false;
}

// True means refused, so callers return false on it. An empty path would be written as "[]", which
// Parse ignores together with the values below it.
bool RefuseEmptyKey(const std::string& key, std::string* error) {
    if (!key.empty()) return false;
    if (error) *error = "A registry key path must not be empty.";
    return true;
}

}  // namespace

// The parsed tree of a store in memory. After each change it goes through
// the text form once, so it holds exactly what a file store would read back.
// The first change takes the whole tree through it; after that the others
// are as the text gives them back, and only the changed key goes through.
struct RegistryStore::Memory {
    Tree tree;
    bool settled = false;
};

namespace {

// Calls read with the store's tree: the one in memory, or the file parsed now.
template <typename Read>
auto WithTree(const std::filesystem::path& file, const std::shared_ptr<RegistryStore::Memory>& memory, Read read) {
    // `read` must return its result by value, since `parsed` is gone once this function returns.
    // When no text could be read, the tree is empty.
    if (memory) return read(memory->tree);
    auto text = ReadWholeFile(file);
    const Tree parsed = text ? Parse(*text) : Tree{};
    return read(parsed);
}

// The key `path` of the tree in memory through the text form, or the whole
// tree when its text would name another key.
void SettleKey(RegistryStore::Memory& memory, std::string_view path) {
    Key* key = memory.tree.Find(path);
    if (memory.settled && !key) return;  // removed: the others are as they were
    // The round trip drops what the text does not carry, such as bytes left in `data` of a DWORD,
    // which would make the value unequal to the same one read from a file.
    if (memory.settled) {
        Tree alone;
        alone.keys.push_back(*key);
        Tree back = Parse(Serialize(alone));
        // Only a single key with exactly this spelling may lend its values back; otherwise the
        // whole tree goes through below.
        if (back.keys.size() == 1 && back.keys.front().path == key->path) {
            key->values = std::move(back.keys.front().values);
            return;
        }
    }
    memory.tree = Parse(Serialize(memory.tree));
    memory.settled = true;
}

// `path`: the one key the change may alter (or remove with its subkeys).
bool Update(const std::filesystem::path& file, const std::shared_ptr<RegistryStore::Memory>& memory,
            std::string* error, std::string_view path, const std::function<bool(Tree&)>& change) {
    // There is no save that could fail here, so the result is true even when nothing changed.
    if (memory) {
        // A change that returns false has left the tree as it was.
        if (change(memory->tree)) SettleKey(*memory, path);
        return true;
    }
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    auto lockFile = file;
    // For registry.ini this names registry.lock in the same folder.
    lockFile.replace_extension(".lock");
    return UpdateFileLocked(file, lockFile, error,
                            [&](const std::string& text) -> std::optional<std::string> {
                                Tree t = Parse(text);
                                // The change runs on the text handed in by UpdateFileLocked, not
                                // on an earlier read, so it builds on what other processes saved.
                                if (!change(t)) return std::nullopt;
                                return Serialize(t);
                            });
}

}  // namespace

RegValue RegValue::Text(std::string_view text) {
    RegValue v;
    v.type = RegType::String;
    v.data = std::string(text);
    return v;
}

RegValue RegValue::DWord(uint32_t value) {
    RegValue v;
    v.type = RegType::DWord;
    v.dword = value;
    return v;
}

RegValue RegValue::Binary(std::string_view bytes) {
    RegValue v;
    v.type = RegType::Binary;
    v.data = std::string(bytes);
    return v;
}

std::optional<uint32_t> RegValue::AsDWord() const {
    if (type == RegType::DWord) return dword;
    if (type == RegType::Binary && data.size() >= 4) {
        // Going through unsigned char keeps a byte FF at 255; a negative char would widen to
        // FFFFFFFF and spoil the other bytes. Bytes 01 02 00 00 give 1 | 2 << 8, which is 513.
        auto b = [&](int i) { return static_cast<uint32_t>(static_cast<unsigned char>(data[i])); };
        return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
    }
    return std::nullopt;
}

RegistryStore::RegistryStore(std::filesystem::path file) : file_(std::move(file)) {}

RegistryStore RegistryStore::InMemory(std::string text) {
    RegistryStore store({});
    // A non-null memory_ is what steers later calls away from file_, which stays empty here.
    store.memory_ = std::make_shared<Memory>(Memory{Parse(text)});
    return store;
}

std::filesystem::path RegistryStore::UserFile() { return UserConfigFolder() / "registry.ini"; }

RegistryStore UserRegistry() { return RegistryStore(RegistryStore::UserFile()); }

// A key also exists when only keys below it are stored: with just "A\B" in the tree, "A" exists
// although Find would not return it. The empty path exists once there is any key.
bool RegistryStore::KeyExists(std::string_view key) const {
    std::string path = NormalKeyPath(key);
    return WithTree(file_, memory_, [&](const Tree& t) {
        for (const auto& k : t.keys)
            if (EqualsNoCase(k.path, path) || IsUnder(k.path, path)) return true;
        return false;
    });
}

std::optional<RegValue> RegistryStore::GetValue(std::string_view key, std::string_view name) const {
    return WithTree(file_, memory_, [&](const Tree& t) -> std::optional<RegValue> {
        const Key* k = t.Find(NormalKeyPath(key));
        if (!k) return std::nullopt;
        for (const auto& e : k->values)
            if (EqualsNoCase(e.name, name)) return e.value;
        return std::nullopt;
    });
}

std::vector<std::string> RegistryStore::ValueNames(std::string_view key) const {
    return WithTree(file_, memory_, [&](const Tree& t) {
        std::vector<std::string> out;
        if (const Key* k = t.Find(NormalKeyPath(key)))
            for (const auto& e : k->values) out.push_back(e.name);
        return out;
    });
}

std::vector<std::string> RegistryStore::SubKeyNames(std::string_view key) const {
    std::string path = NormalKeyPath(key);
    return WithTree(file_, memory_, [&](const Tree& t) {
        std::vector<std::string> out;
        for (const auto& k : t.keys) {
            if (!IsUnder(k.path, path)) continue;
            // The extra 1 skips the backslash after `path`: for "A" and the stored "A\B\C", rest
            // is "B\C" and child is "B". The root has no backslash to skip.
            std::string_view rest = std::string_view(k.path).substr(path.empty() ? 0 : path.size() + 1);
            std::string child(rest.substr(0, rest.find('\\')));
            bool seen = false;
            for (const auto& o : out) seen = seen || EqualsNoCase(o, child);
            if (!seen) out.push_back(child);
        }
        return out;
    });
}

bool RegistryStore::CreateKey(std::string_view key, std::string* error) {
    std::string path = NormalKeyPath(key);
    if (RefuseEmptyKey(path, error)) return false;
    return Update(file_, memory_, error, path, [&](Tree& t) {
        // False tells Update that there is nothing to save.
        if (t.Find(path)) return false;
        t.Make(path);
        return true;
    });
}

bool RegistryStore::SetValue(std::string_view key, std::string_view name, const RegValue& value,
                             std::string* error) {
    std::string path = NormalKeyPath(key);
    if (RefuseEmptyKey(path, error)) return false;
    return Update(file_, memory_, error, path, [&](Tree& t) {
        PutValue(t.Make(path), name, value);
        return true;
    });
}

bool RegistryStore::DeleteValue(std::string_view key, std::string_view name, std::string* error) {
    std::string path = NormalKeyPath(key);
    return Update(file_, memory_, error, path, [&](Tree& t) { return RemoveValue(t.Find(path), name); });
}

bool RegistryStore::WriteValues(std::string_view key, const ValueChanges& changes, std::string* error) {
    std::string path = NormalKeyPath(key);
    if (RefuseEmptyKey(path, error)) return false;
    return Update(file_, memory_, error, path, [&](Tree& t) {
        bool changed = false;
        for (const auto& [name, value] : changes) {
            if (value) {
                PutValue(t.Make(path), name, *value);
                changed = true;
            } else {
                // RemoveValue stands first because `||` would skip it once `changed` is true. Find
                // is used here, not Make, so a deletion does not create the key.
                changed = RemoveValue(t.Find(path), name) || changed;
            }
        }
        return changed;
    });
}

bool RegistryStore::DeleteKey(std::string_view key, std::string* error) {
    std::string path = NormalKeyPath(key);
    if (RefuseEmptyKey(path, error)) return false;
    return Update(file_, memory_, error, path, [&](Tree& t) {
        auto before = t.keys.size();
        // Subkeys are separate entries in the flat list, so removing the key alone would leave
        // them behind.
        std::erase_if(t.keys, [&](const Key& k) {
            return EqualsNoCase(k.path, path) || IsUnder(k.path, path);
        });
        return t.keys.size() != before;
    });
}

}  // namespace os
