#pragma once
// The tool-setup form: the tool table as an editable grid (type and diameter of each tool, the
// machining parameters in the order the protocol lists them) with the commands of the form,
// speaking to the job only through the tool-setup text protocol (tool_setup_callback.h): it
// reads the list with code 0, sends the edited tools with code 1, renumbers with codes 2..6,
// merges with code 10 and writes the drill report with codes 7 and 8. Every reply is shown in
// its status line. Its settings folder (the user's data folder, created and seeded on first
// use) is shown at the bottom. User-interface thread only; runs through run_modal.

#include "platform/CString.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QTableWidget;

class CToolSetupForm : public QDialog {
    Q_OBJECT
public:
    using CALLBACK = std::function<CString(int code, const char* argument)>;
    CToolSetupForm(CALLBACK callback, const CString& folder, QWidget* parent = nullptr);

    QTableWidget* table() const { return table_; }
    QLabel* reply() const { return reply_; }
    QLineEdit* report_name() const { return report_; }
    // Reads the list again (code 0).
    void reload();
    // Sends every row as a code-1 text; the reply.
    CString apply();
    // Sends one of the other codes with an argument, shows the reply and reloads.
    CString send(int code, const CString& argument);

private:
    CALLBACK callback_;
    CString unit_;
    QTableWidget* table_;
    QLabel* reply_;
    QLineEdit* report_;
};

// Setup > Tool Codes: the form or the classic dialog, by the preference; other: the one the
// preference does not choose (Ctrl+Shift+F5). program_folder: where the seed "CAM" folder is.
void run_tool_setup(bool other, const char* program_folder);
