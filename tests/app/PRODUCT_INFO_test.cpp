/*
 * Checks version parsing and ordering, the running program's product record with its registry key
 * texts, and the helpers for file access, data folder and GUID text. The environment tests use
 * real files and the process's own environment, so the folder test puts its variable back before
 * it ends.
 */
#include "app/PRODUCT_INFO.h"
#include "app/app_environment.h"

#include "support/foundation_test_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace {

struct VersionCase {
    const char* text;
    uint32_t major, minor, build;
};

TEST(VersionNumber, ParsesWithinBounds) {
    // Major and minor have different bounds: 100 as major gives 0 while the other fields still
    // parse, but 100 as minor is kept. Absent fields read as 0.
    const VersionCase cases[] = {
        {"3.2.1", 3, 2, 1},   {" 3.2.1.0 ", 3, 2, 1}, {"7", 7, 0, 0},         {"7.5", 7, 5, 0},
        {"100.1.1", 0, 1, 1}, {"0.1.0", 0, 1, 0},     {"5.100.0", 0, 100, 0}, {"", 0, 0, 0},
    };
    for (const VersionCase& c : cases) {
        VERSION_NUMBER v;
        v.parse(c.text);
        EXPECT_EQ(v.major, c.major) << c.text;
        EXPECT_EQ(v.minor, c.minor) << c.text;
        EXPECT_EQ(v.build, c.build) << c.text;
    }
}

TEST(VersionNumber, ComparesFieldByField) {
    VERSION_NUMBER a, b;
    a.parse("3.2.1");
    // Fields compare as numbers, so 2 is below 10, although as plain text "3.10.0" would sort
    // before "3.2.1".
    b.parse("3.10.0");
    EXPECT_EQ(a.compare(b), -1);
    EXPECT_EQ(b.compare(a), 1);
    EXPECT_TRUE(a.is_older_than(b));
    EXPECT_EQ(a.compare(a), 0);
    EXPECT_STREQ(a.text(), "3.2.1");
}

TEST(ProductInfo, RunningProgramAndRegistryKeys) {
    const PRODUCT_INFO product;
    EXPECT_STREQ(product.title, "Quillon");
    EXPECT_STREQ(product.exe_base_name, "quillon");
    EXPECT_EQ(product.product_code, 10);
    EXPECT_STREQ(product.registry_key(), "Software\\Korvath\\Quillon");
    EXPECT_STREQ(product.company_subkey("Bars"), "Software\\Korvath\\Bars");
    PRODUCT_INFO other = product;
    EXPECT_FALSE(other.fill_from_table("No Such Product"));
    EXPECT_TRUE(other.fill_from_table("QUILLON"));
    CString expected = "Quillon V" + product.version.text();
    EXPECT_STREQ(product_version_text(product), expected);
}

TEST(Environment, AccessRights) {
    TestFolder folder;
    const std::string absent = folder.file("new.txt");
    // A name not yet there in a writable folder gives 4, an existing file 7, and a path whose
    // folder is missing 0.
    EXPECT_EQ(access_rights(absent.c_str()), 4);
    EXPECT_FALSE(std::filesystem::exists(absent)) << "the probe file must be removed again";
    folder.write("there.txt", "x");
    EXPECT_EQ(access_rights(folder.file("there.txt").c_str()), 7);
    EXPECT_EQ(access_rights(folder.file("no/such/place.txt").c_str()), 0);
}

TEST(Environment, FoldersFollowTheXdgVariables) {
    TestFolder folder;
    const std::string data = folder.file("data");
    const char* old = std::getenv("XDG_DATA_HOME");
    // The pointer from getenv may go stale once setenv runs, so the value is copied first; later
    // old only tells whether the variable was set.
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    EXPECT_EQ(std::string(application_data_folder()), data + "/Korvath/Quillon/");
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    const CString guid = new_guid_text();
    // 32 hex digits, 4 hyphens and 2 braces make 38.
    ASSERT_EQ(guid.GetLength(), 38);
    EXPECT_EQ(guid[0], '{');
    EXPECT_NE(new_guid_text(), guid);
}

} // namespace
