// ODB++ component records: mirror by the layer folder's name, clockwise rotations, units,
// properties and part numbers, and package indexes read through the import's map.
#include "components/ComponentInfo.h"
#include "components/PackageStore.h"
#include "components/odb_components.h"
#include "foundation/IErrorMessages.h"
#include "foundation/units.h"
#include "support/components_packages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

using namespace components_test;

namespace {

// Writes short component texts into a temporary folder, reads them with read_odb_components and
// checks the parts handed to its callback. Packages sit in the global KRV::g_packages, cleared
// before and after each test, so a package's index follows from the order of the add_package
// calls. RECORDED stands in for the message sink and keeps keys and unexpanded format strings,
// which lets the test compare and count them.
class RECORDED : public KRV::IErrorMessages {
public:
    bool Warning(const char* key, bool, const char*, ...) override {
        warnings.push_back(key);
        return true;
    }
    void Error(const char* format, ...) override { errors.push_back(format); }
    std::vector<std::string> warnings, errors;
};

class OdbComponentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        KRV::g_packages.clear();
        // The process id keeps test runs going on at the same time out of each other's folder.
        dir_ = std::filesystem::temp_directory_path() / ("odbcmp_" + std::to_string(getpid()));
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        KRV::g_packages.clear();
    }
    // The layer name becomes the folder, because the reader takes the side of the board from it.
    std::vector<std::unique_ptr<KRV::ComponentInfo>> read(const std::string& layer,
                                                          const std::string& text,
                                                          const std::map<int, uint32_t>& map) {
        const auto folder = dir_ / layer;
        std::filesystem::create_directories(folder);
        // Binary keeps the \r\n and the byte E9 as given. The temporary stream closes at the end
        // of this statement, so the file is complete before it is read.
        std::ofstream(folder / "components", std::ios::binary) << text;
        std::vector<std::unique_ptr<KRV::ComponentInfo>> out;
        KRV::read_odb_components((folder / "components").string().c_str(),
                                 [&](KRV::ComponentInfo* c) { out.emplace_back(c); }, map,
                                 messages);
        return out;
    }
    std::filesystem::path dir_;
    RECORDED messages;
};

TEST_F(OdbComponentsTest, RecordsMirrorTurnAndProperties) {
    add_package(two_pin_package("A", 10));
    add_package(two_pin_package("B", 10));
    // Crossed on purpose: file number 0 is package 1 and number 5 is package 0, so using the
    // file's numbers directly would fail.
    const std::map<int, uint32_t> map{{0, 1}, {5, 0}};
    const std::string text = "PRP IGNORED 'x'\n"
                             "UNITS=mm\n"
                             "CMP 0 1 2 90 N R1\n"
                             "PRP PART_NO 'RC0805'\r\n"
                             "PRP VALUE \"10k\"\n"
                             "TOP 0 1 1 0 N 1 1 A\n"
                             "CMP 5 0 0 0 M U\xE9\n"
                             "UNITS=MM\n"
                             "CMP 7 1 0 -90 N X1\n";
    // The folder of a bottom layer mirrors; "bot" elsewhere in the path does not.
    for (const char* layer : {"robot/comp_+_top", "comp_+_bot"}) {
        SCOPED_TRACE(layer);
        const bool bottom = std::string(layer) == "comp_+_bot";
        // Both passes share one recorder, so the warnings start afresh for each.
        messages.warnings.clear();
        const auto parts = read(layer, text, map);
        ASSERT_EQ(parts.size(), 3u);
        EXPECT_EQ(parts[0]->packageId, 1u); // through the map
        EXPECT_EQ(parts[0]->center, lPOINT(round_to_int(db_units_per(0)),
                                           round_to_int(2 * db_units_per(0)))); // mm in lower case keeps inches
        // Clockwise 90 in the file is 360 - 90 = 270 counter-clockwise; likewise -90 becomes 90.
        EXPECT_EQ(parts[0]->ccwDegrees, 270);
        EXPECT_EQ(parts[0]->mirrorX, bottom);
        EXPECT_EQ(parts[0]->properties, "VALUE=10k");
        EXPECT_EQ(parts[0]->refDesignator, "R1");
        EXPECT_EQ(parts[1]->packageId, 0u);
        // The record's M and the bottom folder cancel out: M mirrors on top, and on the bottom it
        // gives an unmirrored part.
        EXPECT_EQ(parts[1]->mirrorX, !bottom);
        EXPECT_EQ(parts[1]->refDesignator, "U?");
        // Index 7 is not in the map: the default footprint, with one warning.
        EXPECT_EQ(KRV::g_packages.packages[parts[2]->packageId]->name, "Default footprint");
        EXPECT_EQ(parts[2]->center, lPOINT(round_to_int(db_units_per(3)), 0));
        EXPECT_EQ(parts[2]->ccwDegrees, 90);
        EXPECT_EQ(messages.warnings, std::vector<std::string>{"Unknown package ID"});
    }
    // PART_NO goes to the part's package, not into its properties.
    EXPECT_EQ(KRV::g_packages.packages[1]->manufacturerPartNumber, "RC0805");
    EXPECT_EQ(KRV::g_packages.size(), 3u); // one default package for both files
    // Errors: too few fields; a file that cannot be read.
    EXPECT_THROW(read("x", "CMP 0 1 2\n", map), std::runtime_error);
    // Called directly because read() would create the folder. An unreadable file is reported
    // through Error, whereas a short record throws.
    KRV::read_odb_components((dir_ / "none" / "components").string().c_str(),
                             [](KRV::ComponentInfo* c) { delete c; }, map, messages);
    EXPECT_EQ(messages.errors.size(), 1u);
}

} // namespace
