// Edit > Edit Selection > Polygons > Replace With Skeleton..., Replace With Inscribed Pad, Chords
// To Arcs... and Flatten Short Straights... on the imported regions of a real Gerber file, run
// from the menu: the dialog is driven, the results are checked against the polygons they
// replaced, a picture of each result is kept (build/tests/ui_captures), and Undo gives back the
// job's elements and its D-code table: the job saved after Undo is byte for byte the one saved
// before the command.

#include "real_app_env.h"

#include "app/dialog_exchange.h"
#include "app/dialogs/CExchangeDialog.h"
#include "app/polygon_edit_commands.h"
#include "database/DBP.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "editing/polygon_edit.h"
#include "foundation/APP_SETTINGS.h"
#include "geometry/lPOLYGROUP.h"
#include "layers_dcodes/ui/CBrowseDCode.h"
#include "layers_dcodes/ui/DC_LIST.h"
#include "polyops/medial_axis.h"
#include "polyops/skeleton.h"
#include "polyops/ui/CSkeletonDlg.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "support/checkout_paths.h"
#include <cmath>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

namespace {

namespace fs = std::filesystem;

const std::string k_artwork =
    QUILLON_TESTDATA_DIR "/gerbv/example/Mentor-BoardStation/artwork_1.grb";

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ELEMENTS {
    std::vector<lPOLYGROUP> polygons;
    std::vector<END_PTS> traces;
    std::vector<std::pair<lPOINT, int32_t>> pads; // position, aperture width
};

bool collect(void* context) {
    auto* out = static_cast<ELEMENTS*>(context);
    const DBP& e = g_walk_cursor;
    switch (e.kind()) {
    case KIND_POLYGON:
        out->polygons.push_back(static_cast<POLY_ITEM*>(e.item)->group);
        break;
    case KIND_TRACE:
        out->traces.push_back(static_cast<TRACE_ITEM*>(e.item)->seg);
        break;
    case KIND_PAD: {
        const APERTURE* a = e.aperture();
        out->pads.push_back({static_cast<PAD_ITEM*>(e.item)->pos, a ? a->x : -1});
        break;
    }
    default:
        break;
    }
    return true;
}

ELEMENTS job_elements() {
    ELEMENTS out;
    for (int t = 0; t < 2; ++t)
        for (int l = 1; l <= 255; ++l)
            layer_walk_items(ELEMENT_TABLES[t].layers[l], collect, &out);
    return out;
}

// Within one unit of one of the polygons (inside or on it).
bool near_some_polygon(const std::vector<lPOLYGROUP>& polygons, const lPOINT& p) {
    for (const lPOLYGROUP& g : polygons)
        if (g.contains_point(p.x, p.y) || g.distance_to_point(p.x, p.y) <= 1)
            return true;
    return false;
}

class PolygonEditCommandsTest : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        saved_type_ = g_skeleton_type;
        saved_width_ = g_skeleton_brush_width;
    }
    void TearDown() override {
        g_skeleton_type = saved_type_;
        g_skeleton_brush_width = saved_width_;
        RealAppEnv::TearDown();
    }

    // Opens a copy of the file (without its plane, with `without_plane`), selects everything and
    // saves the job as it is.
    void open_and_select(const char* job_name, bool without_plane = false) {
        const std::string copy =
            folder.file(without_plane ? "artwork_1_without_plane.grb" : "artwork_1.grb");
        if (!fs::exists(copy) && !without_plane)
            fs::copy(k_artwork, copy);
        if (!fs::exists(copy) && without_plane)
            write_without_plane(copy);
        start({copy});
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_GT(ELEMENT_TABLES[0].highest_layer, 0) << "the file did not open";
        set_undo_memory_limit(k_undo_memory_ceiling);
        clear_undo();
        before_ = job_elements();
        ASSERT_GT(before_.polygons.size(), 2u) << "the file's regions became no polygons";
        ASSERT_GT(select_all(true), 0);
        saved_job_ = folder.file(job_name);
        ASSERT_TRUE(app->save_document_as(saved_job_.c_str()));
        for_each_dcode([&](DIX_DESC& e) {
            if (e.number != 0)
                dcodes_before_.insert(e.number);
        });
    }

    // Undo gives back every element with its layer, sublayer and D code, and the D-code table as
    // it was (the D codes the step defined go with it): the job reopened from the file saved
    // before the command holds the same elements as the job after Undo, and the job saved after
    // Undo is the file saved before, byte for byte (every element back in its place).
    void undo_restores_the_saved_job() {
        run_menu_item(57643); // Edit > Undo
        std::set<int> dcodes_after;
        for_each_dcode([&](DIX_DESC& e) {
            if (e.number != 0)
                dcodes_after.insert(e.number);
        });
        EXPECT_EQ(dcodes_after, dcodes_before_);
        const std::vector<std::string> undone = layer_dcode_signature();
        const std::string undone_counts = job_kind_counts();
        const std::string before_bytes = file_bytes(saved_job_);
        ASSERT_GT(before_bytes.size(), 1000u) << saved_job_ << " was not written";
        ASSERT_TRUE(app->save_document_as(saved_job_.c_str()));
        const std::string undone_bytes = file_bytes(saved_job_);
        size_t at = 0;
        while (at < before_bytes.size() && at < undone_bytes.size() &&
               before_bytes[at] == undone_bytes[at])
            ++at;
        EXPECT_TRUE(undone_bytes == before_bytes)
            << "the job saved after Undo differs from the one saved before: sizes "
            << before_bytes.size() << " and " << undone_bytes.size() << ", first at byte " << at;
        app->document()->SetModifiedFlag(false);
        ASSERT_TRUE(app->OpenDocumentFile(saved_job_.c_str()));
        QApplication::processEvents();
        EXPECT_EQ(job_kind_counts(), undone_counts);
        EXPECT_EQ(layer_dcode_signature(), undone);
    }

    // The board without its regions of more than 1,000 vertices (the one plane, 3,059: its
    // skeleton is most of the command's time on the board; the whole board's skeletons are
    // UndoJobBytes's SkeletonsOnMentorArtwork).
    static void write_without_plane(const std::string& path) {
        const std::string text = file_bytes(k_artwork);
        std::ofstream out(path, std::ios::binary);
        size_t at = 0;
        while (true) {
            const size_t open = text.find("G36*", at);
            if (open == std::string::npos) {
                out << text.substr(at);
                break;
            }
            const size_t close = text.find("G37*", open);
            ASSERT_NE(close, std::string::npos);
            out << text.substr(at, open - at);
            const std::string region = text.substr(open, close + 4 - open);
            size_t vertices = 0;
            for (size_t d = region.find("D01"); d != std::string::npos;
                 d = region.find("D01", d + 3))
                ++vertices;
            if (vertices <= 1000)
                out << region;
            at = close + 4;
        }
    }

    std::set<int> dcodes_before_;
    ELEMENTS before_;
    std::string saved_job_;

private:
    uint8_t saved_type_ = 1;
    VALUE_WITH_UNITS saved_width_;
};

TEST_F(PolygonEditCommandsTest, ReplaceWithSkeletonFromTheMenu) {
    open_and_select("before_skeleton.bin", true);
    ASSERT_FALSE(HasFatalFailure());
    int shown = 0;
    g_modal_driver = [&](QDialog& dialog) {
        auto& d = dynamic_cast<CSkeletonDlg&>(dialog);
        ++shown;
        EXPECT_EQ(d.windowTitle().toStdString(), "Replace With Skeleton");
        d.type_button(0)->setChecked(true); // Complete
        d.width_edit()->setText("2 mil");
        d.dcode_edit()->setText("777");
        d.accept();
    };
    run_menu_item(k_cmd_replace_with_skeleton);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(g_skeleton_type, 0);
    EXPECT_EQ(g_app_settings.get(settings_field::default_dcode), 777);
    const ELEMENTS after = job_elements();
    EXPECT_TRUE(after.polygons.empty()) << after.polygons.size() << " polygons left";
    EXPECT_GT(after.traces.size(), before_.traces.size());
    EXPECT_EQ(std::string(g_status_text.GetString()),
              std::to_string(before_.polygons.size()) + " polygons replaced with skeleton");
    // Every new trace lies on the polygons it replaced.
    size_t checked = 0;
    for (const END_PTS& s : after.traces) {
        if (std::find(before_.traces.begin(), before_.traces.end(), s) != before_.traces.end())
            continue;
        EXPECT_TRUE(near_some_polygon(before_.polygons, s.p1)) << s.p1.x << "," << s.p1.y;
        EXPECT_TRUE(near_some_polygon(before_.polygons, s.p2)) << s.p2.x << "," << s.p2.y;
        ++checked;
    }
    EXPECT_GT(checked, 0u);
    save_ui_capture(app->main_frame(), "replace_with_skeleton.png");
    undo_restores_the_saved_job();
    EXPECT_EQ(job_elements().polygons.size(), before_.polygons.size());
}

TEST_F(PolygonEditCommandsTest, SkeletonDialogBrowsesTheJobsDCodes) {
    // The D-code field's Browse button lists the job's D codes; the pick lands in the field.
    open_and_select("before_browse.bin");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(dcodes_before_.empty());
    const int picked = *dcodes_before_.rbegin();
    int browsed = 0;
    std::string field_after;
    g_modal_driver = [&](QDialog& dialog) {
        if (auto* browse = dynamic_cast<CBrowseDCode*>(&dialog)) {
            ++browsed;
            browse->list().make_dcode_current(picked);
            browse->accept();
            return;
        }
        auto& d = dynamic_cast<CSkeletonDlg&>(dialog);
        ASSERT_NE(d.browse_button(), nullptr);
        d.browse_button()->click();
        field_after = d.dcode_edit()->text().toStdString();
        d.reject();
    };
    run_menu_item(k_cmd_replace_with_skeleton);
    EXPECT_EQ(browsed, 1);
    EXPECT_EQ(field_after, std::to_string(picked));
    EXPECT_EQ(job_elements().polygons.size(), before_.polygons.size());
}

TEST_F(PolygonEditCommandsTest, CancelledDialogChangesNothing) {
    open_and_select("before_cancel.bin");
    ASSERT_FALSE(HasFatalFailure());
    g_modal_driver = [](QDialog& dialog) { dialog.reject(); };
    run_menu_item(k_cmd_replace_with_skeleton);
    EXPECT_EQ(job_elements().polygons.size(), before_.polygons.size());
}

TEST_F(PolygonEditCommandsTest, ReplaceWithInscribedPadFromTheMenu) {
    open_and_select("before_inscribed.bin");
    ASSERT_FALSE(HasFatalFailure());
    run_menu_item(k_cmd_replace_with_inscribed_pad);
    const ELEMENTS after = job_elements();
    EXPECT_TRUE(after.polygons.empty());
    const size_t made = after.pads.size() - before_.pads.size();
    EXPECT_EQ(made, before_.polygons.size());
    // The status says how many of which kind were replaced; the kinds add up to the whole.
    const std::string status = g_status_text.str();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(status, m,
                                 std::regex("([0-9]+) polygons \\((.*)\\) replaced with ([0-9]+) "
                                            "round pads")))
        << status;
    EXPECT_EQ(m[1].str(), std::to_string(before_.polygons.size()));
    EXPECT_EQ(m[3].str(), std::to_string(made));
    int kinds = 0;
    const std::string listed = m[2].str();
    const std::regex kind("([0-9]+) [a-z ]+");
    for (std::sregex_iterator i(listed.begin(), listed.end(), kind), e; i != e; ++i)
        kinds += std::stoi((*i)[1].str());
    EXPECT_EQ(kinds, int(before_.polygons.size())) << status;
    // Each polygon's pad sits at its inscribed centre with the circle's diameter.
    for (const lPOLYGROUP& g : before_.polygons) {
        const INSCRIBED_CIRCLE c = largest_inscribed_circle(g);
        const auto pad = std::find_if(after.pads.begin(), after.pads.end(),
                                      [&](const auto& p) { return p.first == c.centre; });
        ASSERT_NE(pad, after.pads.end()) << c.centre.x << "," << c.centre.y;
        EXPECT_NEAR(double(pad->second), 2 * c.radius, 1.0);
        EXPECT_TRUE(g.contains_point(c.centre.x, c.centre.y));
    }
    save_ui_capture(app->main_frame(), "replace_with_inscribed_pad.png");
    undo_restores_the_saved_job();
}

// pcb-rnd draws square pins as regions: selected with the rest of the layer, they are named as
// rectangles in the status line, so that a user sees pads went.
TEST_F(PolygonEditCommandsTest, InscribedPadSaysHowManyRectanglesWentOnPcbRndsCopper) {
    const std::string copy = folder.file("numpres.top.copper.none.3.gbr");
    fs::copy(std::string(QUILLON_SOURCE_DIR) +
                 "/tests/app/data/pcb_rnd_mask/numpres/numpres.top.copper.none.3.gbr",
             copy);
    start({copy});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GT(select_all(true), 0);
    run_menu_item(k_cmd_replace_with_inscribed_pad);
    EXPECT_EQ(g_status_text.str(), "22 polygons (22 rectangles) replaced with 22 round pads");
}

int vertex_total(const std::vector<lPOLYGROUP>& polygons) {
    int n = 0;
    for (const lPOLYGROUP& g : polygons)
        for (const lPOLY* p = g.polygons; p; p = p->next)
            n += p->count;
    return n;
}

double area_total(const std::vector<lPOLYGROUP>& polygons) {
    double a = 0;
    for (const lPOLYGROUP& g : polygons)
        a += std::fabs(g.area());
    return a;
}

double perimeter_total(const std::vector<lPOLYGROUP>& polygons) {
    double a = 0;
    for (const lPOLYGROUP& g : polygons)
        a += g.perimeter();
    return a;
}

struct VertexCommand {
    const char* name;
    unsigned command;
    Setting<int32_t> kept;
    const char* status_words; // in the result message
    bool makes_arcs;
};

void PrintTo(const VertexCommand& c, std::ostream* os) {
    *os << c.name;
}

class VertexCommands : public PolygonEditCommandsTest,
                       public ::testing::WithParamInterface<VertexCommand> {};

// The tolerance prompt is driven, the regions lose vertices but keep their place and area
// within the tolerance along their boundary, the answer is kept, the result saves and reopens
// as it is, and Undo gives the job back.
TEST_P(VertexCommands, FromTheMenu) {
    const VertexCommand& c = GetParam();
    open_and_select((std::string("before_") + c.name + ".bin").c_str());
    ASSERT_FALSE(HasFatalFailure());
    int shown = 0;
    g_modal_driver = [&](QDialog& dialog) {
        auto* d = dynamic_cast<CExchangeDialog*>(&dialog);
        ASSERT_NE(d, nullptr);
        ++shown;
        EXPECT_EQ(d->windowTitle().toStdString(), "Tolerance");
        d->edit(k_id_number_edit)->setText("0.05 mm");
        d->accept();
    };
    run_menu_item(c.command);
    EXPECT_EQ(shown, 1);
    const int32_t t = g_app_settings.get(c.kept);
    EXPECT_GT(t, 0) << "the answer was not kept";
    const ELEMENTS after = job_elements();
    ASSERT_EQ(after.polygons.size(), before_.polygons.size());
    const int removed = vertex_total(before_.polygons) - vertex_total(after.polygons);
    EXPECT_GT(removed, 0);
    const std::string status = g_status_text.GetString();
    EXPECT_NE(status.find(c.status_words), std::string::npos) << status;
    EXPECT_NE(status.find(" vertices removed"), std::string::npos) << status;
    EXPECT_NEAR(area_total(after.polygons), area_total(before_.polygons),
                double(t) * perimeter_total(before_.polygons));
    if (c.makes_arcs) {
        const bool arcs = std::any_of(after.polygons.begin(), after.polygons.end(),
                                      [](const lPOLYGROUP& g) { return g.outline()->has_arcs(); });
        EXPECT_TRUE(arcs);
    }
    save_ui_capture(app->main_frame(), (std::string(c.name) + ".png").c_str());
    const std::string changed_job = folder.file(std::string("after_") + c.name + ".bin");
    ASSERT_TRUE(app->save_document_as(changed_job.c_str()));
    undo_restores_the_saved_job();
    EXPECT_EQ(vertex_total(job_elements().polygons), vertex_total(before_.polygons));
    app->document()->SetModifiedFlag(false);
    ASSERT_TRUE(app->OpenDocumentFile(changed_job.c_str()));
    QApplication::processEvents();
    EXPECT_EQ(vertex_total(job_elements().polygons), vertex_total(after.polygons));
}

INSTANTIATE_TEST_SUITE_P(
    Polygons, VertexCommands,
    ::testing::Values(VertexCommand{"ChordsToArcs", k_cmd_chords_to_arcs,
                                    settings_field::chords_to_arcs_tolerance, "changed (", true},
                      VertexCommand{"FlattenShortStraights", k_cmd_flatten_short_straights,
                                    settings_field::short_straights_tolerance, "changed. ", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PolygonEditCommandsTest, CancelledToleranceChangesNothing) {
    open_and_select("before_tolerance_cancel.bin");
    ASSERT_FALSE(HasFatalFailure());
    g_modal_driver = [](QDialog& dialog) { dialog.reject(); };
    run_menu_item(k_cmd_chords_to_arcs);
    EXPECT_EQ(vertex_total(job_elements().polygons), vertex_total(before_.polygons));
}

TEST_F(PolygonEditCommandsTest, WithoutPolygonsTheStatusSaysSo) {
    open_and_select("before_none.bin");
    ASSERT_FALSE(HasFatalFailure());
    select_all(false);
    EXPECT_EQ(polygon_command(k_polygon_op_inscribed_pad), 0);
    EXPECT_EQ(std::string(g_status_text.GetString()), "There are no polygons in the selection");
}

} // namespace
