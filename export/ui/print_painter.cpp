#include "export/ui/print_painter.h"

#include "components/COMP_ITEM.h"
#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "database/db_services.h"
#include "database/element_walks.h"
#include "database/layer_palette.h"
#include "foundation/c_number.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polysets/aperture_outlines.h"
#include "polysets/stroke_outlines.h"
#include "view/LayerPipeline.h"
#include "view/MonoBitmap.h"
#include "view/RENDER_JOB.h"
#include "view/RenderState.h"
#include "view/RgbFrame.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <numbers>

namespace {

constexpr double k_degrees = 180.0 / std::numbers::pi;

// The board angle (degrees, counter-clockwise from +x) of a direction as Qt's arcTo reads it on
// the page: the page's y points down, Qt's angles run counter-clockwise as seen, so without a
// mirror they are the board's angles; mirror X reflects them.
double page_angle(double board_degrees, bool mirror) {
    return mirror ? 180.0 - board_degrees : board_degrees;
}

// An arc from the current point of `path` (its start) about the centre to `end`, sweeping
// counter-clockwise on the board when ccw.
void arc_to(QPainterPath& path, const PRINT_GEOMETRY& g, double cx, double cy, double r, double sx,
            double sy, double ex, double ey, bool ccw) {
    const double a0 = std::atan2(sy - cy, sx - cx) * k_degrees;
    const double a1 = std::atan2(ey - cy, ex - cx) * k_degrees;
    double sweep = a1 - a0;
    if (ccw) {
        while (sweep <= 0)
            sweep += 360;
    } else {
        while (sweep >= 0)
            sweep -= 360;
    }
    if (std::abs(sx - ex) < 0.5 && std::abs(sy - ey) < 0.5 && r > 0)
        sweep = ccw ? 360 : -360; // a whole circle
    const QRectF square(QPointF(g.page_x(cx) - r * g.scale_x, g.page_y(cy) - r * g.scale_y),
                        QSizeF(2 * r * g.scale_x, 2 * r * g.scale_y));
    path.arcTo(square, page_angle(a0, g.mirror_x), g.mirror_x ? -sweep : sweep);
}

QPointF page_point(const PRINT_GEOMETRY& g, lPOINT p, lPOINT offset) {
    return QPointF(g.page_x(double(p.x) + offset.x), g.page_y(double(p.y) + offset.y));
}

struct LAYER_PAINT {
    QPainter* painter = nullptr;
    const PRINT_GEOMETRY* g = nullptr;
    int layer = 0;
    QColor paint, clear;
};

QPainterPath group_chain_path(const lPOLYGROUP_CHAIN& chain, const PRINT_GEOMETRY& g,
                              lPOINT offset) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const lPOLYGROUP* group = chain.head; group; group = group->next)
        draw_group_path(path, *group, g, offset);
    return path;
}

void fill_group(LAYER_PAINT& lp, const lPOLYGROUP* group, const QColor& colour, lPOINT offset,
                lPOINT dot) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    if (group)
        draw_group_path(path, *group, *lp.g, offset);
    if (path.isEmpty()) {
        lp.painter->setPen(QPen(colour, 1));
        lp.painter->drawPoint(page_point(*lp.g, dot, offset));
        return;
    }
    lp.painter->fillPath(path, colour);
}

bool paint_region(REGION* region, void* context) {
    LAYER_PAINT& lp = *static_cast<LAYER_PAINT*>(context);
    const PRINT_GEOMETRY& g = *lp.g;
    const lPOINT offset{CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y};
    const bool negative = (layer_state_bits(lp.layer) & LAYER_NEGATIVE) != 0;
    const QColor colour = region->is_scratch() != negative ? lp.clear : lp.paint;
    const APERTURE* aperture = region->kind <= KIND_ARC && region->slot != NO_SLOT
                                   ? aperture_of_slot(region->slot)
                                   : nullptr;
    QPainter& p = *lp.painter;
    switch (region->kind) {
    case KIND_PAD: {
        if (!aperture)
            break;
        lPOLYGROUP_CHAIN chain;
        group_chain_from_aperture(chain, *aperture, true);
        for (ITEM_LINK* it = region->first_item(); it; it = it->next) {
            const lPOINT pos = static_cast<PAD_ITEM*>(it)->pos;
            QPainterPath path = group_chain_path(chain, g, pos + offset);
            if (path.isEmpty()) {
                p.setPen(QPen(colour, 1));
                p.drawPoint(page_point(g, pos, offset));
            } else {
                p.fillPath(path, colour);
            }
        }
        break;
    }
    case KIND_TRACE: {
        if (!aperture)
            break;
        const bool rect = aperture->shape == k_shape_square || aperture->shape == k_shape_rectangle;
        const double width = aperture->get_size(true).x * g.scale_x;
        QPen pen(colour, std::max(width, 1.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        for (ITEM_LINK* it = region->first_item(); it; it = it->next) {
            const END_PTS& s = static_cast<TRACE_ITEM*>(it)->seg;
            if (rect || s.p1 == s.p2) {
                const std::unique_ptr<lPOLYGROUP> group = make_draw_group(s, *aperture);
                fill_group(lp, group.get(), colour, offset,
                           lPOINT{(s.p1.x + s.p2.x) / 2, (s.p1.y + s.p2.y) / 2});
            } else {
                p.setPen(pen);
                p.drawLine(page_point(g, s.p1, offset), page_point(g, s.p2, offset));
            }
        }
        break;
    }
    case KIND_ARC: {
        if (!aperture)
            break;
        const double width = aperture->get_size(true).x * g.scale_x;
        QPen pen(colour, std::max(width, 1.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setBrush(Qt::NoBrush);
        for (ITEM_LINK* it = region->first_item(); it; it = it->next) {
            const lARC& a = static_cast<ARC_ITEM*>(it)->arc;
            const lPOINT s = a.start_abs() + offset, e = a.end_abs() + offset;
            QPainterPath path;
            path.moveTo(page_point(g, s, {0, 0}));
            if (a.is_full_circle())
                arc_to(path, g, a.centre.x + offset.x, a.centre.y + offset.y, a.radius, s.x, s.y,
                       s.x, s.y, false);
            else
                arc_to(path, g, a.centre.x + offset.x, a.centre.y + offset.y, a.radius, s.x, s.y,
                       e.x, e.y, false);
            p.strokePath(path, pen);
        }
        break;
    }
    case KIND_POLYGON:
        for (ITEM_LINK* it = region->first_item(); it; it = it->next) {
            const lPOLYGROUP& group = static_cast<POLY_ITEM*>(it)->group;
            const lRECT box = group.polygons ? group.polygons->box : lRECT{0, 0, 0, 0};
            fill_group(lp, &group, colour, offset,
                       lPOINT{(box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2});
        }
        break;
    case KIND_PATH:
        for (ITEM_LINK* it = region->first_item(); it; it = it->next) {
            ROUTING_PATH& path = static_cast<PATH_ITEM*>(it)->path;
            const std::unique_ptr<lPOLYGROUP> swept = rout_path_swept_group(path);
            if (swept)
                fill_group(lp, swept.get(), colour, offset, {0, 0});
        }
        break;
    case KIND_COMPONENT:
        p.setPen(QPen(colour, 1));
        p.setBrush(Qt::NoBrush);
        for (ITEM_LINK* it = region->first_item(); it; it = it->next) {
            const COMP_ITEM& comp = *static_cast<COMP_ITEM*>(it);
            if (const auto package = comp.package())
                p.drawPath(group_chain_path(*package, g, offset));
            for (const auto& list : {comp.outline_segments(), comp.detail_segments()})
                if (list)
                    for (const END_PTS& s : *list)
                        if (!(s.p1 == s.p2))
                            p.drawLine(page_point(g, s.p1, offset), page_point(g, s.p2, offset));
        }
        break;
    default:
        break;
    }
    return true;
}

// The layers of the page by the vector method; false when a layer's walk stopped (out of
// memory, or the user's abort: the walk has reported it).
bool paint_vector(QPainter& painter, const PRINT_GEOMETRY& g, const std::vector<int>& layers) {
    LAYER_PAINT lp;
    lp.painter = &painter;
    lp.g = &g;
    lp.paint = Qt::black;
    lp.clear = Qt::white;
    bool any_negative = false;
    for (int layer : layers)
        any_negative = any_negative || (layer_state_bits(layer) & LAYER_NEGATIVE) != 0;
    double left, top, right, bottom;
    g.page_rect(left, top, right, bottom);
    if (any_negative)
        painter.fillRect(QRectF(QPointF(left, top), QPointF(right, bottom)), Qt::black);
    for (int layer : layers) {
        lp.layer = layer;
        for (int table = 0; table < 2; ++table)
            if (!walk_layer_data_safe(ELEMENT_TABLES[table].layers[layer], true, true, paint_region,
                                      &lp))
                return false;
    }
    return true;
}

// Where a raster picture of w by h pixels goes on the page: its top-left corner at the print
// rectangle's, rounded to whole printer pixels, one picture pixel per printer pixel. A picture
// placed between pixels would be resampled by the device, which blurs every edge.
QRectF raster_rect(const PRINT_GEOMETRY& g, int w, int h) {
    double left, top, right, bottom;
    g.page_rect(left, top, right, bottom);
    return QRectF(std::round(left), std::round(top), w, h);
}

// Empty when a page's picture of w by h pixels at `bytes_per_pixel` (1/8 for one bit) fits the
// limit; else the refusal.
CString picture_too_large(double w, double h, double bytes_per_pixel, int64_t limit) {
    const double bytes = w * h * bytes_per_pixel;
    if (bytes <= double(limit))
        return CString();
    return c_format("the page's picture of %.0f x %.0f pixels needs %.0f MB, more than the %.0f MB "
                    "a page may take",
                    w, h, std::ceil(bytes / double(1 << 20)), double(limit) / double(1 << 20));
}

// The layers of the page by the raster method: our renderer's image at the page's scale. The
// reason of a failure, or empty.
CString paint_raster(QPainter& painter, const PRINT_GEOMETRY& g, const std::vector<int>& layers,
                     bool white_on_black) {
    const double pixel_mils = 1.0 / (g.scale_x * g_db_units_per_mil);
    // Sized as the render job sizes it; a picture over the limit is refused, not shrunk: a
    // shrunk picture would print the page at another scale than the one shown in its header.
    const CString too_large = picture_too_large(std::round(double(g.area.width()) * g.scale_x),
                                                std::round(double(g.area.height()) * g.scale_x),
                                                1.0 / 8, g_print_raster_bytes);
    if (!too_large.IsEmpty())
        return too_large;
    RENDER_JOB job(false, &g.area, pixel_mils, false, nullptr, nullptr, 0, true);
    if (!job.ready())
        return "the print area cannot be drawn at the page's scale";
    if (!job.render_layer_list(layers))
        return "drawing the page's layers failed";
    MonoBitmap& raster = job.raster();
    QImage image(raster.width(), raster.height(), QImage::Format_Mono);
    if (image.isNull())
        return c_format("no memory for the page's picture of %d x %d pixels", raster.width(),
                        raster.height());
    image.setColorCount(2);
    // A set bit is data: black on white paper, white on a black page.
    image.setColor(0, white_on_black ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    image.setColor(1, white_on_black ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    const int bytes = (raster.width() + 7) / 8;
    for (int y = 0; y < raster.height(); ++y)
        std::memcpy(image.scanLine(y), raster.row(y), size_t(bytes));
    if (g.mirror_x)
        image = image.mirrored(true, false);
    painter.drawImage(raster_rect(g, image.width(), image.height()), image);
    return CString();
}

// The layers of the page in their screen colours (the raster method of colours 2 and 3): the
// view's own colour drawing with the view set to the print area at the page's scales, one
// picture pixel per printer pixel, laid over the area as the one-bit raster method lays its
// image (pixel (i, j) covers the area's column i and row j from its top-left corner). Only the
// page's layers are shown while it draws; the view's state and the layers' visibility are put
// back. On white paper the palette's background entry is black while drawing and every black
// pixel then becomes white.
//
// The picture is drawn in bands of whole rows: every band keeps the view centre and the scales
// of the whole picture and only moves the window's centre up, so each band's pixels are exactly
// the rows of the whole picture (the mapping rounds the same offsets from the same centre).
// Bands start on rows that are multiples of 8, which keeps the dimming stipple in phase.
// The reason of a failure, or empty.
CString paint_raster_colours(QPainter& painter, const PRINT_GEOMETRY& g,
                             const std::vector<int>& layers, bool white_page) {
    const double w_real = std::round(double(g.area.width()) * g.scale_x);
    const double h_real = std::round(double(g.area.height()) * g.scale_y);
    if (!(w_real >= 1 && h_real >= 1) || !(g.scale_x > 0) || !(g.scale_y > 0))
        return "the print area cannot be drawn at the page's scale";
    if (w_real > 1e6 || h_real > 1e6)
        return c_format("the page's picture of %.0f x %.0f pixels is too large", w_real, h_real);
    const int w = int(w_real), h = int(h_real);
    const int band_rows =
        int(std::clamp<int64_t>(g_print_colour_band_pixels / w / 8 * 8, 8, h + 7));

    const VIEW_STATE view = save_view_state();
    const DrawingAbortCheck abort_check = g_drawing_abort_check;
    // A print is not abandoned by the keys and wheel turns that cut a screen drawing short.
    g_drawing_abort_check = nullptr;
    uint8_t states[256];
    for (int layer = 1; layer <= 255; ++layer) {
        states[layer] = LAYER_DESCRIPTORS[layer].state;
        LAYER_DESCRIPTORS[layer].state &= uint8_t(~LAYER_VISIBLE);
    }
    for (int layer : layers)
        LAYER_DESCRIPTORS[layer].state |= LAYER_VISIBLE;
    const uint32_t background = g_layer_palette[0];
    if (white_page)
        g_layer_palette[0] = 0;

    // The whole picture's window centre and the view centre placing pixel (0, 0) at the area's
    // top-left corner.
    const int32_t centre_x = (w - 1) / 2, centre_y = (h - 1) / 2;
    const lPOINT view_centre{int32_t(std::round(g.area.xmin + (0.5 + centre_x) / g.scale_x)),
                             int32_t(std::round(g.area.ymax - (0.5 + centre_y) / g.scale_y))};
    RgbFrame* const previous_dc = g_draw_callbacks.dc;
    CString failure;
    try {
        RgbFrame frame;
        for (int y0 = 0; failure.IsEmpty() && y0 < h; y0 += band_rows) {
            const int rows = std::min(band_rows, h - y0);
            if (frame.width() != w || frame.height() != rows)
                frame = RgbFrame(w, rows);
            set_window_size(w - 1, rows - 1);
            set_view_scale(g.scale_x, g.scale_y);
            g_view_centre = view_centre;
            size_element_raster_to_window();
            g_window_centre = {centre_x, centre_y - y0};
            update_view_box();
            g_draw_callbacks.dc = &frame;
            frame.set_text_colour(0);
            frame.fill(g_layer_palette[0]);
            const bool drawn = draw_view();
            g_draw_callbacks.dc = previous_dc;
            if (!drawn) {
                failure = "drawing the page's layers failed";
                break;
            }
            QImage image(w, rows, QImage::Format_RGB32);
            if (image.isNull()) {
                failure = c_format("no memory for the page's picture of %d x %d pixels", w, rows);
                break;
            }
            for (int y = 0; y < rows; ++y) {
                QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
                const uint32_t* in = frame.row(y);
                for (int x = 0; x < w; ++x) {
                    // The palette's words hold red in the low byte.
                    const uint32_t c = in[x] & 0xFFFFFF;
                    out[x] = white_page && c == 0
                                 ? qRgb(255, 255, 255)
                                 : qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
                }
            }
            if (g.mirror_x)
                image = image.mirrored(true, false);
            painter.drawImage(raster_rect(g, w, h).topLeft() + QPointF(0, y0), image);
        }
    } catch (const KRV_EXCEPTION& e) {
        failure = e.message().IsEmpty() ? CString("drawing the page's layers failed") : e.message();
    } catch (...) {
        failure = "drawing the page's layers failed";
    }
    g_draw_callbacks.dc = previous_dc;
    g_layer_palette[0] = background;
    for (int layer = 1; layer <= 255; ++layer)
        LAYER_DESCRIPTORS[layer].state = states[layer];
    g_drawing_abort_check = abort_check;
    apply_view_state(view);
    return failure;
}

PRINT_RESULT g_last_print_result;

} // namespace

int64_t g_print_colour_band_pixels = int64_t(8) << 20;
int64_t g_print_raster_bytes = int64_t(256) << 20;

const PRINT_RESULT& last_print_result() {
    return g_last_print_result;
}

QFont& print_header_font() {
    static QFont font("DejaVu Sans", 10);
    return font;
}

void draw_group_path(QPainterPath& path, const lPOLYGROUP& group, const PRINT_GEOMETRY& g,
                     lPOINT offset) {
    for (const lPOLY* poly = group.polygons; poly; poly = poly->next) {
        if (poly->count <= 0 || !poly->coords)
            continue;
        path.moveTo(page_point(g, poly->vertex_point(0), offset));
        for (int32_t i = 0; i < poly->used; i += poly->vertex_size(i)) {
            const int32_t next = poly->next_vertex_index(i);
            const bool closing = next <= i;
            if (closing && poly->is_open())
                break;
            const lPOINT a = poly->vertex_point(i), b = poly->vertex_point(closing ? 0 : next);
            if (poly->is_arc_vertex(i) && !(a == b)) {
                const int32_t* h = poly->coords + i;
                arc_to(path, g, double(h[1]) + offset.x, double(h[2]) + offset.y, h[3],
                       double(a.x) + offset.x, double(a.y) + offset.y, double(b.x) + offset.x,
                       double(b.y) + offset.y, (h[4] & ARC_VERTEX_CCW) != 0);
            } else {
                path.lineTo(page_point(g, b, offset));
            }
        }
        if (!poly->is_open())
            path.closeSubpath();
    }
}

PRINT_RESULT paint_print_job(QPrinter& printer, const PRINT_OPTIONS& options,
                             const lRECT& visible_area, const lRECT& job_frame, int current_layer,
                             const char* job_path, bool preview) {
    PRINT_RESULT result;
    g_last_print_result = result;
    const std::vector<PRINT_PAGE> pages = print_pages(options, current_layer);
    if (pages.empty() || pages[0].layers.empty()) {
        show_error("There are no visible layers with data to print");
        return result;
    }
    lRECT area;
    if (!print_area(options, pages, visible_area, job_frame, area)) {
        show_error_box("Frame is outside screen");
        return result;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        show_error("The printer cannot be opened");
        return result;
    }
    PRINT_DEVICE device;
    device.dpi_x = printer.logicalDpiX();
    device.dpi_y = printer.logicalDpiY();
    const QRect paint_rect = printer.pageLayout().paintRectPixels(printer.resolution());
    device.page_w = paint_rect.width();
    device.page_h = paint_rect.height();
    const QFont font(print_header_font(), &printer);
    const QFontMetricsF metrics(font, &printer);
    if (options.has(k_print_header) || options.has(k_print_layer_line)) {
        device.line_height = int(std::ceil(metrics.height() + metrics.leading())) + 3;
        device.average_char_width = metrics.averageCharWidth();
    }
    const PRINT_GEOMETRY g =
        set_up_print_geometry(options, area, device, print_db_units_per_inch());
    result.geometry = g;
    const bool raster = options.uses_raster(true);
    const bool white_page = options.colours() == 0 || options.colours() == 2;
    const std::time_t now = std::time(nullptr);
    for (size_t k = 0; k < pages.size(); ++k) {
        const PRINT_PAGE& page = pages[k];
        show_progress(preview ? "Page %d" : "Printing page %d", int(k + 1));
        if (k > 0 && !printer.newPage()) {
            show_error("The printer cannot start page %d", int(k + 1));
            result.failed = true;
            break;
        }
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        // The raster pictures go to a PDF as they are: without the hint its writer may store a
        // colour picture as JPEG, whose ringing moves the edges and tints the background.
        painter.setRenderHint(QPainter::LosslessImageRendering, true);
        if (!white_page)
            painter.fillRect(QRect(0, 0, device.page_w, device.page_h), Qt::black);
        // The header lines, at the page's left edge.
        painter.setFont(font);
        painter.setPen(white_page ? Qt::black : Qt::white);
        double y = options.header_offset + metrics.ascent();
        if (options.has(k_print_header)) {
            painter.drawText(
                QPointF(0, y),
                QString::fromUtf8(
                    print_title_line(options, page, job_path, g.shown_scale, now).GetString()));
            y += device.line_height;
        }
        if (options.has(k_print_layer_line))
            painter.drawText(QPointF(0, y),
                             QString::fromUtf8(print_layer_line(page, job_path, device.page_w,
                                                                device.average_char_width)
                                                   .GetString()));
        double left, top, right, bottom;
        g.page_rect(left, top, right, bottom);
        painter.setClipRect(QRectF(QPointF(left - 9, std::max<double>(top - 9, g.header_height)),
                                   QPointF(right + 9, bottom + 9)));
        // A page that cannot be drawn ends the job: the pages before it stay printed, the page
        // under way keeps what it shows (its header), and the result says the job failed.
        CString failure;
        bool drawn = true;
        if (options.colours() >= 2)
            drawn = (failure = paint_raster_colours(painter, g, page.layers, white_page)).IsEmpty();
        else if (raster)
            drawn = (failure = paint_raster(painter, g, page.layers, !white_page)).IsEmpty();
        else
            drawn = paint_vector(painter, g, page.layers); // a failed walk has reported itself
        if (!drawn) {
            painter.restore();
            if (!failure.IsEmpty())
                show_error("Bitmap generation failed\nPage %d: %s", int(k + 1),
                           failure.GetString());
            result.failed = true;
            break;
        }
        if (options.has(k_print_frame) && !job_frame.is_inverted()) {
            painter.setPen(QPen(white_page ? Qt::black : Qt::white, 0));
            painter.setBrush(Qt::NoBrush);
            const QPointF a(g.page_x(job_frame.xmin), g.page_y(job_frame.ymin));
            const QPointF b(g.page_x(job_frame.xmax), g.page_y(job_frame.ymax));
            painter.drawRect(QRectF(a, b).normalized());
        }
        painter.restore();
        ++result.pages;
    }
    if (!painter.end() && !result.failed) {
        show_error("The print job could not be finished");
        result.failed = true;
    }
    clear_progress_text();
    g_last_print_result = result;
    return result;
}
