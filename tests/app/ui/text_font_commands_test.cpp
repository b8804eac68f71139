// The text commands through the program's menus: Setup > Custom Font shows the custom font as
// glyph layers and writes them back as the user's font; on a real board, Select > Special >
// Text... selects the text blocks whose whole text matches (an invalid expression is refused
// with a message), Edit > Edit Selection > Text > Ungroup replaces them with their strokes, and
// Edit > Undo gives the blocks back as they were. Change... with blocks of two fonts shows
// "<Several>", keeps each block's font when left so, and with Grouped cleared leaves strokes.
// Insert > Text asks its text in "Add Text" and puts it where the view is clicked.
#include "job_elements.h"
#include "real_app_env.h"
#include "view_mouse_events.h"

#include "app/dialogs/CTextEntry.h"
#include "app/text_font_commands.h"
#include "database/EL_PLACE.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/font_file.h"
#include "database/text_geometry.h"
#include "database/undo_recording.h"
#include "editing/annotations.h"
#include "editing/custom_font.h"
#include "view/tool_state.h"
#include "view/view_window_ops.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <ctime>

#include <filesystem>
#include <map>
#include <utility>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string k_rs232_top = QUILLON_TESTDATA_DIR "/gerbv/example/orcad/rs232_cm.top";

class TextFontCommandsTest : public RealAppEnv {
protected:
    // A Roman text block on layer 1 of the unselected table, drawn.
    static void add_text(const char* text, int x, int font = 0) {
        int slot = NO_SLOT;
        ASSERT_TRUE(get_or_create_dcode(&slot, 10));
        TEXT_BLOCK* b = create_text_block(get_insert_list(0, 1, 0), slot);
        set_text_font(*b, font);
        b->text = text;
        b->origin = lPOINT{x, 0};
        b->style.height = 500000;
        ASSERT_TRUE(text_element_make_geometry(*b));
        static_cast<REGION*>(b->owner)->recompute_extent();
    }

    // Opens a copy of rs232_cm.top with two texts (text, font) beside the board; Undo from here.
    void open_board_with_texts(std::pair<const char*, int> a, std::pair<const char*, int> b) {
        const std::string board = folder.file("rs232_cm.top");
        fs::copy_file(k_rs232_top, board);
        start({board});
        ASSERT_FALSE(HasFatalFailure());
        add_text(a.first, 100000000, a.second);
        add_text(b.first, 110000000, b.second);
        ASSERT_FALSE(HasFatalFailure());
        set_undo_memory_limit(k_undo_memory_ceiling);
        clear_undo();
    }

    // Select > Special > Text... with ".*": the two texts are selected.
    void select_the_two_texts() {
        answer_prompt(".*");
        run_menu_item(34081);
        ASSERT_EQ(std::string(g_status_text.GetString()), "2 text blocks added to selection");
    }

    // Answers the text prompt with a text.
    static void answer_prompt(const char* text) {
        g_modal_driver = [text](QDialog& dialog) {
            QLineEdit* edit = dialog.findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            edit->setText(text);
            dialog.accept();
        };
    }
};

TEST_F(TextFontCommandsTest, ShowThenChangeCustomFontWritesTheUsersFont) {
    start({});
    ASSERT_FALSE(HasFatalFailure());
    run_menu_item(34063);
    EXPECT_EQ(std::string(g_status_text.GetString()).rfind("Font downloaded from: ", 0), 0u)
        << g_status_text.GetString();
    for (int layer = 1; layer <= 95; ++layer)
        ASSERT_TRUE(layer_has_data(layer)) << layer;
    EXPECT_EQ(layer_desc(34).name.str(), "A");
    EXPECT_EQ(layer_desc(1).name.str(), "space");

    run_menu_item(34064);
    const fs::path written = fs::path(folder.file("cfg")) / "custom.fnt";
    ASSERT_TRUE(fs::exists(written));
    EXPECT_EQ(std::string(font_file_path(k_custom_font_style).GetString()), written.string());
    const FONT_DATA font = load_font_data(k_custom_font_style);
    const FONT_DATA roman = load_font_data(0);
    EXPECT_EQ(font.glyphs[33].strokes.size(), roman.glyphs[33].strokes.size());

    // A second Show over the glyph layers is refused: the job holds data.
    g_last_error_text.Empty();
    run_menu_item(34063);
    EXPECT_NE(std::string(g_last_error_text.GetString()).find("no data is loaded"),
              std::string::npos)
        << g_last_error_text.GetString();
}

TEST_F(TextFontCommandsTest, SelectByRegexThenUngroupAndUndoOnARealBoard) {
    const std::string board = folder.file("rs232_cm.top");
    fs::copy_file(k_rs232_top, board);
    start({board});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(layer_has_data(1)) << "the board did not open";
    add_text("ABC", 100000000);
    add_text("XABC", 110000000);
    ASSERT_FALSE(HasFatalFailure());
    set_undo_memory_limit(k_undo_memory_ceiling);
    clear_undo();
    const std::multiset<std::string> before = job_elements();

    // An expression the matcher refuses is reported, and nothing is selected.
    answer_prompt("A[");
    g_last_error_text.Empty();
    run_menu_item(34081);
    EXPECT_NE(std::string(g_last_error_text.GetString()).find("not a valid regular expression"),
              std::string::npos)
        << g_last_error_text.GetString();
    EXPECT_EQ(ELEMENT_TABLES[1].highest_layer, 0);

    // A.* matches ABC but not XABC: the whole text must match.
    answer_prompt("A.*");
    run_menu_item(34081);
    EXPECT_EQ(std::string(g_status_text.GetString()), "One text block added to selection");
    EXPECT_EQ(g_select_text_pattern.str(), "A.*");
    ASSERT_TRUE(any_text_blocks(1, true));

    // Ungroup: the block's strokes stay selected, the block is gone.
    app->main_frame()->update_menu_states();
    run_menu_item(33320);
    const int strokes = int(load_font_data(0).glyphs['A' - 32].strokes.size() +
                            load_font_data(0).glyphs['B' - 32].strokes.size() +
                            load_font_data(0).glyphs['C' - 32].strokes.size());
    EXPECT_EQ(std::string(g_status_text.GetString()),
              "One text block replaced with " + std::to_string(strokes) + " strokes");
    EXPECT_FALSE(any_text_blocks(1, false));
    EXPECT_TRUE(any_text_blocks(0, false)); // XABC stays

    // Undo gives the block back with its geometry; deselected, the job is as it was.
    run_menu_item(57643);
    ASSERT_TRUE(any_text_blocks(1, true) || any_text_blocks(0, true));
    run_menu_item(1232); // Select > Clear
    EXPECT_EQ(job_elements(), before);
}

TEST_F(TextFontCommandsTest, ChangeTextAndChangeDateThroughTheirDialogs) {
    open_board_with_texts({"REV 2019-03-07", 0}, {"LOT 7", 0});
    ASSERT_FALSE(HasFatalFailure());
    const std::multiset<std::string> before = job_elements();
    select_the_two_texts();
    ASSERT_FALSE(HasFatalFailure());

    // Change...: the texts differ, so the text box is disabled; a new font goes to both.
    g_modal_driver = [](QDialog& dialog) {
        auto* d = dynamic_cast<CTextEntry*>(&dialog);
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(d->text_edit()->isEnabled());
        EXPECT_EQ(d->windowTitle().toStdString(), "Change Text");
        d->font_box()->setCurrentIndex(2); // "Gothic (Hershey)"
        dialog.accept();
    };
    run_menu_item(33321);
    EXPECT_EQ(std::string(g_status_text.GetString()), "2 text blocks changed");
    int gothic = 0;
    for (const std::string& e : job_elements())
        gothic += e.find("Gothic (Hershey)") != std::string::npos;
    EXPECT_EQ(gothic, 2);
    run_menu_item(57643);
    run_menu_item(1232);
    EXPECT_EQ(job_elements(), before);

    // Change Date...: only the block with a date changes, to today's.
    answer_prompt(".*");
    run_menu_item(34081);
    answer_prompt("YYYY-MM-DD");
    run_menu_item(34067);
    EXPECT_EQ(std::string(g_status_text.GetString()), "One text block changed");
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    char expected[32];
    std::snprintf(expected, sizeof expected, "REV %04d-%02d-%02d", today.tm_year + 1900,
                  today.tm_mon + 1, today.tm_mday);
    bool found = false;
    for (const std::string& e : job_elements())
        found |= e.find(std::string("block ") + expected) != std::string::npos;
    EXPECT_TRUE(found) << expected;
    EXPECT_EQ(g_date_format.str(), "YYYY-MM-DD");
}

TEST_F(TextFontCommandsTest, SeveralFontsStayTheirsAndWithoutGroupedTheBlocksBecomeStrokes) {
    open_board_with_texts({"AB", 0}, {"CD", 1});
    ASSERT_FALSE(HasFatalFailure());
    const std::multiset<std::string> before = job_elements();
    select_the_two_texts();
    ASSERT_FALSE(HasFatalFailure());

    g_modal_driver = [](QDialog& dialog) {
        auto* d = dynamic_cast<CTextEntry*>(&dialog);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->font_box()->count(), 25);
        EXPECT_EQ(d->font_box()->currentText().toStdString(), "<Several>");
        auto* grouped = static_cast<QCheckBox*>(d->field(CTextEntry::k_id_grouped));
        EXPECT_TRUE(grouped->isEnabled());
        EXPECT_TRUE(grouped->isChecked());
        grouped->setChecked(false);
        dialog.accept();
    };
    run_menu_item(33321);
    EXPECT_EQ(std::string(g_status_text.GetString()).rfind("2 text blocks", 0), 0u)
        << g_status_text.GetString();
    EXPECT_FALSE(any_text_blocks(0, false) || any_text_blocks(1, false));
    run_menu_item(57643); // Edit > Undo
    run_menu_item(1232);
    EXPECT_EQ(job_elements(), before);
    int roman = 0, italic = 0;
    for (const std::string& e : job_elements()) {
        roman += e.find("Roman (Hershey)") != std::string::npos;
        italic += e.find("Italic (Hershey)") != std::string::npos;
    }
    EXPECT_EQ(roman, 1);
    EXPECT_EQ(italic, 1);
}

// Insert > Text: the tool asks its text and layout in "Add Text" (starting from the defaults of
// new text, which the answer replaces), and a click in the view puts a text block there in the
// chosen D code, selected, as one undo step; the tool then ends. Cancel ends the tool at once.
TEST_F(TextFontCommandsTest, InsertTextToolAsksTheTextAndPutsItWhereTheViewIsClicked) {
    const std::string board = folder.file("rs232_cm.top");
    fs::copy_file(k_rs232_top, board);
    start({board});
    ASSERT_FALSE(HasFatalFailure());
    CTarnView* view = focus_current_view();
    ASSERT_NE(view, nullptr);
    set_undo_memory_limit(k_undo_memory_ceiling);
    clear_undo();
    const std::multiset<std::string> before = job_elements();

    // Cancel: no tool, nothing asked again, nothing stored.
    g_modal_driver = [](QDialog& dialog) { dialog.reject(); };
    run_menu_item(k_cmd_insert_text);
    EXPECT_EQ(g_active_tool.command, 0u);
    EXPECT_TRUE(g_default_text.IsEmpty());

    bool asked = false;
    g_modal_driver = [&asked](QDialog& dialog) {
        auto* d = dynamic_cast<CTextEntry*>(&dialog);
        ASSERT_NE(d, nullptr);
        asked = true;
        EXPECT_EQ(d->windowTitle().toStdString(), "Add Text");
        EXPECT_TRUE(d->text_edit()->isEnabled());
        d->text_edit()->setPlainText("QUILLON 7");
        d->edit(CTextEntry::k_id_dcode)->setText("77");
        d->font_box()->setCurrentIndex(1); // "Italic (Hershey)"
        dialog.accept();
    };
    run_menu_item(k_cmd_insert_text);
    g_modal_driver = nullptr;
    ASSERT_TRUE(asked);
    ASSERT_EQ(g_active_tool.command, uint32_t(k_cmd_insert_text));
    EXPECT_EQ(g_default_text.str(), "QUILLON 7");
    EXPECT_EQ(g_last_text_dcode, 77);
    EXPECT_EQ(job_elements(), before) << "starting the tool inserts nothing";

    // A click in the middle of the view.
    const QPoint pixel(view->width() / 2, view->height() / 2);
    const lPOINT at = pixel_to_db(pixel.x(), pixel.y());
    send_mouse(view, QEvent::MouseMove, pixel, Qt::NoButton, Qt::NoButton);
    set_cursor(at.x, at.y);
    send_mouse(view, QEvent::MouseButtonPress, pixel, Qt::LeftButton, Qt::LeftButton);
    set_cursor(at.x, at.y);
    send_mouse(view, QEvent::MouseButtonRelease, pixel, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_EQ(g_active_tool.command, 0u) << "the tool ends after its click";

    int blocks = 0;
    for (int l = 1; l <= 255; ++l)
        for (SUBLAYER* s = ELEMENT_TABLES[1].layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_TEXT) {
                    const TEXT_BLOCK* t = r->text_block();
                    ++blocks;
                    EXPECT_EQ(t->text.str(), "QUILLON 7");
                    EXPECT_EQ(t->font_name.str(), "Italic (Hershey)");
                    EXPECT_EQ(t->origin, view_cursor());
                    ASSERT_GE(r->slot, 0);
                    EXPECT_EQ(g_dcode_table.entries[r->slot].number, 77);
                }
    EXPECT_EQ(blocks, 1) << "one selected text block on the current layer";

    // One undo step: Undo and clearing the selection give back the job.
    run_menu_item(57643);
    run_menu_item(1232);
    EXPECT_EQ(job_elements(), before);
}

} // namespace
