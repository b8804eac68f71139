#include "app/dialogs/CTextEntry.h"

#include "app/dialog_exchange.h"
#include "database/db_lengths.h"
#include "database/text_geometry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

QString qt(const CString& s) {
    return QString::fromUtf8(s.GetString());
}

QString number_text(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.10g", v);
    return buffer;
}

} // namespace

CTextEntry::CTextEntry(TEXT_CHANGE& change, QWidget* parent)
    : CTextEntry(change, false, true, parent) {}

CTextEntry::CTextEntry(TEXT_CHANGE& change, bool new_text, bool grouped, QWidget* parent)
    : cdxCDynamicDialog(parent, 200), change_(change), grouped_(grouped) {
    setWindowTitle(new_text ? "Add Text" : "Change Text");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    text_ = add(k_id_text, new QPlainTextEdit(qt(change.text), this));
    text_->setEnabled(change.same & 1);
    form->addRow("&Text:", text_);
    auto line = [&](int id, const char* label, const QString& value, uint32_t bit) {
        auto* e = add(id, new QLineEdit(value, this));
        e->setEnabled(change.same & bit);
        form->addRow(label, e);
    };
    line(k_id_height, "&Height:", qt(format_db_length(change.height)), 4);
    line(k_id_char, "&Char:", qt(format_db_length(change.char_spacing)), 32);
    line(k_id_line, "&Line:", qt(format_db_length(change.line_spacing)), 32);
    line(k_id_aspect, "Aspect &Ratio:", number_text(change.aspect), 128);
    line(k_id_angle, "&Angle:", number_text(change.angle), 8);
    auto* mirrored = add(k_id_mirrored, new QCheckBox("&Mirrored", this));
    mirrored->setChecked(change.mirrored);
    mirrored->setEnabled(change.same & 16);
    form->addRow(mirrored);
    font_ = add(k_id_font, new QComboBox(this));
    for (int i = 0; i < k_font_count; ++i)
        font_->addItem(font_name_of(i));
    const int index = find_font_index(change.font.GetString());
    if (!(change.same & 2))
        font_->addItem("<Several>");
    else if (index < 0)
        font_->addItem(qt(change.font));
    font_->setCurrentIndex(index >= 0 && (change.same & 2) ? index : k_font_count);
    form->addRow("&Font:", font_);
    line(k_id_dcode, "&D Code:", QString::number(change.dcode), 64);
    auto* grouped_box = add(k_id_grouped, new QCheckBox("&Grouped", this));
    grouped_box->setChecked(grouped_);
    form->addRow(grouped_box);
    layout->addLayout(form);
    add_ok_cancel(layout);
}

bool CTextEntry::DoDataExchange(DATA_EXCHANGE& dx) {
    if (!dx.saving)
        return dx.ok();
    TEXT_CHANGE c = change_;
    auto text = [this](int id) { return CString(edit(id)->text().toStdString()); };
    if (c.same & 4) {
        if (!exchange_dim(dx, text(k_id_height), &c.height, nullptr, false))
            return dx.ok();
        if (c.height <= 0)
            return dx.fail(k_id_height, "The height must be greater than 0");
    }
    if ((c.same & 32) && (!exchange_dim(dx, text(k_id_char), &c.char_spacing, nullptr, false) ||
                          !exchange_dim(dx, text(k_id_line), &c.line_spacing, nullptr, false)))
        return dx.ok();
    if ((c.same & 128) && !exchange_double(
                              dx, text(k_id_aspect), &c.aspect,
                              [](double v) { return v >= 0.1 && v <= 10.0; }, "0.1 to 10"))
        return dx.ok();
    if ((c.same & 8) && !exchange_double(dx, text(k_id_angle), &c.angle, {}, nullptr))
        return dx.ok();
    int32_t dcode = c.dcode;
    if ((c.same & 64) && !exchange_int_field(dx, k_id_dcode, text(k_id_dcode), &dcode, 4, 99999))
        return dx.ok();
    c.dcode = dcode;
    c.text = CString(text_->toPlainText().toStdString());
    c.mirrored = static_cast<QCheckBox*>(field(k_id_mirrored))->isChecked();
    // The chosen font: a catalogue entry sets it for every block, the 25th keeps each block's.
    const int index = font_->currentIndex();
    if (index >= 0 && index < k_font_count) {
        c.font = font_name_of(index);
        c.same |= 2;
    } else {
        c.same &= ~2u;
    }
    change_ = c;
    grouped_ = static_cast<QCheckBox*>(field(k_id_grouped))->isChecked();
    return dx.ok();
}
