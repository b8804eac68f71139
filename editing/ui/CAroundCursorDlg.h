#pragma once
// The question Rotate and Mirror ask when they start: turn about the centre of the selected
// elements or about a point clicked with the crosshair, and whether the D-code renumberings go
// to the transcode report. The title is "<operation> Selected Elements "; the group reads
// "<operation> around" for Rotate and "<operation> across" for Mirror. The two answers start from
// and go back to the settings (selection_edit_field). User-interface thread only.

#include <QDialog>

class QCheckBox;
class QRadioButton;

class CAroundCursorDlg : public QDialog {
    Q_OBJECT
public:
    // operation: "Rotate" or "Mirror".
    explicit CAroundCursorDlg(const char* operation, QWidget* parent = nullptr);

    int around_cursor = 0;    // 0 centre of the selected elements, 1 cursor position
    int transcode_report = 0; // 1: write the report

    QRadioButton* centre_button() const { return centre_; }
    QRadioButton* cursor_button() const { return cursor_; }
    QCheckBox* report_box() const { return report_; }

    // Takes the answers and stores them in the settings.
    void accept() override;

private:
    QRadioButton* centre_ = nullptr;
    QRadioButton* cursor_ = nullptr;
    QCheckBox* report_ = nullptr;
};
