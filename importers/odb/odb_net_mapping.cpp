/*
 * Reads a netlist file once, then for each requested layer builds a list of net points in database
 * units, sorted by x, and walks both element tables so that match_pads can write net words into
 * the pads. One LAYER_MATCH per layer carries the points in and the counts out. The counts are
 * summed over the layers to decide on the closing warning. The sort must come before the walk,
 * because the pad lookup is a binary search.
 */
#include "importers/odb/odb_net_mapping.h"

#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/layer_types.h"
#include "database/net_names.h"
#include "foundation/IUserMessages.h"
#include "foundation/NAME_ID_MAP.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "foundation/units.h"
#include "importers/odb/odb_netlist_file.h"
#include "polyops/element_outlines.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// A net point ready for matching: word is the complete net word that a pad receives, and order is
// the point's position in the file, which the sort by x would otherwise lose.
struct NET_POINT {
    int32_t x, y;
    int32_t word;
    int32_t order;
};

// Shared by the walks of both element tables for one layer, so the warned flag limits the conflict
// warning to one per layer, not one per table.
struct LAYER_MATCH {
    std::vector<NET_POINT> points; // sorted by x
    ELEMENT_OUTLINER outliner;
    bool warned = false;
    bool keep_linked = false;
    int64_t tried = 0;   // pads the points were matched against
    int64_t matched = 0; // of them, pads a point gave a net
    int64_t linked = 0;  // pads that kept the net of their link
};

// The net number sits above six low flag bits. The shift keeps the sign, so -384 gives -6 and the
// cleared word -64 gives -1.
int32_t net_of(int32_t word) {
    return word >> 6;
}

bool match_pads(REGION* region, void* context) {
    auto& m = *static_cast<LAYER_MATCH*>(context);
    if (region->kind != KIND_PAD)
        return true;
    for (ITEM_LINK* item = region->first_item(); item; item = item->next) {
        // A pad without an outline is left before its word is touched, so it keeps its net and is
        // not counted as tried.
        lPOLYGROUP_CHAIN outline;
        if (m.outliner.add_item(*region, item, lPOINT(0, 0), outline) == 0 || outline.is_empty())
            continue;
        int32_t* word = item_net_word(KIND_PAD, item);
        if (!word)
            continue;
        // Must be tested before the word is cleared below. Such pads stay out of tried, so they
        // cannot cause the closing warning by themselves.
        if (m.keep_linked && net_word_has_net(*word)) {
            ++m.linked;
            continue;
        }
        *word = -64;
        ++m.tried;
        // The bounding box narrows the candidates cheaply: the search starts at the first point
        // with x at or above xmin and stops past xmax. Only points that also pass the y range get
        // the exact outline test.
        const lRECT box = outline.get_bbox();
        auto it = std::lower_bound(m.points.begin(), m.points.end(), box.xmin,
                                   [](const NET_POINT& p, int32_t x) { return p.x < x; });
        std::vector<const NET_POINT*> inside;
        for (; it != m.points.end() && it->x <= box.xmax; ++it)
            if (it->y >= box.ymin && it->y <= box.ymax &&
                outline.contains_point(lPOINT(it->x, it->y)))
                inside.push_back(&*it);
        // The candidates come in x order, so the earliest in the file has to be found through
        // order.
        const NET_POINT* first = nullptr;
        for (const NET_POINT* p : inside)
            if (!first || p->order < first->order)
                first = p;
        const NET_POINT* other = nullptr;
        for (const NET_POINT* p : inside)
            if (first && net_of(p->word) != net_of(first->word))
                other = p;
        if (!first)
            continue;
        *word = first->word;
        ++m.matched;
        if (other && !m.warned) {
            m.warned = true;
            CString where;
            where.Format("%s %s", format_user_length(first->x).GetString(),
                         format_user_length(first->y).GetString());
            ask_warning(61, 0, where.GetString(), net_name(net_of(first->word)).GetString(),
                        net_name(net_of(other->word)).GetString());
        }
    }
    return true;
}

} // namespace

void mapNetlistInfo(const std::string& path, const std::vector<int>& layers,
                    KRV::IUserMessages* messages, bool keep_linked) {
    if (layers.empty() || ::access(path.c_str(), F_OK) != 0)
        return;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    ODB_NETLIST netlist;
    try {
        netlist = read_odb_netlist(text.str(), [messages](const std::string& key,
                                                          const std::string& line) {
            if (messages)
                messages->Warning(true, key.c_str(), "%s", line.c_str());
        });
    } catch (const ODB_NETLIST_ERROR& e) {
        if (messages)
            messages->Error("%s", e.what());
        throw_error("%s", e.what());
    }
    // A file that exists but cannot be opened also ends here, since it yields empty text and
    // therefore no points.
    if (netlist.points.empty())
        return;
    const double scale = db_units_per(netlist.metric ? 3 : 0);
    int64_t tried = 0, matched = 0, linked = 0;
    for (int layer : layers) {
        if (layer < 1 || layer > 255)
            continue;
        const int type = LAYER_DESCRIPTORS[layer].type;
        LAYER_MATCH match;
        match.keep_linked = keep_linked;
        int32_t order = 0;
        for (const ODBNetpoint& p : netlist.points) {
            // Counted before any point is skipped, so order stays the position in the file on
            // every layer.
            ++order;
            if (p.net < 0 || (p.side == 1 && type == k_lt_cpl) ||
                (p.side == 2 && type == k_lt_cpu))
                continue;
            const auto named = netlist.names.find(p.net);
            const std::string name = named == netlist.names.end() ? std::string() : named->second;
            // The number offered for a name is negative and depends on the table size: with 5
            // entries it is -6, which the shift turns into the word -384. The unsigned cast avoids
            // shifting a negative value.
            const int number = g_net_table.set(name, -1 - int(g_net_table.size()));
            int32_t word = int32_t(uint32_t(number) << 6);
            if (name == "$NONE$")
                word |= k_net_no_connection;
            if (!p.mark)
                word |= 1;
            const double x = std::round(p.x * scale), y = std::round(p.y * scale);
            // Written as a negated test so that NaN is rejected too. The limit of 1e9 keeps the
            // conversion to int32_t in range.
            if (!(std::fabs(x) <= 1e9 && std::fabs(y) <= 1e9))
                continue;
            match.points.push_back({int32_t(x), int32_t(y), word, order});
        }
        std::stable_sort(match.points.begin(), match.points.end(),
                         [](const NET_POINT& a, const NET_POINT& b) { return a.x < b.x; });
        for (int table = 0; table < 2; ++table)
            walk_layer_data(ELEMENT_TABLES[table].layers[layer], false, true, true, match_pads,
                            &match);
        tried += match.tried;
        matched += match.matched;
        linked += match.linked;
        // Checked between layers only; layers already matched are not restored here when this
        // throws.
        throw_if_aborted();
    }
    // Points that meet no pad at all (in other units, or counted from another origin) leave a
    // job without feature links netless: the user is told rather than left with it silently.
    if (tried > 0 && matched == 0 && linked == 0 && messages)
        messages->Warning(true, "ODB++ netlist points on no pad",
                          "None of the netlist's %zu points lies on one of the %lld pads to be "
                          "given a net: those pads have no net",
                          netlist.points.size(), static_cast<long long>(tried));
    if (g_db_services.refill_net_picker)
        g_db_services.refill_net_picker();
}
