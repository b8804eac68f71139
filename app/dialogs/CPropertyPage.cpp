/*
 * Keeps a page's controls findable by id, so that the sheet can reach the one that failed a check.
 */
#include "app/dialogs/CPropertyPage.h"

#include <QCheckBox>
#include <QLayout>

CPropertyPage::CPropertyPage(const char* caption, unsigned template_id)
    : caption_(caption), template_id_(template_id) {
    setObjectName(QString("page%1").arg(template_id));
}

QWidget* CPropertyPage::field(int id) const {
    auto it = fields_.find(id);
    return it == fields_.end() ? nullptr : it->second;
}

// The map does not own the widget; a repeated id leads to the latest one.
void CPropertyPage::register_field(int id, QWidget* widget) {
    widget->setObjectName(QString("control%1").arg(id));
    fields_[id] = widget;
}

void CPropertyPage::enable_controls(bool on) {
    // findChildren searches recursively, so labels and controls inside group boxes are switched
    // too.
    for (QWidget* child : findChildren<QWidget*>())
        child->setEnabled(on);
}

QCheckBox* CPropertyPage::add_check(int id, const char* text, QLayout* layout, bool checked) {
    auto* box = add(id, new QCheckBox(text, this));
    box->setChecked(checked);
    layout->addWidget(box);
    return box;
}
