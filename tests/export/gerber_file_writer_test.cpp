// The quick single-file writer: the compact dialect at the database's resolution relative to the
// cursor, shared strokes, holes left open (gerbv's picture of a polygon with a hole has the
// hole's area missing), a quiet run that replaces a file without a question, and headerless
// output.
#include "export/gerber_file_writer.h"

#include "database/VIEW_WINDOW.h"
#include "gerbv_render.h"
#include "support/export_gerber_env.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Output here is relative to the previous centre in the global view window. SetUp saves the whole
// window and puts that point at (0, 0), so coordinates equal database positions until a test moves
// it, and TearDown puts the saved window back for later tests.
class GerberFileWriterTest : public GerberExportEnv {
protected:
    void SetUp() override {
        GerberExportEnv::SetUp();
        saved_view_ = g_view_window;
        g_view_window.previous_centre = lPOINT(0, 0);
    }
    void TearDown() override {
        g_view_window = saved_view_;
        GerberExportEnv::TearDown();
    }
    std::string write(const char* name, bool with_header, ELEMENT_COUNTS& counts) {
        const std::string path = folder.file(name);
        // A failed write is recorded without stopping the test, so the read below still runs and
        // later checks may fail as well.
        EXPECT_TRUE(write_gerber_file(path.c_str(), true, with_header, false, counts))
            << g_last_error_text.GetString();
        return folder.read(name);
    }
    VIEW_WINDOW saved_view_;
};

TEST_F(GerberFileWriterTest, APadAtTheCursorIsOneLineOfData) {
    const int d = define(12, k_shape_circle, 0.05);
    add_pad(1, 1, d, at(0.5, 0.25));
    // The cursor sits on the pad, so 0.5 - 0.5 and 0.25 - 0.25 give X0Y0 in the flash.
    g_view_window.previous_centre = at(0.5, 0.25);
    ELEMENT_COUNTS counts;
    const std::string with = write("pad.gbr", true, counts);
    EXPECT_NE(with.find("%FSLAX4"), std::string::npos) << with;
    EXPECT_NE(with.find("%MOIN*%"), std::string::npos) << with;
    EXPECT_NE(with.find("%ADD12C,"), std::string::npos) << with;
    EXPECT_NE(with.find("D12*X0Y0D3*M02*\r\n"), std::string::npos) << with;
    EXPECT_EQ(counts.n[0], 1);
    EXPECT_EQ(write("pad_bare.gbr", false, counts), "D12*X0Y0D3*M02*\r\n");
}

TEST_F(GerberFileWriterTest, TracesSharingAnEndAreOneStroke) {
    const int d = define(10, k_shape_circle, 0.01);
    // Items are linked at the head of their group: the second is added first.
    add_trace(1, 1, d, at(1, 0), at(1, 1));
    add_trace(1, 1, d, at(0, 0), at(1, 0));
    ELEMENT_COUNTS counts;
    const std::string text = write("traces.gbr", false, counts);
    EXPECT_EQ(counts.n[1], 2);
    // Without a header the text is only data, so each "D2*" is a pen-up move. One move means the
    // stroke runs (0,0), (1,0), (1,1); a second would mean it was broken at (1,0).
    size_t moves = 0;
    for (size_t at_ = text.find("D2*"); at_ != std::string::npos; at_ = text.find("D2*", at_ + 1))
        ++moves;
    EXPECT_EQ(moves, 1u) << text;
}

TEST_F(GerberFileWriterTest, APolygonsHoleStaysOpenInGerbv) {
    add_polygon(1, 1, lRECT(at(0.5, 0.5).x, at(0.5, 0.5).y, at(1.5, 1.5).x, at(1.5, 1.5).y),
                {lRECT(at(0.75, 0.75).x, at(0.75, 0.75).y, at(1.25, 1.25).x, at(1.25, 1.25).y)});
    ELEMENT_COUNTS counts;
    const std::string text = write("holed.gbr", true, counts);
    EXPECT_EQ(counts.n[3], 2) << "one region per ring";
    EXPECT_NE(text.find("%LPC*%"), std::string::npos) << text;
    const RENDERED_IMAGE image =
        render_with_gerbv(folder.file("holed.gbr"), folder.file("holed.png"), 200, 2, 2);
    ASSERT_FALSE(image.dark.empty());
    // The 1 inch square less its 0.5 inch hole is 0.75 square inch, or 30000 pixels at 200 dpi. A
    // filled hole would give 40000, far outside the 900 pixel tolerance.
    const double expected = (1.0 - 0.25) * 200 * 200;
    EXPECT_NEAR(double(image.dark_count()), expected, expected * 0.03);
}

TEST_F(GerberFileWriterTest, QuietReplacesAFileWithoutAskingAndShowsNothing) {
    add_pad(1, 1, define(10, k_shape_circle, 0.05), at(0, 0));
    const std::string path = folder.file("old.gbr");
    // The temporary stream closes at the end of this statement, so the old content is on disk
    // before the writer opens the path.
    std::ofstream(path) << "old";
    ELEMENT_COUNTS counts;
    g_verbosity = 1;
    EXPECT_TRUE(write_gerber_file(path.c_str(), true, true, false, counts));
    EXPECT_TRUE(box_texts().empty());
    EXPECT_NE(folder.read("old.gbr").find("D10*X0Y0D3*"), std::string::npos);
}

} // namespace
