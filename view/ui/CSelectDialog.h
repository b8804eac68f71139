#pragma once
// "Selection and Alignment Options" (Select > Options...): inside or outside frames, crossing
// elements, ends-only alignment, the current layer, D code and net limits and the element-type
// filter. The fields start from the current values; OK stores them (selection_options.h) and
// stays open on the D-code field when it names no D code. User-interface thread only.

#include "app/dialogs/CExchangeDialog.h"

class CSelectDialog : public CExchangeDialog {
    Q_OBJECT
public:
    explicit CSelectDialog(QWidget* parent = nullptr);

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
};

// The handler of command 32996; true after OK.
bool show_selection_options();
