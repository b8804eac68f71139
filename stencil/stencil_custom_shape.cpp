// Custom shape text of CustomPair stencil models.
#include "stencil/stencil_custom_shape.h"

#include "foundation/exceptions.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// custom_group_from_text compares this word exactly with "daNm" and takes any other word as
// English, so the spelling must stay the same in both places.
const char* unit_word() {
    return METRIC_UNITS ? "daNm" : "uInch";
}

} // namespace

CString custom_group_text(const lPOLYGROUP& group) {
    // A group without outline gives an empty body, which custom_shape_text writes as "{}" and
    // custom_shape_from_text drops again.
    if (!group.outline())
        return CString();
    CString text;
    text.Format("%s@%d", unit_word(), RESOLUTION);
    for (const lPOLY* p = group.polygons; p; p = p->next)
        text += "[" + p->to_text() + "]";
    return text;
}

CString custom_shape_text(const lPOLYGROUP_CHAIN& chain) {
    CString text;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
        text += "{" + custom_group_text(*g) + "}";
    return text;
}

std::unique_ptr<lPOLYGROUP> custom_group_from_text(const char* body) {
    auto group = std::make_unique<lPOLYGROUP>();
    const std::string s(body ? body : "");
    size_t open = s.find('[');
    if (open == std::string::npos)
        return group;
    const std::string word = s.substr(0, open);
    lPOLY* last = nullptr;
    for (;;) {
        const size_t close = s.find(']', open + 1);
        if (close == std::string::npos)
            throw_error("Missing ]");
        auto* poly = new lPOLY(lPOLY::from_text(s.substr(open + 1, close - open - 1).c_str()));
        if (last)
            last->next = poly;
        else
            group->polygons = poly;
        last = poly;
        size_t at = s.find_first_not_of(" \t\r\n", close + 1);
        if (at == std::string::npos)
            break;
        if (s[at] != '[')
            throw_error("Missing [");
        open = at;
    }
    // The unit system and, when recorded, the resolution the coordinates were written in.
    const size_t tag = word.find('@');
    // Without "@" the tag is npos and substr takes the whole word; "uInch@1000" gives "uInch".
    const bool metric = word.substr(0, tag) == "daNm";
    double factor = 1.0;
    // One uInch is 2.54 daNm: 100 from an English text become 254 in a metric database, and 254
    // from a metric text become 100 in an English one.
    if (metric != bool(METRIC_UNITS))
        factor = metric ? 1.0 / 2.54 : 2.54;
    if (tag != std::string::npos) {
        const int written = std::atoi(word.c_str() + tag + 1);
        // Any resolution other than 100 or 1000 leaves the factor alone. A text written at 100 and
        // read at 1000 is multiplied by 10.
        if (written == 100 || written == 1000)
            factor *= double(RESOLUTION) / written;
    }
    // Coordinates (after scaling) must stay database coordinates.
    for (const lPOLY* p = group->polygons; p; p = p->next) {
        const lRECT& b = p->box;
        const double extreme = std::max({std::fabs(double(b.xmin)), std::fabs(double(b.xmax)),
                                         std::fabs(double(b.ymin)), std::fabs(double(b.ymax))});
        // Tested in double and before scaling, for the outline and every hole, so that a text out
        // of range is refused before any coordinate is changed.
        if (extreme * factor > MAX_VALID_COORD)
            throw_error("Custom shape coordinates are out of range");
    }
    if (factor != 1.0)
        group->scale(factor);
    return group;
}

lPOLYGROUP_CHAIN custom_shape_from_text(const char* text) {
    lPOLYGROUP_CHAIN chain;
    const std::string s(text ? text : "");
    size_t pos = 0;
    for (;;) {
        const size_t close = s.find('}', pos);
        if (close == std::string::npos)
            break;
        // Groups must follow each other directly: a blank between "}" and the next "{" throws.
        if (s[pos] != '{')
            throw_error("Missing {");
        std::unique_ptr<lPOLYGROUP> group =
            custom_group_from_text(s.substr(pos + 1, close - pos - 1).c_str());
        // The chain takes over the released group; an empty one is freed by its unique_ptr.
        if (!group->is_empty())
            chain.push_back(group.release());
        pos = close + 1;
    }
    return chain;
}
