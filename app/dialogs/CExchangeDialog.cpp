/*
 * Carries a dialog from OK to closing and keeps its window position between runs. accept builds a
 * saving DATA_EXCHANGE, hands it to the derived DoDataExchange and, if that fails, reports through
 * fail_dlg_field and returns with the dialog still open. Both OK and Cancel end in done, which is
 * where a remembering dialog writes its geometry. Restoring and storing use the same key from
 * dialog_placement_key, and an empty key turns both off.
 */
#include "app/dialogs/CExchangeDialog.h"

#include "app/CMainFrame.h"
#include "foundation/VIEW_MAPPING.h"
#include "foundation/messages.h"
#include "platform/CRegistry.h"
#include "platform/MessageSink.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

CString g_dialog_profile_key;

void fail_dlg_field(QWidget* field, const CString& message) {
    message_sink().message_box(g_app_title, message, MB_OK | MB_ICONERROR);
    // The message is shown even for a null field, so a check that names no registered control
    // still reports its failure.
    if (!field)
        return;
    field->setFocus(Qt::OtherFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->selectAll();
}

// The main frame's key wins; g_dialog_profile_key is consulted when there is no main frame or its
// key is empty. Template 342 under profile P gives P\WindowPositions\ID=0x00000156.
CString dialog_placement_key(unsigned template_id) {
    CString profile = g_main_frame ? g_main_frame->profile_key() : CString();
    if (profile.IsEmpty())
        profile = g_dialog_profile_key;
    if (profile.IsEmpty())
        return CString();
    CString key;
    key.Format("%s\\WindowPositions\\ID=0x%08lx", profile.GetString(),
               static_cast<unsigned long>(template_id));
    return key;
}

CExchangeDialog::CExchangeDialog(QWidget* parent, unsigned template_id)
    : QDialog(parent), template_id_(template_id) {}

QWidget* CExchangeDialog::field(int id) const {
    const auto found = fields_.find(id);
    return found == fields_.end() ? nullptr : found->second;
}

QLineEdit* CExchangeDialog::edit(int id) const {
    return qobject_cast<QLineEdit*>(field(id));
}

// Registering an id again replaces the earlier entry. The map only points at the widget and does
// not own it.
void CExchangeDialog::add_field(int id, QWidget* widget) {
    fields_[id] = widget;
    // Tests and failure messages find a field by its id.
    if (widget->objectName().isEmpty())
        widget->setObjectName(QString("control%1").arg(id));
}

QDialogButtonBox* CExchangeDialog::add_ok_cancel(QBoxLayout* layout) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    return buttons;
}

void CExchangeDialog::accept() {
    DATA_EXCHANGE dx(true);
    // Both answers count: a false return or a failure recorded in dx keeps the dialog open.
    if (!DoDataExchange(dx) || !dx.ok()) {
        fail_dlg_field(field(dx.failed_id), dx.message);
        return;
    }
    QDialog::accept();
}

void CExchangeDialog::done(int result) {
    // Stored before QDialog::done, because that hides the dialog and "Visibility" would then be
    // written as 0.
    if (remember_)
        store_placement();
    QDialog::done(result);
}

void CExchangeDialog::remember_placement() {
    // The flag is set even if no placement exists yet, so the first close writes one for the next
    // opening.
    remember_ = true;
    restore_placement();
}

void CExchangeDialog::restore_placement() {
    const CString key = dialog_placement_key(template_id_);
    if (key.IsEmpty())
        return;
    const CRegistry registry;
    uint32_t valid = 0, left = 0, right = 0, top = 0, bottom = 0;
    if (!registry.GetDword(key, "(valid)", valid) || valid != 1 ||
        !registry.GetDword(key, "Left", left) || !registry.GetDword(key, "Right", right) ||
        !registry.GetDword(key, "Top", top) || !registry.GetDword(key, "Bottom", bottom))
        return;
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The registry holds unsigned values; the casts bring back negative positions, so 4294967246
    // becomes -50 again.
    DESKTOP_RECT r{int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
    const DESKTOP_RECT desktop{available.left(), available.top(),
                               available.left() + available.width(),
                               available.top() + available.height()};
    clamp_rect_to_desktop(r, desktop, 300);
    setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void CExchangeDialog::store_placement() {
    const CString key = dialog_placement_key(template_id_);
    if (key.IsEmpty())
        return;
    CRegistry registry;
    const QRect r = geometry();
    // "(valid)" is 0 while the other values are written and becomes 1 at the end, so
    // restore_placement ignores a record that was cut off halfway.
    registry.SetValue(key, "(valid)", REGISTRY_VALUE(uint32_t(0)));
    registry.SetValue(key, "Left", REGISTRY_VALUE(uint32_t(r.left())));
    // The right and bottom edges are exclusive: left 100 and width 400 store 500, where
    // QRect::right() would give 499.
    registry.SetValue(key, "Right", REGISTRY_VALUE(uint32_t(r.left() + r.width())));
    registry.SetValue(key, "Top", REGISTRY_VALUE(uint32_t(r.top())));
    registry.SetValue(key, "Bottom", REGISTRY_VALUE(uint32_t(r.top() + r.height())));
    registry.SetValue(key, "Visibility", REGISTRY_VALUE(uint32_t(isVisible() ? 1 : 0)));
    registry.SetValue(key, "State", REGISTRY_VALUE(uint32_t(isMaximized() ? 2 : 0)));
    registry.SetValue(key, "(valid)", REGISTRY_VALUE(uint32_t(1)));
}
