/*
 * Lets the user choose between inserting into the active layers and inserting into a typed set,
 * and stores the choice in g_insert_layers on OK. The text field is the one place where the set is
 * held while the dialog is open: the list dialog starts from the parsed text and writes its result
 * back as text. Nothing global changes before accept() has found the set usable.
 */
#include "layers_dcodes/ui/CLayersForInsertDialog.h"

#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/layer_sets.h"
#include "layers_dcodes/layer_data_ops.h"
#include "layers_dcodes/ui/CLayersChooseDialog.h"
#include "layers_dcodes/ui/CLayersListDialog.h"
#include "platform/ui/run_modal.h"
#include "view/element_insertion.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

CLayersForInsertDialog::CLayersForInsertDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("dialog1835");
    setWindowTitle("Insert Into Layers...");
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Specify layers where elements will be inserted", this), 0, 0, 1, 3);
    active_ = new QRadioButton("&Active Layer(s)", this);
    grid->addWidget(active_, 1, 0, 1, 3);
    grid->addWidget(
        new QLabel("(as specified by the current layer and the layers \"Only\" checkbox)", this), 2,
        0, 1, 3);
    specified_ = new QRadioButton("Specified &Layer(s):", this);
    // The text shows the set inserts go to now: the active layers' set, or the visible layers
    // of the specified set.
    LAYER_CHOOSER_BASE shown;
    // Hidden layers are left out of the text, so pressing OK on an unchanged text stores just the
    // visible part of the earlier set. The range test comes first because the number indexes the
    // descriptor table.
    if (g_insert_layers.enabled) {
        for (int l : g_insert_layers.layers.to_vector())
            if (l >= 1 && l <= 255 && LAYER_DESCRIPTORS[l].is_visible())
                shown.set(l, true);
    } else {
        shown = operation_layer_range_set();
    }
    text_ = new QLineEdit(QString::fromLocal8Bit(shown.to_text().GetString()), this);
    text_->setObjectName("control1299");
    list_button_ = new QPushButton("<", this);
    // Push buttons in a dialog are auto-default unless told otherwise; with this off, Enter in the
    // text field does not open the list.
    list_button_->setAutoDefault(false);
    grid->addWidget(specified_, 3, 0);
    grid->addWidget(text_, 3, 1);
    grid->addWidget(list_button_, 3, 2);
    (g_insert_layers.enabled ? specified_ : active_)->setChecked(true);
    connect(list_button_, &QPushButton::clicked, this, &CLayersForInsertDialog::open_list);
    // Typing a set means the specified layers.
    connect(text_, &QLineEdit::textEdited, this, [this] { specified_->setChecked(true); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 4, 0, 1, 3);
}

LAYER_CHOOSER_BASE CLayersForInsertDialog::typed_set() const {
    LAYER_CHOOSER_BASE set;
    init_from_text(set, text_->text().toLocal8Bit().constData());
    return set;
}

// The list dialog works on a local set, so Cancel leaves both the text and the radio buttons as
// they were.
void CLayersForInsertDialog::open_list() {
    LAYER_CHOOSER_BASE set = typed_set();
    CLayersListDialog list(&set, 0, nullptr, 3, nullptr, {}, this);
    if (run_modal(list) != QDialog::Accepted)
        return;
    text_->setText(QString::fromLocal8Bit(set.to_text().GetString()));
    // setText does not emit textEdited, so the radio button has to be switched here as well.
    specified_->setChecked(true);
}

void CLayersForInsertDialog::accept() {
    if (specified_->isChecked()) {
        LAYER_CHOOSER_BASE set = typed_set();
        // An empty set would make every insert go nowhere (and a cleared field would read as
        // every layer).
        if (text_->text().trimmed().isEmpty())
            set = LAYER_CHOOSER_BASE();
        // The refusal returns before any global is written, and the whole text is selected so that
        // typing replaces it.
        if (!require_some_layer(set)) {
            text_->setFocus();
            text_->selectAll();
            return;
        }
        g_insert_layers.enabled = true;
        g_insert_layers.layers = set;
        set_layers_active(set, true, true);
    } else {
        // Just the flag is cleared; the stored set of layers stays as it was.
        g_insert_layers.enabled = false;
    }
    QDialog::accept();
}

void run_insert_layers_dialog() {
    CLayersForInsertDialog dialog;
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    RefreshLayersUi();
    if (g_db_services.redraw_view)
        g_db_services.redraw_view();
}
