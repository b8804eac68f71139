#pragma once
// The "Clip Silkscreen" sheet: the shared layer page (the silkscreen layer and the padmaster
// layer), the shared options page (reference frame, milestone; no current D code) and "Parameters"
// (CSilkPage: clearance, "Delete clipped traces shorter than", the method, "Delete original
// traces"; the note and the delete check are enabled for the clipping method only). Visited pages
// store into the sheet's values; OK writes them and runs the chosen method on the silkscreen
// layer. A bad length keeps the sheet open on its page. User-interface thread only.

#include "app/dialogs/CPropertyPage.h"

#include <cstdint>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

struct SILK_SHEET_VALUES {
    int32_t clearance = 0;
    int32_t shorter_than = 0;
    uint8_t method = 0;
    uint8_t flags = 0;
};

class CSilkPage : public CPropertyPage {
    Q_OBJECT
public:
    enum {
        k_id_clearance = 1450,
        k_id_shorter = 1451,
        k_id_scratches = 1452,
        k_id_clipping = 1453,
        k_id_delete = 1454
    };
    explicit CSilkPage(SILK_SHEET_VALUES* values);
    bool DoDataExchange(DATA_EXCHANGE& dx) override;
    void OnOK() override;
    QLabel* note() const { return note_; }

private:
    void follow_method();

    SILK_SHEET_VALUES* values_;
    QLineEdit* clearance_;
    QLineEdit* shorter_;
    QRadioButton* clipping_;
    QCheckBox* delete_;
    QLabel* note_;
};

// Special Modules > Clip Silkscreen Traces: the sheet, then the chosen method. False on Cancel.
bool run_clip_silkscreen_sheet(QWidget* parent, const std::function<bool()>& save_milestone);
