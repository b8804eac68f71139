// The plating of a drill tool from its X2 aperture function comment, in both forms drill files
// use: the function alone ("; #@! TA.AperFunction,ViaDrill", the plating then that of the
// file function) and with the plating first ("; #@! TA.AperFunction,NonPlated,NPTH,
// ComponentDrill", as KiCad writes every tool of a file of mixed plating). Where neither the
// tool nor the file says it (no hint at all, or a file of mixed plating whose tool names only
// its function) the tool is Plated by default only, and the table says its type is not known.

#include "database/TOOL_TABLE.h"
#include "foundation/messages.h"
#include "gerber_nc_import/nc_import.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/nc_import_env.h"
#include "support/test_data_guard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct AperFunctionCase {
    const char* name;
    const char* file_function; // after "TF.FileFunction,"; "": no such line
    const char* aper_function; // after "TA.AperFunction,"; "": no such line
    int tool_type;
    bool known; // the type was stated, not defaulted
};

class NcAperFunction : public NcImportEnv, public ::testing::WithParamInterface<AperFunctionCase> {
protected:
    TestFolder folder;
    UnitsScope units{1000, 0};
};

TEST_P(NcAperFunction, GivesTheToolItsPlating) {
    keep_reports_out_of_test_data();
    const AperFunctionCase& c = GetParam();
    std::string text = "M48\n";
    if (*c.file_function)
        text += std::string("; #@! TF.FileFunction,") + c.file_function + "\n";
    text += "METRIC\n";
    if (*c.aper_function)
        text += std::string("; #@! TA.AperFunction,") + c.aper_function + "\n";
    folder.write("board.drl", text + "T1C0.300\n%\nG90\nG05\nT1\nX1.0Y1.0\nM30\n");
    ASSERT_TRUE(import_nc_file(folder.file("board.drl").c_str(), 1))
        << g_last_error_text.GetString();
    EXPECT_EQ(int(g_tool_table.types[1]), c.tool_type);
    EXPECT_EQ(g_tool_table.type_known(1), c.known);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, NcAperFunction,
    ::testing::Values(AperFunctionCase{"nonplated_in_mixed_file", "MixedPlating,1,2",
                                       "NonPlated,NPTH,ComponentDrill", k_tool_nonplated, true},
                      AperFunctionCase{"plated_in_mixed_file", "MixedPlating,1,2",
                                       "Plated,PTH,ComponentDrill", k_tool_plated, true},
                      AperFunctionCase{"via_in_mixed_file", "MixedPlating,1,2",
                                       "Plated,PTH,ViaDrill", k_tool_via, true},
                      AperFunctionCase{"via_alone", "Plated,1,2,PTH", "ViaDrill", k_tool_via, true},
                      AperFunctionCase{"function_alone_in_plated_file", "Plated,1,2,PTH",
                                       "ComponentDrill", k_tool_plated, true},
                      AperFunctionCase{"function_alone_in_nonplated_file", "NonPlated,1,2,NPTH",
                                       "ComponentDrill", k_tool_nonplated, true},
                      AperFunctionCase{"plated_file_without_tool_functions", "Plated,1,2,PTH", "",
                                       k_tool_plated, true},
                      AperFunctionCase{"nonplated_file_without_tool_functions",
                                       "NonPlated,1,2,NPTH", "", k_tool_nonplated, true},
                      AperFunctionCase{"function_alone_in_mixed_file", "MixedPlating,1,2",
                                       "ComponentDrill", k_tool_plated, false},
                      AperFunctionCase{"function_alone_without_file_function", "", "ComponentDrill",
                                       k_tool_plated, false},
                      AperFunctionCase{"no_hint_at_all", "", "", k_tool_plated, false}),
    [](const ::testing::TestParamInfo<AperFunctionCase>& info) { return info.param.name; });

} // namespace
