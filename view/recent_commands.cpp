/*
 * Remembers up to two different command ids, newest first, after filtering out those not worth
 * repeating.
 */
#include "view/recent_commands.h"

#include <algorithm>

namespace {

std::vector<uint32_t> g_recent;

// Commands too common, or too tied to the moment, to be offered again.
constexpr uint32_t k_not_remembered[] = {
    1096,  1097,  1098,  1106,  1232,  32782, 32784, 32797, 32798, 32808, 32809, 32811,
    32814, 32815, 32829, 32878, 32911, 32912, 32933, 32938, 32939, 32990, 32998, 32999,
    33011, 33023, 33024, 33030, 33032, 33066, 33081, 33082, 33083, 33084, 33102, 33109,
    33110, 33119, 33210, 33220, 33257, 33274, 33289, 33321, 33355, 33378, 33385, 33388,
    33524, 33525, 33526, 33530, 33569, 33609, 33730, 33831, 57643};

bool ignored(uint32_t id) {
    return id < 100 || id >= 36864 || (id >= 33194 && id <= 33203) ||
           (id >= 33629 && id <= 33634) ||
           std::find(std::begin(k_not_remembered), std::end(k_not_remembered), id) !=
               std::end(k_not_remembered);
}

} // namespace

void remember_command(uint32_t id) {
    // The cut to 16 bits comes first, so the filter, the duplicate test and the stored id agree on
    // one value.
    id &= 0xFFFF;
    // A command already in the list keeps its place: with B, A stored, running A again leaves B,
    // A.
    if (ignored(id) || is_recent_command(id))
        return;
    // The oldest is dropped before the insertion: B, A becomes C, B when C is run.
    if (g_recent.size() >= 2)
        g_recent.pop_back();
    g_recent.insert(g_recent.begin(), id);
}

bool is_recent_command(uint32_t id) {
    return std::find(g_recent.begin(), g_recent.end(), id) != g_recent.end();
}

const std::vector<uint32_t>& recent_commands() {
    return g_recent;
}

void clear_recent_commands() {
    g_recent.clear();
}
