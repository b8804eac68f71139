#pragma once
// File > Export: the export dialog (layers to export, Layer by layer or Combined, the target
// path, the options of the kind) and the commands that hand the choice to the export driver.
// The dialog offers every layer that is active and holds data, all chosen at first (for Drill &
// Rout the drill and rout layers only), and keeps
// the cursor position as the origin of a cursor-relative export; Layer by layer writes one file
// per layer name into the chosen folder, Combined writes every chosen layer into the one file
// named; Layer by layer into one zip file writes the layers' files into a private temporary
// folder and packs them into the zip file named (the job's title with ".zip" when no name is
// given). The method changes only when the user picks it; Browse asks for a folder for Layer by
// layer and for a file otherwise, and Export refuses, with the dialog kept open, a path that does
// not suit the method (a file for Layer by layer, a folder for Combined, a zip file's name
// without ".zip").
// File > Export > Gerber writes the kind the File Format option chooses, with the options of the
// settings. The remembered path, method and zip choice live for the run. User-interface thread
// only.

#include "app/CommandRouter.h"
#include "export/GERBER_OUTPUT_FORMAT.h"
#include "foundation/geometry_types.h"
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
    EXPORT_KIND kind() const { return kind_; }
    // The cursor position when the dialog was made.
    lPOINT origin() const { return origin_; }
    // Why the path does not suit the method (empty when it does).
    CString path_problem() const;
    // Export: refused, with the reason said and the dialog open, while path_problem() says why.
    void accept() override;
    // The options of the dialog's kind (the O&ptions button).
    void OnOptions();

private:
    void browse();

    EXPORT_KIND kind_;
    lPOINT origin_{0, 0};
    QListWidget* layers_ = nullptr;
    QButtonGroup* method_ = nullptr;
    QLineEdit* path_ = nullptr;
    class QCheckBox* zip_ = nullptr;
};

// Forgets the remembered path, method and zip choice, as at program start (tests).
void reset_remembered_export_choices();

// Runs an export command of the kind (File > Export > Gerber passes EXPORT_BASIC_GERBER, which
// the File Format option turns into the kind to write): the dialog, then the export; true when
// files were written.
bool run_file_export_command(QWidget* parent, EXPORT_KIND kind);
bool run_gerber_export_command(QWidget* parent);
// File > Export > GDS-TXT: the layers ("Pick layer(s) to export", the current layer offered),
// then "Export GDS-TXT File" with its O&ptions (the sagitta); the GDS-TXT writer writes it. True
// when a file was written.
bool run_gds_txt_export_command(QWidget* parent);
// File > Export > ODB++: the ODB++ options, then the target (a folder, or a ".tgz" or ".bz2"
// archive) for the job's layers as an ODB++ job (export/odb_writer.h); failures name the layer
// or file.
bool run_odb_export_command(QWidget* parent);
// File > Export > Brantley .env File: the save dialog with its options (version, format); the
// environment file writer is not in the program, which the command says.
bool run_env_export_command(QWidget* parent);
// File > Export > XNC: the shared folder picker, then every NC group of the active drill layers
// as an XNC file named after the job. False when cancelled or failed (reported).
bool run_xnc_export_command(QWidget* parent);

// The command id of File > Export > ODB++ (the program's own: the menu table has no other).
inline constexpr unsigned k_id_export_odb = 34190;

// Registers the File > Export rows: Gerber (33829), Gerber Export Format (33794), Drill & Rout
// (32777), Drill (NC) Export Format (33793), GDS-TXT (34005), MDA Autoplot (32874), Cutter Code
// (33264), Barco DPF (33295) and Autodesk DXF (33818), each through the export dialog with its
// options; ODB++ opens its options and then its target's save dialog; the .env file
// (32778) has its save dialog; XNC (33981) asks for a folder and writes the drill layers' XNC files
// into it.
void register_export_commands(CommandRouter& router, QWidget* parent);
