// Transcoding on real boards, checked with gerbv's pictures: files of two boards imported into one
// job (their clashing D codes renumbered) are written back by the Gerber export as gerbv draws
// their sources; Unique Shapes on the ekf2 board changes no layer's picture; a layer turned by 30
// degrees, with a turned D code per distinct aperture, draws as its source's picture turned by
// ImageMagick. The board folders are copied to a private folder before they are imported.
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LAYER_DATA.h"
#include "database/REGION.h"
#include "database/selection_moves.h"
#include "database/undo_execution.h"
#include "editing/selection_rotation.h"
#include "export/gerber_export.h"
#include "foundation/exceptions.h"
#include "foundation/units.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "layers_dcodes/dcode_transcoding.h"
#include "support/database_undo_env.h"
#include "support/foundation_test_folder.h"
#include "support/test_data_guard.h"

#include "../export/gerbv_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string k_example = QUILLON_TESTDATA_DIR "/gerbv/example";

class TranscodingGerbv : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        ASSERT_EQ(std::system("gerbv --version > /dev/null 2>&1"), 0) << "gerbv is not installed";
        keep_reports_out_of_test_data();
        clear_dcode_table();
        init_gerber_options(g_import_options, true);
        g_import_kind = 0;
    }
    void TearDown() override {
        keep_reports_out_of_test_data();
        UndoTestEnv::TearDown();
    }

    // A copy of a file of the examples in the test's folder; its path.
    std::string copy(const std::string& relative) {
        const fs::path source = fs::path(k_example) / relative;
        const std::string to = folder.file(source.filename().string());
        fs::copy_file(source, to, fs::copy_options::overwrite_existing);
        return to;
    }

    // Layer `layer` as RS-274X in `name`; its path.
    std::string export_layer(int layer, const std::string& name) {
        GERBER_EXPORT_REQUEST r;
        r.kind = EXPORT_RS274X;
        r.folder = folder.path().string().c_str();
        EXPORT_LAYER l;
        l.layer = layer;
        l.name = name.c_str();
        l.type = 5;
        r.layers = {l};
        r.quiet = true;
        r.settings.time_stamp_header = false;
        const GERBER_EXPORT_RESULT result = export_layers(r);
        EXPECT_TRUE(result.ok) << g_last_error_text.GetString();
        return folder.file(name);
    }

    // The extent of a layer's elements (both tables), grown by their apertures.
    static lRECT layer_box(int layer) {
        lRECT box;
        for (int t = 0; t < 2; ++t)
            for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                box.include(region_list_extent(s, true, false));
        return box;
    }

    // gerbv's picture of a file over the box, grown by 0.1 inch on each side.
    RENDERED_IMAGE render(const std::string& path, const lRECT& box, int dpi = 200) {
        const double inch = db_units_per(k_unit_inch);
        return render_with_gerbv(path, path + ".png", dpi, box.width() / inch + 0.2,
                                 box.height() / inch + 0.2, box.xmin / inch - 0.1,
                                 box.ymin / inch - 0.1);
    }

    // A written file without its "%LN...*%" line (the name it was written under).
    static std::string without_name(const std::string& text) {
        const size_t at = text.find("%LN");
        if (at == std::string::npos)
            return text;
        const size_t end = text.find('\n', at);
        return text.substr(0, at) + (end == std::string::npos ? "" : text.substr(end + 1));
    }

    TestFolder folder;
};

// rs232_cm.bot and then ekf2's l1.grb, which defines several of the same numbers otherwise: every
// layer written back draws as gerbv draws its source file.
TEST_F(TranscodingGerbv, TwoBoardsInOneJobWriteBackAsTheirSourcesDraw) {
    const std::string sources[] = {copy("orcad/rs232_cm.bot"), copy("ekf2/l1.grb")};
    for (int layer = 1; layer <= 2; ++layer)
        ASSERT_TRUE(import_gerber_file(sources[layer - 1].c_str(), layer)) << sources[layer - 1];
    for (int layer = 1; layer <= 2; ++layer) {
        SCOPED_TRACE(sources[layer - 1]);
        const lRECT box = layer_box(layer);
        ASSERT_FALSE(box.is_inverted());
        const RENDERED_IMAGE theirs = render(sources[layer - 1], box, 400);
        const RENDERED_IMAGE ours =
            render(export_layer(layer, "back" + std::to_string(layer) + ".gbr"), box, 400);
        ASSERT_GT(theirs.dark_count(), 10000);
        ASSERT_EQ(ours.width, theirs.width);
        ASSERT_EQ(ours.height, theirs.height);
        EXPECT_LT(double(differing_pixels(ours, theirs)), 0.001 * double(theirs.dark_count()))
            << differing_pixels(ours, theirs) << " of " << theirs.dark_count();
    }
}

// Every Gerber layer of the ekf2 board in one job: Unique Shapes merges D codes, each layer written
// back draws exactly as before, and Undo gives every layer's file back byte for byte.
TEST_F(TranscodingGerbv, UniqueShapesOnTheEkf2BoardChangesNoPicture) {
    std::vector<std::string> sources;
    for (const auto& e : fs::directory_iterator(fs::path(k_example) / "ekf2"))
        if (e.path().extension() == ".grb")
            sources.push_back("ekf2/" + e.path().filename().string());
    std::sort(sources.begin(), sources.end());
    ASSERT_GE(sources.size(), 10u);
    int layer = 0;
    for (const std::string& s : sources)
        ASSERT_TRUE(import_gerber_file(copy(s).c_str(), ++layer)) << s;
    clear_undo();
    std::vector<std::string> before_files, before_texts;
    for (int l = 1; l <= layer; ++l) {
        before_files.push_back(export_layer(l, "before" + std::to_string(l) + ".gbr"));
        before_texts.push_back(without_name(folder.read("before" + std::to_string(l) + ".gbr")));
    }
    const int dcodes = g_dcode_table.count;
    ASSERT_GT(consolidate_similar_dcodes(0, 3), 0);
    EXPECT_LT(g_dcode_table.count, dcodes);
    for (int l = 1; l <= layer; ++l) {
        SCOPED_TRACE(sources[size_t(l - 1)]);
        const lRECT box = layer_box(l);
        if (box.is_inverted())
            continue;
        const RENDERED_IMAGE was = render(before_files[size_t(l - 1)], box);
        const RENDERED_IMAGE now = render(export_layer(l, "after" + std::to_string(l) + ".gbr"), box);
        ASSERT_EQ(now.width, was.width);
        ASSERT_EQ(now.height, was.height);
        EXPECT_LE(double(differing_pixels(now, was)), 0.0001 * double(was.dark_count()))
            << differing_pixels(now, was) << " of " << was.dark_count();
    }
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(g_dcode_table.count, dcodes);
    for (int l = 1; l <= layer; ++l) {
        const std::string name = "undone" + std::to_string(l) + ".gbr";
        export_layer(l, name);
        EXPECT_TRUE(without_name(folder.read(name)) == before_texts[size_t(l - 1)])
            << sources[size_t(l - 1)];
    }
}

// rs232_cm.top turned by 30 degrees about a point on the picture's pixel grid (rs232_cm.bot beside
// it, unselected, so that the job is not turned whole): one new D code per distinct aperture that
// a turn changes, and gerbv's picture of the export is its picture of the source turned by
// ImageMagick: their dark areas agree within 0.5 % and no difference is wider than two pixels.
TEST_F(TranscodingGerbv, ALayerTurnedByThirtyDegreesDrawsAsItsSourceTurned) {
    ASSERT_EQ(std::system("convert -version > /dev/null 2>&1"), 0) << "ImageMagick is not installed";
    const std::string top = copy("orcad/rs232_cm.top");
    ASSERT_TRUE(import_gerber_file(top.c_str(), 1));
    ASSERT_TRUE(import_gerber_file(copy("orcad/rs232_cm.bot").c_str(), 2));
    // The apertures that a turn by 30 degrees changes: every one but the round ones.
    std::set<std::string> turning;
    for (const SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (const REGION* r = s->first; r; r = r->next)
            if (r->kind <= KIND_ARC && g_dcode_table.entries[r->slot].aperture.shape != k_shape_circle)
                turning.insert(g_dcode_table.entries[r->slot].aperture.describe().str());
    ASSERT_FALSE(turning.empty());
    const int dcodes = g_dcode_table.count;

    constexpr int dpi = 1000;
    const double inch = db_units_per(k_unit_inch);
    const double pixel = inch / dpi;
    const lRECT box = layer_box(1);
    ASSERT_FALSE(box.is_inverted());
    // The centre on the pixel grid and a square window about it that holds the layer either way.
    const double cx = std::round((box.xmin + box.xmax) / 2.0 / pixel) * pixel;
    const double cy = std::round((box.ymin + box.ymax) / 2.0 / pixel) * pixel;
    const double half =
        std::ceil((std::hypot(box.width(), box.height()) / 2 + 0.05 * inch) / pixel) * pixel;
    auto render_square = [&](const std::string& path) {
        return render_with_gerbv(path, path + ".png", dpi, 2 * half / inch, 2 * half / inch,
                                 (cx - half) / inch, (cy - half) / inch);
    };
    const RENDERED_IMAGE source = render_square(top);
    ASSERT_GT(source.dark_count(), 10000);

    LAYER_CHOOSER_BASE layer1;
    layer1.set(1, true);
    ASSERT_GT(select_layers(layer1, false), 0);
    ASSERT_GT(rotate_or_mirror_selection(int32_t(cx), int32_t(cy), false, 30, false, ""), 0);
    EXPECT_EQ(g_dcode_table.count - dcodes, int(turning.size())) << g_status_text.GetString();

    const std::string exported = export_layer(1, "turned.gbr");
    const RENDERED_IMAGE ours = render_square(exported);
    // Counter-clockwise in the board's coordinates is counter-clockwise on the picture, which
    // ImageMagick's angle counts clockwise.
    const std::string turned_png = folder.file("source_turned.png");
    const std::string command = "convert '" + top + ".png' -virtual-pixel white -background white "
                                "-distort SRT -30 -colorspace Gray -threshold 50% '" +
                                turned_png + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<uint8_t> gray;
    int w = 0, h = 0;
    ASSERT_TRUE(read_png_gray(turned_png, gray, w, h));
    ASSERT_EQ(w, ours.width);
    ASSERT_EQ(h, ours.height);
    // Turning a picture moves every edge by up to a pixel, so the pictures are compared by their
    // dark areas and by the differences wider than two pixels, which a shape drawn elsewhere, of
    // another size or not at all would leave.
    const DARK_COMPARISON c = compare_dark(
        [&](int x, int y) { return bool(ours.dark[size_t(y) * size_t(w) + size_t(x)]); },
        [&](int x, int y) { return gray[size_t(y) * size_t(w) + size_t(x)] < 128; }, w, h);
    ASSERT_GT(c.theirs, 10000);
    EXPECT_LT(std::abs(double(c.ours - c.theirs)), 0.005 * double(c.theirs))
        << c.ours << " against " << c.theirs;
    EXPECT_LT(double(c.wide), 0.0005 * double(c.theirs)) << c.wide << " of " << c.theirs;
}

} // namespace
