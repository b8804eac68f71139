#pragma once
// "Add Text" (new text: the defaults of new text, every field editable, "&Grouped" as the option
// word says) and "Change Text": the text and layout of the selected text blocks
// (editing/text_commands.h TEXT_CHANGE). Each control is enabled only when its field is the same in
// every block described; the font box lists the 24 catalogue names and a 25th entry, "<Several>"
// when the blocks use different fonts (choosing it keeps each block's font). OK checks every field
// (height greater than 0, spacings from 0, aspect ratio 0.1 to 10, D code 4 to 99999) and writes
// the description only when all pass; "&Grouped" cleared leaves the blocks as plain strokes.
// User-interface thread only.

#include "app/dialogs/CExchangeDialog.h"
#include "editing/text_commands.h"

class QCheckBox;
class QComboBox;
class QPlainTextEdit;

class CTextEntry : public cdxCDynamicDialog {
    Q_OBJECT
public:
    static constexpr int k_id_text = 1147, k_id_height = 1224, k_id_char = 1229, k_id_line = 1230,
                         k_id_aspect = 1231, k_id_mirrored = 1225, k_id_angle = 1226,
                         k_id_font = 1227, k_id_dcode = 1228, k_id_grouped = 1017;

    CTextEntry(TEXT_CHANGE& change, QWidget* parent = nullptr);
    // new_text: captioned "Add Text", "&Grouped" starting as `grouped`.
    CTextEntry(TEXT_CHANGE& change, bool new_text, bool grouped, QWidget* parent = nullptr);
    QPlainTextEdit* text_edit() const { return text_; }
    QComboBox* font_box() const { return font_; }
    // Whether the changed blocks stay text blocks ("&Grouped"; cleared: plain strokes).
    bool grouped() const { return grouped_; }

protected:
    bool DoDataExchange(DATA_EXCHANGE& dx) override;

private:
    TEXT_CHANGE& change_;
    QPlainTextEdit* text_;
    QComboBox* font_;
    bool grouped_ = true;
};
