#include "analyses/engines/raster_drc.h"

#include "analyses/engines/contour_drc.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/layer_types.h"
#include "foundation/exceptions.h"
#include "foundation/number_text.h"
#include "foundation/progress.h"
#include "foundation/units.h"
#include "view/ElementDrawing.h"
#include "view/MonoBitmap.h"
#include "view/RENDER_JOB.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <unordered_map>

bool render_layer_bytes(const std::vector<int>& layers, const lRECT& extent, double pixel_mils,
                        const lRECT* frame, unsigned char kinds, LAYER_IMAGE& image,
                        std::vector<uint8_t>& out) {
    const unsigned char saved = ELEMENT_DISPLAY_MASK;
    ELEMENT_DISPLAY_MASK = uint8_t((saved & ~(DISPLAY_PADS | DISPLAY_TRACES | DISPLAY_POLYGONS)) |
                                   kinds | DISPLAY_SELECTED | DISPLAY_UNSELECTED);
    // The gaps are measured to within a pixel: each pixel copper exactly when its centre is,
    // curved edges included.
    struct RESTORE {
        unsigned char mask;
        bool exact;
        ~RESTORE() {
            ELEMENT_DISPLAY_MASK = mask;
            g_exact_arcs = exact;
        }
    } restore{saved, g_exact_arcs};
    g_exact_arcs = true;
    lRECT area = extent;
    RENDER_JOB job(false, &area, pixel_mils, true, frame, nullptr, 256, true);
    if (!job.ready() || !job.render_layer_list(layers))
        return false;
    MonoBitmap& raster = job.raster();
    const int32_t w = raster.width(), h = raster.height();
    if (w < 3 || h < 3 || !raster.has_buffer())
        return false;
    if (image.w == 0) {
        image.w = w;
        image.h = h;
        image.pixel_mils = job.pixel_size();
        image.p = job.pixel_size() * g_db_units_per_mil;
        image.x0 = job.area().xmin;
        image.ytop = double(job.area().ymax);
    } else if (image.w != w || image.h != h) {
        return false;
    }
    const uint32_t row_bytes = uint32_t((w + 7) / 8);
    std::vector<uint8_t> bits(size_t(row_bytes) * size_t(h), 0);
    raster.copy_rows_out(bits.data(), bits.size(), row_bytes);
    out.assign(size_t(w) * size_t(h), 0);
    // The border stays clear (a negative layer fills the whole image).
    for (int32_t r = 1; r + 1 < h; ++r) {
        const uint8_t* row = bits.data() + size_t(r) * row_bytes;
        uint8_t* dst = out.data() + size_t(r) * size_t(w);
        for (int32_t c = 1; c + 1 < w; ++c)
            dst[c] = (row[c >> 3] >> (7 - (c & 7))) & 1;
    }
    return true;
}

namespace {

// For its span the Negative bit of a set of layers is off in their descriptors, so that the
// render job draws their data as drawn (it would otherwise turn a negative layer over itself);
// the bits come back when it ends, also on an exception.
class DrawnAsDrawn {
public:
    explicit DrawnAsDrawn(const std::vector<int>& layers) : layers_(layers) {
        for (int layer : layers_)
            layer_desc(layer).state &= uint8_t(~LAYER_NEGATIVE);
    }
    ~DrawnAsDrawn() {
        for (int layer : layers_)
            layer_desc(layer).state |= uint8_t(LAYER_NEGATIVE);
    }
    DrawnAsDrawn(const DrawnAsDrawn&) = delete;
    DrawnAsDrawn& operator=(const DrawnAsDrawn&) = delete;

private:
    const std::vector<int>& layers_;
};

// The copper of a board layer's layers rendered into the image (and its pads, when asked): a
// negative layer's copper is its drawn image turned over inside the clear border, the plane its
// data is cut from, and has no pads. False when nothing could be rendered.
bool render_board_copper(const std::vector<int>& members, const lRECT& extent, double pixel_mils,
                         const lRECT* frame, bool with_pads, LAYER_IMAGE& im) {
    std::vector<int> positive, negative;
    for (int layer : members)
        (is_layer_negative(layer) ? negative : positive).push_back(layer);
    const unsigned char all = DISPLAY_PADS | DISPLAY_TRACES | DISPLAY_POLYGONS;
    bool any = false;
    if (!positive.empty() &&
        render_layer_bytes(positive, extent, pixel_mils, frame, all, im, im.copper)) {
        any = true;
        if (!with_pads ||
            !render_layer_bytes(positive, extent, pixel_mils, frame, DISPLAY_PADS, im, im.pad))
            im.pad.assign(im.copper.size(), 0);
    }
    std::vector<uint8_t> drawn;
    bool drew_negative = false;
    if (!negative.empty()) {
        const DrawnAsDrawn as_drawn(negative);
        drew_negative = render_layer_bytes(negative, extent, pixel_mils, frame, all, im, drawn);
    }
    if (drew_negative) {
        if (!any) {
            im.copper.assign(drawn.size(), 0);
            im.pad.assign(drawn.size(), 0);
        }
        for (int32_t r = 1; r + 1 < im.h; ++r)
            for (int32_t c = 1; c + 1 < im.w; ++c) {
                const size_t at = size_t(r) * size_t(im.w) + size_t(c);
                im.copper[at] = uint8_t(im.copper[at] | (drawn[at] ? 0 : 1));
            }
        any = true;
    }
    return any;
}

// 8-connected areas of the copper pixels: label per pixel (0 none), numbered from 1.
std::vector<int32_t> label_areas(const LAYER_IMAGE& im, int32_t& count) {
    std::vector<int32_t> label(im.copper.size(), 0);
    std::vector<int32_t> parent(1, 0);
    auto find = [&](int32_t i) {
        while (parent[size_t(i)] != i)
            i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
        return i;
    };
    auto unite = [&](int32_t x, int32_t y) {
        const int32_t a = find(x), b = find(y);
        if (a != b)
            parent[size_t(std::max(a, b))] = std::min(a, b);
    };
    // The neighbours already labelled: left, up-left, up, up-right. Any two of them that touch
    // were joined when the later of them was labelled (up touches the other three; left and
    // up-left touch), so only up-right against left or up-left can still be apart, and a pixel
    // below copper takes its label without a look-up (most of a plane's pixels).
    const size_t w = size_t(im.w);
    for (int32_t r = 0; r < im.h; ++r)
        for (int32_t c = 0; c < im.w; ++c) {
            const size_t at = size_t(r) * w + size_t(c);
            if (!im.copper[at])
                continue;
            const int32_t up = r > 0 ? label[at - w] : 0;
            int32_t found = up;
            if (!found) {
                const int32_t left = c > 0 ? label[at - 1] : 0;
                const int32_t up_left = r > 0 && c > 0 ? label[at - w - 1] : 0;
                const int32_t up_right = r > 0 && c + 1 < im.w ? label[at - w + 1] : 0;
                const int32_t before = left ? left : up_left;
                found = before ? before : up_right;
                if (before && up_right)
                    unite(before, up_right);
            }
            if (!found) {
                found = int32_t(parent.size());
                parent.push_back(found);
            }
            label[at] = found;
        }
    std::vector<int32_t> number(parent.size(), 0);
    count = 0;
    for (size_t i = 1; i < parent.size(); ++i) {
        const int32_t root = find(int32_t(i));
        if (!number[size_t(root)])
            number[size_t(root)] = ++count;
        number[i] = number[size_t(root)];
    }
    for (int32_t& l : label)
        l = number[size_t(l)];
    return label;
}

struct OFFSET {
    int32_t dx, dy, d2;
};

// The offsets within the radius (pixels), nearest first; half: only the half plane that visits
// each pair of pixels once.
std::vector<OFFSET> disc_offsets(int32_t radius, bool half) {
    std::vector<OFFSET> out;
    for (int32_t dy = -radius; dy <= radius; ++dy)
        for (int32_t dx = -radius; dx <= radius; ++dx) {
            const int32_t d2 = dx * dx + dy * dy;
            if (d2 == 0 || d2 > radius * radius)
                continue;
            if (half && (dy < 0 || (dy == 0 && dx < 0)))
                continue;
            out.push_back({dx, dy, d2});
        }
    std::sort(out.begin(), out.end(), [](const OFFSET& a, const OFFSET& b) { return a.d2 < b.d2; });
    return out;
}

struct PLACE {
    int32_t d2 = 0;
    int32_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
};

// Adds the place p to a key's list, or keeps the nearer of p and a place of the list within the
// merge radius of it.
void add_place(std::vector<PLACE>& list, const PLACE& p, double merge2) {
    const double mc = (p.c1 + p.c2) / 2.0, mr = (p.r1 + p.r2) / 2.0;
    for (PLACE& pl : list) {
        const double dc = (pl.c1 + pl.c2) / 2.0 - mc, dr = (pl.r1 + pl.r2) / 2.0 - mr;
        if (dc * dc + dr * dr < merge2) {
            if (p.d2 < pl.d2)
                pl = p;
            return;
        }
    }
    list.push_back(p);
}

// The places of each key (a pair of areas, or one area), nearest first: the search kept the first
// place met within the merge radius, and a closer place of the same key makes those near it go.
template <class MAP>
std::vector<std::pair<typename MAP::key_type, PLACE>> nearest_places(const MAP& places,
                                                                     double merge2) {
    using KEY = typename MAP::key_type;
    std::vector<std::pair<KEY, PLACE>> sorted;
    for (const auto& [key, list] : places)
        for (const PLACE& pl : list)
            sorted.emplace_back(key, pl);
    std::sort(sorted.begin(), sorted.end(), [](const auto& x, const auto& y) {
        return x.second.d2 != y.second.d2 ? x.second.d2 < y.second.d2 : x.first < y.first;
    });
    std::map<KEY, std::vector<PLACE>> kept;
    std::vector<std::pair<KEY, PLACE>> out;
    for (const auto& [key, pl] : sorted) {
        std::vector<PLACE>& list = kept[key];
        bool near = false;
        for (const PLACE& k : list) {
            const double dc = (k.c1 + k.c2 - pl.c1 - pl.c2) / 2.0,
                         dr = (k.r1 + k.r2 - pl.r1 - pl.r2) / 2.0;
            near = near || dc * dc + dr * dr < merge2;
        }
        if (near)
            continue;
        list.push_back(pl);
        out.emplace_back(key, pl);
    }
    return out;
}

int32_t gap_code(const LAYER_IMAGE& im, size_t a, size_t b) {
    const bool pa = im.pad[a] != 0, pb = im.pad[b] != 0;
    return pa && pb ? k_drc_pad_pad : (pa || pb) ? k_drc_trace_pad : k_drc_trace_trace;
}

void layer_gaps(int board_layer, const LAYER_IMAGE& im, const std::vector<int32_t>& label,
                int32_t limit, const DRC_PARAMETERS* spacing, std::vector<RASTER_GAP>& out) {
    const int32_t w = im.w, h = im.h;
    const int32_t radius = int32_t(std::ceil(double(limit) / im.p)) + 1;
    const std::vector<OFFSET> offsets = disc_offsets(radius, true);
    // With rules per kind: the squared centre distance (pixels) each kind's gap must stay
    // below, gap = (centre - 1) pixel < rule; a kind that is off takes nothing.
    double below_d2[4] = {0, 0, 0, 0};
    bool per_kind = false;
    if (spacing) {
        for (const int32_t code : {k_drc_trace_trace, k_drc_pad_pad, k_drc_trace_pad}) {
            const int32_t rule = drc_spacing_rule(*spacing, code);
            below_d2[code] = rule > 0 ? std::pow(double(rule) / im.p + 1.0, 2) : 0;
            per_kind |= rule != limit;
        }
    }
    // Boundary pixels: copper with a 4-neighbour off the copper.
    std::vector<uint8_t> edge(im.copper.size(), 0);
    for (int32_t r = 1; r + 1 < h; ++r)
        for (int32_t c = 1; c + 1 < w; ++c) {
            const size_t at = size_t(r) * size_t(w) + size_t(c);
            if (im.copper[at] && (!im.copper[at - 1] || !im.copper[at + 1] ||
                                  !im.copper[at - size_t(w)] || !im.copper[at + size_t(w)]))
                edge[at] = 1;
        }
    const double merge2 = std::pow(20.0 * g_db_units_per_mil / im.p, 2);
    // Places per pair of areas (key: smaller label << 32 | larger).
    std::unordered_map<uint64_t, std::vector<PLACE>> places;
    for (int32_t r = 1; r + 1 < h; ++r) {
        for (int32_t c = 1; c + 1 < w; ++c) {
            const size_t at = size_t(r) * size_t(w) + size_t(c);
            if (!edge[at])
                continue;
            const int32_t a = label[at];
            for (const OFFSET& o : offsets) {
                const int32_t cc = c + o.dx, rr = r + o.dy;
                if (cc < 0 || rr < 0 || cc >= w || rr >= h)
                    continue;
                const size_t bt = size_t(rr) * size_t(w) + size_t(cc);
                if (!edge[bt] || label[bt] == a)
                    continue;
                if (per_kind && !(double(o.d2) < below_d2[gap_code(im, at, bt)]))
                    continue;
                const int32_t b = label[bt];
                const uint64_t key =
                    (uint64_t(uint32_t(std::min(a, b))) << 32) | uint32_t(std::max(a, b));
                add_place(places[key], {o.d2, c, r, cc, rr}, merge2);
            }
        }
        if ((r & 63) == 0)
            throw_if_user_abort();
    }
    for (const auto& [key, pl] : nearest_places(places, merge2)) {
        const double centre = std::sqrt(double(pl.d2));
        const double gap = (centre - 1.0) * im.p;
        if (gap >= limit)
            continue;
        // The facing pixel edges: half a pixel from each centre toward the other.
        const double x1 = im.cx(pl.c1), y1 = im.cy(pl.r1), x2 = im.cx(pl.c2), y2 = im.cy(pl.r2);
        const double ux = (x2 - x1) / (centre * im.p), uy = (y2 - y1) / (centre * im.p);
        RASTER_GAP g;
        g.board_layer = board_layer;
        g.distance = gap;
        g.points.p1 = lPOINT(round_to_int(x1 + ux * im.p / 2), round_to_int(y1 + uy * im.p / 2));
        g.points.p2 = lPOINT(round_to_int(x2 - ux * im.p / 2), round_to_int(y2 - uy * im.p / 2));
        g.code = gap_code(im, size_t(pl.r1) * size_t(w) + size_t(pl.c1),
                          size_t(pl.r2) * size_t(w) + size_t(pl.c2));
        out.push_back(g);
    }
}

// The necks of one board layer's areas narrower than the limit. A place of too narrow copper
// is a pair of boundary pixels of one area that face each other across it: the straight line
// between them runs through copper, each pixel's outward normal (the copper's gradient over a
// 5 x 5 window) points away from the other within 45 degrees, the normals are opposed, and the
// disc with the two on its diameter lies in copper (no chord of a rounded end). Its
// width is the pixels' centre distance plus one pixel (the copper edges lie within half a
// pixel of the pixel boundaries). Only the boundary pixels from which a ray along the inward
// normal leaves the copper within one and a half times the limit are searched.
void layer_widths(int board_layer, const LAYER_IMAGE& im, const std::vector<int32_t>& label,
                  int32_t limit, std::vector<RASTER_WIDTH>& out) {
    const int32_t w = im.w, h = im.h;
    const double reach = 1.5 * double(limit) / im.p + 1; // pixels
    auto at = [w](int32_t c, int32_t r) { return size_t(r) * size_t(w) + size_t(c); };
    auto copper = [&](int32_t c, int32_t r) {
        return c >= 0 && r >= 0 && c < w && r < h && im.copper[at(c, r)] != 0;
    };
    // Outward normal of a boundary pixel (x right, y down in pixel rows).
    auto normal = [&](int32_t c, int32_t r, double& nx, double& ny) {
        double gx = 0, gy = 0;
        for (int32_t dy = -2; dy <= 2; ++dy)
            for (int32_t dx = -2; dx <= 2; ++dx)
                if ((dx || dy) && !copper(c + dx, r + dy)) {
                    const double d2 = dx * dx + dy * dy;
                    gx += dx / d2;
                    gy += dy / d2;
                }
        const double len = std::hypot(gx, gy);
        if (len == 0)
            return false;
        nx = gx / len;
        ny = gy / len;
        return true;
    };
    const int32_t radius = int32_t(std::ceil(double(limit) / im.p)) + 1;
    const std::vector<OFFSET> offsets = disc_offsets(radius, false);
    constexpr double k_cos45 = 0.70710678;
    const double merge2 = std::pow(20.0 * g_db_units_per_mil / im.p, 2);
    std::unordered_map<int32_t, std::vector<PLACE>> places; // per area
    for (int32_t r = 1; r + 1 < h; ++r) {
        for (int32_t c = 1; c + 1 < w; ++c) {
            const size_t i = at(c, r);
            if (!im.copper[i] || (im.copper[i - 1] && im.copper[i + 1] &&
                                  im.copper[i - size_t(w)] && im.copper[i + size_t(w)]))
                continue; // not on the boundary
            double ax = 0, ay = 0;
            if (!normal(c, r, ax, ay))
                continue;
            bool leaves = false;
            for (double t = 0.5; t <= reach && !leaves; t += 0.5)
                leaves =
                    !copper(int32_t(std::lround(c - t * ax)), int32_t(std::lround(r - t * ay)));
            if (!leaves)
                continue; // wide copper under this pixel
            for (const OFFSET& o : offsets) {
                const double len = std::sqrt(double(o.d2));
                // Into the copper from A, within 45 degrees of its inward normal.
                if (-(o.dx * ax + o.dy * ay) < k_cos45 * len)
                    continue;
                const int32_t cc = c + o.dx, rr = r + o.dy;
                if (!copper(cc, rr) || label[at(cc, rr)] != label[i])
                    continue;
                const size_t j = at(cc, rr);
                if (im.copper[j - 1] && im.copper[j + 1] && im.copper[j - size_t(w)] &&
                    im.copper[j + size_t(w)])
                    continue;
                double bx = 0, by = 0;
                if (!normal(cc, rr, bx, by) || (o.dx * bx + o.dy * by) < k_cos45 * len ||
                    ax * bx + ay * by > -0.5)
                    continue;
                // The line between them through copper.
                const int32_t steps = int32_t(std::ceil(len * 2));
                bool through = true;
                for (int32_t k = 1; k < steps && through; ++k) {
                    const double t = double(k) / steps;
                    through = copper(int32_t(std::lround(c + t * o.dx)),
                                     int32_t(std::lround(r + t * o.dy)));
                }
                if (!through)
                    continue;
                // The disc on the two as its diameter lies in copper: they span the copper's
                // width there, not a chord of a rounded end or corner, whose middle lies
                // nearer the edge than half the chord.
                const double mc = c + o.dx / 2.0, mr = r + o.dy / 2.0, half = len / 2;
                bool inscribed = true;
                for (int32_t qr = int32_t(std::floor(mr - half));
                     qr <= int32_t(std::ceil(mr + half)) && inscribed; ++qr)
                    for (int32_t qc = int32_t(std::floor(mc - half));
                         qc <= int32_t(std::ceil(mc + half)); ++qc) {
                        const double dc = qc - mc, dr = qr - mr;
                        if (dc * dc + dr * dr < half * half - 1e-9 && !copper(qc, qr)) {
                            inscribed = false;
                            break;
                        }
                    }
                if (!inscribed)
                    continue;
                const double width = (len + 1.0) * im.p;
                if (width < limit) {
                    add_place(places[label[i]], {o.d2, c, r, cc, rr}, merge2);
                }
                break; // the nearest facing pixel is A's width
            }
        }
        if ((r & 63) == 0)
            throw_if_user_abort();
    }
    for (const auto& [area, pl] : nearest_places(places, merge2)) {
        const double centre = std::sqrt(double(pl.d2));
        // The copper's edges: half a pixel beyond each centre, away from the other.
        const double x1 = im.cx(pl.c1), y1 = im.cy(pl.r1), x2 = im.cx(pl.c2), y2 = im.cy(pl.r2);
        const double ux = (x2 - x1) / (centre * im.p), uy = (y2 - y1) / (centre * im.p);
        RASTER_WIDTH found;
        found.board_layer = board_layer;
        found.area = area;
        found.distance = (centre + 1.0) * im.p;
        found.points.p1 =
            lPOINT(round_to_int(x1 - ux * im.p / 2), round_to_int(y1 - uy * im.p / 2));
        found.points.p2 =
            lPOINT(round_to_int(x2 + ux * im.p / 2), round_to_int(y2 + uy * im.p / 2));
        out.push_back(found);
    }
}

void layer_rings(const DRC_PARAMETERS& rules, int board_layer, int type, const LAYER_IMAGE& im,
                 const std::vector<int32_t>& label, const std::vector<DRC_HOLE>& holes,
                 std::vector<CDRCViolation>& out) {
    const bool outer = type == k_lt_cpu || type == k_lt_cpl;
    const bool plane = is_in_type_family(k_lt_pw1, type) || is_in_type_family(k_lt_gd1, type);
    const int32_t largest =
        std::max({rules.drill_outer, rules.drill_other, rules.drill_plane, rules.drill_thermal, 0});
    std::map<int32_t, int> holes_per_area;
    std::vector<std::pair<const DRC_HOLE*, int32_t>> found;
    for (const DRC_HOLE& hole : holes) {
        const int32_t c = int32_t(std::floor((hole.centre.x - im.x0) / im.p));
        const int32_t r = int32_t(std::floor((im.ytop - hole.centre.y) / im.p));
        if (c < 0 || r < 0 || c >= im.w || r >= im.h)
            continue;
        const int32_t l = label[size_t(r) * size_t(im.w) + size_t(c)];
        found.emplace_back(&hole, l);
        if (l)
            ++holes_per_area[l];
    }
    for (const auto& [hole, l] : found) {
        CDRCViolation v;
        v.board_layer = board_layer;
        v.x1 = v.x2 = hole->centre.x;
        v.y1 = v.y2 = hole->centre.y;
        if (!l) {
            if (!outer)
                continue;
            v.code = k_drc_ring_no_pad;
            v.x2 = hole->centre.x + hole->radius;
            out.push_back(v);
            continue;
        }
        int32_t rule = rules.drill_other, code = k_drc_ring;
        if (outer) {
            rule = rules.drill_outer;
            code = k_drc_ring_outer;
        } else if (plane) {
            const bool thermal = holes_per_area[l] > 1;
            rule = thermal ? rules.drill_thermal : rules.drill_plane;
            code = thermal ? k_drc_ring_thermal : k_drc_ring_plane;
        }
        // The nearest pixel off the copper from the centre's pixel.
        const int32_t c = int32_t(std::floor((hole->centre.x - im.x0) / im.p));
        const int32_t r = int32_t(std::floor((im.ytop - hole->centre.y) / im.p));
        const int32_t radius = int32_t(std::ceil(double(hole->radius + largest) / im.p)) + 2;
        double nearest = radius;
        for (const OFFSET& o : disc_offsets(radius, false)) {
            const int32_t cc = c + o.dx, rr = r + o.dy;
            if (cc < 0 || rr < 0 || cc >= im.w || rr >= im.h ||
                !im.copper[size_t(rr) * size_t(im.w) + size_t(cc)]) {
                nearest = std::sqrt(double(o.d2));
                break;
            }
        }
        const double ring = (nearest - 0.5) * im.p - hole->radius;
        if (ring >= rule)
            continue;
        v.code = code;
        v.distance = std::max(0, round_to_int(ring));
        out.push_back(v);
    }
}

} // namespace

std::vector<RASTER_GAP> raster_area_gaps(const LAYER_CHOOSER_BASE& layers, int32_t limit,
                                         double pixel_mils, const lRECT* frame, double* pixel_used,
                                         CString* note, const DRC_PARAMETERS* rings,
                                         std::vector<CDRCViolation>* ring_out,
                                         const DRC_PARAMETERS* spacing) {
    std::vector<RASTER_GAP> out;
    const std::map<int, std::vector<int>> board_layers = drc_board_layers(layers);
    const std::vector<DRC_HOLE> holes =
        rings && ring_out ? drc_drill_holes(layers) : std::vector<DRC_HOLE>();
    for (const auto& [board_layer, members] : board_layers) {
        progress_set_prefix("Checking board layer %d", board_layer);
        lRECT extent = layers_extent(members);
        if (extent.is_inverted())
            continue;
        LAYER_IMAGE im;
        if (!render_board_copper(members, extent, pixel_mils, frame, true, im))
            continue;
        throw_if_user_abort();
        if (pixel_used)
            *pixel_used = im.pixel_mils;
        if (note && im.pixel_mils > pixel_mils * 1.0001)
            *note += format_cstring("%sboard layer %d rendered at %.4g mil pixels (image limit)",
                                    note->IsEmpty() ? "" : "; ", board_layer, im.pixel_mils);
        int32_t count = 0;
        const std::vector<int32_t> label = label_areas(im, count);
        if (limit > 0 && count >= 2)
            layer_gaps(board_layer, im, label, limit, spacing, out);
        if (!holes.empty())
            layer_rings(*rings, board_layer, layer_desc(members.front()).type, im, label, holes,
                        *ring_out);
    }
    progress_set_prefix("%s", "");
    return out;
}

std::vector<RASTER_WIDTH> raster_area_widths(const LAYER_CHOOSER_BASE& layers, int32_t limit,
                                             double pixel_mils, const lRECT* frame,
                                             double* pixel_used) {
    std::vector<RASTER_WIDTH> out;
    if (limit <= 0)
        return out;
    const std::map<int, std::vector<int>> board_layers = drc_board_layers(layers);
    for (const auto& [board_layer, members] : board_layers) {
        progress_set_prefix("Checking widths in board layer %d", board_layer);
        const lRECT extent = layers_extent(members);
        if (extent.is_inverted())
            continue;
        LAYER_IMAGE im;
        if (!render_board_copper(members, extent, pixel_mils, frame, false, im))
            continue;
        throw_if_user_abort();
        if (pixel_used)
            *pixel_used = im.pixel_mils;
        int32_t count = 0;
        const std::vector<int32_t> label = label_areas(im, count);
        if (count > 0)
            layer_widths(board_layer, im, label, limit, out);
    }
    progress_set_prefix("%s", "");
    return out;
}

int run_raster_engine(const DRC_PARAMETERS& rules, const LAYER_CHOOSER_BASE& layers,
                      double pixel_mils, std::vector<CDRCViolation>& out, const lRECT* frame,
                      CString* note) {
    const int32_t limit = drc_largest_spacing_rule(rules);
    std::vector<CDRCViolation> rings;
    const bool ring_check = (rules.options & k_drc_opt_annular_ring) != 0;
    const std::vector<RASTER_GAP> gaps =
        raster_area_gaps(layers, limit, pixel_mils, frame, nullptr, note,
                         ring_check ? &rules : nullptr, ring_check ? &rings : nullptr, &rules);
    const size_t before = out.size();
    for (const RASTER_GAP& g : gaps) {
        const int32_t rule = drc_spacing_rule(rules, g.code);
        if (rule <= 0 || g.distance >= rule)
            continue;
        out.push_back(drc_gap_violation(g.points, std::max(0, round_to_int(g.distance)),
                                        g.board_layer, g.code));
    }
    out.insert(out.end(), rings.begin(), rings.end());
    std::stable_sort(out.begin() + std::ptrdiff_t(before), out.end(),
                     [](const CDRCViolation& a, const CDRCViolation& b) {
                         return a.board_layer < b.board_layer;
                     });
    if (rules.max_errors > 0 && out.size() - before > size_t(rules.max_errors))
        out.resize(before + size_t(rules.max_errors));
    return int(out.size() - before);
}
