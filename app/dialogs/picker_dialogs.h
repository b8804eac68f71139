#pragma once
// The pickers: CComboBoxDlg picks one entry of a drop-down list (optionally with a help text),
// CListBoxDlg one entry of a list that a caller may fill itself, and CDontAskAgainDlg asks a
// Yes/No question with "Don't &ask again". The two pickers are resizable and reopen where they
// were last placed (the sorted and unsorted list pickers each under their own key). Entries given
// as one text are cut at each ", ". User-interface thread only.

#include "app/dialogs/CExchangeDialog.h"

#include <cstdint>
#include <list>
#include <vector>

class QCheckBox;
class QComboBox;
class QListWidget;

// The entries of a ", "-separated text, trimmed; empty entries are dropped.
std::vector<CString> split_entries(const CString& text);

class CComboBoxDlg : public cdxCDynamicDialog {
    Q_OBJECT
public:
    // Exactly one of index_target and text_target is given; help may be null (Help disabled).
    CComboBoxDlg(const char* caption, const CString& entries, int32_t* index_target,
                 CString* text_target, const char* help = nullptr, QWidget* parent = nullptr);
    QComboBox* combo() const { return combo_; }

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    std::vector<CString> entries_;
    int32_t* index_target_;
    CString* text_target_;
    QComboBox* combo_;
};

class QListWidget;
using LIST_FILL = void (*)(QListWidget* list, void* context);

class CListBoxDlg : public cdxCDynamicDialog {
    Q_OBJECT
public:
    // Sorted list (template 1802) filled by the callback; the chosen text is kept.
    CListBoxDlg(const char* caption, LIST_FILL fill, void* context, QWidget* parent = nullptr);
    // Unsorted list (template 1822) of the entries; *index is preselected and replaced on OK.
    CListBoxDlg(const char* caption, const CString& entries, int32_t* index,
                QWidget* parent = nullptr);
    QListWidget* list() const { return list_; }
    const CString& chosen() const { return chosen_; }
    void refill();

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    void build(const char* caption, bool sorted);
    LIST_FILL fill_ = nullptr;
    void* context_ = nullptr;
    std::vector<CString> entries_;
    int32_t* index_ = nullptr;
    CString chosen_;
    QListWidget* list_ = nullptr;
};

class CDontAskAgainDlg : public CExchangeDialog {
    Q_OBJECT
public:
    CDontAskAgainDlg(const CString& text, QWidget* parent = nullptr);
    QCheckBox* dont_ask_box() const { return dont_ask_; }
    bool dont_ask() const;

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override { return dx.ok(); }

private:
    QCheckBox* dont_ask_;
};

// A combo picker preset with the first entry; the chosen text, or empty after Cancel.
CString choose_from_list(const char* caption, const std::list<CString>& entries);
// The unsorted list picker; true on OK with *index replaced.
bool choose_list_entry(const char* caption, const CString& entries, int32_t* index);
// Bit 0 Yes, bit 1 "Don't ask again" ticked. Quiet messages modes: the text goes to the status
// line and the answer is 1 without a dialog. Closing the dialog counts as No.
uint32_t ask_dont_ask_again(const CString& text);
