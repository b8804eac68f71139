// What other programs hand to this one: the update query's version word and the shell-open
// message of a second start, as tables of well-formed and malformed inputs.
#include "foundation/program_answers.h"
#include "foundation/url_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The bytes are a std::string, not a C string, so that a case can hold a zero byte and still pass
// its full length to the reader.
struct AnswerCase {
    const char* name;
    std::string bytes;
    std::string word;
};

class VersionAnswer : public ::testing::TestWithParam<AnswerCase> {};

// The answer is the first blank-separated word, at most 64 characters of it. A word that contains
// "Error" anywhere gives an empty answer, as "NetworkError:timeout" shows, so a failed query
// cannot pass for a version.
TEST_P(VersionAnswer, TheFirstWordUnlessItIsAnError) {
    const AnswerCase& c = GetParam();
    EXPECT_EQ(read_version_answer(c.bytes.data(), c.bytes.size()).str(), c.word);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, VersionAnswer,
    ::testing::Values(AnswerCase{"Plain", "2.5.4", "2.5.4"},
                      AnswerCase{"LeadingBlanksAndMore", " \r\n\t2.5.4 later words\n", "2.5.4"},
                      AnswerCase{"Error", "Error", ""},
                      AnswerCase{"ErrorInsideAWord", "NetworkError:timeout", ""},
                      AnswerCase{"Nothing", "", ""}, AnswerCase{"BlanksOnly", " \n ", ""},
                      AnswerCase{"StopsAtNul",
                                 std::string("3.1\0"
                                             "9",
                                             5),
                                 "3.1"},
                      AnswerCase{"LongWordIsCut", std::string(5000, '7'), std::string(64, '7')}),
    [](const auto& info) { return std::string(info.param.name); });

// One to four groups of digits with single dots between them pass. Five groups, an empty group at
// either end or in the middle, and the ten-digit number are refused.
TEST(VersionWord, OnlyDottedNumbersAreVersions) {
    for (const char* word : {"2", "2.5", "2.5.3", "0.1.0", "2.5.3.1", "10.20.30"})
        EXPECT_TRUE(is_version_word(word)) << word;
    for (const char* word :
         {"", ".", "2.", ".5", "2..5", "2.5.3.1.0", "v2.5", "<html>", "2,5", "1234567890"})
        EXPECT_FALSE(is_version_word(word)) << word;
}

// A refused message has an empty path here, because the parser must clear its output and not
// merely return false.
struct MessageCase {
    const char* name;
    std::string bytes;
    bool ok;
    std::string path;
};

class ShellOpenMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ShellOpenMessage, OnlyOneAbsolutePathIsAccepted) {
    const MessageCase& c = GetParam();
    // The old content proves that the parser overwrites the path on failure too; without it, a
    // parser that left the argument alone would pass.
    CString path("left over");
    EXPECT_EQ(parse_shell_open_message(c.bytes.data(), c.bytes.size(), path), c.ok);
    EXPECT_EQ(path.str(), c.path);
}

// The header line, one path and its line end must make up the whole message. The explicit length
// 20 in the Nul case covers 15 header bytes and the five bytes "/a", zero, "b" and the line end.
// The length limit includes the leading slash: 1 + 4095 = 4096 characters pass, 4097 do not.
INSTANTIATE_TEST_SUITE_P(
    Messages, ShellOpenMessage,
    ::testing::Values(
        MessageCase{"Good", "quillon-open 1\n/home/u/board one/top.gbr\n", true,
                    "/home/u/board one/top.gbr"},
        MessageCase{"AsMade", make_shell_open_message("/tmp/a;b$`c").str(), true, "/tmp/a;b$`c"},
        MessageCase{"RelativePath", "quillon-open 1\nboard/top.gbr\n", false, ""},
        MessageCase{"EmptyPath", "quillon-open 1\n\n", false, ""},
        MessageCase{"NoLineEnd", "quillon-open 1\n/a", false, ""},
        MessageCase{"TwoPaths", "quillon-open 1\n/a\n/b\n", false, ""},
        MessageCase{"CarriageReturn", "quillon-open 1\n/a\r\n", false, ""},
        MessageCase{"Nul", std::string("quillon-open 1\n/a\0b\n", 20), false, ""},
        MessageCase{"WrongHeader", "quillon-open 2\n/a\n", false, ""},
        MessageCase{"HeaderOnly", "quillon-open 1\n", false, ""},
        MessageCase{"TooLong", "quillon-open 1\n/" + std::string(4096, 'a') + "\n", false, ""},
        MessageCase{"Longest", "quillon-open 1\n/" + std::string(4095, 'a') + "\n", true,
                    "/" + std::string(4095, 'a')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UrlText, Base64RoundTripsAndBreaksLongLines) {
    CString text("Quillon");
    ASSERT_TRUE(base64_encode_in_place(text));
    EXPECT_EQ(text.str(), "UXVpbGxvbg==");
    ASSERT_TRUE(base64_decode_in_place(text));
    EXPECT_EQ(text.str(), "Quillon");

    // 60 bytes encode to 80 characters, just enough to need one break: 76 on the first line and 4
    // on the second.
    const std::string long_text(60, 'x');
    CString encoded(long_text);
    ASSERT_TRUE(base64_encode_in_place(encoded));
    EXPECT_EQ(encoded.str().find("\r\n"), 76u) << "a line break after 76 characters";
    ASSERT_TRUE(base64_decode_in_place(encoded)) << "the line break is skipped";
    EXPECT_EQ(encoded.str(), long_text);

    CString empty;
    // Empty text counts as a failure in both directions, so a caller cannot read false as
    // "malformed" alone.
    EXPECT_FALSE(base64_encode_in_place(empty));
    EXPECT_FALSE(base64_decode_in_place(empty));
    CString junk("!!!");
    EXPECT_FALSE(base64_decode_in_place(junk));
    EXPECT_EQ(junk.str(), "!!!") << "unchanged";
}

// The byte 0xFF must come out as exactly two hex digits, which fails if a signed char is widened
// before it is formatted.
TEST(UrlText, PercentEncodingLeavesOnlyUnreservedCharacters) {
    EXPECT_EQ(percent_encode("a+b/c=\r\n~_.-Z9").str(), "a%2Bb%2Fc%3D%0D%0A~_.-Z9");
    EXPECT_EQ(percent_encode("\xff&").str(), "%FF%26");
}

} // namespace
