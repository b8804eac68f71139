// Block apertures that a file gets wrong: each is warned about with its file and line, what it
// cannot mean is left out, and the rest of the file is read.

#include "gerber_test_support.h"

#include <string>

namespace {

const std::string k_head = "%FSLAX24Y24*%%MOIN*%%ADD11C,0.01*%\n";

::testing::AssertionResult has_problem(const GerberReader& reader, const std::string& part,
                                       int line) {
    std::string all;
    for (const CString& p : reader.problems()) {
        const std::string text = p.GetString();
        if (text.find(part) != std::string::npos &&
            text.find("line " + std::to_string(line) + ":") != std::string::npos)
            return ::testing::AssertionSuccess();
        all += "\n" + text;
    }
    return ::testing::AssertionFailure()
           << "no problem \"" << part << "\" on line " << line << "; the problems:" << all;
}

TEST_F(GerberReaderTest, ABlockThatIsNotClosedIsLeftOut) {
    g_verbosity = 0;
    ASSERT_TRUE(read_text(k_head + "%ABD20*%\nD11*X0Y0D03*\nM02*\n"));
    EXPECT_EQ(result->count(-1), 0);
    EXPECT_TRUE(has_problem(*reader, "block aperture D20 is not closed", 4));
    // The same at the end of a file without an end code; the D code stays undefined.
    ASSERT_TRUE(read_text(k_head + "%ABD20*%\nD11*X0Y0D03*\n%AB*%\n%ABD21*%\nD20*X0Y0D03*\n"));
    EXPECT_EQ(result->count(-1), 0);
    EXPECT_TRUE(has_problem(*reader, "block aperture D21 is not closed", 7));
}

TEST_F(GerberReaderTest, AClosingStatementWithoutABlockIsWarnedAbout) {
    g_verbosity = 0;
    ASSERT_TRUE(read_text(k_head + "%AB*%\nD11*X0Y0D03*\nM02*\n"));
    EXPECT_EQ(result->count(0), 1);
    EXPECT_TRUE(has_problem(*reader, "no block aperture is open", 2));
    ASSERT_TRUE(read_text(k_head + "%ABX20*%\nD11*X0Y0D03*\nM02*\n"));
    EXPECT_EQ(result->count(0), 1);
    EXPECT_TRUE(has_problem(*reader, "a block aperture is opened by ABD<n>", 2));
}

TEST_F(GerberReaderTest, ABlockIsOnlyFlashed) {
    g_verbosity = 0;
    // A draw with the block moves the pen and draws nothing; a flash in a region is no part of
    // the region; the flash after them draws the block.
    ASSERT_TRUE(read_text(k_head + "%ABD20*%D11*X0Y0D03*X100Y0D03*%AB*%\nD20*X0Y0D02*\n"
                                   "X1000Y0D01*\nG36*X0Y0D02*X500Y500D03*X0Y500D01*X0Y0D01*G37*\n"
                                   "X2000Y0D03*\nM02*\n"));
    EXPECT_EQ(result->count(1), 0);
    EXPECT_EQ(result->count(3), 1);
    ASSERT_EQ(result->count(0), 2);
    EXPECT_EQ(result->objects[1].p1.x - result->objects[0].p1.x,
              result->objects[1].p1.x - result->objects[0].p1.x);
    EXPECT_TRUE(has_problem(*reader, "only flashed: the draw is left out", 4));
    EXPECT_TRUE(has_problem(*reader, "flashed inside a region is left out", 5));
}

TEST_F(GerberReaderTest, StepAndRepeatInsideABlockIsNotRead) {
    g_verbosity = 0;
    ASSERT_TRUE(read_text(k_head + "%ABD20*%\n%SRX2Y2I1J1*%\nD11*X0Y0D03*\n%SR*%\n%AB*%\n"
                                   "D20*X0Y0D03*\nM02*\n"));
    EXPECT_EQ(result->count(0), 1);
    EXPECT_TRUE(result->step_repeats.empty());
    EXPECT_TRUE(has_problem(*reader, "step and repeat inside block aperture D20 is not read", 3));
}

} // namespace
