// MuPDF's drawing device turned into plain paths. MuPDF reports its errors with setjmp and
// longjmp (fz_try): the functions that hold fz_try keep only plain locals, and the device's
// callbacks never let a C++ exception out (they note the failure and stop collecting).

#include "importers/pdf/pdf_pages.h"

extern "C" {
#include <mupdf/fitz.h>
}

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr double k_mm_per_point = 25.4 / 72.0;

// The clips in force, innermost last (indices into PDF_PAGE::clips), and the depth of soft-mask
// definitions being run (what they paint is the mask, not the page).
struct CLIP_STATE {
    std::vector<int> stack;
    int mask_depth = 0;
};

struct COLLECTOR {
    fz_device base; // must stay first: MuPDF hands the device pointer back
    PDF_PAGE* page;
    CLIP_STATE* clips; // owned by the caller (the device's memory holds plain data only)
    fz_rect bounds;
    bool failed;
};

int current_clip(const COLLECTOR& c) {
    return c.clips->stack.empty() ? -1 : c.clips->stack.back();
}

// Point of page space (points, y down from the page's top) in millimetres, y up.
std::pair<double, double> to_mm(const COLLECTOR& c, fz_point p) {
    return {(p.x - c.bounds.x0) * k_mm_per_point, (c.bounds.y1 - p.y) * k_mm_per_point};
}

struct WALK {
    COLLECTOR* c;
    PDF_PAINT* paint;
    fz_matrix ctm;
    fz_point current;
    fz_point start;
    bool open; // a subpath is being collected
    double tolerance_pt;
};

void add_point(WALK& w, fz_point p) {
    w.paint->paths.back().push_back(to_mm(*w.c, fz_transform_point(p, w.ctm)));
}

void walk_moveto(fz_context*, void* arg, float x, float y) {
    WALK& w = *static_cast<WALK*>(arg);
    if (w.c->failed)
        return;
    try {
        w.paint->paths.emplace_back();
        w.paint->closed.push_back(false);
        w.current = w.start = {x, y};
        w.open = true;
        add_point(w, w.current);
    } catch (...) {
        w.c->failed = true;
    }
}

void walk_lineto(fz_context*, void* arg, float x, float y) {
    WALK& w = *static_cast<WALK*>(arg);
    if (w.c->failed || !w.open)
        return;
    try {
        w.current = {x, y};
        add_point(w, w.current);
    } catch (...) {
        w.c->failed = true;
    }
}

void walk_curveto(fz_context*, void* arg, float x1, float y1, float x2, float y2, float x3,
                  float y3) {
    WALK& w = *static_cast<WALK*>(arg);
    if (w.c->failed || !w.open)
        return;
    try {
        // The curve in page space (an affine map keeps it a Bezier curve), cut into enough
        // chords that none strays more than the tolerance from it.
        const fz_point p0 = fz_transform_point(w.current, w.ctm);
        const fz_point p1 = fz_transform_point(fz_make_point(x1, y1), w.ctm);
        const fz_point p2 = fz_transform_point(fz_make_point(x2, y2), w.ctm);
        const fz_point p3 = fz_transform_point(fz_make_point(x3, y3), w.ctm);
        const double dx =
            std::max(std::fabs(p0.x - 2 * p1.x + p2.x), std::fabs(p1.x - 2 * p2.x + p3.x));
        const double dy =
            std::max(std::fabs(p0.y - 2 * p1.y + p2.y), std::fabs(p1.y - 2 * p2.y + p3.y));
        const double d = std::hypot(dx, dy);
        int n = int(std::ceil(std::sqrt(0.75 * d / w.tolerance_pt)));
        n = std::clamp(n, 1, 1000);
        for (int i = 1; i <= n; ++i) {
            const double t = double(i) / n, u = 1 - t;
            const double a = u * u * u, b = 3 * u * u * t, cc = 3 * u * t * t, e = t * t * t;
            const fz_point q = fz_make_point(float(a * p0.x + b * p1.x + cc * p2.x + e * p3.x),
                                             float(a * p0.y + b * p1.y + cc * p2.y + e * p3.y));
            w.paint->paths.back().push_back(to_mm(*w.c, q));
        }
        w.current = {x3, y3};
    } catch (...) {
        w.c->failed = true;
    }
}

void walk_closepath(fz_context*, void* arg) {
    WALK& w = *static_cast<WALK*>(arg);
    if (w.c->failed || !w.open)
        return;
    w.paint->closed.back() = true;
    // A following drawing operator starts from the subpath's start.
    w.current = w.start;
    w.open = false;
}

const fz_path_walker k_walker = {walk_moveto, walk_lineto, walk_curveto, walk_closepath,
                                 nullptr,     nullptr,     nullptr,      nullptr};

// White in any of the usual colour spaces.
bool is_white(fz_context* ctx, fz_colorspace* cs, const float* color) {
    if (!cs || !color)
        return false;
    const int n = fz_colorspace_n(ctx, cs);
    if (fz_colorspace_is_cmyk(ctx, cs)) {
        for (int i = 0; i < n; ++i)
            if (color[i] > 0.01f)
                return false;
        return true;
    }
    if (n != 1 && n != 3)
        return false;
    for (int i = 0; i < n; ++i)
        if (color[i] < 0.99f)
            return false;
    return true;
}

// The path's subpaths added to `paint`.
void walk_into(fz_context* ctx, COLLECTOR& c, const fz_path* path, fz_matrix ctm,
               PDF_PAINT& paint) {
    WALK w{&c, &paint, ctm, {0, 0}, {0, 0}, false, k_pdf_curve_tolerance_mm / k_mm_per_point};
    fz_walk_path(ctx, path, &k_walker, &w);
}

PDF_PAINT::Cap cap_of(fz_linecap cap) {
    switch (cap) {
    case FZ_LINECAP_BUTT:
        return PDF_PAINT::cap_butt;
    case FZ_LINECAP_SQUARE:
        return PDF_PAINT::cap_square;
    case FZ_LINECAP_TRIANGLE:
        return PDF_PAINT::cap_triangle;
    default:
        return PDF_PAINT::cap_round;
    }
}

// A paint's stroke style from MuPDF's stroke state under the matrix.
void set_stroke(PDF_PAINT& paint, const fz_stroke_state* stroke, fz_matrix ctm) {
    paint.kind = PDF_PAINT::stroke;
    if (!stroke)
        return;
    const double scale = std::sqrt(std::fabs(double(ctm.a) * ctm.d - double(ctm.b) * ctm.c));
    paint.width = stroke->linewidth * scale * k_mm_per_point;
    paint.dashed = stroke->dash_len > 0;
    paint.start_cap = cap_of(stroke->start_cap);
    paint.end_cap = cap_of(stroke->end_cap);
    paint.join = stroke->linejoin == FZ_LINEJOIN_ROUND   ? PDF_PAINT::join_round
                 : stroke->linejoin == FZ_LINEJOIN_BEVEL ? PDF_PAINT::join_bevel
                                                         : PDF_PAINT::join_miter;
    paint.miter_limit = stroke->miterlimit;
}

// A new paint of the page, under the clip in force; null when nothing is collected (inside a
// soft mask's definition, or after a failure).
PDF_PAINT* new_paint(COLLECTOR& c) {
    if (c.failed || c.clips->mask_depth > 0)
        return nullptr;
    try {
        c.page->paints.emplace_back();
        c.page->paints.back().clip = current_clip(c);
        return &c.page->paints.back();
    } catch (...) {
        c.failed = true;
        return nullptr;
    }
}

// Drops the page's last paint when it holds no path.
void drop_if_empty(COLLECTOR& c) {
    if (!c.page->paints.empty() && c.page->paints.back().paths.empty())
        c.page->paints.pop_back();
}

// A new clip within the one in force, made current; null when nothing can be collected (the
// clip is still pushed, as an empty one, so that its pop matches).
PDF_CLIP* push_clip(COLLECTOR& c, bool followed) {
    try {
        c.clips->stack.reserve(c.clips->stack.size() + 1);
        c.page->clips.emplace_back();
        PDF_CLIP& clip = c.page->clips.back();
        clip.parent = current_clip(c);
        clip.followed = followed;
        if (!followed)
            ++c.page->clips_not_followed;
        c.clips->stack.push_back(int(c.page->clips.size()) - 1);
        return &clip;
    } catch (...) {
        c.failed = true;
        return nullptr;
    }
}

void collect_path(fz_context* ctx, COLLECTOR& c, const fz_path* path, PDF_PAINT::Kind kind,
                  fz_matrix ctm, bool clear) {
    PDF_PAINT* paint = new_paint(c);
    if (!paint)
        return;
    paint->kind = kind;
    paint->clear = clear;
    walk_into(ctx, c, path, ctm, *paint);
    drop_if_empty(c);
}

void dev_fill_path(fz_context* ctx, fz_device* dev, const fz_path* path, int even_odd,
                   fz_matrix ctm, fz_colorspace* cs, const float* color, float, fz_color_params) {
    COLLECTOR& c = *reinterpret_cast<COLLECTOR*>(dev);
    collect_path(ctx, c, path, even_odd ? PDF_PAINT::fill_even_odd : PDF_PAINT::fill_nonzero, ctm,
                 is_white(ctx, cs, color));
}

void dev_stroke_path(fz_context* ctx, fz_device* dev, const fz_path* path,
                     const fz_stroke_state* stroke, fz_matrix ctm, fz_colorspace* cs,
                     const float* color, float, fz_color_params) {
    COLLECTOR& c = *reinterpret_cast<COLLECTOR*>(dev);
    PDF_PAINT* paint = new_paint(c);
    if (!paint)
        return;
    set_stroke(*paint, stroke, ctm);
    paint->clear = is_white(ctx, cs, color);
    walk_into(ctx, c, path, ctm, *paint);
    drop_if_empty(c);
}

// A glyph's outline in page space; null when the font has none for it (fz_try holds only plain
// locals here).
fz_path* glyph_outline(fz_context* ctx, fz_font* font, int gid, fz_matrix trm) {
    fz_path* outline = nullptr;
    fz_var(outline);
    fz_try(ctx) {
        outline = fz_outline_glyph(ctx, font, gid, trm);
    }
    fz_catch(ctx) {
        outline = nullptr;
    }
    return outline;
}

// The outlines of the text's glyphs: each glyph a paint of its own (`clip` null), or all of them
// into the clip's shape.
void collect_text(fz_context* ctx, COLLECTOR& c, const fz_text* text, fz_matrix ctm, bool clear,
                  PDF_CLIP* clip) {
    for (const fz_text_span* span = text->head; span && !c.failed; span = span->next)
        for (int i = 0; i < span->len && !c.failed; ++i) {
            const fz_text_item& item = span->items[i];
            if (item.gid < 0)
                continue;
            fz_matrix tm = span->trm;
            tm.e = item.x;
            tm.f = item.y;
            const fz_matrix trm = fz_concat(tm, ctm);
            fz_path* outline = glyph_outline(ctx, span->font, item.gid, trm);
            if (!outline) {
                ++c.page->glyphs_without_outline;
                continue;
            }
            // The outline is in page space already.
            if (clip)
                walk_into(ctx, c, outline, fz_identity, clip->shape);
            else
                collect_path(ctx, c, outline, PDF_PAINT::fill_nonzero, fz_identity, clear);
            fz_drop_path(ctx, outline);
        }
}

void dev_fill_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm,
                   fz_colorspace* cs, const float* color, float, fz_color_params) {
    COLLECTOR& c = *reinterpret_cast<COLLECTOR*>(dev);
    if (c.clips->mask_depth == 0)
        collect_text(ctx, c, text, ctm, is_white(ctx, cs, color), nullptr);
}

void dev_clip_path(fz_context* ctx, fz_device* dev, const fz_path* path, int even_odd,
                   fz_matrix ctm, fz_rect) {
    COLLECTOR& c = *reinterpret_cast<COLLECTOR*>(dev);
    if (PDF_CLIP* clip = push_clip(c, true)) {
        clip->shape.kind = even_odd ? PDF_PAINT::fill_even_odd : PDF_PAINT::fill_nonzero;
        walk_into(ctx, c, path, ctm, clip->shape);
    }
}

void dev_clip_stroke_path(fz_context* ctx, fz_device* dev, const fz_path* path,
                          const fz_stroke_state* stroke, fz_matrix ctm, fz_rect) {
    COLLECTOR& c = *reinterpret_cast<COLLECTOR*>(dev);
    if (PDF_CLIP* clip = push_clip(c, true)) {
        set_stroke(clip->shape, stroke, ctm);
        walk_into(ctx, c, path, ctm, clip->shape);
    }
}

void dev_clip_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect) {
    COLLECTOR& c = *reinterpret_cast<COLLECTOR*>(dev);
    if (PDF_CLIP* clip = push_clip(c, true)) {
        clip->shape.kind = PDF_PAINT::fill_nonzero;
        collect_text(ctx, c, text, ctm, false, clip);
    }
}

void dev_clip_stroke_text(fz_context*, fz_device* dev, const fz_text*, const fz_stroke_state*,
                          fz_matrix, fz_rect) {
    push_clip(*reinterpret_cast<COLLECTOR*>(dev), false);
}

void dev_clip_image_mask(fz_context*, fz_device* dev, fz_image*, fz_matrix, fz_rect) {
    push_clip(*reinterpret_cast<COLLECTOR*>(dev), false);
}

void dev_pop_clip(fz_context*, fz_device* dev) {
    COLLECTOR& c = *reinterpret_cast<COLLECTOR*>(dev);
    if (!c.clips->stack.empty())
        c.clips->stack.pop_back();
}

// A soft mask: its definition (between begin and end) paints the mask, not the page; the mask
// then clips like a clip path until its pop, which this reader does not follow.
void dev_begin_mask(fz_context*, fz_device* dev, fz_rect, int, fz_colorspace*, const float*,
                    fz_color_params) {
    ++reinterpret_cast<COLLECTOR*>(dev)->clips->mask_depth;
}

void dev_end_mask(fz_context*, fz_device* dev) {
    COLLECTOR& c = *reinterpret_cast<COLLECTOR*>(dev);
    if (c.clips->mask_depth > 0)
        --c.clips->mask_depth;
    push_clip(c, false);
}

// Counts what the page paints that is not geometry (not what a soft mask's definition paints).
void count(fz_device* dev, int PDF_PAGE::*what) {
    const COLLECTOR& c = *reinterpret_cast<COLLECTOR*>(dev);
    if (c.clips->mask_depth == 0)
        ++(c.page->*what);
}

void dev_stroke_text(fz_context*, fz_device* dev, const fz_text*, const fz_stroke_state*, fz_matrix,
                     fz_colorspace*, const float*, float, fz_color_params) {
    count(dev, &PDF_PAGE::stroked_text);
}

void dev_fill_shade(fz_context*, fz_device* dev, fz_shade*, fz_matrix, float, fz_color_params) {
    count(dev, &PDF_PAGE::shadings);
}

void dev_fill_image(fz_context*, fz_device* dev, fz_image*, fz_matrix, float, fz_color_params) {
    count(dev, &PDF_PAGE::images);
}

void dev_fill_image_mask(fz_context*, fz_device* dev, fz_image*, fz_matrix, fz_colorspace*,
                         const float*, float, fz_color_params) {
    count(dev, &PDF_PAGE::images);
}

// One context per call; null when MuPDF cannot make one.
fz_context* new_context() {
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (!ctx)
        return nullptr;
    // MuPDF's own warnings and errors go nowhere: the caller reports what failed.
    fz_set_warning_callback(
        ctx, [](void*, const char*) {}, nullptr);
    fz_set_error_callback(
        ctx, [](void*, const char*) {}, nullptr);
    fz_try(ctx) {
        fz_register_document_handlers(ctx);
    }
    fz_catch(ctx) {
        fz_drop_context(ctx);
        return nullptr;
    }
    return ctx;
}

COLLECTOR* new_collector(fz_context* ctx) {
    COLLECTOR* c = nullptr;
    fz_var(c);
    fz_try(ctx) {
        c = reinterpret_cast<COLLECTOR*>(fz_new_device_of_size(ctx, sizeof(COLLECTOR)));
    }
    fz_catch(ctx) {
        c = nullptr;
    }
    return c;
}

// fz_try holds only plain locals here.
int count_pages(fz_context* ctx, const char* path, char* message, size_t size) {
    fz_document* doc = nullptr;
    volatile int pages = -1;
    fz_var(doc);
    fz_try(ctx) {
        doc = fz_open_document(ctx, path);
        pages = fz_count_pages(ctx, doc);
    }
    fz_always(ctx) {
        fz_drop_document(ctx, doc);
    }
    fz_catch(ctx) {
        snprintf(message, size, "%s", fz_caught_message(ctx));
        pages = -1;
    }
    return pages;
}

bool run_page(fz_context* ctx, const char* path, int number, COLLECTOR* collector, char* message,
              size_t size) {
    fz_document* doc = nullptr;
    fz_page* page = nullptr;
    volatile bool ok = false;
    fz_var(doc);
    fz_var(page);
    fz_try(ctx) {
        doc = fz_open_document(ctx, path);
        if (number < 0 || number >= fz_count_pages(ctx, doc))
            fz_throw(ctx, FZ_ERROR_GENERIC, "the file has no page %d", number + 1);
        page = fz_load_page(ctx, doc, number);
        collector->bounds = fz_bound_page(ctx, page);
        fz_run_page(ctx, page, &collector->base, fz_identity, nullptr);
        fz_close_device(ctx, &collector->base);
        ok = true;
    }
    fz_always(ctx) {
        fz_drop_page(ctx, page);
        fz_drop_document(ctx, doc);
    }
    fz_catch(ctx) {
        snprintf(message, size, "%s", fz_caught_message(ctx));
        ok = false;
    }
    return ok;
}

} // namespace

extern "C" int quillon_pdf_library_page_count(const char* path, std::string* error) {
    fz_context* ctx = new_context();
    if (!ctx) {
        if (error)
            *error = "the PDF reader could not start";
        return -1;
    }
    char message[256] = "";
    const int pages = count_pages(ctx, path, message, sizeof message);
    fz_drop_context(ctx);
    if (pages < 0 && error)
        *error = message[0] ? message : "not a readable PDF file";
    return pages;
}

extern "C" bool quillon_pdf_library_read_page(const char* path, int page, PDF_PAGE* out,
                                              std::string* error) {
    *out = PDF_PAGE{};
    fz_context* ctx = new_context();
    if (!ctx) {
        if (error)
            *error = "the PDF reader could not start";
        return false;
    }
    COLLECTOR* collector = new_collector(ctx);
    if (!collector) {
        fz_drop_context(ctx);
        if (error)
            *error = "out of memory";
        return false;
    }
    CLIP_STATE clips;
    collector->page = out;
    collector->clips = &clips;
    collector->failed = false;
    collector->base.fill_path = dev_fill_path;
    collector->base.stroke_path = dev_stroke_path;
    collector->base.fill_text = dev_fill_text;
    collector->base.stroke_text = dev_stroke_text;
    collector->base.fill_shade = dev_fill_shade;
    collector->base.fill_image = dev_fill_image;
    collector->base.fill_image_mask = dev_fill_image_mask;
    collector->base.clip_path = dev_clip_path;
    collector->base.clip_stroke_path = dev_clip_stroke_path;
    collector->base.clip_text = dev_clip_text;
    collector->base.clip_stroke_text = dev_clip_stroke_text;
    collector->base.clip_image_mask = dev_clip_image_mask;
    collector->base.pop_clip = dev_pop_clip;
    collector->base.begin_mask = dev_begin_mask;
    collector->base.end_mask = dev_end_mask;
    char message[256] = "";
    bool ok = run_page(ctx, path, page, collector, message, sizeof message);
    if (ok) {
        out->width = (collector->bounds.x1 - collector->bounds.x0) * k_mm_per_point;
        out->height = (collector->bounds.y1 - collector->bounds.y0) * k_mm_per_point;
    }
    const bool failed = collector->failed;
    fz_drop_device(ctx, &collector->base);
    fz_drop_context(ctx);
    if (ok && failed) {
        ok = false;
        snprintf(message, sizeof message, "out of memory");
    }
    if (!ok) {
        *out = PDF_PAGE{};
        if (error)
            *error = message[0] ? message : "the page cannot be read";
    }
    return ok;
}
