#pragma once
// The import file dialog of File > Import: the program's file dialog over the command's row
// of the import command table (title, filter, several files chosen at once), with its OK button
// reading "&Import" and an "O&ptions" button unless the row has no panel. The Options button
// does what the row says: post the Gerber or drill option command to the main window (the sheet
// opens after the dialog), open the HPGL sheet or the GDS-TXT, bitmap, netlist or job options
// (the job options' layer becomes the import start layer). For ODB++ the button reads
// "From &Dir" (it keeps the folder shown, sets the From-Dir flag and closes as cancelled) and a
// check box "Legacy import method (use only as fallback)" sets the legacy flag at once.
// Building the dialog sets the import kind of its row; for the netlist and job rows it proposes
// the import start layer. User-interface thread only.

#include "app/CCustomFileDialog.h"

#include <vector>

struct IMPORT_COMMAND;
class QCheckBox;

class CFileImportDialog : public CCustomFileDialog {
    Q_OBJECT
public:
    // folder_out as for CCustomFileDialog (the remembered import folder), may be null.
    CFileImportDialog(QWidget* parent, const IMPORT_COMMAND& command, CString* folder_out);

    const IMPORT_COMMAND& command() const { return command_; }
    QPushButton* options_button() const { return options_; }
    QCheckBox* legacy_box() const { return legacy_; }
    bool from_dir() const { return from_dir_; }
    const CString& from_dir_folder() const { return from_dir_folder_; }
    // The chosen files in the dialog's order.
    std::vector<CString> paths() const;

private:
    void run_options();

    const IMPORT_COMMAND& command_;
    QPushButton* options_ = nullptr;
    QCheckBox* legacy_ = nullptr;
    bool from_dir_ = false;
    CString from_dir_folder_;
};
