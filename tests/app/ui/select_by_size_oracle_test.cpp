// Select > Special by sizes and lengths, and View > Selection > Properties of the whole board, on
// the tracespace boards arduino-uno, core and 8bit-mixtape and on the copper and drill drawing
// of gerbv's protel-pnp example (which draw arcs), opened through the program, against a count
// made apart from the program: the board's Gerber files read by the @tracespace/parser package
// (scripts/aperture_uses.mjs, run once into a committed fixture), one record per flash, per
// drawn segment and per drawn arc with its tool's extents and its length. The drill file (which
// that package does not read) is hidden first, so both sides count the same layers.
#include "tests/app/ui/real_app_env.h"

#include "support/aperture_uses_fixture.h"

#include "app/layer_view_commands.h"
#include "foundation/coord_text.h"
#include "foundation/units.h"
#include "view/selection_state.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include "support/checkout_paths.h"
#include <cmath>
#include <filesystem>
#include <fstream>
#include <locale>
#include <map>
#include <sstream>

namespace {

struct USE {
    bool pad;
    bool arc;
    double larger, smaller; // inches
    double length;          // a segment's or an arc's, inches
};

// A board folder of the shared data, its fixture (under the source tree) and the name ending of
// its drill file, which the parser does not read (null: the board is opened from a copy of the
// listed files only). `stem` begins the names of its files in the element counts fixture.
struct BOARD {
    const char* folder;
    const char* fixture;
    const char* drill_ending;
    size_t least_records;
    const char* stem;
    std::vector<const char*> files = {};
};
const BOARD k_arduino{"tracespace/boards/arduino-uno",
                      "tests/app/data/arduino_uno_aperture_uses.txt", ".drd", 20000,
                      "arduino-uno."};
const BOARD k_core{"tracespace/boards/core", "tests/export/data/core_aperture_uses.txt", ".TXT",
                   4000, "core."};
const BOARD k_mixtape{"tracespace/boards/8bit-mixtape",
                      "tests/export/data/mixtape_aperture_uses.txt", ".txt", 20000, "mixtape."};
// Both copper layers and the drill drawing: 2,497 arcs among 21,000 draws, no regions.
const BOARD k_protel{"gerbv/example/protel-pnp",
                     "tests/app/data/protel_pnp_aperture_uses.txt",
                     nullptr,
                     15000,
                     nullptr,
                     {"SE_SG_IF_V2.GTL", "SE_SG_IF_V2.GBL", "SE_SG_IF_V2.GD1"}};

// The records of a board's Gerber files, from the committed fixture that
// scripts/make_aperture_uses_fixture.sh made: "count kind larger smaller [length]" a line.
const std::vector<USE>& aperture_uses(const BOARD& board) {
    static std::map<std::string, std::vector<USE>> uses;
    std::vector<USE>& out = uses[board.fixture];
    if (!out.empty())
        return out;
    const std::string path = std::string(QUILLON_SOURCE_DIR) + "/" + board.fixture;
    for (const APERTURE_USE& r : read_aperture_uses(path))
        out.insert(out.end(), r.count, USE{r.pad, r.arc, r.larger, r.smaller, r.length});
    EXPECT_GT(out.size(), board.least_records) << board.fixture;
    return out;
}

struct SIZE_CASE {
    const char* name;
    unsigned command;
    double low, high; // inches; high only for the range
    const BOARD* board = &k_arduino;
};

// The board opened in the program with every layer in scope and its drill layer hidden; a board
// of listed files is opened from a copy of them in the test's folder.
class BoardOracleEnv : public RealAppEnv {
protected:
    void TearDown() override {
        g_modal_driver = nullptr;
        RealAppEnv::TearDown();
    }
    void open_board(const BOARD& board) {
        const std::string source = std::string(QUILLON_TESTDATA_DIR) + "/" + board.folder;
        if (board.files.empty()) {
            start({source});
        } else {
            const std::string copy = folder.file("board");
            std::filesystem::create_directory(copy);
            for (const char* file : board.files)
                std::filesystem::copy_file(source + "/" + file, copy + "/" + file);
            start({copy});
        }
        ASSERT_FALSE(HasFatalFailure());
        g_selection_state.set_layer_scope(true);
        if (!board.drill_ending)
            return;
        LAYER_CHOOSER_BASE drill;
        for (int l = 1; l <= 255; ++l)
            if (layer_has_data(l) && layer_desc(l).name.Right(4) == board.drill_ending)
                drill.set(l, true);
        ASSERT_EQ(drill.count(), 1);
        ASSERT_EQ(make_layers_visible(drill, false), 1);
    }
};

class SelectBySizeOracleTest : public BoardOracleEnv,
                               public ::testing::WithParamInterface<SIZE_CASE> {
protected:
    static void answer(std::vector<std::string> texts) {
        g_modal_driver = [texts](QDialog& d) {
            auto edits = d.findChildren<QLineEdit*>();
            for (size_t i = 0; i < texts.size() && i < size_t(edits.size()); ++i)
                edits[i]->setText(QString::fromStdString(texts[i]));
            d.accept();
        };
    }
};

int expected_count(const SIZE_CASE& c) {
    int n = 0;
    for (const USE& u : aperture_uses(*c.board)) {
        switch (c.command) {
        case 33620:
            n += u.pad && u.larger > c.low;
            break;
        case 33812:
            n += u.pad && u.smaller < c.low;
            break;
        case 34111:
            n += u.pad && u.smaller >= c.low && u.smaller <= c.high;
            break;
        case 33814:
            n += !u.pad && u.larger > c.low;
            break;
        case 33813:
            n += !u.pad && u.smaller < c.low;
            break;
        case 34121:
            n += !u.pad && u.length < c.low;
            break;
        default:
            ADD_FAILURE() << c.command;
        }
    }
    return n;
}

std::string inches(double v) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text.precision(10);
    text << v << "inch";
    return text.str();
}

TEST_P(SelectBySizeOracleTest, CountEqualsTheSeparateReading) {
    const SIZE_CASE& c = GetParam();
    ASSERT_FALSE(aperture_uses(*c.board).empty());
    // Every layer counts, the drill layer aside.
    ASSERT_NO_FATAL_FAILURE(open_board(*c.board));
    if (c.command == 34111)
        answer({inches(c.low), inches(c.high)});
    else
        answer({inches(c.low)});
    run_menu_item(c.command);
    const int expected = expected_count(c);
    EXPECT_EQ(count_selected_elements(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Thresholds, SelectBySizeOracleTest,
    ::testing::Values(SIZE_CASE{"LargePads30mil", 33620, 0.03, 0},
                      SIZE_CASE{"LargePads68mil", 33620, 0.068, 0},
                      SIZE_CASE{"LargePads100mil", 33620, 0.1, 0},
                      SIZE_CASE{"SmallPads10mil", 33812, 0.01, 0},
                      SIZE_CASE{"SmallPads50mil", 33812, 0.05, 0},
                      SIZE_CASE{"PadsIn30To68mil", 34111, 0.03, 0.068},
                      // Both ends belong to the range.
                      SIZE_CASE{"PadsOfExactly40mil", 34111, 0.04, 0.04},
                      SIZE_CASE{"PadsOfExactly11p8mil", 34111, 0.0118, 0.0118},
                      SIZE_CASE{"WideTraces6p5mil", 33814, 0.0065, 0},
                      SIZE_CASE{"WideTraces25mil", 33814, 0.025, 0},
                      // A trace of exactly the threshold is not wider.
                      SIZE_CASE{"WideTracesOver8mil", 33814, 0.008, 0},
                      SIZE_CASE{"NarrowTracesUnder8mil", 33813, 0.008, 0},
                      SIZE_CASE{"NarrowTraces4p5mil", 33813, 0.0045, 0},
                      // Lengths between the file's coordinate steps, so
                      // that no trace lies on the threshold.
                      SIZE_CASE{"ShortTraces10mil", 34121, 0.00999, 0},
                      SIZE_CASE{"ShortTraces33mil", 34121, 0.03333, 0},
                      SIZE_CASE{"ShortTraces100mil", 34121, 0.09999, 0},
                      // The core board: sizes between its apertures', and
                      // one range ending exactly on a pad size.
                      SIZE_CASE{"CoreLargePads45mil", 33620, 0.045, 0, &k_core},
                      SIZE_CASE{"CoreLargePads60mil", 33620, 0.06, 0, &k_core},
                      SIZE_CASE{"CoreSmallPads20mil", 33812, 0.02, 0, &k_core},
                      SIZE_CASE{"CoreSmallPads35mil", 33812, 0.035, 0, &k_core},
                      SIZE_CASE{"CorePadsIn20To47p2mil", 34111, 0.02, 0.0472, &k_core},
                      SIZE_CASE{"CoreWideTraces7mil", 33814, 0.007, 0, &k_core},
                      SIZE_CASE{"CoreWideTraces11mil", 33814, 0.011, 0, &k_core},
                      SIZE_CASE{"CoreNarrowTraces9mil", 33813, 0.009, 0, &k_core},
                      SIZE_CASE{"CoreShortTraces50mil", 34121, 0.04999, 0, &k_core},
                      // The 8bit-mixtape board: its logo's many macro pads and
                      // its traces of eleven widths.
                      SIZE_CASE{"MixtapeLargePads100mil", 33620, 0.10001, 0, &k_mixtape},
                      SIZE_CASE{"MixtapeSmallPads30mil", 33812, 0.03001, 0, &k_mixtape},
                      SIZE_CASE{"MixtapePadsIn20To60mil", 34111, 0.02001, 0.06001, &k_mixtape},
                      SIZE_CASE{"MixtapeWideTraces12mil", 33814, 0.012, 0, &k_mixtape},
                      SIZE_CASE{"MixtapeNarrowTraces7mil", 33813, 0.007, 0, &k_mixtape},
                      SIZE_CASE{"MixtapeShortTraces30mil", 34121, 0.02999, 0, &k_mixtape},
                      // Traces and arcs of protel-pnp (arcs of 4, 7 and 13 mil tools); the
                      // lengths lie at least 0.24 mil from every trace's and arc's, but for
                      // 41.51 mil: 0.026 mil below an arc of the bottom copper whose end radii
                      // differ by 1 mil (32.8 and 33.8): drawn through both of its ends it is
                      // 41.54 mil long, 40.9 with its start radius about the file's centre.
                      SIZE_CASE{"ProtelWideTraces10mil", 33814, 0.01, 0, &k_protel},
                      SIZE_CASE{"ProtelWideTraces5mil", 33814, 0.005, 0, &k_protel},
                      SIZE_CASE{"ProtelNarrowTraces13mil", 33813, 0.013, 0, &k_protel},
                      SIZE_CASE{"ProtelNarrowTraces7p5mil", 33813, 0.0075, 0, &k_protel},
                      SIZE_CASE{"ProtelShortTraces58p5mil", 34121, 0.05846, 0, &k_protel},
                      SIZE_CASE{"ProtelShortTraces101p4mil", 34121, 0.10141, 0, &k_protel},
                      SIZE_CASE{"ProtelShortTraces41p51mil", 34121, 0.04151, 0, &k_protel},
                      SIZE_CASE{"ProtelLargePads60mil", 33620, 0.0605, 0, &k_protel}),
    [](const auto& info) { return std::string(info.param.name); });

// The region contours of a board's Gerber files in the element counts fixture: each becomes one
// polygon.
long region_contours(const BOARD& board) {
    if (!board.stem)
        return 0;
    std::ifstream in(std::string(QUILLON_SOURCE_DIR) +
                     "/tests/automation/data/tracespace_element_counts.txt");
    EXPECT_TRUE(in.good());
    long contours = 0;
    size_t files = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string file;
        long flashes = 0, straights = 0, arcs = 0, regions = 0;
        if (line.empty() || line[0] == '#' ||
            !(fields >> file >> flashes >> straights >> arcs >> regions))
            continue;
        if (file.rfind(board.stem, 0) == 0) {
            contours += regions;
            ++files;
        }
    }
    EXPECT_GT(files, 5u) << board.stem;
    return contours;
}

// A length of the Selection Properties text ("123.45 mil") in inches, and half the step of its
// last printed digit in inches.
struct PRINTED_LENGTH {
    double inches = 0, half_step = 0;
};
PRINTED_LENGTH inches_of(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    std::string number, unit;
    in >> number >> unit;
    const std::map<std::string, double> per_inch{
        {"inch", 1}, {"mil", 1000}, {"cm", 2.54}, {"mm", 25.4}, {"micron", 25400}};
    const auto it = per_inch.find(unit);
    EXPECT_NE(it, per_inch.end()) << text;
    if (it == per_inch.end())
        return {};
    std::istringstream value_text(number);
    value_text.imbue(std::locale::classic());
    double value = 0;
    value_text >> value;
    const size_t point = number.find('.');
    const int decimals = point == std::string::npos ? 0 : int(number.size() - point - 1);
    return {value / it->second, 0.5 * std::pow(10.0, -decimals) / it->second};
}

class SelectionPropertiesOracleTest : public BoardOracleEnv,
                                      public ::testing::WithParamInterface<const BOARD*> {
protected:
    // The text of View > Selection > Properties (33102), from its message box.
    std::string properties_text() {
        std::string text;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = box->text().toStdString();
                box->close();
            }
        });
        closer.start(20);
        run_menu_item(33102);
        closer.stop();
        return text;
    }
};

// Everything selected: the counts of traces (arcs among them), polygons and pads, and the sum of
// the trace and arc lengths, equal the separate reading's.
TEST_P(SelectionPropertiesOracleTest, CountsAndTraceLengthsEqualTheSeparateReading) {
    const BOARD& board = *GetParam();
    long traces = 0, arcs = 0, pads = 0;
    double length = 0;
    for (const USE& u : aperture_uses(board)) {
        pads += u.pad;
        traces += !u.pad;
        arcs += u.arc;
        if (!u.pad)
            length += u.length;
    }
    const long polygons = region_contours(board);
    ASSERT_NO_FATAL_FAILURE(open_board(board));
    run_menu_item(1096); // everything
    const std::string text = properties_text();
    const long total = traces + polygons + pads;
    // With the drill layer hidden the text speaks of the visible part of the selection.
    const std::string head = " contains " + std::to_string(total) + " elements\n(" +
                             std::to_string(traces) + " traces (" + std::to_string(arcs) +
                             " arcs), " + std::to_string(polygons) + " polygons, " +
                             std::to_string(pads) + " pads)\n";
    EXPECT_TRUE(text.rfind("Selection" + head, 0) == 0 ||
                (board.drill_ending && text.rfind("Visible part of selection" + head, 0) == 0))
        << text << "\nexpected:" << head;
    const std::string sum_label = "\nSum of all trace lengths: ";
    const size_t at = text.find(sum_label);
    ASSERT_NE(at, std::string::npos) << text;
    const PRINTED_LENGTH ours = inches_of(text.substr(at + sum_label.size()));
    // The separate reading measures each arc as the circular arc through both of its ends (as
    // the program draws it): the sums differ by the database's rounding alone, a unit per
    // segment (its ends rounded) and half a unit of radius per radian of arc, and by the
    // printing of the sum.
    const double unit = 1 / db_units_per(k_unit_inch);
    const double bound = (double(traces - arcs) + M_PI * double(arcs)) * unit + ours.half_step;
    EXPECT_NEAR(ours.inches, length, bound) << text << "\n"
                                            << (ours.inches - length) / length << " relative";
}

INSTANTIATE_TEST_SUITE_P(Boards, SelectionPropertiesOracleTest,
                         ::testing::Values(&k_arduino, &k_core, &k_mixtape, &k_protel),
                         [](const auto& info) {
                             std::string name = info.param->folder;
                             name = name.substr(name.rfind('/') + 1);
                             std::string out;
                             for (char c : name)
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     out += c;
                             return out;
                         });

} // namespace
