#pragma once
// Names to ids (net names), and the net id kept in bits 6..31 of a group tag or net word (signed;
// bits 0..5 are flags and survive the conversions).

#include "platform/CString.h"

#include <cstdint>
#include <map>
#include <string>

class NAME_ID_MAP {
public:
    // A name already present keeps and returns its id; a new one is inserted with `id`.
    int set(const std::string& name, int id);
    // The first name in key order with that id.
    bool name_of(CString& out, int id) const;
    // The id of a name, or false.
    bool id_of(const std::string& name, int& id) const;
    size_t size() const { return map_.size(); }
    void clear() { map_.clear(); }
    // Every name with its id, in name order.
    const std::map<std::string, int>& entries() const { return map_; }
    // Gives a name this id, replacing the one it had.
    void assign(const std::string& name, int id) { map_[name] = id; }

private:
    std::map<std::string, int> map_;
};

// The net-name table, seeded with "?" -1, "<Several>" -2 and "N/C" -3.
extern NAME_ID_MAP g_net_table;
// Seeds (or re-seeds) the table with its three fixed names.
void seed_net_table(NAME_ID_MAP& table);

inline int32_t tag_id(int32_t tag) {
    return tag >> 6;
}
inline int32_t with_tag_id(int32_t tag, int32_t id) {
    return int32_t((uint32_t(id) << 6) | (uint32_t(tag) & 63u));
}

// Blank text: id -2; a whole decimal number 0..0x1FFFFFF: that number; any other text: its id in
// `g_net_table`, a new name getting -1 - the table's size.
void tag_id_from_text(int32_t& tag, const CString& text);
// Id -2: empty; another negative id: its name when known; otherwise the id in decimal.
CString tag_id_to_text(int32_t tag);
