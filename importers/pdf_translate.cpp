#include "importers/pdf_translate.h"

#include "database/db_lengths.h"
#include "foundation/file_helpers.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/units.h"
#include "geometry/geometry_types.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "gerber_nc_import/import_dispatch.h"
#include "importers/pdf/pdf_pages.h"
#include "platform/AtomicOutputFile.h"
#include "polyops/even_odd_region.h"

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
            if (paint.kind == PDF_PAINT::stroke)
                stroke(body, paint);
            else
                fill(body, paint);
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
        for (const PDF_PAINT& paint : page_.paints) {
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

    // The area the paint's rule encloses, as outlines with their holes.
    void fill(std::string& body, const PDF_PAINT& paint) {
        std::vector<EVEN_ODD_RING> rings;
        for (const auto& path : paint.paths) {
            EVEN_ODD_RING ring;
            ring.reserve(path.size());
            for (const auto& [x, y] : path)
                ring.emplace_back(to_units(x), to_units(y));
            rings.push_back(std::move(ring));
        }
        lPOLYGROUP_CHAIN areas(paint.kind == PDF_PAINT::fill_even_odd ? even_odd_region(rings)
                                                                      : nonzero_region(rings));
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

    const PDF_PAGE& page_;
    const int number_;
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
    return true;
}
