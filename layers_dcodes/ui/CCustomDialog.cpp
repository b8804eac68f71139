/*
 * Edits a custom aperture through a private working copy: the fields are loaded from its macro
 * header, stored back into it, and the whole copy is assigned to the caller's aperture on OK or
 * after a successful import. Actions that use the name or type store the fields first, so that
 * they see what was typed. The table entry may be null; import needs it, while building and
 * exporting then use number 0.
 */
#include "layers_dcodes/ui/CCustomDialog.h"

#include "app/CCustomFileDialog.h"
#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/aperture_primitives.h"
#include "database/db_services.h"
#include "database/layer_sets.h"
#include "export/custom_shape_file.h"
#include "fabrication/custom_apertures.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "layers_dcodes/ui/CPickLayerDlg.h"
#include "platform/ui/run_modal.h"
#include "view/view_window_ops.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

namespace {

// The position is the stored mode less 1 (MDA 1, GerberX 2, Subfigure 3), so a new order would
// change the meaning of stored modes.
const char* const k_types[] = {"MDA", "GerberX", "Subfigure"};

// The folder and the plain name of a chosen path.
void split_path(const CString& path, CString& folder, CString& name) {
    // "/a/b.gbr" gives "/a" and "b.gbr"; a path without a slash gives an empty folder and the
    // whole text as the name.
    const int slash = path.ReverseFind('/');
    folder = slash >= 0 ? path.Left(slash) : CString();
    name = slash >= 0 ? path.Mid(slash + 1) : path;
}

} // namespace

// The dialog owns the working copy and deletes it in the destructor; the aperture and the entry
// belong to the caller and must outlive the dialog.
CCustomDialog::CCustomDialog(APERTURE* aperture, DIX_DESC* entry, QWidget* parent)
    : QDialog(parent), target_(aperture), working_(new APERTURE(*aperture)), entry_(entry) {
    setObjectName("CCustomDialog");
    setWindowTitle("Custom Aperture");
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    file_ = new QLineEdit(this);
    file_->setObjectName("file");
    file_->setMaxLength(30);
    type_ = new QComboBox(this);
    type_->setObjectName("type");
    form->addRow("&File:", file_);
    form->addRow("&Type:", type_);
    top->addLayout(form);
    auto* grid = new QGridLayout;
    struct BUTTON {
        const char* name;
        const char* text;
        const char* tip;
        void (CCustomDialog::*fn)();
    };
    const BUTTON buttons[] = {
        {"build_shape", "Build &Shape",
         "Make a new shape from elements inside frame on active layer(s)\nFrom frame",
         &CCustomDialog::build_shape},
        {"make_primitives", "Make &Primitives...",
         "Create elements for each primitive in shape, centered at cursor\nAt cursor",
         &CCustomDialog::make_primitives},
        {"browse", "&Browse...", nullptr, &CCustomDialog::browse},
        {"import", "&Import...", nullptr, &CCustomDialog::import_file},
        {"export", "&Export...", nullptr, &CCustomDialog::export_file},
    };
    int at = 0;
    for (const BUTTON& b : buttons) {
        auto* button = new QPushButton(b.text, this);
        button->setObjectName(b.name);
        if (b.tip)
            button->setToolTip(QString::fromLatin1(b.tip));
        // The member pointer is copied because the button table is gone once the constructor
        // returns, long before a click.
        const auto fn = b.fn;
        connect(button, &QPushButton::clicked, this,
                [this, fn] { run_guarded([&] { (this->*fn)(); }); });
        // Two buttons a row: the fifth, with at = 4, goes to row 2, column 0.
        grid->addWidget(button, at / 2, at % 2);
        ++at;
    }
    top->addLayout(grid);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &CCustomDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CCustomDialog::reject);
    top->addWidget(box);

    // The types must be in the box before show_fields selects one by index.
    for (const char* t : k_types)
        type_->addItem(t);
    const S_HEADER* h = working_->macro_header();
    // Mode 3 is Subfigure. The buttons are set once, from the mode at opening, and do not follow a
    // later choice in the type box.
    const bool subfigure = h && h->mode == 3;
    for (const char* name : {"build_shape", "make_primitives", "import"})
        button(name)->setEnabled(!subfigure);
    if (!entry_)
        button("import")->setEnabled(false);
    show_fields();
}

CCustomDialog::~CCustomDialog() {
    delete working_;
}

// Finds a button by the object name given in the constructor; an unknown name gives null.
QPushButton* CCustomDialog::button(const char* name) const {
    return findChild<QPushButton*>(name);
}

void CCustomDialog::show_fields() {
    const S_HEADER* h = working_->shape == k_shape_custom ? working_->macro_header() : nullptr;
    if (!h)
        return;
    // Mode 3 selects index 2; a mode outside 1 to 3, such as 0, shows index 1, GerberX.
    type_->setCurrentIndex(h->mode >= 1 && h->mode <= 3 ? h->mode - 1 : 1);
    // strnlen stops at the end of the field, because a name that fills it has no closing zero.
    file_->setText(QString::fromLatin1(h->name, int(strnlen(h->name, sizeof h->name))));
}

// Only while the aperture is custom: the name is the first 30 bytes of File, the type the
// chosen item + 1.
void CCustomDialog::store_fields() {
    S_HEADER* h = working_->shape == k_shape_custom ? working_->macro_header() : nullptr;
    if (!h)
        return;
    const QByteArray name = file_->text().toLatin1().left(30);
    // Clearing the whole field first keeps the tail of a longer old name from staying behind a
    // shorter new one.
    std::memset(h->name, 0, sizeof h->name);
    std::memcpy(h->name, name.constData(), size_t(name.size()));
    h->mode = uint8_t(type_->currentIndex() + 1);
}

void CCustomDialog::accept() {
    store_fields();
    *target_ = *working_;
    QDialog::accept();
}

void CCustomDialog::build_shape() {
    const bool autocenter = ask_yes_no("Autocenter");
    // The build works on the working copy, so the fields are reloaded from it on success and left
    // alone otherwise.
    if (build_custom_from_frame(*working_, autocenter, entry_ ? entry_->number : 0))
        show_fields();
}

void CCustomDialog::make_primitives() {
    store_fields();
    // The picker starts from the current layer and writes its choice into this local, so the
    // current layer itself is not changed here.
    int layer = g_db_services.current_layer();
    CPickLayerDlg picker("Primitives Layer", &layer, "Generated data is centered at the cursor",
                         nullptr, 1, false, this);
    if (run_modal(picker) != QDialog::Accepted)
        return;
    make_primitives_at(*working_, view_cursor(), layer);
}

void CCustomDialog::browse() {
    CCustomFileDialog dialog(this, true, "Browse", nullptr, file_->text().toLatin1().constData(),
                             "All Files (*)", nullptr);
    if (dialog.DoModal() != 1)
        return;
    file_->setText(QString::fromLatin1(
        path_relative_to(dialog.path().GetString(), current_directory(true).GetString())));
}

// The open or save dialog of a custom shape file, starting from the File text when it is a
// usable name; on OK File takes the chosen file's name and path the whole path.
bool CCustomDialog::choose_shape_file(bool open, CString& path, CString& folder) {
    // Kept in a local because the dialog is given a pointer into these bytes.
    const QByteArray start = file_->text().toLatin1();
    CCustomFileDialog dialog(
        this, open, open ? "Import Shape From Gerber File" : "Export Shape To Gerber File", nullptr,
        is_valid_macro_name(start.constData()) ? start.constData() : nullptr,
        "Gerber Files (*.gb? *.ge? *.pho);;All Files (*)", open ? "&Import" : "&Export");
    if (dialog.DoModal() != 1)
        return false;
    path = dialog.path();
    CString name;
    split_path(path, folder, name);
    // File is set before store_fields so that the working copy takes the chosen file's name.
    file_->setText(QString::fromLatin1(name.GetString()));
    store_fields();
    return true;
}

void CCustomDialog::import_file() {
    CString path, folder;
    if (!entry_ || !choose_shape_file(true, path, folder))
        return;
    // The entry gets the working copy first, so the import starts from the name and type just
    // stored.
    entry_->set_aperture(*working_);
    const CString text = import_custom_shape_path(*entry_, path);
    // An empty text ends the import with the dialog still open and the working copy not reloaded.
    if (text.IsEmpty())
        return;
    show_info("%s", text.GetString());
    *working_ = entry_->aperture;
    *target_ = *working_;
    // The base accept is called directly, because this class's own would store the fields over the
    // header just imported.
    QDialog::accept();
}

void CCustomDialog::export_file() {
    CString path, folder;
    if (!choose_shape_file(false, path, folder))
        return;
    DIX_DESC shown;
    shown.number = entry_ ? entry_->number : 0;
    shown.aperture = *working_;
    // The file is written from the entry when there is one, so the entry must hold the working
    // copy first; `shown` serves only when there is none.
    if (entry_)
        entry_->set_aperture(*working_);
    write_custom_shape_file(entry_ ? *entry_ : shown, true, folder.GetString());
}
