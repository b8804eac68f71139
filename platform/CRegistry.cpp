/*
 * Keeps registry keys and typed values in one text file and answers lookups from maps in memory.
 * Lookups go through Store::keys(), which reads the file again only when the store's path has
 * changed. A change edits the maps and then rewrites the entire file through
 * write_file_atomically. Key names from callers pass through full_key first, so lookups and
 * changes agree on their form. Code that edits the maps must call keys() before add_key() or
 * save(), since those two work on whatever is loaded and save() writes to the path set by that
 * load.
 */
#include "platform/CRegistry.h"

#include "platform/AtomicOutputFile.h"
#include "platform/settings_folder.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <strings.h>
#include <sys/stat.h>

namespace {

// Names that differ only in letter case are one entry: once "Foo" is stored, setting "foo" changes
// its value and keeps the spelling "Foo".
struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};

using Values = std::map<std::string, REGISTRY_VALUE, NoCase>;
// Keys by full path ("HKEY_CURRENT_USER\Software\..."); every ancestor of a key is a key too.
using Keys = std::map<std::string, Values, NoCase>;

const char* root_name(HKEY root) {
    switch (root) {
    case HKEY_CLASSES_ROOT:
        return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER:
        return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE:
        return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS:
        return "HKEY_USERS";
    default:
        return nullptr;
    }
}

// "Software/Co\\x\\" -> "Software\Co\x": '/' is taken for '\' and empty steps are dropped.
std::string clean_key(const char* key) {
    std::string out;
    std::string step;
    auto flush = [&] {
        if (!step.empty()) {
            if (!out.empty())
                out += '\\';
            out += step;
            step.clear();
        }
    };
    for (const char* p = key ? key : ""; *p; ++p) {
        if (*p == '\\' || *p == '/')
            flush();
        else
            step += *p;
    }
    // The last step has no separator after it; without this call "A\B" would come out as "A".
    flush();
    return out;
}

// An unknown root gives an empty string, which is never stored as a key, so lookups miss and
// SetValue and Delete refuse it. An empty key names the root itself.
std::string full_key(HKEY root, const char* key) {
    const char* name = root_name(root);
    if (!name)
        return std::string();
    std::string k = clean_key(key);
    return k.empty() ? std::string(name) : std::string(name) + '\\' + k;
}

// Null and "" both mean the key's default value, which save() writes as @.
std::string value_key(const char* name) {
    return name && *name ? name : "";
}

// Keeps a name or text on one line, as load() reads line by line, and marks inner quotes so that
// unquote() does not take them for the closing one.
std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\' || c == '"')
            out += '\\', out += c;
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Reads a quoted text starting at s[pos] == '"'; pos ends after the closing quote.
bool unquote(const std::string& s, size_t& pos, std::string& out) {
    if (pos >= s.size() || s[pos] != '"')
        return false;
    out.clear();
    for (++pos; pos < s.size(); ++pos) {
        char c = s[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '\\' && pos + 1 < s.size()) {
            char e = s[++pos];
            // Only n and r are translated; another character after a backslash stands for itself,
            // which undoes the escaped backslash and quote.
            out += e == 'n' ? '\n' : e == 'r' ? '\r' : e;
        } else {
            out += c;
        }
    }
    return false;
}

std::string hex_bytes(const std::vector<uint8_t>& bytes) {
    std::string out;
    char buf[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02x", bytes[i]);
        if (i)
            out += ',';
        out += buf;
    }
    return out;
}

// The reverse of hex_bytes: "01,ff" gives the bytes 1 and 255. An empty text gives no bytes and
// true, so a value without data survives a save and load.
bool parse_hex_bytes(const std::string& text, std::vector<uint8_t>& out) {
    out.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t comma = text.find(',', pos);
        std::string item =
            text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        unsigned v = 0;
        auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), v, 16);
        // The item must be a number to its last character: "1g" stops early and "100" is 256, so
        // both fail.
        if (ec != std::errc() || end != item.data() + item.size() || v > 255 || item.empty())
            return false;
        out.push_back(uint8_t(v));
        if (comma == std::string::npos)
            break;
        pos = comma + 1;
    }
    return true;
}

class Store {
public:
    // The map object stays the same, but a changed path refills it, so iterators from before such
    // a call are no longer valid.
    Keys& keys() {
        refresh();
        return keys_;
    }
    bool save() {
        std::ostringstream out;
        out << "Quillon registry store 1\n";
        for (const auto& [key, values] : keys_) {
            out << "\n[" << key << "]\n";
            for (const auto& [name, value] : values) {
                out << (name.empty() ? std::string("@") : '"' + escape(name) + '"') << '=';
                // The quoted form is only for text whose single zero is its last byte, because
                // load() builds the value from a C string and adds that zero again. Other text
                // goes out as hex(type), which keeps its exact bytes.
                if (value.type() == REG_SZ && value.size() > 0 &&
                    std::memchr(value.data(), 0, value.size() - 1) == nullptr &&
                    value.data()[value.size() - 1] == 0) {
                    out << '"' << escape(reinterpret_cast<const char*>(value.data())) << "\"\n";
                } else if (value.type() == REG_DWORD && value.size() == 4) {
                    // Written as a number, not as bytes: 10 becomes dword:0000000a, which load()
                    // parses in base 16.
                    uint32_t v;
                    std::memcpy(&v, value.data(), 4);
                    char buf[16];
                    std::snprintf(buf, sizeof buf, "%08x", v);
                    out << "dword:" << buf << '\n';
                } else if (value.type() == REG_BINARY) {
                    out << "hex:" << hex_bytes(value.bytes()) << '\n';
                } else {
                    // The stream stays in base 16 once switched, so std::dec restores it after the
                    // type.
                    out << "hex(" << std::hex << value.type() << std::dec
                        << "):" << hex_bytes(value.bytes()) << '\n';
                }
            }
        }
        const std::string text = out.str();
        const std::string folder = settings_folder().str();
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0)
            std::filesystem::create_directories(folder, ec_);
        return write_file_atomically(path_, text.data(), text.size());
    }

private:
    void refresh() {
        CString path = registry_store_path();
        if (path == path_)
            return;
        // path_ is set first because load() opens it, and the maps are cleared so that entries of
        // two stores do not mix.
        path_ = path;
        keys_.clear();
        load();
    }

    // Lines that do not parse are skipped: a damaged store loses only those entries.
    void load() {
        std::ifstream in(path_.GetString(), std::ios::binary);
        std::string line;
        Values* current = nullptr;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
                std::string key = line.substr(1, line.size() - 2);
                add_key(key);
                current = &keys_[key];
                continue;
            }
            // The heading line is skipped here, as no key has been met yet, and so are the blank
            // lines between keys.
            if (!current || line.empty())
                continue;
            size_t pos = 0;
            std::string name;
            if (line[0] == '@') {
                pos = 1;
            } else if (!unquote(line, pos, name)) {
                continue;
            }
            if (pos >= line.size() || line[pos] != '=')
                continue;
            std::string rest = line.substr(pos + 1);
            if (!rest.empty() && rest[0] == '"') {
                size_t p = 0;
                std::string text;
                if (unquote(rest, p, text))
                    (*current)[name] = REGISTRY_VALUE(text.c_str());
            } else if (rest.rfind("dword:", 0) == 0) {
                uint32_t v = 0;
                auto [end, ec] = std::from_chars(rest.data() + 6, rest.data() + rest.size(), v, 16);
                if (ec == std::errc() && end == rest.data() + rest.size())
                    (*current)[name] = REGISTRY_VALUE(v);
            } else if (rest.rfind("hex", 0) == 0) {
                uint32_t type = REG_BINARY;
                size_t colon = rest.find(':');
                if (colon == std::string::npos)
                    continue;
                // The text starts with "hex" and holds a colon, so rest[3] exists. Plain "hex:"
                // keeps REG_BINARY; in "hex(2):00" the type is read from index 4, and parsing must
                // stop at the bracket.
                if (rest[3] == '(') {
                    auto [end, ec] =
                        std::from_chars(rest.data() + 4, rest.data() + colon, type, 16);
                    if (ec != std::errc() || *end != ')')
                        continue;
                }
                std::vector<uint8_t> bytes;
                if (parse_hex_bytes(rest.substr(colon + 1), bytes))
                    (*current)[name] = REGISTRY_VALUE(type, std::move(bytes));
            }
        }
    }

public:
    // For "HKEY_CURRENT_USER\A\B" this creates "HKEY_CURRENT_USER", then "HKEY_CURRENT_USER\A",
    // then the key itself. operator[] leaves keys that exist, and their values, as they are.
    void add_key(const std::string& key) {
        for (size_t pos = key.find('\\'); pos != std::string::npos; pos = key.find('\\', pos + 1))
            keys_[key.substr(0, pos)];
        keys_[key];
    }

private:
    CString path_;
    Keys keys_;
    std::error_code ec_;
};

Store& store() {
    static Store s;
    return s;
}

// The pointer leads into the store's own map and ends with the entry or with a reload, so
// QueryValue copies the value at once.
const REGISTRY_VALUE* find_value(HKEY root, const char* key, const char* name) {
    Keys& keys = store().keys();
    auto k = keys.find(full_key(root, key));
    if (k == keys.end())
        return nullptr;
    auto v = k->second.find(value_key(name));
    return v == k->second.end() ? nullptr : &v->second;
}

// The immediate subkeys of a key, in order.
std::vector<std::string> subkeys_of(const std::string& key) {
    std::vector<std::string> out;
    Keys& keys = store().keys();
    // The trailing backslash keeps "Co" from matching "Company". Keys with this prefix lie side by
    // side in the map, so the scan stops at the first that differs.
    const std::string prefix = key + '\\';
    for (auto it = keys.lower_bound(prefix); it != keys.end(); ++it) {
        if (strncasecmp(it->first.c_str(), prefix.c_str(), prefix.size()) != 0)
            break;
        std::string rest = it->first.substr(prefix.size());
        // Deeper keys are passed over without loss, since their ancestor at this level has an
        // entry of its own.
        if (!rest.empty() && rest.find('\\') == std::string::npos)
            out.push_back(rest);
    }
    return out;
}

} // namespace

REGISTRY_VALUE::REGISTRY_VALUE(uint32_t number) : bytes_(4), type_(REG_DWORD) {
    std::memcpy(bytes_.data(), &number, 4);
}

REGISTRY_VALUE::REGISTRY_VALUE(const void* data, uint32_t size)
    : bytes_(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size),
      type_(REG_BINARY) {}

// The terminating zero belongs to the value: "ab" takes 3 bytes, null or "" takes 1. save() checks
// for that zero.
REGISTRY_VALUE::REGISTRY_VALUE(const char* text) : type_(REG_SZ) {
    const char* t = text ? text : "";
    bytes_.assign(t, t + std::strlen(t) + 1);
}

REGISTRY_VALUE::REGISTRY_VALUE(uint32_t type, std::vector<uint8_t> bytes)
    : bytes_(std::move(bytes)), type_(type) {}

void REGISTRY_VALUE::clear() {
    bytes_.clear();
    type_ = REG_NONE;
}

CString registry_store_path() {
    return settings_folder() + "registry.reg";
}

bool CRegistry::Connect(const char* machine, HKEY root) {
    if ((machine && *machine) || !root_name(root))
        return false;
    root_ = root;
    return true;
}

// On a miss value is cleared to REG_NONE, not left as it was.
bool CRegistry::QueryValue(const char* key, const char* name, REGISTRY_VALUE& value) const {
    const REGISTRY_VALUE* found = find_value(root_, key, name);
    if (!found) {
        value.clear();
        return false;
    }
    value = *found;
    return true;
}

bool CRegistry::GetDword(const char* key, const char* name, uint32_t& out) const {
    REGISTRY_VALUE v;
    if (!QueryValue(key, name, v) || v.size() != 4 ||
        (v.type() != REG_DWORD && v.type() != REG_DWORD_BIG_ENDIAN))
        return false;
    std::memcpy(&out, v.data(), 4);
    return true;
}

// The stored size must match exactly: 8 stored bytes asked for as 16 give false and leave buffer
// untouched.
bool CRegistry::GetBinary(const char* key, const char* name, void* buffer, uint32_t size) const {
    REGISTRY_VALUE v;
    if (!QueryValue(key, name, v) || v.size() != size ||
        (v.type() != REG_BINARY && v.type() != REG_RESOURCE_LIST &&
         v.type() != REG_FULL_RESOURCE_DESCRIPTOR))
        return false;
    if (size)
        std::memcpy(buffer, v.data(), size);
    return true;
}

bool CRegistry::GetString(const char* key, const char* name, CString& out) const {
    REGISTRY_VALUE v;
    if (!QueryValue(key, name, v) ||
        (v.type() != REG_SZ && v.type() != REG_EXPAND_SZ && v.type() != REG_LINK))
        return false;
    const char* p = reinterpret_cast<const char*>(v.data());
    // strnlen stays within the value's size, as bytes loaded from the hex form may have no
    // terminating zero.
    out = CString(p, int(strnlen(p, v.size())));
    return true;
}

bool CRegistry::GetDouble(const char* key, const char* name, double& out) const {
    CString text;
    if (!GetString(key, name, text))
        return false;
    text.Trim();
    double v = 0;
    auto [end, ec] = std::from_chars(text.GetString(), text.GetString() + text.GetLength(), v);
    // The number must use up the trimmed text: " 1.5 " gives 1.5, while "1.5mm" gives false and
    // leaves out alone.
    if (ec != std::errc() || end != text.GetString() + text.GetLength())
        return false;
    out = v;
    return true;
}

bool CRegistry::SetValue(const char* key, const char* name, const REGISTRY_VALUE& value) {
    std::string k = full_key(root_, key);
    if (k.empty())
        return false;
    Store& s = store();
    // Loads the current store before the key is added; a load after add_key() would clear the new
    // key again.
    s.keys();
    s.add_key(k);
    s.keys()[k][value_key(name)] = value;
    return s.save();
}

bool CRegistry::SetDword(const char* key, const char* name, uint32_t value) {
    return SetValue(key, name, REGISTRY_VALUE(value));
}

bool CRegistry::SetBinary(const char* key, const char* name, const void* data, uint32_t size) {
    return SetValue(key, name, REGISTRY_VALUE(data, size));
}

bool CRegistry::SetString(const char* key, const char* name, const char* text) {
    return SetValue(key, name, REGISTRY_VALUE(text));
}

// With a name, only that value goes, and "" means the default value. A null name removes the key,
// its values and everything below it. When nothing matches, the result is false and the file is
// not written.
bool CRegistry::Delete(const char* key, const char* name) {
    std::string k = full_key(root_, key);
    Keys& keys = store().keys();
    auto it = keys.find(k);
    if (k.empty() || it == keys.end())
        return false;
    if (name) {
        if (it->second.erase(value_key(name)) == 0)
            return false;
        return store().save();
    }
    // A root itself is never removed, only what lies below it.
    const bool is_root = clean_key(key).empty();
    // The trailing backslash limits the match to keys below k, so deleting "Co" leaves "Company"
    // alone.
    const std::string prefix = k + '\\';
    for (auto i = keys.begin(); i != keys.end();) {
        if (strncasecmp(i->first.c_str(), prefix.c_str(), prefix.size()) == 0)
            i = keys.erase(i);
        else
            ++i;
    }
    if (is_root)
        keys[k].clear();
    else
        keys.erase(k);
    return store().save();
}

// False means a missing key or one with neither subkeys nor values; both counts are then 0. Only
// immediate subkeys are counted.
bool CRegistry::GetKeyCounts(const char* key, uint32_t& subkeys, uint32_t& values) const {
    std::string k = full_key(root_, key);
    Keys& keys = store().keys();
    auto it = keys.find(k);
    subkeys = values = 0;
    if (it == keys.end())
        return false;
    subkeys = uint32_t(subkeys_of(it->first).size());
    values = uint32_t(it->second.size());
    return subkeys || values;
}

// Walks depth first: a key's own values, then for each subkey OnKey followed by that subkey's
// tree. Flag 1 asks for OnValue calls and flag 2 for OnKey calls, so 3 asks for both. The first
// false from a callback ends the entire walk, and a missing key gives false too.
bool CRegistry::Enumerate(const char* key, uint32_t flags, void* user_data) {
    std::string k = full_key(root_, key);
    Keys& keys = store().keys();
    auto it = keys.find(k);
    if (it == keys.end())
        return false;
    const std::string path = clean_key(key);
    if (flags & 1) {
        // A copy: a callback may change the store.
        Values values = it->second;
        for (const auto& [name, value] : values)
            if (!OnValue(path.c_str(), name.c_str(), value, user_data))
                return false;
    }
    for (const std::string& sub : subkeys_of(it->first)) {
        if ((flags & 2) && !OnKey(sub.c_str(), user_data))
            return false;
        // The path stays relative to the root because the nested call puts the root's name in
        // front again.
        std::string inner = path.empty() ? sub : path + '\\' + sub;
        if (!Enumerate(inner.c_str(), flags, user_data))
            return false;
    }
    return true;
}

// This default ends the walk at the first value it is given.
bool CRegistry::OnValue(const char*, const char*, const REGISTRY_VALUE&, void*) {
    return false;
}

// Ends the walk at the first subkey, before its tree is entered.
bool CRegistry::OnKey(const char*, void*) {
    return false;
}

// On a miss out is emptied, where GetString alone would leave it unchanged; the result is the same
// text as out.
CString read_registry_string(HKEY root, const char* key, const char* name, CString& out) {
    CRegistry reg(root);
    if (!reg.GetString(key, name, out))
        out.Empty();
    return out;
}

bool write_registry_string(HKEY root, const char* key, const char* name, const char* text) {
    return CRegistry(root).SetString(key, name, text);
}

// 0x7FFFFFFF is returned for a missing value or one of another type or size, so a stored
// 0x7FFFFFFF looks like a miss. GetDword reports the two apart.
uint32_t read_registry_dword(HKEY root, const char* key, const char* name) {
    REGISTRY_VALUE v;
    if (!CRegistry(root).QueryValue(key, name, v) || v.type() != REG_DWORD || v.size() != 4)
        return 0x7FFFFFFF;
    uint32_t out;
    std::memcpy(&out, v.data(), 4);
    return out;
}

bool write_registry_dword(HKEY root, const char* key, const char* name, uint32_t value) {
    return CRegistry(root).SetDword(key, name, value);
}

// Finds out whether a key can be written by creating it and saving the store; on success the text
// is empty and the key stays.
CString user_registry_key_error(const char* key) {
    std::string k = full_key(HKEY_CURRENT_USER, key);
    Store& s = store();
    s.keys();
    s.add_key(k);
    if (s.save())
        return CString();
    // errno is read right after save(), before another call can change it, and the message is cut
    // to 500 characters.
    return CString(std::strerror(errno)).Left(500);
}
