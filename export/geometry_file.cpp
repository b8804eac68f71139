/*
 * Writes board layers to a line-based text format and reads such files back into the database. The
 * writer walks the regions of each chosen layer, gathers the whole text in memory and hands it to
 * an atomic output file at the end. The reader takes one significant line at a time, splits it
 * into items and inserts each element as soon as its record is complete, so records ahead of a bad
 * line have already been inserted. Lengths leave in the display unit and come back through
 * g_file_scale, which a "Units" record changes and read_geometry_file restores.
 */
#include "export/geometry_file.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "database/TOOL_TABLE.h"
#include "database/db_services.h"
#include "database/element_insert.h"
#include "database/element_walks.h"
#include "database/layer_sets.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/ITEM_LIST.h"
#include "foundation/exceptions.h"
#include "foundation/file_helpers.h"
#include "foundation/item_text.h"
#include "foundation/keywords.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "foundation/units.h"
#include "geometry/ROUTING_PATH.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "gerber_nc_import/NCToolData.h"
#include "platform/AtomicOutputFile.h"
#include "platform/input_files.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <strings.h>

// Optional hook for the folder of per-layer files; when it is null or returns an empty text,
// per_layer_path uses the current directory.
CString (*g_geometry_job_folder)() = nullptr;

namespace {

// ---------------------------------------------------------------------------------------------
// Writing

CString length_text(int64_t v) {
    // Database units divided by the display unit's factor: with a factor of 1000, 2500 becomes
    // 2.5. The display decimals limit the precision, so finer detail is rounded away in the file.
    return format_real_trimmed(double(v) / g_user_unit_factor, g_user_unit_decimals);
}

// The ", " between X and Y is also the item separator the reader splits at, so one point written
// here comes back as two items.
CString geometry_point_text(int64_t x, int64_t y) {
    return "X" + length_text(x) + ", Y" + length_text(y);
}
CString geometry_point_text(lPOINT p) {
    return geometry_point_text(p.x, p.y);
}

int polygon_count(const lPOLY* p) {
    int n = 0;
    for (; p; p = p->next)
        ++n;
    return n;
}

// The items after the keyword of a record's first line, the keyword first.
void geometry_record_items(ITEM_LIST& items, const REGION& group, const ITEM_LINK& item) {
    const int slot = group.slot;
    // Only kinds other than paths use the slot as an index into the D code table, and only below
    // k_no_dcode_slot. Without an entry the record shows D0.
    const DIX_DESC* entry =
        group.kind != KIND_PATH && slot >= 0 && slot < k_no_dcode_slot ? &g_dcode_table.entries[slot]
                                                                        : nullptr;
    const CString dcode = format_string("D%d", entry ? entry->number : 0);
    const auto keyword = [&](const char* k) {
        // The keyword joins the list text directly (after a sign when there is one).
        items.text += k;
    };
    switch (group.kind) {
    case KIND_PAD: {
        const auto& pad = static_cast<const PAD_ITEM&>(item);
        // A pad with the drill shape is written by tool number, which its aperture keeps in y.
        // GEOMETRY_READER::tool_slot searches by the same pair of shape and y.
        if (entry && entry->aperture.shape == k_shape_drill) {
            keyword("Hole");
            items.add(format_string("T%d", entry->aperture.y));
        } else {
            keyword("Pad");
            items.add(dcode);
        }
        items.add(geometry_point_text(pad.pos));
        break;
    }
    case KIND_TRACE: {
        const auto& t = static_cast<const TRACE_ITEM&>(item);
        keyword("Straight");
        items.add(dcode).add(geometry_point_text(t.seg.p1)).add(geometry_point_text(t.seg.p2));
        break;
    }
    case KIND_ARC: {
        const lARC& a = static_cast<const ARC_ITEM&>(item).arc;
        keyword("Arc");
        // Start, middle and end are what the reader rebuilds the arc from; the centre in
        // parentheses is extra and is left unread.
        items.add(dcode)
            .add(geometry_point_text(a.start_abs()))
            .add(geometry_point_text(a.mid_point()))
            .add(geometry_point_text(a.end_abs()))
            .add(parenthesize(geometry_point_text(a.centre)));
        break;
    }
    case KIND_POLYGON: {
        const lPOLYGROUP& g = static_cast<const POLY_ITEM&>(item).group;
        const lPOLY* outline = g.outline();
        keyword("Polygon");
        items.add("Start");
        const lRECT box = outline ? outline->box : lRECT();
        // This is the size of the box, not a position. Widening before the subtraction keeps a box
        // from -1500000000 to 1500000000 at 3000000000, which 32 bits could not hold.
        items.add(outline ? geometry_point_text(int64_t(box.xmax) - box.xmin,
                                                int64_t(box.ymax) - box.ymin)
                          : geometry_point_text(0, 0));
        items.add(format_string("E%d", outline ? outline->count : 0));
        // The outline heads the list and its holes follow, so three linked polygons give H2. The
        // reader does not use the size, E or H items; it goes by the lines that follow.
        items.add(format_string("H%d", outline ? polygon_count(outline) - 1 : 0));
        break;
    }
    case KIND_PATH: {
        ROUTING_PATH& p = const_cast<PATH_ITEM&>(static_cast<const PATH_ITEM&>(item)).path;
        const lRECT box = p.bounding_box(false);
        keyword("Path");
        items.add(format_string("T%d", p.tool));
        items.add(box.is_inverted() ? geometry_point_text(0, 0)
                                    : geometry_point_text(int64_t(box.xmax) - box.xmin,
                                                          int64_t(box.ymax) - box.ymin));
        items.add(format_string("P%d", p.path_number));
        break;
    }
    default:
        break;
    }
}

// Collects the complete file text in `out`. No disk access happens here, so write_geometry_file
// can finish the walk before it opens the output.
struct GEOMETRY_WRITER {
    std::string out;

    void line(const CString& text) {
        out.append(text.GetString(), size_t(text.GetLength()));
        // The line end is written out as CR LF in the buffer; next_line drops the CR again when
        // reading.
        out += "\r\n";
    }
    void edges(const lPOLY& poly) {
        // The loop fetches an edge before it tests for the end, so an empty polygon has to leave
        // here.
        if (poly.used <= 0)
            return;
        int32_t i = 0;
        for (;;) {
            lPOLY_EDGE e;
            poly.next_edge_cw(e, i);
            // next_edge_cw moves i on, so i at `used` or back at 0 means the edge just fetched is
            // the last one, the one that returns to the start. An open polygon has no such edge
            // and stops before writing it. With four straight edges of one step each, a closed
            // polygon gives four lines and an open one three.
            const bool closing = i >= poly.used || i == 0;
            if (closing && poly.is_open())
                break;
            ITEM_LIST items;
            items.text = "\t";
            if (e.is_arc()) {
                items.text += "Arc";
                items.add(geometry_point_text(e.start_point()))
                    .add(geometry_point_text(e.mid_point()))
                    .add(geometry_point_text(e.end_point()))
                    .add(parenthesize(geometry_point_text(e.centre)));
            } else {
                items.text += "Straight";
                items.add(geometry_point_text(e.start_point()))
                    .add(geometry_point_text(e.end_point()));
            }
            line(items.text);
            if (closing)
                break;
        }
    }
    void region(const REGION& group) {
        // Items on a scratch sublayer get a leading "-", which the reader turns back into `clear`.
        const bool clear = group.sublayer_is_scratch();
        for (const ITEM_LINK* item = group.first_item(); item; item = item->next) {
            // Kinds past KIND_PATH have no record form. geometry_record_items would add no text
            // for them and leave a bare line that the reader can't use.
            if (group.kind > KIND_PATH)
                return;
            ITEM_LIST first;
            if (clear)
                first.text = "-";
            geometry_record_items(first, group, *item);
            line(first.text);
            if (group.kind == KIND_POLYGON) {
                const lPOLYGROUP& g = static_cast<const POLY_ITEM*>(item)->group;
                if (g.outline())
                    edges(*g.outline());
                for (const lPOLY* h = g.holes(); h; h = h->next) {
                    ITEM_LIST hole;
                    hole.text = "Polygon";
                    // This line ends the contour before it and announces the next. An outline with
                    // one hole reads: Polygon Start, edges, Polygon Hole, edges, Polygon End.
                    hole.add("Hole")
                        .add(geometry_point_text(int64_t(h->box.xmax) - h->box.xmin,
                                                 int64_t(h->box.ymax) - h->box.ymin))
                        .add(format_string("E%d", h->count));
                    line(hole.text);
                    edges(*h);
                }
                line("Polygon, End");
            } else if (group.kind == KIND_PATH) {
                ROUTING_PATH& p = const_cast<PATH_ITEM*>(static_cast<const PATH_ITEM*>(item))->path;
                edges(p.compensated_path());
                line("Path, End");
            }
        }
    }
};

// Callback for walk_layer_data; context must be the GEOMETRY_WRITER that write_geometry_file
// passes. It returns true even for a region whose kind was skipped.
bool write_geometry_region(REGION* region, void* context) {
    static_cast<GEOMETRY_WRITER*>(context)->region(*region);
    return true;
}

bool layer_has_name_and_data(int layer) {
    return !LAYER_DESCRIPTORS[layer].name.IsEmpty() && is_layer_active_with_data(layer);
}

// The per-layer file of a layer: the name part of its name (either separator), ".geo", in the
// job's folder.
CString per_layer_path(int layer) {
    CString name = LAYER_DESCRIPTORS[layer].name;
    // With one kind of separator left, file_name_of can cut off the folders: "jobs\top.gbr" gives
    // "top", and the file is "top.geo".
    name.Replace('\\', '/');
    name = strip_extension(file_name_of(name));
    // These names can't serve as a file name, so layer 7 would get "layer7.geo".
    if (name.IsEmpty() || name == "." || name == "..")
        name.Format("layer%d", layer);
    CString folder = g_geometry_job_folder ? g_geometry_job_folder() : current_directory(true);
    if (folder.IsEmpty())
        folder = current_directory(true);
    const CString leaf = name + ".geo";
    return path_join(folder.GetString(), leaf.GetString(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Reading

constexpr const char* k_keywords[] = {"Pad", "Hole", "Straight", "Arc", "Polygon", "Path", "Units",
                                      nullptr};
// keyword_of returns the table index plus one, so these values must stay in the order of
// k_keywords.
enum { KW_NONE = 0, KW_PAD, KW_HOLE, KW_STRAIGHT, KW_ARC, KW_POLYGON, KW_PATH, KW_UNITS };

// A bad record: its reason (may be empty).
struct BAD_LINE {
    // Thrown by fail() from any depth of the reader and caught in read_geometry_file, which
    // reports it together with current_line.
    CString reason;
};
[[noreturn]] void fail(const CString& reason = CString()) {
    throw BAD_LINE{reason};
}

// 1-based index of the first keyword that `item` begins with (ignoring case), 0 for none.
int keyword_of(const CString& item, const char* const* table) {
    if (item.IsEmpty())
        return 0;
    // Only the length of the table word is compared, so "PADS" matches "Pad" but "PA" matches
    // nothing. No word in k_keywords begins another, so the table order does not affect the
    // result; a new word should keep that true.
    for (int k = 0; table[k]; ++k)
        if (strncasecmp(item.GetString(), table[k], std::strlen(table[k])) == 0)
            return k + 1;
    return 0;
}

// Parser state for one file. `text` is a reference, so the string must outlive the reader. `items`
// holds the line being parsed and take() uses it up from the front, which makes the order of calls
// follow the order of items in the record.
struct GEOMETRY_READER {
    const std::string& text;
    size_t pos = 0;
    int layer = 0;
    CString current_line; // as read, for messages
    ITEM_LIST items;
    lPOLY_COLLECTOR collector;

    explicit GEOMETRY_READER(const std::string& t) : text(t) {}

    // The next significant line: cut before ";", trimmed, not empty; empty at the end.
    bool next_line(CString& out) {
        while (pos < text.size()) {
            const size_t end = text.find('\n', pos);
            const size_t stop = end == std::string::npos ? text.size() : end;
            std::string raw = text.substr(pos, stop - pos);
            // A last line without a newline moves pos to the end of the text, so it is still read
            // and the loop then stops.
            pos = end == std::string::npos ? text.size() : end + 1;
            if (!raw.empty() && raw.back() == '\r')
                raw.pop_back();
            const size_t semi = raw.find(';');
            if (semi != std::string::npos)
                raw.resize(semi);
            CString line(raw.c_str());
            line.Trim();
            if (line.IsEmpty())
                continue;
            out = line;
            return true;
        }
        return false;
    }
    void start_items(const CString& line) {
        // The original spelling is kept for messages, while the items are split from an upper-case
        // copy. The later tests for X, Y, D, T and P are case-sensitive and depend on that copy:
        // "d10, x1" is read as "D10, X1".
        current_line = line;
        items = ITEM_LIST(", ");
        CString upper = line;
        upper.MakeUpper();
        items.text = upper;
    }
    CString take() {
        CString item;
        items.take_next(item);
        return item;
    }

    int32_t coordinate(const CString& item, char letter) {
        char c = 0;
        double v = 0.0;
        int used = 0;
        // An empty item fails here too, since sscanf then converts nothing.
        if (std::sscanf(item.GetString(), "%c%lf%n", &c, &v, &used) != 2 || c != letter)
            fail(format_string("\"%s\": coordinate must begin with X or Y", item.GetString()));
        const double scaled = v * g_file_scale;
        // %lf also accepts INF and NAN, and a NaN would pass the size comparison, hence isfinite.
        // The limit of 1000000000 keeps the cast to int32_t below in range.
        if (!std::isfinite(scaled) || std::fabs(scaled) > 1000000000.0)
            fail("Coordinate exceeds largest allowed value");
        // Rounds halves away from zero, the same on both sides of the origin: 1234.5 gives 1235
        // and -1234.5 gives -1235.
        return int32_t(scaled < 0 ? -std::floor(-scaled + 0.5) : std::floor(scaled + 0.5));
    }
    lPOINT point() {
        const CString x = take();
        const CString y = take();
        lPOINT p;
        p.x = coordinate(x, 'X');
        p.y = coordinate(y, 'Y');
        return p;
    }
    END_PTS segment() {
        const lPOINT a = point();
        const lPOINT b = point();
        return END_PTS(a, b);
    }
    // The arc through three points in traversal form.
    lPOLY_EDGE arc() {
        const lPOINT a = point();
        const lPOINT m = point();
        const lPOINT b = point();
        lPOLY_EDGE e;
        try {
            e.set_arc_3_points(a, m, b);
        } catch (const std::runtime_error&) {
            fail("Invalid arc"); // no integer centre fits the three points
        }
        // A result that is not an arc is accepted only when all three points are the same, which
        // means zero length. Points such as (0,0), (5,0), (10,0) that yield no arc are refused.
        if (!e.is_arc() && (a != b || m != a))
            fail("Invalid arc");
        return e;
    }
    int dcode_slot() {
        const CString item = take();
        int number = 0;
        char rest = 0;
        // The extra %c catches trailing text: "D10" converts one value and passes, "D10A" converts
        // two and fails.
        if (std::sscanf(item.GetString(), "D%d%c", &number, &rest) != 1)
            fail(format_string("\"%s\": D Code syntax is D followed by a number",
                               item.GetString()));
        int slot = 0;
        if (!get_or_create_dcode(&slot, number))
            fail();
        // Remembered for a polygon record, which names no D code of its own.
        last_slot_ = slot;
        return slot;
    }
    int tool_slot() {
        const CString item = take();
        int tool = 0;
        if (std::sscanf(item.GetString(), "T%d", &tool) != 1 || tool < 1 || tool > 255)
            fail();
        DcodeIter it;
        dcode_iter_seek(it, 0);
        // A drill D code that already has this tool number is reused; only when the search finds
        // none is one requested from the tool table, where a result of 0 means failure.
        while (dcode_iter_next(it))
            if (it.entry->aperture.shape == k_shape_drill && it.entry->aperture.y == tool)
                return last_slot_ = dcode_slot_of(it.entry->number);
        const int number = find_or_add_tool_dcode(TOOL_DESC::from_table(tool), 10);
        if (number == 0)
            fail();
        last_slot_ = dcode_slot_of(number);
        return last_slot_;
    }
    // Takes an item whether or not it matches, so it can't be used to peek. Unlike keyword_of, it
    // compares the whole word.
    bool item_is(int index) {
        static const char* const words[] = {"Start", "End", nullptr};
        return take().CompareNoCase(words[index]) == 0;
    }

    // Edge lines into the collector; the keyword of the line that ends them (0 at the end of the
    // file or an unknown keyword). The rest of that line stays in `items`.
    int edges() {
        CString line;
        while (next_line(line)) {
            // This replaces the item list, which also drops whatever the record's first line still
            // held, such as the size and counts of a polygon.
            start_items(line);
            const int k = keyword_of(take(), k_keywords);
            if (k == KW_STRAIGHT) {
                const END_PTS s = segment();
                lPOLY_EDGE e;
                e.start = s.p1;
                e.end = s.p2;
                collector.add_edge(e);
            } else if (k == KW_ARC) {
                const lPOLY_EDGE e = arc();
                collector.add_edge(e);
            } else {
                // Every keyword other than an edge ends the contour. The callers accept just their
                // own, so a "Pad" or "Units" line inside a polygon or path makes the record fail.
                return k;
            }
        }
        return 0;
    }

    // Sublayer -2 takes records marked "-", and -1 the others.
    EL_PLACE place(bool clear) const { return EL_PLACE{0, layer, clear ? -2 : -1}; }

    bool polygon(bool clear, int slot) {
        collector = lPOLY_COLLECTOR();
        collector.start();
        if (edges() != KW_POLYGON)
            return false;
        lPOLYGROUP group;
        for (;;) {
            static const char* const words[] = {"Start", "End", "Hole", nullptr};
            // The word belongs to the line that ended the contour now in the collector: 2 is End,
            // 3 is Hole. A second Start (1) or an unknown word (0) is refused.
            const int w = keyword_of(take(), words);
            if (w != 2 && w != 3)
                return false;
            // The contour is taken out before the collector is replaced; without a fresh collector
            // the edges of the next hole would join those already there.
            lPOLY poly = collector.polygon(lPOLY_COLLECTOR::POLYGON_REPAIR);
            collector = lPOLY_COLLECTOR();
            collector.start();
            if (!poly.is_degenerate()) {
                if (!group.polygons)
                    group.polygons = new lPOLY(poly);
                else
                    group.add_hole(new lPOLY(poly));
            }
            if (w == 2)
                break;
            if (edges() != KW_POLYGON)
                return false;
        }
        // If every contour was degenerate, nothing is inserted, yet the record still counts as
        // read.
        if (!group.is_empty()) {
            group.orient(true);
            place(clear).add_region(KIND_POLYGON, slot);
            // The group is local to this call, so the database gets a heap copy of it.
            add_polygon_item(new lPOLYGROUP(group));
        }
        return true;
    }

    void path(bool clear) {
        int tool = 0;
        const CString t = take();
        if (std::sscanf(t.GetString(), "T%d", &tool) != 1 || !check_tool_number(tool))
            fail("Invalud tool number");
        // These two calls skip the X and Y of the box size, which the writer puts between the tool
        // and the path number.
        take();
        take();
        int precedence = 0;
        const CString p = take();
        if (std::sscanf(p.GetString(), "P%d", &precedence) != 1)
            fail("Invalid precedence");
        collector = lPOLY_COLLECTOR();
        collector.start();
        // The End word is taken only if the line that stopped the edges was a Path line.
        if (edges() != KW_PATH || !item_is(1))
            fail("Missing \"End\"");
        // The file has no closed mark; a path is closed when its last point equals its first. The
        // empty test comes first so that no end point is asked of an empty collector.
        const bool closed = !collector.empty() && collector.first_point() == collector.last_point();
        ROUTING_PATH made = make_routing_path(collector, tool, 0, closed);
        if (made.vertex_count() < 2)
            fail("Invalid routing path");
        made.path_number = precedence;
        // `made` is moved from here, so its number has to be set before this call and it must not
        // be used after.
        if (!store_routing_path(place(clear), std::move(made)))
            fail("Invalid routing path");
    }

    // One record line after the signature.
    void record(const CString& line) {
        start_items(line);
        CString first = take();
        bool clear = false;
        // The sign is joined to the keyword: "-Pad" becomes clear plus "Pad". A leading "+" means
        // the same as no sign, and the Trim below allows "- Pad".
        if (!first.IsEmpty() && first[0] == '-') {
            clear = true;
            first = first.Mid(1);
        } else if (!first.IsEmpty() && first[0] == '+') {
            first = first.Mid(1);
        }
        first.Trim();
        switch (keyword_of(first, k_keywords)) {
        case KW_PAD:
        case KW_HOLE: {
            const int slot = keyword_of(first, k_keywords) == KW_PAD ? dcode_slot() : tool_slot();
            const lPOINT p = point();
            // The slot and point are read first, so a bad item fails before a region is added.
            // add_region must come before the item call, which gets no region as an argument; the
            // other cases keep this order too.
            place(clear).add_region(KIND_PAD, slot);
            add_pad_item(p);
            break;
        }
        case KW_STRAIGHT: {
            const int slot = dcode_slot();
            const END_PTS s = segment();
            // A zero-length trace is skipped without an error, but its D code still becomes
            // last_slot_.
            if (s.p1 != s.p2) {
                place(clear).add_region(KIND_TRACE, slot);
                add_trace_item(s);
            }
            break;
        }
        case KW_ARC: {
            const int slot = dcode_slot();
            lPOLY_EDGE e = arc();
            if (!e.is_arc())
                break; // zero length
            // arc() gives the edge in the direction it was traversed; it is brought into clockwise
            // form before it is copied into the stored arc.
            e.to_clockwise_form();
            lARC a = e;
            if (!a.is_full_circle())
                a.update_quadrants();
            place(clear).add_region(KIND_ARC, slot);
            add_arc_item(a);
            break;
        }
        case KW_POLYGON:
            if (!item_is(0) || !polygon(clear, last_slot_))
                fail();
            break;
        case KW_PATH:
            path(clear);
            break;
        case KW_UNITS: {
            const int unit = find_unit_keyword(take().GetString());
            // An unknown unit gives factor 0, which fails below instead of scaling all coordinates
            // to zero.
            const double factor = unit >= 0 ? db_units_per(unit) : 0.0;
            if (factor == 0.0)
                fail();
            // Takes effect from the next record on. Coordinates already read keep the old scale,
            // so a file may change units midway.
            g_file_scale = factor;
            break;
        }
        default:
            fail();
        }
    }
    // Slot of the latest D code or tool record, used for polygons. A polygon ahead of any such
    // record gets k_no_dcode_slot.
    int last_slot_ = k_no_dcode_slot;
};

CString reader_line_for_message(const GEOMETRY_READER& r) {
    return r.current_line;
}

} // namespace

CString geometry_record_text(const REGION& group, const ITEM_LINK& item) {
    ITEM_LIST items;
    geometry_record_items(items, group, item);
    return items.text;
}

bool write_geometry_file(const LAYER_CHOOSER_BASE& set, const char* path, bool quiet) {
    if (!quiet)
        show_progress("Exporting '%s'", path);
    GEOMETRY_WRITER w;
    w.line(format_string("Korvath geometry file V%d", k_geometry_file_version));
    // Must precede the records: their lengths are in the display unit, and the reader may run
    // under a different one.
    w.line(CString("Units, ") + current_unit_name());
    for (int layer = 1; layer < 256; ++layer) {
        if (!set.contains(layer) || !is_layer_active_with_data(layer))
            continue;
        for (int table = 0; table < 2; ++table) {
            // Table 0 is written in any case, table 1 only while it is shown.
            if (table == 1 && !is_table_shown(1))
                continue;
            walk_layer_data(ELEMENT_TABLES[table].layers[layer], true, true, true,
                            write_geometry_region, &w);
        }
    }
    AtomicOutputFile file;
    if (!path || !*path || !file.open(path)) {
        show_error("Can't %s file \"%s\".\n%s", "write", path ? path : "",
                   file_error_text(errno).GetString());
        return false;
    }
    // A short write marks the file as failed, which leaves the result of commit() as the single
    // place where write errors are reported.
    if (std::fwrite(w.out.data(), 1, w.out.size(), file.file()) != w.out.size())
        file.set_failed();
    if (!file.commit()) {
        report_file_write_error(path);
        return false;
    }
    return true;
}

// With a path, all chosen layers go into that one file; with a null or empty path, each chosen
// layer that has a name and data gets its own. A failure stops the loop, and per-layer files
// finished before it remain.
bool export_geometry_files(const char* path, const char* layers, bool quiet) {
    LAYER_CHOOSER_BASE set;
    init_from_text(set, layers ? layers : "");
    CString last = path ? path : "";
    int written = 0;
    if (!path || !*path) {
        for (int layer = 1; layer < 256; ++layer) {
            if (!set.contains(layer) || !layer_has_name_and_data(layer))
                continue;
            LAYER_CHOOSER_BASE one;
            one.set(layer, true);
            last = per_layer_path(layer);
            if (!write_geometry_file(one, last, quiet))
                return false;
            ++written;
        }
    } else {
        if (!write_geometry_file(set, path, quiet))
            return false;
        written = 1;
    }
    if (!quiet) {
        if (written == 1)
            show_status("Exported: '%s'", last.GetString());
        else
            show_status("Last file exported: '%s'", last.GetString());
    }
    return true;
}

bool read_geometry_file(const char* path, int index) {
    show_progress("Importing '%s'", path);
    std::string text;
    if (!read_limited_input_file(path, k_max_geometry_file_bytes, "geometry file", text))
        return false;
    const int base = g_db_services.current_layer();
    const int layer = base + index;
    // The target is the current layer plus index, which can run past the valid layers: this is
    // checked before any record is parsed.
    if (!check_layer_number(layer))
        return false;
    GEOMETRY_READER r(text);
    r.layer = layer;
    // g_file_scale is global, so every way out from here on has to put the saved value back,
    // including each handler below.
    const double saved_scale = g_file_scale;
    // Until a "Units" record says otherwise, numbers are in the display unit.
    g_file_scale = g_user_unit_factor;
    bool signature = false;
    CString line;
    try {
        while (r.next_line(line)) {
            // Set here as well as in start_items, because the signature line never gets that far
            // and its error message still needs the text.
            r.current_line = line;
            if (!signature) {
                int version = 0;
                // The first significant line must be the signature; comments and blank lines may
                // stand before it. It is matched as read, without the change to upper case that
                // records get.
                if (std::sscanf(line.GetString(), "Korvath geometry file V%d", &version) != 1)
                    fail("File must start with the file signature");
                signature = true;
                continue;
            }
            r.record(line);
        }
    } catch (const BAD_LINE& bad) {
        g_file_scale = saved_scale;
        report_error(159, reader_line_for_message(r).GetString(), bad.reason.GetString());
        return false;
    } catch (const KRV_EXCEPTION& e) {
        g_file_scale = saved_scale;
        report_error(159, reader_line_for_message(r).GetString(), e.message().GetString());
        return false;
    } catch (const std::runtime_error& e) {
        // The geometry code's internal errors on degenerate input end the line, not the program.
        g_file_scale = saved_scale;
        report_error(159, reader_line_for_message(r).GetString(), e.what());
        return false;
    } catch (...) {
        // Anything else, such as a failed allocation, goes on to the caller, but not before the
        // scale is restored.
        g_file_scale = saved_scale;
        throw;
    }
    g_file_scale = saved_scale;
    return true;
}

// File number i goes to the current layer plus i, so the order of the list decides the layers. The
// first failure ends the loop.
bool import_geometry_files(const std::vector<CString>& files) {
    bool ok = true;
    {
        BUSY_GUARD busy(1);
        for (size_t i = 0; i < files.size() && ok; ++i)
            ok = read_geometry_file(files[i], int(i));
        if (ok)
            show_done();
    }
    // Sent after a failure too, since earlier files or records may already have changed the
    // database. The inner block has ended by now, and the busy guard with it.
    if (g_db_services.notify_data_changed)
        g_db_services.notify_data_changed();
    return ok;
}
