// The manual shipped with the program, driven as a user meets it: Help > Help Topics opens it in
// the help window and follows its links, Help > Documentation opens its folder, and every menu
// command has its page (the menu table walked against the built pages, every link of every page
// resolving). File > Open Sample Job opens the sample job made at build time, which a save never
// writes over.
#include "app/CHelpWindow.h"
#include "app/main_menu.h"

#include "chosen_file_driver.h"
#include "real_app_env.h"

#include "database/element_counts.h"
#include "foundation/StringUtil.h"
#include "foundation/paths.h"

#include <QRegularExpression>
#include <QTextBrowser>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}


// The manual as the program finds it (in the build tree: the tests' data folder).
fs::path manual_folder() {
    const CString folder = find_program_folder("Documentation");
    return folder.IsEmpty() ? fs::path() : fs::canonical(folder.GetString());
}

// The page the help window shows, as a canonical path.
fs::path shown_page(const CHelpWindow& help) {
    return fs::weakly_canonical(help.current_file().toStdString());
}

const char* const k_chapters[] = {"open-a-board",   "check-it",           "panelise",
                                  "make-a-stencil", "export-for-the-fab", "script-it"};

} // namespace

TEST(ManualPages, EveryMenuCommandHasAPageThatNamesItsPlaceAndKey) {
    const fs::path manual = manual_folder();
    ASSERT_FALSE(manual.empty()) << "the manual was not built beside the program";
    const std::string index = read_text(manual / "index.html");
    std::vector<std::string> path;
    std::set<unsigned> ids;
    int written = 0;
    for (const MENU_ITEM& item : main_menu_items()) {
        if (item.kind == MENU_ITEM::Popup) {
            path.push_back(without_mnemonic(item.text));
            continue;
        }
        if (item.kind == MENU_ITEM::End) {
            path.pop_back();
            continue;
        }
        if (item.kind != MENU_ITEM::Item)
            continue;
        std::string place;
        for (const std::string& p : path)
            place += p + " > ";
        place += without_mnemonic(menu_label_text(item.text));
        const std::string name = std::to_string(item.id) + ".html";
        const fs::path page = manual / "commands" / name;
        ASSERT_TRUE(fs::is_regular_file(page)) << place << ": no page " << page;
        const std::string text = read_text(page);
        EXPECT_NE(text.find(html_escaped(place)), std::string::npos) << place;
        const std::string key = menu_key_text(item.text);
        if (!key.empty()) {
            EXPECT_NE(text.find("<kbd>" + html_escaped(key) + "</kbd>"), std::string::npos)
                << place;
        }
        if (item.prompt) {
            EXPECT_NE(text.find(html_escaped(item.prompt)), std::string::npos) << place;
        }
        EXPECT_NE(index.find("href=\"commands/" + name + "\""), std::string::npos)
            << place << " is not in the contents";
        if (ids.insert(item.id).second && text.find("class=\"pending\"") == std::string::npos)
            ++written;
    }
    // No page for a command the menu does not have.
    size_t pages = 0;
    for (const auto& entry : fs::directory_iterator(manual / "commands")) {
        ++pages;
        const unsigned id = unsigned(std::stoul(entry.path().stem().string()));
        EXPECT_TRUE(ids.count(id)) << entry.path() << " is no menu command";
    }
    EXPECT_EQ(pages, ids.size());
    for (const char* chapter : k_chapters)
        EXPECT_NE(index.find(std::string("href=\"tasks/") + chapter + ".html\""), std::string::npos)
            << chapter;
    std::printf("manual: %zu command pages, %d with written text\n", ids.size(), written);
    EXPECT_GT(written, 0);
}

TEST(ManualPages, EveryLinkOfEveryPageLeadsToAPageOfTheManual) {
    const fs::path manual = manual_folder();
    ASSERT_FALSE(manual.empty());
    const QRegularExpression href("href=\"([^\"#]+)\"");
    int links = 0;
    for (const auto& entry : fs::recursive_directory_iterator(manual)) {
        if (entry.path().extension() != ".html")
            continue;
        const QString text = QString::fromStdString(read_text(entry.path()));
        for (auto m = href.globalMatch(text); m.hasNext();) {
            const std::string target = m.next().captured(1).toStdString();
            ASSERT_EQ(target.find("://"), std::string::npos) << entry.path() << ": " << target;
            EXPECT_TRUE(fs::is_regular_file(entry.path().parent_path() / target))
                << entry.path() << " links " << target;
            ++links;
        }
    }
    EXPECT_GT(links, 1000);
}

class HelpMenuTest : public RealAppEnv {};

TEST_F(HelpMenuTest, HelpTopicsShowsTheManualAndFollowsItsLinks) {
    start({});
    if (HasFatalFailure())
        return;
    CMainFrame* frame = app->main_frame();
    EXPECT_EQ(frame->action(57667)->shortcut(), QKeySequence(Qt::Key_F1));
    g_last_error_text.Empty();
    run_menu_item(57667);
    EXPECT_TRUE(g_last_error_text.IsEmpty()) << g_last_error_text.GetString();
    CHelpWindow* help = frame->help_window();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(opened_urls.empty()) << "the manual opens in the program's own window";
    EXPECT_EQ(shown_page(*help), manual_folder() / "index.html");
    const QString contents = help->browser()->toPlainText();
    EXPECT_TRUE(contents.contains("Open a board")) << contents.left(400).toStdString();
    EXPECT_TRUE(contents.contains("Open Sample Job"));

    // A link of the contents, clicked: the command's page, with its written text.
    emit help->browser()->anchorClicked(QUrl("commands/33922.html"));
    QApplication::processEvents();
    EXPECT_EQ(shown_page(*help), manual_folder() / "commands" / "33922.html");
    EXPECT_TRUE(help->browser()->toPlainText().contains("sample job"));
    EXPECT_EQ(help->windowTitle().toStdString(), "File > Open Sample Job - Quillon");
    // From there to a chapter, then Back twice and the contents again.
    emit help->browser()->anchorClicked(QUrl("../tasks/open-a-board.html"));
    QApplication::processEvents();
    EXPECT_EQ(shown_page(*help), manual_folder() / "tasks" / "open-a-board.html");
    ASSERT_TRUE(help->back_button()->isEnabled());
    help->back_button()->click();
    help->back_button()->click();
    EXPECT_EQ(shown_page(*help), manual_folder() / "index.html");
    emit help->browser()->anchorClicked(QUrl("tasks/script-it.html"));
    help->contents_button()->click();
    EXPECT_EQ(shown_page(*help), manual_folder() / "index.html");
    save_ui_capture(help, "help_window.png");

    // The search field: the pages holding every word, those naming them in their titles first;
    // a result opens its page.
    help->search_field()->setText("stencil THICKNESS");
    emit help->search_field()->returnPressed();
    const QString results = help->browser()->toPlainText();
    EXPECT_TRUE(results.contains("Search: stencil THICKNESS")) << results.toStdString();
    const qsizetype first =
        results.indexOf("Special Modules > Stencil Apertures > Ratios > Stencil Thickness...");
    ASSERT_GE(first, 0) << results.toStdString();
    EXPECT_LT(first, results.indexOf("Make a stencil")) << "the title match comes first";
    EXPECT_FALSE(results.contains("File > New")) << "a page without the words";
    emit help->browser()->anchorClicked(QUrl::fromLocalFile(
        QString::fromStdString((manual_folder() / "commands" / "34010.html").string())));
    EXPECT_EQ(shown_page(*help), manual_folder() / "commands" / "34010.html");
    EXPECT_EQ(help->search("qqqzzz"), 0);
    EXPECT_TRUE(help->browser()->toPlainText().contains("No page of the manual holds every word."));

    // Help Topics again: the same window, back at the contents.
    help->hide();
    run_menu_item(57667);
    EXPECT_EQ(frame->help_window(), help);
    EXPECT_TRUE(help->isVisible());
}

TEST_F(HelpMenuTest, DocumentationOpensTheManualsFolder) {
    start({});
    if (HasFatalFailure())
        return;
    g_last_error_text.Empty();
    run_menu_item(34059);
    EXPECT_TRUE(g_last_error_text.IsEmpty()) << g_last_error_text.GetString();
    ASSERT_EQ(opened_urls.size(), 1u);
    EXPECT_TRUE(fs::equivalent(opened_urls[0], manual_folder())) << opened_urls[0];
}

TEST_F(HelpMenuTest, OpenSampleJobOpensTheShippedSampleWhichSaveNeverWritesOver) {
    start({});
    if (HasFatalFailure())
        return;
    const CString sample = CTarnDoc::SampleJobPath();
    ASSERT_FALSE(sample.IsEmpty()) << "the sample job was not built beside the program";
    const std::string shipped = read_text(sample.GetString());
    g_last_error_text.Empty();
    run_menu_item(33922);
    EXPECT_TRUE(g_last_error_text.IsEmpty()) << g_last_error_text.GetString();
    // The example layer: six pads (four mounting pads, two rectangular ones), five traces (the
    // outline's four and the one joining the rectangular pads).
    const ELEMENT_COUNTS counts = layer_kind_counts_both(1, false);
    EXPECT_EQ(counts.n[0], 6);
    EXPECT_EQ(counts.n[1], 5);
    EXPECT_TRUE(fs::equivalent(app->document()->GetPathName().GetString(), sample.GetString()));
    // Revert To Saved reopens it.
    run_menu_item(33023);
    EXPECT_EQ(layer_kind_counts_both(1, false).n[0], 6);

    // File > Save of the sample asks for a name of the user's own; the shipped file stays.
    app->document()->SetModifiedFlag(true);
    const std::string mine = folder.file("my_sample.bin");
    int dialogs = 0;
    run_with_chosen_file(app->main_frame(), 57603, mine, &dialogs);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(fs::is_regular_file(mine));
    EXPECT_EQ(read_text(sample.GetString()), shipped);
    EXPECT_EQ(app->document()->GetPathName().str(), mine);
    // AutoSave passes over the sample too.
    run_menu_item(33922);
    app->document()->SetModifiedFlag(true);
    const size_t queued = app->main_frame()->pending_requests();
    app->main_frame()->on_autosave_timer();
    QApplication::processEvents();
    EXPECT_EQ(read_text(sample.GetString()), shipped);
    EXPECT_EQ(app->main_frame()->pending_requests(), queued);
}
