/*
 * Builds a save dialog on the base file dialog: save_filter makes the filter text for the base
 * constructor, then the body adds the options button and moves the caller's callback into it.
 */
#include "app/CFileSaveWOptionsDialog.h"

#include <QPushButton>

namespace {

CString save_filter(const char* extension) {
    CString ext(extension ? extension : "");
    if (ext.IsEmpty())
        return "All Files (*)";
    // For "drl" the result is "DRL Files (*.drl);;All Files (*)"; the double semicolon separates
    // filters in Qt.
    CString upper = ext;
    upper.MakeUpper();
    return upper + " Files (*." + ext + ");;All Files (*)";
}

} // namespace

CFileSaveWOptionsDialog::CFileSaveWOptionsDialog(QWidget* parent, const char* title,
                                                 const char* options_text,
                                                 std::function<void()> options,
                                                 const char* extension, const char* proposed_name,
                                                 CString* folder_out, const char* ok_text)
    : CCustomFileDialog(parent, false, title, extension, proposed_name, save_filter(extension),
                        ok_text, folder_out) {
    options_button_ =
        add_action_button(options_text ? options_text : "O&ptions", std::move(options));
    options_button_->setObjectName("optionsButton");
}
