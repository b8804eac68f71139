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

struct COLLECTOR {
    fz_device base; // must stay first: MuPDF hands the device pointer back
    PDF_PAGE* page;
    fz_rect bounds;
    bool failed;
};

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

void collect_path(fz_context* ctx, COLLECTOR& c, const fz_path* path, PDF_PAINT::Kind kind,
                  fz_matrix ctm, bool clear, double width, bool dashed) {
    if (c.failed)
        return;
    try {
        c.page->paints.emplace_back();
        PDF_PAINT& paint = c.page->paints.back();
        paint.kind = kind;
        paint.clear = clear;
        paint.width = width;
        paint.dashed = dashed;
    } catch (...) {
        c.failed = true;
        return;
    }
    WALK w{&c,
           &c.page->paints.back(),
           ctm,
           {0, 0},
           {0, 0},
           false,
           k_pdf_curve_tolerance_mm / k_mm_per_point};
    fz_walk_path(ctx, path, &k_walker, &w);
    PDF_PAINT& paint = c.page->paints.back();
    if (paint.paths.empty())
        c.page->paints.pop_back();
}

void dev_fill_path(fz_context* ctx, fz_device* dev, const fz_path* path, int even_odd,
                   fz_matrix ctm, fz_colorspace* cs, const float* color, float, fz_color_params) {
    COLLECTOR& c = *reinterpret_cast<COLLECTOR*>(dev);
    collect_path(ctx, c, path, even_odd ? PDF_PAINT::fill_even_odd : PDF_PAINT::fill_nonzero, ctm,
                 is_white(ctx, cs, color), 0, false);
}

void dev_stroke_path(fz_context* ctx, fz_device* dev, const fz_path* path,
                     const fz_stroke_state* stroke, fz_matrix ctm, fz_colorspace* cs,
                     const float* color, float, fz_color_params) {
    COLLECTOR& c = *reinterpret_cast<COLLECTOR*>(dev);
    const double scale = std::sqrt(std::fabs(double(ctm.a) * ctm.d - double(ctm.b) * ctm.c));
    const double width = stroke ? stroke->linewidth * scale * k_mm_per_point : 0;
    collect_path(ctx, c, path, PDF_PAINT::stroke, ctm, is_white(ctx, cs, color), width,
                 stroke && stroke->dash_len > 0);
}

void dev_fill_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm,
                   fz_colorspace* cs, const float* color, float, fz_color_params) {
    COLLECTOR& c = *reinterpret_cast<COLLECTOR*>(dev);
    const bool clear = is_white(ctx, cs, color);
    for (const fz_text_span* span = text->head; span && !c.failed; span = span->next)
        for (int i = 0; i < span->len && !c.failed; ++i) {
            const fz_text_item& item = span->items[i];
            if (item.gid < 0)
                continue;
            fz_matrix tm = span->trm;
            tm.e = item.x;
            tm.f = item.y;
            const fz_matrix trm = fz_concat(tm, ctm);
            fz_path* outline = nullptr;
            fz_var(outline);
            fz_try(ctx) {
                outline = fz_outline_glyph(ctx, span->font, item.gid, trm);
            }
            fz_catch(ctx) {
                outline = nullptr;
            }
            if (!outline) {
                ++c.page->glyphs_without_outline;
                continue;
            }
            // The outline is in page space already.
            collect_path(ctx, c, outline, PDF_PAINT::fill_nonzero, fz_identity, clear, 0, false);
            fz_drop_path(ctx, outline);
        }
}

void dev_stroke_text(fz_context*, fz_device* dev, const fz_text*, const fz_stroke_state*, fz_matrix,
                     fz_colorspace*, const float*, float, fz_color_params) {
    ++reinterpret_cast<COLLECTOR*>(dev)->page->stroked_text;
}

void dev_fill_shade(fz_context*, fz_device* dev, fz_shade*, fz_matrix, float, fz_color_params) {
    ++reinterpret_cast<COLLECTOR*>(dev)->page->shadings;
}

void dev_fill_image(fz_context*, fz_device* dev, fz_image*, fz_matrix, float, fz_color_params) {
    ++reinterpret_cast<COLLECTOR*>(dev)->page->images;
}

void dev_fill_image_mask(fz_context*, fz_device* dev, fz_image*, fz_matrix, fz_colorspace*,
                         const float*, float, fz_color_params) {
    ++reinterpret_cast<COLLECTOR*>(dev)->page->images;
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

int quillon_pdf_page_count(const char* path, std::string* error) {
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

bool quillon_pdf_read_page(const char* path, int page, PDF_PAGE* out, std::string* error) {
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
    collector->page = out;
    collector->failed = false;
    collector->base.fill_path = dev_fill_path;
    collector->base.stroke_path = dev_stroke_path;
    collector->base.fill_text = dev_fill_text;
    collector->base.stroke_text = dev_stroke_text;
    collector->base.fill_shade = dev_fill_shade;
    collector->base.fill_image = dev_fill_image;
    collector->base.fill_image_mask = dev_fill_image_mask;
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
