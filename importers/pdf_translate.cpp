#include "importers/pdf_translate.h"

#include "database/db_lengths.h"
#include "database/import_take_back.h"
#include "foundation/file_helpers.h"
#include "foundation/geometry_types.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "gerber_nc_import/import_dispatch.h"
#include "importers/pdf/pdf_pages.h"
#include "platform/AtomicOutputFile.h"
#include "platform/input_files.h"
#include "polyops/even_odd_region.h"
#include "polyops/set_operations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Gerber coordinates: millimetres with five decimals, so whole numbers of 10 nm.
constexpr double k_units_per_mm = 1e5;

int32_t to_units(double mm) {
    const double v = std::llround(mm * k_units_per_mm);
    return int32_t(std::clamp(v, -2.0e9, 2.0e9));
}

// Stroke outlines. A stroke is the union of a rectangle along each segment, a piece at each
// turn for its join style and a piece at each open end for its cap style (PDF's rules); the
// thinnest line (width 0) counts as the 0.01 mm line it is drawn with.
constexpr double k_thinnest_line_mm = 0.01;

struct VEC {
    double x, y;
    VEC operator+(VEC o) const { return {x + o.x, y + o.y}; }
    VEC operator-(VEC o) const { return {x - o.x, y - o.y}; }
    VEC operator*(double k) const { return {x * k, y * k}; }
};

double dot(VEC a, VEC b) { return a.x * b.x + a.y * b.y; }
double cross(VEC a, VEC b) { return a.x * b.y - a.y * b.x; }
VEC left_normal(VEC d) { return {-d.y, d.x}; }

class STROKE_OUTLINE {
public:
    explicit STROKE_OUTLINE(const PDF_PAINT& paint)
        : paint_(paint), h_(std::max(paint.width, k_thinnest_line_mm) / 2) {}

    std::vector<EVEN_ODD_RING> rings() {
        for (size_t k = 0; k < paint_.paths.size(); ++k)
            subpath(paint_.paths[k], paint_.closed[k]);
        return std::move(rings_);
    }

private:
    // A ring of points in millimetres, counter-clockwise; rings of no area are left out.
    void add(std::initializer_list<VEC> points) { add(std::vector<VEC>(points)); }
    void add(std::vector<VEC> points) {
        double twice_area = 0;
        for (size_t i = 0; i < points.size(); ++i)
            twice_area += cross(points[i], points[(i + 1) % points.size()]);
        if (std::fabs(twice_area) < 1e-12)
            return;
        if (twice_area < 0)
            std::reverse(points.begin(), points.end());
        EVEN_ODD_RING ring;
        ring.reserve(points.size());
        for (const VEC& p : points)
            ring.emplace_back(to_units(p.x), to_units(p.y));
        rings_.push_back(std::move(ring));
    }

    // A circle of the half width, its chords within the curve tolerance.
    void disc(VEC c) {
        const double step = 2 * std::acos(std::max(0.0, 1 - k_pdf_curve_tolerance_mm / h_));
        const int n = std::clamp(int(std::ceil(2 * M_PI / std::max(step, 1e-3))), 8, 720);
        std::vector<VEC> points;
        points.reserve(n);
        for (int i = 0; i < n; ++i)
            points.push_back({c.x + h_ * std::cos(2 * M_PI * i / n),
                              c.y + h_ * std::sin(2 * M_PI * i / n)});
        add(std::move(points));
    }

    // The cap at end point p of a line leaving it in direction d (unit, pointing away).
    void cap(VEC p, VEC d, PDF_PAINT::Cap style) {
        const VEC n = left_normal(d) * h_;
        switch (style) {
        case PDF_PAINT::cap_round:
            disc(p);
            break;
        case PDF_PAINT::cap_square:
            add({p + n, p + n + d * h_, p - n + d * h_, p - n});
            break;
        case PDF_PAINT::cap_triangle:
            add({p + n, p + d * h_, p - n});
            break;
        case PDF_PAINT::cap_butt:
            break;
        }
    }

    // The join at v of a line arriving in direction d1 and leaving in direction d2 (units).
    void join(VEC v, VEC d1, VEC d2) {
        const double turn = cross(d1, d2), along = dot(d1, d2);
        if (std::fabs(turn) < 1e-12 && along > 0)
            return;
        if (paint_.join == PDF_PAINT::join_round) {
            disc(v);
            return;
        }
        // The outer side: right of a left turn, left of a right turn.
        const double side = turn > 0 ? -1 : 1;
        const VEC n1 = left_normal(d1) * (side * h_), n2 = left_normal(d2) * (side * h_);
        // Miter length over width is 1 / sin(half the angle between the lines).
        if (paint_.join == PDF_PAINT::join_miter && 1 + along > 1e-12 &&
            std::sqrt(2 / (1 + along)) <= paint_.miter_limit) {
            add({v, v + n1, v + (n1 + n2) * (1 / (1 + along)), v + n2});
            return;
        }
        add({v, v + n1, v + n2});
    }

    void subpath(const std::vector<std::pair<double, double>>& path, bool closed) {
        std::vector<VEC> p;
        p.reserve(path.size());
        for (const auto& [x, y] : path)
            if (p.empty() || std::hypot(x - p.back().x, y - p.back().y) > 1e-9)
                p.push_back({x, y});
        if (closed && p.size() > 1 && std::hypot(p[0].x - p.back().x, p[0].y - p.back().y) <= 1e-9)
            p.pop_back();
        if (p.empty())
            return;
        if (p.size() == 1) {
            // A dot: round caps draw a disc, square caps a square; butt caps draw nothing.
            if (!closed && paint_.start_cap == PDF_PAINT::cap_round)
                disc(p[0]);
            else if (!closed && paint_.start_cap == PDF_PAINT::cap_square)
                add({p[0] + VEC{-h_, -h_}, p[0] + VEC{h_, -h_}, p[0] + VEC{h_, h_},
                     p[0] + VEC{-h_, h_}});
            return;
        }
        const size_t segments = closed ? p.size() : p.size() - 1;
        std::vector<VEC> dir(segments);
        for (size_t i = 0; i < segments; ++i) {
            const VEC d = p[(i + 1) % p.size()] - p[i];
            dir[i] = d * (1 / std::hypot(d.x, d.y));
        }
        for (size_t i = 0; i < segments; ++i) {
            const VEC a = p[i], b = p[(i + 1) % p.size()], n = left_normal(dir[i]) * h_;
            add({a - n, b - n, b + n, a + n});
        }
        for (size_t i = closed ? 0 : 1; i < p.size() - (closed ? 0 : 1); ++i)
            join(p[i], dir[(i + segments - 1) % segments], dir[i % segments]);
        if (!closed) {
            cap(p[0], dir[0] * -1, paint_.start_cap);
            cap(p.back(), dir.back(), paint_.end_cap);
        }
    }

    const PDF_PAINT& paint_;
    const double h_;
    std::vector<EVEN_ODD_RING> rings_;
};

// Whether round-ended traces of the stroke's width draw exactly what the stroke covers: round
// caps where a subpath ends, round joins where it turns (or nothing ends or turns), and the
// thinnest line.
bool drawn_as_traces(const PDF_PAINT& paint) {
    if (paint.width <= 0)
        return true;
    for (size_t k = 0; k < paint.paths.size(); ++k) {
        const size_t points = paint.paths[k].size();
        const bool closed = paint.closed[k];
        const bool ends = !closed || points == 1;
        if (ends && (paint.start_cap != PDF_PAINT::cap_round ||
                     (points > 1 && paint.end_cap != PDF_PAINT::cap_round)))
            return false;
        if ((points > 2 || (closed && points > 1)) && paint.join != PDF_PAINT::join_round)
            return false;
    }
    return true;
}

// The area a paint covers: its fill rule's area, or its stroke's outline.
lPOLYGROUP* paint_area(const PDF_PAINT& paint) {
    if (paint.kind == PDF_PAINT::stroke)
        return nonzero_region(STROKE_OUTLINE(paint).rings());
    std::vector<EVEN_ODD_RING> rings;
    for (const auto& path : paint.paths) {
        EVEN_ODD_RING ring;
        ring.reserve(path.size());
        for (const auto& [x, y] : path)
            ring.emplace_back(to_units(x), to_units(y));
        rings.push_back(std::move(ring));
    }
    return paint.kind == PDF_PAINT::fill_even_odd ? even_odd_region(rings) : nonzero_region(rings);
}

// The box of a paint's points, widened by half a stroke's width (and its square or miter ends).
lRECT paint_box(const PDF_PAINT& paint) {
    lRECT box;
    for (const auto& path : paint.paths)
        for (const auto& [x, y] : path)
            box.include_point(to_units(x), to_units(y));
    if (paint.kind == PDF_PAINT::stroke && !box.is_inverted()) {
        // Square caps reach half a width diagonally; a miter join up to its limit.
        const double h = std::max(paint.width, k_thinnest_line_mm) / 2;
        double reach = M_SQRT2;
        if (paint.join == PDF_PAINT::join_miter)
            reach = std::clamp(paint.miter_limit, reach, 1e6);
        box.inflate(to_units(std::min(h * reach, 1000.0) + 0.001));
    }
    return box;
}

class PAGE_WRITER {
public:
    PAGE_WRITER(const PDF_PAGE& page, int number) : page_(page), number_(number) {}

    std::string run() {
        check_range();
        std::string body;
        bool clear = false;
        for (const PDF_PAINT& paint : page_.paints) {
            if (paint.clear != clear) {
                body += paint.clear ? "%LPC*%\n" : "%LPD*%\n";
                clear = paint.clear;
            }
            const CLIP_AREA* clip = clip_of(paint);
            if (clip) {
                lPOLYGROUP_CHAIN area(paint_area(paint));
                region(body, lPOLYGROUP_CHAIN(combine_groups(area.head, clip->area.head,
                                                             SET_INTERSECTION)));
            } else if (paint.kind != PDF_PAINT::stroke) {
                region(body, lPOLYGROUP_CHAIN(paint_area(paint)));
            } else if (drawn_as_traces(paint)) {
                stroke(body, paint);
            } else {
                region(body, lPOLYGROUP_CHAIN(paint_area(paint)));
            }
        }
        std::string out;
        out += format_string("G04 Page %d of a PDF file*\n", number_ + 1).GetString();
        out += "%FSLAX45Y45*%\n%MOMM*%\n";
        out += "%ADD10C,0.01000*%\n";
        for (const auto& [width, dcode] : apertures_)
            out += format_string("%%ADD%dC,%d.%05d*%%\n", dcode, width / 100000, width % 100000)
                       .GetString();
        out += body;
        out += "M02*\n";
        return out;
    }

private:
    // Every point and width within the coordinates the job can hold (a damaged or odd page may
    // place things kilometres away); otherwise the page cannot be translated.
    void check_range() const {
        const double limit = MAX_VALID_COORD / db_units_per(k_unit_mm);
        auto beyond = [limit](double v) { return !(std::fabs(v) <= limit); };
        std::vector<const PDF_PAINT*> all;
        for (const PDF_PAINT& paint : page_.paints)
            all.push_back(&paint);
        for (const PDF_CLIP& clip : page_.clips)
            all.push_back(&clip.shape);
        for (const PDF_PAINT* p : all) {
            const PDF_PAINT& paint = *p;
            bool out = beyond(paint.width);
            for (const auto& path : paint.paths)
                for (const auto& [x, y] : path)
                    out = out || beyond(x) || beyond(y);
            if (out)
                throw std::runtime_error(
                    ("a coordinate lies beyond the largest allowed value (" +
                     std::string(format_db_length(MAX_VALID_COORD).GetString()) + ")")
                        .c_str());
        }
    }

    void select(std::string& body, int dcode) {
        if (dcode == current_)
            return;
        body += format_string("D%d*\n", dcode).GetString();
        current_ = dcode;
    }
    void point(std::string& body, lPOINT p, int code) {
        body += format_string("X%dY%dD%02d*\n", p.x, p.y, code).GetString();
    }

    void stroke(std::string& body, const PDF_PAINT& paint) {
        const int32_t width = std::max(0, to_units(paint.width));
        auto [it, added] = apertures_.try_emplace(width, 11 + int(apertures_.size()));
        select(body, it->second);
        for (size_t k = 0; k < paint.paths.size(); ++k) {
            const auto& path = paint.paths[k];
            if (path.empty())
                continue;
            const lPOINT first(to_units(path[0].first), to_units(path[0].second));
            if (path.size() == 1) {
                point(body, first, 3);
                continue;
            }
            point(body, first, 2);
            for (size_t i = 1; i < path.size(); ++i)
                point(body, lPOINT(to_units(path[i].first), to_units(path[i].second)), 1);
            if (paint.closed[k])
                point(body, first, 1);
        }
    }

    // An area as outlines with their holes.
    void region(std::string& body, const lPOLYGROUP_CHAIN& areas) {
        if (areas.is_empty())
            return;
        select(body, 10);
        body += "G36*\n";
        for (const lPOLYGROUP* g = areas.head; g; g = g->next) {
            const lPOLY* outline = g->outline();
            if (!outline || outline->used == 0)
                continue;
            const lPOINT home = outline->vertex_point(0);
            contour(body, *outline, true);
            for (const lPOLY* h = g->holes(); h; h = h->next) {
                if (h->used == 0)
                    continue;
                contour(body, *h, false);
                point(body, home, 1);
            }
        }
        body += "G37*\n";
    }

    // A ring from its first vertex round to it again; the outline starts with a move, a hole
    // is reached by a cut-in from where the pen stands.
    void contour(std::string& body, const lPOLY& ring, bool move) {
        const lPOINT first = ring.vertex_point(0);
        point(body, first, move ? 2 : 1);
        for (int32_t i = ring.next_vertex_index(0); i > 0 && i < ring.used;
             i = ring.next_vertex_index(i))
            point(body, ring.vertex_point(i), 1);
        point(body, first, 1);
    }

    // The area a clip leaves visible: its own shape within every clip it was set in.
    struct CLIP_AREA {
        lPOLYGROUP_CHAIN area;
        lRECT rectangle; // the area when it is one upright rectangle (else inverted)
    };

    // The clip area a paint lies under; null when nothing clips it: no clip, only clips not
    // followed, or one upright rectangle holding all of the paint (a page-sized clip, say).
    const CLIP_AREA* clip_of(const PDF_PAINT& paint) {
        const int index = effective_clip(paint.clip);
        if (index < 0)
            return nullptr;
        const CLIP_AREA& clip = areas_.at(size_t(index));
        if (!clip.rectangle.is_inverted()) {
            const lRECT box = paint_box(paint);
            if (box.is_inverted() ||
                (box.xmin >= clip.rectangle.xmin && box.xmax <= clip.rectangle.xmax &&
                 box.ymin >= clip.rectangle.ymin && box.ymax <= clip.rectangle.ymax))
                return nullptr;
        }
        return &clip;
    }

    // The clip whose area stands for clip `index` (a clip not followed stands for its parent),
    // -1 for none; areas are worked out once, outermost first.
    int effective_clip(int index) {
        if (index < 0 || size_t(index) >= page_.clips.size())
            return -1;
        if (effective_.empty()) {
            effective_.assign(page_.clips.size(), -2);
            areas_.resize(page_.clips.size());
        }
        std::vector<int> open;
        for (int i = index; i >= 0 && effective_[size_t(i)] == -2; i = page_.clips[size_t(i)].parent) {
            // A parent set earlier has a smaller index; anything else is not a nesting.
            if (page_.clips[size_t(i)].parent >= i)
                throw std::runtime_error("the clip paths are not nested");
            open.push_back(i);
        }
        for (auto it = open.rbegin(); it != open.rend(); ++it) {
            const PDF_CLIP& clip = page_.clips[size_t(*it)];
            const int outer = clip.parent < 0 ? -1 : effective_[size_t(clip.parent)];
            if (!clip.followed) {
                effective_[size_t(*it)] = outer;
                continue;
            }
            CLIP_AREA& area = areas_[size_t(*it)];
            area.area = lPOLYGROUP_CHAIN(paint_area(clip.shape));
            if (outer >= 0)
                area.area = lPOLYGROUP_CHAIN(combine_groups(
                    area.area.head, areas_[size_t(outer)].area.head, SET_INTERSECTION));
            if (area.area.head && !area.area.head->next && area.area.head->is_axis_rectangle())
                area.rectangle = area.area.head->outline()->box;
            effective_[size_t(*it)] = *it;
        }
        return effective_[size_t(index)];
    }

    const PDF_PAGE& page_;
    const int number_;
    std::vector<int> effective_; // per clip: the clip standing for it, -1 none, -2 not yet known
    std::vector<CLIP_AREA> areas_;
    std::map<int32_t, int> apertures_; // width in units -> D code
    int current_ = 0;
};

CString not_drawn_text(const PDF_PAGE& page) {
    std::string text;
    auto item = [&](int count, const char* one, const char* many) {
        if (count <= 0)
            return;
        if (!text.empty())
            text += ", ";
        text += format_string("%d %s", count, count == 1 ? one : many).GetString();
    };
    item(page.images, "image", "images");
    item(page.shadings, "shading", "shadings");
    item(page.glyphs_without_outline, "glyph without an outline", "glyphs without outlines");
    item(page.stroked_text, "stroked text", "stroked texts");
    item(page.clips_not_followed, "clip by stroked text, an image or a soft mask (not applied)",
         "clips by stroked text, images or soft masks (not applied)");
    int dashed = 0;
    for (const PDF_PAINT& paint : page.paints)
        dashed += paint.dashed;
    item(dashed, "dashed line (drawn solid)", "dashed lines (drawn solid)");
    return CString(text.c_str());
}

} // namespace

namespace Farrow {

int PellamGetNumPagesPdf(const char* pdf_path, CString* error) {
    std::string message;
    const int pages = quillon_pdf_page_count(pdf_path, &message);
    if (pages < 0 && error)
        *error = message.c_str();
    return pages;
}

std::string pdf_page_gerber(const PDF_PAGE& page, int page_number, CString* not_drawn) {
    if (not_drawn)
        *not_drawn = not_drawn_text(page);
    return PAGE_WRITER(page, page_number).run();
}

bool PellamTranslatePdf(const char* pdf_path, const char* gerber_path, int page, CString* error,
                        CString* not_drawn) {
    PDF_PAGE drawing;
    std::string message;
    if (!quillon_pdf_read_page(pdf_path, page, &drawing, &message)) {
        if (error)
            *error = message.c_str();
        return false;
    }
    std::string gerber;
    try {
        gerber = pdf_page_gerber(drawing, page, not_drawn);
    } catch (const std::exception& e) {
        if (error)
            error->Format("page %d cannot be translated: %s", page + 1, e.what());
        return false;
    }
    if (!write_file_atomically(gerber_path, gerber.data(), gerber.size())) {
        if (error)
            *error = "the temporary file cannot be written";
        return false;
    }
    return true;
}

} // namespace Farrow

bool import_pdf(const CString& path, int layer) {
    remember_input_file(path);
    show_progress("Reading PDF file '%s'", path.GetString());
    struct ProgressEnd {
        bool on = true;
        void end() {
            if (on)
                show_progress(nullptr);
            on = false;
        }
        ~ProgressEnd() { end(); }
    } progress;
    CString error;
    const int pages = Farrow::PellamGetNumPagesPdf(path.GetString(), &error);
    if (pages <= 0) {
        show_error("Can't import PDF file '%s':\n%s", path.GetString(),
                   pages < 0 ? error.GetString() : "the file has no pages");
        return false;
    }
    // The pages are read one by one: one that fails takes the pages before it out again.
    IMPORT_SCOPE scope;
    if (!scope.saved())
        return false;
    std::string skipped, not_drawn;
    int read = 0;
    for (int page = 0; page < pages; ++page) {
        CString gerber = unique_temp_file_name("gbr");
        if (gerber.IsEmpty()) {
            show_error("Can't import PDF file '%s':\nno temporary file can be made",
                       path.GetString());
            return false;
        }
        CString page_error, page_not_drawn;
        if (!Farrow::PellamTranslatePdf(path.GetString(), gerber.GetString(), page, &page_error,
                                        &page_not_drawn)) {
            remove_temp_file(gerber);
            skipped += format_string("%s%d (%s)", skipped.empty() ? "" : ", ", page + 1,
                                     page_error.GetString())
                           .GetString();
            continue;
        }
        if (!page_not_drawn.IsEmpty())
            not_drawn += format_string("%spage %d: %s", not_drawn.empty() ? "" : "; ", page + 1,
                                       page_not_drawn.GetString())
                             .GetString();
        bool ok = false;
        try {
            ok = import_gerber_file(gerber, layer, nullptr, imported_layer_name(path).GetString());
        } catch (...) {
            remove_temp_file(gerber);
            throw;
        }
        remove_temp_file(gerber);
        if (!ok)
            return false;
        ++read;
    }
    if (read == 0) {
        show_error("Can't import PDF file '%s':\nno page could be translated: page %s",
                   path.GetString(), skipped.c_str());
        return false;
    }
    progress.end();
    if (!skipped.empty())
        show_warning_text(0, true,
                          "PDF file '%s': these pages could not be translated and were skipped: %s",
                          path.GetString(), skipped.c_str());
    if (!not_drawn.empty())
        show_warning_text(0, true, "PDF file '%s': not drawn by this program: %s", path.GetString(),
                          not_drawn.c_str());
    return scope.keep_if(true);
}
