#pragma once
// The buttons of a custom toolbar (the Favorites bar) without a window system: per button a
// command (a main-menu path such as "View | Visibility | Visibility and Display") and a text
// (empty: the button shows its number). Kept in the profile under "Persistance\<bar name>" as
// "NumButtons", "1".."n" and "1Text".."nText"; loaded once, written back only after an edit. The
// edits answer the texts the bar shows. User-interface thread only.

#include "platform/CString.h"

#include <vector>

class CustomBarButtons {
public:
    // section: the registry key of the bar; capacity: how many buttons it can hold.
    CustomBarButtons(const CString& section, int capacity);

    void set_section(const CString& section) { section_ = section; }
    // Reads at most `capacity` buttons; a missing or negative "NumButtons" loads none.
    void load();
    // When something was edited: the bar's key is deleted and every button written afresh
    // (nothing without a key). False when the registry could not be written.
    bool save_if_modified();

    int size() const { return int(commands_.size()); }
    int capacity() const { return capacity_; }
    bool modified() const { return modified_; }
    const CString& command(int index) const { return commands_[size_t(index)]; }
    const CString& text(int index) const { return texts_[size_t(index)]; }
    // The text, or the button's number (index + 1) when it has none.
    CString display_text(int index) const;
    // The last item of the button's menu path; the first nine add " (Alt+<n>)".
    CString tip_text(int index) const;
    // <application data folder>Bitmaps/<button_bitmap_file_name of the path's last item>; empty
    // when that item names no file.
    CString bitmap_path(int index) const;
    // The first button with this command (case ignored), or -1.
    int find_command(const char* command) const;

    // With no buttons: the one button "View | Visibility | Visibility and Display". When its
    // picture is missing from the data folder's Bitmaps but the program folder's Bitmaps holds
    // one of that name, it is copied there.
    void add_default_buttons();
    // Each answers false with the error to show, or true with the message of the change.
    bool add(const CString& command, CString& message);
    bool change(int index, const CString& command, CString& message);
    // Stores the text (cleared when it is the button's own number).
    void change_text(int index, const CString& text);
    void remove(int index);
    // Every button goes; the default button comes back.
    void remove_all();

private:
    bool refuse_mapped(const CString& command, CString& message) const;

    CString section_;
    int capacity_;
    bool modified_ = false;
    std::vector<CString> commands_;
    std::vector<CString> texts_;
};

// The last item of a menu path ("View | Visibility | Visibility and Display" -> "Visibility and
// Display").
CString menu_path_last_item(const CString& path);
// The picture file of a menu item inside Bitmaps: "<item>.bmp" with '/' and '\' made '_'; empty
// for an item of dots alone.
CString button_bitmap_file_name(const CString& item);
// A menu item's text as the paths spell it: up to the first tab, trailing dots cut, every '&'
// removed.
CString cleaned_menu_text(const char* text);
