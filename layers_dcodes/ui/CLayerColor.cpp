/*
 * Edits a private copy of the seventeen palette colours and picks one of the fifteen layer colours
 * for a layer. Entry 0 is the background, 1 to 15 are the list rows and 16 is the unselected grey.
 * redefine() changes one entry of the copy, then reloads the list and the side controls. accept()
 * applies the copy to the current palette and sets the layer's colour, while factory_defaults()
 * applies its colours at once.
 */
#include "layers_dcodes/ui/CLayerColor.h"

#include "database/LYDESC.h"
#include "database/db_services.h"
#include "foundation/messages.h"
#include "layers_dcodes/layer_data_ops.h"
#include "platform/ui/run_modal.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Red sits in the lowest byte and blue in the third: 0x0000FF gives pure red and 0xFF0000 pure
// blue.
QColor to_qcolor(uint32_t bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// The inverse of to_qcolor: red 1, green 2, blue 3 packs to 0x030201. The top byte is always 0,
// and alpha is dropped.
uint32_t from_qcolor(const QColor& c) {
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

QPixmap swatch(uint32_t bgr, QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(to_qcolor(bgr));
    return pixmap;
}

} // namespace

C15Colors::C15Colors(QWidget* parent) : QListWidget(parent) {
    setObjectName("control1292");
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(96, 14));
}

// Rebuilds the fifteen rows and keeps the selection. The array needs all entries up to 15; entry 0
// is not listed, so row 0 shows entry 1 and row 14 shows entry 15.
void C15Colors::load(const uint32_t colours[17]) {
    // clear() loses the current row, so its index is saved first and restored after the refill.
    const int selected = currentRow();
    clear();
    for (int i = 1; i <= 15; ++i) {
        auto* item = new QListWidgetItem(QIcon(swatch(colours[i], iconSize())), QString::number(i));
        addItem(item);
    }
    if (selected >= 0)
        setCurrentRow(selected);
}

CLayerColor::CLayerColor(int layer, bool refresh, QWidget* parent)
    : QDialog(parent), layer_(layer), refresh_(refresh) {
    setWindowTitle(QString("Set Layer %1 Color").arg(layer));
    list_ = new C15Colors(this);
    list_->load(scheme_.colours);
    // A layer number outside 1 to 255 must not index the descriptors; it counts as colour 0, which
    // selects no row.
    const int index = layer >= 1 && layer <= 255 ? LAYER_DESCRIPTORS[layer].colour : 0;
    if (index >= 1 && index <= 15)
        list_->setCurrentRow(index - 1);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { redefine(-1); });

    auto* redefine_button = new QPushButton("Redefine &Color", this);
    redefine_button->setObjectName("control1293");
    connect(redefine_button, &QPushButton::clicked, this, [this] { redefine(-1); });
    auto* background_button = new QPushButton("&Background", this);
    background_button->setObjectName("control1297");
    connect(background_button, &QPushButton::clicked, this, [this] { redefine(0); });
    auto* unselected_button = new QPushButton("&Unselected Gray", this);
    unselected_button->setObjectName("control1298");
    connect(unselected_button, &QPushButton::clicked, this, [this] { redefine(16); });
    factory_ = new QPushButton("&Factory Defaults", this);
    factory_->setObjectName("control1294");
    connect(factory_, &QPushButton::clicked, this, [this] { factory_defaults(); });
    background_ = new QLabel(this);
    background_->setObjectName("control1296");
    unselected_ = new QLabel(this);
    unselected_->setObjectName("control1299");

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* side = new QGridLayout;
    side->addWidget(redefine_button, 0, 0, 1, 2);
    side->addWidget(background_button, 1, 0);
    side->addWidget(background_, 1, 1);
    side->addWidget(unselected_button, 2, 0);
    side->addWidget(unselected_, 2, 1);
    side->addWidget(factory_, 3, 0, 1, 2);
    side->setRowStretch(4, 1);
    auto* top = new QGridLayout;
    top->addWidget(list_, 0, 0);
    top->addLayout(side, 0, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    // This uses both swatch labels and the factory button, so it has to follow their creation.
    refresh_controls();
}

void CLayerColor::refresh_controls() {
    background_->setPixmap(swatch(scheme_.colours[0], QSize(32, 16)));
    unselected_->setPixmap(swatch(scheme_.colours[16], QSize(32, 16)));
    // The button is enabled as soon as one of the seventeen entries differs from its factory
    // colour.
    bool factory = true;
    for (int i = 0; i < 17; ++i)
        factory = factory && scheme_.colours[i] == factory_colour(i);
    factory_->setEnabled(!factory);
}

void CLayerColor::redefine(int entry) {
    if (entry < 0) {
        if (list_->currentRow() < 0) {
            show_info("Select color to redefine in list at left");
            return;
        }
        // Rows count from 0 and layer colours from 1, so row 2 edits entry 3.
        entry = list_->currentRow() + 1;
    }
    // Entry 16 is the last of the array, so anything above it is refused before indexing.
    if (entry > 16)
        return;
    QColorDialog dialog(to_qcolor(scheme_.colours[entry]), this);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    const uint32_t chosen = from_qcolor(dialog.selectedColor());
    // Choosing the same colour again leaves the copy and the controls as they are.
    if (chosen == scheme_.colours[entry])
        return;
    scheme_.colours[entry] = chosen;
    list_->load(scheme_.colours);
    refresh_controls();
}

void CLayerColor::factory_defaults() {
    // The built-in colours become the current ones at once, as do the factory colours of the
    // layer types; Cancel keeps them.
    const COLOR_SCHEME factory(COLOR_SCHEME::BUILT_IN_PALETTE);
    if (factory.apply(COLOR_SCHEME::APPLY_CURRENT_PALETTE))
        g_db_services.mark_data_changed();
    reset_type_colours_to_factory();
    // The dialog's copy is replaced as well, so colours redefined earlier in this dialog are
    // dropped and a later OK applies the factory set.
    scheme_ = factory;
    list_->load(scheme_.colours);
    refresh_controls();
}

void CLayerColor::accept() {
    if (scheme_.apply(COLOR_SCHEME::APPLY_CURRENT_PALETTE))
        g_db_services.mark_data_changed();
    // The order of the tests matters: with no row selected the layer keeps its colour, and the
    // refresh runs only if set_layer_colour returns true and the caller asked for it. Row 4 sets
    // colour 5.
    if (list_->currentRow() >= 0 && set_layer_colour(layer_, list_->currentRow() + 1) && refresh_)
        RefreshLayersUi();
    QDialog::accept();
}
