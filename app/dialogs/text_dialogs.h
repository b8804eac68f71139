#pragma once
// The text prompt (CTextDialog: one line, optionally checked) and the text viewer
// (CShowTextDialog: a long read-only text in the system's fixed font with "&Copy To Clipboard",
// modal or free-standing). Both are resizable and reopen where they were last placed.
// User-interface thread only.

#include "app/dialog_exchange.h"
#include "app/dialogs/CExchangeDialog.h"

#include <functional>

class QLabel;
class QPlainTextEdit;

class CTextDialog : public cdxCDynamicDialog {
    Q_OBJECT
public:
    // label may be null; target receives the text on OK.
    CTextDialog(const char* caption, const char* label, CString* target,
                std::function<bool(CString)> valid = {}, QWidget* parent = nullptr);

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    CString* target_;
    std::function<bool(CString)> valid_;
};

class CShowTextDialog : public cdxCDynamicDialog {
    Q_OBJECT
public:
    // A modeless viewer deletes itself when closed.
    CShowTextDialog(const char* caption, const CString& text, bool modeless,
                    QWidget* parent = nullptr);
    QPlainTextEdit* viewer() const { return edit_; }
    // Selects the whole text and puts it on the clipboard.
    void copy_to_clipboard();

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override { return dx.ok(); }

private:
    QPlainTextEdit* edit_;
};

// A source of text lines: next() fills line and answers false at the end.
class ITextSource {
public:
    virtual ~ITextSource() = default;
    virtual bool next(CString& line) = 0;
};

bool PromptText(const char* caption, CString& text);
bool show_text_in_prompt(const char* caption, const CString& text, const char* label);
// True only when OK was pressed on a changed text.
bool prompt_text_changed(const char* caption, CString& text);
// "Dimension or percent", checked with is_dimension_or_percent_text.
bool prompt_dimension_or_percent(DIM_OR_PERCENT& value, const char* caption);
bool show_text_modal(const char* caption, const CString& text, QWidget* parent);
bool show_lines_modal(const char* caption, ITextSource& source, QWidget* parent);
void show_text_window(const char* caption, const CString& text);
