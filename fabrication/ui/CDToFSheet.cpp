/*
 * Builds and runs the tabbed dialog that edits the draw-to-flash settings, in one form with a
 * conversion library and one for a single shape. `run_dtof_sheet` works on a local copy of the
 * stored parameters and hands its address to the pages. Pages with typed input first check and
 * parse it in `DoDataExchange` and keep the result in a member, then `OnOK` writes the control
 * values into the copy, and the copy is stored only once the sheet is accepted. The library page
 * differs: its list and buttons change `g_shape_library` directly, and list row i always stands
 * for library entry i, so both must grow and shrink together.
 */
#include "fabrication/ui/CDToFSheet.h"

#include "app/dialogs/CBrowseEdit.h"
#include "app/dialogs/CPropertySheet.h"
#include "database/dialog_validators.h"
#include "editing/tool_layers.h"
#include "fabrication/ui/CToolLayers.h"
#include "foundation/coord_text.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "layers_dcodes/ui/CBrowseDCode.h"
#include "layers_dcodes/ui/CLayersCombo.h"
#include "platform/ui/run_modal.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <filesystem>

LAYER_CHOOSER_BASE g_dtof_layers;

void add_list_columns(QTreeWidget* list,
                      const std::vector<std::pair<const char*, int>>& columns) {
    // Widths follow the list's font: with an M of 10 pixels, a column given as 17 becomes 170
    // pixels wide.
    const int m = QFontMetrics(list->font()).horizontalAdvance(QStringLiteral("M"));
    QStringList titles;
    for (const auto& c : columns)
        titles << QString::fromUtf8(c.first);
    list->setColumnCount(int(columns.size()));
    list->setHeaderLabels(titles);
    for (size_t i = 0; i < columns.size(); ++i)
        list->setColumnWidth(int(i), columns[i].second * m);
}

// Reports the error itself, so callers just return on 0. The answer works as a yes or no because
// callers ask for at least one row.
int require_selected_rows(QTreeWidget* list, int n, const char* noun) {
    const int selected = int(list->selectionModel()->selectedRows().size());
    if (selected >= n)
        return selected;
    const CString count = n == 1 ? CString("one entry") : format_cstring("%d entries", n);
    report_error(87, count.GetString(), noun);
    return 0;
}

// Selection is read live at each step and rows are addressed by index, so the function must not
// insert, remove or reselect rows; that is why deleting rows has a loop of its own in
// `on_command`.
bool for_each_selected_row(QTreeWidget* list, const std::function<bool(int)>& function) {
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        if (list->topLevelItem(row)->isSelected() && !function(row))
            return false;
    return true;
}

CDtofShapesList::CDtofShapesList(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    add_list_columns(this, {{"Old Shape or D Code", 17},
                            {"New Shape or D Code", 17},
                            {"Active", 7},
                            {"Count", 7}});
    // A double click goes through the same command as Space, so it toggles every selected row, not
    // specifically the one clicked.
    connect(this, &QTreeWidget::itemDoubleClicked,
            [this](QTreeWidgetItem*, int) { on_command(k_cmd_active); });
}

void CDtofShapesList::show_row(int index) {
    QTreeWidgetItem* item = topLevelItem(index);
    // Quietly ignores an index with no row or no library entry, so a row added ahead of its entry
    // would simply stay blank.
    if (!item || index < 0 || size_t(index) >= g_shape_library.size())
        return;
    const BLOB_MAP& e = g_shape_library[size_t(index)];
    item->setText(0, QString::fromUtf8(e.old_shape.GetString()));
    item->setText(1, QString::fromUtf8(e.new_shape.GetString()));
    item->setText(2, e.active ? QStringLiteral("ON") : QString());
    // A zero count writes nothing, which leaves the Count cell of a new row empty instead of
    // showing 0.
    if (e.count != 0)
        item->setText(3, QString::number(e.count));
}

// The new row is the last one and shows the library entry with the same index, so that entry must
// already exist.
void CDtofShapesList::append_row() {
    addTopLevelItem(new QTreeWidgetItem(this));
    show_row(topLevelItemCount() - 1);
}

// Rebuilds from an empty list: when pass i appends, the new row has index i and picks up entry i.
void CDtofShapesList::fill() {
    clear();
    for (size_t i = 0; i < g_shape_library.size(); ++i)
        append_row();
}

bool CDtofShapesList::on_command(unsigned id) {
    switch (id) {
    case k_cmd_add:
        // The entry is added before the row, because `append_row` reads its texts from the library
        // at once.
        add_library_entry();
        append_row();
        break;
    case k_cmd_delete:
        // Each pass looks again for the first selected row, since a removal shifts all later
        // indexes. With rows 1 and 3 selected, row 1 goes first, the old row 3 is then found as
        // row 2, and the next search finds none and ends the loop.
        for (;;) {
            int row = -1;
            for (int r = 0; r < topLevelItemCount() && row < 0; ++r)
                if (topLevelItem(r)->isSelected())
                    row = r;
            if (row < 0)
                break;
            // Entry and row go in the same step to keep the indexes equal. `takeTopLevelItem`
            // hands the item over to the caller, hence the delete.
            remove_library_entry(row);
            delete takeTopLevelItem(row);
        }
        break;
    case k_cmd_active:
        for_each_selected_row(this, [this](int row) {
            BLOB_MAP& e = g_shape_library[size_t(row)];
            e.active = e.active ? 0 : 1;
            show_row(row);
            return true;
        });
        break;
    default:
        break;
    }
    return true;
}

// The three command keys stop here and don't reach the tree, so Space can't also act on the
// selection; other keys, such as the arrows, keep their normal behaviour.
void CDtofShapesList::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
        on_command(k_cmd_active);
        return;
    case Qt::Key_Insert:
        on_command(k_cmd_add);
        return;
    case Qt::Key_Delete:
        on_command(k_cmd_delete);
        return;
    default:
        QTreeWidget::keyPressEvent(event);
    }
}

void CDtofShapesList::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.setObjectName("menu390");
    // The text after the tab is only displayed as a shortcut hint; the keys themselves are handled
    // in `keyPressEvent`.
    menu.addAction("&Add\tInsert", [this] { on_command(k_cmd_add); });
    menu.addAction("&Delete\tDelete", [this] { on_command(k_cmd_delete); });
    menu.addAction("&Toggle Active\tSpace", [this] { on_command(k_cmd_active); });
    menu.exec(event->globalPos());
}

CDToFShapesPage::CDToFShapesPage() : CPropertyPage("Library", 385) {
    auto* layout = new QVBoxLayout(this);
    list_ = add(k_id_list, new CDtofShapesList(this));
    list_->fill();
    layout->addWidget(list_);
    auto* groups = new QHBoxLayout;
    // Makes one box with a File and a D Code button for a column. The click handlers copy
    // `column`, because they run long after this helper's arguments are gone.
    auto group = [&](const char* title, int file_id, const char* file_text, int dcode_id,
                     const char* dcode_text, int column) {
        auto* box = new QGroupBox(title, this);
        auto* row = new QHBoxLayout(box);
        auto* file = add(file_id, new QPushButton(file_text, box));
        auto* dcode = add(dcode_id, new QPushButton(dcode_text, box));
        row->addWidget(file);
        row->addWidget(dcode);
        connect(file, &QPushButton::clicked, [this, column] { choose_file(column); });
        connect(dcode, &QPushButton::clicked, [this, column] { choose_dcode(column); });
        groups->addWidget(box);
    };
    group("Old Shape", k_id_old_file, "&File", k_id_old_dcode, "&D Code", 0);
    group("New Shape", k_id_new_file, "F&ile", k_id_new_dcode, "D &Code", 1);
    layout->addLayout(groups);
    auto* buttons = new QHBoxLayout;
    // The command numbers double as control ids, so each button passes its own id straight to the
    // list. The capture makes an unsigned copy of the id for the handler to keep.
    for (auto [id, text] : {std::pair{int(CDtofShapesList::k_cmd_add), "&Add"},
                            std::pair{int(CDtofShapesList::k_cmd_delete), "D&elete"},
                            std::pair{int(CDtofShapesList::k_cmd_active), "Ac&tive"}}) {
        auto* b = add(id, new QPushButton(text, this));
        connect(b, &QPushButton::clicked, [this, id = unsigned(id)] { list_->on_command(id); });
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
}

void CDToFShapesPage::choose_file(int column) {
    // Set before the selection test, so the column is remembered even when the command is refused
    // or cancelled.
    g_library_column = column;
    if (!require_selected_rows(list_, 1, "shape"))
        return;
    // The "File" dialog, empty and without its Edit button; Browse starts in the shape folder.
    CString entered;
    CBrowseEdit dialog(nullptr, entered, nullptr, false, this);
    const CString folder = shape_file_folder();
    dialog.set_browse_folder(folder);
    if (!dialog.DoModal())
        return;
    // A file of the shape-file folder is kept by its name; any other text as it was entered.
    namespace fs = std::filesystem;
    CString text = entered;
    // Only an absolute path is compared with the shape folder. `equivalent` asks the file system,
    // so different spellings of the same folder match, and with an error code it answers false
    // instead of throwing when a folder doesn't exist; the text then stays as entered.
    const fs::path chosen(entered.GetString());
    std::error_code ec;
    if (chosen.is_absolute() &&
        fs::equivalent(chosen.parent_path(), fs::path(folder.GetString()), ec))
        text = CString(chosen.filename().string().c_str());
    for_each_selected_row(list_, [&](int row) {
        BLOB_MAP& e = g_shape_library[size_t(row)];
        (column == 0 ? e.old_shape : e.new_shape) = text;
        list_->show_row(row);
        return true;
    });
}

void CDToFShapesPage::choose_dcode(int column) {
    g_library_column = column;
    if (!require_selected_rows(list_, 1, "shape"))
        return;
    // Stays 0 unless the dialog sets a code, and an accepted dialog without a positive code is
    // treated like Cancel.
    int dcode = 0;
    CBrowseDCode dialog(&dcode, this);
    if (run_modal(dialog) != QDialog::Accepted || dcode <= 0)
        return;
    // D codes share the text fields with shape file names; code 25 is stored as "D25".
    const CString text = format_cstring("D%d", dcode);
    for_each_selected_row(list_, [&](int row) {
        BLOB_MAP& e = g_shape_library[size_t(row)];
        (column == 0 ? e.old_shape : e.new_shape) = text;
        list_->show_row(row);
        return true;
    });
}

COldShapesPage::COldShapesPage(DTOF_PARAMS* params)
    : CPropertyPage("Old Shapes", 386), params_(params) {
    auto* layout = new QFormLayout(this);
    action_ = add(k_id_action, new QComboBox(this));
    // The table ends with a null pointer, and an item's index is the action number that gets
    // stored, so reordering the table changes the meaning of saved parameters.
    for (int i = 0; OLD_SHAPE_ACTIONS[i]; ++i)
        action_->addItem(OLD_SHAPE_ACTIONS[i]);
    // Actions 0 to 3 are selected as stored; a larger value, say 7, falls back to the first.
    action_->setCurrentIndex(params->action <= 3 ? params->action : 0);
    layout->addRow("Old Shapes &Action:", action_);
    transfer_ = add(k_id_transfer, new CLayersCombo(this, 0));
    LAYER_CHOOSER_BASE layers = LAYER_CHOOSER_BASE::all_layers();
    transfer_->set_selected(params->transfer_layer);
    transfer_->FillFromSet(layers);
    layout->addRow("First Old Shapes Transfer &Layer:", transfer_);
}

void COldShapesPage::OnOK() {
    // A combo box with no selection answers -1, which would become 255 in the unsigned byte; it is
    // stored as 0 instead.
    params_->action = uint8_t(std::max(0, action_->currentIndex()));
    params_->transfer_layer = transfer_->selected_layer();
}

CDToFOptionsPage::CDToFOptionsPage(DTOF_PARAMS* params)
    : CPropertyPage("Options", 384), params_(params) {
    const uint8_t f = params->options;
    auto* layout = new QVBoxLayout(this);
    add_check(k_id_centres, "Automatically determine shape &centers", layout,
              (f & k_dtof_auto_centres) != 0);
    add_check(k_id_frame, "Affect only elements inside &Reference Frame", layout,
              (f & k_dtof_frame_only) != 0);
    add_check(k_id_outlines, "&Identify Old Shapes by outlines only", layout,
              (f & k_dtof_outlines_only) != 0);
    add_check(k_id_rotations, "Find &Old Shapes in rotated orientations", layout,
              (f & k_dtof_rotations) != 0);
    add_check(k_id_milestone, "Save &Milestone file before operation", layout,
              params->save_milestone != 0);
    add_check(k_id_dimensions, "Automatically Set the New D Code &Dimensions", layout,
              (f & k_dtof_auto_dimensions) != 0);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Shape size &tolerance:", this));
    tolerance_edit_ = add(k_id_tolerance, new QLineEdit(this));
    // Shown in the user's current unit with the user's number of decimals; `DoDataExchange`
    // converts the text back when saving.
    tolerance_edit_->setText(QString::fromUtf8(
        format_real_trimmed(params->tolerance / db_units_per(current_user_unit()),
                            g_user_unit_decimals)
            .GetString()));
    row->addWidget(tolerance_edit_);
    layout->addLayout(row);
    auto* box = new QGroupBox("Insert New Shapes", this);
    auto* radios = new QVBoxLayout(box);
    insert_mode_ = new QButtonGroup(this);
    // Two bits encode three modes: no rotate bit is 0 (unmodified), rotate alone is 1, rotate with
    // fillet is 2. A fillet bit without the rotate bit counts as 0.
    const int mode = (f & k_dtof_rotate_new) == 0 ? 0 : (f & k_dtof_filleted) ? 2 : 1;
    const std::pair<int, const char*> items[] = {{k_id_unmodified, "&Unmodified"},
                                                 {k_id_rotated, "Rotat&ed same as old"},
                                                 {k_id_filleted, "&Filleted"}};
    for (int i = 0; i < 3; ++i) {
        auto* radio = add(items[i].first, new QRadioButton(items[i].second, box));
        radio->setChecked(i == mode);
        insert_mode_->addButton(radio, i);
        radios->addWidget(radio);
    }
    layout->addWidget(box);
    layout->addStretch();
}

// Loading has nothing to do, as the constructor has already filled the controls. When saving, the
// text is validated before it is parsed, and a refused entry leaves `tolerance_` unchanged.
bool CDToFOptionsPage::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    const CString text(tolerance_edit_->text().trimmed().toStdString().c_str());
    if (!ddv_dimension(&dx, k_id_tolerance, text))
        return false;
    tolerance_ = parse_length(text);
    return true;
}

void CDToFOptionsPage::OnOK() {
    // The cast is unchecked, so the ids given here must be those of check boxes made by
    // `add_check`.
    auto checked = [this](int id) { return static_cast<QCheckBox*>(field(id))->isChecked(); };
    // Starts from the current bits, not from zero, because the layer page shares this byte through
    // a pointer for its clear-destination bit.
    uint8_t f = params_->options;
    f = with_bits(f, k_dtof_auto_centres, checked(k_id_centres));
    f = with_bits(f, k_dtof_frame_only, checked(k_id_frame));
    f = with_bits(f, k_dtof_outlines_only, checked(k_id_outlines));
    f = with_bits(f, k_dtof_rotations, checked(k_id_rotations));
    f = with_bits(f, k_dtof_auto_dimensions, checked(k_id_dimensions));
    const int mode = insert_mode_->checkedId();
    // The reverse of the constructor's decoding: modes 1 and 2 set the rotate bit and only 2 adds
    // the fillet bit, so a fillet bit never remains without the rotate bit.
    f = with_bits(f, k_dtof_rotate_new, mode != 0);
    f = with_bits(f, k_dtof_filleted, mode == 2);
    params_->options = f;
    params_->save_milestone = checked(k_id_milestone) ? 1 : 0;
    // Relies on a successful saving `DoDataExchange` beforehand; without one this would store the
    // initial 0.
    params_->tolerance = tolerance_;
}

CPadDCodePage::CPadDCodePage(DTOF_PARAMS* params)
    : CPropertyPage("Pad D Code", 392), params_(params) {
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Pad &D Code:", this));
    dcode_edit_ = add(k_id_dcode, new QLineEdit(QString::number(params->pad_dcode), this));
    row->addWidget(dcode_edit_);
    layout->addLayout(row);
    auto* box = new QGroupBox("D Code to use", this);
    auto* radios = new QVBoxLayout(box);
    // Not kept as a member: the two buttons in this box exclude each other, so `first_unused_`
    // alone tells the choice.
    auto* this_one = add(k_id_this, new QRadioButton("&This one", box));
    first_unused_ = add(k_id_first_unused, new QRadioButton("&First unused after this one", box));
    (params->pad_dcode_choice ? first_unused_ : this_one)->setChecked(true);
    radios->addWidget(this_one);
    radios->addWidget(first_unused_);
    layout->addWidget(box);
    layout->addStretch();
}

bool CPadDCodePage::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    bool ok = false;
    const int n = dcode_edit_->text().trimmed().toInt(&ok);
    // Empty, non-numeric or too large text clears `ok`; 10 and 99999 themselves are accepted, 9 is
    // refused. The value waits in `dcode_` until `OnOK`.
    if (!ok || n < 10 || n > 99999)
        return dx.fail(k_id_dcode, "Please enter an integer between 10 and 99999.");
    dcode_ = n;
    return true;
}

void CPadDCodePage::OnOK() {
    params_->pad_dcode = dcode_;
    params_->pad_dcode_choice = first_unused_->isChecked() ? 1 : 0;
}

bool run_dtof_sheet(QWidget* parent, bool library, const std::function<bool()>& save_milestone) {
    // Declared before the sheet so that it outlives the pages, which keep pointers into it.
    DTOF_PARAMS params = dtof_params();
    // Reset from the stored layer text each time the sheet opens, before any page is built.
    g_destination_layer = parse_layer_text(params.layer_text.GetString());
    CPropertySheet sheet(parent, library ? "Drawn Pads" : "Single Shape");
    sheet.add_page(new CToolLayers(0, &g_dtof_layers, 3, &params.options,
                                   k_dtof_clear_destination, "&Old Shapes Layers:"));
    if (library)
        sheet.add_page(new CDToFShapesPage);
    sheet.add_page(new COldShapesPage(&params));
    sheet.add_page(new CDToFOptionsPage(&params));
    if (!library)
        sheet.add_page(new CPadDCodePage(&params));
    if (run_modal(sheet) != QDialog::Accepted)
        return false;
    // Stored before the milestone callback runs, so the callback already finds the new settings.
    // The callback may be empty, and calling an empty `std::function` throws, hence the test.
    set_dtof_params(params);
    if (params.save_milestone && save_milestone)
        save_milestone();
    return true;
}
