/*
 * Running a command and asking for its menu state share one lookup that walks the target tables in
 * enum order. The entry that would run is therefore also the one that decides whether the item is
 * enabled. A dispatch asks the update handler again at the moment of the call, so a disabled
 * command runs nothing and is not remembered.
 */
#include "app/CommandRouter.h"

#include "view/recent_commands.h"

void CommandRouter::add(Target target, unsigned id, Handler run, UpdateHandler update) {
    tables_[target][id] = Entry{std::move(run), std::move(update)};
}

void CommandRouter::clear(Target target) {
    tables_[target].clear();
}

void CommandRouter::remove(Target target, unsigned id) {
    tables_[target].erase(id);
}

const CommandRouter::Entry* CommandRouter::find(unsigned id) const {
    for (const auto& table : tables_) {
        const auto it = table.find(id);
        // An entry whose run handler is empty is passed over, so a later target can still serve
        // the id.
        if (it != table.end() && it->second.run)
            return &it->second;
    }
    return nullptr;
}

bool CommandRouter::has_handler(unsigned id) const {
    return find(id) != nullptr;
}

bool CommandRouter::dispatch(unsigned id) {
    const Entry* entry = find(id);
    if (!entry || !update(id).enabled)
        return false;
    // The view's context menu offers the recently routed commands again.
    remember_command(id);
    // The handler may replace the tables (a new document); it runs from a copy.
    const Handler run = entry->run;
    if (before_run_)
        before_run_(id);
    run();
    return true;
}

CCmdUI CommandRouter::update(unsigned id) const {
    CCmdUI ui;
    ui.id = id;
    const Entry* entry = find(id);
    if (!entry) {
        ui.enabled = false;
        return ui;
    }
    if (entry->update)
        entry->update(ui);
    return ui;
}
