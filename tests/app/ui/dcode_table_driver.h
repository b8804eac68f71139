#pragma once
// Drives the D Codes table that a command opens: `open` runs the command (F5 from the menu);
// while it runs, the table goes to `fn` and is then accepted, every other dialog to `others`
// (default: accepted). True when the table opened.
#include "layers_dcodes/ui/CSetupDCodes.h"
#include "platform/ui/run_modal.h"

#include <functional>

inline bool drive_dcode_table(const std::function<void()>& open,
                              const std::function<void(CSetupDCodes&)>& fn,
                              const std::function<void(QDialog&)>& others = nullptr) {
    bool seen = false;
    g_modal_driver = [&](QDialog& d) {
        if (auto* table = dynamic_cast<CSetupDCodes*>(&d)) {
            seen = true;
            fn(*table);
            table->accept();
            return;
        }
        if (others)
            others(d);
        else
            d.accept();
    };
    open();
    g_modal_driver = nullptr;
    return seen;
}
