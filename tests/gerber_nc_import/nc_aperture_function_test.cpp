// The plating of a drill tool from its X2 aperture function comment, in both forms drill files
// use: the function alone ("; #@! TA.AperFunction,ViaDrill", the plating then that of the
// file function) and with the plating first ("; #@! TA.AperFunction,NonPlated,NPTH,
// ComponentDrill", as KiCad writes every tool of a file of mixed plating).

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
    const char* file_function; // after "TF.FileFunction,"
    const char* aper_function; // after "TA.AperFunction,"
    int tool_type;
};

class NcAperFunction : public NcImportEnv, public ::testing::WithParamInterface<AperFunctionCase> {
protected:
    TestFolder folder;
    UnitsScope units{1000, 0};
};

TEST_P(NcAperFunction, GivesTheToolItsPlating) {
    keep_reports_out_of_test_data();
    const AperFunctionCase& c = GetParam();
    folder.write("board.drl", std::string("M48\n; #@! TF.FileFunction,") + c.file_function +
                                  "\nMETRIC\n; #@! TA.AperFunction," + c.aper_function +
                                  "\nT1C0.300\n%\nG90\nG05\nT1\nX1.0Y1.0\nM30\n");
    ASSERT_TRUE(import_nc_file(folder.file("board.drl").c_str(), 1))
        << g_last_error_text.GetString();
    EXPECT_EQ(int(g_tool_table.types[1]), c.tool_type);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, NcAperFunction,
    ::testing::Values(AperFunctionCase{"nonplated_in_mixed_file", "MixedPlating,1,2",
                                       "NonPlated,NPTH,ComponentDrill", k_tool_nonplated},
                      AperFunctionCase{"plated_in_mixed_file", "MixedPlating,1,2",
                                       "Plated,PTH,ComponentDrill", k_tool_plated},
                      AperFunctionCase{"via_in_mixed_file", "MixedPlating,1,2",
                                       "Plated,PTH,ViaDrill", k_tool_via},
                      AperFunctionCase{"via_alone", "Plated,1,2,PTH", "ViaDrill", k_tool_via},
                      AperFunctionCase{"function_alone_in_plated_file", "Plated,1,2,PTH",
                                       "ComponentDrill", k_tool_plated},
                      AperFunctionCase{"function_alone_in_nonplated_file", "NonPlated,1,2,NPTH",
                                       "ComponentDrill", k_tool_nonplated}),
    [](const ::testing::TestParamInfo<AperFunctionCase>& info) { return info.param.name; });

} // namespace
