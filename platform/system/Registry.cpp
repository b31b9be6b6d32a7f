/*
 * Keeps the trees of two root keys in one text file each and serves the registry calls from them.
 * A call turns its handle into root, path and access rights, then parses the file afresh; no tree
 * stays in memory between calls. Queries use loadHive, while changes go through updateHive, which
 * hands the tree to a function of the caller and writes it back if that reports a change. The one
 * mutex covers the table of open handles and the file work of the calls, so the helpers that touch
 * the table rely on their caller holding it.
 */
#include "platform/system/Registry.h"

#include "platform/system/FileSystem.h"
#include "platform/system/KnownFolders.h"
#include "platform/system/NameMatch.h"
#include "platform/text/Cp932.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

using Path = std::vector<std::string>;

struct Value {
    // An empty name is the key's default value.
    std::string name;
    DWORD type = REG_NONE;
    // The raw bytes; a REG_SZ is held without its closing zero.
    std::string data;
};

struct Key {
    // The whole path from the root. Keys form a flat list, and parents need no entry of their own.
    Path path;
    std::vector<Value> values;
};

// One root key's tree as its file holds it.
struct Hive {
    std::vector<Key> keys;
    // Set when parsing skipped something, so that updateHive saves the old bytes before they are
    // replaced.
    bool damaged = false;
};

// Holds a path and not a pointer to a Key, since each call builds a new tree. The key may
// therefore be deleted while a handle to it is open.
struct Handle {
    int root = 0; // 1 current user, 2 local machine
    Path path;
    REGSAM access = 0;
};

std::mutex registryMutex;
// Owns the open handles: newHandle adds them, RegCloseKey removes and frees them.
std::set<Handle*> liveHandles;

constexpr const char* kHeader = "REGEDIT4";

int rootIndex(HKEY key)
{
    if (key == HKEY_CURRENT_USER)
        return 1;
    if (key == HKEY_LOCAL_MACHINE)
        return 2;
    return 0;
}

// Resolves a handle to its root and path; false for a closed or unknown one.
bool resolve(HKEY key, Handle& out)
{
    if (int root = rootIndex(key)) {
        out = Handle {root, {}, KEY_ALL_ACCESS};
        return true;
    }
    auto* h = reinterpret_cast<Handle*>(key);
    // The pointer is only compared with the table until it is found there, so a closed handle is
    // not dereferenced.
    if (!liveHandles.count(h))
        return false;
    out = *h;
    return true;
}

// Splits at backslashes that are characters of their own, never at the
// second byte of a double-byte character; empty parts are dropped.
bool splitKeyPath(const char* subKey, Path& parts)
{
    parts.clear();
    std::string s = subKey ? subKey : "";
    std::string part;
    for (size_t i = 0; i < s.size(); ++i) {
        BYTE b = BYTE(s[i]);
        // A line break would split the one line that holds the path in the file.
        if (b == '\r' || b == '\n')
            return false;
        // In the pair 0x83 0x5C the second byte equals a backslash, so both bytes are taken
        // together.
        if (IsDBCSLeadByte(b) && i + 1 < s.size()) {
            part += s[i];
            part += s[++i];
        } else if (b == '\\') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += s[i];
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return true;
}

bool samePath(const Path& a, const Path& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!NamesEqualNoCase(a[i], b[i]))
            return false;
    return true;
}

// Equal paths count as a prefix too, which keyExists relies on.
bool isPrefix(const Path& prefix, const Path& path)
{
    if (prefix.size() > path.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (!NamesEqualNoCase(prefix[i], path[i]))
            return false;
    return true;
}

std::string joinPath(const Path& p)
{
    std::string s;
    for (size_t i = 0; i < p.size(); ++i)
        s += (i ? "\\" : "") + p[i];
    return s;
}

CString hiveFile(int root)
{
    return GetConfigFolder() + (root == 1 ? "/HKEY_CURRENT_USER.reg" : "/HKEY_LOCAL_MACHINE.reg");
}

// --- the file layout -------------------------------------------------------

std::string quote(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

// Reads a quoted text starting at s[pos] == '"'; pos ends after the closing quote.
bool unquote(const std::string& s, size_t& pos, std::string& out)
{
    out.clear();
    if (pos >= s.size() || s[pos] != '"')
        return false;
    for (++pos; pos < s.size(); ++pos) {
        char c = s[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '\\') {
            if (++pos >= s.size())
                return false;
            char e = s[pos];
            // Apart from n and r, an escaped character stands for itself, which covers the
            // backslash and the quote.
            out += e == 'n' ? '\n' : e == 'r' ? '\r' : e;
        } else {
            out += c;
        }
    }
    // The text ended without a closing quote.
    return false;
}

std::string hexBytes(const std::string& data)
{
    std::string out;
    char buf[4];
    for (size_t i = 0; i < data.size(); ++i) {
        // The cast to BYTE keeps a char above 0x7F from being sign-extended: 0xFF gives "ff" and
        // not "ffffffff", which buf could not hold.
        snprintf(buf, sizeof buf, "%02x", unsigned(BYTE(data[i])));
        out += (i ? "," : "") + std::string(buf);
    }
    return out;
}

// Takes what hexBytes writes, such as "01,ff"; an empty text is valid and gives no bytes.
bool parseHexBytes(const std::string& s, std::string& out)
{
    out.clear();
    size_t i = 0;
    while (i < s.size()) {
        if (i + 2 > s.size() || !isxdigit(BYTE(s[i])) || !isxdigit(BYTE(s[i + 1])))
            return false;
        out += char(std::stoi(s.substr(i, 2), nullptr, 16));
        i += 2;
        if (i < s.size() && s[i++] != ',')
            return false;
    }
    return true;
}

// Writes one value as the line that parseValue reads back. A REG_DWORD whose data is not 4 bytes
// long falls to the last form, which keeps the type number and the bytes as they are.
std::string formatValue(const Value& v)
{
    std::string line = v.name.empty() ? "@" : quote(v.name);
    line += '=';
    if (v.type == REG_SZ) {
        line += quote(v.data);
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
        DWORD d;
        // The number is taken in the machine's byte order, and parseValue stores it the same way;
        // on a little-endian machine the bytes 01 00 00 00 become dword:00000001.
        memcpy(&d, v.data.data(), 4);
        char buf[16];
        snprintf(buf, sizeof buf, "dword:%08x", unsigned(d));
        line += buf;
    } else if (v.type == REG_BINARY) {
        line += "hex:" + hexBytes(v.data);
    } else {
        char buf[24];
        snprintf(buf, sizeof buf, "hex(%x):", unsigned(v.type));
        line += buf + hexBytes(v.data);
    }
    return line;
}

// The line must not be empty, as its first character is read unchecked; parseHive skips empty
// lines before. On failure v may be half filled and is to be dropped.
bool parseValue(const std::string& line, Value& v)
{
    size_t pos = 0;
    if (line[0] == '@') {
        v.name.clear();
        pos = 1;
    } else if (!unquote(line, pos, v.name)) {
        return false;
    }
    if (pos >= line.size() || line[pos] != '=')
        return false;
    std::string rest = line.substr(pos + 1);
    if (!rest.empty() && rest[0] == '"') {
        size_t p = 0;
        v.type = REG_SZ;
        // Text after the closing quote makes the line invalid.
        return unquote(rest, p, v.data) && p == rest.size();
    }
    if (rest.rfind("dword:", 0) == 0) {
        std::string digits = rest.substr(6);
        // Exactly eight hex digits fit in 32 bits, and checking them first keeps stoul from
        // throwing.
        if (digits.size() != 8 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return false;
        DWORD d = DWORD(std::stoul(digits, nullptr, 16));
        v.type = REG_DWORD;
        v.data.assign(reinterpret_cast<const char*>(&d), 4);
        return true;
    }
    if (rest.rfind("hex:", 0) == 0) {
        v.type = REG_BINARY;
        return parseHexBytes(rest.substr(4), v.data);
    }
    if (rest.rfind("hex(", 0) == 0) {
        size_t close = rest.find("):");
        // "hex(" is 4 characters long, so a close at 4 means there is no type number.
        if (close == std::string::npos || close == 4)
            return false;
        std::string t = rest.substr(4, close - 4);
        if (t.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos || t.size() > 8)
            return false;
        v.type = DWORD(std::stoul(t, nullptr, 16));
        return parseHexBytes(rest.substr(close + 2), v.data);
    }
    return false;
}

// Lines that make no sense are skipped and mark the hive as damaged.
void parseHive(const std::string& bytes, Hive& hive)
{
    hive = Hive {};
    Key* current = nullptr;
    size_t pos = 0;
    bool first = true;
    while (pos < bytes.size()) {
        size_t nl = bytes.find('\n', pos);
        std::string line = bytes.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? bytes.size() : nl + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (first) {
            first = false;
            if (line == kHeader)
                continue;
            // The line is not dropped: it goes on to be read as a key or value, so a file that
            // lacks only its header keeps its content.
            hive.damaged = true;
        }
        if (line.empty())
            continue;
        if (line[0] == '[') {
            // The last bracket counts, so "[a]b]" names the key "a]b".
            size_t close = line.rfind(']');
            Path path;
            // "[]" holds the values set on the root key itself.
            if (close == std::string::npos || !splitKeyPath(line.substr(1, close - 1).c_str(), path) ||
                (path.empty() && close != 1)) {
                hive.damaged = true;
                // Values below an unreadable key line must not end up in the key before it.
                current = nullptr;
                continue;
            }
            hive.keys.push_back(Key {path, {}});
            // push_back may move the keys, so the pointer is taken again after each one.
            current = &hive.keys.back();
            continue;
        }
        Value v;
        if (!current || !parseValue(line, v)) {
            hive.damaged = true;
            continue;
        }
        current->values.push_back(v);
    }
}

std::string formatHive(const Hive& hive)
{
    std::string out = std::string(kHeader) + "\n";
    for (const Key& k : hive.keys) {
        out += "\n[" + joinPath(k.path) + "]\n";
        for (const Value& v : k.values)
            out += formatValue(v) + "\n";
    }
    return out;
}

// A missing file is an empty hive and counts as success; false means that the file could not be
// read. raw gets the bytes as they were before parsing.
bool loadHive(int root, Hive& hive, std::string* raw = nullptr)
{
    std::string bytes;
    bool missing = false;
    hive = Hive {};
    if (!ReadWholeFile(hiveFile(root), bytes, &missing))
        return missing;
    parseHive(bytes, hive);
    if (raw)
        *raw = bytes;
    return true;
}

// Finds only a key with an entry of its own; a key that exists just as a parent of others gives
// nullptr.
Key* findKey(Hive& hive, const Path& path)
{
    for (Key& k : hive.keys)
        if (samePath(k.path, path))
            return &k;
    return nullptr;
}

// An entry for Software\App alone makes Software exist as well. The root always exists, even in an
// empty hive.
bool keyExists(const Hive& hive, const Path& path)
{
    if (path.empty())
        return true;
    for (const Key& k : hive.keys)
        if (isPrefix(path, k.path))
            return true;
    return false;
}

// Reads the hive, lets `change` edit it and writes it back when it says so.
template <class F>
LSTATUS updateHive(int root, F change)
{
    CString folder = GetConfigFolder();
    if (!CreateFolderTree(folder))
        return ERROR_WRITE_FAULT;
    // Held from before the read until after the write, so the tree being edited matches the file
    // being replaced.
    FolderLock lock(folder);
    Hive hive;
    std::string raw;
    if (!loadHive(root, hive, &raw))
        return ERROR_WRITE_FAULT;
    bool changed = false;
    LSTATUS rc = change(hive, changed);
    // An error or an unchanged tree leaves the file untouched, even a damaged one.
    if (rc != ERROR_SUCCESS || !changed)
        return rc;
    // What could not be read is kept beside the new file instead of being lost.
    if (hive.damaged && !WriteFileAtomically(hiveFile(root) + ".damaged", raw, 0600))
        return ERROR_WRITE_FAULT;
    // Mode 0600 lets only the owner read and write the file.
    return WriteFileAtomically(hiveFile(root), formatHive(hive), 0600) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

// The caller must hold registryMutex, and the handle lives until RegCloseKey.
HKEY newHandle(int root, const Path& path, REGSAM access)
{
    auto* h = new Handle {root, path, access};
    liveHandles.insert(h);
    return reinterpret_cast<HKEY>(h);
}

Path childPath(const Handle& parent, const Path& sub)
{
    Path p = parent.path;
    p.insert(p.end(), sub.begin(), sub.end());
    return p;
}

} // namespace

// The access rights asked for are not checked here but stored in the handle, where the later calls
// test them.
LSTATUS RegOpenKeyEx(HKEY key, const char* subKey, DWORD, REGSAM access, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::lock_guard guard(registryMutex);
    Handle parent;
    if (!resolve(key, parent))
        return ERROR_INVALID_HANDLE;
    Path sub;
    if (!splitKeyPath(subKey, sub))
        return ERROR_INVALID_PARAMETER;
    Path path = childPath(parent, sub);
    Hive hive;
    if (!loadHive(parent.root, hive))
        return ERROR_ACCESS_DENIED;
    if (!keyExists(hive, path))
        return ERROR_FILE_NOT_FOUND;
    *result = newHandle(parent.root, path, access);
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyEx(HKEY key, const char* subKey, REGSAM access, HKEY* result, DWORD* disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::lock_guard guard(registryMutex);
    Handle parent;
    if (!resolve(key, parent))
        return ERROR_INVALID_HANDLE;
    Path sub;
    if (!splitKeyPath(subKey, sub))
        return ERROR_INVALID_PARAMETER;
    Path path = childPath(parent, sub);
    bool created = false;
    // Opening a key that exists needs no right on the parent; only adding one needs
    // KEY_CREATE_SUB_KEY. One entry with the full path is enough, as keyExists derives the parents
    // from it.
    LSTATUS rc = updateHive(parent.root, [&](Hive& hive, bool& changed) {
        if (keyExists(hive, path))
            return ERROR_SUCCESS;
        if (!(parent.access & KEY_CREATE_SUB_KEY))
            return ERROR_ACCESS_DENIED;
        hive.keys.push_back(Key {path, {}});
        changed = created = true;
        return ERROR_SUCCESS;
    });
    // No handle is made until the file is written, so after a failure the result stays null.
    if (rc != ERROR_SUCCESS)
        return rc;
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = newHandle(parent.root, path, access);
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key)
{
    // Root keys are fixed values and not allocated handles, so there is nothing to free.
    if (rootIndex(key))
        return ERROR_SUCCESS;
    std::lock_guard guard(registryMutex);
    auto* h = reinterpret_cast<Handle*>(key);
    // erase gives 0 for a handle that is not in the table, so closing one twice returns an error
    // instead of freeing it again.
    if (!liveHandles.erase(h))
        return ERROR_INVALID_HANDLE;
    delete h;
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueEx(HKEY key, const char* valueName, DWORD* type, BYTE* data, DWORD* size)
{
    std::lock_guard guard(registryMutex);
    Handle h;
    if (!resolve(key, h))
        return ERROR_INVALID_HANDLE;
    if (!(h.access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    Hive hive;
    if (!loadHive(h.root, hive))
        return ERROR_ACCESS_DENIED;
    if (!keyExists(hive, h.path))
        return ERROR_FILE_NOT_FOUND; // deleted meanwhile
    Key* k = findKey(hive, h.path);
    // The key exists only as a parent of others and so has no values.
    if (!k)
        return ERROR_FILE_NOT_FOUND;
    const std::string name = valueName ? valueName : "";
    const Value* found = nullptr;
    for (const Value& v : k->values)
        if (NamesEqualNoCase(v.name, name)) {
            found = &v;
            break;
        }
    if (!found)
        return ERROR_FILE_NOT_FOUND;
    std::string bytes = found->data;
    // Callers get the closing zero that the hive leaves out, and it counts in the size: "abc"
    // takes 4 bytes.
    if (found->type == REG_SZ)
        bytes += '\0';
    if (type)
        *type = found->type;
    if (!size)
        return ERROR_SUCCESS;
    // The caller's room is saved before size is overwritten with the size needed. With room for 2
    // bytes and the value "abc", size becomes 4, nothing is copied and ERROR_MORE_DATA tells the
    // caller to come back with more.
    DWORD room = *size;
    *size = DWORD(bytes.size());
    if (!data)
        return ERROR_SUCCESS;
    if (room < bytes.size())
        return ERROR_MORE_DATA;
    memcpy(data, bytes.data(), bytes.size());
    return ERROR_SUCCESS;
}

LSTATUS RegSetValueEx(HKEY key, const char* valueName, DWORD type, const BYTE* data, DWORD size)
{
    std::lock_guard guard(registryMutex);
    Handle h;
    if (!resolve(key, h))
        return ERROR_INVALID_HANDLE;
    if (!(h.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    if (size && !data)
        return ERROR_INVALID_PARAMETER;
    Value value {valueName ? valueName : "", type, std::string(reinterpret_cast<const char*>(data), size)};
    // Cuts at the first zero byte, so text passed with or without its closing zero is stored
    // alike; without one, find gives npos and all of it stays.
    if (type == REG_SZ)
        value.data = value.data.substr(0, value.data.find('\0'));
    return updateHive(h.root, [&](Hive& hive, bool& changed) {
        if (!keyExists(hive, h.path))
            return ERROR_FILE_NOT_FOUND;
        Key* k = findKey(hive, h.path);
        // A key known only as a parent gets its own entry with its first value.
        if (!k) {
            hive.keys.push_back(Key {h.path, {}});
            k = &hive.keys.back();
        }
        for (Value& v : k->values)
            if (NamesEqualNoCase(v.name, value.name)) {
                // Setting the same type and data again does not rewrite the file. The name keeps
                // the spelling it was first stored with.
                if (v.type != value.type || v.data != value.data) {
                    v.type = value.type;
                    v.data = value.data;
                    changed = true;
                }
                return ERROR_SUCCESS;
            }
        k->values.push_back(value);
        changed = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegDeleteValue(HKEY key, const char* valueName)
{
    std::lock_guard guard(registryMutex);
    Handle h;
    if (!resolve(key, h))
        return ERROR_INVALID_HANDLE;
    if (!(h.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    const std::string name = valueName ? valueName : "";
    return updateHive(h.root, [&](Hive& hive, bool& changed) {
        Key* k = findKey(hive, h.path);
        if (!k)
            return ERROR_FILE_NOT_FOUND;
        for (size_t i = 0; i < k->values.size(); ++i)
            if (NamesEqualNoCase(k->values[i].name, name)) {
                // The key's entry stays even when its last value goes, so the key still exists.
                k->values.erase(k->values.begin() + long(i));
                changed = true;
                return ERROR_SUCCESS;
            }
        return ERROR_FILE_NOT_FOUND;
    });
}

CString RegistryFileOf(HKEY root)
{
    int r = rootIndex(root);
    // An opened handle is not a root key and gives an empty path.
    return r ? hiveFile(r) : CString();
}
