/*
 * Browses the errors found by a net comparison, selecting the nets of the current error in the
 * view. show_net_compare_error() fills the REF and NUT lists and the cause list, and
 * apply_selection() turns the selected list entries, side boxes and visible layers into an element
 * selection. Two flags keep this from re-entering itself: filling_ silences the list signals
 * during a refill, and applying_ delays a reselection asked for while one is running. The browser
 * reads the global g_net_compare_errors, and one instance exists at a time, held in g_browser.
 * install_net_compare_browser() connects it to the result-window and layer-state hooks.
 */
#include "analyses/ui/CNetCompareErrors.h"

#include "analyses/net_compare.h"
#include "analyses/net_compare_settings.h"
#include "analyses/result_windows.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/element_counts.h"
#include "database/element_items.h"
#include "database/job_file.h"
#include "database/net_names.h"
#include "database/selection_moves.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/messages.h"
#include "foundation/point_text.h"
#include "layers_dcodes/layer_data_ops.h"
#include "platform/ui/floating_windows.h"
#include "view/element_descriptions.h"
#include "view/selection_engine.h"
#include "view/tool_clicks.h"
#include "view/ui/CTarnView.h"
#include "view/view_window_ops.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace {

// Set by show_net_compare_browser(); cleared by close_net_compare_browser() or, when the user
// closes the window, by the destructor.
CNetCompareErrors* g_browser = nullptr;

// Indexed by an error's kind, so the order must match the k_netcmp_ constants.
const char* const k_kind_names[] = {"Open", "Short", "Unmapped", "N/C open", "N/C short"};

// The role of a list item that keeps its net word or cause index.
constexpr int k_item_data = Qt::UserRole + 1;

// Layers may be occupied in either element table, so the higher of the two limits counts.
int highest_layer_in_use() {
    return std::max(ELEMENT_TABLES[0].highest_layer, ELEMENT_TABLES[1].highest_layer);
}

// A side's layers: NUT 1 to the reference start layer - 1, REF from it to the highest layer in
// use; with outer_only the layers the comparison used.
LAYER_CHOOSER_BASE side_layers(bool nut, bool outer_only) {
    if (outer_only && g_net_compare_errors)
        return nut ? g_net_compare_errors->nut_layers : g_net_compare_errors->ref_layers;
    // With a reference start of 5 and 8 as the highest layer in use, NUT is 1 to 4 and REF is 5 to
    // 8. If the highest layer is only 3, the max() below makes REF 5 to 5 instead of a reversed
    // range.
    const int ref_start = std::clamp(int(g_job_setup.reference_start_layer), 1, 256);
    const int last = std::min(highest_layer_in_use(), 255);
    return nut ? LAYER_CHOOSER_BASE::range_of(1, std::min(ref_start - 1, 255))
               : LAYER_CHOOSER_BASE::range_of(ref_start, std::max(last, ref_start));
}

CString net_label(int32_t word) {
    return net_word_text(word & ~1, false);
}

// The net number is the word shifted right by 6, so words that differ only in the low six bits are
// one net: 128, 130 and 200 give nets 2, 2 and 3, and so two entries. unique() removes only
// neighbours, hence the sort by the same key.
void fill_nets(QListWidget* list, std::vector<int32_t> nets) {
    list->clear();
    std::sort(nets.begin(), nets.end(), [](int32_t a, int32_t b) { return (a >> 6) < (b >> 6); });
    nets.erase(std::unique(nets.begin(), nets.end(),
                           [](int32_t a, int32_t b) { return (a >> 6) == (b >> 6); }),
               nets.end());
    for (int32_t n : nets) {
        auto* item = new QListWidgetItem(QString::fromLatin1(net_label(n).GetString()), list);
        item->setData(k_item_data, n);
    }
    // This emits itemSelectionChanged; the caller holds filling_ during the fill so that no
    // element selection is made for each list.
    list->selectAll();
}

// Where an element is now: selecting moves items between groups and tables (the item keeps its
// address), so the group a cause recorded may be another one by now. Empty when it is gone.
DBP locate_item(const ITEM_LINK* item) {
    if (!item)
        return DBP();
    for (int t = 0; t < 2; ++t)
        for (int l = 1; l <= ELEMENT_TABLES[t].highest_layer && l < 256; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->is_leaf())
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                            if (i == item)
                                return DBP{r, i};
    return DBP();
}

// Adds an s for every number but one: "1 error", "0 errors", "2 errors".
CString count_text(int n, const char* noun) {
    CString s;
    s.Format("%d %s%s", n, noun, n == 1 ? "" : "s");
    return s;
}

} // namespace

CNetCompareErrors::CNetCompareErrors(QWidget* parent) : QDialog(parent) {
    setWindowFlag(Qt::Tool, true);
    setAttribute(Qt::WA_DeleteOnClose, true);
    outer_only_ = g_app_settings.get(settings_field::net_compare_outer_only) != 0;

    ref_ = new QListWidget(this);
    nut_ = new QListWidget(this);
    causes_ = new QListWidget(this);
    for (QListWidget* l : {ref_, nut_})
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    nut_box_ = new QCheckBox("N&UT", this);
    ref_box_ = new QCheckBox("R&EF", this);
    outer_box_ = new QCheckBox("View only &outer layers", this);
    heading_ = new QLabel(this);
    first_ = new QPushButton("&First", this);
    next_ = new QPushButton("&Next", this);
    previous_ = new QPushButton("&Previous", this);
    last_ = new QPushButton("&Last", this);
    auto* close = new QPushButton("&Close", this);

    auto* grid = new QGridLayout;
    grid->addWidget(nut_box_, 0, 0);
    grid->addWidget(ref_box_, 0, 1);
    grid->addWidget(nut_, 1, 0);
    grid->addWidget(ref_, 1, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {first_, previous_, next_, last_, close})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(outer_box_);
    layout->addWidget(heading_);
    layout->addWidget(causes_);
    layout->addLayout(buttons);
    layout->addWidget(new QLabel("Ctrl+PgUp to toggle focus to/from main window", this));

    nut_box_->setChecked(true);
    ref_box_->setChecked(true);
    outer_box_->setChecked(outer_only_);

    // The step handlers do not check their target: show_net_compare_error() ignores an index
    // outside the list. Last gives -1 for an empty list, which is ignored in the same way.
    connect(first_, &QPushButton::clicked, this, [this] { show_net_compare_error(0); });
    connect(next_, &QPushButton::clicked, this, [this] { show_net_compare_error(index_ + 1); });
    connect(previous_, &QPushButton::clicked, this, [this] { show_net_compare_error(index_ - 1); });
    connect(last_, &QPushButton::clicked, this, [this] {
        if (g_net_compare_errors)
            show_net_compare_error(int(g_net_compare_errors->errors.size()) - 1);
    });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // The boxes use clicked, not toggled, so setChecked() calls in the code, such as the one in
    // outer_toggled(), do not run these handlers.
    connect(nut_box_, &QCheckBox::clicked, this, [this] { side_clicked(true); });
    connect(ref_box_, &QCheckBox::clicked, this, [this] { side_clicked(false); });
    connect(outer_box_, &QCheckBox::clicked, this, [this] { outer_toggled(); });
    connect(nut_, &QListWidget::itemSelectionChanged, this, [this] {
        if (!filling_)
            apply_selection(true);
    });
    connect(ref_, &QListWidget::itemSelectionChanged, this, [this] {
        if (!filling_)
            apply_selection(true);
    });
    connect(causes_, &QListWidget::itemSelectionChanged, this, [this] {
        if (!filling_)
            cause_picked();
    });
    // Needed to receive the layer-state event, which is posted to the floating windows. The
    // destructor takes the window off again.
    register_floating_window(this);
}

bool CNetCompareErrors::event(QEvent* event) {
    if (event->type() == QEvent::Type(k_layer_state_event)) {
        // Layers shown or hidden elsewhere: the selection follows the visible layers.
        reselect_when_idle();
        return true;
    }
    return QDialog::event(event);
}

void CNetCompareErrors::reselect_when_idle() {
    // The signal may arrive while an operation pumps events in the middle of its walk over the
    // elements (this selection's own included): the selection is made again after it ends.
    if (g_busy_count > 0 || applying_) {
        // One timer at a time: further signals during the wait are covered by the one retry. The
        // timer has this window as its context, so it does not fire after the window is destroyed.
        if (!reselect_pending_) {
            reselect_pending_ = true;
            QTimer::singleShot(20, this, [this] {
                reselect_pending_ = false;
                reselect_when_idle();
            });
        }
        return;
    }
    // Reselects quietly, and only once an error has been shown.
    if (g_net_compare_errors && index_ >= 0)
        apply_selection(false);
}

void CNetCompareErrors::keyPressEvent(QKeyEvent* event) {
    if ((event->modifiers() & Qt::ControlModifier) &&
        (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        // Moves the focus to the current view. The key is consumed even when there is no view, so
        // it does not reach the dialog's own handling.
        if (CTarnView* view = CTarnView::current()) {
            view->window()->activateWindow();
            view->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

CNetCompareErrors::~CNetCompareErrors() {
    unregister_floating_window(this);
    // The outer-layers choice is saved here, on destruction, and read by the next browser's
    // constructor.
    g_app_settings.set(settings_field::net_compare_outer_only, uint8_t(outer_only_ ? 1 : 0));
    if (g_browser == this)
        g_browser = nullptr;
}

// Shows error i, counted from 0, while the title numbers it from 1. An index outside the list
// changes nothing, so the buttons and lists stay on the current error.
void CNetCompareErrors::show_net_compare_error(int i) {
    if (!g_net_compare_errors || i < 0 || i >= int(g_net_compare_errors->errors.size()))
        return;
    const NETCMP_ERRORS& all = *g_net_compare_errors;
    const ERROR_DESC& e = all.errors[size_t(i)];
    const int count = int(all.errors.size());
    index_ = i;
    previous_->setEnabled(i > 0);
    next_->setEnabled(i < count - 1);
    const char* kind = e.kind < 5 ? k_kind_names[e.kind] : "";
    setWindowTitle(QString::asprintf("NetCompare: %s. #%d: %s",
                                     count_text(count, "error").GetString(), i + 1, kind));
    // Clearing and filling the lists changes their selection. Until the flag drops, the handlers
    // do nothing, and a single apply_selection() follows at the end.
    filling_ = true;
    causes_->clear();
    CString heading;
    if ((e.kind == k_netcmp_short || e.kind == k_netcmp_nc_open) && !e.causes.empty()) {
        heading = e.kind == k_netcmp_short ? "Shorting elements:" : "Open N/C points:";
        // Lists the causes last to first. Each item keeps the original index k, so cause_picked()
        // finds the right cause whatever its row.
        for (size_t k = e.causes.size(); k-- > 0;) {
            const ERROR_CAUSE& c = e.causes[k];
            CString text;
            // A first word of -1 marks a cause that has only a point. It is listed by its
            // coordinates, and one such cause is enough to change the heading.
            if (c.first == -1) {
                heading = "Shorted holes:";
                text = point_paren_text(c.point);
            } else {
                text = net_label(c.first) + "..." + net_label(c.second);
            }
            auto* item = new QListWidgetItem(QString::fromLatin1(text.GetString()), causes_);
            item->setData(k_item_data, int(k));
        }
    }
    heading_->setText(QString::fromLatin1(heading.GetString()));
    // The first net stands on one side and the others opposite it. For nets A, B, C an open puts A
    // under REF and B and C under NUT; a short puts A under NUT and B and C under REF. The
    // conditional offset keeps the iterators valid for an empty list.
    const std::vector<int32_t> first(e.nets.begin(), e.nets.begin() + (e.nets.empty() ? 0 : 1));
    const std::vector<int32_t> rest(e.nets.begin() + (e.nets.empty() ? 0 : 1), e.nets.end());
    switch (e.kind) {
    case k_netcmp_open:
    case k_netcmp_nc_open:
        fill_nets(ref_, first);
        fill_nets(nut_, rest);
        break;
    case k_netcmp_short:
    case k_netcmp_nc_short:
        fill_nets(ref_, rest);
        fill_nets(nut_, first);
        break;
    // For the remaining kinds only the first net is shown, under NUT, and REF stays empty.
    default:
        fill_nets(ref_, {});
        fill_nets(nut_, first);
        break;
    }
    filling_ = false;
    if (!e.causes.empty()) {
        center_on(e.causes.front().point.x, e.causes.front().point.y, false);
        CTarnView::keep_window_off(this, e.causes.front().point);
    }
    apply_selection(false);
    if (e.kind == k_netcmp_nc_short)
        show_status_text("N/C in REF and not N/C in NUT");
    else
        show_status_text("");
}

// Replaces the whole selection with the elements of the nets selected in the lists. A side adds
// nothing when its box is off or it has no net selected; report says whether the total is
// announced.
void CNetCompareErrors::apply_selection(bool report) {
    applying_ = true;
    // Lowers applying_ on every way out, an exception included; a flag left up would make
    // reselect_when_idle() retry for ever.
    struct DONE {
        bool& flag;
        ~DONE() { flag = false; }
    } done{applying_};
    select_all(false);
    int n = 0;
    for (bool nut : {true, false}) {
        if (!(nut ? nut_box_ : ref_box_)->isChecked())
            continue;
        std::set<int32_t> nets;
        // Compares net numbers, without the low six bits, just as the item test below does.
        for (QListWidgetItem* item : (nut ? nut_ : ref_)->selectedItems())
            nets.insert(item->data(k_item_data).toInt() >> 6);
        if (nets.empty())
            continue;
        const LAYER_CHOOSER_BASE layers = side_layers(nut, outer_only_);
        n += select_by_predicates(
            1,
            [&](const REGION* r) {
                // A region must be a leaf, belong to this side and lie on a visible layer. Code
                // that shows layers therefore has to do so before calling apply_selection().
                const int l = region_layer(r);
                return r->is_leaf() && l >= 1 && l <= 255 && layers.contains(l) &&
                       LAYER_DESCRIPTORS[l].is_visible();
            },
            [&](const DBP& d) {
                const int32_t* word = item_net_word(d.region->kind, d.item);
                // An item without a net word is passed over, and so is the word -64, whatever the
                // set of nets holds.
                return word && *word != -64 && nets.count(*word >> 6) != 0;
            });
    }
    request_view_redraw();
    if (report)
        report_operation_count(n, "element", "selected");
}

void CNetCompareErrors::side_clicked(bool nut) {
    const bool on = (nut ? nut_box_ : ref_box_)->isChecked();
    // Switching a side on respects the outer-layers choice, but switching it off covers the side's
    // full range, so inner layers shown earlier are hidden as well.
    const LAYER_CHOOSER_BASE layers = side_layers(nut, on && outer_only_);
    const int changed = set_layers_active(layers, on, true);
    apply_selection(false);
    show_status("Visibility of %d layer(s) changed", changed);
}

// Flips the member and then sets the box from it, so the two agree. Only the sides whose boxes are
// ticked have their layers switched on.
void CNetCompareErrors::outer_toggled() {
    outer_only_ = !outer_only_;
    outer_box_->setChecked(outer_only_);
    LAYER_CHOOSER_BASE layers;
    if (nut_box_->isChecked())
        layers.unite(side_layers(true, outer_only_));
    if (ref_box_->isChecked())
        layers.unite(side_layers(false, outer_only_));
    set_layers_active(layers, true, true);
    apply_selection(false);
}

// Centres the view on the picked cause, selects its element alone and describes it in the status
// line. The index checks cover results that were replaced or emptied since the list was filled.
void CNetCompareErrors::cause_picked() {
    if (!g_net_compare_errors || index_ < 0 || index_ >= int(g_net_compare_errors->errors.size()))
        return;
    const QList<QListWidgetItem*> picked = causes_->selectedItems();
    if (picked.isEmpty())
        return;
    const ERROR_DESC& e = g_net_compare_errors->errors[size_t(index_)];
    const int k = picked.front()->data(k_item_data).toInt();
    if (k < 0 || k >= int(e.causes.size()))
        return;
    const ERROR_CAUSE& c = e.causes[size_t(k)];
    CString text = picked.front()->text().toLatin1().constData();
    const DBP element = locate_item(c.element.item);
    // When the element is gone, the view goes to the point recorded with the cause and the
    // selection stays as it was.
    if (element.empty()) {
        center_on(c.point.x, c.point.y, true);
        show_status_text(text.GetString());
        return;
    }
    const lPOINT at = element.center();
    center_on(at.x, at.y, false);
    select_all(false);
    // Only the item's address is kept across the selection, since selecting can move the item to
    // another region and leave element.region out of date.
    const ITEM_LINK* item = element.item;
    select_by_predicates(
        1, [](const REGION* r) { return r->is_leaf(); },
        [item](const DBP& d) { return d.item == item; });
    request_view_redraw();
    ELEMENT_VALUE v;
    // Located again for that reason: the description must be loaded from where the item is now.
    const DBP selected = locate_item(item);
    if (!selected.empty())
        v.load(selected);
    // A net pair is set off from the description by a colon; a hole's text is its point, and the
    // description follows it directly.
    if (c.first != -1)
        text += ": ";
    text += describe_element(v, true);
    show_status_text(text.GetString());
}

CNetCompareErrors* net_compare_browser() {
    return g_browser;
}

void show_net_compare_browser() {
    // The old browser is closed first, even if the new results hold no errors. Its destructor also
    // saves the outer-layers choice, which the new browser and the layer choice below then read.
    close_net_compare_browser();
    if (!g_net_compare_errors || g_net_compare_errors->errors.empty())
        return;
    g_browser = new CNetCompareErrors(nullptr);
    g_browser->show();
    // Opening shows both sides' layers.
    LAYER_CHOOSER_BASE layers =
        side_layers(true, g_app_settings.get(settings_field::net_compare_outer_only) != 0);
    layers.unite(
        side_layers(false, g_app_settings.get(settings_field::net_compare_outer_only) != 0));
    // Done before the first error is shown, because apply_selection() passes over elements on
    // hidden layers.
    set_layers_active(layers, true, true);
    g_browser->show_net_compare_error(0);
}

void close_net_compare_browser() {
    if (g_browser) {
        CNetCompareErrors* b = g_browser;
        // Cleared before closing, so code that asks for the browser meanwhile gets null and not a
        // window on its way out.
        g_browser = nullptr;
        // Turned off because the object is deleted right below; otherwise close() would schedule a
        // deletion of its own. Deleting here means the browser is gone when the function returns.
        b->setAttribute(Qt::WA_DeleteOnClose, false);
        b->close();
        delete b;
    }
}

void install_net_compare_browser() {
    // Code elsewhere can open and close the browser through these hooks without including this
    // class. Until this function has run, they do not lead here.
    result_windows().open_net_compare_errors = show_net_compare_browser;
    result_windows().close_net_compare_errors = close_net_compare_browser;
    // The layer-state signal goes to every floating tool window; the browser is the one that
    // acts on it.
    g_layer_ui_hooks.layer_states_changed = [] { post_to_floating_windows(k_layer_state_event); };
}
