#include "database/net_names.h"

#include "database/ELEMENT_TABLE.h"
#include "database/block_io.h"
#include "foundation/messages.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <strings.h>

NAME_ID_MAP g_named_nets;
void (*g_refill_net_picker_hook)() = nullptr;

namespace {

// A name longer than this is taken as a damaged block rather than allocated.
constexpr int32_t k_max_net_name_length = 1 << 20;

// Old number of the imported job to the loaded job's number, only during a job import.
std::unique_ptr<std::map<int32_t, int32_t>> g_import_renumbering;

const bool g_specials_registered = (register_special_nets(), true);

// A whole decimal number 0 to NET_NUMBER_LIMIT - 1.
bool plain_net_number(const char* token, int32_t* out) {
    if (!*token)
        return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(token, &end, 10);
    if (*end || errno == ERANGE || v < 0 || v >= NET_NUMBER_LIMIT)
        return false;
    *out = static_cast<int32_t>(v);
    return true;
}

void collect_nets(LIST_HOLDER* holder, std::set<int32_t>& nets) {
    for (REGION* r = holder->first; r; r = r->next) {
        if (r->is_block()) {
            if (LIST_HOLDER* nested = r->block_holder())
                collect_nets(nested, nets);
            continue;
        }
        if (r->kind == KIND_PATH || r->kind == KIND_COMPONENT)
            continue;
        for (ITEM_LINK* item = r->first_item(); item; item = item->next)
            if (const int32_t* word = item_net_word(r->kind, item)) {
                const int32_t number = *word >> 6;
                if (number != -1)
                    nets.insert(number);
            }
    }
}

} // namespace

int32_t NAME_ID_MAP::find_or_add(const CString& name) {
    auto it = ids.find(name);
    if (it != ids.end())
        return it->second;
    const int32_t number = -1 - size();
    ids.emplace(name, number);
    return number;
}

const CString* NAME_ID_MAP::name_of(int32_t number) const {
    for (const auto& [name, id] : ids)
        if (id == number)
            return &name;
    return nullptr;
}

void NAME_ID_MAP::write(BLOCK_WRITER& out) const {
    out.write_i32(size());
    for (const auto& [name, id] : ids) {
        out.write_i32(name.GetLength());
        out.write(name.GetString(), static_cast<size_t>(name.GetLength()));
        out.write_i32(id);
    }
}

bool NAME_ID_MAP::read(BLOCK_READER& in, bool* truncated) {
    *truncated = false;
    int32_t count = 0;
    if (!in.read_i32(count)) {
        *truncated = true;
        return false;
    }
    if (count < 0)
        return false;
    ids.clear();
    for (int32_t i = 0; i < count; ++i) {
        int32_t length = 0;
        if (!in.read_i32(length)) {
            *truncated = true;
            return false;
        }
        if (length < 1 || length > k_max_net_name_length)
            return false;
        std::string bytes(static_cast<size_t>(length), '\0');
        int32_t number = 0;
        if (!in.read(bytes.data(), bytes.size()) || !in.read_i32(number)) {
            *truncated = true;
            return false;
        }
        ids[CString(bytes.c_str(), length)] = number;
    }
    return true;
}

void register_special_nets() {
    for (const char* name : {"?", "<Several>", "N/C"})
        g_named_nets.ids.emplace(name, -1 - g_named_nets.size());
}

void reset_named_nets() {
    if (g_named_nets.size() > 3) {
        g_named_nets.ids.clear();
        register_special_nets();
    }
    if (g_refill_net_picker_hook)
        g_refill_net_picker_hook();
}

CString net_name(int32_t number) {
    if (number < 0)
        if (const CString* name = g_named_nets.name_of(number))
            return *name;
    return format_string("%d", number);
}

CString net_word_text(int32_t word, bool with_position) {
    const int32_t number = word >> 6;
    CString text;
    if (number != -2)
        text = net_name(number);
    if ((word & NET_NO_CONNECTION) && !is_no_connect_name(text))
        text += " N/C";
    if (word & NET_SHORT_CIRCUIT)
        text += " S/C";
    if (with_position && !(word & 1))
        text += " Mid";
    text.TrimLeft(' ');
    return text;
}

bool net_number_of_name(const char* name, int32_t* out) {
    auto it = g_named_nets.ids.find(CString(name));
    if (it == g_named_nets.ids.end())
        return false;
    *out = it->second;
    return true;
}

bool is_no_connect_name(const char* text) {
    return text && strncasecmp(text, "N/C", 3) == 0;
}

char* parse_net_token(char* text, int32_t* out) {
    char* save = nullptr;
    char* token = text ? strtok_r(text, " ", &save) : nullptr;
    if (!token) {
        *out = -2;
        return nullptr;
    }
    if (plain_net_number(token, out))
        return nullptr;
    *out = g_named_nets.find_or_add(CString(token));
    return token;
}

int32_t parse_net_text(const CString& text) {
    if (text.IsEmpty())
        return -2;
    int32_t number = 0;
    if (plain_net_number(text, &number))
        return number;
    return g_named_nets.find_or_add(text);
}

void fill_net_picker(NET_PICKER& picker) {
    const CString kept = picker.current_text();
    picker.reset();
    for (const char* special : {"?", "<Several>", "N/C"})
        picker.add(special);
    std::set<int32_t> nets;
    for (int t = 0; t < 2; ++t) {
        ELEMENT_TABLE& table = ELEMENT_TABLES[t];
        for (int l = 1; l <= table.highest_layer; ++l) {
            if (table.layers[l].is_negative())
                continue;
            for (SUBLAYER* s = table.layers[l].head; s; s = s->next)
                if (!s->is_scratch())
                    collect_nets(s, nets);
        }
    }
    // The picker stops taking entries once an addition fails (a full list).
    bool full = false;
    for (const auto& [name, id] : g_named_nets.ids) {
        if (full)
            break;
        if (id < -3 && nets.count(id))
            full = !picker.add(name);
    }
    for (auto it = nets.lower_bound(0); !full && it != nets.end(); ++it)
        full = !picker.add(format_string("%d", *it));
    if (kept.IsEmpty() || !picker.select(kept))
        picker.select("?");
}

bool named_nets_io(int op, int32_t tag, BLOCK_WRITER* out, BLOCK_READER* in) {
    switch (op) {
    case 0: {
        if (g_named_nets.size() <= 3 || !out)
            return true;
        COUNTING_WRITER counter;
        g_named_nets.write(counter);
        out->write_i32(tag);
        out->write_i32(static_cast<int32_t>(counter.count));
        g_named_nets.write(*out);
        return true;
    }
    case 1:
    case 2: {
        if (!in)
            return false;
        NAME_ID_MAP read;
        bool truncated = false;
        const bool ok = read.read(*in, &truncated);
        if (truncated)
            report_error(100);
        if (!ok)
            return false;
        if (op == 1 || g_named_nets.size() <= 3) {
            g_named_nets = std::move(read);
            return true;
        }
        g_import_renumbering = std::make_unique<std::map<int32_t, int32_t>>();
        for (const auto& [name, id] : read.ids)
            (*g_import_renumbering)[id] = g_named_nets.find_or_add(name);
        return true;
    }
    case 3:
        g_import_renumbering.reset();
        return true;
    default:
        return false;
    }
}

int32_t remap_imported_net(int32_t word) {
    const int32_t number = word >> 6;
    if (!g_import_renumbering || number >= -3)
        return word;
    auto it = g_import_renumbering->find(number);
    if (it == g_import_renumbering->end())
        return word;
    return static_cast<int32_t>(static_cast<uint32_t>(it->second) << 6) | (word & 63);
}
