// The Favorites bar's buttons without a window: the default button, the capacity when the
// profile holds more, a path that is already on a button, the text that is the button's own
// number, Remove All, and a profile left alone when nothing was edited.
#include "app/CustomBarButtons.h"

#include "support/foundation_test_folder.h"

#include "app/app_environment.h"
#include "foundation/paths.h"
#include "platform/CRegistry.h"
#include "platform/settings_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr const char* k_section = "Software\\Test\\Quillon\\Persistance\\CustomBar2";

// The settings folder is a global. Pointing it at the scratch folder gives each test its own
// profile, and TearDown empties it again so that no later code uses a deleted folder.
class CustomBarButtonsTest : public ::testing::Test {
protected:
    void SetUp() override { g_cfg_folder = folder.path().c_str(); }
    void TearDown() override { g_cfg_folder.Empty(); }
    TestFolder folder;
};

TEST_F(CustomBarButtonsTest, AnEmptyBarGetsTheDefaultButton) {
    CustomBarButtons bar(k_section, 31);
    bar.load();
    bar.add_default_buttons();
    ASSERT_EQ(bar.size(), 1);
    EXPECT_EQ(bar.command(0).str(), "View | Visibility | Visibility and Display");
    // Without a text of its own, a button shows its number, counted from 1 although the index
    // starts at 0.
    EXPECT_EQ(bar.display_text(0).str(), "1");
    EXPECT_EQ(bar.tip_text(0).str(), "Visibility and Display (Alt+1)");
    // Adding the default button does not count as an edit. Saving then succeeds without writing,
    // which the missing NumButtons value confirms.
    EXPECT_FALSE(bar.modified());
    EXPECT_TRUE(bar.save_if_modified());
    uint32_t n = 0;
    EXPECT_FALSE(CRegistry().GetDword(k_section, "NumButtons", n))
        << "nothing edited, nothing written";
}

// The default button's picture ships in the program folder's Bitmaps: it is copied to the data
// folder's Bitmaps, where the bar reads pictures, unless a picture of that name is there.
TEST_F(CustomBarButtonsTest, TheDefaultButtonsShippedPictureIsCopiedToTheDataFolder) {
    namespace fs = std::filesystem;
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied at once, because the setenv below may invalidate the pointer that getenv returned.
    const std::string saved_text = saved ? saved : "";
    ASSERT_EQ(setenv("XDG_DATA_HOME", folder.file("data").c_str(), 1), 0);
    const fs::path shipped_folder = fs::path(program_folder().str()) / "Bitmaps";
    const fs::path shipped = shipped_folder / "Visibility and Display.bmp";
    // Must come before the cleanup object exists, since its destructor deletes this file. A
    // picture that was already there therefore fails the test and is not removed.
    ASSERT_FALSE(fs::exists(shipped)) << "a picture beside the test program";
    fs::create_directories(shipped_folder);
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the bar copies it.
    std::ofstream(shipped, std::ios::binary) << "BM shipped";
    // The destructor also runs when an ASSERT leaves the test early. had tells a variable that was
    // not set from one that was set but empty, so that the first is unset again and the second
    // gets its empty value back.
    struct CLEANUP {
        fs::path file;
        std::string saved;
        bool had;
        ~CLEANUP() {
            std::error_code ec;
            fs::remove(file, ec);
            fs::remove(file.parent_path(), ec); // only when empty
            if (had)
                setenv("XDG_DATA_HOME", saved.c_str(), 1);
            else
                unsetenv("XDG_DATA_HOME");
        }
    } cleanup{shipped, saved_text, saved != nullptr};

    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    CustomBarButtons bar(k_section, 31);
    bar.load();
    bar.add_default_buttons();
    const std::string copy = bar.bitmap_path(0).str();
    EXPECT_EQ(copy, application_data_folder().str() + "Bitmaps/Visibility and Display.bmp");
    EXPECT_EQ(read(copy), "BM shipped");

    // A picture of the user's own stays.
    std::ofstream(copy, std::ios::binary | std::ios::trunc) << "BM own";
    // A second bar goes through the same steps with the copy already in place and must not
    // overwrite it.
    CustomBarButtons again(k_section, 31);
    again.load();
    again.add_default_buttons();
    EXPECT_EQ(read(copy), "BM own");
}

TEST_F(CustomBarButtonsTest, OnlyTheCapacityIsLoadedAndWrittenBack) {
    CRegistry registry;
    ASSERT_TRUE(registry.SetDword(k_section, "NumButtons", 40));
    for (int k = 1; k <= 40; ++k)
        ASSERT_TRUE(registry.SetString(k_section, std::to_string(k).c_str(),
                                       ("View | Item " + std::to_string(k)).c_str()));
    // Keys in the profile count from 1, so "3Text" belongs to the button at index 2.
    ASSERT_TRUE(registry.SetString(k_section, "3Text", "Three"));
    CustomBarButtons bar(k_section, 31);
    bar.load();
    ASSERT_EQ(bar.size(), 31);
    EXPECT_EQ(bar.display_text(2).str(), "Three");
    EXPECT_EQ(bar.tip_text(9).str(), "Item 10") << "no Alt key from the tenth button on";
    CString message;
    EXPECT_FALSE(bar.add("View | New", message)) << "the bar is full";
    // Index 30 is the last of the 31 loaded buttons. Removing it leaves 30 and marks the bar as
    // modified, without which save_if_modified would write nothing.
    bar.remove(30);
    ASSERT_TRUE(bar.save_if_modified());
    uint32_t n = 0;
    ASSERT_TRUE(registry.GetDword(k_section, "NumButtons", n));
    EXPECT_EQ(n, 30u);
    CString text;
    // Saving drops the old values, or keys left over from the 40 stored buttons would still be
    // found.
    EXPECT_FALSE(registry.GetString(k_section, "31", text)) << "the key was written afresh";
    EXPECT_FALSE(registry.GetString(k_section, "1Text", text)) << "empty texts are not written";
    ASSERT_TRUE(registry.GetString(k_section, "3Text", text));
    EXPECT_EQ(text.str(), "Three");
}

TEST_F(CustomBarButtonsTest, EditsAnswerTheirTexts) {
    CustomBarButtons bar(k_section, 31);
    bar.add_default_buttons();
    CString message;
    ASSERT_TRUE(bar.add("View | Zoom | To Show All", message));
    EXPECT_EQ(message.str(), "Added button #2:\n\"View | Zoom | To Show All\"");
    // Menu paths are compared without regard to case, and the message gives the number of the
    // button that already has the path.
    EXPECT_FALSE(bar.add("view | zoom | to show all", message));
    EXPECT_EQ(message.str(), "\"view | zoom | to show all\"\nis already mapped to button #2");
    EXPECT_FALSE(bar.change(0, "View | Zoom | To Show All", message)) << "also for Change";
    bar.change_text(1, "All");
    EXPECT_EQ(bar.display_text(1).str(), "All");
    // The button at index 1 is number 2, so the text "2" says nothing new and is stored as empty.
    bar.change_text(1, "2");
    EXPECT_TRUE(bar.text(1).IsEmpty()) << "its own number clears the text";
    ASSERT_TRUE(bar.change(1, "Go | Frame Corner", message));
    EXPECT_EQ(message.str(), "Button #2 changed to:\n\"Go | Frame Corner\"");
    // The bar does not stay empty, as the default button comes back. Unlike the default on a new
    // bar, this counts as an edit, so it will be saved.
    bar.remove_all();
    ASSERT_EQ(bar.size(), 1);
    EXPECT_EQ(bar.command(0).str(), "View | Visibility | Visibility and Display");
    EXPECT_TRUE(bar.modified());
}

TEST(CleanedMenuText, DropsKeysTrailingDotsAndMnemonics) {
    EXPECT_EQ(cleaned_menu_text("&Visibility and Display...").str(), "Visibility and Display");
    // The tab and the key name after it are cut off, and the "&" that marks the mnemonic goes too.
    EXPECT_EQ(cleaned_menu_text("Zoom &Up\tPgUp").str(), "Zoom Up");
    EXPECT_EQ(cleaned_menu_text("...").str(), "");
    // Takes the part after the last "|" and trims the spaces around it.
    EXPECT_EQ(menu_path_last_item(" Setup |  Units ").str(), "Units");
}

} // namespace
