#include "gerber_nc_import/NCToolData.h"

#include "database/DCODE_TABLE.h"
#include "database/tool_transfer.h"
#include "database/transcode_lines.h"
#include "foundation/exceptions.h"
#include "foundation/int_rounding.h"
#include "geometry/edge_queries.h"
#include "gerber_nc_import/IImportSink.h"

#include <cmath>
#include <set>

namespace {

int32_t g_rout_path_serial = 0;

bool rates_given(const TOOL_PARAMS& p) {
    return p.speed != 0 || p.feed != 0 || p.extra_rate != 0 || p.retract != 0 || p.depth != 0 ||
           p.hits != 1;
}

// A mapped job tool, not among `taken`, that `desc` could share: the same diameter (within 0.1
// percent) and no different strong type. 0 when none is, or `desc` has no size.
int job_tool_like(const TOOL_DESC& desc, const std::set<int>& taken) {
    if (desc.diameter <= 0)
        return 0;
    for (int t = 1; t <= 255; ++t) {
        if (taken.count(t) || g_tool_table.types[t] == k_tool_unmapped)
            continue;
        TOOL_DESC as_t = desc;
        as_t.tool = uint32_t(t);
        if (!tool_clashes_with_job(as_t))
            return t;
    }
    return 0;
}

} // namespace

NCToolData::NCToolData(int32_t number) {
    desc.tool = uint32_t(number);
    desc.diameter = -1;
    desc.type = k_tool_unmapped;
}

bool NCToolData::holds_anything() const {
    return !hits.empty() || !slots.empty() || !circles.empty() || !texts.empty() || !paths.empty();
}

void NCToolData::set_type(uint8_t type) {
    if (!tool_type_is_strong(desc.type) || tool_type_is_strong(type))
        desc.type = type;
}

void NCToolData::set_size_and_type(int32_t size, uint8_t type) {
    desc.diameter = size;
    set_type(type);
}

void NCToolData::set_parameters(const TOOL_DESC& record) {
    // A definition without a size keeps the size an earlier one gave.
    if (record.diameter > 0)
        desc.diameter = record.diameter;
    set_type(uint8_t(record.type));
    if (rates_given(record.params))
        desc.params = record.params;
}

void NCToolData::clear_lists() {
    hits.clear();
    slots.clear();
    circles.clear();
    texts.clear();
    paths.clear();
}

NCToolData* NCDataMap::find_tool(int32_t number) {
    auto& slot = tools_[number];
    if (!slot)
        slot = std::make_shared<NCToolData>(number);
    return slot.get();
}

bool NCDataMap::holds_anything() const {
    for (const auto& [number, tool] : tools_)
        if (tool->holds_anything())
            return true;
    return false;
}

int32_t find_or_add_tool_dcode(const TOOL_DESC& tool, int32_t first_new) {
    const APERTURE drill = tool.to_aperture();
    DcodeIter it;
    dcode_iter_seek(it, first_new);
    while (dcode_iter_next(it))
        if (it.entry->number >= first_new && it.entry->aperture.same_as(drill, 0.1))
            return it.entry->number;
    const int number = next_free_dcode_number(std::max(first_new, 10));
    if (number == 0 || !define_dcode(drill, number))
        return 0;
    return number;
}

IMPORT_TEXT canned_text_block(const NC_TEXT& text, int32_t tool_diameter, int file_type) {
    IMPORT_TEXT t;
    t.text = text.text;
    t.at = lPOINT{text.x, text.y};
    // The dots of the 7-row matrix are spaced 1.2 tool diameters apart.
    t.height = int32_t(std::lround(tool_diameter * 1.2 * 7.0));
    t.angle = text.vertical ? 90.0 : 0.0;
    // One mirror axis mirrors the text; mirroring in y as well turns it half round.
    t.mirrored = (text.mirror_x != 0) != (text.mirror_y != 0);
    if (text.mirror_y)
        t.angle += 180.0;
    t.font = file_type == 8 ? 9 : 8;
    return t;
}

void NCDataMap::transfer(int file_type, bool renumber_all) {
    // A tool without a number in the job's table must not take one that a later tool of this
    // file keeps (without renumbering, that tool would change the size of the first one's holes).
    std::set<int> taken;
    for (const auto& [number, tool] : tools_)
        if (number >= 1 && number <= 255 && tool->holds_anything())
            taken.insert(number);
    bool stored = false;
    for (auto& [number, tool] : tools_) {
        if (!tool->holds_anything())
            continue;
        TOOL_DESC desc = tool->desc;
        if (desc.tool < 1 || desc.tool > 255) {
            // The job's table has no such number: a job tool of the same size and type serves
            // (another file's tool 0), else a free number.
            if (const int same = job_tool_like(desc, taken); same != 0) {
                result.transcoding += transcode_line(true, number, same);
                desc.tool = uint32_t(same);
            } else {
                renumber_clashing_tool(desc, number, result.transcoding, &taken);
            }
        } else if (renumber_all) {
            renumber_clashing_tool(desc, number, result.transcoding);
        }
        const bool routs_only = tool->hits.empty() && tool->slots.empty() &&
                                tool->circles.empty() && tool->texts.empty();
        if (routs_only)
            desc.type = k_tool_rout;
        if (desc.tool >= 1 && desc.tool <= 255) {
            TOOL_DESC merged = desc;
            if (merged.diameter < 0)
                merged.diameter = -1;
            g_tool_table.merge_tool(merged);
        }
        if (!routs_only && sink) {
            TOOL_DESC with_size = desc;
            if (with_size.diameter < 0)
                with_size.diameter = 0;
            if (desc.tool >= 1 && desc.tool <= 255)
                with_size.diameter = g_tool_table.diameters[desc.tool];
            const int32_t dcode = find_or_add_tool_dcode(with_size, first_new_dcode);
            if (dcode != 0) {
                sink->select_dcode(dcode);
                for (const lPOINT& p : tool->hits)
                    sink->flash(p);
                for (const END_PTS& s : tool->slots)
                    sink->draw(s.p1, s.p2);
                for (const lARC& c : tool->circles)
                    sink->arc(c);
                sink->flush_current();
                const int32_t diameter = std::max(0, with_size.diameter);
                for (NC_TEXT& text : tool->texts) {
                    const IMPORT_TEXT placed = canned_text_block(text, diameter, file_type);
                    if (sink->text_block(placed))
                        continue;
                    result.text_heights.push_back(placed.height);
                    result.texts.push_back(std::move(text));
                }
            }
        }
        for (auto& path : tool->paths) {
            if (path->vertex_count() < 2 || !sink)
                continue;
            path->tool = int32_t(desc.tool);
            // The tool table now holds this tool's diameter: compensate again.
            path->drop_cache();
            // Straight runs that stray less than half a percent of the tool from a line are
            // one edge to the machine.
            const int32_t diameter =
                desc.tool >= 1 && desc.tool <= 255 ? g_tool_table.diameters[desc.tool] : 0;
            if (diameter / 200 > 0)
                path->simplify(diameter / 200);
            path->update_entry_direction();
            sink->routing_path(std::move(path));
        }
        tool->clear_lists();
        stored = true;
    }
    if (stored)
        ++result.layers_finished;
}

void init_rout_path_numbering(int32_t largest_in_job) {
    g_rout_path_serial = std::max(0, largest_in_job);
    g_rout_path_serial = (g_rout_path_serial + 9) / 10 * 10 + 1;
}

int32_t next_rout_path_number() {
    return ++g_rout_path_serial;
}

bool set_nc_lead(ROUTING_PATH& path, lPOINT start, lPOINT toward, int32_t mode, double overlap) {
    const lPOLY& c = path.compensated_path();
    lPOINT attach = toward;
    double best = -1;
    c.for_each_edge([&](const lPOLY_EDGE& e, int32_t) {
        const lPOINT q = edge_closest_point(e, toward.x, toward.y);
        const double d = std::hypot(double(q.x) - toward.x, double(q.y) - toward.y);
        if (best < 0 || d < best) {
            best = d;
            attach = q;
        }
    });
    return path.set_lead(END_PTS(attach, start), mode, overlap);
}
