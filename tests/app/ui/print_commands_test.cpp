// File > Print... and Print Preview... on a real board, printing into a PDF file (QPrinter's PDF
// output, offscreen): the options dialog is answered, the printer dialog accepted, and every page
// turned into a PNG by pdftoppm (poppler-utils) at the printer's resolution and compared with our
// renderer's bitmap of the page's area at the page's scale: no differing blob wider than 2
// pixels, dark counts within 0.5 % (the raster method), plus a quarter of the edge pixels for the
// vector method (pdftoppm's stroke adjustment). By factor 1.0 one inch of the board is one inch
// on paper; all board layers give one page each; fit fills the page inside its margins; the
// header and the layer line print above the data; mirror X mirrors; both methods agree; the
// preview's own pages are the printed pages; the screen-colour modes print each layer in its own
// colour on white or on black, at the printer's resolution.
#include "real_app_env.h"

#include "app/document_services.h"
#include "app/print_commands.h"
#include "app/print_setup.h"
#include "database/db_services.h"
#include "database/layer_palette.h"
#include "export/ui/CFilePrintDialog.h"
#include "export/ui/print_painter.h"
#include "foundation/units.h"
#include "platform/MessageSink.h"
#include "view/DrawStyles.h"
#include "view/MonoBitmap.h"
#include "view/RENDER_JOB.h"
#include "view/VIEW_OVERLAYS.h"

#include "export/gerbv_render.h"
#include "support/file_size_limit.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;

constexpr int k_dpi = 300;

// Passes everything on to the sink it replaces, noting the raster kit's work so far
// (g_raster_work) each time a page's progress text ("Printing page %d...") shows.
class PageWorkSink : public IMessageSink {
public:
    PageWorkSink() : inner_(set_message_sink(this)) {}
    ~PageWorkSink() override { set_message_sink(inner_); }
    PageWorkSink(const PageWorkSink&) = delete;
    PageWorkSink& operator=(const PageWorkSink&) = delete;

    std::vector<uint64_t> work_at_page; // entry k: the work when page k + 1 began

    void set_status_pane(int pane, const CString& text) override {
        if (pane == 1 && std::string(text.GetString()).rfind("Printing page ", 0) == 0)
            work_at_page.push_back(g_raster_work);
        inner_->set_status_pane(pane, text);
    }
    int message_box(const CString& caption, const CString& text, unsigned style) override {
        return inner_->message_box(caption, text, style);
    }
    void beep(unsigned type) override { inner_->beep(type); }
    bool poll_abort_key() override { return inner_->poll_abort_key(); }
    void discard_abort_keys() override { inner_->discard_abort_keys(); }
    void pump_messages() override { inner_->pump_messages(); }
    int wait_for_key() override { return inner_->wait_for_key(); }
    void set_wait_cursor(bool on) override { inner_->set_wait_cursor(on); }
    std::unique_ptr<IProgressDialog> create_progress_dialog(const CString& title,
                                                            bool show) override {
        return inner_->create_progress_dialog(title, show);
    }
    CString choose(const CString& caption, const CString& prompt,
                   const std::vector<CString>& choices) override {
        return inner_->choose(caption, prompt, choices);
    }

private:
    IMessageSink* inner_;
};

// The pages of a PDF file (pdfinfo, poppler-utils), or -1.
int pdf_page_count(const std::string& pdf) {
    const std::string command = "pdfinfo '" + pdf + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    int pages = -1;
    char line[512];
    while (std::fgets(line, sizeof line, pipe))
        if (std::sscanf(line, "Pages: %d", &pages) == 1)
            break;
    pclose(pipe);
    return pages;
}

class PrintCommandsTest : public RealAppEnv {
protected:
    void TearDown() override {
        QPrinter& printer = program_printer();
        printer.setOutputFileName(QString());
        RealAppEnv::TearDown();
    }

    // Runs File > Print... with the dialog's fields set by `fill`, into `pdf`; the pages printed.
    int print_to_pdf(const std::function<void(CFilePrintDialog&)>& fill, const std::string& pdf) {
        QPrinter& printer = program_printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        printer.setResolution(k_dpi);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageOrientation(QPageLayout::Portrait);
        int dialogs = 0;
        g_modal_driver = [&](QDialog& dialog) {
            ++dialogs;
            if (auto* options = dynamic_cast<CFilePrintDialog*>(&dialog)) {
                fill(*options);
                options->accept();
            } else if (dynamic_cast<QPrintDialog*>(&dialog)) {
                // OK as it stands: the printer keeps its PDF output.
                dialog.done(QDialog::Accepted);
            } else {
                ADD_FAILURE() << "unexpected dialog " << dialog.windowTitle().toStdString();
                dialog.reject();
            }
        };
        run_menu_item(k_cmd_file_print);
        g_modal_driver = nullptr;
        EXPECT_EQ(dialogs, 2);
        return last_print_result().pages;
    }

    // The page as gray levels at the printer's resolution.
    std::vector<uint8_t> page_png(const std::string& pdf, int page, int& w, int& h) {
        const std::string base = folder.file("page");
        const std::string command = "pdftoppm -r " + std::to_string(k_dpi) + " -png -f " +
                                    std::to_string(page) + " -l " + std::to_string(page) +
                                    " -singlefile '" + pdf + "' '" + base + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::vector<uint8_t> gray;
        EXPECT_TRUE(read_png_gray(base + ".png", gray, w, h));
        return gray;
    }

    // Compares page `page` of the PDF with our bitmap of the layers over the print's area;
    // `raster`: the page was printed by the raster method.
    void compare_page(const std::string& pdf, int page, const std::vector<int>& layers, bool mirror,
                      bool raster) {
        SCOPED_TRACE("page " + std::to_string(page));
        int w = 0, h = 0;
        const std::vector<uint8_t> gray = page_png(pdf, page, w, h);
        ASSERT_GT(w, 0);
        const PRINT_GEOMETRY& g = last_print_result().geometry;
        const QRect paint =
            program_printer().pageLayout().paintRectPixels(program_printer().resolution());
        RENDER_JOB job(false, &g.area, 1.0 / (g.scale_x * g_db_units_per_mil), false, nullptr,
                       nullptr, 0, true);
        ASSERT_TRUE(job.ready());
        ASSERT_TRUE(job.render_layer_list(layers));
        const MonoBitmap& ours = job.raster();
        const int x0 = paint.left() + int(std::lround(g.origin_x));
        const int y0 = paint.top() + int(std::lround(g.origin_y));
        const int cw = std::min<int>(ours.width(), w - x0),
                  ch = std::min<int>(ours.height(), h - y0);
        ASSERT_GT(cw, 10);
        ASSERT_GT(ch, 10);
        const DARK_COMPARISON c = compare_dark(
            [&](int x, int y) { return ours.get_pixel(mirror ? ours.width() - 1 - x : x, y); },
            [&](int x, int y) { return gray[size_t(y + y0) * w + x + x0] < 128; }, cw, ch);
        // The raster method puts our own image on the page: the counts agree within 0.5 %. The
        // vector method's paths are filled by pdftoppm, which moves thin strokes' edges onto
        // pixel boundaries (stroke adjustment): beyond 0.5 %, a quarter of a pixel per edge
        // pixel of ours (the arduino-uno pages differ by at most 0.19).
        const int64_t edge = edge_pixels(
            [&](int x, int y) { return ours.get_pixel(mirror ? ours.width() - 1 - x : x, y); }, cw,
            ch);
        const double allowed = c.theirs * 0.005 + (raster ? 0 : edge / 4) + 2;
        EXPECT_LE(std::abs(c.ours - c.theirs), allowed)
            << "dark pixels: ours " << c.ours << ", printed " << c.theirs << ", edge " << edge;
        EXPECT_EQ(c.wide, 0) << "pixels of differing blobs wider than 2 pixels";
    }

    // The job's layers that are active and hold data, in layer order.
    static std::vector<int> layers_with_data() {
        std::vector<int> layers;
        for (int layer = 1; layer <= 255; ++layer)
            if (is_layer_active_with_data(layer))
                layers.push_back(layer);
        return layers;
    }

    static void by_factor(CFilePrintDialog& d, const char* factor) {
        d.by_factor->setChecked(true);
        d.factor->setText(factor);
    }

    // Runs File > Print Preview... with the dialog's fields set by `fill`: the preview's own
    // pages, each the paper at the printer's resolution as the preview window draws it (the
    // pictures the preview recorded while the job painted its pages, played back by the
    // window's scene onto white paper, the margins washed out), one printer pixel a pixel.
    std::vector<QImage> preview_pages(const std::function<void(CFilePrintDialog&)>& fill) {
        const QPrinter& printer = program_printer();
        const QSize paper = printer.pageLayout().fullRectPixels(printer.resolution()).size();
        std::vector<QImage> pages;
        int shown = -1;
        g_modal_driver = [&](QDialog& dialog) {
            if (auto* options = dynamic_cast<CFilePrintDialog*>(&dialog)) {
                fill(*options);
                options->accept();
                return;
            }
            auto* preview = dynamic_cast<QPrintPreviewDialog*>(&dialog);
            auto* widget = preview ? preview->findChild<QPrintPreviewWidget*>() : nullptr;
            auto* view = widget ? widget->findChild<QGraphicsView*>() : nullptr;
            if (!view || !view->scene()) {
                ADD_FAILURE() << "no preview window: " << dialog.windowTitle().toStdString();
                dialog.reject();
                return;
            }
            widget->updatePreview();
            shown = widget->pageCount();
            QList<QGraphicsItem*> items = view->scene()->items();
            std::sort(items.begin(), items.end(), [](QGraphicsItem* a, QGraphicsItem* b) {
                return a->pos().y() != b->pos().y() ? a->pos().y() < b->pos().y()
                                                    : a->pos().x() < b->pos().x();
            });
            for (QGraphicsItem* item : items) {
                // Drawn afresh at this scale, not through the window's cache of its pixels.
                item->setCacheMode(QGraphicsItem::NoCache);
                QImage image(paper, QImage::Format_RGB32);
                image.fill(Qt::white);
                QPainter painter(&image);
                view->scene()->render(&painter, QRectF(QPointF(0, 0), QSizeF(paper)),
                                      QRectF(item->pos(), QSizeF(paper)));
                painter.end();
                pages.push_back(image);
            }
            dialog.reject();
        };
        run_menu_item(k_cmd_file_print_preview);
        g_modal_driver = nullptr;
        EXPECT_EQ(shown, int(pages.size()));
        return pages;
    }

    // The page of the PDF as red, green and blue bytes at the printer's resolution, through
    // pdftocairo: it copies a picture placed on whole pixels unchanged (pdftoppm resamples it).
    std::vector<uint8_t> page_rgb(const std::string& pdf, int page, int& w, int& h) {
        const std::string base = folder.file("printed");
        const std::string command = "pdftocairo -r " + std::to_string(k_dpi) + " -png -f " +
                                    std::to_string(page) + " -l " + std::to_string(page) +
                                    " -singlefile '" + pdf + "' '" + base + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::vector<uint8_t> rgb;
        EXPECT_TRUE(read_png_rgb(base + ".png", rgb, w, h));
        return rgb;
    }
};

TEST_F(PrintCommandsTest, AllBoardLayersAtTrueSizeByBothMethods) {
    ASSERT_EQ(std::system("pdftoppm -v > /dev/null 2>&1"), 0) << "pdftoppm (poppler-utils) missing";
    open_board_copy(k_real_app_board, "board");
    if (HasFatalFailure())
        return;
    const std::vector<int> layers = layers_with_data();
    ASSERT_GE(layers.size(), 3u);
    for (bool raster : {false, true}) {
        SCOPED_TRACE(raster ? "raster" : "vector");
        const std::string pdf = folder.file(raster ? "raster.pdf" : "vector.pdf");
        const int pages = print_to_pdf(
            [&](CFilePrintDialog& d) {
                d.content[k_print_all_board_layers]->setChecked(true);
                d.colours[0]->setChecked(true);
                by_factor(d, "1");
                d.raster->setChecked(raster);
                d.header->setChecked(false);
                d.layer_line->setChecked(false);
                d.mirror_x->setChecked(false);
                d.frame->setChecked(false);
                d.inside_frame->setChecked(false);
            },
            pdf);
        // One page per board layer (each file its own board layer here).
        ASSERT_EQ(pages, int(layers.size()));
        // By factor 1.0: one inch is one inch at the printer's resolution.
        const PRINT_GEOMETRY& g = last_print_result().geometry;
        EXPECT_NEAR(g.scale_x * db_units_per(k_unit_inch), k_dpi, 1e-9);
        EXPECT_DOUBLE_EQ(g.shown_scale, 1.0);
        for (size_t k = 0; k < layers.size(); ++k)
            compare_page(pdf, int(k + 1), {layers[k]}, false, raster);
    }
}

TEST_F(PrintCommandsTest, FitHeaderMirrorAndPreview) {
    open_board_copy(k_real_app_board, "board");
    if (HasFatalFailure())
        return;
    // Only the first layer stays visible: the visible layers print as one page.
    int first = 0;
    for (int layer = 1; layer <= 255; ++layer)
        if (is_layer_active_with_data(layer)) {
            if (!first)
                first = layer;
            else
                LAYER_DESCRIPTORS[layer].state &= uint8_t(~LAYER_VISIBLE);
        }
    const std::string pdf = folder.file("fit.pdf");
    ASSERT_EQ(print_to_pdf(
                  [](CFilePrintDialog& d) {
                      d.content[k_print_visible_layers]->setChecked(true);
                      d.colours[0]->setChecked(true);
                      d.fit->setChecked(true);
                      d.raster->setChecked(false);
                      d.header->setChecked(true);
                      d.layer_line->setChecked(true);
                      d.mirror_x->setChecked(true);
                      d.frame->setChecked(false);
                      d.inside_frame->setChecked(false);
                  },
                  pdf),
              1);
    const PRINT_GEOMETRY g = last_print_result().geometry;
    const QRect paint =
        program_printer().pageLayout().paintRectPixels(program_printer().resolution());
    // Fit: the area fills the page inside the margins along one side.
    double left, top, right, bottom;
    g.page_rect(left, top, right, bottom);
    const double fill_w = (right - left) / (paint.width() - 2.0 * g.margin_x);
    const double fill_h = (bottom - top) / (paint.height() - 2.0 * g.margin_y);
    EXPECT_NEAR(std::max(fill_w, fill_h), 1.0, 1e-6);
    EXPECT_LE(std::min(fill_w, fill_h), 1.0 + 1e-6);
    EXPECT_GE(top, g.header_height);
    EXPECT_GT(g.header_height, 0);
    compare_page(pdf, 1, {first}, true, false);
    // The header lines print in the band above the data.
    int w = 0, h = 0;
    const std::vector<uint8_t> gray = page_png(pdf, 1, w, h);
    int64_t header_dark = 0;
    for (int y = paint.top(); y < paint.top() + g.header_height; ++y)
        for (int x = 0; x < w; ++x)
            header_dark += gray[size_t(y) * w + x] < 128;
    EXPECT_GT(header_dark, 100);

    // The preview draws the same pages.
    int preview_pages = -1;
    g_modal_driver = [&](QDialog& dialog) {
        if (auto* options = dynamic_cast<CFilePrintDialog*>(&dialog)) {
            options->accept();
            return;
        }
        auto* preview = dynamic_cast<QPrintPreviewDialog*>(&dialog);
        ASSERT_NE(preview, nullptr);
        auto* widget = preview->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(widget, nullptr);
        widget->updatePreview();
        preview_pages = widget->pageCount();
        dialog.reject();
    };
    run_menu_item(k_cmd_file_print_preview);
    g_modal_driver = nullptr;
    EXPECT_EQ(preview_pages, 1);
    EXPECT_EQ(last_print_result().pages, 1);
    EXPECT_DOUBLE_EQ(last_print_result().geometry.scale_x, g.scale_x);
}

// File > Print Preview... shows the pages File > Print... prints: all board layers (a page
// each) with the header and the layer line, by the vector method at true size, by both methods
// fitted and mirrored, and in screen colours on black. Every page of the preview (its own
// recorded picture, played back at one printer pixel a pixel) is compared with the printed PDF's
// page (pdftocairo at the printer's resolution):
// - the whole page within the comparison rules (dark counts within 0.5 %, no differing blob
//   wider than 2 pixels; by the vector method a quarter of the edge pixels more): the PDF
//   renderer anti-aliases the header's letters and the vector method's edges, the preview does
//   not, so pixels on an edge may differ;
// - by the raster methods the print rectangle to the pixel and the colour: both put the same
//   picture on the same whole printer pixels.
// The title's date and time are left out: the clock may tick between the print and the preview.
TEST_F(PrintCommandsTest, PreviewPagesEqualPrintedPages) {
    ASSERT_EQ(std::system("pdftocairo -v > /dev/null 2>&1"), 0)
        << "pdftocairo (poppler-utils) missing";
    open_board_copy(k_real_app_board, "board");
    if (HasFatalFailure())
        return;
    const std::vector<int> layers = layers_with_data();
    ASSERT_GE(layers.size(), 3u);
    struct PreviewCase {
        const char* name;
        int colours;
        bool raster, fit, mirror;
    };
    const PreviewCase cases[] = {{"vector at true size", 0, false, false, false},
                                 {"vector fitted and mirrored", 0, false, true, true},
                                 {"raster fitted and mirrored", 0, true, true, true},
                                 {"screen colours on black mirrored", 3, false, false, true}};
    for (const PreviewCase& pc : cases) {
        SCOPED_TRACE(pc.name);
        const auto fill = [&](CFilePrintDialog& d) {
            d.content[k_print_all_board_layers]->setChecked(true);
            d.colours[pc.colours]->setChecked(true);
            if (pc.fit)
                d.fit->setChecked(true);
            else
                by_factor(d, "1");
            d.raster->setChecked(pc.raster);
            d.header->setChecked(true);
            d.layer_line->setChecked(true);
            d.mirror_x->setChecked(pc.mirror);
            d.frame->setChecked(false);
            d.inside_frame->setChecked(false);
        };
        const std::string pdf = folder.file("printed.pdf");
        ASSERT_EQ(print_to_pdf(fill, pdf), int(layers.size()));
        const PRINT_GEOMETRY printed = last_print_result().geometry;
        const std::vector<QImage> shown = preview_pages(fill);
        ASSERT_EQ(shown.size(), layers.size());
        EXPECT_FALSE(last_print_result().failed);
        const PRINT_GEOMETRY& g = last_print_result().geometry;
        EXPECT_EQ(g.scale_x, printed.scale_x);
        EXPECT_EQ(g.scale_y, printed.scale_y);
        EXPECT_EQ(g.origin_x, printed.origin_x);
        EXPECT_EQ(g.origin_y, printed.origin_y);

        // The title line's rows, and the column where its date and time (the last 24
        // characters) begin, on each page.
        QPrinter& printer = program_printer();
        const QRect paint = printer.pageLayout().paintRectPixels(printer.resolution());
        const PRINT_OPTIONS options = PRINT_OPTIONS::from_settings();
        const int current = g_db_services.current_layer ? g_db_services.current_layer() : 1;
        const std::vector<PRINT_PAGE> pages = print_pages(options, current);
        ASSERT_EQ(pages.size(), layers.size());
        const QFont font(print_header_font(), &printer);
        const QFontMetricsF metrics(font, &printer);
        const int title_top = paint.top() + options.header_offset;
        const int title_bottom =
            title_top + int(std::ceil(metrics.height() + metrics.leading())) + 3;
        double left, top, right, bottom;
        g.page_rect(left, top, right, bottom);
        const QRect data(
            QPoint(paint.left() + int(std::round(left)), paint.top() + int(std::round(top))),
            QPoint(paint.left() + int(std::round(right)) - 1,
                   paint.top() + int(std::round(bottom)) - 1));
        for (size_t k = 0; k < pages.size(); ++k) {
            SCOPED_TRACE("page " + std::to_string(k + 1));
            const std::string title =
                print_title_line(options, pages[k], job_file_title(true), g.shown_scale, 0)
                    .GetString();
            ASSERT_GT(title.size(), 24u);
            const int date_left = paint.left() +
                                  int(metrics.horizontalAdvance(QString::fromUtf8(
                                      title.substr(0, title.size() - 24).c_str()))) -
                                  2;
            int w = 0, h = 0;
            const std::vector<uint8_t> rgb = page_rgb(pdf, int(k + 1), w, h);
            const QImage& image = shown[k];
            ASSERT_EQ(w, image.width());
            ASSERT_EQ(h, image.height());
            ASSERT_TRUE(QRect(0, 0, w, h).contains(data));
            const auto in_date = [&](int x, int y) {
                return y >= title_top && y < title_bottom && x >= date_left;
            };
            const auto printed_pixel = [&](int x, int y) {
                return &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
            };
            // The preview's pixels as QImage::pixel gives them, read by rows, and both pages'
            // dark pixels worked out once (the comparisons below ask for them many times).
            const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
            const auto preview_pixel = [&](int x, int y) {
                return reinterpret_cast<const QRgb*>(argb.constScanLine(y))[x];
            };
            std::vector<uint8_t> preview_mask(size_t(w) * h), printed_mask(size_t(w) * h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const uint8_t* p = printed_pixel(x, y);
                    const bool shown_part = !in_date(x, y);
                    preview_mask[size_t(y) * w + x] =
                        shown_part && qGray(preview_pixel(x, y)) < 128;
                    printed_mask[size_t(y) * w + x] = shown_part && qGray(p[0], p[1], p[2]) < 128;
                }
            const auto preview_dark = [&](int x, int y) {
                return preview_mask[size_t(y) * w + x] != 0;
            };
            const auto printed_dark = [&](int x, int y) {
                return printed_mask[size_t(y) * w + x] != 0;
            };
            const DARK_COMPARISON c = compare_dark(preview_dark, printed_dark, w, h);
            EXPECT_GT(c.theirs, 1000);
            // By the vector method, beyond 0.5 %, a quarter of a pixel per edge pixel of the
            // preview, as for the printed page against our bitmap (the arduino-uno pages
            // differ by at most 0.03 a pixel: the preview's fills leave edge pixels light).
            const int64_t edge = pc.raster || pc.colours >= 2 ? 0 : edge_pixels(preview_dark, w, h);
            EXPECT_LE(std::abs(c.ours - c.theirs), c.theirs * 0.005 + edge / 4 + 2)
                << "dark pixels: preview " << c.ours << ", printed " << c.theirs << ", edge "
                << edge;
            EXPECT_EQ(c.wide, 0) << "pixels of differing blobs wider than 2 pixels";
            if (pc.raster || pc.colours >= 2) {
                int64_t differing = 0;
                for (int y = data.top(); y <= data.bottom(); ++y)
                    for (int x = data.left(); x <= data.right(); ++x) {
                        const QRgb q = preview_pixel(x, y);
                        const uint8_t* p = printed_pixel(x, y);
                        differing += qRed(q) != p[0] || qGreen(q) != p[1] || qBlue(q) != p[2];
                    }
                EXPECT_EQ(differing, 0) << "pixels of the print rectangle that differ";
            }
        }
    }
}

// Screen colours on white and on black (File > Print..., raster by rule; on black mirrored):
// each board layer's page is the view's colour drawing of the print area at the page's scale,
// one picture pixel per printer pixel. Where our bitmap of the page's area has data the page
// shows something other than the background, within the comparison rules (dark counts within
// 0.5 %, no differing blob wider than 2 pixels) and in fact to the pixel; a quarter of the
// printed pixels at least carry the layer's own colour. Drawn in many bands of rows, the page
// is the same to the pixel as drawn in one. The pages are read by pdftocairo: pdftoppm maps a
// picture onto one more pixel column and row than it covers and resamples it bilinearly, which
// blurs every edge of a picture placed exactly on the printer's pixels.
TEST_F(PrintCommandsTest, ScreenColoursPrintEachLayerInItsColour) {
    ASSERT_EQ(std::system("pdftocairo -v > /dev/null 2>&1"), 0)
        << "pdftocairo (poppler-utils) missing";
    open_board_copy(k_real_app_board, "board");
    if (HasFatalFailure())
        return;
    const std::vector<int> layers = layers_with_data();
    ASSERT_GE(layers.size(), 2u);
    struct ColourCase {
        const char* name;
        int colours;
        bool mirror;
        int64_t band_pixels; // 0: as the program draws
    };
    const int64_t program_bands = g_print_colour_band_pixels;
    // A page of this board is 1775 by 971 pixels at 300 dpi, one band as the program draws it;
    // 16 Ki pixels a band make some 120 bands of 8 rows.
    const ColourCase cases[] = {{"on white", 2, false, 0},
                                {"on black mirrored", 3, true, 0},
                                {"on black mirrored in bands", 3, true, 16 << 10}};
    std::vector<uint8_t> unbanded[2];
    for (const ColourCase& cc : cases) {
        SCOPED_TRACE(cc.name);
        g_print_colour_band_pixels = cc.band_pixels ? cc.band_pixels : program_bands;
        const std::string pdf = folder.file(std::string(cc.name) + ".pdf");
        const int pages = print_to_pdf(
            [&](CFilePrintDialog& d) {
                d.content[k_print_all_board_layers]->setChecked(true);
                d.colours[cc.colours]->setChecked(true);
                by_factor(d, "1");
                d.raster->setChecked(false);
                d.header->setChecked(false);
                d.layer_line->setChecked(false);
                d.mirror_x->setChecked(cc.mirror);
                d.frame->setChecked(false);
                d.inside_frame->setChecked(false);
            },
            pdf);
        g_print_colour_band_pixels = program_bands;
        ASSERT_EQ(pages, int(layers.size()));
        const PRINT_GEOMETRY& g = last_print_result().geometry;
        const QRect paint =
            program_printer().pageLayout().paintRectPixels(program_printer().resolution());
        for (int page : {1, 2}) {
            SCOPED_TRACE("page " + std::to_string(page));
            const int layer = layers[size_t(page - 1)];
            int w = 0, h = 0;
            const std::vector<uint8_t> rgb = page_rgb(pdf, page, w, h);
            ASSERT_GT(w, 0);
            if (cc.band_pixels) {
                EXPECT_TRUE(rgb == unbanded[page - 1]) << "the page drawn in bands differs";
                continue;
            }
            if (cc.mirror)
                unbanded[page - 1] = rgb;
            RENDER_JOB job(false, &g.area, 1.0 / (g.scale_x * g_db_units_per_mil), false, nullptr,
                           nullptr, 0, true);
            ASSERT_TRUE(job.ready());
            ASSERT_TRUE(job.render_layer_list({layer}));
            const MonoBitmap& ours = job.raster();
            const uint32_t c = layer_color(layer);
            const int lr = int(c & 0xFF), lg = int((c >> 8) & 0xFF), lb = int((c >> 16) & 0xFF);
            const uint32_t back = g_layer_palette[0];
            const bool white = cc.colours == 2;
            const int br = white ? 255 : int(back & 0xFF);
            const int bg = white ? 255 : int((back >> 8) & 0xFF);
            const int bb = white ? 255 : int((back >> 16) & 0xFF);
            ASSERT_NE(std::abs(lr - br) + std::abs(lg - bg) + std::abs(lb - bb), 0);
            const int x0 = paint.left() + int(std::lround(g.origin_x));
            const int y0 = paint.top() + int(std::lround(g.origin_y));
            const int cw = std::min<int>(ours.width(), w - x0),
                      ch = std::min<int>(ours.height(), h - y0);
            ASSERT_GT(cw, 10);
            ASSERT_GT(ch, 10);
            const auto pixel = [&](int x, int y) {
                return &rgb[(size_t(y + y0) * w + x + x0) * 3];
            };
            const auto data = [&](int x, int y) {
                return ours.get_pixel(cc.mirror ? ours.width() - 1 - x : x, y);
            };
            const auto printed = [&](int x, int y) {
                const uint8_t* p = pixel(x, y);
                return std::abs(p[0] - br) + std::abs(p[1] - bg) + std::abs(p[2] - bb) > 96;
            };
            const DARK_COMPARISON cmp = compare_dark(data, printed, cw, ch);
            EXPECT_GT(cmp.ours, 1000);
            EXPECT_LE(std::abs(cmp.ours - cmp.theirs), cmp.theirs * 0.005 + 2)
                << "our bitmap's data " << cmp.ours << ", printed pixels " << cmp.theirs;
            EXPECT_EQ(cmp.wide, 0) << "pixels of differing blobs wider than 2 pixels";
            // Beyond the rules: the picture is our view's drawing with our bitmap's pixel grid,
            // on whole printer pixels, and pdftocairo copies it unchanged, so no pixel may
            // differ. (The rules alone would pass a picture moved by one pixel.)
            int64_t differing = 0;
            for (int y = 0; y < ch; ++y)
                for (int x = 0; x < cw; ++x)
                    differing += data(x, y) != printed(x, y);
            EXPECT_EQ(differing, 0) << "pixels where the page and our bitmap differ";
            // In the layer's colour (pads may take the view's contrast colour).
            int64_t in_layer_colour = 0;
            for (int y = 0; y < ch; ++y)
                for (int x = 0; x < cw; ++x) {
                    const uint8_t* p = pixel(x, y);
                    in_layer_colour +=
                        std::abs(p[0] - lr) + std::abs(p[1] - lg) + std::abs(p[2] - lb) < 48;
                }
            EXPECT_GE(in_layer_colour, cmp.theirs / 4) << in_layer_colour << " of " << cmp.theirs
                                                       << " printed pixels in the layer's colour";
            // The print rectangle's corner (no data there) shows the background.
            if (!data(1, 1)) {
                const uint8_t* corner = pixel(1, 1);
                EXPECT_EQ(int(corner[0]) + corner[1] + corner[2], br + bg + bb);
            }
        }
    }
}

// Current board layer with "Print only what is inside Frame" (File > Print..., by factor 1, by
// both methods): one page of the current layer's board layer, its area the job frame (a part of
// the board), titled "(Board layer %d)"; the page agrees with our bitmap of the frame's area.
TEST_F(PrintCommandsTest, CurrentBoardLayerInsideTheFrameByBothMethods) {
    ASSERT_EQ(std::system("pdftotext -v > /dev/null 2>&1"), 0)
        << "pdftotext (poppler-utils) missing";
    open_board_copy(k_real_app_board, "board");
    if (HasFatalFailure())
        return;
    const std::vector<int> layers = layers_with_data();
    ASSERT_GE(layers.size(), 2u);
    const int current = layers[1];
    const int board = layer_desc(current).bnum;
    std::vector<int> board_layers;
    for (int layer : layers)
        if (layer_desc(layer).bnum == board)
            board_layers.push_back(layer);
    ASSERT_NE(g_db_services.set_current_layer, nullptr);
    g_db_services.set_current_layer(current);
    // The frame: the middle of the board, a quarter of its extent from each side.
    const lRECT extent = layers_extent(layers);
    ASSERT_FALSE(extent.is_inverted());
    const int32_t qx = extent.width() / 4, qy = extent.height() / 4;
    const lRECT frame(extent.xmin + qx, extent.ymin + qy, extent.xmax - qx, extent.ymax - qy);
    ASSERT_TRUE(set_frame_rect(frame));
    for (bool raster : {false, true}) {
        SCOPED_TRACE(raster ? "raster" : "vector");
        const std::string pdf = folder.file(raster ? "raster.pdf" : "vector.pdf");
        ASSERT_EQ(print_to_pdf(
                      [&](CFilePrintDialog& d) {
                          d.content[k_print_current_board_layer]->setChecked(true);
                          d.colours[0]->setChecked(true);
                          by_factor(d, "1");
                          d.raster->setChecked(raster);
                          d.header->setChecked(true);
                          d.layer_line->setChecked(false);
                          d.mirror_x->setChecked(false);
                          d.frame->setChecked(false);
                          d.inside_frame->setChecked(true);
                      },
                      pdf),
                  1);
        EXPECT_FALSE(last_print_result().failed);
        const PRINT_GEOMETRY& g = last_print_result().geometry;
        EXPECT_EQ(g.area.xmin, frame.xmin);
        EXPECT_EQ(g.area.ymin, frame.ymin);
        EXPECT_EQ(g.area.xmax, frame.xmax);
        EXPECT_EQ(g.area.ymax, frame.ymax);
        EXPECT_NEAR(g.scale_x * db_units_per(k_unit_inch), k_dpi, 1e-9);
        compare_page(pdf, 1, board_layers, false, raster);
        // The title names the board layer.
        const std::string text = folder.file(raster ? "raster.txt" : "vector.txt");
        ASSERT_EQ(std::system(("pdftotext '" + pdf + "' '" + text + "'").c_str()), 0);
        std::ifstream in(text);
        const std::string words((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        EXPECT_NE(words.find("(Board layer " + std::to_string(board) + ")"), std::string::npos)
            << words;
    }
}

// Printing into a PDF file replaces the file only with a complete document: a write cut short
// (the file size limit reached: Qt's PDF writer does not say so) is reported, the old file stays
// as it was, and no temporary file is left beside it. Without the limit the same print replaces it.
TEST_F(PrintCommandsTest, AFailedPdfWriteKeepsTheOldFile) {
    open_board_copy(k_real_app_board, "board");
    if (HasFatalFailure())
        return;
    const std::string old_text = "the old document\n";
    folder.write("kept.pdf", old_text);
    const std::string pdf = folder.file("kept.pdf");
    const auto fill = [](CFilePrintDialog& d) {
        d.content[k_print_all_board_layers]->setChecked(true);
        d.colours[0]->setChecked(true);
        by_factor(d, "1");
        d.raster->setChecked(false);
    };
    g_last_error_text.Empty();
    FileSizeLimit limit(20000);
    ASSERT_TRUE(limit.active());
    print_to_pdf(fill, pdf);
    limit.restore();
    EXPECT_NE(std::string(g_last_error_text.GetString()).find("Can't write file '" + pdf + "'"),
              std::string::npos)
        << g_last_error_text.GetString();
    EXPECT_EQ(folder.read("kept.pdf"), old_text);
    for (const auto& e : fs::directory_iterator(folder.path()))
        EXPECT_EQ(e.path().filename().string().rfind("XXXtmp", 0), std::string::npos) << e.path();

    g_last_error_text.Empty();
    EXPECT_GT(print_to_pdf(fill, pdf), 0);
    EXPECT_TRUE(g_last_error_text.IsEmpty()) << g_last_error_text.GetString();
    EXPECT_GT(pdf_page_count(pdf), 0);
}

// A page whose picture cannot be made ends the job (File > Print..., all board layers, by
// factor 1): "Bitmap generation failed" names the page and the reason, the pages before it stay
// printed and counted, no later page is drawn, and the result says the job failed. The raster
// kit stops a drawing that passes its work limit (the limit the bitmap files are drawn under):
// set half-way into page 2's drawing, measured by a first run, it stops page 2 of the one-bit
// and of the screen-colour method. A one-bit picture larger than a page may take is refused on
// page 1 (it was shrunk before and printed at the wrong scale).
TEST_F(PrintCommandsTest, APageThatCannotBeDrawnStopsTheJob) {
    ASSERT_EQ(std::system("pdfinfo -v > /dev/null 2>&1"), 0) << "pdfinfo (poppler-utils) missing";
    open_board_copy(k_real_app_board, "board");
    if (HasFatalFailure())
        return;
    int board_layers = 0;
    for (int layer = 1; layer <= 255; ++layer)
        board_layers += is_layer_active_with_data(layer);
    ASSERT_GE(board_layers, 3);
    struct Restore {
        int64_t bytes = g_print_raster_bytes;
        ~Restore() {
            g_raster_work_limit = 0;
            g_print_raster_bytes = bytes;
        }
    } restore;
    struct FailCase {
        const char* name;
        int colours;
        bool raster;
        bool over_size; // else the work limit half-way into page 2
        int printed;    // pages printed before the failure
    };
    const FailCase cases[] = {{"one-bit raster, stopped on page 2", 0, true, false, 1},
                              {"screen colours, stopped on page 2", 2, false, false, 1},
                              {"one-bit picture over the page limit", 0, true, true, 0}};
    for (const FailCase& fc : cases) {
        SCOPED_TRACE(fc.name);
        const auto fill = [&](CFilePrintDialog& d) {
            d.content[k_print_all_board_layers]->setChecked(true);
            d.colours[fc.colours]->setChecked(true);
            by_factor(d, "1");
            d.raster->setChecked(fc.raster);
            d.header->setChecked(true);
            d.layer_line->setChecked(false);
            d.mirror_x->setChecked(false);
            d.frame->setChecked(false);
            d.inside_frame->setChecked(false);
        };
        if (fc.over_size) {
            // The page's one-bit picture here is 1775 x 971 pixels, some 215 KB.
            g_print_raster_bytes = 64 << 10;
        } else {
            PageWorkSink sink;
            g_raster_work = 0;
            ASSERT_EQ(print_to_pdf(fill, folder.file("whole.pdf")), board_layers);
            ASSERT_FALSE(last_print_result().failed);
            ASSERT_EQ(sink.work_at_page.size(), size_t(board_layers));
            const uint64_t page2 = sink.work_at_page[2] - sink.work_at_page[1];
            ASSERT_GT(page2, 1000u);
            g_raster_work_limit = sink.work_at_page[1] + page2 / 2;
        }
        g_last_error_text.Empty();
        PageWorkSink sink;
        g_raster_work = 0;
        const std::string pdf = folder.file("stopped.pdf");
        EXPECT_EQ(print_to_pdf(fill, pdf), fc.printed);
        g_raster_work_limit = 0;
        g_print_raster_bytes = restore.bytes;
        EXPECT_TRUE(last_print_result().failed);
        const std::string error = g_last_error_text.GetString();
        const std::string expected = "Bitmap generation failed\nPage " +
                                     std::to_string(fc.printed + 1) + ": " +
                                     (fc.over_size ? "the page's picture of" : "drawing the");
        EXPECT_EQ(error.substr(0, expected.size()), expected) << error;
        // No page after the failed one was begun; the failed page keeps its header only.
        EXPECT_EQ(sink.work_at_page.size(), size_t(fc.printed + 1));
        EXPECT_EQ(pdf_page_count(pdf), fc.printed + 1);
        if (fc.printed > 0 && fc.raster) {
            std::vector<int> first;
            for (int layer = 1; layer <= 255 && first.empty(); ++layer)
                if (is_layer_active_with_data(layer))
                    first.push_back(layer);
            compare_page(pdf, 1, first, false, true);
        }
    }
    // Without the limits the job prints every page again.
    g_last_error_text.Empty();
    EXPECT_EQ(print_to_pdf(
                  [](CFilePrintDialog& d) {
                      d.content[k_print_all_board_layers]->setChecked(true);
                      d.colours[0]->setChecked(true);
                      d.raster->setChecked(true);
                  },
                  folder.file("again.pdf")),
              board_layers);
    EXPECT_FALSE(last_print_result().failed);
    EXPECT_TRUE(g_last_error_text.IsEmpty()) << g_last_error_text.GetString();
}

} // namespace
