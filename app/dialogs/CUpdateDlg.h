#pragma once
// "Software updates for <program>": shown when the desktop's browser cannot open the update
// page. The page's address is a link (opened by the desktop when clicked; no browser inside the
// program) and "Check For Updates:" offers "&Monthly", "&Weekly" and "&Never". OK and Cancel both
// keep the choice in reminder(). User-interface thread only.

#include "platform/CString.h"

#include <QDialog>

class QLabel;
class QRadioButton;

class CUpdateDlg : public QDialog {
    Q_OBJECT
public:
    // reminder: 0 Monthly, 1 Weekly, 2 Never.
    CUpdateDlg(const CString& caption, const CString& address, int reminder,
               QWidget* parent = nullptr);
    // The chosen reminder, 0 to 2.
    int reminder() const;
    QLabel* address_label() const { return address_; }
    QRadioButton* choice(int k) const { return choices_[k]; }

private:
    QLabel* address_;
    QRadioButton* choices_[3];
};
