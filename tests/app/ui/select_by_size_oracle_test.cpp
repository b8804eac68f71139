// Select > Special by sizes and lengths on the tracespace boards arduino-uno, core and
// 8bit-mixtape opened through the program, for a table of thresholds, against a count made apart
// from the program: the board's Gerber files read by the @tracespace/parser package
// (scripts/aperture_uses.mjs, run once into a committed fixture), one record per flash and per
// drawn segment with its tool's extents and the segment's length. The drill file (which that
// package does not read) is hidden first, so both sides count the same layers.
#include "tests/app/ui/real_app_env.h"

#include "support/aperture_uses_fixture.h"

#include "app/layer_view_commands.h"
#include "foundation/coord_text.h"
#include "foundation/units.h"
#include "view/selection_state.h"

#include <QDialog>
#include <QLineEdit>

#include <fstream>
#include <locale>
#include <map>
#include <sstream>

namespace {

struct USE {
    bool pad;
    double larger, smaller; // inches
    double length;          // a segment's, inches
};

// A board folder of the shared data, its fixture (under the source tree) and the name ending of
// its drill file, which the parser does not read.
struct BOARD {
    const char* folder;
    const char* fixture;
    const char* drill_ending;
    size_t least_records;
};
const BOARD k_arduino{"tracespace/boards/arduino-uno",
                      "tests/app/data/arduino_uno_aperture_uses.txt", ".drd", 20000};
const BOARD k_core{"tracespace/boards/core", "tests/export/data/core_aperture_uses.txt", ".TXT",
                   4000};
const BOARD k_mixtape{"tracespace/boards/8bit-mixtape",
                      "tests/export/data/mixtape_aperture_uses.txt", ".txt", 20000};

// The records of a board's Gerber files, from the committed fixture that
// scripts/make_aperture_uses_fixture.sh made: "count kind larger smaller [length]" a line.
const std::vector<USE>& aperture_uses(const BOARD& board) {
    static std::map<std::string, std::vector<USE>> uses;
    std::vector<USE>& out = uses[board.fixture];
    if (!out.empty())
        return out;
    const std::string path = std::string(QUILLON_SOURCE_DIR) + "/" + board.fixture;
    for (const APERTURE_USE& r : read_aperture_uses(path))
        out.insert(out.end(), r.count, USE{r.pad, r.larger, r.smaller, r.length});
    EXPECT_GT(out.size(), board.least_records) << board.fixture;
    return out;
}

struct SIZE_CASE {
    const char* name;
    unsigned command;
    double low, high; // inches; high only for the range
    const BOARD* board = &k_arduino;
};

class SelectBySizeOracleTest : public RealAppEnv, public ::testing::WithParamInterface<SIZE_CASE> {
protected:
    void TearDown() override {
        g_modal_driver = nullptr;
        RealAppEnv::TearDown();
    }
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
    start({std::string(QUILLON_TESTDATA_DIR) + "/" + c.board->folder});
    ASSERT_FALSE(HasFatalFailure());
    // Every layer counts, the drill layer aside.
    g_selection_state.set_layer_scope(true);
    LAYER_CHOOSER_BASE drill;
    for (int l = 1; l <= 255; ++l)
        if (layer_has_data(l) && layer_desc(l).name.Right(4) == c.board->drill_ending)
            drill.set(l, true);
    ASSERT_EQ(drill.count(), 1);
    ASSERT_EQ(make_layers_visible(drill, false), 1);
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
                      SIZE_CASE{"MixtapeShortTraces30mil", 34121, 0.02999, 0, &k_mixtape}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
