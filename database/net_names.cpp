/*
 * Translates between net numbers, their names and the text shown or typed for them, over the
 * shared table g_net_table. A new named net takes its negative number from the table's size, so
 * the three special names have to go in first, into an empty table. The same table is written to
 * and read from a job-file block; importing a block into a job that has named nets leaves a
 * renumbering behind, and net words are passed through it until it is dropped.
 */
#include "database/net_names.h"

#include "database/ELEMENT_TABLE.h"
#include "database/block_io.h"
#include "database/db_services.h"
#include "foundation/messages.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <strings.h>

namespace {

// A name longer than this is taken as a damaged block rather than allocated.
constexpr int32_t k_max_net_name_length = 1 << 20;

// Old number of the imported job to the loaded job's number, only during a job import.
std::unique_ptr<std::map<int32_t, int32_t>> g_import_renumbering;

// The number of a net text by the foundation's rule: a whole decimal number 0 to 33,554,431
// as it is, any other text through the table (registered when new).
int32_t net_number_of_text(const CString& text) {
    int32_t tag = 0;
    tag_id_from_text(tag, text);
    return tag_id(tag);
}

// Works by recursion into nested blocks; the set drops repeated numbers and keeps them sorted,
// which the picker relies on for its order.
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
                // The signed shift drops the six flag bits and keeps the sign: 352 (5 * 64 + 32)
                // gives 5, while -64 gives -1, no net, which is left out.
                const int32_t number = *word >> 6;
                if (number != -1)
                    nets.insert(number);
            }
    }
}

} // namespace

void write_net_table(const NAME_ID_MAP& table, IBlockWriter& out) {
    out.write_i32(static_cast<int32_t>(table.size()));
    for (const auto& [name, id] : table.entries()) {
        out.write_i32(static_cast<int32_t>(name.size()));
        out.write(name.data(), name.size());
        out.write_i32(id);
    }
}

bool read_net_table(NAME_ID_MAP& table, IBlockReader& in, bool* truncated) {
    *truncated = false;
    int32_t count = 0;
    if (!in.read_i32(count)) {
        *truncated = true;
        return false;
    }
    // Tested before the table is emptied, so a negative count leaves the old entries in place; a
    // failure further down leaves the entries read so far.
    if (count < 0)
        return false;
    table.clear();
    for (int32_t i = 0; i < count; ++i) {
        int32_t length = 0;
        if (!in.read_i32(length)) {
            *truncated = true;
            return false;
        }
        if (length < 1 || length > k_max_net_name_length)
            return false;
        std::string name(static_cast<size_t>(length), '\0');
        int32_t number = 0;
        if (!in.read(name.data(), name.size()) || !in.read_i32(number)) {
            *truncated = true;
            return false;
        }
        table.assign(name, number);
    }
    return true;
}

// Each number is worked out from the size before the insertion, so an empty table gives -1, -2 and
// -3 in this order. Other names already in the table would push the numbers lower.
void register_special_nets() {
    for (const char* name : {"?", "<Several>", "N/C"})
        g_net_table.set(name, -1 - static_cast<int>(g_net_table.size()));
}

void reset_named_nets() {
    if (g_net_table.size() > 3) {
        g_net_table.clear();
        register_special_nets();
    }
    if (g_db_services.refill_net_picker)
        g_db_services.refill_net_picker();
}

CString net_name(int32_t number) {
    CString name;
    // A negative number that is not registered falls through to its digits, such as "-7".
    if (number < 0 && g_net_table.name_of(name, number))
        return name;
    return format_string("%d", number);
}

CString net_word_text(int32_t word, bool with_position) {
    const int32_t number = word >> 6;
    CString text;
    // Number -2 leaves the text empty, so a flag text may come first with its leading blank: word
    // -96 (-2 * 64 + 32) becomes " N/C", then "N/C" after the trim.
    if (number != -2)
        text = net_name(number);
    // Number -3 already reads "N/C", so the flag must not add it a second time.
    if ((word & k_net_no_connection) && !is_no_connect_name(text))
        text += " N/C";
    if (word & k_net_short_circuit)
        text += " S/C";
    if (with_position && !(word & 1))
        text += " Mid";
    text.TrimLeft(' ');
    return text;
}

bool net_number_of_name(const char* name, int32_t* out) {
    int id = 0;
    if (!name || !g_net_table.id_of(name, id))
        return false;
    *out = id;
    return true;
}

bool is_no_connect_name(const char* text) {
    return text && strncasecmp(text, "N/C", 3) == 0;
}

char* parse_net_token(char* text, int32_t* out) {
    char* save = nullptr;
    // The token points into the caller's buffer, so the pointer handed back is good only as long
    // as that buffer is.
    char* token = text ? strtok_r(text, " ", &save) : nullptr;
    if (!token) {
        *out = -2;
        return nullptr;
    }
    *out = net_number_of_text(CString(token));
    // This lookup has to follow net_number_of_text, which registers a new name; done earlier, it
    // would miss a name used for the first time.
    int id = 0;
    // A number gives no name; a name (new or known) is handed back.
    return g_net_table.id_of(token, id) && id == *out ? token : nullptr;
}

int32_t parse_net_text(const CString& text) {
    return net_number_of_text(text);
}

void fill_net_picker(INetPicker& picker) {
    // Taken before the reset, which drops the list's entries, so that the choice can be restored
    // at the end.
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
    for (const auto& [name, id] : g_net_table.entries()) {
        if (full)
            break;
        // Numbers down to -3 are the special names added above; a named net is listed only when
        // some collected word uses it.
        if (id < -3 && nets.count(id))
            full = !picker.add(name.c_str());
    }
    // Starting at 0 skips the negative numbers, which were handled by name.
    for (auto it = nets.lower_bound(0); !full && it != nets.end(); ++it)
        full = !picker.add(format_string("%d", *it));
    if (kept.IsEmpty() || !picker.select(kept))
        picker.select("?");
}

bool named_nets_io(int op, int32_t tag, IBlockWriter* out, IBlockReader* in) {
    switch (op) {
    case 0: {
        if (g_net_table.size() <= 3 || !out)
            return true;
        // The record header carries the byte size ahead of the data, so the table is written
        // twice: first into a counter, then for real. Both passes must produce the same bytes.
        CountingWriter counter;
        write_net_table(g_net_table, counter);
        out->write_i32(tag);
        out->write_i32(static_cast<int32_t>(counter.count));
        write_net_table(g_net_table, *out);
        return true;
    }
    case 1:
    case 2: {
        if (!in)
            return false;
        // Reading into a local table keeps g_net_table unchanged when the block turns out damaged
        // or short.
        NAME_ID_MAP read;
        bool truncated = false;
        const bool ok = read_net_table(read, *in, &truncated);
        if (truncated)
            report_error(100);
        if (!ok)
            return false;
        // With no named nets loaded there is nothing to clash with, so an import takes the block's
        // table whole, numbers included, and builds no renumbering.
        if (op == 1 || g_net_table.size() <= 3) {
            g_net_table = std::move(read);
            return true;
        }
        // Names are matched, not numbers. If the block holds a name as -4 and the loaded table has
        // 5 entries without it, the name is registered as -6 and the map gets -4 to -6.
        g_import_renumbering = std::make_unique<std::map<int32_t, int32_t>>();
        for (const auto& [name, id] : read.entries())
            (*g_import_renumbering)[id] =
                g_net_table.set(name, -1 - static_cast<int>(g_net_table.size()));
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
    // Plain numbers and the three special ones mean the same in both jobs, so their words pass
    // unchanged.
    if (!g_import_renumbering || number >= -3)
        return word;
    auto it = g_import_renumbering->find(number);
    if (it == g_import_renumbering->end())
        return word;
    // The shift is done unsigned because shifting a negative value left is undefined before C++20.
    // With -4 mapped to -6, word -240 (-4 * 64 + 16) becomes -368, its flag 16 kept.
    return static_cast<int32_t>(static_cast<uint32_t>(it->second) << 6) | (word & 63);
}
