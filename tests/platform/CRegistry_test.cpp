/*
 * Checks that values set through CRegistry and the free registry functions are kept in a text
 * file, registry.reg, in the folder g_cfg_folder names. The fixture points that global at a folder
 * of its own for each test and empties it afterwards, so tests do not see each other's values. To
 * prove that a value comes from the file, a test switches the folder away, reads once there and
 * switches back. The other cases cover mismatched types and sizes, deletion, the enumeration
 * callbacks and a partly unreadable file.
 */
#include "platform/CRegistry.h"
#include "platform/settings_folder.h"
#include "support/foundation_test_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { g_cfg_folder = folder_.path().c_str(); }
    // Runs before folder_ is destroyed, so the global stops naming the folder first.
    void TearDown() override { g_cfg_folder.Empty(); }
    TestFolder folder_;
};

TEST_F(RegistryTest, TypedValuesRoundTripThroughTheStoreFile) {
    CRegistry reg(HKEY_CURRENT_USER);
    // Zero and bytes above 127 show that the data is not treated as text on the way.
    const uint8_t blob[5] = {1, 2, 0, 254, 255};
    ASSERT_TRUE(reg.SetDword("Software\\Brantley\\Quillon\\Settings", "Count", 42));
    // A quote, a backslash and a line break are the characters that would break a quoted value on
    // one line if stored unescaped.
    ASSERT_TRUE(reg.SetString("Software\\Brantley\\Quillon\\Settings", "Name",
                              "a \"quoted\" \\ text\nline 2"));
    ASSERT_TRUE(reg.SetBinary("Software\\Brantley\\Quillon\\Settings", "Blob", blob, 5));
    // Forward slashes reach the same key as backslashes, and a null name means the key's default
    // value; both are read back below with a backslash path.
    ASSERT_TRUE(reg.SetString("Software/Brantley/Quillon/Settings", nullptr, "default"));
    ASSERT_TRUE(reg.SetString("Software\\Brantley\\Quillon\\Settings", "Scale", "2.5"));
    EXPECT_TRUE(std::filesystem::exists(folder_.file("registry.reg")));

    // A fresh look at the file (another settings folder in between forces a reload).
    g_cfg_folder = (folder_.path() / "elsewhere").c_str();
    uint32_t n = 0;
    // The failure shows that the values are not answered from memory, and this read makes the
    // folder switch take effect before the folder is set back.
    EXPECT_FALSE(reg.GetDword("Software\\Brantley\\Quillon\\Settings", "Count", n));
    g_cfg_folder = folder_.path().c_str();

    // Key and value names are found whatever their case.
    EXPECT_TRUE(reg.GetDword("software\\brantley\\quillon\\settings", "COUNT", n));
    EXPECT_EQ(n, 42u);
    CString text;
    EXPECT_TRUE(reg.GetString("Software\\Brantley\\Quillon\\Settings", "Name", text));
    EXPECT_EQ(std::string(text), "a \"quoted\" \\ text\nline 2");
    uint8_t back[5] = {};
    EXPECT_TRUE(reg.GetBinary("Software\\Brantley\\Quillon\\Settings", "Blob", back, 5));
    EXPECT_EQ(std::memcmp(back, blob, 5), 0);
    EXPECT_EQ(std::string(read_registry_string(
                  HKEY_CURRENT_USER, "Software\\Brantley\\Quillon\\Settings", nullptr, text)),
              "default");
    double scale = 0;
    // Stored as the string "2.5" and converted on reading.
    EXPECT_TRUE(reg.GetDouble("Software\\Brantley\\Quillon\\Settings", "Scale", scale));
    EXPECT_EQ(scale, 2.5);
}

TEST_F(RegistryTest, TypeAndSizeMismatchesFail) {
    CRegistry reg(HKEY_CURRENT_USER);
    reg.SetString("K", "Text", "12");
    reg.SetBinary("K", "Four", "abcd", 4);
    uint32_t n = 7;
    EXPECT_FALSE(reg.GetDword("K", "Text", n));
    // A failed read leaves the caller's variable as it was.
    EXPECT_EQ(n, 7u);
    char buf[5];
    // The size must match exactly: asking for 5 or 3 bytes of a 4-byte value fails.
    EXPECT_FALSE(reg.GetBinary("K", "Four", buf, 5));
    EXPECT_FALSE(reg.GetBinary("K", "Four", buf, 3));
    EXPECT_TRUE(reg.GetBinary("K", "Four", buf, 4));
    EXPECT_EQ(read_registry_dword(HKEY_CURRENT_USER, "K", "Missing"), 0x7FFFFFFFu);
    // "Four" has the size of a dword but is binary, so the type decides. Wrong type and missing
    // value give the same 0x7FFFFFFF.
    EXPECT_EQ(read_registry_dword(HKEY_CURRENT_USER, "K", "Four"), 0x7FFFFFFFu);
    EXPECT_TRUE(write_registry_dword(HKEY_CURRENT_USER, "K", "D", 5));
    EXPECT_EQ(read_registry_dword(HKEY_CURRENT_USER, "K", "D"), 5u);
    // The roots are separate.
    EXPECT_EQ(read_registry_dword(HKEY_CLASSES_ROOT, "K", "D"), 0x7FFFFFFFu);
    EXPECT_FALSE(reg.Connect("remote-host", HKEY_LOCAL_MACHINE));
    // The refused connection leaves the object on its former root.
    EXPECT_EQ(reg.root(), HKEY_CURRENT_USER);
}

TEST_F(RegistryTest, DeleteRemovesAWholeTree) {
    CRegistry reg(HKEY_CURRENT_USER);
    reg.SetDword("A\\B\\C", "x", 1);
    reg.SetDword("A\\B\\D\\E", "y", 2);
    reg.SetDword("A\\Keep", "z", 3);
    uint32_t subkeys, values;
    EXPECT_TRUE(reg.GetKeyCounts("A\\B", subkeys, values));
    // Only direct children count: C and D make 2, while E below D is left out. The values sit in
    // the subkeys, so B itself has 0.
    EXPECT_EQ(subkeys, 2u);
    EXPECT_EQ(values, 0u);
    // A null name deletes the key with everything below it; with a name, as further down, only
    // that value goes, and a second try returns false.
    EXPECT_TRUE(reg.Delete("A\\B", nullptr));
    EXPECT_FALSE(reg.GetKeyCounts("A\\B", subkeys, values));
    EXPECT_EQ(read_registry_dword(HKEY_CURRENT_USER, "A\\B\\D\\E", "y"), 0x7FFFFFFFu);
    EXPECT_EQ(read_registry_dword(HKEY_CURRENT_USER, "A\\Keep", "z"), 3u);
    EXPECT_TRUE(reg.Delete("A\\Keep", "z"));
    EXPECT_FALSE(reg.Delete("A\\Keep", "z"));
}

class Collector : public CRegistry {
public:
    using CRegistry::CRegistry;
    bool OnValue(const char* key, const char* name, const REGISTRY_VALUE&, void*) override {
        seen.push_back(std::string(key) + "|" + name);
        // Key entries count towards stop_after too, but only a value can stop the walk, since
        // OnKey returns true.
        return seen.size() < stop_after;
    }
    bool OnKey(const char* name, void*) override {
        seen.push_back(std::string("key ") + name);
        return true;
    }
    std::vector<std::string> seen;
    size_t stop_after = 100;
};

TEST_F(RegistryTest, EnumerateVisitsValuesAndSubkeysDepthFirst) {
    CRegistry reg(HKEY_CURRENT_USER);
    reg.SetDword("Bars", "a", 1);
    reg.SetDword("Bars\\One", "b", 2);
    reg.SetDword("Bars\\Two", "c", 3);
    Collector c(HKEY_CURRENT_USER);
    EXPECT_TRUE(c.Enumerate("Bars", 3, nullptr));
    // A key's own values come before its subkeys, and One is finished before Two is announced.
    // OnValue gets the path from "Bars" on, OnKey just the last name.
    EXPECT_EQ(c.seen, (std::vector<std::string>{"Bars|a", "key One", "Bars\\One|b", "key Two",
                                                "Bars\\Two|c"}));
    Collector stop(HKEY_CURRENT_USER);
    stop.stop_after = 2;
    // The second entry makes 2 < 2 false in OnValue; the walk ends there and Enumerate returns
    // that false.
    EXPECT_FALSE(stop.Enumerate("Bars", 1, nullptr));
    EXPECT_EQ(stop.seen.size(), 2u);
}

TEST_F(RegistryTest, DamagedStoreKeepsWhatParses) {
    std::ofstream(folder_.file("registry.reg"))
        << "junk\n[HKEY_CURRENT_USER\\X]\n\"good\"=dword:0000000a\n\"bad\"=dword:zz\n"
           "\"half\"=hex:01,0\n\"unterminated=\"x\n\"t\"=hex(2):41,00\n";
    g_cfg_folder = (folder_.path() / "other").c_str(); // forces a reload on return
    CRegistry reg(HKEY_CURRENT_USER);
    uint32_t n;
    // The result is not used; the read makes the other folder current, so that the next one loads
    // the damaged file.
    reg.GetDword("X", "good", n);
    g_cfg_folder = folder_.path().c_str();
    EXPECT_EQ(read_registry_dword(HKEY_CURRENT_USER, "X", "good"), 10u);
    REGISTRY_VALUE v;
    EXPECT_FALSE(reg.QueryValue("X", "bad", v));
    EXPECT_TRUE(reg.QueryValue("X", "half", v));
    // "01,0" gives two bytes: a last byte of a single digit still counts, whereas "zz" above drops
    // its whole value.
    EXPECT_EQ(v.size(), 2u);
    CString text;
    EXPECT_TRUE(reg.GetString("X", "t", text)); // REG_EXPAND_SZ
    // The bytes 41,00 are "A" and its terminator, which does not become part of the text.
    EXPECT_EQ(std::string(text), "A");
    EXPECT_TRUE(user_registry_key_error("Software\\New").IsEmpty());
}

} // namespace
