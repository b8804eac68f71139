/*
 * Lets the user type a position in two fields and writes it to the caller's point on OK. The
 * protected constructor builds the layout for both coordinate forms, and the exchange function
 * passed to it decides how the two texts are checked and converted. The public constructor then
 * adds the title, the start values and four extra buttons. Copy and the origin buttons leave
 * through reject, so the caller's point keeps its value.
 */
#include "app/dialogs/CMoveToDlg.h"

#include "app/coordinate_entry.h"
#include "app/dialog_exchange.h"
#include "foundation/coord_text.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "view/coordinate_display.h"
#include "view/view_window_ops.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString to_qt(const CString& text) {
    return QString::fromUtf8(text.GetString());
}

} // namespace

// point is read here and written on OK, so it must not be null and must outlive the dialog.
CMoveToDlg::CMoveToDlg(bool focus_first, lPOINT* point, QWidget* parent)
    : CMoveToDlg(focus_first, point, parent, 342, "&X:", "&Y:", ", ", exchange_move_to) {
    setWindowTitle(QString("Move Cursor To (%1)").arg(g_unit_names[current_user_unit()]));
    show_fields(db_length_text(point->x), db_length_text(point->y));
    // Finds the button box that add_ok_cancel made in the delegated constructor.
    auto* buttons = findChild<QDialogButtonBox*>();
    const auto add = [&](const char* text, int id, auto action) {
        // ActionRole buttons emit neither accepted nor rejected, so a click does just what its
        // action does; Paste therefore leaves the dialog open.
        QPushButton* button = buttons->addButton(text, QDialogButtonBox::ActionRole);
        button->setObjectName(QString("control%1").arg(id));
        connect(button, &QPushButton::clicked, this, action);
    };
    add("C&opy", 621, [this] { copy(); });
    add("&Paste", 622, [this] { paste(); });
    add("Abs Origin", 623, [this] { go_to_origin(false); });
    add("Rel Origin", 624, [this] { go_to_origin(true); });
}

CMoveToDlg::CMoveToDlg(bool focus_first, lPOINT* point, QWidget* parent, unsigned template_id,
                       const char* first_label, const char* second_label, const char* separator,
                       EXCHANGE exchange)
    : CExchangeDialog(parent, template_id), focus_first_(focus_first), point_(point),
      exchange_(exchange) {
    auto* layout = new QVBoxLayout(this);
    const lPOINT& origin = g_coordinate_display.relative_origin;
    // The label is a snapshot of the relative origin when the dialog is built; separator is used
    // for this text alone.
    origin_ = new QLabel(
        QString("(%1)").arg(to_qt(point_to_text(origin.x, origin.y, separator, false))), this);
    origin_->setObjectName("control1802");
    auto* form = new QFormLayout;
    for (const auto& [id, label] :
         {std::pair<int, const char*>{k_id_move_x, first_label}, {k_id_move_y, second_label}}) {
        auto* field = new QLineEdit(this);
        add_field(id, field);
        form->addRow(label, field);
    }
    layout->addLayout(form);
    auto* group = new QGroupBox("Position", this);
    auto* column = new QVBoxLayout(group);
    methods_ = new QButtonGroup(this);
    const char* names[] = {"&Absolute (from 0,0)", "&Relative (from relative origin)",
                           "&Incremental (from cursor)"};
    for (int m = 0; m < 3; ++m) {
        auto* radio = new QRadioButton(names[m], group);
        // The button id is the method number (0 absolute, 1 relative, 2 incremental) that method
        // and set_method work with, so the order of names matters.
        methods_->addButton(radio, m);
        column->addWidget(radio);
    }
    column->addWidget(origin_);
    layout->addWidget(group);
    add_ok_cancel(layout);
    // Must follow the loop above, since set_method looks the radio button up by its id.
    set_method(current_position_method());
}

void CMoveToDlg::show_fields(const CString& first, const CString& second) {
    edit(k_id_move_x)->setText(to_qt(first));
    edit(k_id_move_y)->setText(to_qt(second));
    QLineEdit* start = edit(focus_first_ ? k_id_move_x : k_id_move_y);
    start->setFocus();
    start->selectAll();
}

int CMoveToDlg::method() const {
    // checkedId is -1 when no button is checked; that counts as 0, absolute.
    return std::max(methods_->checkedId(), 0);
}

void CMoveToDlg::set_method(int method) {
    // A number without a button leaves the present choice as it is.
    if (QAbstractButton* radio = methods_->button(method))
        radio->setChecked(true);
}

void CMoveToDlg::copy() {
    // The texts are copied as typed, unchecked and joined by one blank: "1.5" and "2" give "1.5
    // 2".
    const QString text = edit(k_id_move_x)->text() + ' ' + edit(k_id_move_y)->text();
    QGuiApplication::clipboard()->setText(text);
    show_status("Copied \"%s\" to clipboard", text.toUtf8().constData());
    reject();
}

void CMoveToDlg::paste() {
    const CString clipboard(QGuiApplication::clipboard()->text().toStdString());
    CString x(edit(k_id_move_x)->text().toStdString());
    CString y(edit(k_id_move_y)->text().toStdString());
    CString error;
    // Works on copies of the field texts, so a failed paste shows its error and leaves both fields
    // unchanged.
    if (!paste_coordinates(clipboard, focus_first_, x, y, error)) {
        show_error("%s", error.GetString());
        return;
    }
    edit(k_id_move_x)->setText(to_qt(x));
    edit(k_id_move_y)->setText(to_qt(y));
}

// Closes as Cancel first, then moves the view; the point and the position method stay untouched.
void CMoveToDlg::go_to_origin(bool relative) {
    reject();
    set_status_text("");
    const lPOINT to = relative ? g_coordinate_display.relative_origin : lPOINT(0, 0);
    center_on(to.x, to.y, true);
}

bool CMoveToDlg::DoDataExchange(DATA_EXCHANGE& dx) {
    // Read into a local first, so a failed check never leaves the caller's point half changed. The
    // position method is stored together with the point.
    lPOINT entered;
    if (!exchange_(dx, CString(edit(k_id_move_x)->text().toStdString()),
                   CString(edit(k_id_move_y)->text().toStdString()), &entered))
        return false;
    if (dx.saving) {
        *point_ = entered;
        set_current_position_method(method());
    }
    return true;
}
