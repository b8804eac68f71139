/*
 * Drives the global text stream and the block reader on top of it through files in a temporary
 * folder. Writes are translated to ASCII, EBCDIC or EIA tape codes, and reads are translated back
 * before the reader gathers characters into blocks. Both objects are global, so the fixture
 * discards the stream and resets the reader after each test, and helpers reset the reader whenever
 * a new file is opened. A write replaces the target only when closing succeeds. Real Gerber and
 * drill files are compared with a simple tokenizer as a reference.
 */
#include "foundation/TEXT_BLOCK_READER.h"
#include "foundation/TEXT_STREAM.h"
#include "foundation/exceptions.h"
#include "platform/HeadlessMessageSink.h"
#include "support/foundation_test_folder.h"
#include "support/file_size_limit.h"

#include <gtest/gtest.h>

#include <csignal>
#include <iconv.h>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// Message boxes raised during a test go to sink_, which records them and can also request an
// abort.
class TextStreamTest : public ::testing::Test {
protected:
    void SetUp() override { previous_ = set_message_sink(&sink_); }
    void TearDown() override {
        // Also cleans up after a test that stopped at a failed assertion with the stream still
        // open. The previous sink has to be put back here, because sink_ is destroyed with the
        // fixture.
        discard_text_stream();
        g_block_reader.reset();
        set_message_sink(previous_);
    }

    // Writes text through the stream with the coding and returns the file's bytes.
    std::string write_coded(int code, const std::function<void()>& writes) {
        const std::string path = folder_.file("out.txt");
        EXPECT_TRUE(open_text_stream(path.c_str(), "wb", code, false));
        writes();
        // Closing must come before the file is read, since the written text reaches the target
        // path only then.
        EXPECT_TRUE(close_text_stream());
        return read_whole_file(path);
    }

    void open_bytes(const std::string& bytes, int code, bool newline_ends_block) {
        folder_.write("in.txt", bytes);
        // ASSERT_TRUE returns from this helper alone and needs a void function; the calling test
        // goes on after a failure.
        ASSERT_TRUE(
            open_text_stream(folder_.file("in.txt").c_str(), "rb", code, newline_ends_block));
        // Text gathered from an earlier file would otherwise appear in front of the first block.
        g_block_reader.reset();
    }

    // Reads every block of the open stream (blanks skipped) the way the readers do.
    std::vector<std::string> read_all_blocks(bool drop_empty) {
        std::vector<std::string> blocks;
        TEXT_BLOCK_READER& r = g_block_reader;
        // read_block begins with the character already loaded, so one must be fetched first, and
        // again after each end_block to step past the block's end character.
        r.next_char();
        for (;;) {
            int end = r.read_block(true);
            std::string text = r.text();
            // -1 marks the end of the data. Text left over there is a last block without an end
            // character; an empty remainder is no block.
            if (end == -1) {
                if (!text.empty())
                    blocks.push_back(text);
                break;
            }
            if (!drop_empty || !text.empty())
                blocks.push_back(text);
            r.end_block();
            r.next_char();
        }
        return blocks;
    }

    HeadlessMessageSink sink_{nullptr};
    IMessageSink* previous_ = nullptr;
    TestFolder folder_;
};

// Builds the string byte by byte, so a zero byte becomes part of it instead of ending it as in a C
// string literal.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b)
        s += char(c);
    return s;
}

TEST_F(TextStreamTest, EbcdicMatchesCodePage037ExceptTheProgramsOwnEntries) {
    // iconv_open takes the target encoding first and the source second.
    iconv_t cd = iconv_open("CP037", "ISO-8859-1");
    ASSERT_NE(cd, (iconv_t)-1) << "glibc's CP037 converter is needed";
    const std::string own = "[]^{|}";
    const uint8_t* table = text_code_table(k_text_ebcdic, false);
    for (int c = 0x20; c <= 0x7E; ++c) {
        char in = char(c), out = 0;
        // iconv moves the pointers and lowers the counts it is given, so all four are set up
        // afresh for each character.
        char* pin = &in;
        char* pout = &out;
        size_t nin = 1, nout = 1;
        ASSERT_NE(iconv(cd, &pin, &nin, &pout, &nout), size_t(-1));
        // These characters have their own codes in the program's table and are left out of the
        // comparison; three of them are checked by value below.
        if (own.find(char(c)) == std::string::npos)
            EXPECT_EQ(table[c], uint8_t(out)) << "character " << char(c);
    }
    iconv_close(cd);
    // Changing these to the standard values would alter the bytes of written files and fail here.
    EXPECT_EQ(table[uint8_t('[')], 0xC0);
    EXPECT_EQ(table[uint8_t('^')], 0x4A);
    EXPECT_EQ(table[uint8_t('|')], 0xFA);
    EXPECT_EQ(table[0x1C], 0x22);
    EXPECT_EQ(table[0x13], 0x00);
}

TEST_F(TextStreamTest, WritesTranslateLineEndsToo) {
    struct Case {
        int code;
        std::function<void()> writes;
        std::string expected;
    };
    // EBCDIC keeps CR and LF apart as 0x0D 0x25. EIA turns both into 0x80, so a line ends with
    // that byte twice, and the asterisk gets the same code. Lower and upper case X share 0x27
    // there, so case is lost on tape.
    const Case cases[] = {
        {k_text_ebcdic, [] { text_stream_put_line("A1"); }, bytes({0xC1, 0xF1, 0x0D, 0x25})},
        {k_text_eia, [] { text_stream_puts("X1*"); }, bytes({0x27, 0x01, 0x80})},
        {k_text_eia, [] { text_stream_put_line("G01"); }, bytes({0x67, 0x20, 0x01, 0x80, 0x80})},
        {k_text_eia, [] { text_stream_printf("x%d", 12); }, bytes({0x27, 0x01, 0x02})},
        {k_text_ascii, [] { text_stream_printf_line("X%dY%d", 1, -2); }, "X1Y-2\r\n"},
        {k_text_ascii, [] { text_stream_put_lines("a", "b", nullptr); }, "a\r\nb\r\n"},
        {k_text_ascii, [] { text_stream_putc('Q'); }, "Q"},
        {k_text_ebcdic, [] { text_stream_putc('A'); }, bytes({0xC1})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(write_coded(c.code, c.writes), c.expected) << c.expected.size();
}

TEST_F(TextStreamTest, TranslatedWritesHaveNoLengthLimit) {
    // 5000 characters and the two of the line end make 5002 bytes; a fixed formatting buffer would
    // cut the line short.
    std::string line(5000, '7');
    std::string out = write_coded(k_text_eia, [&] { text_stream_put_line(line.c_str()); });
    ASSERT_EQ(out.size(), 5002u);
    EXPECT_EQ(out.substr(0, 3), bytes({7, 7, 7}));
    // Characters beyond 0x7F have a defined code (blank tape for EIA).
    EXPECT_EQ(write_coded(k_text_eia, [] { text_stream_puts("\xE9"); }), bytes({0x00}));
    EXPECT_EQ(write_coded(k_text_ebcdic, [] { text_stream_puts("\xE9"); }), bytes({0x51}));
}

TEST_F(TextStreamTest, ReadsTranslateBack) {
    struct Case {
        int code;
        std::string in;
        std::vector<int> expected;
    };
    // Reading is not an exact inverse of writing: a non-ASCII byte in an ASCII file becomes a
    // blank, and the EIA codes 0x80 and 0x90 both become a line feed. The doubled -1 in the first
    // case shows that reading on past the end keeps giving -1.
    const Case cases[] = {
        {k_text_ascii, bytes({0xE9, 'A'}), {' ', 'A', -1, -1}},
        {k_text_ebcdic, bytes({0xC1, 0x4A, 0x00, 0x25}), {'A', '^', 0, '\n', -1}},
        {k_text_eia, bytes({0x13, 0x00, 0x80, 0x90, 0x6B}), {'3', ' ', '\n', '\n', '.', -1}},
    };
    for (const Case& c : cases) {
        open_bytes(c.in, c.code, false);
        for (int expected : c.expected)
            EXPECT_EQ(text_stream_getc(), expected);
        EXPECT_EQ(g_text_stream.last_char, -1);
        close_text_stream();
    }
}

TEST_F(TextStreamTest, SignificantCharacters) {
    open_bytes("g01 x!#{", k_text_ascii, false);
    TEXT_BLOCK_READER& r = g_block_reader;
    std::string got;
    // Letters come back in upper case, while the blank, '!', '#' and '{' are passed over. What is
    // returned is also added to the reader's text.
    for (int c; (c = r.read_significant()) != -1;)
        got += char(c);
    EXPECT_EQ(got, "G01X");
    EXPECT_STREQ(r.text(), "G01X");
}

TEST_F(TextStreamTest, ReadBlockKeepsOrSkipsBlanks) {
    for (bool skip : {true, false}) {
        open_bytes("X10 Y20*", k_text_ascii, false);
        g_block_reader.next_char();
        EXPECT_EQ(g_block_reader.read_block(skip), '*');
        EXPECT_STREQ(g_block_reader.text(), skip ? "X10Y20" : "X10 Y20");
        close_text_stream();
    }
}

TEST_F(TextStreamTest, EiaTapeEndsBlocksAtLineEnds) {
    // The stream is opened with line ends not ending blocks, but EIA turns that on by itself
    // because asterisk and line end share a code. The 0x80 is reported as '*'.
    open_bytes(bytes({0x27, 0x01, 0x38, 0x02, 0x80}), k_text_eia, false);
    g_block_reader.next_char();
    EXPECT_EQ(g_block_reader.read_block(true), '*');
    EXPECT_STREQ(g_block_reader.text(), "X1Y2");
}

TEST_F(TextStreamTest, AsteriskWarnsOnlyWhenTheCallerAskedForLineEndBlocks) {
    // Forced by EIA: no question.
    open_bytes(bytes({0x27, 0x01, 0x80}), k_text_eia, false);
    EXPECT_FALSE(g_text_stream.warn_on_star);
    close_text_stream();

    open_bytes("X10\r\nY20*", k_text_ascii, true);
    TEXT_BLOCK_READER& r = g_block_reader;
    r.next_char();
    // The block ended at the CR, yet the result is '*', so callers need to test for one end
    // character only.
    EXPECT_EQ(r.read_block(true), '*');
    EXPECT_STREQ(r.text(), "X10");
    r.end_block();
    r.next_char();
    EXPECT_EQ(r.read_block(true), '*'); // the LF of the pair
    r.end_block();
    r.next_char();
    // Emptied first, so the count below covers just the question about the asterisk.
    sink_.boxes.clear();
    // The question's default is No, which aborts the read.
    EXPECT_THROW(r.read_block(true), USER_CANCEL_EXCEPTION);
    ASSERT_EQ(sink_.boxes.size(), 1u);
    EXPECT_NE(sink_.boxes[0].text.Find("Asterisk ('*') found in file"), -1);
}

TEST_F(TextStreamTest, BlockTextShowsWhereTheReaderStopped) {
    open_bytes("G01*X1", k_text_ascii, false);
    TEXT_BLOCK_READER& r = g_block_reader;
    r.next_char();
    r.read_block(true);
    r.end_block();
    r.next_char();
    r.read_block(true);
    // The text holds all blocks read so far, one per line. With true each gets an asterisk, even
    // the last, which the data ended without one.
    EXPECT_EQ(std::string(r.block_text(true)), "G01*\nX1*");
    EXPECT_EQ(std::string(r.block_text(false)), "G01\nX1");
    // When line ends end the blocks the asterisk is left out, whatever the argument says.
    g_text_stream.newline_ends_block = 1;
    EXPECT_EQ(std::string(r.block_text(true)), "G01\nX1");
}

TEST_F(TextStreamTest, UngetLastGivesTheCharacterAgain) {
    for (int code : {k_text_ascii, k_text_ebcdic}) {
        // The EBCDIC bytes spell the same XD1. A character handed out again is already translated
        // and must not go through the table a second time.
        open_bytes(code == k_text_ascii ? "XD1" : bytes({0xE7, 0xC4, 0xF1}), code, false);
        TEXT_BLOCK_READER& r = g_block_reader;
        EXPECT_EQ(r.read_significant(), 'X');
        EXPECT_EQ(r.read_significant(), 'D');
        // The character is also taken out of the text; otherwise reading it again would store the
        // D twice.
        r.unget_last();
        EXPECT_STREQ(r.text(), "X");
        EXPECT_EQ(r.read_significant(), 'D');
        EXPECT_EQ(r.read_significant(), '1');
        close_text_stream();
    }
}

TEST_F(TextStreamTest, SkipBadBlockMarksOnlyAnUnfinishedBlock) {
    open_bytes("AB*CD", k_text_ascii, false);
    TEXT_BLOCK_READER& r = g_block_reader;
    r.read_significant();
    r.read_significant();
    r.current = r.read_significant(); // '*': the last character read ends a block
    skip_bad_block();
    EXPECT_STREQ(r.text(), "AB");
    r.current = r.read_significant();
    // The current character is now C, in the middle of a block, so a question mark is added and
    // the rest is read up to the end of the data. AB is still in front because end_block was not
    // called.
    skip_bad_block();
    EXPECT_STREQ(r.text(), "ABC?D");
    EXPECT_TRUE(is_block_end_char('%', false));
    EXPECT_FALSE(is_block_end_char('%', true));
    EXPECT_FALSE(is_block_end_char('\r', false));
}

TEST_F(TextStreamTest, EveryFiveHundredTwelfthBlockEndPollsForAnAbort) {
    open_bytes(std::string(2048, '*'), k_text_ascii, false);
    // The test works from the counter's present value, so it needs no particular start: from 100
    // the poll comes at 512, from 512 at 1024. 2048 block ends are enough to reach it.
    const uint32_t before = g_text_stream.block_end_count;
    // The poll comes at the next count that is a multiple of 512, not before.
    const uint32_t polled_at = (before / 512 + 1) * 512;
    sink_.request_abort();
    EXPECT_THROW(read_all_blocks(false), USER_CANCEL_EXCEPTION);
    EXPECT_EQ(g_text_stream.block_end_count, polled_at);
    // Without an abort the rest reads through.
    const uint32_t resumed = g_text_stream.block_end_count;
    read_all_blocks(false);
    // The block end that raised the abort was counted before the throw. The two reads together
    // give exactly 2048, so none is lost or counted twice.
    EXPECT_EQ(g_text_stream.block_end_count - before, 2048u);
    EXPECT_GT(g_text_stream.block_end_count, resumed);
}

// The plain tokenizer: text between '*' and '%', without blanks, control characters and bytes
// beyond ASCII.
std::vector<std::string> tokenize(const std::string& data, bool lines_end_blocks,
                                  bool (*keep)(unsigned char)) {
    std::vector<std::string> blocks;
    std::string cur;
    for (unsigned char c : data) {
        // An end character closes a block even if nothing was gathered, so "**" gives two empty
        // blocks, just as the reader reports them.
        if (c == '*' || c == '%' || (lines_end_blocks && (c == '\r' || c == '\n'))) {
            blocks.push_back(cur);
            cur.clear();
        } else if (keep(c)) {
            cur += char(c);
        }
    }
    // As in read_all_blocks, a remainder at the end counts only if it is not empty.
    if (!cur.empty())
        blocks.push_back(cur);
    return blocks;
}

bool printable(unsigned char c) {
    // Leaves out the blank, the control characters below it, DEL and all bytes above.
    return c > 0x20 && c < 0x7F;
}

bool tape_character(unsigned char c) {
    // The characters kept in the EIA comparison. Lower-case letters are missing, so the data must
    // be in upper case before it is filtered.
    return std::isdigit(c) || std::isupper(c) ||
           std::string("-+.,/&").find(char(c)) != std::string::npos;
}

std::vector<std::string> without_empty(std::vector<std::string> v) {
    std::erase_if(v, [](const std::string& s) { return s.empty(); });
    return v;
}

TEST_F(TextStreamTest, BlockReaderAgreesWithAPlainTokenizerOnRealFiles) {
    for (const std::string& file : gerber_and_drill_test_files()) {
        const std::string data = read_whole_file(file);
        ASSERT_TRUE(open_text_stream(file.c_str(), "rb", k_text_ascii, false)) << file;
        g_block_reader.reset();
        // Empty blocks are kept on both sides, so a block end that was missed or reported twice
        // shows up as a difference.
        EXPECT_EQ(read_all_blocks(false), tokenize(data, false, printable)) << file;
        close_text_stream();
    }
}

TEST_F(TextStreamTest, EbcdicRoundTripReproducesTheBlocksOfRealFiles) {
    for (const std::string& file : gerber_and_drill_test_files()) {
        const std::string data = read_whole_file(file);
        // The whole file goes through one write with its length, so line ends are translated along
        // with the rest and zero bytes do not cut it short.
        write_coded(k_text_ebcdic, [&] { text_stream_write(data.data(), data.size()); });
        ASSERT_TRUE(open_text_stream(folder_.file("out.txt").c_str(), "rb", k_text_ebcdic, false));
        g_block_reader.reset();
        EXPECT_EQ(read_all_blocks(false), tokenize(data, false, printable)) << file;
        close_text_stream();
    }
}

TEST_F(TextStreamTest, EiaRoundTripReproducesTheBlocksOfRealFiles) {
    for (const std::string& file : gerber_and_drill_test_files()) {
        std::string data = read_whole_file(file);
        write_coded(k_text_eia, [&] { text_stream_write(data.data(), data.size()); });
        ASSERT_TRUE(open_text_stream(folder_.file("out.txt").c_str(), "rb", k_text_eia, false));
        g_block_reader.reset();
        // Done after the write, so the stream gets the original case; the tape cannot keep it, and
        // the expected text has to follow.
        for (char& c : data)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        // Line ends count as block ends here, because on tape they cannot be told from the
        // asterisk. That yields many empty blocks, which are dropped on both sides.
        EXPECT_EQ(read_all_blocks(true), without_empty(tokenize(data, true, tape_character)))
            << file;
        close_text_stream();
    }
}

TEST_F(TextStreamTest, OldFileSurvivesAnAbandonedOrFailedWrite) {
    const std::string path = folder_.file("board.gbr");
    folder_.write("board.gbr", "old");
    ASSERT_TRUE(open_text_stream(path.c_str(), "wb", k_text_ascii, false));
    text_stream_puts("new");
    // The new text is not in the target while the stream is open, so readers of the file still see
    // the old one.
    EXPECT_EQ(folder_.read("board.gbr"), "old");
    discard_text_stream();
    EXPECT_EQ(folder_.read("board.gbr"), "old");
    // One directory entry means that discarding also removed whatever held the new text in this
    // folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 1);

    // A write beyond the file-size limit fails; the close then fails and keeps the old file.
    ASSERT_TRUE(open_text_stream(path.c_str(), "wb", k_text_ascii, false));
    FileSizeLimit limit(4096);
    // 3 MiB is far above the limit of 4096 bytes, so the failure does not depend on how much the
    // stream buffers.
    std::string big(3u << 20, 'x');
    text_stream_write(big.data(), big.size());
    text_stream_puts("more");
    // The result is kept and checked after the limit is lifted, so the limit covers only the
    // stream's own writes and its close.
    const bool closed = close_text_stream();
    limit.restore();
    EXPECT_FALSE(closed);
    EXPECT_EQ(folder_.read("board.gbr"), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 1);
}

TEST_F(TextStreamTest, WriteErrorsAreSticky) {
    // On Linux /dev/full can be opened, but writes to it fail for lack of space.
    ASSERT_TRUE(open_text_stream("/dev/full", "ab", k_text_ascii, false));
    std::string big(3u << 20, 'x');
    text_stream_write(big.data(), big.size());
    // A later short write must not clear the earlier error, since close reports success or failure
    // for the stream as a whole.
    text_stream_puts("tail");
    EXPECT_FALSE(close_text_stream());
}

TEST_F(TextStreamTest, BackslashPathsOpen) {
    folder_.write("a.drl", "T1*");
    std::string path = folder_.file("a.drl");
    // A backslash is an ordinary file name character on Linux, so the stream itself must turn it
    // into a slash, both for reading and for writing.
    std::replace(path.begin(), path.end(), '/', '\\');
    ASSERT_TRUE(open_text_stream(path.c_str(), "rb", k_text_ascii, false));
    EXPECT_EQ(text_stream_getc(), 'T');
    close_text_stream();
    std::string out = folder_.file("b.drl");
    std::replace(out.begin(), out.end(), '/', '\\');
    ASSERT_TRUE(open_text_stream(out.c_str(), "wb", k_text_ascii, false));
    text_stream_put_line("M30");
    ASSERT_TRUE(close_text_stream());
    EXPECT_EQ(folder_.read("b.drl"), "M30\r\n");
}

TEST_F(TextStreamTest, ScanLineReadsOneField) {
    open_bytes("\r\n  \r\n 42 \r\nx\r\n", k_text_ascii, false);
    int value = 0;
    // Empty and blank lines are passed over until a line with content is found. The next such line
    // is "x", which "%d" does not match, so the second call returns false.
    EXPECT_TRUE(text_stream_scan_line("%d", &value));
    EXPECT_EQ(value, 42);
    EXPECT_FALSE(text_stream_scan_line("%d", &value));
}

} // namespace

namespace {

// A block longer than the limit ends the read with error 91, naming the file and the line,
// however the block is read; the memory of one block stays bounded by the limit.
TEST_F(TextStreamTest, OverlongBlockEndsWithErrorNinetyOneNamingFileAndLine) {
    // Ten characters beyond the limit, and with no end character, so only the length check can
    // stop the read early.
    const std::string tail(k_max_block_length + 10, '7');
    for (const bool significant : {false, true}) {
        open_bytes("G04 a*\nX1Y1D03*\n\nX" + tail, k_text_ascii, false);
        TEXT_BLOCK_READER& r = g_block_reader;
        r.next_char();
        try {
            for (int i = 0; i < 3; ++i) {
                // Both ways of reading must enforce the limit: character by character with
                // read_significant, or a whole block with read_block. The first two blocks pass
                // and the third one throws.
                if (significant)
                    for (int c = r.read_significant(); c > 0 && c != '*';)
                        c = r.read_significant();
                else
                    r.read_block(true);
                r.end_block();
                r.next_char();
            }
            // ADD_FAILURE records the failure without leaving the test, so the stream is still
            // discarded before the next round.
            ADD_FAILURE() << "no error";
        } catch (const KRV_EXCEPTION& e) {
            const std::string text = e.message().GetString();
            // rfind with start position 0 can match only at the beginning, so this checks how the
            // message starts.
            EXPECT_EQ(
                text.rfind("Error 91:\nFile '" + folder_.file("in.txt") + "'\nLine 4: X777", 0), 0u)
                << text.substr(0, 200);
            EXPECT_NE(text.find("Block too long"), std::string::npos);
        }
        // After the exception the reader still holds the part it gathered, which may reach the
        // limit but not exceed it.
        EXPECT_LE(r.block.size(), k_max_block_length);
        discard_text_stream();
    }
}

} // namespace
