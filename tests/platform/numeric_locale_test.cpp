#include "platform/CString.h"
#include "platform/numeric_locale.h"
#include "support/comma_locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace {

class NumericLocaleTest : public ::testing::Test {
protected:
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(NumericLocaleTest, NumbersStayPointDecimalUnderACommaLocale) {
    const std::string& comma = comma_decimal_locale();
    ASSERT_NE(std::setlocale(LC_ALL, comma.c_str()), nullptr);
    // The comma locale really changes number text before the fix is applied.
    ASSERT_EQ(format_string("%.2f", 1.5), "1,50");
    keep_c_numeric_locale();
    EXPECT_TRUE(numeric_locale_is_c());
    EXPECT_EQ(format_string("%.2f %g %.10g", 1.5, 0.25, 2.54), "1.50 0.25 2.54");
    EXPECT_DOUBLE_EQ(std::strtod("2.75", nullptr), 2.75);
    double x = 0;
    ASSERT_EQ(std::sscanf("X12.5Y", "X%lfY", &x), 1);
    EXPECT_DOUBLE_EQ(x, 12.5);
    // The user's other categories are left alone.
    EXPECT_EQ(std::string(std::setlocale(LC_MONETARY, nullptr)), comma);
}

} // namespace
