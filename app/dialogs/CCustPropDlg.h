#pragma once
// "Custom Property": the name (1878) and value (1879) of one custom property, each with a "<"
// button (1877, 1880) that picks from a list (CPropNameDlg: the registered names, or the values
// the name's kind allows). OK checks the entry (editing/custom_props.h
// check_custom_property_entry) and keeps the dialog open on the faulty edit; the result is the
// property text ("name=value"), empty for an empty name. Flags: 2 offers "Delete Unused" in the
// name list, 4 offers "?" in the value list. User-interface thread only.

#include "app/dialogs/CExchangeDialog.h"

#include <vector>

class QListWidget;

class CCustPropDlg : public CExchangeDialog {
    Q_OBJECT
public:
    static constexpr int k_id_name = 1878, k_id_value = 1879;
    static constexpr int k_id_pick_name = 1877, k_id_pick_value = 1880;

    // `text` is split at "=" into the name and the value ("?" counts as empty).
    CCustPropDlg(const CString& text, int flags, QWidget* parent = nullptr);
    const CString& result() const { return result_; }

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    void pick(bool value);
    int flags_;
    CString result_;
};

// The list picker of CCustPropDlg: a title, the entries and, with flag 2, the "Delete Unused"
// button (33354), which removes every registered name nothing uses and fills the list again.
class CPropNameDlg : public QDialog {
    Q_OBJECT
public:
    CPropNameDlg(const CString& title, std::vector<CString> (*fill)(), int flags,
                 QWidget* parent = nullptr);
    CPropNameDlg(const CString& title, std::vector<CString> entries, QWidget* parent = nullptr);
    QListWidget* list() const { return list_; }
    // The chosen entry; empty when none.
    CString chosen() const;

private:
    void refill();
    QListWidget* list_;
    std::vector<CString> (*fill_)() = nullptr;
};

// Opens CCustPropDlg with the text and flags; true after OK with a non-empty result.
bool run_custom_property_dialog(CString& text, int flags, QWidget* parent);
