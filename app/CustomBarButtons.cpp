/*
 * Keeps a toolbar's buttons as two parallel lists, commands and texts, which are loaded from the
 * registry, edited in memory and written back once the modified flag is set. A button's number is
 * its index plus one; it names the button's registry values, its default label and, for the first
 * nine, its Alt key. The picture file is derived from the last item of the button's menu path, so
 * a button and its bitmap are tied only through that text.
 */
#include "app/CustomBarButtons.h"

#include "app/app_environment.h"
#include "foundation/CFolderUtils.h"
#include "foundation/item_text.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "platform/AtomicOutputFile.h"
#include "platform/CRegistry.h"

#include <strings.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace {

// The Visibility and Display dialog, by its path in this program's menu.
constexpr const char* k_default_button = "View | Visibility | Visibility and Display";

// Copies the picture shipped in the program folder's Bitmaps to `target` (a file of the
// application data folder's Bitmaps) when the target is missing; a failed copy leaves no file.
void copy_shipped_bitmap(const CString& target) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (target.IsEmpty() || fs::exists(target.str(), ec))
        return;
    const fs::path source =
        fs::path(program_folder().str()) / "Bitmaps" / fs::path(target.str()).filename();
    if (!fs::is_regular_file(source, ec))
        return;
    std::ifstream in(source, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The iterators read the stream buffer directly, so a finished read leaves the stream good; a
    // file that could not be opened has its fail bit set and stops here.
    if (!in.good() && !in.eof())
        return;
    if (!CFolderUtils::EnsureFolder(fs::path(target.str()).parent_path().string().c_str()))
        return;
    AtomicOutputFile out;
    if (!out.open(target))
        return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), out.file()) != bytes.size())
        out.set_failed();
    out.commit();
}

} // namespace

CString menu_path_last_item(const CString& path) {
    // Without a bar the whole path is the item. The trim removes the blank that follows the bar in
    // " | ".
    const int bar = path.ReverseFind('|');
    CString item = bar < 0 ? path : path.Mid(bar + 1);
    item.Trim();
    return item;
}

// The tab part goes first, because the dots are only trailing once it is cut: "&Open...\tCtrl+O"
// becomes "&Open...", then "&Open", then "Open". Null gives an empty text.
CString cleaned_menu_text(const char* text) {
    std::string s = text ? text : "";
    if (const size_t tab = s.find('\t'); tab != std::string::npos)
        s.erase(tab);
    while (!s.empty() && s.back() == '.')
        s.pop_back();
    std::erase(s, '&');
    return CString(s);
}

CustomBarButtons::CustomBarButtons(const CString& section, int capacity)
    : section_(section), capacity_(capacity) {}

void CustomBarButtons::load() {
    commands_.clear();
    texts_.clear();
    if (section_.IsEmpty())
        return;
    const CRegistry registry;
    uint32_t count = 0;
    // The count is stored unsigned, so a negative one shows only after the cast: 0xFFFFFFFF reads
    // as -1 and loads nothing.
    if (!registry.GetDword(section_, "NumButtons", count) || int32_t(count) < 0)
        return;
    const int n = std::min(int(count), capacity_);
    for (int k = 1; k <= n; ++k) {
        CString command, text;
        registry.GetString(section_, format_cstring("%d", k), command);
        registry.GetString(section_, format_cstring("%dText", k), text);
        // Both lists grow together, whatever the two reads gave, so value k always lands at index
        // k - 1 and a text stays with its command.
        commands_.push_back(command);
        texts_.push_back(text);
    }
}

bool CustomBarButtons::save_if_modified() {
    if (!modified_ || section_.IsEmpty())
        return true;
    CRegistry registry;
    // Deleting the key first removes values that the new list no longer covers: going from three
    // buttons to two would otherwise leave "3" and "3Text" behind.
    registry.Delete(section_, nullptr);
    bool ok = registry.SetDword(section_, "NumButtons", uint32_t(size()));
    // Writing stops at the first failure. The modified flag then stays set, so the next call
    // writes the whole list again.
    for (int i = 0; ok && i < size(); ++i) {
        ok = registry.SetString(section_, format_cstring("%d", i + 1), commands_[size_t(i)]);
        if (ok && !texts_[size_t(i)].IsEmpty())
            ok = registry.SetString(section_, format_cstring("%dText", i + 1), texts_[size_t(i)]);
    }
    if (ok)
        modified_ = false;
    return ok;
}

CString CustomBarButtons::display_text(int index) const {
    return text(index).IsEmpty() ? format_cstring("%d", index + 1) : text(index);
}

CString CustomBarButtons::tip_text(int index) const {
    CString tip = menu_path_last_item(command(index));
    if (index < 9)
        tip += paren_suffix(format_cstring("Alt+%d", index + 1));
    return tip;
}

CString button_bitmap_file_name(const CString& item) {
    // The name comes from menu text that the profile may have been edited to hold: every folder
    // separator becomes '_' so that the file stays inside Bitmaps, and a name of dots alone
    // (".", "..") names no file at all.
    std::string name = item.str();
    for (char& c : name)
        if (c == '/' || c == '\\')
            c = '_';
    // An empty item is caught here as well, since it has no character other than a dot. Separators
    // are already replaced, so "../x" has become ".._x" and counts as an ordinary name.
    if (name.find_first_not_of('.') == std::string::npos)
        return CString();
    return CString(name + ".bmp");
}

CString CustomBarButtons::bitmap_path(int index) const {
    const CString name = button_bitmap_file_name(menu_path_last_item(command(index)));
    return name.IsEmpty() ? CString() : application_data_folder() + "Bitmaps/" + name;
}

int CustomBarButtons::find_command(const char* command) const {
    for (int i = 0; i < size(); ++i)
        if (strcasecmp(commands_[size_t(i)].GetString(), command) == 0)
            return i;
    return -1;
}

void CustomBarButtons::add_default_buttons() {
    // Only an empty bar gets the default. The modified flag is left alone, so the default by
    // itself is not written to the registry.
    if (!commands_.empty())
        return;
    commands_.emplace_back(k_default_button);
    texts_.emplace_back();
    // Its picture ships in the program folder; the bar reads pictures from the data folder.
    copy_shipped_bitmap(bitmap_path(0));
}

// True means refused, with the message filled in; otherwise the message is left untouched. The
// search covers every button, so changing a button to the command it already has is refused too.
bool CustomBarButtons::refuse_mapped(const CString& command, CString& message) const {
    const int existing = find_command(command);
    if (existing < 0)
        return false;
    message = format_cstring("%s\nis already mapped to button #%d", quote_text(command).GetString(),
                             existing + 1);
    return true;
}

bool CustomBarButtons::add(const CString& command, CString& message) {
    if (size() >= capacity_ || refuse_mapped(command, message))
        return false;
    commands_.push_back(command);
    texts_.emplace_back();
    modified_ = true;
    message = format_cstring("Added button #%d:\n%s", size(), quote_text(command).GetString());
    return true;
}

bool CustomBarButtons::change(int index, const CString& command, CString& message) {
    if (index < 0 || index >= size() || refuse_mapped(command, message))
        return false;
    commands_[size_t(index)] = command;
    // The old label described the old command, so the button goes back to showing its number.
    texts_[size_t(index)].Empty();
    modified_ = true;
    message =
        format_cstring("Button #%d changed to:\n%s", index + 1, quote_text(command).GetString());
    return true;
}

void CustomBarButtons::change_text(int index, const CString& text) {
    if (index < 0 || index >= size())
        return;
    // A label equal to the button's own number is stored as empty, so it keeps following the
    // position: "3" typed on the third button shows as "2" once an earlier button is removed.
    texts_[size_t(index)] = text == format_cstring("%d", index + 1) ? CString() : text;
    modified_ = true;
}

void CustomBarButtons::remove(int index) {
    if (index < 0 || index >= size())
        return;
    // Both lists must lose the same index, or every later text would belong to the wrong command.
    // The buttons behind it move down by one number.
    commands_.erase(commands_.begin() + index);
    texts_.erase(texts_.begin() + index);
    modified_ = true;
}

void CustomBarButtons::remove_all() {
    commands_.clear();
    texts_.clear();
    // The lists have to be empty by now, because add_default_buttons does nothing while a button
    // exists.
    add_default_buttons();
    modified_ = true;
}
