/*
 * Checks the Gerber export from its smallest text pieces up to whole files. The first tests drive
 * the global coordinate and block writers directly, next come number, attribute and output file
 * helpers, and then export_layers runs on small jobs whose files are read back and searched for
 * exact blocks. Much of the state is global (coordinate writer, modal codes, block style, format
 * pointer, last error), so tests set up what they depend on and several put it back. Stored items
 * are written newest first, which explains many expected orders. The last groups check the X2 file
 * function derived from a job's copper stack.
 */
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/layer_types.h"
#include "export/COORD_WRITER.h"
#include "export/GERBER_OUTPUT_FORMAT.h"
#include "export/gerber_blocks.h"
#include "export/gerber_header.h"
#include "export/output_files.h"
#include "foundation/TEXT_STREAM.h"
#include "foundation/coord_text.h"
#include "foundation/exceptions.h"
#include "support/export_gerber_env.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {
// Lists the files whose name contains "tmp". An empty result after a failed, aborted or finished
// write shows that no temporary was left beside the real file.
std::vector<std::string> temp_files(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find("tmp") != std::string::npos)
            out.push_back(e.path().filename().string());
    return out;
}
} // namespace

// Adds nothing to GerberExportEnv; gtest takes the suite name from the class, so a class of its
// own groups these tests under their own name.
class CoordWriterTest : public GerberExportEnv {};

// The point (1.5, 0.25) inch is 15000, 2500 in a 2.4 format, which has six digits: 015000 and
// 002500. Omitting leading zeros gives X15000Y2500, omitting trailing zeros gives X015Y0025.
TEST_F(CoordWriterTest, DigitsZeroSuppressionAndModes) {
    struct Case {
        uint8_t flags;
        bool force;
        const char* expected;
    } cases[] = {
        {COORD_LEADING_OMITTED | COORD_ABSOLUTE, true, "X15000Y2500"},
        {COORD_ABSOLUTE, true, "X015Y0025"},
        {COORD_LEADING_OMITTED, true, "X15000Y2500"}, // incremental from (0, 0)
    };
    for (const Case& c : cases) {
        // A fresh writer puts the last written point back at (0, 0). Without it the incremental
        // case would write its delta from the point of the case before.
        g_coord_writer = COORD_WRITER();
        g_coord_writer.setup_gerber({c.flags, 2, 4});
        lPOINT p = g_coord_writer.to_output(at(1.5, 0.25));
        // The flags are cast to int for the failure message because a uint8_t would be streamed as
        // a character.
        EXPECT_EQ(g_coord_writer.xy_text(p.x, p.y, c.force), c.expected) << int(c.flags);
    }
    // Incremental: a second point writes the deltas; the same point again writes nothing.
    g_coord_writer.setup_gerber({COORD_LEADING_OMITTED, 2, 4});
    // This call only sets the point the next deltas start from, so its text is ignored. From X
    // 15000 to 16000 the delta is 1000, and the unchanged Y is left out because nothing forces it.
    g_coord_writer.xy_text(15000, 2500, true);
    EXPECT_EQ(g_coord_writer.xy_text(16000, 2500, false), "X1000");
    EXPECT_EQ(g_coord_writer.xy_text(16000, 2500, false), "");
}

// The digit strings are built by hand for speed: they must be the texts of printf's "%d" and
// "%0*d" (trailing zeros then trimmed in mode 1), and too wide values must still be refused.
TEST_F(CoordWriterTest, DigitsAreThePrintfTextsInEveryMode) {
    // The values cover both signs, inner and trailing zeros, both sides of the six digit limit
    // (999999 and 1000000), and INT32_MIN, whose magnitude does not fit in an int32_t and so
    // cannot simply be negated.
    const int32_t values[] = {0,         1,         -1,      7,        10,      -10,
                              100,       -100,      12345,   -12345,   120000,  -120000,
                              999999,    -999999,   1000000, -1000000, 1234567, -7654321,
                              INT32_MAX, INT32_MIN, 50,      -5000};
    for (int mode : {0, 1, 2})
        for (int total : {2, 6, 7, 10}) {
            for (int32_t v : values) {
                char buf[32];
                // The width given to printf counts the minus sign, so a negative value gets one
                // more place: -10 in six digits becomes -000010.
                if (mode == 0)
                    std::snprintf(buf, sizeof buf, "%d", v);
                else
                    std::snprintf(buf, sizeof buf, "%0*d", total + (v < 0 ? 1 : 0), v);
                std::string expected(buf);
                // The width is judged before trailing zeros are trimmed. In six digits 1000000 is
                // refused even in mode 1, where its trimmed text would be a single 1. The sign
                // takes no digit place, so INT32_MIN still fits in ten digits.
                const bool too_wide = expected.size() > size_t(total) + (v < 0 ? 1 : 0);
                // Mode 1 drops trailing zeros but keeps at least one digit: -5000 in six digits
                // goes from -005000 to -005, and 0 goes from 000000 to 0.
                if (mode == 1)
                    while (expected.size() > 1 && expected.back() == '0' &&
                           expected[expected.size() - 2] != '-')
                        expected.pop_back();
                g_coord_writer = COORD_WRITER();
                g_coord_writer.setup_gerber({COORD_LEADING_OMITTED | COORD_ABSOLUTE, 2, 4});
                // Mode and width are set directly on the writer after the format, which reaches
                // combinations a 2.4 format does not give, such as 2, 7 or 10 digits.
                g_coord_writer.zero_mode = mode;
                g_coord_writer.total_digits = total;
                SCOPED_TRACE("mode " + std::to_string(mode) + ", " + std::to_string(total) +
                             " digits, " + std::to_string(v));
                if (too_wide) {
                    EXPECT_THROW(g_coord_writer.xy_text(v, 0, true), KRV_EXCEPTION);
                    continue;
                }
                // The Y of 0 is written in the same mode as X: a plain 0 in mode 0, a full row of
                // zeros in mode 2, and a single 0 in mode 1, where trimming stops at the last
                // digit.
                std::string y0 = mode == 0 ? "0" : std::string(size_t(total), '0');
                if (mode == 1)
                    y0 = "0";
                EXPECT_EQ(g_coord_writer.xy_text(v, 0, true), "X" + expected + "Y" + y0);
            }
        }
}

// A number written once is written again from its kept text (the fill's rows repeat their
// ends): a narrower format or another zero mode must still be obeyed.
TEST_F(CoordWriterTest, ANumberWrittenBeforeFollowsTheFormatInForceNow) {
    // Both signs are run because the sign stands before the padding: in eight digits 123456
    // becomes 00123456 and -123456 becomes -00123456.
    for (int32_t v : {123456, -123456}) {
        SCOPED_TRACE(v);
        const std::string digits = std::to_string(v);
        g_coord_writer = COORD_WRITER();
        g_coord_writer.setup_gerber({COORD_LEADING_OMITTED | COORD_ABSOLUTE, 2, 4});
        EXPECT_EQ(g_coord_writer.xy_text(v, 0, true), "X" + digits + "Y0");
        // Same X, new Y: with both coordinates forced, X has to be written again although it did
        // not change, which is where a kept text can be used.
        EXPECT_EQ(g_coord_writer.xy_text(v, 5, true), "X" + digits + "Y5");
        // The number has six digits, so with five allowed it must be refused even though its text
        // was accepted a moment ago.
        g_coord_writer.total_digits = 5;
        EXPECT_THROW(g_coord_writer.xy_text(v, 0, true), KRV_EXCEPTION);
        g_coord_writer.total_digits = 8;
        g_coord_writer.zero_mode = 2;
        EXPECT_EQ(g_coord_writer.xy_text(v, 0, true), std::string("X") + (v < 0 ? "-00" : "00") +
                                                          digits.substr(v < 0 ? 1 : 0) +
                                                          "Y00000000");
        // Going back to mode 0 must also drop the padding of the text written just before.
        g_coord_writer.zero_mode = 0;
        EXPECT_EQ(g_coord_writer.xy_text(v, 0, true), "X" + digits + "Y0");
    }
}

TEST_F(CoordWriterTest, TooWideCoordinateNamesLetterAndFormat) {
    g_coord_writer.setup_gerber({COORD_LEADING_OMITTED | COORD_ABSOLUTE, 2, 4});
    // 123.4567 inch is 1234567 in a 2.4 format: seven digits where 2 + 4 = 6 are allowed. The
    // message has to give the letter, the number, the digit count and the format.
    lPOINT p = g_coord_writer.to_output(at(123.4567, 0));
    try {
        g_coord_writer.xy_text(p.x, p.y, true);
        FAIL() << "no error";
    } catch (const KRV_EXCEPTION& e) {
        std::string text = e.message().GetString();
        EXPECT_NE(text.find("Coordinate X1234567 is too large for 6 digit output"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("2.4"), std::string::npos);
    }
}

// Two output integers of opposite signs lie further apart than one integer holds: the absolute
// formats write the second point as any other, the incremental ones refuse its delta, naming
// the letter, in both the direct digits and the printf path (above 16 digits).
TEST_F(CoordWriterTest, PointsFurtherApartThanAnIntegerHoldsAreWrittenOrRefused) {
    // The value itself fits in an int32_t (the limit is 2147483647), but the distance from -far to
    // far is 4064000000 and does not. That distance also has ten digits, so at 10 as well as at 18
    // digits the refusal comes from the integer range and not from the digit count.
    constexpr int32_t far = 2032000000;
    for (int total : {10, 18})
        for (uint8_t flags :
             {uint8_t(COORD_LEADING_OMITTED | COORD_ABSOLUTE), uint8_t(COORD_LEADING_OMITTED)}) {
            SCOPED_TRACE(std::to_string(total) + " digits, flags " + std::to_string(flags));
            g_coord_writer = COORD_WRITER();
            g_coord_writer.setup_gerber({flags, 4, 6});
            g_coord_writer.total_digits = total;
            // Starting at (0, 0) the first delta equals the point itself, so absolute and
            // incremental formats give the same text here.
            EXPECT_EQ(g_coord_writer.xy_text(-far, far, true), "X-2032000000Y2032000000");
            if (flags & COORD_ABSOLUTE) {
                // With nothing forced, only the coordinate that changed is written: X moves while
                // Y stays at far, then Y moves while X stays.
                EXPECT_EQ(g_coord_writer.xy_text(far, far, false), "X2032000000");
                EXPECT_EQ(g_coord_writer.xy_text(far, -far, false), "Y-2032000000");
                continue;
            }
            try {
                g_coord_writer.xy_text(far, far, false);
                // ADD_FAILURE records the failure and goes on, so the remaining widths and formats
                // are still tried; FAIL would leave the test.
                ADD_FAILURE() << "a delta of 4064000000 written";
            } catch (const KRV_EXCEPTION& e) {
                const std::string text = e.message().GetString();
                EXPECT_NE(text.find("Coordinate X4064000000 is too large"), std::string::npos)
                    << text;
            }
        }
}

TEST_F(CoordWriterTest, CodesAreModalAndBlockStyleSetsWidth) {
    set_block_style(true, true);
    // Forgets the last G code, so that the first G01 below is certain to be written. The second is
    // left out because the code is still in force, and the third comes back only because it is
    // forced.
    g_coord_writer.reset_modal();
    EXPECT_EQ(g_coord_writer.code_text(1, false), "G01");
    EXPECT_EQ(g_coord_writer.code_text(1, false), "");
    EXPECT_EQ(g_coord_writer.code_text(1, true), "G01");
    set_block_style(false, false);
    // No reset is needed here: code 2 differs from the code 1 in force, so it is written, now with
    // one digit.
    EXPECT_EQ(g_coord_writer.code_text(2, false), "G2");
    EXPECT_STREQ(draw_code_text(), "D1");
    EXPECT_STREQ(block_end(), "*");
    // The block style is shared by the free functions and the writer, so it is put back to two
    // digits and line ends for the tests that run after this one.
    set_block_style(true, true);
}

// Inside a batch (the fill's), move and draw blocks are built straight into the batch's buffer
// with their D code and block end kept for it, a fill span's two at once, and a span with the
// ends of the one before is that one's text with its Y changed: the text must be the blocks
// written one by one, in every block style, with both coordinates forced or a D code in every
// block, with numbers too wide for the direct digits, with trailing zeros omitted or
// incremental numbers, and across the batch's 64 KB pieces.
TEST_F(CoordWriterTest, BlocksInABatchAreTheBlocksWrittenOneByOne) {
    TestFolder folder;
    struct Case {
        bool two_digit, new_line;
        uint8_t fields;
        int total_digits; // above 16: numbers through printf, not the direct digits
        uint8_t number_flags = COORD_LEADING_OMITTED | COORD_ABSOLUTE;
    } cases[] = {
        {true, true, 0, 6},
        {false, false, 0, 6},
        {true, true, FIELD_BOTH_XY, 6},
        {true, false, FIELD_D_EVERY_BLOCK, 6},
        {true, true, 0, 18},
        {true, true, 0, 6, COORD_ABSOLUTE},        // trailing zeros omitted
        {true, true, 0, 6, COORD_LEADING_OMITTED}, // incremental
    };
    // The pointer is set to a format that lives for one pass of the loop, so the old pointer has
    // to be back before the test ends; otherwise later code would read a format that no longer
    // exists.
    GERBER_OUTPUT_FORMAT* const saved_format = g_gerber_format;
    for (const Case& c : cases) {
        GERBER_OUTPUT_FORMAT format;
        format.field_flags = c.fields;
        g_gerber_format = &format;
        set_block_style(c.two_digit, c.new_line);
        // Writes the same sequence of blocks to a file, through a batch or one by one, and returns
        // the text. Coordinate writer and layer state are started anew in each run, so the second
        // run inherits no pen position, aperture or code from the first.
        auto write = [&](const std::string& name, bool batched) {
            EXPECT_TRUE(open_text_stream(folder.file(name).c_str(), "wb", k_text_ascii, false));
            g_coord_writer = COORD_WRITER();
            g_coord_writer.setup_gerber({c.number_flags, 2, 4});
            g_coord_writer.total_digits = c.total_digits;
            g_gerber_writer.reset_for_layer();
            std::unique_ptr<BLOCK_BATCH> batch;
            if (batched)
                batch = std::make_unique<BLOCK_BATCH>();
            select_aperture(10);
            write_move_forced(lPOINT(0, 0));
            write_code_block(1, false);
            // A fill span batched; one by one, its move and its draw.
            auto span = [&](int32_t y, int32_t x1, int32_t x2) {
                // The one branch in which the two runs differ: a batched span goes out through
                // write_fill_span, the other run writes the move to x1 and the draw to x2 that the
                // span stands for.
                if (batched) {
                    write_fill_span(y, x1, x2);
                } else {
                    write_move(lPOINT(x1, y));
                    write_draw(lPOINT(x2, y));
                }
            };
            // Spans, a run of draws (no D code after the first), a move to the pen (nothing),
            // a span from the pen after a draw (no move, no D code), spans on one row, spans
            // of one point, negative coordinates: about 25,000 blocks, several pieces of the
            // batch.
            for (int32_t row = 0; row < 8000; ++row) {
                // Y runs from -30000 in row 0 to 329955 in row 7999, so it changes sign and digit
                // count on the way but stays within six digits.
                const int32_t y = row * 45 - 30000;
                // The minus applies to row before the remainder, and C++ keeps the sign of the
                // dividend, so X cycles through 0, -1000 down to -6000. The same holds for the
                // span's left end below, which cycles through 0, -500 and -1000.
                write_move(lPOINT(-row % 7 * 1000, y));
                write_draw(lPOINT(39975, y));
                if (row % 5 == 0) {
                    write_draw(lPOINT(39975, y + 20));
                    write_draw(lPOINT(100, y + 20));
                    write_move(lPOINT(100, y + 20));
                    span(y + 20, 100, 700);
                }
                span(y + 30, -row % 3 * 500, 39975);
                if (row % 4 == 0)
                    span(y + 30, 40100, 40100 + row % 2 * 800);
            }
            // Rows of one span with the ends of the row before (a pour's straight sides), their
            // Y from negative through 0 and across 9,999 and 99,999 (another digit each time),
            // a row left out, a second span on a row, a row going back down.
            for (int32_t y = -300; y < 210000; y += 45) {
                if (y % 4500 == 0)
                    continue;
                span(y, 35191, 39975);
                if (y % 9000 == 45)
                    span(y, 39990, 39995);
            }
            // The rows above end with six digit Y values; these go down to three digits, two and
            // one while the ends stay the same. A kept span text therefore has to shrink as well
            // as grow when its Y is replaced.
            span(100, 35191, 39975);
            span(55, 35191, 39975);
            span(5, 35191, 39975);
            // The batch ends before the stream is closed, while there is still an open stream to
            // take the blocks left in its buffer.
            batch.reset();
            EXPECT_TRUE(close_text_stream());
            return folder.read(name);
        };
        SCOPED_TRACE(std::to_string(c.two_digit) + std::to_string(c.new_line) + " fields " +
                     std::to_string(c.fields) + ", " + std::to_string(c.total_digits) + " digits");
        const std::string one_by_one = write("plain.gbr", false);
        // Twice 64 KB at least, which proves that the sequence is long enough to cross from one
        // piece of the batch's buffer to the next.
        EXPECT_GT(one_by_one.size(), size_t(2) << 16);
        // Compared by hand: gtest's line diff of two texts this long takes gigabytes.
        const std::string batched = write("batched.gbr", true);
        // The range form with both ends stops at the end of the shorter text, so a text that is
        // merely the beginning of the other is caught too: equality needs both iterators at their
        // ends.
        const auto [b, o] =
            std::mismatch(batched.begin(), batched.end(), one_by_one.begin(), one_by_one.end());
        if (b != batched.end() || o != one_by_one.end()) {
            const size_t at = size_t(b - batched.begin());
            // The excerpt starts up to 40 bytes before the difference. The difference lies within
            // or at the end of both texts, so neither substr call can start past the end of its
            // string.
            const size_t from = at < 40 ? 0 : at - 40;
            ADD_FAILURE() << "the texts differ at byte " << at << ": batched \""
                          << batched.substr(from, 80) << "\", one by one \""
                          << one_by_one.substr(from, 80) << "\"";
        }
    }
    g_gerber_format = saved_format;
    set_block_style(true, true);
}

// Trailing zeros go, but one decimal stays, so 12.000 becomes 12.0. A small negative value that
// rounds to zero must lose its sign as well: -0.0000001 with six decimals gives 0.0 and not -0.0.
TEST(FormatRealWith, TrimsButKeepsOneDecimal) {
    EXPECT_EQ(format_real_with(12.5, "%.3f"), "12.5");
    EXPECT_EQ(format_real_with(12.0, "%.3f"), "12.0");
    EXPECT_EQ(format_real_with(0.0, "%.6f"), "0.0");
    EXPECT_EQ(format_real_with(-0.0000001, "%.6f"), "0.0");
    EXPECT_EQ(format_real_with(-0.25, "%.6f"), "-0.25");
}

// Comma, asterisk and percent sign separate fields and end blocks in Gerber, so inside a value
// they are written as a backslash, u and four hex digits. Bytes that form valid UTF-8 are decoded
// to one character first, while a lone 0xE9, which is not valid UTF-8, is taken as Latin-1.
TEST(AttributeValues, SpecialAndNonAsciiCharactersAreEscaped) {
    EXPECT_EQ(escape_attribute_value("R1,2*3%"), "R1\\u002C2\\u002A3\\u0025");
    EXPECT_EQ(escape_attribute_value("Ω"), "\\u03A9");                 // UTF-8
    EXPECT_EQ(escape_attribute_value(std::string("\xE9")), "\\u00E9"); // Latin-1 byte
    EXPECT_EQ(escape_attribute_value("GND_1"), "GND_1");
}

class OutputFileTest : public GerberExportEnv {};

TEST_F(OutputFileTest, FailedWriteKeepsOldFileAndLeavesNoTemporary) {
    folder.write("old.gbr", "old contents\r\n");
    std::string path = folder.file("old.gbr");
    // With no approval in force, opening an existing file has to ask first.
    set_overwrite_approved(false);
    ASSERT_TRUE(open_output_file(path.c_str(), 0)); // the headless sink answers Yes
    text_stream_puts("half a new file");
    // Stands in for a failure in the middle of writing. Nothing else goes wrong, so it is this
    // reported code that makes close_output_file refuse to replace the old file; it is set back to
    // 0 before the second, clean write.
    report_error(5);
    EXPECT_FALSE(close_output_file(path.c_str()));
    EXPECT_EQ(folder.read("old.gbr"), "old contents\r\n");
    EXPECT_TRUE(temp_files(folder.path()).empty());

    // A clean write replaces it.
    report_error(0);
    ASSERT_TRUE(open_output_file(path.c_str(), 0));
    text_stream_puts("new");
    EXPECT_TRUE(close_output_file(path.c_str()));
    EXPECT_EQ(folder.read("old.gbr"), "new");
    EXPECT_TRUE(temp_files(folder.path()).empty());
}

TEST_F(OutputFileTest, OverwriteIsAskedOncePerRunAndNoCreatesNothing) {
    folder.write("a.gbr", "a");
    folder.write("b.gbr", "b");
    set_overwrite_approved(false);
    // The refusal must leave the file as it was and must not be remembered as an answer for the
    // run: the same file is asked about again below.
    sink.next_answer = 7; // IDNO
    EXPECT_FALSE(open_output_file(folder.file("a.gbr").c_str(), 0));
    EXPECT_EQ(folder.read("a.gbr"), "a");
    sink.next_answer = 0;
    // Counted after the refused question. Opening a.gbr then asks once and is approved, and b.gbr
    // is covered by that approval, so exactly one box is added for the two files.
    size_t before = sink.boxes.size();
    ASSERT_TRUE(open_output_file(folder.file("a.gbr").c_str(), 0));
    EXPECT_TRUE(close_output_file(folder.file("a.gbr").c_str()));
    ASSERT_TRUE(open_output_file(folder.file("b.gbr").c_str(), 0));
    EXPECT_TRUE(close_output_file(folder.file("b.gbr").c_str()));
    EXPECT_EQ(sink.boxes.size(), before + 1);
}

class GerberExportTest : public GerberExportEnv {};

TEST_F(GerberExportTest, Rs274xFileOfPadsTracesArcsAndRegions) {
    int d10 = define(10, k_shape_circle, 0.010);
    int d11 = define(11, k_shape_rectangle, 0.060, 0.040);
    add_pad(1, 1, d11, at(1.0, 1.0));
    add_pad(1, 1, d10, at(0.5, 0.5));
    // The two traces meet at (1, 0). The newer one is written first and from its far end, so the
    // chain starts with a move to 10000, 10000, draws to Y0 and then to X0; coordinates that do
    // not change are left out.
    add_trace(1, 1, d10, at(0, 0), at(1, 0));
    add_trace(1, 1, d10, at(1, 0), at(1, 1));
    add_arc(1, d10, at(2, 2), at(2, 2.5), at(2.5, 2));
    add_polygon(1, 1, lRECT(at(3, 0).x, 0, at(4, 1).x, at(4, 1).y));
    GERBER_EXPORT_RESULT r = export_layers(request(EXPORT_RS274X, {layer_named(1, "top.gbr")}));
    ASSERT_TRUE(r.ok) << g_last_error_text.GetString();
    ASSERT_EQ(r.files.size(), 1u);
    std::string text = folder.read("top.gbr");
    // A positive image goes without the deprecated image polarity parameter.
    EXPECT_EQ(text.rfind("%LNtop.gbr*%\r\n%FSLAX24Y24*%\r\n%MOIN*%\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("%ADD10C,0.01*%\r\n%ADD11R,0.06X0.04*%\r\n"), std::string::npos);
    EXPECT_EQ(count_of(text, "%AM"), 0);
    // Connected traces: one move, two draws.
    EXPECT_NE(text.find("D10*\r\nG01X10000Y10000D02*\r\nY0D01*\r\nX0D01*\r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("G75*"), std::string::npos);
    EXPECT_EQ(text.find("G74"), std::string::npos);
    EXPECT_NE(text.find("G02X25000Y20000I0J-5000D01*"), std::string::npos) << text;
    EXPECT_NE(text.find("G36*\r\nG01X30000Y0D02*"), std::string::npos) << text;
    EXPECT_NE(text.find("D11*\r\nX10000Y10000D03*"), std::string::npos) << text;
    // The closing text is 16 bytes long: 8 for the move to the origin, 4 for the end code and 2
    // for each line end.
    EXPECT_EQ(text.substr(text.size() - 16), "X0Y0D02*\r\nM02*\r\n");
}

TEST_F(GerberExportTest, HolesAreClearedRightAfterTheirOutlineSoIslandsSurvive) {
    // A frame with a hole, and an island inside the hole written before the frame.
    add_polygon(1, 1, lRECT(at(0.4, 0.4).x, at(0.4, 0.4).y, at(0.6, 0.6).x, at(0.6, 0.6).y));
    // The island was stored first and so is written last. Were the hole cleared after the island
    // had been drawn, the clear polygon would wipe the island out.
    add_polygon(1, 1, lRECT(0, 0, at(1, 1).x, at(1, 1).y),
                {lRECT(at(0.2, 0.2).x, at(0.2, 0.2).y, at(0.8, 0.8).x, at(0.8, 0.8).y)});
    ASSERT_TRUE(export_layers(request(EXPORT_RS274X, {layer_named(1, "p.gbr")})).ok);
    std::string text = folder.read("p.gbr");
    // Each later search starts where the one before it matched, so finding the hole, the return to
    // dark and the island also proves their order. The draw to X10000 is part of the first pattern
    // because a move to X0Y0 alone also stands at the end of the file.
    size_t frame = text.find("X0Y0D02*\r\nX10000D01*");
    size_t clear = text.find("%LPC*%");
    size_t hole = text.find("X2000Y2000D02*", clear);
    size_t dark = text.find("%LPD*%", hole);
    size_t island = text.find("X4000Y4000D02*", dark);
    ASSERT_NE(frame, std::string::npos) << text;
    EXPECT_LT(frame, clear);
    EXPECT_NE(hole, std::string::npos);
    EXPECT_NE(dark, std::string::npos);
    EXPECT_NE(island, std::string::npos) << text;
}

TEST_F(GerberExportTest, LayersSharingANameGoIntoOneFileEvenWhenApart) {
    int d10 = define(10, k_shape_circle, 0.010);
    add_pad(1, 1, d10, at(0.1, 0));
    add_pad(2, 1, d10, at(0.2, 0));
    add_pad(3, 1, d10, at(0.3, 0));
    // Layers 1 and 3 differ only in the case of their names and have layer 2 between them. They
    // must still share one file, with one aperture definition and one end code.
    GERBER_EXPORT_RESULT r =
        export_layers(request(EXPORT_RS274X, {layer_named(1, "top.gbr"), layer_named(2, "bot.gbr"),
                                              layer_named(3, "TOP.gbr")}));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.files.size(), 2u);
    std::string top = folder.read("top.gbr");
    EXPECT_NE(top.find("X1000Y0D03"), std::string::npos);
    EXPECT_NE(top.find("X3000D03"), std::string::npos) << top;
    EXPECT_EQ(count_of(top, "%ADD10"), 1);
    EXPECT_EQ(count_of(top, "M02"), 1);
    EXPECT_NE(folder.read("bot.gbr").find("X2000Y0D03"), std::string::npos);
    EXPECT_NE(g_last_warning_code, 0); // warning 78 was asked
}

TEST_F(GerberExportTest, LayerNamesNeverLeaveTheChosenFolder) {
    int d10 = define(10, k_shape_circle, 0.010);
    add_pad(1, 1, d10, at(0.1, 0));
    add_pad(2, 1, d10, at(0.1, 0));
    // The target is a subfolder, so a name that climbed out of it would land in the test's own
    // folder, where the check below can see it.
    fs::create_directories(folder.path() / "out");
    GERBER_EXPORT_REQUEST req = request(
        EXPORT_RS274X, {layer_named(1, "../escape.gbr"), layer_named(2, "..\\..\\win.gbr")});
    req.folder = (folder.path() / "out").string().c_str();
    ASSERT_TRUE(export_layers(req).ok);
    EXPECT_TRUE(fs::exists(folder.path() / "out" / "escape.gbr"));
    EXPECT_TRUE(fs::exists(folder.path() / "out" / "win.gbr"));
    EXPECT_FALSE(fs::exists(folder.path() / "escape.gbr"));

    // A name is cut down to what follows its last slash or backslash. When nothing usable remains,
    // as with ".." or a trailing slash, the result is empty.
    EXPECT_EQ(output_file_name(".."), "");
    EXPECT_EQ(output_file_name("a/b/"), "");
    EXPECT_EQ(output_file_name("c:\\x\\top.art"), "top.art");
}

TEST_F(GerberExportTest, NegativeAndPositiveLayersCannotShareAFile) {
    int d10 = define(10, k_shape_circle, 0.010);
    add_pad(1, 1, d10, at(0.1, 0));
    add_pad(2, 1, d10, at(0.1, 0));
    GERBER_EXPORT_RESULT r = export_layers(
        request(EXPORT_RS274X, {layer_named(1, "a.gbr"), layer_named(2, "a.gbr", 5, true)}));
    EXPECT_FALSE(r.ok);
    // The clash must be reported under its own error code, and no file may appear for the shared
    // name.
    EXPECT_EQ(g_last_error_code, 85);
    EXPECT_FALSE(fs::exists(folder.path() / "a.gbr"));
}

TEST_F(GerberExportTest, FailingHalfWayLeavesTheOldFileByteIdentical) {
    int d10 = define(10, k_shape_circle, 0.010);
    add_pad(1, 1, d10, at(0.1, 0));
    // 150 inches is 1500000 in 2.4, seven digits where six are allowed, so the coordinate writer
    // refuses it and the export has to fail as a whole.
    add_pad(1, 1, d10, at(150, 0)); // too wide for a 2.4 format
    folder.write("top.gbr", "the old file\r\n");
    GERBER_EXPORT_RESULT r = export_layers(request(EXPORT_RS274X, {layer_named(1, "top.gbr")}));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(folder.read("top.gbr"), "the old file\r\n");
    EXPECT_TRUE(temp_files(folder.path()).empty());
}

// Exports one pad per shape and looks for the definition of D12. Simple shapes use the standard C,
// R, O and P apertures; turned ones need a macro, either with fixed numbers or with parameters
// that the definition fills in.
TEST_F(GerberExportTest, ApertureDefinitionsByShape) {
    // The octagon's 0.05 is measured across the flats, while a P aperture takes the outer
    // diameter: 0.05 / cos 22.5° = 0.05412. The diamond's 0.05 is its diagonal, so it becomes a
    // square of side 0.05 / √2 = 0.035355 turned by 45°. The last rectangle is given with its long
    // side as the width, so 0.04 by 0.06 at 30° is written as 0.06 by 0.04 at 30 + 90 = 120°.
    struct Case {
        int shape;
        double x, y, rotation;
        EXPORT_KIND kind;
        std::vector<std::string> expected;
    } cases[] = {
        {k_shape_obround, 0.06, 0.04, 0, EXPORT_RS274X, {"%ADD12O,0.06X0.04*%"}},
        {k_shape_square, 0.05, 0, 0, EXPORT_RS274X, {"%ADD12R,0.05X0.05*%"}},
        {k_shape_octagon, 0.05, 0, 0, EXPORT_RS274X, {"%ADD12P,0.05412X8X22.5*%"}},
        // A round hole is the standard aperture's last parameter.
        {k_shape_square, 0.05, 0.02, 0, EXPORT_RS274X, {"%ADD12R,0.05X0.05X0.02*%"}},
        {k_shape_octagon, 0.05, 0.02, 0, EXPORT_RS274X, {"%ADD12P,0.05412X8X22.5X0.02*%"}},
        {k_shape_diamond,
         0.05,
         0,
         0,
         EXPORT_RS274X,
         {"%AMREC*\r\n21,1,$1,$2,0,0,$3*%\r\n", "%ADD12REC,0.035355X0.035355X45.0*%"}},
        {k_shape_rectangle,
         0.06,
         0.04,
         180,
         EXPORT_RS274X,
         {"%AMD12*\r\n20,1,0.04,0.03,0.0,-0.03,0.0,0.0*%\r\n%ADD12D12*%"}},
        {k_shape_rectangle, 0.04, 0.06, 30, EXPORT_X2, {"%AMREC*", "%ADD12REC,0.06X0.04X120.00*%"}},
    };
    for (const Case& c : cases) {
        // Each case defines slot 12 again, so the pads and the D code of the case before are
        // removed first; the count at the end would otherwise not prove a single definition.
        clear_database(true, true);
        clear_dcode_table();
        int slot = define(12, c.shape, c.x, c.y, c.rotation);
        add_pad(1, 1, slot, at(0.5, 0.5));
        // The position in the array goes into the name, so each case has a file of its own to read
        // back.
        std::string name = "shape" + std::to_string(&c - cases) + ".gbr";
        ASSERT_TRUE(export_layers(request(c.kind, {layer_named(1, name.c_str())})).ok) << name;
        std::string text = folder.read(name);
        for (const std::string& e : c.expected)
            EXPECT_NE(text.find(e), std::string::npos) << name << "\n" << text;
        EXPECT_EQ(count_of(text, "%ADD12"), 1) << text;
    }
}

TEST_F(GerberExportTest, X2AtFineResolutionUsesSixDecimalsFullArcsAndExpandsNestedBlocks) {
    UnitsScope fine(1000, k_unit_inch);
    // The helper at() converts inches with this member, so it has to follow the finer resolution
    // before the first point is made.
    inch = int32_t(db_units_per(k_unit_inch));
    int d10 = define(10, k_shape_circle, 0.010);
    add_arc(1, d10, at(2, 2), at(2, 2.5), at(2.5, 2));
    SUBLAYER* s = ELEMENT_TABLES[0].layers[1].get_sublayer(1);
    // The outer block repeats twice in X, one inch apart, and the inner one three times in Y, 0.1
    // inch apart. Gerber step and repeat cannot be nested, so one SR statement is expected for the
    // outer block and the inner pad is written three times inside it.
    SR_BLOCK* outer = sr_block(s, 2, 1, at(1, 0).x, 0);
    SR_BLOCK* inner = sr_block(outer, 1, 3, 0, at(0, 0.1).y);
    pad_in(inner, d10, at(0.3, 0.3).x, at(0.3, 0.3).y);
    ELEMENT_TABLES[0].raise_highest(1);
    GERBER_EXPORT_REQUEST req = request(EXPORT_X2, {layer_named(1, "top", 5)});
    // The layer name has no extension and is written as top.gbr, and the job file takes its name
    // from the job with the extension replaced: board.bin gives board.gbrjob.
    req.job_name = "board.bin";
    GERBER_EXPORT_RESULT r = export_layers(req);
    ASSERT_TRUE(r.ok) << g_last_error_text.GetString();
    std::string text = folder.read("top.gbr");
    EXPECT_EQ(text.rfind("%TF.GenerationSoftware,Korvath,", 0), 0u) << text;
    EXPECT_NE(text.find("%TF.FileFunction,Copper,L1,Top*%"), std::string::npos);
    EXPECT_NE(text.find("%TF.FilePolarity,Positive*%"), std::string::npos);
    EXPECT_NE(text.find("%FSLAX46Y46*%"), std::string::npos) << text;
    EXPECT_EQ(text.find("G74"), std::string::npos);
    EXPECT_NE(text.find("G75*"), std::string::npos);
    EXPECT_EQ(text.find("%SN"), std::string::npos);
    EXPECT_EQ(count_of(text, "%SRX2Y1I1J0*%"), 1) << text;
    EXPECT_EQ(count_of(text, "D03*"), 3); // the inner block written out
    // X2 writes the G code as a block of its own.
    EXPECT_NE(text.find("G02*\r\nX2500000Y2000000I0J-500000D01*"), std::string::npos) << text;

    ASSERT_FALSE(r.job_file.IsEmpty());
    // A job file that is not valid JSON makes parse throw, which fails the test. The list of files
    // must match the files written, with their bare names as paths.
    nlohmann::json job = nlohmann::json::parse(folder.read("board.gbrjob"));
    ASSERT_EQ(job["FilesAttributes"].size(), r.files.size());
    EXPECT_EQ(job["FilesAttributes"][0]["Path"], "top.gbr");
    EXPECT_EQ(job["FilesAttributes"][0]["FileFunction"], "Copper,L1,Top");
    EXPECT_TRUE(job["GeneralSpecs"]["Size"]["X"].is_number());
}

TEST_F(GerberExportTest, BasicGerberHasNoHeaderAndNoApertures) {
    int d10 = define(10, k_shape_circle, 0.010);
    add_trace(1, 1, d10, at(0, 0), at(1, 0));
    ASSERT_TRUE(export_layers(request(EXPORT_BASIC_GERBER, {layer_named(1, "t.gbr")})).ok);
    std::string text = folder.read("t.gbr");
    // Percent signs enclose the extended parameters, so a file without a single one has no format,
    // unit or aperture definition; it starts directly with the aperture selection.
    EXPECT_EQ(text.find('%'), std::string::npos) << text;
    EXPECT_EQ(text.rfind("D10*", 0), 0u) << text;
}

TEST_F(GerberExportTest, X2WritesNetsAsObjectAttributes) {
    int d10 = define(10, k_shape_circle, 0.010);
    add_pad(1, 1, d10, at(0.2, 0));
    add_pad(1, 1, d10, at(0.1, 0)); // new items go first: this one is written first
    REGION* r = ELEMENT_TABLES[0].layers[1].head->first;
    // The net number lies above the low six bits of the field, so 7 << 6 has to come out as N,7.
    // The cast relies on the first item being a pad, which holds because pads are all that was
    // added.
    static_cast<PAD_ITEM*>(r->first_item())->net = 7 << 6;
    ASSERT_TRUE(export_layers(request(EXPORT_X2, {layer_named(1, "n.gbr")})).ok);
    std::string text = folder.read("n.gbr");
    // The attribute has to stand directly before its pad and be deleted directly before the next.
    // An object attribute stays in force until then, so without the delete the pad at 0.2 inch,
    // which was given no net, would be read as part of net 7.
    size_t to = text.find("%TO.N,7*%\r\nX100000Y0D03*");
    size_t td = text.find("%TD.N*%\r\nX200000D03*");
    EXPECT_NE(to, std::string::npos) << text;
    EXPECT_NE(td, std::string::npos) << text;
    EXPECT_LT(to, td);
}

TEST_F(GerberExportTest, PickedLayersComeFromTheLayerTable) {
    construct_layer_descs();
    reset_all_layer_descs();
    layer_desc(2).set_name("top.art");
    layer_desc(2).type = k_lt_cpu;
    layer_desc(2).state |= LAYER_PICKED | LAYER_NEGATIVE;
    layer_desc(3).set_name("bottom.art");
    layer_desc(3).type = k_lt_cpl;
    // The name carries its layer span in front: L1L2 gives copper layers 1 to 2 and is cut from
    // the file name, leaving vias.drl.
    layer_desc(4).set_name("L1L2 vias.drl");
    layer_desc(4).type = k_lt_via;
    layer_desc(4).state |= LAYER_PICKED;
    std::vector<EXPORT_LAYER> picked = picked_export_layers();
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[0].layer, 2);
    EXPECT_EQ(picked[0].name, "top.art");
    EXPECT_TRUE(picked[0].negative);
    EXPECT_EQ(picked[1].name, "vias.drl");
    // The copper index and the span count the job's copper layers, not the table's numbers.
    const std::vector<EXPORT_LAYER> job = job_export_layers();
    // The bottom layer is not picked, yet it must count: the whole job has two copper layers, so
    // the span 1 to 2 goes through the board and is PTH. Table number 2 likewise becomes L1, as
    // the top of that stack.
    EXPECT_EQ(file_function_text(picked[1], job), "Plated,1,2,PTH");
    EXPECT_EQ(file_function_text(picked[0], job), "Copper,L1,Top");
    reset_all_layer_descs();
}

TEST_F(GerberExportTest, X2NamesWithAndWithoutTheirExtensionShareOneFile) {
    int d10 = define(10, k_shape_circle, 0.010);
    add_pad(1, 1, d10, at(0.1, 0));
    add_pad(2, 1, d10, at(0.2, 0));
    // The extension has to be added before names are compared, or "top" and "top.gbr" would be
    // taken for two files and the second would replace the first.
    GERBER_EXPORT_RESULT r =
        export_layers(request(EXPORT_X2, {layer_named(1, "top"), layer_named(2, "top.gbr")}));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.files.size(), 1u);
    std::string text = folder.read("top.gbr");
    EXPECT_NE(text.find("X100000Y0D03*"), std::string::npos) << text;
    EXPECT_NE(text.find("X200000D03*"), std::string::npos) << text;
    EXPECT_EQ(text.find("TF.FileFunction"), std::string::npos); // two layers: no file function
}

TEST_F(GerberExportTest, UserAbortKeepsTheOldFile) {
    int d10 = define(10, k_shape_circle, 0.010);
    add_pad(1, 1, d10, at(0.1, 0));
    folder.write("top.gbr", "old");
    // The abort is already pending when the export starts. It has to end like a failure: result
    // not ok, old file kept and no temporary left.
    sink.request_abort();
    EXPECT_FALSE(export_layers(request(EXPORT_RS274X, {layer_named(1, "top.gbr")})).ok);
    EXPECT_EQ(folder.read("top.gbr"), "old");
    EXPECT_TRUE(temp_files(folder.path()).empty());
}

// The copper index counts the copper layers of the board's stack (top L1, inner layers by
// board-layer number, bottom Ln), whatever their numbers in the layer table; a value that
// would be a guess is not written.
struct FileFunctionCase {
    const char* name;
    int type;
    int board_layer;
    // The copper layers a via layer joins, counted from 1 at the top. The cases that are not vias
    // leave via_last at 0.
    int via_first, via_last;
    HOLE_PLATING plating;
    const char* expected;
};

// Needs no export environment, since file_function_text works on the layer records it is given.
class FileFunctionByType : public ::testing::TestWithParam<FileFunctionCase> {};

// The job's stack has four copper layers: the top is L1, the plane on board layer 3 is L2, the two
// signal layers sharing board layer 7 are together L3, and the bottom is L4. The outer layers take
// their places by type, so the top's board layer 5 does not put it between the inner ones.
TEST_P(FileFunctionByType, InAFourLayerJob) {
    auto layer = [](int number, int type, int board_layer) {
        EXPORT_LAYER l;
        l.layer = number;
        l.type = type;
        l.board_layer = board_layer;
        return l;
    };
    // Bottom first in the layer table, the inner layers out of order, a scratch layer sharing
    // its board layer with the paint layer below it.
    const std::vector<EXPORT_LAYER> job = {layer(1, k_lt_cpl, 1), layer(2, k_lt_sig, 7),
                                           layer(3, k_lt_sig, 7), layer(5, k_lt_cpu, 5),
                                           layer(9, k_lt_gd1, 3), layer(10, k_lt_msu, 10)};
    const FileFunctionCase& c = GetParam();
    EXPORT_LAYER l = layer(20, c.type, c.board_layer);
    l.via_first = c.via_first;
    l.via_last = c.via_last;
    l.plating = c.plating;
    // The layer under test is added to a copy of the job, because its file function is found among
    // the job's layers. The copper cases use a board layer already in the stack or one that does
    // not count, so the total stays at four.
    std::vector<EXPORT_LAYER> with_it = job;
    with_it.push_back(l);
    EXPECT_EQ(file_function_text(l, with_it), c.expected);
}

constexpr HOLE_PLATING k_unknown = HOLE_PLATING::unknown;
// For vias the span decides: 1 to 4 crosses the whole stack and is PTH, 1 to 2 touches one outer
// layer and is Blind, 2 to 3 touches none and is Buried. A reversed span or one beyond layer 4
// gives no text. Plain drill layers depend on the plating of their tools, and mixed or unknown
// plating gives no text either.
INSTANTIATE_TEST_SUITE_P(
    Types, FileFunctionByType,
    ::testing::Values(
        FileFunctionCase{"top", k_lt_cpu, 5, 1, 0, k_unknown, "Copper,L1,Top"},
        FileFunctionCase{"bottom", k_lt_cpl, 1, 1, 0, k_unknown, "Copper,L4,Bot"},
        FileFunctionCase{"inner_signal", k_lt_sig, 7, 1, 0, k_unknown, "Copper,L3,Inr"},
        FileFunctionCase{"inner_plane", k_lt_gd1, 3, 1, 0, k_unknown, "Copper,L2,Inr,Plane"},
        FileFunctionCase{"signal_without_board_layer", k_lt_sig, 255, 1, 0, k_unknown, ""},
        FileFunctionCase{"mask", k_lt_msl, 11, 1, 0, k_unknown, "Soldermask,Bot"},
        FileFunctionCase{"legend", k_lt_sku, 11, 1, 0, k_unknown, "Legend,Top"},
        FileFunctionCase{"paste", k_lt_spl, 11, 1, 0, k_unknown, "Paste,Bot"},
        FileFunctionCase{"other", k_lt_oth, 11, 1, 0, k_unknown, "Other,Unknown"},
        FileFunctionCase{"outline", k_lt_bol, 11, 1, 0, k_unknown, "Profile,NP"},
        FileFunctionCase{"scoring", k_lt_scg, 11, 1, 0, k_unknown, "Vcut"},
        FileFunctionCase{"via_through", k_lt_via, 11, 1, 4, k_unknown, "Plated,1,4,PTH"},
        FileFunctionCase{"via_from_top", k_lt_via, 11, 1, 2, k_unknown, "Plated,1,2,Blind"},
        FileFunctionCase{"via_inside", k_lt_bur, 11, 2, 3, k_unknown, "Plated,2,3,Buried"},
        FileFunctionCase{"via_reversed", k_lt_bli, 11, 4, 1, k_unknown, ""},
        FileFunctionCase{"via_beyond_the_stack", k_lt_via, 11, 1, 6, k_unknown, ""},
        FileFunctionCase{"component_top", k_lt_cmu, 11, 1, 0, k_unknown, "Component,L1,Top"},
        FileFunctionCase{"component_bottom", k_lt_cml, 11, 1, 0, k_unknown, "Component,L4,Bot"},
        FileFunctionCase{"plated_holes", k_lt_pth, 11, 1, 0, k_unknown, "Plated,1,4,PTH"},
        FileFunctionCase{"nonplated_holes", k_lt_nth, 11, 1, 0, k_unknown, "NonPlated,1,4,NPTH"},
        FileFunctionCase{"drill_of_plated_tools", k_lt_dri, 11, 1, 0, HOLE_PLATING::plated,
                         "Plated,1,4,PTH"},
        FileFunctionCase{"drill_of_nonplated_tools", k_lt_dri, 11, 1, 0, HOLE_PLATING::nonplated,
                         "NonPlated,1,4,NPTH"},
        FileFunctionCase{"drill_of_mixed_tools", k_lt_dri, 11, 1, 0, HOLE_PLATING::mixed, ""},
        FileFunctionCase{"drill_of_unknown_tools", k_lt_dri, 11, 1, 0, k_unknown, ""},
        FileFunctionCase{"nonplated_rout", k_lt_rne, 11, 1, 0, k_unknown,
                         "NonPlated,1,4,NPTH,Rout"},
        FileFunctionCase{"padmaster", k_lt_pad, 11, 1, 0, k_unknown, ""}),
    [](const ::testing::TestParamInfo<FileFunctionCase>& info) { return info.param.name; });

// SIG is the type of every new layer: without both outer copper layers it says nothing, and the
// stack holds only the layers known to be copper.
TEST(FileFunction, SignalLayersCountOnlyBetweenBothOuterLayers) {
    auto layer = [](int number, int type) {
        EXPORT_LAYER l;
        l.layer = number;
        l.type = type;
        l.board_layer = number;
        return l;
    };
    const std::vector<EXPORT_LAYER> untyped = {layer(1, k_lt_sig), layer(2, k_lt_sig),
                                               layer(3, k_lt_sig)};
    for (const EXPORT_LAYER& l : untyped)
        EXPECT_EQ(file_function_text(l, untyped), "") << l.layer;
    // With a top but no bottom, the signal layer does not count and one copper layer is known, so
    // the plated holes run from 1 to 1.
    const std::vector<EXPORT_LAYER> top_only = {layer(1, k_lt_cpu), layer(2, k_lt_sig),
                                                layer(3, k_lt_pth)};
    EXPECT_EQ(file_function_text(top_only[0], top_only), "Copper,L1,Top");
    EXPECT_EQ(file_function_text(top_only[1], top_only), "");
    EXPECT_EQ(file_function_text(top_only[2], top_only), "Plated,1,1,PTH");
    // Without any copper layer there is no number to write, so neither the hole layer nor the
    // component layer gets a file function.
    const std::vector<EXPORT_LAYER> no_copper = {layer(1, k_lt_nth), layer(2, k_lt_cml)};
    EXPECT_EQ(file_function_text(no_copper[0], no_copper), "");
    EXPECT_EQ(file_function_text(no_copper[1], no_copper), "");
}

// An imported file of unknown type is a SIG layer too: in a job of both outer layers a SIG layer
// is copper only when its board-layer number is set apart from its default or its name names an
// inner copper layer; else it has no file function and the stack does not count it.
TEST(FileFunction, ASignalLayerIsCopperOnlyWhenSomethingSaysSo) {
    struct Case {
        const char* name;
        int board_layer; // 0: the default, the layer's own number
        // Expected texts of the signal layer and of the bottom layer. The second shows whether the
        // signal layer was counted: the bottom is L2 without it and L3 with it.
        const char *function, *bottom;
    };
    // Names count only when whole words match: In1_Cu names an inner layer, but "in1 cut" goes on
    // after cu and "pin1_cu" has a letter before in1. Board layer 40 differs from the default of 2
    // and so counts as set, while 255 does not.
    const Case cases[] = {
        {"mixtape.gml", 0, "", "Copper,L2,Bot"},
        {"core.MIL", 0, "", "Copper,L2,Bot"},
        {"fab drawing", 255, "", "Copper,L2,Bot"},
        {"StickHub-In1_Cu.g2", 0, "Copper,L2,Inr", "Copper,L3,Bot"},
        {"board.inner1.gbr", 0, "Copper,L2,Inr", "Copper,L3,Bot"},
        {"board.intern.copper.gbr", 0, "Copper,L2,Inr", "Copper,L3,Bot"},
        {"board.G1", 0, "Copper,L2,Inr", "Copper,L3,Bot"},
        {"board.GL2", 0, "Copper,L2,Inr", "Copper,L3,Bot"},
        {"mid layer", 40, "Copper,L2,Inr", "Copper,L3,Bot"},
        {"in1 cut", 0, "", "Copper,L2,Bot"},
        {"pin1_cu", 0, "", "Copper,L2,Bot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto layer = [](int number, int type, const char* name, int board_layer) {
            EXPORT_LAYER l;
            l.layer = number;
            l.type = type;
            l.name = name;
            // A 0 in the table becomes the layer's own number, the value an untouched layer has,
            // so it says nothing about copper.
            l.board_layer = board_layer ? board_layer : number;
            return l;
        };
        const std::vector<EXPORT_LAYER> job = {layer(1, k_lt_cpl, "bottom", 0),
                                               layer(2, k_lt_sig, c.name, c.board_layer),
                                               layer(3, k_lt_cpu, "top", 0)};
        EXPECT_EQ(file_function_text(job[1], job), c.function);
        EXPECT_EQ(file_function_text(job[0], job), c.bottom);
        EXPECT_EQ(file_function_text(job[2], job), "Copper,L1,Top");
    }
}

// Routing paths have no Gerber form: the question names the layer and where the path starts.
TEST_F(GerberExportTest, ARoutingPathIsNamedWithItsLayerAndPlace) {
    add_pad(1, 1, define(10, k_shape_circle, 0.05), at(0.5, 0.5));
    const lRECT ring(at(1, 1).x, at(1, 1).y, at(2, 2).x, at(2, 2).y);
    ASSERT_TRUE(store_routing_path(EL_PLACE{0, 1, 1}, ROUTING_PATH(lPOLY(ring), 1, 0, 0)));
    // The result is ignored, because this test is about the question that is asked and not about
    // the file.
    export_layers(request(EXPORT_RS274X, {layer_named(1, "r.gbr")}));
    // The start is read back from the stored path instead of being taken from a corner of the
    // rectangle, so the test does not depend on which corner becomes the first vertex. The pad
    // shares the layer, hence the search for the path region by its kind.
    const lPOINT first = [&] {
        for (const REGION* r = ELEMENT_TABLES[0].layers[1].head->first; r; r = r->next)
            if (r->kind == KIND_PATH)
                return static_cast<const PATH_ITEM*>(r->first_item())->path.path.vertex_point(0);
        return lPOINT(0, 0);
    }();
    // The coordinates are formatted with point_to_xy_text, so the expected text follows the units
    // in force instead of fixed digits.
    const std::string where =
        "There is a path in layer 1 at (" + point_to_xy_text(first.x, first.y).str() + ")";
    bool named = false;
    // Other questions may be asked during the export, so one box containing the text is enough.
    for (const std::string& text : box_texts())
        named = named || text.find(where) != std::string::npos;
    EXPECT_TRUE(named) << where;
}
