// File > Import > Netlist... and Net Info... driven through the running program's menu and file
// dialog: the netlist becomes reference layers, and its nets reach the board's own copper,
// survive a save and an open, and a file that does not match changes no net. File > Open, Guess,
// Zip, a folder and a drop of a netlist build the same layers as the Netlist command.
#include "chosen_file_driver.h"
#include "real_app_env.h"

#include "export/zip_folder.h"
#include "view/ui/CTarnView.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/job_file.h"
#include "database/layer_sets.h"
#include "database/net_names.h"
#include "foundation/file_helpers.h"
#include "gerber_nc_import/import_dispatch.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;

// The fixture stays in the source tree; the tests hand the program copies made in their own
// folder.
const std::string k_numpres_net =
    std::string(QUILLON_SOURCE_DIR) + "/tests/importers/fixtures/numpres.net";
// A path prefix, not a file: import_numpres_copper appends the rest, such as group1.grb.
const std::string k_numpres = QUILLON_TESTDATA_DIR "/gerbv/example/numpres/numpres.pcb.output_";

// The tests act through the menu but read results straight from the global job tables. Whatever
// one step leaves there is seen by the next, so a test that needs an empty job clears it itself.
class NetlistMenuTest : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        if (HasFatalFailure())
            return;
        // Reached only when the base set-up succeeded: a failed ASSERT returns from its own
        // function alone, so the check above has to stop this one too.
        start_program({});
    }
    CMainFrame* frame() { return app->main_frame(); }

    // Exactly one dialog must have come up. A command that opens none, or a second one, fails here
    // even when its import worked.
    void run_with_choice(unsigned id, const std::string& chosen) {
        int dialogs = 0;
        run_with_chosen_file(frame(), id, chosen, &dialogs);
        EXPECT_EQ(dialogs, 1);
    }

    // The copy keeps the source's file name, which the job later shows as its reference name. An
    // earlier copy of the same name is replaced, where a plain copy_file would fail.
    std::string copy_of(const std::string& source) {
        const std::string copy = folder.file(fs::path(source).filename().string());
        fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
        return copy;
    }

    // The net names of the pads of a layer, counted.
    static std::map<std::string, int> pad_nets(int layer) {
        std::map<std::string, int> nets;
        // The lambda captures nothing, so the map reaches it through the context pointer. Regions
        // of other kinds return true as well, so they are passed over without ending the walk.
        walk_layer_data(
            ELEMENT_TABLES[0].layers[layer], false, true, true,
            [](REGION* r, void* context) {
                if (r->kind != KIND_PAD)
                    return true;
                // Counts items, not regions: one region with three pads of GND adds 3 to GND.
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    ++(*static_cast<std::map<std::string, int>*>(
                        context))[net_word_text(*item_net_word(KIND_PAD, i), false).str()];
                return true;
            },
            &nets);
        return nets;
    }

    // The ASSERT here only leaves this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
    // to stop as well.
    void import_numpres_copper() {
        for (const auto& [layer, name] : {std::pair{1, "group1.grb"}, std::pair{2, "group2.grb"},
                                          std::pair{3, "plated-drill.grb"}}) {
            const std::string copy = copy_of(k_numpres + name);
            ASSERT_TRUE(import_gerber_file(copy.c_str(), layer)) << g_last_error_text.GetString();
        }
        // Entry 0 is a filler, so that the layer number, which starts at 1, indexes the array
        // directly.
        const int types[] = {0, k_lt_cpu, k_lt_cpl, k_lt_dri};
        for (int layer = 1; layer <= 3; ++layer) {
            set_layer_type(layer, types[layer]);
            // The copper layers get 1 and 2, the drill layer 0.
            LAYER_DESCRIPTORS[layer].bnum = uint8_t(layer == 3 ? 0 : layer);
            LAYER_DESCRIPTORS[layer].state |= LAYER_VISIBLE;
        }
    }
};

TEST_F(NetlistMenuTest, NetlistCommandBuildsTheReferenceLayers) {
    run_with_choice(32774, copy_of(k_numpres_net));
    // From the start layer the dialog proposed: the holes, then the two outer layers.
    const int first = g_job_setup.reference_start_layer;
    // Must stop the test on failure, since the start layer indexes the layer tables below.
    ASSERT_GE(first, 1) << g_last_error_text.GetString();
    // With a start layer of 1, the holes are on 1, the outer layers on 2 and 3, and 3 is the
    // highest in use.
    EXPECT_EQ(highest_layer_in_use(), first + 2);
    EXPECT_STREQ(g_job_setup.reference_name.GetString(), "numpres.net");
    EXPECT_EQ(LAYER_DESCRIPTORS[first].type, k_lt_dri);
    const auto top = pad_nets(first + 1);
    // Compares names and pad counts, not positions.
    EXPECT_EQ(top, pad_nets(first + 2)) << "through pads on both outer layers";
    EXPECT_GT(top.count("GND"), 0u);
    EXPECT_TRUE(app->document()->IsModified());
}

TEST_F(NetlistMenuTest, NetInfoCommandGivesTheCopperItsNetsAndTheyAreSaved) {
    ASSERT_NO_FATAL_FAILURE(import_numpres_copper());
    run_with_choice(33180, copy_of(k_numpres_net));
    // Not const, because operator[] adds a missing name with count 0. The check for "?" uses
    // count() instead, so that it adds no entry that would upset the comparison after reopening.
    auto top = pad_nets(1);
    EXPECT_GT(top["GND"], 0) << g_last_error_text.GetString();
    EXPECT_GT(top["+5V"], 0);
    EXPECT_EQ(top.count("?"), 0u) << "every pad of the top copper has its net";

    const std::string saved = folder.file("numpres.bin");
    ASSERT_TRUE(app->document()->OnSaveDocument(saved.c_str())) << g_last_error_text.GetString();
    // Emptied first, so that the nets compared below can only come from the saved file.
    clear_database(true, false);
    ASSERT_TRUE(app->document()->OnOpenDocument(saved.c_str())) << g_last_error_text.GetString();
    EXPECT_EQ(pad_nets(1), top);
}

TEST_F(NetlistMenuTest, UnmatchedNetInfoLeavesTheNetsAsTheyWere) {
    ASSERT_NO_FATAL_FAILURE(import_numpres_copper());
    run_with_choice(33180, copy_of(k_numpres_net));
    // Taken after a matching import, so the pads already carry names that a wrongly applied second
    // import would change.
    const auto before = pad_nets(1);
    const std::string far = folder.file("far.ipc");
    // A surface pad far from the board (access 01 at column 39).
    write_text_file(far.c_str(),
                    ("327FAR" + std::string(32, ' ') + "A01X+900000Y+900000X0010\n").c_str());
    // Cleared so that the code checked below comes from this import and not an earlier step.
    g_last_error_code = 0;
    run_with_choice(33180, far);
    EXPECT_EQ(g_last_error_code, 57) << "Net info in ... does not match loaded data";
    EXPECT_EQ(pad_nets(1), before);
}

// What a netlist import left: per layer its name, type and pads by net, and the reference.
std::string netlist_layers() {
    // Items are written in the order of the walk, so two imports give equal text only if they also
    // built their items in the same order. Coordinates are not part of the text.
    std::string text = "reference " + std::to_string(g_job_setup.reference_start_layer) + " " +
                       g_job_setup.reference_name.str() + "\n";
    for (int layer = 1; layer <= highest_layer_in_use(); ++layer) {
        text += std::to_string(layer) + " " + LAYER_DESCRIPTORS[layer].name.str() + " type " +
                std::to_string(LAYER_DESCRIPTORS[layer].type) + ":";
        walk_layer_data(
            ELEMENT_TABLES[0].layers[layer], false, true, true,
            [](REGION* r, void* context) {
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    *static_cast<std::string*>(context) +=
                        " " + std::to_string(r->kind) + "/" +
                        net_word_text(*item_net_word(r->kind, i), false).str();
                return true;
            },
            &text);
        text += "\n";
    }
    return text;
}

TEST_F(NetlistMenuTest, EveryRoadOfANetlistBuildsTheNetlistCommandsLayers) {
    const std::string file = copy_of(k_numpres_net);
    const std::string board = folder.file("board");
    fs::create_directories(board);
    fs::copy_file(k_numpres_net, board + "/numpres.net");
    const std::string archive = folder.file("board.zip");
    ASSERT_TRUE(zip_folder(board.c_str(), archive.c_str()));
    auto* view = qobject_cast<CTarnView*>(frame()->view_area());
    ASSERT_NE(view, nullptr);
    // The Netlist command has to stay first: the loop keeps the first result as the one the later
    // roads are compared with.
    const struct ROAD {
        const char* label;
        std::function<void()> run;
    } roads[] = {
        {"File > Import > Netlist...", [&] { run_with_choice(32774, file); }},
        {"File > Open...", [&] { run_with_choice(57601, file); }},
        {"File > Import > Guess...", [&] { run_with_choice(33402, file); }},
        {"File > Import > Zip...", [&] { run_with_choice(33230, archive); }},
        {"a folder on the command line",
         [&] { EXPECT_TRUE(app->document()->OnOpenDocument(board.c_str())); }},
        {"a drop on the view",
         [&] {
             // Both events keep only a pointer to this data. sendEvent returns after delivery, so
             // a local object lives long enough.
             QMimeData data;
             data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
             const QPointF at(view->width() / 2, view->height() / 2);
             // A drop is preceded by an enter event, in which a Qt widget accepts or refuses the
             // drag.
             QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton,
                                   Qt::NoModifier);
             QApplication::sendEvent(view, &enter);
             QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(view, &drop);
             // Runs whatever the drop may have queued before the loop reads the layers.
             QApplication::processEvents();
         }},
    };
    std::string made_by_command;
    for (const ROAD& road : roads) {
        SCOPED_TRACE(road.label);
        // Each road starts from an empty job with default layers and set-up, so nothing left by
        // the previous road can make the texts agree.
        clear_database(true, false);
        for (int layer = 0; layer < 256; ++layer)
            reset_layer_desc(layer);
        g_job_setup = JOB_SETUP{};
        g_last_error_text.Empty();
        road.run();
        EXPECT_STREQ(g_last_error_text.GetString(), "");
        EXPECT_EQ(g_job_setup.reference_start_layer, 1);
        const std::string made = netlist_layers();
        // Empty only on the first pass, since netlist_layers always writes its reference line.
        if (made_by_command.empty())
            made_by_command = made;
        else
            EXPECT_EQ(made, made_by_command);
    }
    // One reference line and three layers make four line ends. Without this, roads that all built
    // nothing would still agree.
    EXPECT_GE(std::count(made_by_command.begin(), made_by_command.end(), '\n'), 4)
        << made_by_command;
}

// KiCad 9's IPC-D-356 netlists of its two boards through File > Import > Netlist: the nets the
// program gives the reference layers' pads are the nets the file's test records name (KiCad cuts
// a long name to the record's fourteen columns).
TEST_F(NetlistMenuTest, KicadNetlistsGiveThePadsTheFilesNets) {
    for (const char* board : {"StickHub", "pic_programmer"}) {
        SCOPED_TRACE(board);
        clear_database(true, false);
        const std::string source =
            std::string(QUILLON_TESTDATA_DIR "/kicad9/") + board + "/" + board + ".d356";
        const std::string copy = copy_of(source);
        // The file's nets: columns 4 to 17 of each test record (3xx).
        std::set<std::string> want;
        {
            std::ifstream in(source);
            std::string line;
            while (std::getline(in, line))
                if (line.size() > 17 && line[0] == '3') {
                    // Index 3 and length 14 are columns 4 to 17; the size test above guarantees
                    // they exist.
                    std::string net = line.substr(3, 14);
                    // For GND and eleven blanks the last non-blank is at 2, so erasing starts at
                    // 3. An all-blank name gives npos, which plus 1 wraps to 0 and leaves an empty
                    // string.
                    net.erase(net.find_last_not_of(' ') + 1);
                    want.insert(net);
                }
        }
        // Guards the comparison below: two empty sets would also be equal.
        ASSERT_GT(want.size(), 10u);
        run_with_choice(32774, copy);
        const int first = g_job_setup.reference_start_layer;
        ASSERT_GE(first, 1) << g_last_error_text.GetString();
        std::set<std::string> got;
        // The nets of all reference layers are merged, so a net found on only one of them still
        // counts.
        for (int layer = first; layer <= highest_layer_in_use(); ++layer)
            for (const auto& [name, n] : pad_nets(layer)) {
                // A copy, because the map's key is const and the mark has to be cut off.
                std::string net = name;
                // A net of one point carries the no-connection mark.
                if (net.size() > 4 && net.ends_with(" N/C"))
                    net.resize(net.size() - 4);
                got.insert(net);
            }
        EXPECT_EQ(got, want);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // The import must leave its input alone; only the size is compared.
        EXPECT_EQ(fs::file_size(copy), fs::file_size(source));
    }
}

} // namespace
