/*
 * Shows the global tool table in a list and edits it through modal dialogs, each accepted edit
 * going into g_tool_table at once. A row stores just its tool number, and its texts are derived
 * from the table and the use counts, so whoever changes the table must then call refresh_row or
 * fill_list. CSetupToolcodes works in two modes: with dcode_ zero it edits tools and writes the
 * report, otherwise it picks one tool for that D code. Its changed_ flag gathers what happened,
 * and the destructor does the follow-up refresh once. CSelectNcTools uses the same list to choose
 * whose elements get selected.
 */
#include "layers_dcodes/ui/CSetupToolcodes.h"

#include "app/dialogs/numeric_dialogs.h"
#include "app/dialogs/picker_dialogs.h"
#include "app/report_commands.h"
#include "database/DBP.h"
#include "database/DCODE_TABLE.h"
#include "database/REGION.h"
#include "database/REPORT_FILE.h"
#include "database/db_lengths.h"
#include "database/db_services.h"
#include "database/element_items.h"
#include "database/hole_type_words.h"
#include "database/layer_sets.h"
#include "database/region_apertures.h"
#include "foundation/coord_text.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "layers_dcodes/aperture_shapes.h"
#include "layers_dcodes/ui/CSetupDCodes.h"
#include "platform/ui/run_modal.h"
#include "view/selection_engine.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The hook is optional, so it is tested before the call.
void data_changed() {
    if (g_db_services.mark_data_changed)
        g_db_services.mark_data_changed();
}

// Sorting by the column's value: tool number, type code, diameter, count.
class ToolItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Compares numbers taken from the table rather than cell texts, so T2 sorts before T10. Equal
    // keys fall back to the tool number: of two tools with the same diameter, T3 is less than T7,
    // which keeps the order definite.
    bool operator<(const QTreeWidgetItem& other) const override {
        const int a = data(0, Qt::UserRole).toInt(), b = other.data(0, Qt::UserRole).toInt();
        // An item that is not yet in a tree has no sort column and compares by tool number.
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        auto key = [this, column](int tool) -> double {
            switch (column) {
            case 1:
                return g_tool_table.types[tool];
            case 2:
                return g_tool_table.diameters[tool];
            case 3: {
                // The cast holds because ToolItem rows are created by NcToolsListCtrl::fill alone.
                // The count comes from the map because the cell is blank for zero.
                const auto* list = static_cast<const NcToolsListCtrl*>(treeWidget());
                const auto it = list->counts.find(tool);
                return it == list->counts.end() ? 0 : it->second;
            }
            default:
                return tool;
            }
        };
        const double ka = key(a), kb = key(b);
        return ka != kb ? ka < kb : a < b;
    }
};

QString diameter_text(int tool) {
    return QString::fromLatin1(
        format_real_trimmed(g_tool_table.diameters[tool] / g_user_unit_factor, g_user_unit_decimals)
            .GetString());
}

} // namespace

// Returns the table's verdict. A view redraw is requested just when the store succeeded and the
// tool is in use, since an unused tool has nothing on screen to redraw.
bool set_tool_size_and_type(int tool, int32_t diameter, int type) {
    TOOL_DESC d;
    d.tool = static_cast<uint32_t>(tool);
    d.diameter = diameter;
    d.type = static_cast<uint32_t>(type);
    const bool ok = g_tool_table.set_tool(d);
    if (ok && tool_use_count(tool))
        g_view_dirty = 1;
    data_changed();
    return ok;
}

// Extended selection is what lets the commands act on several tools at once.
NcToolsListCtrl::NcToolsListCtrl(QWidget* parent, bool sortable) : QTreeWidget(parent) {
    setObjectName("NcToolsListCtrl");
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHeaderLabels({"T#", "Type", "Diameter", "Count"});
    // Widths are multiples of the letter M, so they follow the font: with an M of 10 pixels the
    // columns are 40, 100, 70 and 70 pixels wide.
    const int m = fontMetrics().horizontalAdvance('M');
    const int widths[4] = {4, 10, 7, 7};
    for (int c = 0; c < 4; ++c)
        setColumnWidth(c, widths[c] * m);
    setSortingEnabled(sortable);
    if (sortable)
        sortByColumn(0, Qt::AscendingOrder);
}

// Replaces all rows. The old items are deleted, so item pointers kept from before are invalid and
// the selection is lost. The counts are copied first because sorting by the count column reads
// them.
void NcToolsListCtrl::fill(const std::map<int, uint32_t>& c) {
    counts = c;
    clear();
    QList<QTreeWidgetItem*> items;
    for (const auto& [tool, n] : counts) {
        auto* item = new ToolItem;
        // The number must be in place before the row is inserted, as both sorting and item_of rely
        // on it.
        item->setData(0, Qt::UserRole, tool);
        items.push_back(item);
    }
    addTopLevelItems(items);
    // Texts come after insertion because refresh_row finds its row among the items already in the
    // list.
    for (const auto& [tool, n] : counts)
        refresh_row(tool);
}

// Derives the four texts from the current table and counts, and does nothing for a tool without a
// row. With sorting on, a new text can move the row, so callers should go by tool number and not
// by row position.
void NcToolsListCtrl::refresh_row(int tool) {
    QTreeWidgetItem* item = item_of(tool);
    if (!item)
        return;
    const auto it = counts.find(tool);
    // A tool without an entry counts as zero, which is shown as a blank cell.
    const uint32_t n = it == counts.end() ? 0 : it->second;
    item->setText(0, QString("T%1").arg(tool));
    item->setText(1, QString::fromLatin1(tool_hole_type_name(tool)));
    item->setText(2, diameter_text(tool));
    item->setText(3, n ? QString::number(n) : QString());
}

// The order is that on screen. With T7 sorted above T3 by diameter the result is 7, 3, so front()
// is the topmost selected row and not the lowest number.
std::vector<int> NcToolsListCtrl::selected_tools() const {
    std::vector<int> out;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->isSelected())
            out.push_back(tool_of(topLevelItem(i)));
    return out;
}

// A null item gives 0, a number that the setup list does not use.
int NcToolsListCtrl::tool_of(QTreeWidgetItem* item) const {
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

// Searches row by row, since sorting can put a tool anywhere. Returns nullptr when the tool has no
// row, which callers must test.
QTreeWidgetItem* NcToolsListCtrl::item_of(int tool) const {
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (tool_of(topLevelItem(i)) == tool)
            return topLevelItem(i);
    return nullptr;
}

// Shows the values of the one given tool. The several flag alters the title alone; storing the
// values for the other tools is left to the caller.
CToolSettings::CToolSettings(int tool, bool several, QWidget* parent)
    : CExchangeDialog(parent, 316), tool_(tool) {
    setWindowTitle(several ? QString("Tool Settings (for selected tools)")
                           : QString("Tool Settings (T%1)").arg(tool));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* diameter = new QLineEdit(diameter_text(tool), this);
    add(k_id_diameter, diameter);
    form->addRow("&Diameter:", diameter);
    type_ = add(k_id_type, new QComboBox(this));
    // Entries are added in type code order, so the index of an entry equals its code.
    for (int t = 0; t <= 5; ++t)
        type_->addItem(QString::fromLatin1(tool_type_name(t)));
    // A code above 5 is shown as the last entry, so the index stays within the list.
    type_->setCurrentIndex(std::min<int>(g_tool_table.types[tool], 5));
    form->addRow("&Type:", type_);
    layout->addLayout(form);
    add_ok_cancel(layout);
}

// The constructor has filled the fields already, so there is work to do just when saving.
bool CToolSettings::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    const CString text(edit(k_id_diameter)->text().toStdString().c_str());
    // The range is checked on the unrounded double, before conversion to a 32-bit integer; the
    // limit of 1e9 fits in one. The negated test also rejects a NaN, because its comparisons are
    // false.
    const double db = parse_length_unrounded(text);
    if (!(db >= 0 && db <= 1e9))
        return dx.fail(k_id_diameter,
                       format_cstring("%s is not a valid diameter", text.GetString()));
    diameter_ = parse_length(text);
    type_code_ = parse_hole_type(CString(type_->currentText().toStdString().c_str()));
    // The tool is stored here, before the caller sees the dialog accepted. A refusal by the table
    // is reported on the diameter field.
    if (!set_tool_size_and_type(tool_, diameter_, type_code_))
        return dx.fail(k_id_diameter, format_cstring("T%d cannot take that diameter", tool_));
    return dx.ok();
}

// A zero dcode builds the full set of buttons and the report group; any other value builds the
// tool number field with OK and Cancel. Code that uses a field of one mode must therefore test
// dcode_ first.
CSetupToolcodes::CSetupToolcodes(int dcode, QWidget* parent)
    : CExchangeDialog(parent, dcode ? 1826 : 314), dcode_(dcode) {
    setObjectName("CSetupToolcodes");
    auto* layout = new QVBoxLayout(this);
    list_ = add(k_id_list, new NcToolsListCtrl(this, true));
    list_->setObjectName("NcToolsListCtrl");
    layout->addWidget(list_, 1);
    auto* group = new QGroupBox(dcode ? "" : "Setup Selected Tools", this);
    auto* row = new QHBoxLayout(group);
    auto button = [&](int id, const char* text, void (CSetupToolcodes::*fn)()) {
        auto* b = add(id, new QPushButton(text, this));
        // Without this, Enter in a text field could press one of these buttons instead of OK.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this,
                [this, fn] { run_guarded([&] { (this->*fn)(); }); });
        row->addWidget(b);
        return b;
    };
    button(k_id_type_diameter, "Type + &Diameter", &CSetupToolcodes::type_and_diameter);
    if (!dcode) {
        button(k_id_type_only, "Type &Only", &CSetupToolcodes::type_only);
        button(k_id_transcode_selected, "Transcode &Selected...",
               &CSetupToolcodes::transcode_selected);
        button(k_id_transcode_by_size, "&Transcode By Size...",
               &CSetupToolcodes::transcode_by_size);
    }
    layout->addWidget(group);
    if (!dcode) {
        setWindowTitle("Tool Codes");
        auto* report = new QGroupBox("Report", this);
        auto* r = new QHBoxLayout(report);
        auto* name = add(k_id_report_name,
                         new QLineEdit(QString::fromLatin1(g_report_file.GetString()), this));
        r->addWidget(name, 1);
        auto* browse = add(k_id_browse, new QPushButton("&Browse...", this));
        browse->setAutoDefault(false);
        connect(browse, &QPushButton::clicked, this, [this, name] {
            const CString path = browse_report_file(name->text().toStdString().c_str(), false);
            // An empty path leaves the name in the field as it was.
            if (!path.IsEmpty())
                name->setText(QString::fromLatin1(path.GetString()));
        });
        r->addWidget(browse);
        auto* generate = add(k_id_generate, new QPushButton("&Generate", this));
        generate->setAutoDefault(false);
        connect(generate, &QPushButton::clicked, this,
                [this] { run_guarded([&] { generate_report(); }); });
        r->addWidget(generate);
        layout->addWidget(report);
        auto* ok = new QPushButton("OK", this);
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &CSetupToolcodes::accept);
        layout->addWidget(ok, 0, Qt::AlignRight);
    } else {
        const DIX_DESC* e = find_dcode(dcode);
        setWindowTitle(QString("Pick a tool (mapping: %1)")
                           .arg(QString::fromLatin1(e ? e->describe().GetString() : "")));
        auto* form = new QFormLayout;
        auto* number = add(k_id_tool_number, new QLineEdit(this));
        form->addRow("Tool Number  &T", number);
        // Inserted at index 0 so that the number field stands above the list, which was added
        // earlier.
        layout->insertLayout(0, form);
        add_ok_cancel(layout);
    }
    connect(list_, &QTreeWidget::itemDoubleClicked, this,
            [this] { run_guarded([&] { type_and_diameter(); }); });
    // The current item is null when the list has been emptied, and the number field exists in pick
    // mode alone, hence both tests.
    connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (dcode_ && item)
            edit(k_id_tool_number)->setText(QString::number(list_->tool_of(item)));
    });
    list_->installEventFilter(this);
    // The rows must exist before propose can make one of them current.
    fill_list();
    if (dcode)
        propose(0);
}

// Edits are already stored when the dialog closes, even by Cancel, so the refresh depends on
// changed_ and not on the dialog's result.
CSetupToolcodes::~CSetupToolcodes() {
    if (!changed_)
        return;
    g_view_dirty = 1;
    refresh_dcode_setup_table();
    if (g_db_services.notify_data_changed)
        g_db_services.notify_data_changed();
}

// Asks for each count anew, so it also serves after a transcoding has moved elements to other
// tools. Tool 0 is left out.
void CSetupToolcodes::fill_list() {
    std::map<int, uint32_t> counts;
    for (int t = 1; t < TOOL_TABLE::k_tools; ++t)
        counts[t] = tool_use_count(t);
    list_->fill(counts);
}

// Map Tool mode: the drill D code's tool, or the tool for its size (set up at once when it is
// unmapped and unused).
void CSetupToolcodes::propose(int) {
    const DIX_DESC* e = find_dcode(dcode_);
    int tool = 1;
    // A drill aperture holds its tool number in y: y = 12 proposes T12. With y outside 1 to 255
    // the size decides instead.
    if (e && e->aperture.shape == k_shape_drill && e->aperture.y >= 1 && e->aperture.y <= 255) {
        tool = e->aperture.y;
    } else if (e) {
        const lPOINT size = e->aperture.get_size(false);
        // The larger side counts, so a size of 100 by 60 looks for a tool of 100.
        const int32_t d = std::max(size.x, size.y);
        tool = find_tool_for_diameter(d);
        // No usable tool for the size falls back to T1, the same proposal as for a D code that is
        // not found.
        if (tool < 1 || tool > 255)
            tool = 1;
        if (g_tool_table.is_unmapped_unused(tool)) {
            set_tool_size_and_type(tool, d, k_tool_plated);
            changed_ = true;
            list_->refresh_row(tool);
        }
    }
    // Taken after the possible setup above, so that DoDataExchange can copy the proposed tool's
    // values to another number.
    kept_ = TOOL_DESC::from_table(tool);
    chosen_ = tool;
    if (QTreeWidgetItem* item = list_->item_of(tool)) {
        list_->setCurrentItem(item);
        list_->scrollToItem(item);
    }
    // Set explicitly, because the list's signal fills the field just when the current row changes.
    edit(k_id_tool_number)->setText(QString::number(tool));
}

// Guards the commands that go on to call tools.front(), which is undefined on an empty vector.
bool CSetupToolcodes::need_selection() const {
    if (!list_->selected_tools().empty())
        return true;
    report_error(87, "one entry", "tool");
    return false;
}

// In pick mode the typed number decides which tool is edited, whatever row is selected; in setup
// mode the selection decides.
void CSetupToolcodes::type_and_diameter() {
    std::vector<int> tools;
    if (dcode_) {
        bool ok = false;
        const int tool = edit(k_id_tool_number)->text().trimmed().toInt(&ok);
        if (!ok || tool < 1 || tool > 255) {
            // Text that is not a number is reported as 0, while 300 is reported as 300.
            show_error("%d is not a valid tool number", ok ? tool : 0);
            return;
        }
        if (QTreeWidgetItem* item = list_->item_of(tool)) {
            list_->clearSelection();
            item->setSelected(true);
        }
        tools = {tool};
    } else {
        if (!need_selection())
            return;
        tools = list_->selected_tools();
    }
    CToolSettings dialog(tools.front(), tools.size() > 1, this);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    // Starts at 1 because the dialog stored the first tool itself on OK. For tools 5, 8 and 9 it
    // stored T5, and the loop stores T8 and T9.
    for (size_t i = 1; i < tools.size(); ++i)
        set_tool_size_and_type(tools[i], dialog.diameter(), dialog.type());
    for (int t : tools)
        list_->refresh_row(t);
    changed_ = true;
}

void CSetupToolcodes::type_only() {
    if (!need_selection())
        return;
    const std::vector<int> tools = list_->selected_tools();
    const CString caption = tools.size() > 1 ? CString("Tool Type for selected tools")
                                             : format_cstring("Tool Type (T%d)", tools.front());
    CString entries;
    // The names are joined in code order, so the index chosen in the dialog can be stored directly
    // as the type.
    for (int t = 0; t <= 5; ++t)
        entries += CString(t ? ", " : "") + tool_type_name(t);
    int32_t index = std::min<int>(g_tool_table.types[tools.front()], 5);
    CComboBoxDlg dialog(caption, entries, &index, nullptr, nullptr, this);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    // Each tool keeps its own diameter: T3 at 250 and T7 at 400 both get the new type and stay at
    // 250 and 400. Looping over numbers is unaffected by rows that move while sorted.
    for (int t : tools) {
        set_tool_size_and_type(t, g_tool_table.diameters[t], index);
        list_->refresh_row(t);
    }
    changed_ = true;
}

void CSetupToolcodes::transcode_selected() {
    if (!need_selection())
        return;
    const std::vector<int> tools = list_->selected_tools();
    // The proposal is raised to 1 if the search for a free tool returns less.
    int32_t start = std::max(first_free_tool(1), 1);
    const CString caption = tools.size() == 1
                                ? format_cstring("Transcode T%d to T...", tools.front())
                                : CString("Starting Tool Number");
    CDialogInt dialog(caption, &start, 1, 255, this);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    std::map<int, int> map;
    const std::set<int> set(tools.begin(), tools.end());
    if (!transcode_tools_from(start, set, map)) {
        // The message names the range that was asked for: a start of 254 with three tools needs
        // 254 to 256, which passes 255.
        report_error(68, int(start), int(start + set.size() - 1), 255);
        return;
    }
    changed_ = true;
    // Refilling drops the selection, so it is rebuilt from the map of old to new numbers. If T5
    // became T10, row T10 is selected; a tool absent from the map is selected under its old
    // number.
    fill_list();
    list_->clearSelection();
    for (int t : tools) {
        const auto it = map.find(t);
        if (QTreeWidgetItem* item = list_->item_of(it == map.end() ? t : it->second))
            item->setSelected(true);
    }
}

void CSetupToolcodes::transcode_by_size() {
    int32_t order = g_tool_transcode_order;
    CListBoxDlg dialog("Transcode All Tools", k_tool_transcode_order_names, &order, this);
    // The range check also makes the narrowing to uint8_t below lossless.
    if (run_modal(dialog) != QDialog::Accepted || order < 0 || order > 3)
        return;
    g_tool_transcode_order = static_cast<uint8_t>(order);
    // The flag is set but not cleared, so earlier edits still count when this transcoding reports
    // no change.
    if (transcode_tools_by_order(order, false))
        changed_ = true;
    fill_list();
}

void CSetupToolcodes::generate_report() {
    // The name is stored first because write_drill_report is not passed one.
    set_report_file_name(edit(k_id_report_name)->text().trimmed().toStdString().c_str());
    write_drill_report(true, true);
}

// Space on the list acts like a double click. Returning true keeps the key from the list, which
// would otherwise handle it as a selection key.
bool CSetupToolcodes::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        run_guarded([&] { type_and_diameter(); });
        return true;
    }
    return CExchangeDialog::eventFilter(watched, event);
}

bool CSetupToolcodes::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return true;
    // In setup mode OK has no edits left to store, just the report name and the topmost selected
    // tool, or 0 without a selection.
    if (!dcode_) {
        const std::vector<int> tools = list_->selected_tools();
        chosen_ = tools.empty() ? 0 : tools.front();
        set_report_file_name(edit(k_id_report_name)->text().trimmed().toStdString().c_str());
        return dx.ok();
    }
    int32_t tool = 0;
    const CString text(edit(k_id_tool_number)->text().toStdString().c_str());
    bool ok = false;
    tool = QString::fromLatin1(text.GetString()).trimmed().toInt(&ok);
    if (!ok || tool < 1 || tool > 255)
        return dx.fail(k_id_tool_number, "Please enter an integer between 1 and 255.");
    // A free tool typed in place of the proposed one takes over the proposed values. If T12 was
    // proposed and the user enters 20 while T20 is unmapped and unused, T20 gets T12's type and
    // diameter. A tool that is mapped or used keeps its own settings.
    if (tool != chosen_ && g_tool_table.is_unmapped_unused(tool) && kept_.type != k_tool_unmapped) {
        TOOL_DESC d = kept_;
        d.tool = static_cast<uint32_t>(tool);
        g_tool_table.set_tool(d);
        changed_ = true;
    }
    chosen_ = tool;
    return dx.ok();
}

CSelectNcTools::CSelectNcTools(QWidget* parent) : CExchangeDialog(parent, 2073) {
    setObjectName("CSelectNcTools");
    setWindowTitle("Select Elements with Tool Numbers");
    auto* layout = new QVBoxLayout(this);
    // Counted once, so the layers shown in the label are the same ones that the later selection is
    // limited to.
    counts_ = count_tool_elements();
    LAYER_CHOOSER_BASE set;
    for (int l : counts_.layers)
        set.set(l, true);
    layers_ = add(1116, new QLabel(QString::fromLatin1(describe(set, true).GetString()), this));
    layout->addWidget(layers_);
    list_ = add(1332, new NcToolsListCtrl(this, false));
    list_->fill(counts_.counts);
    layout->addWidget(list_, 1);
    QDialogButtonBox* buttons = add_ok_cancel(layout);
    buttons->button(QDialogButtonBox::Ok)->setText("&Select");
}

// An empty selection is accepted and leaves an empty set, which matches no region.
bool CSelectNcTools::DoDataExchange(DATA_EXCHANGE& dx) {
    if (dx.saving) {
        const std::vector<int> tools = list_->selected_tools();
        chosen_ = std::set<int>(tools.begin(), tools.end());
    }
    return dx.ok();
}

// A region must pass both tests, its layer and its tool number; the second predicate then accepts
// every element it is given.
int select_tool_elements(const std::set<int>& tools, const std::set<int>& layers) {
    return select_by_predicates(
        0,
        [&](const REGION* r) {
            return layers.count(region_layer(r)) && tools.count(region_tool_number(*r));
        },
        [](const DBP&) { return true; });
}

void run_tool_codes_dialog() {
    CSetupToolcodes dialog;
    run_modal(dialog);
}

int run_select_nc_tools_dialog() {
    CSelectNcTools dialog;
    // Cancelling gives -1, which keeps it distinct from a selection that matched nothing.
    if (run_modal(dialog) != QDialog::Accepted)
        return -1;
    return select_tool_elements(dialog.chosen(), dialog.counts().layers);
}
