// libFuzzer target of the self-crossing repair. The first byte chooses the path:
// - even: the rest is a stream of edges (a kind byte, then four or six coordinates: a segment,
//   or an arc through a middle point), linked by connect_edge_chain with the tolerance and mode
//   taken from the first byte;
// - odd: the rest is up to ten vertex arrays (a length byte, then words; through
//   set_coords_checked, so malformed arrays are refused as they are for files), an outline and
//   its holes (a thermal of eight cuts is a ring, its inner circle and eight cut lines), repaired
//   by repair_group_chain and cleaned up by clean_up_group.
// Every polygon that comes back must be a well-formed vertex array, outlines of repaired groups
// counter-clockwise and holes clockwise. The Boolean engine's internal error may pass (the
// caller's chain is then untouched, which is checked); nothing else may.

#include "foundation/exceptions.h"
#include "fuzz/poly_checks.h"
#include "geometry/EDGE_CHAIN.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/edge_connectivity.h"
#include "polyops/group_chain_repair.h"
#include "polyops/self_crossing_split.h"
#include "polyops/set_operations.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <list>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

void check_groups(const lPOLYGROUP_CHAIN& chain, bool oriented) {
    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next) {
            check_well_formed(*p);
            if (oriented && !p->is_degenerate() &&
                (p == g->polygons ? p->area() < 0 : p->area() > 0))
                std::abort();
        }
}

std::string words_of(const lPOLYGROUP_CHAIN& chain) {
    std::string s;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next)
            s.append(reinterpret_cast<const char*>(p->coords), size_t(p->used) * 4).push_back('|');
    return s;
}

int32_t coordinate(const uint8_t* at) {
    int32_t w;
    std::memcpy(&w, at, 4);
    return w % 1000001;
}

void fuzz_edges(uint8_t options, const uint8_t* data, size_t size) {
    EDGE_CHAIN chain;
    while (size >= 1) {
        const bool arc = data[0] & 1;
        const size_t need = 1 + (arc ? 24 : 16);
        if (size < need)
            break;
        lPOLY_EDGE e;
        const lPOINT a{coordinate(data + 1), coordinate(data + 5)};
        const lPOINT b{coordinate(data + 9), coordinate(data + 13)};
        if (arc) {
            const lPOINT m{coordinate(data + 17), coordinate(data + 21)};
            e.set_arc_3_points(a, m, b);
            std::list<lPOLY_EDGE> pieces;
            split_arc_edge(e, pieces);
            for (const lPOLY_EDGE& piece : pieces)
                chain.push_back(piece);
        } else {
            e.start = a;
            e.end = b;
            chain.push_back(e);
        }
        data += need;
        size -= need;
    }
    std::list<lPOLY*> out;
    const uint32_t tolerance = (options >> 1) & 7;
    const int32_t mode = (options >> 4) & 1;
    try {
        connect_edge_chain(out, chain, tolerance * tolerance, mode, (options >> 5) & 1);
    } catch (const std::runtime_error&) {
        return; // the Boolean engine's internal error, from the optional repair
    } catch (const KRV_EXCEPTION&) {
        return;
    }
    for (lPOLY* p : out) {
        check_well_formed(*p);
        delete p;
    }
}

// An outline and up to nine holes.
constexpr int k_max_rings = 10;

void fuzz_groups(const uint8_t* data, size_t size) {
    lPOLYGROUP_CHAIN input;
    lPOLYGROUP* group = nullptr;
    for (int k = 0; k < k_max_rings && size >= 1; ++k) {
        const size_t n = std::min<size_t>(data[0], (size - 1) / 4);
        std::vector<int32_t> words(n);
        for (size_t i = 0; i < n; ++i) {
            int32_t w;
            std::memcpy(&w, data + 1 + 4 * i, 4);
            words[i] = w == ARC_MARKER ? w : w % 1000001;
        }
        data += 1 + 4 * n;
        size -= 1 + 4 * n;
        auto* p = new lPOLY;
        try {
            p->set_coords_checked(words.data(), int32_t(words.size()), "fuzz input");
        } catch (const KRV_EXCEPTION&) {
            delete p;
            return;
        }
        if (!group) {
            group = new_poly_group(p);
            input.push_front(group);
        } else {
            group->add_hole(p);
        }
    }
    if (!group)
        return;
    lPOLYGROUP_CHAIN repaired(input);
    const std::string before = words_of(repaired);
    try {
        // A chain without crossings comes back as it was, in whatever orientation.
        const bool changed = repair_group_chain(repaired, 10, 0);
        check_groups(repaired, changed);
    } catch (const std::runtime_error&) {
        if (words_of(repaired) != before)
            std::abort();
    } catch (const KRV_EXCEPTION&) {
        if (words_of(repaired) != before)
            std::abort();
    }
    try {
        const lPOLYGROUP_CHAIN cleaned = clean_up_group(*input.head);
        check_groups(cleaned, false);
    } catch (const std::runtime_error&) {
    } catch (const KRV_EXCEPTION&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool engine = (install_boolean_engine(), true);
    (void)engine;
    if (size < 1)
        return 0;
    const uint8_t options = data[0];
    if (options & 1)
        fuzz_groups(data + 1, size - 1);
    else
        fuzz_edges(options, data + 1, size - 1);
    return 0;
}
