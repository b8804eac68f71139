#pragma once
// "Replace With Skeleton": the skeleton settings (polyops/skeleton.h) and the D code that draws
// the skeleton. The type is one of "&Complete", "Bac&kbone Only" and "&Endpoints Only"; "Brush
// &Width:" is a length (a number with an optional unit word, the display unit otherwise, not
// negative); "&D Code for Skeleton" a D-code number from 4 to 99999 (the settings' default D
// code). OK checks both fields (a bad one is named in an error box and keeps the dialog open)
// and stores the three settings. User-interface thread only; runs through run_modal.

#include <QDialog>

class QLineEdit;
class QRadioButton;

class CSkeletonDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSkeletonDlg(QWidget* parent = nullptr);

    QRadioButton* type_button(int type) const { return types_[type]; }
    QLineEdit* width_edit() const { return width_; }
    QLineEdit* dcode_edit() const { return dcode_; }

    void accept() override;

private:
    QRadioButton* types_[3];
    QLineEdit* width_;
    QLineEdit* dcode_;
};

// Runs the dialog; true after OK (the settings then hold its values).
bool run_skeleton_dialog();
