// The design-rule option members and the package-store members, called as a client calls them.
#include "analyses/drc/drc_settings.h"
#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "automation/automation_request.h"
#include "automation/core_members.h"
#include "automation/drc_members.h"
#include "automation/package_members.h"
#include "components/PackageStore.h"
#include "database/ELEMENT_TABLE.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "support/automation_member_call.h"
#include "support/components_packages.h"
#include "support/foundation_test_env.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace {

using json = nlohmann::json;
using components_test::add_package;
using components_test::two_pin_package;

// Every test sends JSON requests to one server, the way a client does, and then reads the rule
// set, the package store or the element tables directly. These are process-wide, so SetUp keeps
// the rules, the flags and the current directory, and TearDown puts them back and empties the
// store. Without that, a rule stored by one test would be the starting value of the next.
class DrcPackageMembers : public FoundationTestEnv {
protected:
    void SetUp() override {
        FoundationTestEnv::SetUp();
        install_drc_automation_members();
        install_package_automation_members();
        // The error code is a global that the tests compare directly, so a code left by an earlier
        // test must not be taken for a new refusal. Within a test it is set back to 0 by hand
        // before the next check that needs it.
        g_last_error_code = 0;
        saved_ = make_drc_parameters();
        saved_flags_ = g_app_settings.get(drc_settings::flags);
        saved_directory_ = g_automation_current_directory;
        // The members get bare names such as "lib.krvpkg". With the current directory set to the
        // temporary folder, the files land there and folder.file finds them again.
        g_automation_current_directory = folder.path().string();
    }
    void TearDown() override {
        store_drc_parameters(saved_);
        g_app_settings.set(drc_settings::flags, saved_flags_);
        KRV::g_packages.clear();
        g_automation_current_directory = saved_directory_;
        clear_member_handlers();
        FoundationTestEnv::TearDown();
    }
    json call(const json& request) { return run_member_request(request, server)["result"]; }
    // The braces at the call become a JSON array, so a single argument still arrives as a list of
    // one.
    json method(const char* member, json args) {
        return call({{"id", 1}, {"member", member}, {"args", std::move(args)}});
    }
    json put(const char* member, const json& value) {
        return call({{"id", 1}, {"member", member}, {"kind", "put"}, {"args", {value}}});
    }
    json get(const char* member) { return call({{"id", 2}, {"member", member}}); }

    CScriptServer server;
    // With inches as the unit, the 0.012 a client sends is stored as 12000, so one inch is 1000000
    // of the units in which the rules are kept.
    UnitsScope units{100, k_unit_inch};
    TestFolder folder;
    DRC_PARAMETERS saved_;
    uint8_t saved_flags_ = 0;
    std::string saved_directory_;
};

TEST_F(DrcPackageMembers, MaxAirGapSetsAllThreeGaps) {
    put("DRCMaxAirGap", 0.012);
    const DRC_PARAMETERS p = make_drc_parameters();
    EXPECT_EQ(p.trace_trace, 12000);
    EXPECT_EQ(p.trace_pad, 12000);
    EXPECT_EQ(p.pad_pad, 12000);
    EXPECT_DOUBLE_EQ(get("DRCMaxAirGap").get<double>(), 0.012);
    // A negative gap is refused with 136 before any of the three fields is written, so the 12000
    // from the first put is still there.
    put("DRCMaxAirGap", -1.0);
    EXPECT_EQ(g_last_error_code, 136);
    EXPECT_EQ(make_drc_parameters().pad_pad, 12000) << "a refused value changes nothing";
    put("DRCMaskToMask", 0.004);
    EXPECT_EQ(make_drc_parameters().mask_mask, 4000);
}

// The word is matched without regard to case, and the getter answers a fixed spelling: "cpx" reads
// back as "CPx" and "MSX" as "Msx". After a refused word the getter still gives the last accepted
// one.
TEST_F(DrcPackageMembers, SilkscreenAgainstTakesOnlyItsTwoWords) {
    put("DRCSilkscreenAgainst", "cpx");
    EXPECT_EQ(get("DRCSilkscreenAgainst"), "CPx");
    put("DRCSilkscreenAgainst", "MSX");
    EXPECT_EQ(get("DRCSilkscreenAgainst"), "Msx");
    put("DRCSilkscreenAgainst", "foo");
    EXPECT_EQ(g_last_error_code, 136);
    EXPECT_EQ(get("DRCSilkscreenAgainst"), "Msx");
}

TEST_F(DrcPackageMembers, SetupOptionsSetTheCheckOptions) {
    DRC_PARAMETERS p = make_drc_parameters();
    // The options start at zero so that the whole word can be compared below, which also shows up
    // bits that should not have been set.
    p.options = 0;
    store_drc_parameters(p);
    method("DRCSetupOptions",
           {"InFrameOnly=True, OutputReport=Yes, CheckWithinNet, PolygonsAsPads=T, MaxErrors=7"});
    EXPECT_EQ(g_last_error_code, 0);
    p = make_drc_parameters();
    // This is an exact comparison: of the keys in the list, InFrameOnly and OutputReport account
    // for both bits here. CheckWithinNet, given without a value, and PolygonsAsPads add none, and
    // bit 0 of the separate flags setting is checked on its own.
    EXPECT_EQ(p.options, uint32_t(k_drc_opt_inside_frame | k_drc_opt_report));
    EXPECT_EQ(p.max_errors, 7);
    EXPECT_EQ(g_app_settings.get(drc_settings::flags) & 1, 1);
    // An unknown key stops the list there; the items before it took effect.
    method("DRCSetupOptions", {"InFrameOnly=False, Bogus=1, MaxErrors=9"});
    EXPECT_EQ(g_last_error_code, 136);
    p = make_drc_parameters();
    EXPECT_EQ(p.options & k_drc_opt_inside_frame, 0u);
    // The third item asked for 9, but the list ended at Bogus, so the 7 of the first call remains.
    EXPECT_EQ(p.max_errors, 7);
    g_last_error_code = 0;
    method("DRCSetupOptions", {"MaxErrors=-1"});
    EXPECT_EQ(g_last_error_code, 136);
}

TEST_F(DrcPackageMembers, SetupRulesStoresInItsOrderUpToTheFirstRefusal) {
    DRC_PARAMETERS p = make_drc_parameters();
    // These two options are set beforehand because the rules word must leave them alone. They have
    // to be found again after the call.
    p.options = k_drc_opt_display_histogram | k_drc_opt_same_net;
    store_drc_parameters(p);
    // Rules, TT, TP, PP, PMask, TMask, DOuter, DOther, DPlane, DThermal, Outline, Silk; TMask is
    // refused: PP, TP, TT, DOuter, DOther, DPlane, DThermal and Outline were stored before it.
    method("DRCSetupRules",
           {0xffff, 0.01, 0.02, 0.03, 0.04, -0.05, 0.06, 0.07, 0.08, 0.09, 0.1, 0.11});
    EXPECT_EQ(g_last_error_code, 136);
    p = make_drc_parameters();
    // The call hands in 0xffff, and what is expected from it is 0x03ff | 0x2000 = 0x23ff, joined
    // with the two options that were set before.
    EXPECT_EQ(p.options,
              uint32_t(0x03ff | 0x2000 | k_drc_opt_display_histogram | k_drc_opt_same_net));
    EXPECT_EQ(p.trace_trace, 10000);
    EXPECT_EQ(p.trace_pad, 20000);
    EXPECT_EQ(p.pad_pad, 30000);
    EXPECT_EQ(p.drill_outer, 60000);
    EXPECT_EQ(p.outline, 100000);
    // The test never set this field itself, so it can only check that the offered 0.04, which
    // would be 40000, did not arrive. The same goes for the 0.11 of the silk rule.
    EXPECT_NE(p.pad_mask, 40000) << "after the refused one nothing is stored";
    EXPECT_NE(p.silk_pad, 110000);
}

TEST_F(DrcPackageMembers, PackagesGoOutAndComeBack) {
    add_package(two_pin_package("SOT", 0.5));
    add_package(two_pin_package("QFN", 0.25));
    EXPECT_EQ(method("ExportPackagesKorvath", {"lib.krvpkg"}), true);
    EXPECT_EQ(method("ExportPackagesODB", {"lib.txt"}), true);
    ASSERT_TRUE(std::filesystem::is_regular_file(folder.file("lib.krvpkg")));
    // The store is emptied before each import, so the count of two can only come from the file.
    // ImportPackages is the one reader for both export formats.
    KRV::g_packages.clear();
    EXPECT_EQ(method("ImportPackages", {"lib.krvpkg"}), true);
    ASSERT_EQ(KRV::g_packages.size(), 2u);
    // The order of the store survives the file: QFN was added second and is at index 1 again.
    EXPECT_STREQ(KRV::g_packages.packages[1]->name.GetString(), "QFN");
    KRV::g_packages.clear();
    EXPECT_EQ(method("ImportPackages", {"lib.txt"}), true);
    EXPECT_EQ(KRV::g_packages.size(), 2u);
}

TEST_F(DrcPackageMembers, CamDataOfAPackageMakesThePackageAgain) {
    add_package(two_pin_package("SOT", 0.5));
    // Refusals first: each answers false and changes nothing.
    g_last_error_code = 0;
    // Layer 0 is refused here and layer 256 further down, both with 136.
    EXPECT_EQ(method("CreateCAMDataForPackage", {"SOT", 0, 1.0, 1.0}), false);
    EXPECT_EQ(g_last_error_code, 136);
    EXPECT_EQ(method("CreateCAMDataForPackage", {"nothing", 5, 1.0, 1.0}), false);
    EXPECT_EQ(std::string(g_last_error_text.GetString()), "Cannot find package with name: nothing");
    g_last_error_code = 0;
    EXPECT_EQ(method("CreatePackageFromCAMData", {256, 1.0, 1.0, "X", ""}), false);
    EXPECT_EQ(g_last_error_code, 136);
    EXPECT_EQ(KRV::g_packages.size(), 1u);
    // The package drawn at (1, 1) on layers 5 and up, then read back from them.
    EXPECT_EQ(method("CreateCAMDataForPackage", {"sot", 5, 1.0, 1.0}), true);
    // The lookup ignores case, since "sot" found "SOT", and the package that was drawn becomes the
    // current one.
    EXPECT_EQ(KRV::g_packages.current, 0);
    EXPECT_EQ(method("CreatePackageFromCAMData", {5, 1.0, 1.0, "SOT-again", "P1"}), true);
    ASSERT_EQ(KRV::g_packages.size(), 2u);
    EXPECT_EQ(KRV::g_packages.current, 1);
    // The package read back has its own name, so the comparison is by the number of pins.
    EXPECT_EQ(KRV::g_packages.packages[1]->pins.size(), KRV::g_packages.packages[0]->pins.size());
}

TEST_F(DrcPackageMembers, SelectPinPicksThePadUnderThePinWhereThePackageWasDrawn) {
    // With an empty database there is no drawn package for SelectPin to work on, and it must say
    // so instead of searching.
    clear_database(true, false);
    EXPECT_EQ(method("SelectPin", {"1"}), false);
    EXPECT_EQ(std::string(g_last_error_text.GetString()), "No data for last created package");
    add_package(two_pin_package("CHIP", 100)); // 20 mil pads 100 mil apart
    ASSERT_EQ(method("CreateCAMDataForPackage", {"CHIP", 5, 1.0, 1.0}), true);
    const int pins = KRV::g_packages.last_cam_layer;
    // The drawing started at layer 5, but the pads are on layer 6. SelectPin searches this layer,
    // as its last error text shows.
    ASSERT_EQ(pins, 6);
    // The count is taken after the drawing, because the drawing already leaves pin 1 selected. The
    // check below is therefore on the difference, not on a total of one.
    const int before = ELEMENT_TABLES[1].layers[pins].count_elements();
    EXPECT_EQ(method("SelectPin", {"9"}), false);
    EXPECT_EQ(std::string(g_last_error_text.GetString()), "Did not find pin \"9\"");
    EXPECT_EQ(method("SelectPin", {"2"}), true);
    EXPECT_EQ(ELEMENT_TABLES[1].layers[pins].count_elements(), before + 1)
        << "only the pad under pin 2, away from the origin where the package was drawn";
    // Pin 1 was selected when the package was drawn: no unselected group is left there.
    EXPECT_EQ(method("SelectPin", {"1"}), false);
    EXPECT_EQ(std::string(g_last_error_text.GetString()), "No visible data in layer 6");
}

TEST_F(DrcPackageMembers, ImportReadsOnlyARegularFile) {
    // Opening a pipe for reading blocks until a writer appears, so a member that opened it would
    // hang the test here instead of failing it.
    ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0600), 0);
    EXPECT_EQ(method("ImportPackages", {"pipe"}), false) << "a pipe is never opened";
    EXPECT_EQ(method("ImportPackages", {"missing.krvpkg"}), false);
    folder.write("broken.krvpkg", "not a package file");
    EXPECT_EQ(method("ImportPackages", {"broken.krvpkg"}), false)
        << "a file that cannot be read answers false";
    // An export onto the name of a directory must answer false and leave the directory in place.
    std::filesystem::create_directory(folder.file("dir"));
    EXPECT_EQ(method("ExportPackagesKorvath", {"dir"}), false);
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("dir")));
}

} // namespace
