#pragma once
// The print options dialog ("Print", or "Print Preview" when opened for the preview): content,
// colours, fit or scale factor, page header (full path, pixels from the top), layer info line,
// raster method, frame, inside frame only, mirror X, and the Setup... and Font... buttons. It
// edits a PRINT_OPTIONS; OK checks the scale factor (0.0001 to 10000) and the header offset
// (0 to 300) and keeps the dialog open with a message when one is out of range.
// User-interface thread only.

#include "export/print_layout.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QRadioButton;

class CFilePrintDialog : public QDialog {
    Q_OBJECT
public:
    // view_allows_vector false: the raster check is disabled and set. setup and font run the
    // Setup... and Font... buttons.
    CFilePrintDialog(PRINT_OPTIONS& options, bool preview, bool view_allows_vector,
                     std::function<void()> setup, std::function<void()> font,
                     QWidget* parent = nullptr);

    // 1 after OK (the options written), 0 after Cancel.
    int DoModal();
    void accept() override;

    QRadioButton* content[4] = {};
    QRadioButton* colours[4] = {};
    QRadioButton* fit = nullptr;
    QRadioButton* by_factor = nullptr;
    QLineEdit* factor = nullptr;
    QCheckBox* header = nullptr;
    QCheckBox* full_path = nullptr;
    QLineEdit* header_offset = nullptr;
    QCheckBox* layer_line = nullptr;
    QCheckBox* raster = nullptr;
    QCheckBox* frame = nullptr;
    QCheckBox* inside_frame = nullptr;
    QCheckBox* mirror_x = nullptr;

private:
    PRINT_OPTIONS& options_;
};
