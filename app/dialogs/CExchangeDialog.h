#pragma once
// The base of the program's small dialogs: fields are registered by their control id; OK runs
// DoDataExchange on a saving DATA_EXCHANGE and closes only when every check passed; a failed
// check shows its message in an error box (fail_dlg_field), selects the offending field and
// keeps the dialog open with the user's input. A dialog that remembers its placement
// (cdxCDynamicDialog) writes it when it closes under the registry key
// "<profile>\WindowPositions\ID=0x%08lx" (its template id) as "(valid)", "Left", "Right",
// "Top", "Bottom", "Visibility" and "State", and reopens there, kept on the screen and at least
// 300 x 300 pixels; without a stored placement it opens centred on its owner.
// User-interface thread only; dialogs run through run_modal (app/modal_dialogs.h).

#include "foundation/DATA_EXCHANGE.h"
#include "platform/CString.h"

#include <QDialog>

#include <map>

class QBoxLayout;
class QDialogButtonBox;
class QLineEdit;

// Shows message in an error box, gives field (when there is one) the focus with its text
// selected. The dialog stays open.
void fail_dlg_field(QWidget* field, const CString& message);

// The registry key under which dialogs keep their placement; the main frame's profile key
// when there is a main frame, else this override (tests), else none (nothing is kept).
extern CString g_dialog_profile_key;
CString dialog_placement_key(unsigned template_id);

class CExchangeDialog : public QDialog {
    Q_OBJECT
public:
    CExchangeDialog(QWidget* parent, unsigned template_id);

    // The field registered under a control id; null when there is none.
    QWidget* field(int id) const;
    QLineEdit* edit(int id) const;
    unsigned template_id() const { return template_id_; }

    void accept() override;
    void done(int result) override;

protected:
    // Registers the field; one without an object name is named "control<id>".
    void add_field(int id, QWidget* widget);
    // Registers a control under its id and names it "control<id>", as the pages do.
    template <class W> W* add(int id, W* widget) {
        widget->setObjectName(QString("control%1").arg(id));
        add_field(id, widget);
        return widget;
    }
    // Reads the fields when dx.saving; answers dx.ok().
    virtual bool DoDataExchange(DATA_EXCHANGE& dx) = 0;
    // OK and Cancel at the bottom of layout.
    QDialogButtonBox* add_ok_cancel(QBoxLayout* layout);
    // Takes the stored placement now and keeps it when the dialog closes (cdxCDynamicDialog).
    void remember_placement();

private:
    void restore_placement();
    void store_placement();

    unsigned template_id_;
    bool remember_ = false;
    std::map<int, QWidget*> fields_;
};

// A resizable dialog that remembers where it was: the controls grow with the dialog through
// its layouts.
class cdxCDynamicDialog : public CExchangeDialog {
    Q_OBJECT
public:
    cdxCDynamicDialog(QWidget* parent, unsigned template_id)
        : CExchangeDialog(parent, template_id) {
        remember_placement();
        setSizeGripEnabled(true);
    }
};
