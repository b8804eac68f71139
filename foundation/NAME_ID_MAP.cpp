#include "foundation/NAME_ID_MAP.h"

#include <cctype>

NAME_ID_MAP g_net_table = [] {
    NAME_ID_MAP t;
    seed_net_table(t);
    return t;
}();

void seed_net_table(NAME_ID_MAP& table) {
    table.clear();
    for (const char* name : {"?", "<Several>", "N/C"})
        table.set(name, -1 - int(table.size()));
}

int NAME_ID_MAP::set(const std::string& name, int id) {
    return map_.emplace(name, id).first->second;
}

bool NAME_ID_MAP::name_of(CString& out, int id) const {
    for (const auto& [name, value] : map_) {
        if (value == id) {
            out = CString(name.c_str());
            return true;
        }
    }
    return false;
}

bool NAME_ID_MAP::id_of(const std::string& name, int& id) const {
    const auto it = map_.find(name);
    if (it == map_.end())
        return false;
    id = it->second;
    return true;
}

namespace {

bool whole_number(const std::string& s, int32_t& value) {
    if (s.empty() || s.size() > 8)
        return false;
    int64_t v = 0;
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        v = v * 10 + (c - '0');
    }
    if (v > 0x1FFFFFF)
        return false;
    value = int32_t(v);
    return true;
}

} // namespace

void tag_id_from_text(int32_t& tag, const CString& text) {
    CString t = text;
    t.Trim();
    const std::string s = t.str();
    int32_t id;
    if (s.empty())
        id = -2;
    else if (!whole_number(s, id))
        id = g_net_table.set(s, -1 - int(g_net_table.size()));
    tag = with_tag_id(tag, id);
}

CString tag_id_to_text(int32_t tag) {
    const int32_t id = tag_id(tag);
    if (id == -2)
        return CString();
    CString name;
    if (id < 0 && g_net_table.name_of(name, id))
        return name;
    CString out;
    out.Format("%d", id);
    return out;
}
