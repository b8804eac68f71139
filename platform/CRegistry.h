#pragma once
// The registry as the program knows it, kept as a key store of its own: one text file
// ("registry.reg") in the settings folder, with keys under the usual root names, values with
// their names and types (REG_SZ, REG_DWORD, REG_BINARY, ...). The store is read when first used
// (and again when the settings folder changes) and written back through a temporary file after
// every change. Key and value names are compared without regard to case. Nothing throws:
// every operation reports failure by its result. Remote registries are not offered.

#include "platform/CString.h"

#include <cstdint>
#include <vector>

using HKEY = uint32_t;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;

enum : uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_DWORD_BIG_ENDIAN = 5,
    REG_LINK = 6,
    REG_MULTI_SZ = 7,
    REG_RESOURCE_LIST = 8,
    REG_FULL_RESOURCE_DESCRIPTOR = 9,
    REG_QWORD = 11,
};

// One value read or to be written: its bytes and its type. A string keeps its terminating
// zero in the bytes, as the registry stores it.
class REGISTRY_VALUE {
public:
    REGISTRY_VALUE() = default;
    explicit REGISTRY_VALUE(uint32_t number);
    REGISTRY_VALUE(const void* data, uint32_t size);
    explicit REGISTRY_VALUE(const char* text);
    REGISTRY_VALUE(uint32_t type, std::vector<uint8_t> bytes);

    void clear();
    const uint8_t* data() const { return bytes_.data(); }
    uint32_t size() const { return uint32_t(bytes_.size()); }
    uint32_t type() const { return type_; }
    bool empty() const { return type_ == REG_NONE && bytes_.empty(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    uint32_t type_ = REG_NONE;
};

class CRegistry {
public:
    explicit CRegistry(HKEY root = HKEY_CURRENT_USER) : root_(root) {}
    virtual ~CRegistry() = default;

    // Only the local registry: a machine name fails and keeps the previous root.
    bool Connect(const char* machine, HKEY root);
    bool QueryValue(const char* key, const char* name, REGISTRY_VALUE& value) const;
    bool GetDword(const char* key, const char* name, uint32_t& out) const;
    bool GetBinary(const char* key, const char* name, void* buffer, uint32_t size) const;
    bool GetString(const char* key, const char* name, CString& out) const;
    bool GetDouble(const char* key, const char* name, double& out) const;
    bool SetValue(const char* key, const char* name, const REGISTRY_VALUE& value);
    bool SetDword(const char* key, const char* name, uint32_t value);
    bool SetBinary(const char* key, const char* name, const void* data, uint32_t size);
    bool SetString(const char* key, const char* name, const char* text);
    // With a name: that value; without: the key with every subkey.
    bool Delete(const char* key, const char* name);
    bool GetKeyCounts(const char* key, uint32_t& subkeys, uint32_t& values) const;
    // Flag 1 visits values (OnValue), flag 2 subkeys (OnKey) before entering them; a false
    // answer stops the whole walk with false.
    bool Enumerate(const char* key, uint32_t flags, void* user_data);

    virtual bool OnValue(const char* key, const char* name, const REGISTRY_VALUE& value,
                         void* user_data);
    virtual bool OnKey(const char* name, void* user_data);

    HKEY root() const { return root_; }

private:
    HKEY root_;
};

// The default value when name is null or empty.
CString read_registry_string(HKEY root, const char* key, const char* name, CString& out);
bool write_registry_string(HKEY root, const char* key, const char* name, const char* text);
// 0x7FFFFFFF when the value is missing or not a 4-byte REG_DWORD.
uint32_t read_registry_dword(HKEY root, const char* key, const char* name);
bool write_registry_dword(HKEY root, const char* key, const char* name, uint32_t value);
// Makes the key under HKEY_CURRENT_USER; empty on success, else the reason.
CString user_registry_key_error(const char* key);

// The store's file (for tests and the About box): the settings folder's "registry.reg".
CString registry_store_path();
