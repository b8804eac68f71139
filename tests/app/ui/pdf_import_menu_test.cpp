// File > Import > PDF As Vector... (33856) of the running program on a real board layer that
// gerbv wrote as PDF: the page comes in at true size and renders as poppler renders the page
// (dark pixels within 0.5 %) and as gerbv renders the layer's Gerber file (within 1 %), with no
// differing blob wider than 2 pixels, and stays so when the job is saved and opened again.
#include "database/ELEMENT_TABLE.h"
#include "foundation/units.h"
#include "view/MonoBitmap.h"
#include "view/RENDER_JOB.h"

#include "../../export/gerbv_render.h"
#include "chosen_file_driver.h"
#include "real_app_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int k_dpi = 1000;

class PdfImportMenu : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(std::system("gerbv --version > /dev/null 2>&1"), 0) << "gerbv is not installed";
        start({});
    }
    // Our picture of the layer over w x h pixels from (x0, y0) inches, rows from the top.
    static std::vector<bool> render(int layer, double x0, double y0, int w, int h) {
        const double per_inch = db_units_per(k_unit_inch);
        const lRECT area(int32_t(std::lround(x0 * per_inch)), int32_t(std::lround(y0 * per_inch)),
                         int32_t(std::lround((x0 + double(w) / k_dpi) * per_inch)),
                         int32_t(std::lround((y0 + double(h) / k_dpi) * per_inch)));
        RENDER_JOB job(false, &area, 1000.0 / k_dpi, false, nullptr, nullptr, 0, true);
        EXPECT_TRUE(job.ready());
        EXPECT_TRUE(job.render_layer_list({layer}));
        std::vector<bool> dark(size_t(w) * h, false);
        const int rw = std::min(w, int(job.raster().width()));
        const int rh = std::min(h, int(job.raster().height()));
        for (int y = 0; y < rh; ++y)
            for (int x = 0; x < rw; ++x)
                dark[size_t(y) * w + x] = job.raster().get_pixel(x, y);
        return dark;
    }
};

TEST_F(PdfImportMenu, AGerbvPdfOfARealLayerComesInAsTheLayer) {
    const std::string gerber = std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/ekf2/l1.grb";
    const std::string pdf = folder.file("l1.pdf");
    const std::string command =
        "LC_ALL=C gerbv -x pdf -o '" + pdf + "' '" + gerber + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);

    int dialogs = 0;
    run_with_chosen_file(app->main_frame(), 33856, pdf, &dialogs);
    EXPECT_EQ(dialogs, 1);
    ASSERT_TRUE(layer_has_data(1)) << g_last_error_text.GetString();
    // The Gerber file itself beside it, for its extent.
    ASSERT_TRUE(app->document()->ImportFiles({CString(gerber.c_str())}))
        << g_last_error_text.GetString();
    ASSERT_TRUE(layer_has_data(2));

    const double per_inch = db_units_per(k_unit_inch);
    const lRECT page = layers_extent({1}), file = layers_extent({2});
    // True size: gerbv's page holds the layer at its own scale.
    EXPECT_NEAR(double(page.xmax - page.xmin) / per_inch, double(file.xmax - file.xmin) / per_inch,
                0.002);
    EXPECT_NEAR(double(page.ymax - page.ymin) / per_inch, double(file.ymax - file.ymin) / per_inch,
                0.002);

    // The window of the Gerber file's data in whole inches, and the same window on the page.
    const double gx = std::floor(file.xmin / per_inch - 0.05);
    const double gy = std::floor(file.ymin / per_inch - 0.05);
    const int w = int(std::ceil(file.xmax / per_inch + 0.05) - gx) * k_dpi;
    const int h = int(std::ceil(file.ymax / per_inch + 0.05) - gy) * k_dpi;
    const double px = gx + double(page.xmin - file.xmin) / per_inch;
    const double py = gy + double(page.ymin - file.ymin) / per_inch;
    // gerbv reads numbers in the locale it inherits: the C one, not the test's.
    const char* lc_all = std::getenv("LC_ALL");
    const std::string saved_lc_all = lc_all ? lc_all : "";
    setenv("LC_ALL", "C", 1);
    const RENDERED_IMAGE theirs =
        render_with_gerbv(gerber, folder.file("l1.png"), k_dpi, w / k_dpi, h / k_dpi, gx, gy);
    if (lc_all)
        setenv("LC_ALL", saved_lc_all.c_str(), 1);
    else
        unsetenv("LC_ALL");
    ASSERT_GE(theirs.width, w);
    // The page as poppler renders it, at the same resolution from the page's corner. gerbv
    // paints the layer in a middle grey-blue (grey level about 127): a pixel is dark when it is
    // nearer that than white.
    constexpr uint8_t k_page_dark = 191;
    const std::string page_png = folder.file("page");
    ASSERT_EQ(std::system(("pdftoppm -r " + std::to_string(k_dpi) + " -gray -png -singlefile '" +
                           pdf + "' '" + page_png + "'")
                              .c_str()),
              0);
    std::vector<uint8_t> gray;
    int pw = 0, ph = 0;
    ASSERT_TRUE(read_png_gray(page_png + ".png", gray, pw, ph));
    // Against poppler's picture of the page within 0.5 %; against gerbv's picture of the Gerber
    // file (another program drawing the same layer) within 1 %. Neither differs by a blob wider
    // than 2 pixels.
    auto check = [&](const char* when) {
        const std::vector<bool> page_picture = render(1, 0, 0, pw, ph);
        const DARK_COMPARISON as_page = compare_dark(
            [&](int x, int y) { return bool(page_picture[size_t(y) * pw + x]); },
            [&](int x, int y) { return gray[size_t(y) * pw + x] < k_page_dark; }, pw, ph);
        ASSERT_GT(as_page.theirs, 10000) << when;
        EXPECT_NEAR(double(as_page.ours), double(as_page.theirs), 0.005 * double(as_page.theirs))
            << when;
        EXPECT_LT(double(as_page.wide), 0.001 * double(as_page.theirs)) << when;
        const std::vector<bool> ours = render(1, px, py, w, h);
        const DARK_COMPARISON c = compare_dark(
            [&](int x, int y) { return bool(ours[size_t(y) * w + x]); },
            [&](int x, int y) { return bool(theirs.dark[size_t(y) * theirs.width + x]); }, w, h);
        EXPECT_NEAR(double(c.ours), double(c.theirs), 0.01 * double(c.theirs)) << when;
        EXPECT_LT(double(c.wide), 0.001 * double(c.theirs)) << when;
    };
    check("imported");

    const std::string saved = folder.file("board.bin");
    ASSERT_TRUE(app->document()->OnSaveDocument(saved.c_str())) << g_last_error_text.GetString();
    clear_database(true, false);
    ASSERT_TRUE(app->document()->OnOpenDocument(saved.c_str())) << g_last_error_text.GetString();
    check("reopened");
}

} // namespace
