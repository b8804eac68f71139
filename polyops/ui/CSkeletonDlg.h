#pragma once
// "Replace With Skeleton": the skeleton settings (polyops/skeleton.h) and the D code that draws
// the skeleton. The type is one of "&Complete", "Bac&kbone Only" and "&Endpoints Only"; "Brush
// &Width:" is a length (a number with an optional unit word, the display unit otherwise, not
// negative); "&D Code for Skeleton" a D-code number from 4 to 99999 (the settings' default D
// code), with "<--- &Browse..." beside it when the caller hands a D-code picker (the list of
// the job's D codes lives above this module). OK checks both fields (a bad one is named in an
// error box and keeps the dialog open) and stores the three settings. User-interface thread
// only; runs through run_modal.

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;
class QRadioButton;

// Lets the user pick a D code for the number in the field (the picker a child of the widget)
// and writes the pick into the field; true when one was picked.
using DCODE_BROWSER = std::function<bool(QLineEdit*, QWidget*)>;

class CSkeletonDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSkeletonDlg(QWidget* parent = nullptr, DCODE_BROWSER browse = {});

    QRadioButton* type_button(int type) const { return types_[type]; }
    QLineEdit* width_edit() const { return width_; }
    QLineEdit* dcode_edit() const { return dcode_; }
    // Null when no picker was handed over.
    QPushButton* browse_button() const { return browse_; }

    void accept() override;

private:
    QRadioButton* types_[3];
    QLineEdit* width_;
    QLineEdit* dcode_;
    QPushButton* browse_ = nullptr;
    DCODE_BROWSER browse_dcode_;
};

// Runs the dialog, `browse` behind its Browse button; true after OK (the settings then hold its
// values).
bool run_skeleton_dialog(DCODE_BROWSER browse = {});
