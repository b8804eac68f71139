// Centroid data without the window: the record lines of both formats (signs, zero padding,
// halves away from zero), numbering that goes on across runs appended to one file, sorted
// numbering from the left and then the bottom, markers only on pads taller than the marker
// line, and no pads giving error 89 with nothing changed.

#include "database/LAYER_CHOOSER_BASE.h"
#include "database/element_counts.h"
#include "export/centroid_data.h"
#include "foundation/messages.h"
#include "support/export_gerber_env.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string test_job_title;
CString job_title() {
    return CString(test_job_title.c_str());
}

std::vector<std::string> lines_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
        EXPECT_TRUE(!line.empty() && line.back() == '\r') << line;
        line.pop_back();
        out.push_back(line);
    }
    return out;
}

} // namespace

class CentroidDataTest : public GerberExportEnv {
protected:
    void SetUp() override {
        GerberExportEnv::SetUp();
        g_verbosity = 0;
        test_job_title = folder.file("job");
        g_centroid_job_title = job_title;
        g_centroid_settings = CENTROID_SETTINGS();
        slot_ = define(10, k_shape_circle, 0.06);
        small_ = define(11, k_shape_circle, 0.00005); // below the marker line width
    }
    void TearDown() override {
        g_centroid_job_title = nullptr;
        g_centroid_settings = CENTROID_SETTINGS();
        GerberExportEnv::TearDown();
    }
    LAYER_CHOOSER_BASE layer1() {
        LAYER_CHOOSER_BASE s;
        s.set(1, true);
        return s;
    }
    int slot_ = 0, small_ = 0;
};

TEST_F(CentroidDataTest, UniversalFieldsAreWholeMilsWithSignAndPadding) {
    EXPECT_EQ(centroid_record_line(7, lPOINT(-12500, 250000), 1).str(),
              "0007> -00013 +00250 +00000 +00000 +00000 +00000 +00000 D O");
    EXPECT_EQ(centroid_record_line(12, lPOINT(0, 1000), 0).str(), "(12) 0 0.001");
}

TEST_F(CentroidDataTest, RunsAppendAndNumbersGoOn) {
    add_pad(1, 1, slot_, at(3, 1));
    add_pad(1, 1, slot_, at(1, 2));
    add_pad(1, 1, small_, at(1, 1));
    g_centroid_settings.format = 1;
    g_centroid_settings.sorted = 1;
    ASSERT_TRUE(generate_centroid_data(layer1(), 2, lPOINT(0, 0))) << g_last_error_text.GetString();
    ASSERT_TRUE(generate_centroid_data(layer1(), 2, lPOINT(inch, 0)));
    const std::vector<std::string> lines = lines_of(folder.file("job.cen"));
    ASSERT_EQ(lines.size(), 6u);
    // Numbers 1 to 6; the D codes in the order the walk meets them, D10's two pads from the
    // left; the second run relative to (1 inch, 0).
    const auto at_line = [&](const std::string& x, const std::string& y) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find("> " + x + " " + y + " ") != std::string::npos)
                return int(i);
        return -1;
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        char number[8];
        std::snprintf(number, sizeof number, "%04d> ", int(i) + 1);
        EXPECT_EQ(lines[i].rfind(number, 0), 0u) << lines[i];
        EXPECT_NE(lines[i].find(" +00000 +00000 +00000 +00000 +00000 D O"), std::string::npos);
    }
    const int a = at_line("+01000", "+02000"), b = at_line("+03000", "+01000");
    const int c = at_line("+01000", "+01000");
    ASSERT_TRUE(a >= 0 && a < 3 && b >= 0 && b < 3 && c >= 0 && c < 3) << a << b << c;
    EXPECT_EQ(b, a + 1) << "D10's pads together, the left one first";
    EXPECT_EQ(at_line("+00000", "+02000"), a + 3);
    EXPECT_EQ(at_line("+02000", "+01000"), b + 3);
    EXPECT_EQ(at_line("+00000", "+01000"), c + 3);
    EXPECT_EQ(g_centroid_settings.starting_number, 7);
    // On layer 2: two crosses (the small pad is not taller than the marker line) and a number
    // text per pad, per run.
    int texts = 0, crosses = 0;
    for (const SUBLAYER* s = ELEMENT_TABLES[0].layers[2].head; s; s = s->next)
        for (const REGION* r = s->first; r; r = r->next) {
            texts += r->kind == KIND_TEXT;
            if (r->kind == KIND_TRACE)
                crosses += r->item_count();
        }
    EXPECT_EQ(texts, 6);
    EXPECT_EQ(crosses, 2 * 2 * 2);
}

TEST_F(CentroidDataTest, NoPadsIsError89AndNothingChanges) {
    add_trace(1, 1, slot_, at(0, 0), at(1, 0));
    const int dcodes = g_dcode_table.count;
    g_last_error_code = 0;
    EXPECT_FALSE(generate_centroid_data(layer1(), 0, lPOINT(0, 0)));
    EXPECT_EQ(g_last_error_code, 89);
    EXPECT_EQ(g_dcode_table.count, dcodes);
    EXPECT_FALSE(std::ifstream(folder.file("job.cen")).good());
}
