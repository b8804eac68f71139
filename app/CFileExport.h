#pragma once
// File > Export > Gerber: the export dialog (layers to export, Layer by layer or Combined, the
// target path) and the command that hands the choice to the Gerber export driver. The dialog
// offers every layer that is active and holds data, all chosen at first; Layer by layer writes
// one file per layer name into the chosen folder, Combined writes every chosen layer into the
// one file named; Layer by layer into one zip file writes the layers' files into a private
// temporary folder and packs them into the zip file named (the job's title with ".zip" when no
// name is given). The remembered path, method and zip choice live for the run. User-interface
// thread only.

#include "app/CommandRouter.h"
#include "export/GERBER_OUTPUT_FORMAT.h"
#include "platform/CString.h"

#include <QDialog>

#include <vector>

class QButtonGroup;
class QLineEdit;
class QListWidget;

class CFileExport : public QDialog {
    Q_OBJECT
public:
    CFileExport(QWidget* parent, EXPORT_KIND kind);

    // 0 Layer by layer, 1 Combined.
    int method() const;
    void set_method(int method);
    CString path() const;
    void set_path(const char* path);
    // Layer by layer into one zip file.
    bool zip() const;
    void set_zip(bool zip);
    // The layers offered (ascending) and the ones checked.
    std::vector<int> offered_layers() const;
    std::vector<int> chosen_layers() const;
    void set_layer_chosen(int layer, bool chosen);

private:
    void browse();

    EXPORT_KIND kind_;
    QListWidget* layers_ = nullptr;
    QButtonGroup* method_ = nullptr;
    QLineEdit* path_ = nullptr;
    class QCheckBox* zip_ = nullptr;
};

// Runs the Gerber export command: the dialog, then the export; true when files were written.
bool run_gerber_export_command(QWidget* parent);
// Registers File > Export > Gerber (33829) with the document's table.
void register_export_commands(CommandRouter& router, QWidget* parent);
