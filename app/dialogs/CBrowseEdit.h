#pragma once
// "File": one file name in an edit line with "&Browse" (a file dialog with the caller's filter,
// starting at the edited name or, when the line is empty, in the browse folder) and, when the
// caller wants it, "&Edit" (opens the named file with the program registered for text files,
// "TXTFILE"). OK writes the edited text, trailing blanks removed, to the caller's string; Cancel
// leaves it as it was. User-interface thread only; run through DoModal (run_modal).

#include "app/dialogs/CExchangeDialog.h"

class QLineEdit;
class QPushButton;

class CBrowseEdit : public CExchangeDialog {
    Q_OBJECT
public:
    static constexpr unsigned k_template = 432;
    static constexpr int k_id_text = 1628, k_id_browse = 1346, k_id_edit = 1347;

    // title: the window title when not null or empty (else "File"); target: the caller's
    // string, whose text the edit starts with; filter: the file dialog's filter
    // ("Name (*.ext);;All Files (*)"), null for every file.
    CBrowseEdit(const char* title, CString& target, const char* filter, bool edit_wanted,
                QWidget* parent = nullptr);

    // The folder Browse starts in while the edit line is empty.
    void set_browse_folder(const CString& folder) { browse_folder_ = folder; }
    // 1 after OK, 0 after Cancel.
    int DoModal();

    QLineEdit* text_edit() const { return text_; }
    QPushButton* browse_button() const { return browse_; }
    // Null when the Edit button was not wanted.
    QPushButton* edit_button() const { return edit_; }

    // The two buttons' actions, as a click runs them.
    void browse();
    void edit_file();

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    CString& target_;
    CString filter_;
    CString title_;
    CString browse_folder_;
    QLineEdit* text_ = nullptr;
    QPushButton* browse_ = nullptr;
    QPushButton* edit_ = nullptr;
};
