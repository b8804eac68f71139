/*
 * Runs EvaluateExpression on short texts with a table of variables, then checks the returned
 * value, the table it leaves behind or the exception it throws. The loops build a new table for
 * every case, because a definition writes into the table it is given.
 */
#include "gerber_nc_import/macro_expression.h"

#include "foundation/exceptions.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* text;
    double expected;
};

TEST(MacroExpression, EvaluatesWithPrecedenceSignsAndVariables) {
    // 8/2/2 gives 2 and 2-3-4 gives -5 only if equal operators group from the left; from the right
    // they would give 8 and 3.
    const Case cases[] = {
        {"2+3x4", 14},
        {"(2+3)x4", 20},
        {"8/2/2", 2},
        {"$1x0.5", 0.05},
        {"-$1", -0.1},
        {"2x-3", -6},
        {"1.5e-3", 0.0015},
        {"2-3-4", -5},
        {"2-(-3)", 5},
        {"((1))", 1},
        {" 1 + 2 ", 3},
        {"2X3", 6},
        {"+4", 4},
        {"$2/-2", -0.125},
        {"1.0E2", 100},
        {".5x4", 2},
        // A sub-expression keeps its full value: printed with six digits it would lose this.
        {"(1.23456789)x100000", 123456.789},
    };
    for (const Case& c : cases) {
        // Variables count from one, so $1 is vars[0] and $2/-2 is 0.25 / -2 = -0.125.
        std::vector<double> vars{0.1, 0.25};
        EXPECT_NEAR(EvaluateExpression(c.text, vars, true), c.expected, 1e-9) << c.text;
    }
}

TEST(MacroExpression, DefinitionGrowsTheTable) {
    std::vector<double> vars{1.0, 2.0};
    // A definition returns 0, not the assigned 3; the skipped $3 is filled with zero.
    EXPECT_EQ(EvaluateExpression("$4=$1+$2", vars, true), 0.0);
    ASSERT_EQ(vars.size(), 4u);
    EXPECT_EQ(vars[2], 0.0);
    EXPECT_EQ(vars[3], 3.0);
}

TEST(MacroExpression, ErrorsNameTheExpression) {
    // Reading $3 from a two-entry table fails, although assigning past the end may extend it.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "Empty expression"},
        {"$3", "$3: invalid variable index"},
        {"$0", "$0: invalid variable index"},
        {"2/0", "2/0: cannot divide by zero"},
        {"(1+2", "Unbalanced parentheses"},
        {"1+2)", "Unbalanced parentheses"},
        {"2xa", "2xa: expected a numeric value (a)"},
        {"2++", "2++: illegal syntax"},
        {"1=2", "Invalid variable definition"},
        {"$1=2=3", "Invalid syntax"},
        {"$0=1", "$0=1: invalid variable index"},
        {"$99999999=1", "$99999999=1: invalid variable index"},
    };
    for (const auto& c : cases) {
        std::vector<double> vars{1.0, 2.0};
        try {
            EvaluateExpression(c.text, vars, true);
            ADD_FAILURE() << c.text << " did not throw";
        } catch (const KRV_EXCEPTION& e) {
            EXPECT_STREQ(e.message().GetString(), c.message) << c.text;
        }
        // A refused definition must not have resized the table.
        EXPECT_EQ(vars.size(), 2u) << c.text;
    }
}

TEST(MacroExpression, DeepNestingIsRefusedNotOverflowed) {
    // The parentheses balance, so only their depth can cause the refusal.
    std::string text(100000, '(');
    text += "1";
    text += std::string(100000, ')');
    std::vector<double> vars;
    EXPECT_THROW(EvaluateExpression(text.c_str(), vars, true), KRV_EXCEPTION);
    // Signs nest without any parentheses, so they need the limit too.
    std::string minus(100000, '-');
    minus += "1";
    EXPECT_THROW(EvaluateExpression(minus.c_str(), vars, true), KRV_EXCEPTION);
}

} // namespace
