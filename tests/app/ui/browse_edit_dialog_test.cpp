// The "File" dialog (one file name with Browse and, when asked for, Edit) on its own and from its
// caller, the Library page of Special Modules > Convert Drawn Pads > Conversion Library: the
// page's File buttons open it empty and without Edit; Browse fills in the chosen file; OK writes
// the text without its trailing blanks into every selected entry (a file of the shape folder by
// its name); Cancel changes nothing; with no row selected the dialog does not open. Dialogs are
// captured under build/tests/dialog_captures.
#include "real_app_env.h"

#include "app/dialogs/CBrowseEdit.h"
#include "app/dialogs/CPropertySheet.h"
#include "app/draw_to_flash_commands.h"
#include "chosen_file_driver.h"
#include "dialog_capture.h"
#include "fabrication/single_shape.h"
#include "fabrication/ui/CDToFSheet.h"
#include "foundation/programs.h"

#include "support/foundation_test_folder.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class BrowseEditDialogTest : public RealAppEnv {};

TEST_F(BrowseEditDialogTest, BrowseFillsTheTextAndOkWritesItWithoutTrailingBlanks) {
    start({});
    ASSERT_FALSE(HasFatalFailure());
    const std::string chosen = folder.file("picked file.txt");
    std::ofstream(chosen) << "x\n";
    CString target = "start.txt";
    CBrowseEdit dialog("Pick One", target, "Text files (*.txt);;All Files (*)", false);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Pick One");
    EXPECT_EQ(dialog.text_edit()->text().toStdString(), "start.txt");
    EXPECT_EQ(dialog.edit_button(), nullptr);
    EXPECT_EQ(dialog.findChild<QPushButton*>("control1347"), nullptr);
    // Cancel in the file dialog keeps the text.
    g_modal_driver = [](QDialog& d) { d.reject(); };
    dialog.browse_button()->click();
    EXPECT_EQ(dialog.text_edit()->text().toStdString(), "start.txt");
    int shown = 0;
    g_modal_driver = [&](QDialog& d) {
        ++shown;
        choose_file(d, chosen);
    };
    dialog.browse_button()->click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(dialog.text_edit()->text().toStdString(), chosen);
    dialog.text_edit()->setText(QString::fromStdString(chosen) + "  \t ");
    capture(dialog, "browse_edit_file");
    g_modal_driver = [](QDialog& d) { d.accept(); };
    EXPECT_EQ(dialog.DoModal(), 1);
    g_modal_driver = nullptr;
    EXPECT_EQ(std::string(target.GetString()), chosen);

    // Cancel leaves the caller's string alone; no title gives "File".
    CString kept = "kept.txt";
    CBrowseEdit other(nullptr, kept, nullptr, false);
    EXPECT_EQ(other.windowTitle().toStdString(), "File");
    other.text_edit()->setText("changed.txt");
    g_modal_driver = [](QDialog& d) { d.reject(); };
    EXPECT_EQ(other.DoModal(), 0);
    g_modal_driver = nullptr;
    EXPECT_EQ(std::string(kept.GetString()), "kept.txt");
}

// Edit hands the named file to the text editor (no program registered for "TXTFILE": the
// desktop's opener) as one argument.
TEST_F(BrowseEditDialogTest, EditOpensTheNamedFileAsOneArgument) {
    start({});
    ASSERT_FALSE(HasFatalFailure());
    const std::string file = folder.file("notes; it's.txt");
    std::ofstream(file) << "notes\n";
    const std::string log = folder.file("opened.txt");
    const std::string opener = folder.file("opener.sh");
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$0.log\"\nmv \"$0.log\" '"
                          << log << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
    const CString saved = g_desktop_opener;
    g_desktop_opener = opener.c_str();
    CString target = (file + " ").c_str();
    CBrowseEdit dialog(nullptr, target, nullptr, true);
    ASSERT_NE(dialog.edit_button(), nullptr);
    EXPECT_EQ(dialog.edit_button()->text().toStdString(), "&Edit");
    capture(dialog, "browse_edit_file_with_edit");
    dialog.edit_button()->click();
    g_desktop_opener = saved;
    for (int i = 0; i < 100 && !fs::exists(log); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(fs::exists(log)) << "the opener was not started";
    EXPECT_EQ(read_whole_file(log), "1\n" + file + "\n");
}

// The Library page of the Conversion Library sheet, reached from its menu item.
TEST_F(BrowseEditDialogTest, LibraryFileButtonsSetTheSelectedEntriesFromTheFileDialog) {
    start({});
    ASSERT_FALSE(HasFatalFailure());
    g_shape_library.clear();
    const std::string in_folder = std::string(shape_file_folder().GetString()) + "/model.gbr";
    std::ofstream(in_folder) << "G04 model*\nM02*\n";
    const std::string elsewhere = folder.file("other shape.gbr");
    std::ofstream(elsewhere) << "G04 other*\nM02*\n";
    int browse_dialogs = 0, file_dialogs = 0;
    g_modal_driver = [&](QDialog& dialog) {
        auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
        CDToFShapesPage* library = nullptr;
        for (int i = 0; i < sheet.page_count(); ++i)
            if (auto* p = dynamic_cast<CDToFShapesPage*>(sheet.page(i))) {
                sheet.set_active_page(i);
                library = p;
            }
        ASSERT_NE(library, nullptr);
        QTreeWidget* list = library->list();
        for (int i = 0; i < 3; ++i)
            library->list()->on_command(CDtofShapesList::k_cmd_add);
        ASSERT_EQ(g_shape_library.size(), 3u);
        QPushButton* old_file = library->findChild<QPushButton*>("control1516");
        QPushButton* new_file = library->findChild<QPushButton*>("control1518");
        ASSERT_NE(old_file, nullptr);
        ASSERT_NE(new_file, nullptr);

        // No row selected: error 87, no dialog.
        list->clearSelection();
        g_last_error_code = 0;
        g_modal_driver = [&](QDialog&) { ++file_dialogs; };
        old_file->click();
        EXPECT_EQ(g_last_error_code, 87);
        EXPECT_EQ(file_dialogs, 0);

        // Rows 0 and 2: Browse picks a file of the shape folder, kept by its name.
        list->topLevelItem(0)->setSelected(true);
        list->topLevelItem(2)->setSelected(true);
        g_modal_driver = [&](QDialog& d) {
            auto* edit = dynamic_cast<CBrowseEdit*>(&d);
            ASSERT_NE(edit, nullptr);
            ++browse_dialogs;
            EXPECT_EQ(edit->windowTitle().toStdString(), "File");
            EXPECT_TRUE(edit->text_edit()->text().isEmpty());
            EXPECT_EQ(edit->edit_button(), nullptr);
            g_modal_driver = [&](QDialog& f) {
                ++file_dialogs;
                // An empty text starts in the shape folder.
                std::error_code ec;
                EXPECT_TRUE(fs::equivalent(
                    dynamic_cast<QFileDialog&>(f).directory().absolutePath().toStdString(),
                    shape_file_folder().GetString(), ec));
                choose_file(f, in_folder);
            };
            edit->browse_button()->click();
            capture(*edit, "library_file_dialog");
            edit->accept();
        };
        old_file->click();
        EXPECT_EQ(g_shape_library[0].old_shape, CString("model.gbr"));
        EXPECT_EQ(g_shape_library[1].old_shape, CString("?"));
        EXPECT_EQ(g_shape_library[2].old_shape, CString("model.gbr"));
        EXPECT_EQ(list->topLevelItem(2)->text(0).toStdString(), "model.gbr");

        // Row 1, new shape: a file elsewhere keeps its path; typed blanks at the end go.
        list->clearSelection();
        list->topLevelItem(1)->setSelected(true);
        g_modal_driver = [&](QDialog& d) {
            auto* edit = dynamic_cast<CBrowseEdit*>(&d);
            ASSERT_NE(edit, nullptr);
            ++browse_dialogs;
            edit->text_edit()->setText(QString::fromStdString(elsewhere) + "   ");
            edit->accept();
        };
        new_file->click();
        EXPECT_EQ(std::string(g_shape_library[1].new_shape.GetString()), elsewhere);

        // Cancel changes nothing.
        g_modal_driver = [&](QDialog& d) {
            ++browse_dialogs;
            static_cast<CBrowseEdit&>(d).text_edit()->setText("ignored.gbr");
            d.reject();
        };
        new_file->click();
        EXPECT_EQ(std::string(g_shape_library[1].new_shape.GetString()), elsewhere);
        // The sheet is closed with Cancel: the library keeps the page's edits.
        sheet.reject();
    };
    run_menu_item(k_cmd_drawn_pads_library);
    g_modal_driver = nullptr;
    EXPECT_EQ(browse_dialogs, 3);
    EXPECT_EQ(file_dialogs, 1);
    ASSERT_EQ(g_shape_library.size(), 3u);
    EXPECT_EQ(g_shape_library[0].old_shape, CString("model.gbr"));
    g_shape_library.clear();
}

} // namespace
