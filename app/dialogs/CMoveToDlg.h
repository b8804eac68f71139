#pragma once
// "Move Cursor To (<unit>)": X and Y in the current user unit (each a length or two numbers
// joined by one operator), the position method (Absolute from 0,0 / Relative from the relative
// origin / Incremental from the cursor) of the current coordinate display mode, and the buttons
// Copy (both texts to the clipboard, then Cancel), Paste (numbers from the clipboard into the
// fields), Abs Origin and Rel Origin (Cancel, then the view centres on that origin). OK writes
// the caller's point and the method only when both fields pass. The polar form
// (CMoveToPolarDlg) shares the layout without the four buttons. User-interface thread only.

#include "app/dialogs/CExchangeDialog.h"
#include "foundation/geometry_types.h"

class QButtonGroup;
class QLabel;

class CMoveToDlg : public CExchangeDialog {
    Q_OBJECT
public:
    // focus_first: the focus starts in X, else in Y. point: the start values in, the entered
    // values out (database units).
    CMoveToDlg(bool focus_first, lPOINT* point, QWidget* parent = nullptr);

    int method() const;
    void set_method(int method);
    QLabel* origin_text() const { return origin_; }
    // The buttons' actions, as their clicks run them.
    void copy();
    void paste();

protected:
    using EXCHANGE = bool (*)(DATA_EXCHANGE& dx, const CString& first, const CString& second,
                              lPOINT* target);
    // The layout of both forms; `exchange` checks and reads the two fields on OK.
    CMoveToDlg(bool focus_first, lPOINT* point, QWidget* parent, unsigned template_id,
               const char* first_label, const char* second_label, const char* separator,
               EXCHANGE exchange);
    // Shows the two texts, the focus in the start field with its text selected.
    void show_fields(const CString& first, const CString& second);
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    void go_to_origin(bool relative);
    bool focus_first_;
    lPOINT* point_;
    EXCHANGE exchange_;
    QButtonGroup* methods_ = nullptr;
    QLabel* origin_ = nullptr;
};
