#pragma once
// The "Overlap" sheet of Special Modules > Trace/Pad Overlap: the shared layer page (source
// layers, the destination layer and "Clear destination layers first"), the shared options page
// (reference frame, milestone; no current D code) and "Operation" (COverlapPage: the element
// margin and the eleven operations). Visited pages store into the sheet's values; OK writes them
// and runs the operation. A bad margin keeps the sheet open on its page. User-interface thread
// only.

#include "app/dialogs/CPropertyPage.h"

#include <cstdint>
#include <functional>

class QLineEdit;
class QRadioButton;

struct OVERLAP_SHEET_VALUES {
    int32_t margin = 0;
    int radio = 0;
};

class COverlapPage : public CPropertyPage {
    Q_OBJECT
public:
    enum { k_id_radio = 1441, k_id_margin = 1450 };
    explicit COverlapPage(OVERLAP_SHEET_VALUES* values);
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;
    QRadioButton* radio(int index) const { return radios_[index]; }

private:
    OVERLAP_SHEET_VALUES* values_;
    QLineEdit* margin_;
    QRadioButton* radios_[11];
};

// Special Modules > Trace/Pad Overlap: the sheet, then the operation. False on Cancel.
bool run_overlap_sheet(QWidget* parent, const std::function<bool()>& save_milestone);
