// Rotating and mirroring the selection: which apertures need a turned D code, which strokes are
// refused (error 79, nothing changed), the whole-job mode that turns apertures in place, and a
// failure half-way that gives back exactly what was selected, the D codes made for it gone.
#include "editing/selection_rotation.h"

#include "database/DCODE_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/element_insert.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "support/database_test_dcode.h"
#include "support/database_undo_env.h"
#include "support/foundation_test_folder.h"
#include "support/test_data_guard.h"
#include "view/MonoBitmap.h"
#include "view/RENDER_JOB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

class SelectionRotation : public UndoTestEnv {
protected:
    static int define(int number, int shape, int32_t x, int32_t y) {
        return define_test_dcode(number, shape, x, y);
    }
    // Every defined D code with its aperture's description.
    static std::map<int, std::string> table_image() {
        std::map<int, std::string> out;
        for_each_dcode([&](DIX_DESC& e) { out[e.number] = e.aperture.describe().str(); });
        return out;
    }
    // The apertures of the selected pad, trace and arc groups, one per group.
    static std::vector<const APERTURE*> selected_apertures() {
        std::vector<const APERTURE*> out;
        for (int l = 1; l <= 255; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[1].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind <= KIND_ARC)
                        out.push_back(&g_dcode_table.entries[r->slot].aperture);
        return out;
    }
};

struct TurnCase {
    const char* name;
    int shape;
    int32_t x, y;
    bool trace; // a trace group, else pads
    bool mirror;
    double angle;
    int result; // elements turned, or -1
    int new_dcodes;
};

class TurnCases : public SelectionRotation, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(TurnCases, DcodesFollowTheTurn) {
    const TurnCase& c = GetParam();
    const int own = define(20, c.shape, c.x, c.y);
    // Something unselected keeps the job out of whole-job mode.
    pad(0, 1, 1, slot(10), 0, 0);
    if (c.trace) {
        trace(1, 1, 1, own, END_PTS{{0, 0}, {1000, 0}});
    } else {
        pad(1, 1, 1, own, 0, 0);
        pad(1, 1, 1, own, 1000, 0);
    }
    const auto table_before = table_image();
    const auto elements_before = job_signature();
    const int result = rotate_or_mirror_selection(0, 0, c.mirror, c.angle, true, "");
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(static_cast<int>(table_image().size() - table_before.size()), c.new_dcodes);
    if (c.result <= 0) {
        EXPECT_EQ(g_last_error_code, c.result < 0 ? 79 : 0);
        EXPECT_EQ(job_signature(), elements_before);
        EXPECT_FALSE(undo_available());
        return;
    }
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), elements_before);
    EXPECT_EQ(table_image(), table_before);
}

const TurnCase k_turn_cases[] = {
    {"RoundPadsQuarterTurn", k_shape_circle, 500, 0, false, false, 90, 2, 0},
    {"RectanglePadsQuarterTurn", k_shape_rectangle, 500, 200, false, false, 90, 2, 1},
    {"RectanglePadsThirtyDegrees", k_shape_rectangle, 500, 200, false, false, 30, 2, 1},
    {"RectanglePadsMirrored", k_shape_rectangle, 500, 200, false, true, 0, 2, 0},
    {"ObroundTracesQuarterTurnRefused", k_shape_obround, 500, 200, true, false, 90, -1, 0},
    {"OctagonTracesQuarterTurn", k_shape_octagon, 500, 0, true, false, 90, 1, 0},
    {"RectangleTracesMirrored", k_shape_rectangle, 500, 200, true, true, 0, 1, 0},
    {"RectangleTracesQuarterTurn", k_shape_rectangle, 500, 200, true, false, 270, 1, 1},
    {"RectangleTracesThirtyDegreesRefused", k_shape_rectangle, 500, 200, true, false, 30, -1, 0},
    {"RoundTracesThirtyDegrees", k_shape_circle, 500, 0, true, false, 30, 1, 0},
    {"WholeTurnDoesNothing", k_shape_rectangle, 500, 200, false, false, 360, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Edges, TurnCases, ::testing::ValuesIn(k_turn_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectionRotation, QuarterTurnMovesEveryPointAboutTheCentre) {
    pad(1, 1, 1, slot(10), 2000, 1000);
    trace(1, 1, 1, slot(11), END_PTS{{1000, 1000}, {3000, 1000}});
    pad(0, 1, 1, slot(10), 5000, 5000); // unselected: stays
    ASSERT_EQ(rotate_or_mirror_selection(1000, 1000, false, 90, false, ""), 2);
    const std::vector<std::string> expected = {"L1.1 pad 1000,2000 net -64 D10 d1000",
                                               "L1.1 pad 5000,5000 net -64 D10 d1000",
                                               "L1.1 trace 1000,1000,1000,3000 net -64 D11 d1100"};
    EXPECT_EQ(job_signature(), expected);
    EXPECT_EQ(g_status_text, "2 elements rotated");
}

TEST_F(SelectionRotation, MirrorInXAboutTheCentre) {
    pad(1, 1, 1, slot(10), 3000, 700);
    ASSERT_EQ(rotate_or_mirror_selection(1000, 0, true, 0, true, ""), 1);
    EXPECT_EQ(job_signature(), std::vector<std::string>{"L1.1 pad -1000,700 net -64 D10 d1000"});
    EXPECT_EQ(g_status_text, "One element mirrored");
}

// Two rectangles of different sizes on pads at 30 degrees: one new D code each, and pads of the
// same D code stay in one group.
TEST_F(SelectionRotation, OneNewDcodePerDistinctRectangle) {
    // Something unselected keeps the job out of whole-job mode.
    pad(0, 1, 1, slot(10), 0, 0);
    const int a = define(20, k_shape_rectangle, 500, 200);
    const int b = define(21, k_shape_rectangle, 700, 200);
    for (int i = 0; i < 3; ++i) {
        pad(1, 2, 1, a, 1000 * i, 0);
        pad(1, 2, 1, b, 1000 * i, 5000);
    }
    ASSERT_EQ(rotate_or_mirror_selection(0, 0, false, 30, false, ""), 6);
    EXPECT_EQ(g_status_text, "6 elements rotated. 2 new D Codes created");
    const std::vector<const APERTURE*> apertures = selected_apertures();
    ASSERT_EQ(apertures.size(), 2u);
    std::vector<int32_t> widths;
    for (const APERTURE* d : apertures) {
        EXPECT_EQ(d->shape, k_shape_rectangle);
        EXPECT_DOUBLE_EQ(d->rotation, 30.0);
        widths.push_back(d->x);
    }
    std::sort(widths.begin(), widths.end());
    EXPECT_EQ(widths, (std::vector<int32_t>{500, 700}));
    EXPECT_EQ(find_dcode(20)->aperture.rotation, 0);
}

// Everything selected on shown layers: the apertures turn themselves, no D code is added.
TEST_F(SelectionRotation, WholeJobTurnsTheAperturesInPlace) {
    const int a = define(20, k_shape_rectangle, 500, 200);
    pad(1, 1, 1, a, 1000, 0);
    const int count = g_dcode_table.count;
    ASSERT_EQ(rotate_or_mirror_selection(0, 0, false, 90, false, ""), 1);
    EXPECT_EQ(g_dcode_table.count, count);
    EXPECT_EQ(find_dcode(20)->aperture.x, 200);
    EXPECT_EQ(find_dcode(20)->aperture.y, 500);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(find_dcode(20)->aperture.x, 500);
}

// An element that would leave the coordinate range fails the turn after other layers turned:
// the selection, the D-code table and the undo history are as they were, with undo on or off.
class TurnFailure : public SelectionRotation, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(TurnFailure, GivesBackTheIdenticalSelection) {
    set_undo_memory_limit(GetParam());
    pad(0, 1, 1, slot(10), 0, 0);
    const int a = define(20, k_shape_rectangle, 500, 200);
    for (int i = 0; i < 5; ++i)
        pad(1, 3, 1, a, 1000 * i, 0); // the highest layer turns first
    trace(1, 2, 1, slot(11), END_PTS{{0, 0}, {0, 1000}});
    pad(1, 1, 1, slot(10), 900000000, 0);
    {
        // A step already on the stack stays there.
        UndoStepScope step;
        pad(1, 4, 1, slot(12), 7, 7);
        undo_record_region(ELEMENT_TABLES[1].layers[4].head->first, 0);
    }
    const size_t steps = g_undo.nodes.size();
    const auto elements_before = job_signature();
    const auto table_before = table_image();
    EXPECT_EQ(rotate_or_mirror_selection(-900000000, 0, false, 90, false, ""), -1);
    EXPECT_EQ(job_signature(), elements_before);
    EXPECT_EQ(table_image(), table_before);
    EXPECT_EQ(g_undo.nodes.size(), steps);
    EXPECT_EQ(undo_memory_limit(), GetParam());
    EXPECT_NE(g_last_error_text.Find("coordinate range"), -1) << g_last_error_text.GetString();
}

INSTANTIATE_TEST_SUITE_P(UndoOnAndOff, TurnFailure, ::testing::Values(k_undo_memory_ceiling, 0u),
                         [](const auto& info) { return info.param ? "UndoOn" : "UndoOff"; });

} // namespace

// A real copper layer turned by 90 degrees and mirrored in x about its middle (together the
// reflection in the diagonal through the middle) renders as its render before, reflected.
class TurnedBoardRender : public SelectionRotation {
protected:
    void SetUp() override {
        SelectionRotation::SetUp();
        keep_reports_out_of_test_data();
        clear_dcode_table();
        init_gerber_options(g_import_options, true);
        g_import_kind = 0;
        const std::string path =
            std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/orcad/rs232_cm.top";
        ASSERT_TRUE(import_gerber_file(path.c_str(), 1)) << path;
        select_all(true);
        clear_undo();
    }
    // The layer in a square of side 2 * half about the centre, `pixel` database units a pixel.
    static void render(lPOINT centre, int32_t half, int32_t pixel, MonoBitmap& out) {
        const lRECT area(centre.x - half, centre.y - half, centre.x + half, centre.y + half);
        RENDER_JOB job(false, &area, pixel / g_db_units_per_mil, false, nullptr, nullptr, 0, true);
        EXPECT_TRUE(job.ready());
        EXPECT_TRUE(job.render_layer_list({1}));
        out.set_size_and_window(job.raster().width(), job.raster().height());
        for (int32_t y = 0; y < out.height(); ++y)
            for (int32_t x = 0; x < out.width(); ++x)
                out.set_pixel(x, y, job.raster().get_pixel(x, y));
    }
};

TEST_F(TurnedBoardRender, QuarterTurnAndMirrorRenderAsTheReflectedOriginal) {
    const int32_t pixel = static_cast<int32_t>(std::lround(g_db_units_per_mil * 2));
    const lRECT box = ELEMENT_TABLES[1].extent(true, false, true);
    ASSERT_FALSE(box.is_inverted());
    // The centre on the pixel grid and a square that holds the layer either way round.
    const lPOINT centre((box.xmin + box.xmax) / 2 / pixel * pixel,
                        (box.ymin + box.ymax) / 2 / pixel * pixel);
    const int32_t half = static_cast<int32_t>(
        (std::max(box.width(), box.height()) / 2 + 20 * pixel) / pixel * pixel);
    MonoBitmap before;
    render(centre, half, pixel, before);
    const int64_t dark = before.count_pixels();
    ASSERT_GT(dark, 1000);
    ASSERT_GT(rotate_or_mirror_selection(centre.x, centre.y, false, 90, false, ""), 0);
    ASSERT_GT(rotate_or_mirror_selection(centre.x, centre.y, true, 0, true, ""), 0);
    MonoBitmap after;
    render(centre, half, pixel, after);
    ASSERT_EQ(after.width(), before.width());
    ASSERT_EQ(after.height(), before.height());
    const int32_t n = before.width();
    ASSERT_EQ(before.height(), n);
    // Rows run from the top: the world's diagonal is the image's other diagonal.
    int64_t differing = 0;
    for (int32_t r = 0; r < n; ++r)
        for (int32_t i = 0; i < n; ++i)
            differing += before.get_pixel(i, r) != after.get_pixel(n - 1 - r, n - 1 - i);
    // Only pixels on shape edges may fall the other way (the scan rules are not symmetric).
    EXPECT_LT(double(differing), 0.005 * double(dark)) << differing << " of " << dark;
}

namespace {

// With a report file named, each new D code is written as a renumbering under "Transcode Report".
TEST_F(SelectionRotation, TheReportFileListsTheNewDcodes) {
    TestFolder folder;
    pad(0, 1, 1, slot(10), 0, 0);
    const int a = define(20, k_shape_rectangle, 500, 200);
    pad(1, 2, 1, a, 1000, 0);
    const std::string report = folder.file("turns.txt");
    ASSERT_EQ(rotate_or_mirror_selection(0, 0, false, 90, false, report.c_str()), 1);
    const std::string text = folder.read("turns.txt");
    EXPECT_NE(text.find("---- Transcode Report ----"), std::string::npos) << text;
    const REGION* group = ELEMENT_TABLES[1].layers[2].head->first;
    const int made = g_dcode_table.entries[group->slot].number;
    EXPECT_NE(text.find("D20   --> D" + std::to_string(made) + "\r\n"), std::string::npos) << text;
    EXPECT_NE(std::string(g_status_text.GetString()).find(". Report in "), std::string::npos)
        << g_status_text.GetString();
}

} // namespace
