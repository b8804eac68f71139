// Makes the program's manual, a folder of HTML pages, from the program's own menu table and the
// texts written for it:
//   make_manual <commands.txt> <tasks folder> <style.css> <output folder>...
// Every item of the main menu gets a page commands/<id>.html with what the tables know of it
// (its places in the menu, its keys, its status-line prompt, the toolbars that carry it) and,
// when commands.txt has a text for it, that text, its dialog and its automation member (the
// member's parameters and help come from the automation table). The task chapters
// (tasks/*.txt, in the same markup) become tasks/<name>.html; index.html lists the chapters and
// the whole menu. A text for an id the menu does not hold, an unknown automation member or a
// link to a page that does not exist stops the run with the file and line, so the manual cannot
// drift from the program unnoticed.
//
// Markup of the texts: paragraphs are separated by blank lines; a line starting "- " is a list
// item; "## " starts a heading (chapters only); `x` is code; [[57601]] links a command page
// (shown as its menu path), [[task:name]] a chapter. In commands.txt a block starts with
// "== <id> [<id>...]"; its lines "dialog: ..." and "automation: <member>..." (anywhere in the
// block; "automation: -" says that no member does it) are its fields, the rest its text.

#include "app/main_menu.h"
#include "automation/automation_members.h"
#include "foundation/StringUtil.h"
#include "platform/AtomicOutputFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One block of commands.txt. It may serve several ids, which then share its text, dialog and
// members.
struct WRITTEN {
    std::vector<unsigned> ids;
    std::string dialog;
    std::vector<std::string> members;
    // Set by "automation: -". It separates a block that states there is no member from one that
    // says nothing, which gets no Automation section.
    bool no_member = false;
    std::vector<std::string> body;
    // Carried along because links are checked only when the pages are built, long after the line
    // was read; errors in the text therefore name the line where the block starts.
    std::string where; // file:line of the block
};

// One menu command. An id that stands in several menus is still one COMMAND with several places,
// and so has one page.
struct COMMAND {
    unsigned id = 0;
    std::string label;               // the item's text without mnemonic and key
    std::vector<std::string> places; // "File > Open..." for each item of the id
    std::string key;
    std::string prompt;
    std::vector<std::string> bars;
    // Points into MANUAL::written_; null while commands.txt has no text for the command.
    const WRITTEN* written = nullptr;
};

// One task chapter. The name is both its link target and its page's file name, so two chapters
// must not share one.
struct CHAPTER {
    std::string name;
    std::string title;
    std::vector<std::string> body;
    std::string file;
};

// Stops the whole run: main catches the exception, prints the message and returns 1.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw std::runtime_error(where + ": " + what);
}


std::vector<std::string> read_lines(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // Files with CR LF line ends can arrive with the CR still attached, which would spoil the
        // prefix and blank-line tests.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return "";
    const size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// Holds the content of the manual between reading and writing. The order of calls matters:
// read_menu first, because read_written rejects ids it does not find there, and both readers
// before write, which resolves the links. After reading, nothing changes, so write can run for
// several output folders.
class MANUAL {
public:
    void read_menu();
    void read_written(const std::string& path);
    void read_chapters(const std::string& folder);
    void write(const fs::path& out, const std::string& style) const;
    size_t command_count() const { return commands_.size(); }
    size_t written_count() const {
        return size_t(std::count_if(commands_.begin(), commands_.end(),
                                    [](const COMMAND& c) { return c.written; }));
    }

private:
    std::string inline_markup(const std::string& text, const std::string& where,
                              const std::string& up) const;
    std::string blocks(const std::vector<std::string>& body, const std::string& where,
                       const std::string& up) const;
    std::string command_page(const COMMAND& c) const;
    std::string chapter_page(const CHAPTER& c) const;
    std::string index_page() const;
    static std::string page(const std::string& title, const std::string& up,
                            const std::string& body);

    std::vector<COMMAND> commands_; // in menu order, one per id
    // Maps an id to its index in commands_. An index stays valid while the vector grows, where a
    // pointer would not.
    std::map<unsigned, size_t> by_id_;
    // The commands keep pointers into this vector, so it must not grow once they are set.
    std::vector<WRITTEN> written_;
    std::vector<CHAPTER> chapters_;
};

// Walks the flat menu table, with path as the stack of open popups. An item "Open..." inside the
// popup "File" gets the place "File > Open...". The first item of an id creates the command; later
// ones add a place.
void MANUAL::read_menu() {
    std::vector<std::string> path;
    for (const MENU_ITEM& item : main_menu_items()) {
        switch (item.kind) {
        case MENU_ITEM::Popup:
            path.push_back(without_mnemonic(item.text));
            break;
        case MENU_ITEM::End:
            // Relies on the table pairing each End with an earlier Popup; with an empty path this
            // would be undefined.
            path.pop_back();
            break;
        case MENU_ITEM::Separator:
            break;
        case MENU_ITEM::Item: {
            const std::string label = without_mnemonic(menu_label_text(item.text));
            std::string place;
            for (const std::string& p : path)
                place += p + " > ";
            place += label;
            auto it = by_id_.find(item.id);
            if (it == by_id_.end()) {
                COMMAND c;
                c.id = item.id;
                c.label = label;
                c.key = menu_key_text(item.text);
                c.prompt = item.prompt ? item.prompt : "";
                by_id_[item.id] = commands_.size();
                commands_.push_back(c);
                it = by_id_.find(item.id);
            }
            COMMAND& c = commands_[it->second];
            c.places.push_back(place);
            // The label and key stay those of the first item, but a prompt missing there is taken
            // from a later item of the same id.
            if (c.prompt.empty() && item.prompt)
                c.prompt = item.prompt;
            break;
        }
        }
    }
    for (const BAR_DESC& bar : main_bars())
        for (unsigned id : bar.buttons) {
            // A toolbar button whose id is not in the menu has no page and is passed over.
            auto it = by_id_.find(id);
            if (it != by_id_.end())
                commands_[it->second].bars.push_back(bar.title);
        }
}

// Reads in two passes. The first splits the lines into blocks and checks ids and member names; the
// second ties each block to its commands. Pointers to the blocks are taken only in the second
// pass, because each push_back in the first may move the vector's elements.
void MANUAL::read_written(const std::string& path) {
    const std::vector<std::string> lines = read_lines(path);
    WRITTEN* block = nullptr;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        const std::string where = path + ":" + std::to_string(n + 1);
        // Lines starting with # are remarks only before the first block; inside a block they
        // belong to the text.
        if (line.rfind("#", 0) == 0 && !block)
            continue;
        if (line.rfind("== ", 0) == 0) {
            // The block pointer is taken anew after each push_back, as the old one may no longer
            // be valid.
            written_.push_back({});
            block = &written_.back();
            block->where = where;
            std::istringstream ids(line.substr(3));
            std::string word;
            while (ids >> word) {
                const unsigned id = unsigned(std::stoul(word));
                if (!by_id_.count(id))
                    fail(where, "no menu item has the id " + word);
                block->ids.push_back(id);
            }
            if (block->ids.empty())
                fail(where, "a block without ids");
            continue;
        }
        if (!block) {
            if (!trim(line).empty())
                fail(where, "text before the first \"== <id>\" line");
            continue;
        }
        if (line.rfind("dialog: ", 0) == 0) {
            // Several dialog lines in one block are joined with a blank into one text.
            block->dialog += (block->dialog.empty() ? "" : " ") + trim(line.substr(8));
            continue;
        }
        if (line.rfind("automation: ", 0) == 0) {
            std::istringstream names(line.substr(12));
            std::string name;
            while (names >> name) {
                if (name == "-") {
                    block->no_member = true;
                    continue;
                }
                if (!find_member(name))
                    fail(where, "the automation interface has no member " + name);
                block->members.push_back(name);
            }
            continue;
        }
        // Blank lines ahead of the text are dropped; later ones are kept, since they separate
        // paragraphs.
        if (block->body.empty() && trim(line).empty())
            continue;
        block->body.push_back(line);
    }
    for (const WRITTEN& w : written_) {
        // Also true for an empty body, so a block that holds only fields stops the run as well.
        if (std::all_of(w.body.begin(), w.body.end(),
                        [](const std::string& l) { return trim(l).empty(); }))
            fail(w.where, "a block without text");
        for (unsigned id : w.ids) {
            // The id was checked in the first pass, so the lookup finds an existing entry and adds
            // none.
            COMMAND& c = commands_[by_id_[id]];
            // Catches an id used in two blocks and also one repeated in the same "==" line.
            if (c.written)
                fail(w.where,
                     "the id " + std::to_string(id) + " has a text already at " + c.written->where);
            c.written = &w;
        }
    }
}

// Takes the .txt files directly in the folder; subfolders are not searched.
void MANUAL::read_chapters(const std::string& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".txt")
            files.push_back(entry.path());
    // The directory gives no fixed order. Paths compare as text, so "10-" comes before "2-" and
    // the number prefixes need the same width, as in "02-" and "10-".
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        CHAPTER c;
        c.file = file.string();
        // "10-open-a-board.txt" is the chapter "open-a-board", tenth in the contents.
        std::string stem = file.stem().string();
        // Only the first dash splits, so dashes in the name survive. A stem without a dash is the
        // name as it stands.
        const size_t dash = stem.find('-');
        c.name = dash != std::string::npos ? stem.substr(dash + 1) : stem;
        std::vector<std::string> lines = read_lines(c.file);
        if (lines.empty() || lines[0].rfind("title: ", 0) != 0)
            fail(c.file + ":1", "a chapter starts with \"title: ...\"");
        c.title = trim(lines[0].substr(7));
        // The title line is left out of the body, as chapter_page prints the title itself.
        c.body.assign(lines.begin() + 1, lines.end());
        chapters_.push_back(c);
    }
}

// Goes through the text once from left to right and returns HTML. `up` is the way from the page to
// the manual's root: "../" for pages in commands and tasks, empty for the index. `where` is used
// for error messages only.
std::string MANUAL::inline_markup(const std::string& text, const std::string& where,
                                  const std::string& up) const {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '`') {
            const size_t end = text.find('`', i + 1);
            if (end == std::string::npos)
                fail(where, "an unclosed `");
            // The content of a code span is escaped and skipped as a whole, so [[ inside it makes
            // no link.
            out += "<code>" + html_escaped(text.substr(i + 1, end - i - 1)) + "</code>";
            i = end + 1;
            continue;
        }
        if (text.compare(i, 2, "[[") == 0) {
            const size_t end = text.find("]]", i + 2);
            if (end == std::string::npos)
                fail(where, "an unclosed [[");
            const std::string target = text.substr(i + 2, end - i - 2);
            // A target starting with "task:" names a chapter; any other is read as a command id.
            // Both are looked up, so a dead link stops the run.
            if (target.rfind("task:", 0) == 0) {
                const std::string name = target.substr(5);
                auto it = std::find_if(chapters_.begin(), chapters_.end(),
                                       [&](const CHAPTER& c) { return c.name == name; });
                if (it == chapters_.end())
                    fail(where, "no chapter is named " + name);
                out +=
                    "<a href=\"" + up + "tasks/" + name + ".html\">" + html_escaped(it->title) + "</a>";
            } else {
                const unsigned id = unsigned(std::stoul(target));
                auto it = by_id_.find(id);
                if (it == by_id_.end())
                    fail(where, "a link to the id " + target + ", which no menu item has");
                // Each command was given a place when read_menu created it, so front() exists.
                out += "<a href=\"" + up + "commands/" + std::to_string(id) + ".html\">" +
                       html_escaped(commands_[it->second].places.front()) + "</a>";
            }
            i = end + 2;
            continue;
        }
        out += html_escaped(std::string(1, text[i]));
        ++i;
    }
    return out;
}

// Turns lines into HTML with two pieces of state: the paragraph being collected and whether a list
// is open. Paragraph lines are joined before the markup is read, so a link or code span may run
// over a line end there; in headings and list items it has to close on its own line.
std::string MANUAL::blocks(const std::vector<std::string>& body, const std::string& where,
                           const std::string& up) const {
    std::string out, para;
    bool in_list = false;
    const auto end_para = [&] {
        if (!para.empty())
            out += "<p>" + inline_markup(para, where, up) + "</p>\n";
        para.clear();
    };
    const auto end_list = [&] {
        if (in_list)
            out += "</ul>\n";
        in_list = false;
    };
    for (const std::string& raw : body) {
        // Indentation is dropped, so an indented "- " starts an item like any other, and lists do
        // not nest.
        const std::string line = trim(raw);
        if (line.empty()) {
            end_para();
            end_list();
        } else if (line.rfind("## ", 0) == 0) {
            end_para();
            end_list();
            out += "<h2>" + inline_markup(line.substr(3), where, up) + "</h2>\n";
        } else if (line.rfind("- ", 0) == 0) {
            end_para();
            if (!in_list)
                out += "<ul>\n";
            in_list = true;
            // The item is closed at once. If a plain line follows, its text is inserted 6
            // characters before the end of the output, the length of "</li>" with its newline. A
            // blank line is therefore needed before a paragraph can follow a list.
            out += "<li>" + inline_markup(line.substr(2), where, up) + "</li>\n";
        } else if (in_list) {
            // A continued list item.
            out.insert(out.size() - 6, " " + inline_markup(line, where, up));
        } else {
            para += (para.empty() ? "" : " ") + line;
        }
    }
    // The body may end without a blank line, so whatever is still open is closed here.
    end_para();
    end_list();
    return out;
}

// Wraps a finished body in the frame shared by the pages. The title is escaped here, while the
// body must already be HTML.
std::string MANUAL::page(const std::string& title, const std::string& up, const std::string& body) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
           html_escaped(title) + " - Quillon</title>\n<link rel=\"stylesheet\" href=\"" + up +
           "style.css\">\n</head>\n<body>\n<p class=\"nav\"><a href=\"" + up +
           "index.html\">Contents</a></p>\n" + body + "</body>\n</html>\n";
}

// Writes a member as name(a: type, b: type) for a method and name[a: type] for a property with
// parameters. A method without parameters keeps its empty brackets, a property without them has
// none, and the arrow with the result type is left out for Void.
std::string member_signature(const AutomationMember& m) {
    std::string s = "<code>" + std::string(m.name);
    if (m.kind == MemberKind::Method || !m.params.empty()) {
        s += m.kind == MemberKind::Method ? "(" : "[";
        for (size_t i = 0; i < m.params.size(); ++i)
            s += (i ? ", " : "") + std::string(m.params[i].name) + ": " +
                 arg_type_name(m.params[i].type);
        s += m.kind == MemberKind::Method ? ")" : "]";
    }
    if (m.result != ArgType::Void)
        s += std::string(" &rarr; ") + arg_type_name(m.result);
    s += "</code> (" + std::string(member_kind_name(m.kind));
    if (m.kind != MemberKind::Method)
        s += m.writable ? ", read and write" : ", read only";
    s += ")";
    return s;
}

// Puts the page together from the written text, a table of what the menu and toolbars say, and the
// optional Dialog and Automation sections. A command without written text still gets its page,
// with a note in place of the text.
std::string MANUAL::command_page(const COMMAND& c) const {
    std::string body = "<h1>" + html_escaped(c.places.front()) + "</h1>\n";
    if (c.written)
        body += blocks(c.written->body, c.written->where, "../");
    else
        body += "<p class=\"pending\">The description of this command is not written yet. What "
                "follows is what the program's own tables say of it.</p>\n";
    body += "<h2>Where to find it</h2>\n<table>\n";
    for (const std::string& place : c.places)
        body += "<tr><th>Menu</th><td>" + html_escaped(place) + "</td></tr>\n";
    if (!c.key.empty())
        body += "<tr><th>Key</th><td><kbd>" + html_escaped(c.key) + "</kbd></td></tr>\n";
    for (const std::string& bar : c.bars)
        body += "<tr><th>Toolbar</th><td>" + html_escaped(bar) + "</td></tr>\n";
    if (!c.prompt.empty())
        body += "<tr><th>Status line</th><td>" + html_escaped(c.prompt) + "</td></tr>\n";
    body += "<tr><th>Command id</th><td>" + std::to_string(c.id) + "</td></tr>\n</table>\n";
    if (c.written && !c.written->dialog.empty()) {
        std::string dialog = c.written->dialog;
        // The enclosing test ensures a first character. The cast matters because toupper is
        // undefined for negative char values.
        dialog[0] = char(std::toupper(static_cast<unsigned char>(dialog[0])));
        body += "<h2>Dialog</h2>\n<p>" + inline_markup(dialog, c.written->where, "../") + "</p>\n";
    }
    if (c.written && (!c.written->members.empty() || c.written->no_member)) {
        body += "<h2>Automation</h2>\n";
        // Listed members win: the sentence about no member appears only when the block has
        // "automation: -" and names none.
        if (c.written->members.empty())
            body += "<p>No member of the automation interface does what this command does; a "
                    "script reaches it only through the members that set its parts.</p>\n";
        else {
            // The link is resolved like any other, so as soon as one block names a member, a
            // chapter called script-it has to exist.
            body += "<p>Scripts do the same through the automation interface (" +
                    inline_markup("[[task:script-it]]", c.written->where, "../") + "):</p>\n<ul>\n";
            for (const std::string& name : c.written->members) {
                // read_written stopped on names that find_member does not know, so the result can
                // be dereferenced.
                const AutomationMember& m = *find_member(name);
                body += "<li>" + member_signature(m);
                if (m.help && *m.help)
                    body += ": " + html_escaped(m.help);
                body += "</li>\n";
            }
            body += "</ul>\n";
        }
    }
    // The neighbours in the menu.
    const size_t k = by_id_.at(c.id);
    body += "<p class=\"nav\">";
    // Neighbours follow commands_, where an id used in several menus stands at its first place.
    // The links need no folder, as both pages lie in commands. The first command has no Previous
    // and therefore no dot before Next.
    if (k > 0)
        body += "Previous: <a href=\"" + std::to_string(commands_[k - 1].id) + ".html\">" +
                html_escaped(commands_[k - 1].places.front()) + "</a>";
    if (k + 1 < commands_.size())
        body += std::string(k > 0 ? " &middot; " : "") + "Next: <a href=\"" +
                std::to_string(commands_[k + 1].id) + ".html\">" +
                html_escaped(commands_[k + 1].places.front()) + "</a>";
    body += "</p>\n";
    return page(c.places.front(), "../", body);
}

std::string MANUAL::chapter_page(const CHAPTER& c) const {
    return page(c.title, "../",
                "<h1>" + html_escaped(c.title) + "</h1>\n" + blocks(c.body, c.file, "../"));
}

// Walks the menu table itself instead of commands_, so an id that stands in two menus is listed in
// both, with both entries linking the same page.
std::string MANUAL::index_page() const {
    std::string body = "<h1>Quillon manual</h1>\n<p>Quillon reads, shows, checks, edits and writes "
                       "the manufacturing data of printed circuit boards: Gerber, drill and rout, "
                       "netlist and placement files. The chapters walk through the common tasks; "
                       "the command reference has a page for every menu command.</p>\n"
                       "<h2>Tasks</h2>\n<ul>\n";
    for (const CHAPTER& c : chapters_)
        body += "<li><a href=\"tasks/" + c.name + ".html\">" + html_escaped(c.title) + "</a></li>\n";
    body += "</ul>\n<h2>Commands</h2>\n";
    // The menu as nested lists, each item linking its page.
    int depth = 0;
    // The list of a top-level popup is closed late, by the next top-level popup or after the loop.
    // This flag keeps the first popup from closing a list that was never opened.
    bool first_top = true;
    for (const MENU_ITEM& item : main_menu_items()) {
        switch (item.kind) {
        case MENU_ITEM::Popup:
            if (depth == 0) {
                if (!first_top)
                    body += "</ul>\n";
                first_top = false;
                body += "<h3>" + html_escaped(without_mnemonic(item.text)) + "</h3>\n<ul>\n";
            } else {
                body += "<li>" + html_escaped(without_mnemonic(item.text)) + "\n<ul>\n";
            }
            ++depth;
            break;
        case MENU_ITEM::End:
            // Coming down from depth 2 to 1 closes a submenu's list and its item. Coming down to 0
            // writes nothing, as the top-level list is closed elsewhere.
            --depth;
            if (depth > 0)
                body += "</ul>\n</li>\n";
            break;
        case MENU_ITEM::Separator:
            break;
        case MENU_ITEM::Item: {
            // read_menu registered each item of this same table, so at() finds it.
            const COMMAND& c = commands_[by_id_.at(item.id)];
            body += "<li><a href=\"commands/" + std::to_string(c.id) + ".html\">" +
                    html_escaped(without_mnemonic(menu_label_text(item.text))) + "</a>";
            if (!c.key.empty())
                body += " <kbd>" + html_escaped(c.key) + "</kbd>";
            body += "</li>\n";
            break;
        }
        }
    }
    if (!first_top)
        body += "</ul>\n";
    return page("Contents", "", body);
}

void write_text(const fs::path& path, const std::string& text) {
    if (!write_file_atomically(path.string().c_str(), text.data(), text.size()))
        throw std::runtime_error("cannot write " + path.string());
}

// Writes a complete manual into one folder. Existing pages of the same name are replaced, but
// nothing is deleted, so the page of a command that has left the menu stays behind. Pages are
// built as they are written, so a bad link can stop the run after part of the folder is done.
void MANUAL::write(const fs::path& out, const std::string& style) const {
    fs::create_directories(out / "commands");
    fs::create_directories(out / "tasks");
    write_text(out / "style.css", style);
    write_text(out / "index.html", index_page());
    for (const COMMAND& c : commands_)
        write_text(out / "commands" / (std::to_string(c.id) + ".html"), command_page(c));
    for (const CHAPTER& c : chapters_)
        write_text(out / "tasks" / (c.name + ".html"), chapter_page(c));
}

} // namespace

// Returns 0 on success, 1 when reading or writing failed, and 2 for too few arguments.
int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: make_manual <commands.txt> <tasks folder> <style.css> "
                             "<output folder>...\n");
        return 2;
    }
    try {
        MANUAL manual;
        manual.read_menu();
        // The chapters first: the command texts link them.
        manual.read_chapters(argv[2]);
        manual.read_written(argv[1]);
        std::ifstream css(argv[3]);
        if (!css)
            throw std::runtime_error(std::string("cannot read ") + argv[3]);
        // Read once into memory, as each output folder gets its own copy.
        const std::string style((std::istreambuf_iterator<char>(css)),
                                std::istreambuf_iterator<char>());
        // Each argument from the fourth on is an output folder and receives the whole manual.
        for (int i = 4; i < argc; ++i)
            manual.write(argv[i], style);
        // The difference between the two numbers is how many commands still lack a text.
        std::printf("manual: %zu command pages, %zu with written text\n", manual.command_count(),
                    manual.written_count());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_manual: %s\n", e.what());
        return 1;
    }
    return 0;
}
