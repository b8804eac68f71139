#pragma once
// Menu commands by id, routed as the single-document frame routes them: the view's handlers
// first, then the document's, the frame's and the application's. Each target keeps a table of
// command handlers and update handlers; an update handler enables, checks or renames the item.
// A command without any handler shows disabled. No window system here: the main frame builds
// its menu actions over this and asks it. User-interface thread only.

#include "platform/CString.h"

#include <functional>
#include <map>
#include <utility>

// What an update handler may change of one menu item.
struct CCmdUI {
    unsigned id = 0;
    bool enabled = true;
    // -1 not checkable, 0 unchecked, 1 checked.
    int checked = -1;
    // A checked state shown as a radio mark (one item of a group).
    bool radio = false;
    // A new item text ("&" mnemonic, "\t" key); empty keeps the text.
    CString text;
    // A tooltip in place of the item's own (why it is disabled, say); empty keeps its own.
    CString tip;
    void Enable(bool on = true) { enabled = on; }
    void SetCheck(int check = 1) { checked = check; }
    void SetRadio(bool on = true) {
        checked = on ? 1 : 0;
        radio = true;
    }
    void SetText(const char* new_text) { text = new_text; }
    void SetTip(const char* new_tip) { tip = new_tip; }
};

class CommandRouter {
public:
    enum Target { View, Document, Frame, Application, TargetCount };

    using Handler = std::function<void()>;
    using UpdateHandler = std::function<void(CCmdUI&)>;
    // Runs before the handler of every command that dispatch runs, with its id.
    using BeforeRun = std::function<void(unsigned)>;

    // Adds or replaces the handlers of `id` in the target's table; an empty update handler
    // leaves the item enabled.
    void add(Target target, unsigned id, Handler run, UpdateHandler update = {});
    // Removes every handler of the target (a view or document that goes away).
    void clear(Target target);
    // Removes the handlers of one id from the target's table.
    void remove(Target target, unsigned id);
    bool has_handler(unsigned id) const;
    // Runs the first handler of the id in routing order; false when none exists or the item's
    // update handler disables it. A command that runs is handed to remember_command first (the
    // view's recently used commands).
    bool dispatch(unsigned id);
    // Replaces what runs before every dispatched command (empty: nothing).
    void set_before_run(BeforeRun before) { before_run_ = std::move(before); }
    // The item's state from the first target that handles the id.
    CCmdUI update(unsigned id) const;

private:
    struct Entry {
        Handler run;
        UpdateHandler update;
    };
    const Entry* find(unsigned id) const;
    std::map<unsigned, Entry> tables_[TargetCount];
    BeforeRun before_run_;
};
