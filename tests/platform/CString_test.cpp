/*
 * Pins down how a byte string with the interface of MFC's CString behaves at its edges. Positions
 * and counts outside the text are clamped instead of failing, searches give -1 when nothing is
 * found, and edits return the new length or the number of changes. Lengths are in bytes, and a
 * zero byte may be part of the text.
 */
#include "platform/CString.h"

#include <gtest/gtest.h>

TEST(CString, SubstringsClampToTheText) {
    CString s("ABCDEF");
    EXPECT_EQ(s.Left(2), "AB");
    EXPECT_EQ(s.Left(99), "ABCDEF");
    EXPECT_EQ(s.Mid(4), "EF");
    EXPECT_EQ(s.Mid(2, 3), "CDE");
    EXPECT_EQ(s.Mid(9), "");
    EXPECT_EQ(s.Right(2), "EF");
    EXPECT_EQ(s.Right(-1), "");
}

TEST(CString, FindReplaceAndTrim) {
    CString s("  a.b.c  ");
    EXPECT_EQ(s.Find('.'), 3);
    EXPECT_EQ(s.Find(".c"), 5);
    EXPECT_EQ(s.ReverseFind('.'), 5);
    EXPECT_EQ(s.Find('x'), -1);
    EXPECT_EQ(s.Replace(".", "::"), 2);
    EXPECT_EQ(s.Trim(), "a::b::c");
    CString z("x0y0");
    EXPECT_EQ(z.Replace('0', '1'), 2);
    EXPECT_EQ(z, "x1y1");
}

TEST(CString, KeepsBytesAndFoldsOnlyAscii) {
    CString s("\xE9t\xC9 Ab");
    s.MakeUpper();
    // Bytes above 127 stay as they are; only t and b change.
    EXPECT_EQ(s, "\xE9T\xC9 AB");
    EXPECT_EQ(CString("abc").CompareNoCase("ABD"), -1);
    EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
    EXPECT_LT(CString("a").Compare("b"), 0);
}

TEST(CString, FormatGrowsPastSmallBuffers) {
    CString s;
    s.Format("%s-%d", std::string(1000, 'x').c_str(), 42);
    // 1000 letters, the dash and two digits make 1003.
    EXPECT_EQ(s.GetLength(), 1003);
    EXPECT_EQ(s.Right(3), "-42");
}

TEST(CString, TokenizeSkipsEmptyFields) {
    CString s("a,,b;c");
    int pos = 0;
    std::vector<std::string> tokens;
    // pos turns -1 only on the call after the last token, so the loop tests pos and "c" is still
    // collected.
    for (CString t = s.Tokenize(",;", pos); pos != -1; t = s.Tokenize(",;", pos))
        tokens.push_back(t.GetString());
    EXPECT_EQ(tokens, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(CString, EditsClampTheirPositions) {
    CString s("ABC");
    // The start moves to 0 but the count stays 2, giving "AB" rather than an empty text.
    EXPECT_EQ(s.Mid(-2, 2), "AB");
    EXPECT_EQ(s.Mid(1, -1), "");
    EXPECT_EQ(s.Insert(9, 'D'), 4);
    EXPECT_EQ(s, "ABCD");
    EXPECT_EQ(s.Insert(-1, "_"), 5);
    EXPECT_EQ(s, "_ABCD");
    // Only C and D follow position 3, so two characters go and the new length 3 is returned.
    EXPECT_EQ(s.Delete(3, 99), 3);
    EXPECT_EQ(s, "_AB");
    EXPECT_EQ(s.Delete(7), 3);
    EXPECT_EQ(s.Find('A', 9), -1);
    EXPECT_EQ(s.Find("", 0), 0);
    // An empty search text replaces nothing instead of looping.
    EXPECT_EQ(s.Replace("", "x"), 0);
    EXPECT_EQ(s.Remove('_'), 1);
    EXPECT_EQ(s, "AB");
}

TEST(CString, SpansAndBuffers) {
    CString s("123abc456");
    EXPECT_EQ(s.SpanIncluding("0123456789"), "123");
    EXPECT_EQ(s.SpanExcluding("abc"), "123");
    // The earliest match in the text wins, not the first in the set: b at 4 comes before c at 5.
    EXPECT_EQ(s.FindOneOf("cb"), 4);
    char* buffer = s.GetBuffer(32);
    std::snprintf(buffer, 32, "%s", "X1Y2");
    // Without an argument the length is found from the terminating zero; needed after writing
    // through the raw pointer, or the length would not fit the text.
    s.ReleaseBuffer();
    EXPECT_EQ(s, "X1Y2");
    EXPECT_EQ(s.GetLength(), 4);
    s.GetBufferSetLength(2);
    s.ReleaseBuffer(2);
    EXPECT_EQ(s, "X1");
    CString bytes("a\0b", 3);
    EXPECT_EQ(bytes.GetLength(), 3);
    EXPECT_EQ(bytes.str(), std::string("a\0b", 3));
    EXPECT_EQ(CString('-', 3), "---");
    EXPECT_EQ(CString(nullptr), "");
}
