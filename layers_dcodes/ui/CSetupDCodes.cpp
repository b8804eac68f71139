/*
 * Runs the D code table: a grid of codes with menus, keys and popups that edit, select and report
 * on them. Menu actions, keys and popups lead to run_command(), which finds the handler by command
 * number. A typical handler takes the picked numbers from the grid, changes the global D code
 * table, and then reloads grid and preview. The dimension editor works on the globals
 * g_working_aperture and g_edited_dcode, which must be set before it is called.
 * run_dcode_setup_table shows the table modally and makes the code chosen there the current one.
 */
#include "layers_dcodes/ui/CSetupDCodes.h"

#include "app/dialogs/numeric_dialogs.h"
#include "app/document_services.h"
#include "database/DBP.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/aperture_primitives.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_walks.h"
#include "database/layer_sets.h"
#include "database/undo_recording.h"
#include "export/custom_shape_file.h"
#include "export/job_report.h"
#include "fabrication/custom_apertures.h"
#include "fabrication/single_shape.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "layers_dcodes/aperture_shapes.h"
#include "layers_dcodes/dcode_operations.h"
#include "layers_dcodes/dcode_transcoding.h"
#include "layers_dcodes/ui/CChooseDCode.h"
#include "layers_dcodes/ui/CShapePopup.h"
#include "layers_dcodes/ui/CTranscodeDlg.h"
#include "layers_dcodes/ui/DCODE_IMAGE.h"
#include "layers_dcodes/ui/aperture_editor.h"
#include "platform/ui/run_modal.h"
#include "view/selection_engine.h"
#include "view/selection_state.h"

#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

// The open table, for current() and refresh_dcode_setup_table(); null while there is none. The
// constructor sets it, so the table made last is the one that counts.
CSetupDCodes* g_table = nullptr;

// One menu entry. Qt shows the part of the text after a tab as the shortcut, but that registers no
// key: the keys themselves are handled by key_command().
struct MENU_ROW {
    unsigned id; // 0: separator
    const char* text;
    const char* prompt;
};

void announce_change() {
    g_view_dirty = 1;
    if (g_db_services.mark_data_changed)
        g_db_services.mark_data_changed();
}

// One undo step that keeps the listed D codes as they were.
template <class F> void dcode_step(const std::vector<int>& numbers, F&& fn) {
    // The codes are recorded before fn runs, because the undo step has to hold them as they were
    // before the change. The step lasts as long as the scope object, so whatever fn does belongs
    // to it.
    UndoStepScope undo;
    for (int n : numbers)
        undo_record_dcode(n);
    fn();
}

DCODES_LIST list_of(const std::vector<int>& numbers) {
    DCODES_LIST list;
    list.from_numbers(numbers);
    return list;
}

// The selected rows as ascending D code numbers. Rows without a defined code are dropped, so
// callers can use find_dcode() on each number without a null test as long as nothing is deleted in
// between. Because of the sorting, front() is the lowest picked number, not the row clicked first;
// the dimension editors take that code as their model.
std::vector<int> picked_numbers(DC_GRID& grid) {
    std::vector<int> out;
    for (int row : grid.selected_rows())
        if (find_dcode(grid.row_dcode(row)))
            out.push_back(grid.row_dcode(row));
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// A null caption gives the full table without a Cancel button; a caption makes it a picker, with
// Cancel but without the Operations and Custom Apertures menus. result may be null. Otherwise its
// value chooses the row that is current at the start, and accept() writes the chosen code back to
// it, so it must outlive the dialog.
CSetupDCodes::CSetupDCodes(const char* caption, int* result, Services services, QWidget* parent)
    : QDialog(parent), services_(std::move(services)), result_(result) {
    setObjectName("CSetupDCodes");
    setWindowTitle(caption ? caption : "D Code Table");
    setSizeGripEnabled(true);
    resize(720, 520);
    g_table = this;

    grid_ = std::make_unique<DC_GRID>(this, services_.registry_section);
    preview_ = new DCODE_IMAGE(this);
    preview_->setObjectName("DCODE_IMAGE");
    preview_->setFrameShape(QFrame::Box);
    preview_->setFixedSize(DCODE_IMAGE::k_side + 4, DCODE_IMAGE::k_side + 4);

    auto* top = new QVBoxLayout(this);
    menu_bar_ = new QMenuBar(this);
    top->setMenuBar(menu_bar_);
    top->addWidget(grid_->control(), 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(preview_);
    bottom->addStretch(1);
    auto* buttons = new QVBoxLayout;
    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CSetupDCodes::accept);
    buttons->addWidget(ok);
    if (caption) {
        cancel_ = new QPushButton("Cancel", this);
        connect(cancel_, &QPushButton::clicked, this, &CSetupDCodes::reject);
        buttons->addWidget(cancel_);
    }
    buttons->addStretch(1);
    bottom->addLayout(buttons);
    top->addLayout(bottom);

    // The grid has to exist by now, because build_menus() calls prepare_menus(), which reads the
    // grid's selection.
    build_menus(caption != nullptr);
    grid_->on_selection_changed = [this] { update_preview(); };
    grid_->control()->installEventFilter(this);
    connect(grid_->control(), &QTableView::doubleClicked, this, &CSetupDCodes::on_double_click);

    // Redrawing is off while the rows go in, so that the grid need not repaint for each of them.
    grid_->set_redraw(false);
    grid_->fill();
    grid_->set_redraw(true);
    grid_->init_columns();
    grid_->make_dcode_current(result_ ? *result_ : 0);
    update_preview();
}

CSetupDCodes::~CSetupDCodes() {
    // The event filter and the callback both lead back into this object. They are detached first,
    // so that a selection change or key event during teardown cannot reach a dialog that is
    // already partly destroyed.
    grid_->control()->removeEventFilter(this);
    grid_->on_selection_changed = nullptr;
    // A table opened later may have taken over the pointer; in that case it must stay.
    if (g_table == this)
        g_table = nullptr;
    end_aperture_editing();
}

CSetupDCodes* CSetupDCodes::current() {
    return g_table;
}

void refresh_dcode_setup_table() {
    if (g_table)
        g_table->reload_table();
}

// Null for a command without a menu entry, as for the Operations commands in a picker. Code that
// serves both modes therefore tests the result before using it.
QAction* CSetupDCodes::action(unsigned id) const {
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

// Builds the menus and then the handler map, both keyed by the same command numbers. A picker
// leaves out menu entries only: the handlers are registered in both modes. A new command needs an
// entry in the menu and one in handlers_, since run_command() silently ignores a number it cannot
// find.
void CSetupDCodes::build_menus(bool picker) {
    auto add_menu = [&](QMenu* menu, std::initializer_list<MENU_ROW> rows) {
        for (const MENU_ROW& r : rows) {
            if (!r.id) {
                menu->addSeparator();
                continue;
            }
            QString text = QString::fromLatin1(r.text);
            QAction* a = menu->addAction(text);
            a->setStatusTip(QString::fromLatin1(r.prompt));
            // The number is copied for the lambda because r refers to an initializer list that is
            // gone by the time the action is triggered.
            const unsigned id = r.id;
            connect(a, &QAction::triggered, this, [this, id] { run_command(id); });
            actions_[id] = a;
        }
    };
    QMenu* edit = menu_bar_->addMenu("&Edit");
    add_menu(edit, {{32943, "&Insert...\tIns", "Insert a new D Code"},
                    {33005, "&Delete\tDel", "Delete the selected D Codes"},
                    {33062, "Delete &Unused\tCtrl+D", "Delete all unused D Codes"}});
    QMenu* select = menu_bar_->addMenu("Selec&t");
    add_menu(select, {{32969, "&All\tCtrl+A", "Select all D Codes"},
                      {32945, "&Invert Selection\tCtrl+I", "Invert the selection"},
                      {32971, "&Used", "Select the D Codes in use"},
                      {32983, "Of Same &Shape", "Select the D Codes of the current shape"},
                      {34038, "Of Same Shape and &Dimension",
                       "Select the D Codes of the current shape and dimensions"}});
    QMenu* by_size = select->addMenu("&By Size");
    add_menu(by_size, {{32992, "&Smallest", "Select the smallest D Code"},
                       {32993, "&Previous (smaller)", "Select the next smaller D Code"},
                       {32994, "&Next (larger)", "Select the next larger D Code"},
                       {32995, "&Largest", "Select the largest D Code"}});
    QMenu* shape = menu_bar_->addMenu("&Shape");
    shape->setObjectName("shape_menu");
    // This popup lends its actions to the Shape menu of the menu bar. It has to stay alive as long
    // as that menu, so it is a member of the dialog's object tree and not deleted on closing like
    // the one in show_shape_popup().
    auto* popup = new CShapePopup(
        false, [this](unsigned id) { run_command(id); }, [this] { return picked_shape(); }, this);
    for (QAction* a : popup->actions()) {
        shape->addAction(a);
        bool ok = false;
        // Separators and other actions without a command number in their data stay out of
        // actions_.
        const unsigned id = a->data().toUInt(&ok);
        if (ok && id)
            actions_[id] = a;
    }
    connect(shape, &QMenu::aboutToShow, popup, &CShapePopup::prepare);
    add_menu(menu_bar_->addMenu("&Dimensions"),
             {{32975, "&Dimensions...\tF2", "Change dimensions of selected D Codes"},
              {32976, "&Angle...", "Change the angle of the selected D Codes"},
              {33792, "&Layers...", "The layers in which the selected D Codes are used"}});
    if (!picker) {
        QMenu* ops = menu_bar_->addMenu("&Operations");
        ops->setObjectName("operations_menu");
        // The three texts with %s are placeholders. prepare_menus() replaces them with the actual
        // rounding step, at the end of the menu setup and again each time this menu opens.
        add_menu(ops, {{32946, "&Transcode...", "Transcode the selected D Codes"},
                       {32948, "&Rotate...", "Rotate the selected D Codes"},
                       {33108, "R&ound to closest %s", "Round the sizes of the selected D Codes"},
                       {33621, "Rou&nd to closest %s", "Round the sizes of the selected D Codes"},
                       {34116, "R&ound to closest %s", "Round the sizes of the selected D Codes"},
                       {33728, "Remove &Holes", "Remove the holes of the selected D Codes"},
                       {32947, "S&well...", "Swell the selected D Codes"},
                       {32972, "&Grow...", "Grow the selected D Codes"},
                       {32973, "Scale &Dim...", "Scale the dimensions of the selected D Codes"},
                       {32974, "Scale &Area...", "Scale the area of the selected D Codes"},
                       {32950, "&Unique Shapes...", "Transcode similar D Codes"},
                       {33536, "&Print...", "Print the D Code table"},
                       {33574, "Se&lect Pads And Traces",
                        "Select the elements that use the selected D Codes"},
                       {34113, "Convert to custom (M)",
                        "Convert the selected D Codes to custom apertures"}});
        connect(ops, &QMenu::aboutToShow, this, &CSetupDCodes::prepare_menus);
    }
    add_menu(menu_bar_->addMenu("&Goto"),
             {{33407, "Next &Unused", "Go to the next unused D Code"}});
    if (!picker) {
        QMenu* custom = menu_bar_->addMenu("&Custom Apertures");
        custom->setObjectName("custom_menu");
        add_menu(custom,
                 {{32984, "&Import From File", "Read the selected custom apertures from files"},
                  {32985, "&Export To File", "Write the selected custom apertures to files"},
                  {32986, "&Replace With Primitives", "Replace the pads with their primitives"},
                  {33229, "Replace With &Subfigures", "Replace the pads with subfigures"},
                  {33990, "Convert To &Built-in", "Convert custom apertures to built-in shapes"},
                  {33260, "&View GerberX Primitives", "Show the aperture macro"},
                  {32977, "&Properties...", "Properties of the custom aperture"},
                  {0, nullptr, nullptr},
                  {33169, "Rounded Ends &OK",
                   "OK to replace square ended traces with rounded to avoid polygons"}});
        // The entry was added just above, so action() cannot return null here.
        action(33169)->setCheckable(true);
        connect(custom, &QMenu::aboutToShow, this, &CSetupDCodes::prepare_menus);
    }
    prepare_menus();

    handlers_ = {
        {32943, [this] { insert_dcode(); }},
        {33005, [this] { delete_selected(); }},
        {33062, [this] { delete_unused(); }},
        {32969, [this] { grid_->select_all(); }},
        {32975, [this] { edit_picked_dimensions(); }},
        {32977, [this] { edit_picked_dimensions(); }},
        {32976, [this] { set_picked_angle(); }},
        {33792, [this] { layer_usage(); }},
        {33574, [this] { select_pads_and_traces(); }},
        {33407, [this] { next_unused(); }},
        {33260, [this] { view_macro_primitives(); }},
        {32985, [this] { export_custom_files(); }},
        {33169, [] { g_rounded_ends_ok = !g_rounded_ends_ok; }},
        {32950,
         [this] {
             // This command is left to the host through services_. A missing hook and a hook that
             // returns false both bring the message, and the table is reloaded in either case.
             if (!services_.run_command || !services_.run_command(32950))
                 show_error("Unique Shapes is not available here");
             reload_table();
         }},
        {32946, [this] { transcode_to_range(); }},
        {33536, [this] { grid_->print(); }},
    };
    for (unsigned id : {32945u, 32971u, 32983u, 34038u})
        handlers_[id] = [this, id] { select_by(id); };
    for (unsigned id : {32992u, 32993u, 32994u, 32995u})
        handlers_[id] = [this, id] { select_by_size(id); };
    for (unsigned id : k_shape_command_order)
        handlers_[id] = [this, id] { change_picked_shape(id); };
    for (unsigned id :
         {32948u, 33108u, 33621u, 34116u, 33728u, 32947u, 32972u, 32973u, 32974u, 34113u})
        handlers_[id] = [this, id] { table_operation(id); };
    handlers_[32984] = [this] { import_custom_files(); };
    handlers_[32986] = [this] { replace_with_primitives(); };
    handlers_[33229] = [this] { replace_with_subfigures(); };
    handlers_[33990] = [this] { convert_to_builtin(); };
}

// Sets the enabled state of the commands from the selection. all_custom is false for an empty
// selection and becomes false at a row that has no defined code or another shape. With two custom
// codes selected, for example, Import and Export are enabled, Properties is not because it needs
// exactly one, and the rounding entries are off because they need a code that is not custom.
// Entries that a picker lacks are passed over.
void CSetupDCodes::prepare_menus() {
    const int n = grid_->selected_count();
    bool all_custom = n > 0;
    for (int row : grid_->selected_rows()) {
        const DIX_DESC* e = find_dcode(grid_->row_dcode(row));
        all_custom &= e && e->aperture.shape == k_shape_custom;
    }
    const struct {
        unsigned id;
        DCODE_TABLE_OP op;
        const char* text;
    } rounds[] = {{33108, k_op_round_10, "R&ound to closest %1"},
                  {33621, k_op_round_coarse, "Rou&nd to closest %1"},
                  {34116, k_op_round_fine, "R&ound to closest %1"}};
    for (const auto& r : rounds)
        if (QAction* a = action(r.id)) {
            a->setText(QString::fromLatin1(r.text).arg(rounding_step_text(r.op)));
            a->setEnabled(n > 0 && !all_custom);
        }
    for (unsigned id : {32946u, 32948u, 33728u, 32947u, 32972u, 32973u, 32974u, 33574u})
        if (QAction* a = action(id))
            a->setEnabled(n > 0);
    const bool one_custom = n == 1 && all_custom;
    for (unsigned id : {32977u, 33260u})
        if (QAction* a = action(id))
            a->setEnabled(one_custom);
    for (unsigned id : {32984u, 32985u, 32986u, 33229u, 33990u})
        if (QAction* a = action(id))
            a->setEnabled(all_custom);
    if (QAction* a = action(33169))
        a->setChecked(g_rounded_ends_ok);
}

// The common way into the handlers. end_aperture_editing() comes after the guarded call rather
// than inside the handlers, so that editing is also ended for a handler that returns early, for
// instance after Cancel in a dialog.
void CSetupDCodes::run_command(unsigned id) {
    const auto it = handlers_.find(id);
    if (it == handlers_.end())
        return;
    run_guarded([&] { it->second(); });
    end_aperture_editing();
}

// Translates a key press into a command number, or 0 for a key that is not used. Ctrl is tested
// first and has its own short list, so Ctrl+D gives 33062 while D alone gives 32960, and Ctrl+C is
// not taken for C. Keys with Alt or Meta give 0. Shift is not looked at, so Shift+S works like S.
unsigned CSetupDCodes::key_command(int key, Qt::KeyboardModifiers modifiers) {
    const bool ctrl = modifiers & Qt::ControlModifier;
    if (ctrl) {
        switch (key) {
        case Qt::Key_A:
            return 32969;
        case Qt::Key_D:
            return 33062;
        case Qt::Key_I:
            return 32945;
        default:
            return 0;
        }
    }
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier))
        return 0;
    static const std::map<int, unsigned> keys = {
        {Qt::Key_Insert, 32943}, {Qt::Key_Delete, 33005}, {Qt::Key_B, 32967}, {Qt::Key_C, 32953},
        {Qt::Key_D, 32960},      {Qt::Key_E, 32962},      {Qt::Key_F, 32968}, {Qt::Key_H, 32958},
        {Qt::Key_L, 34083},      {Qt::Key_M, 32964},      {Qt::Key_N, 32963}, {Qt::Key_O, 32956},
        {Qt::Key_Q, 32961},      {Qt::Key_R, 32955},      {Qt::Key_S, 32954}, {Qt::Key_T, 32959},
        {Qt::Key_U, 32966},      {Qt::Key_X, 32957},      {Qt::Key_Y, 32965}, {Qt::Key_F2, 32975}};
    const auto it = keys.find(key);
    return it == keys.end() ? 0 : it->second;
}

// Sees the key presses before the grid does. True takes the key away from the grid and false lets
// it through, so keys without a command, such as the arrows, still move in the grid.
bool CSetupDCodes::eventFilter(QObject* watched, QEvent* event) {
    if (watched != grid_->control() || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Space && !(key->modifiers() & Qt::ControlModifier)) {
        // The shape popup; the key still reaches the grid.
        QMetaObject::invokeMethod(
            this, [this] { show_shape_popup(); }, Qt::QueuedConnection);
        return false;
    }
    // Ctrl+Space also gets here; key_command() gives 0 for it and it goes on to the grid.
    const unsigned id = key_command(key->key(), key->modifiers());
    if (!id)
        return false;
    // The command is queued so that it runs after this key event is finished. Many handlers open
    // modal dialogs, and those would otherwise run their own event loop from inside the filter.
    QMetaObject::invokeMethod(
        this, [this, id] { run_command(id); }, Qt::QueuedConnection);
    return true;
}

void CSetupDCodes::contextMenuEvent(QContextMenuEvent* event) {
    // The event position is in dialog coordinates, while row_at() is given a point of the grid's
    // viewport.
    const QPoint at = grid_->control()->viewport()->mapFrom(this, event->pos());
    const int row = grid_->row_at(at);
    // A right click on a row that is already selected keeps the whole selection, so the shape
    // chosen in the popup applies to all of it. On another row, that row alone is selected first.
    if (row >= 0 && !grid_->is_row_selected(row))
        grid_->select_only_row(row);
    show_shape_popup();
}

// Makes a new popup each time, which deletes itself when it closes. popup() returns at once, so
// the chosen command runs later from the event loop and callers must not expect its result on
// return.
void CSetupDCodes::show_shape_popup() {
    auto* popup = new CShapePopup(
        true, [this](unsigned id) { run_command(id); }, [this] { return picked_shape(); }, this);
    popup->setObjectName("dcode_table_shape_popup");
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->popup(QCursor::pos());
}

void CSetupDCodes::on_double_click(const QModelIndex& index) {
    if (!index.isValid())
        return;
    // Column 7 has to be tested before the general case, which would otherwise open the dimensions
    // for it. Column 0 does nothing.
    const int column = index.column();
    if (column == 1)
        show_shape_popup();
    else if (column == 7)
        run_command(32976);
    else if (column >= 2)
        run_command(32975);
}

void CSetupDCodes::update_preview() {
    const std::vector<int> rows = grid_->selected_rows();
    // With no row or several rows selected the preview is given 0 instead of one of the codes
    // picked at random.
    preview_->show_dcode(rows.size() == 1 ? grid_->row_dcode(rows.front()) : 0);
}

// Called after changes to the D code table. The preview is refreshed as well, because the selected
// code can look different although the selection is still the same.
void CSetupDCodes::reload_table() {
    grid_->reload(true);
    update_preview();
}

void CSetupDCodes::accept() {
    // The result is the code of the current row, which need not be the only selected one.
    if (result_)
        *result_ = grid_->row_dcode(grid_->current_row());
    QDialog::accept();
}

// The one shape shared by the selected codes, or k_shape_none when they differ or none of them is
// defined. The start value -1 means that no defined code has been met yet; rows without one are
// skipped and do not count as a difference.
int CSetupDCodes::picked_shape() const {
    int shape = -1;
    for (int row : grid_->selected_rows()) {
        const DIX_DESC* e = find_dcode(grid_->row_dcode(row));
        if (!e)
            continue;
        if (shape >= 0 && shape != e->aperture.shape)
            return k_shape_none;
        shape = e->aperture.shape;
    }
    return shape < 0 ? k_shape_none : shape;
}

void CSetupDCodes::insert_dcode() {
    // Tested before the dialog opens, so the user is not asked for a number that cannot be added.
    if (g_dcode_table.count >= k_dcode_slots) {
        report_error(7);
        return;
    }
    // Suggests a free number beside the current code: the one below first, then the one above,
    // else the next free number from 10 up. With D20 current and 19 free it is 19; with 19 taken
    // and 21 free it is 21. The number below is not offered if it is under 10, so from D10 the
    // first try is 11. A current number of 0 goes straight to the last case.
    const int n = grid_->row_dcode(grid_->current_row());
    int suggestion = 0;
    const bool none_below = n <= first_dcode_number();
    if (n > 0 && !find_dcode(n - 1) && n - 1 >= 10 && (!none_below || n > 10))
        suggestion = n - 1;
    else if (n > 0 && n + 1 <= k_max_dcode_number && !find_dcode(n + 1))
        suggestion = n + 1;
    else
        suggestion = next_free_dcode_number(10);
    int number = suggestion;
    CChooseDCode dialog(&number, "Insert D Code", false, nullptr, this);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    {
        // The inner block ends this undo step before the popup opens. The shape chosen there
        // arrives as a separate command with an undo step of its own.
        UndoStepScope undo;
        const int row = grid_->find_or_add_row(number);
        grid_->select_only_row(row);
        undo_record_dcode(number);
    }
    announce_change();
    show_shape_popup();
}

void CSetupDCodes::delete_selected() {
    const std::vector<int> numbers = picked_numbers(*grid_);
    if (numbers.empty())
        return;
    // All codes are checked before any is deleted. The first one in use, in ascending order, is
    // named in the message and the whole selection stays.
    for (int n : numbers)
        if (find_dcode(n)->is_used()) {
            show_error_box("D%d is being used. Can't delete!", n);
            return;
        }
    delete_dcodes(list_of(numbers));
    reload_table();
}

void CSetupDCodes::delete_unused() {
    delete_unused_dcodes();
    reload_table();
}

// Selects rows by a rule and replaces the old selection. The current aperture is copied and the
// selected rows are noted before the loop, because the loop itself changes the selection that
// Invert has to compare with. Without a current code the shape commands compare with a default
// APERTURE.
void CSetupDCodes::select_by(unsigned id) {
    const DIX_DESC* current = find_dcode(grid_->row_dcode(grid_->current_row()));
    const APERTURE working = current ? current->aperture : APERTURE();
    const int keep = grid_->current_row();
    const std::vector<int> before = grid_->selected_rows();
    std::set<int> was(before.begin(), before.end());
    grid_->set_redraw(false);
    int count = 0;
    for (int row = grid_->first_row; row <= grid_->last_row(); ++row) {
        const DIX_DESC* e = find_dcode(grid_->row_dcode(row));
        bool pick = false;
        // Invert goes by rows, so it also picks rows without a defined code; the other rules need
        // one. With rows 1 to 4 and rows 2 and 3 selected, it leaves 1 and 4 selected and counts
        // 2.
        if (id == 32945)
            pick = !was.count(row);
        else if (e && id == 32971)
            pick = e->is_used();
        else if (e && id == 32983)
            pick = e->aperture.shape == working.shape;
        else if (e && id == 34038)
            pick = e->aperture.shape == working.shape && e->aperture.equals(working) != 0;
        grid_->set_row_selected(row, pick);
        count += pick;
    }
    grid_->ensure_row_visible(keep);
    grid_->set_redraw(true);
    show_status_text(count_found_text(count, "D Code", "selected"));
    update_preview();
}

// Moves the selection along the codes in order of size. If the current code is missing or
// undefined, the smallest code is chosen whatever the command. Otherwise Previous and Next go one
// place in the sorted list: in the order D12, D10, D15 with D10 current, Previous picks D12 and
// Next D15. At either end nothing is chosen and the selection stays as it is.
void CSetupDCodes::select_by_size(unsigned id) {
    const std::vector<DIX_DESC*> sorted = dcodes_sorted_by_size(0);
    if (sorted.empty()) {
        sound_warning_beep();
        return;
    }
    const DIX_DESC* current = find_dcode(grid_->row_dcode(grid_->current_row()));
    const bool undefined = !current || current->aperture.shape == k_shape_undefined;
    const DIX_DESC* chosen = nullptr;
    if (id == 32992 || undefined)
        chosen = sorted.front();
    else if (id == 32995)
        chosen = sorted.back();
    else {
        // The search compares pointers, which works because the list and find_dcode() both give
        // the table's own entries.
        const auto it = std::find(sorted.begin(), sorted.end(), current);
        if (it == sorted.end())
            chosen = sorted.front();
        else if (id == 32993 && it != sorted.begin())
            chosen = *(it - 1);
        else if (id == 32994 && it + 1 != sorted.end())
            chosen = *(it + 1);
    }
    if (!chosen)
        return;
    const int row = grid_->find_row(chosen->number);
    if (row >= 0)
        grid_->select_only_row(row);
}

// Takes one of three ways. The blanked command toggles the blank state of each picked code. A
// single code is reshaped in the working aperture and stored only if its dimensions are accepted.
// Several codes are converted first, in one undo step, and are then offered to the dimension
// editor together.
void CSetupDCodes::change_picked_shape(unsigned id) {
    const int shape = shape_of_command(id);
    const std::vector<int> numbers = picked_numbers(*grid_);
    if (shape == k_shape_none || numbers.empty())
        return;
    if (shape == k_shape_blanked) {
        dcode_step(numbers, [&] {
            for (int n : numbers) {
                DIX_DESC* e = find_dcode(n);
                APERTURE a = e->aperture;
                a.toggle_blank();
                e->set_aperture(a);
            }
        });
        announce_change();
        reload_table();
        return;
    }
    DIX_DESC* first = find_dcode(numbers.front());
    if (numbers.size() == 1) {
        g_working_aperture.reshape_from(shape, *first);
        g_edited_dcode = first;
        if (edit_aperture_dimensions(false, first)) {
            // The undo step is opened only after the editor was accepted, so Cancel leaves neither
            // a change nor an empty step.
            dcode_step(numbers, [&] { store_edited_aperture(g_working_aperture); });
            announce_change();
        }
        reload_table();
        return;
    }
    dcode_step(numbers, [&] {
        for (int n : numbers) {
            DIX_DESC* e = find_dcode(n);
            // The change is made in a copy that goes back through set_aperture() only on success,
            // so a conversion that fails leaves the stored aperture untouched.
            APERTURE a = e->aperture;
            if (a.shape == shape)
                continue;
            // A blanked code whose secondary shape is the wanted one is only unblanked and does
            // not go through change_shape().
            if (a.shape == k_shape_blanked && a.secondary == shape)
                a.toggle_blank();
            else if (!a.change_shape(shape, true)) {
                report_error(42, format_cstring("D%d: cannot become that shape", n).GetString());
                // Ends the loop but keeps what was done: if D11 fails among D10, D11 and D12, D10
                // has its new shape and the other two keep their old one.
                break;
            }
            e->set_aperture(a);
        }
    });
    announce_change();
    reload_table();
    if (shape != k_shape_custom)
        edit_picked_dimensions();
}

// Edits the lowest picked code and stores the result in all picked codes as one undo step. They
// must share one shape, because a single edited aperture is written to each of them.
void CSetupDCodes::edit_picked_dimensions() {
    const std::vector<int> numbers = picked_numbers(*grid_);
    if (numbers.empty())
        return;
    DIX_DESC* first = find_dcode(numbers.front());
    for (int n : numbers)
        if (find_dcode(n)->aperture.shape != first->aperture.shape) {
            show_error("All picked D Codes must be of same type");
            return;
        }
    if (first->aperture.shape == k_shape_blanked)
        return;
    // Compared before the edit, since afterwards there is nothing left to tell whether the codes
    // were alike.
    bool same = true;
    for (int n : numbers)
        same &= find_dcode(n)->aperture.equals(first->aperture) != 0;
    // The direction of a shape: 1 for wide, 2 for tall, 0 for shapes where it is not considered.
    // Equal sides count as wide.
    auto orientation = [](const APERTURE& a) {
        if (a.shape != k_shape_rectangle && a.shape != k_shape_obround &&
            a.shape != k_shape_obround_x)
            return 0;
        return a.x >= a.y ? 1 : 2;
    };
    g_working_aperture = first->aperture;
    g_edited_dcode = first;
    const int before = orientation(g_working_aperture);
    if (!edit_aperture_dimensions(false, first))
        return;
    const APERTURE edited = g_working_aperture;
    const int after = orientation(edited);
    // Lets codes that differ only in direction keep it. Suppose equals() accepts D10 of 60 by 20
    // and D11 of 20 by 60 as equal, and the edit gives 80 by 30: D10 becomes 80 by 30 and D11 30
    // by 80. If the edit itself turns the first code from wide to tall, before and after differ
    // and all codes get the values as entered.
    const bool swap = same && numbers.size() >= 2 && before != 0 && before == after;
    APERTURE exchanged = edited;
    std::swap(exchanged.x, exchanged.y);
    dcode_step(numbers, [&] {
        for (int n : numbers) {
            DIX_DESC* e = find_dcode(n);
            // store_edited_aperture() is given only the aperture, so the code it belongs to has to
            // be named here on each turn.
            g_edited_dcode = e;
            // Read before the store, which replaces the aperture it is taken from.
            const int own = orientation(e->aperture);
            store_edited_aperture(swap && own != 0 && own != after ? exchanged : edited);
        }
    });
    announce_change();
    reload_table();
}

void CSetupDCodes::set_picked_angle() {
    const std::vector<int> numbers = picked_numbers(*grid_);
    const DIX_DESC* current = find_dcode(grid_->row_dcode(grid_->current_row()));
    if (numbers.empty() || !current || current->aperture.shape == k_shape_blanked)
        return;
    // The dialog starts with the angle of the current row, and the accepted angle is set in each
    // picked code rather than added: codes at 0 and 45 that are given 30 are both set to 30.
    double angle = current->aperture.rotation;
    if (prompt_angle(&angle)) {
        dcode_step(numbers, [&] {
            for (int n : numbers) {
                DIX_DESC* e = find_dcode(n);
                APERTURE a = e->aperture;
                a.set_rotation(angle);
                e->set_aperture(a);
            }
        });
        announce_change();
    }
    reload_table();
}

// Lists the layers on which each picked code is used. It walks both element tables over layers 1
// to 255 and collects one layer set per code; a code without any use gets no entry and so no line
// in the text.
void CSetupDCodes::layer_usage() {
    const std::vector<int> numbers = picked_numbers(*grid_);
    if (numbers.empty())
        return;
    std::map<int, LAYER_CHOOSER_BASE> used;
    std::set<int> wanted(numbers.begin(), numbers.end());
    struct Ctx {
        std::map<int, LAYER_CHOOSER_BASE>* used;
        std::set<int>* wanted;
        int layer;
    } ctx{&used, &wanted, 0};
    // The callback gets its data through the void pointer and captures nothing, so everything it
    // needs has to be in Ctx.
    auto cb = [](REGION* r, void* c) {
        auto& x = *static_cast<Ctx*>(c);
        // Of the element kinds, those up to KIND_ARC and text are looked up by their slot; the
        // others are passed over.
        if (r->kind > KIND_ARC && r->kind != KIND_TEXT)
            return true;
        const APERTURE* a = aperture_of_slot(r->slot);
        if (!a)
            return true;
        // Elements refer to a D code by its slot in the table, while the selection holds numbers,
        // so the slot is translated before the comparison.
        const int n = g_dcode_table.entries[r->slot].number;
        if (x.wanted->count(n))
            (*x.used)[n].set(x.layer, true);
        return true;
    };
    for (int t = 0; t < 2; ++t)
        for (int layer = 1; layer <= 255; ++layer) {
            // The callback takes the layer from here, so it must be set before the walk of that
            // layer begins.
            ctx.layer = layer;
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                walk_regions(s, false, true, SR_ENTER, cb, &ctx);
        }
    if (used.empty()) {
        show_info("Selected D Codes are NOT used in the loaded data");
        return;
    }
    QString text;
    // The map is ordered by its key, so the lines come out in ascending order of D code.
    for (const auto& [n, set] : used) {
        if (!text.isEmpty())
            text += "\n";
        text += QString("D%1: %2").arg(n).arg(QString::fromLatin1(describe(set, true).GetString()));
    }
    // This window is not modal: the function returns while it is open, and it deletes itself on
    // closing. It shows the usage found at this moment and is not updated by later changes.
    auto* window = new QDialog(this);
    window->setObjectName("layer_usage_window");
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle("Layer Usage for D Codes");
    auto* layout = new QVBoxLayout(window);
    auto* edit = new QPlainTextEdit(text, window);
    edit->setReadOnly(true);
    layout->addWidget(edit);
    window->resize(420, 300);
    window->show();
}

// Runs one operation on all picked codes. Commands that need a value ask for it first, starting
// from the global that holds the last accepted one. Cancel returns before that global is written,
// so neither the value nor the table changes.
void CSetupDCodes::table_operation(unsigned id) {
    const std::vector<int> numbers = picked_numbers(*grid_);
    if (numbers.empty())
        return;
    DCODE_TABLE_OP op = k_op_rotate;
    switch (id) {
    case 32948: {
        double angle = g_dcode_rotation_angle;
        if (!prompt_angle(&angle))
            return;
        g_dcode_rotation_angle = angle;
        op = k_op_rotate;
        break;
    }
    case 33108:
        op = k_op_round_10;
        break;
    case 33621:
        op = k_op_round_coarse;
        break;
    case 34116:
        op = k_op_round_fine;
        break;
    case 33728:
        op = k_op_remove_holes;
        break;
    case 34113:
        op = k_op_convert_to_custom;
        break;
    case 32947:
    case 32972: {
        int32_t amount = g_dcode_swell_amount;
        CDialogCoord dialog(id == 32947 ? "Swell" : "Grow", &amount, this);
        if (run_modal(dialog) != QDialog::Accepted)
            return;
        g_dcode_swell_amount = amount;
        op = id == 32947 ? k_op_swell : k_op_grow;
        break;
    }
    case 32973:
    case 32974: {
        double factor = g_dcode_scale_factor;
        // The predicate and the text belong together: the first refuses 0 and negative factors,
        // the second words the permitted range.
        CDialogDouble dialog(
            "Scale Factor", &factor, [](double v) { return v > 0; }, "larger than 0", this);
        if (run_modal(dialog) != QDialog::Accepted)
            return;
        g_dcode_scale_factor = factor;
        op = id == 32973 ? k_op_scale_dimensions : k_op_scale_area;
        break;
    }
    default:
        return;
    }
    run_dcode_table_operation(op, list_of(numbers));
    reload_table();
}

// Transcode...: the picked D codes move into the range the dialog asks for; the report's
// message is shown when the run made one.
void CSetupDCodes::transcode_to_range() {
    const std::vector<int> numbers = picked_numbers(*grid_);
    if (numbers.empty())
        return;
    // The dialog works on the global parameters, so the range entered now is the starting point
    // the next time.
    CTranscodeDlg dialog(&g_transcode_to_range_params, this);
    if (run_modal(dialog) != QDialog::Accepted)
        return;
    CString result;
    transcode_dcodes_to_range(list_of(numbers), g_transcode_to_range_params, &result);
    if (!result.IsEmpty())
        show_info("%s", result.GetString());
    reload_table();
}

void CSetupDCodes::select_pads_and_traces() {
    const std::vector<int> numbers = picked_numbers(*grid_);
    if (numbers.empty())
        return;
    // The slots are looked up once here, so that the test made for each element needs only a set
    // lookup.
    std::set<int> wanted_slots;
    for (int n : numbers)
        wanted_slots.insert(dcode_slot_of(n));
    const int count = select_by_predicates(
        0,
        [&](const REGION* r) {
            // Text is not taken, unlike in layer_usage(), and elements on layers that are not
            // visible are left out. The count can therefore be 0 for codes that the usage list
            // shows.
            return r->kind <= KIND_ARC && wanted_slots.count(r->slot) &&
                   layer_desc(region_layer(r)).is_visible();
        },
        [](const DBP&) { return true; });
    show_info("%s", count_found_text(count, "element", "selected").GetString());
}

// Searches the codes as a ring in ascending order, starting after the current one. With D10 to D13
// and D12 current, start is 3 and the order is D13, D10, D11, D12. With D13 current, start is 4,
// and 4 % 4 leads back to D10. The current code comes last, so finding only that one means there
// is no other, and the beep sounds.
void CSetupDCodes::next_unused() {
    const int current = grid_->row_dcode(grid_->current_row());
    const DCODE_TABLE& t = g_dcode_table;
    int found = 0;
    int start = 0;
    while (start < t.count && t.index[start].number <= current)
        ++start;
    // With an empty table the loop does not run, so the remainder by t.count is never taken with
    // 0.
    for (int k = 0; k < t.count && !found; ++k) {
        const DIX_DESC& e = t.entries[t.index[(start + k) % t.count].slot];
        if (!e.is_used())
            found = e.number;
    }
    if (!found || found == current) {
        sound_warning_beep();
        return;
    }
    grid_->select_only_row(grid_->find_row(found));
}

void CSetupDCodes::view_macro_primitives() {
    // The menu entry is enabled by the selected row, but the code shown is that of the current
    // row, so its shape is tested again here.
    const DIX_DESC* e = find_dcode(grid_->row_dcode(grid_->current_row()));
    if (!e || e->aperture.shape != k_shape_custom)
        return;
    CString name;
    const CString text = custom_aperture_macro_text(*e, &name);
    QDialog window(this);
    window.setObjectName("macro_text_window");
    window.setWindowTitle(
        QString("D%1: %2").arg(e->number).arg(QString::fromLatin1(name.GetString())));
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QPlainTextEdit(QString::fromLatin1(text.GetString()), &window);
    edit->setReadOnly(true);
    layout->addWidget(edit);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok, &window);
    connect(box, &QDialogButtonBox::accepted, &window, &QDialog::accept);
    layout->addWidget(box);
    window.resize(480, 360);
    run_modal(window);
}

void CSetupDCodes::export_custom_files() {
    grid_->for_each_selected([](DIX_DESC& e) {
        // Returning true goes on to the next selected code, so other shapes in the selection are
        // passed over without ending the export.
        if (e.aperture.shape != k_shape_custom)
            return true;
        write_custom_shape_file(e, false);
        return true;
    });
}

namespace {

// Whether the code is a custom shape whose macro header has mode 3. The header is asked for only
// when the shape is custom, and a null header counts as no. Import and the replacement by
// primitives pass such codes over, while replace_with_subfigures() takes only these.
bool is_subfigure(const DIX_DESC& e) {
    const S_HEADER* h = e.aperture.shape == k_shape_custom ? e.aperture.macro_header() : nullptr;
    return h && h->mode == 3;
}

} // namespace

void CSetupDCodes::import_custom_files() {
    bool visited = false;
    grid_->for_each_selected([&](DIX_DESC& e) {
        if (e.aperture.shape != k_shape_custom || is_subfigure(e))
            return true;
        // Set before the import, so the table is reloaded even if this code's import ends the
        // loop: codes before it may already have changed.
        visited = true;
        const CString text = import_custom_shape_file(e);
        // An empty text ends the loop, and the codes that follow are not imported.
        if (text.IsEmpty())
            return false;
        show_status("%s", text.GetString());
        return true;
    });
    if (visited)
        reload_table();
}

void CSetupDCodes::replace_with_primitives() {
    // The counts are global and are cleared first, so that the report covers this run only.
    g_primitive_counts = {};
    bool visited = false;
    bool ok = true;
    {
        // One step covers all picked codes, so a single undo takes back the whole replacement. The
        // block closes it before the report waits for the user.
        UndoStepScope undo;
        grid_->for_each_selected([&](DIX_DESC& e) {
            if (e.aperture.shape != k_shape_custom || is_subfigure(e))
                return true;
            visited = true;
            ok = replace_dcode_pads_with_primitives(e.number);
            // A failure stops the loop, so ok holds the result of the last code that was tried.
            return ok;
        });
    }
    if (!ok)
        return;
    announce_change();
    show_info("%d pads replaced with %d elements\n%s", g_primitive_counts.pads,
              g_primitive_counts.elements,
              count_found_text(g_primitive_counts.new_dcodes, "new D Code", "created").GetString());
    if (visited)
        reload_table();
}

void CSetupDCodes::replace_with_subfigures() {
    CString text;
    bool ok = true, changed = false;
    // Each subfigure's pads inside the frame are expanded by the single-shape conversion.
    grid_->for_each_selected([&](DIX_DESC& e) {
        if (!is_subfigure(e))
            return true;
        // A negative result is a failure and ends the loop; 0 means that no pad was expanded,
        // which is still reported as a line.
        const int found = expand_subfigure_pads(e.number);
        ok = found >= 0;
        if (ok)
            text += format_cstring("\nD%d: %d", e.number, found);
        changed = changed || found > 0;
        return ok;
    });
    // Decided apart from ok, because earlier subfigures stay expanded when a later one fails. If
    // D20 gives 4 and D21 gives -1, the change is announced and the view redrawn, but no report is
    // shown.
    if (changed)
        notify_data_changed(true, true);
    if (g_db_services.redraw_view)
        g_db_services.redraw_view();
    if (!ok)
        return;
    show_info("Replaced:\n%s", text.GetString());
    reload_table();
}

void CSetupDCodes::convert_to_builtin() {
    const CString text = convert_custom_to_builtin(picked_numbers(*grid_));
    if (text.IsEmpty())
        show_info("None of the custom shapes could be converted");
    else
        show_info("Converted\n%s", text.GetString());
    reload_table();
}

// Opens the full table with the current D code preselected. The inner block destroys the dialog,
// and with it the pointer to dcode, before the selection state is changed and the view redrawn.
void run_dcode_setup_table(const CSetupDCodes::Services& services) {
    int dcode = g_selection_state.dcode();
    {
        CSetupDCodes table(nullptr, &dcode, services, nullptr);
        run_modal(table);
    }
    // The code may have been deleted while the table was open, or the row may have had none, so it
    // becomes current only if it exists.
    if (find_dcode(dcode))
        g_selection_state.set_current_dcode(dcode);
    // Done however the dialog was closed, because its commands change the data at once and not on
    // OK.
    g_view_dirty = 1;
    if (g_db_services.redraw_view)
        g_db_services.redraw_view();
}
