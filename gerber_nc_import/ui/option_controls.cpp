/*
 * These helpers build the controls of the import option pages and turn them back into numbers.
 * add_radio_group and checked_index form one pair around the button ids. fill_layer_combo and
 * layer_number_of form another: the first writes the layer number at the start of each line, and
 * the second reads it from there.
 */
#include "gerber_nc_import/ui/option_controls.h"

#include "database/LYDESC.h"
#include "database/layer_types.h"
#include "platform/CString.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>

QButtonGroup* add_radio_group(QWidget* owner, QBoxLayout* layout, const char* name,
                              const char* title, std::initializer_list<const char*> texts,
                              int checked) {
    auto* box = new QGroupBox(title, owner);
    box->setObjectName(QString(name) + "Group");
    auto* column = new QVBoxLayout(box);
    // The group belongs to the box, so it is deleted with it and callers need not free the
    // returned pointer.
    auto* group = new QButtonGroup(box);
    int index = 0;
    for (const char* text : texts) {
        auto* button = new QRadioButton(text, box);
        button->setObjectName(QString(name) + QString::number(index));
        button->setChecked(index == checked);
        // The id is given explicitly because Qt would otherwise assign negative ids, and the pages
        // store the id as the setting.
        group->addButton(button, index);
        column->addWidget(button);
        ++index;
    }
    layout->addWidget(box);
    return group;
}

int checked_index(const QButtonGroup* group) {
    return group->checkedId();
}

QCheckBox* add_named_check(QWidget* owner, QBoxLayout* layout, const char* name, const char* text,
                           bool checked) {
    auto* box = new QCheckBox(text, owner);
    box->setObjectName(name);
    box->setChecked(checked);
    layout->addWidget(box);
    return box;
}

void fill_layer_combo(QComboBox* box, int selected) {
    box->clear();
    for (int layer = 1; layer <= 255; ++layer) {
        const LYDESC& d = layer_desc(layer);
        CString text;
        text.Format("%3d) (%s) %s", layer, layer_type_abbrev(d.type).GetString(),
                    d.name.IsEmpty() ? "<Unnamed>" : d.name.GetString());
        box->addItem(QString::fromUtf8(text.GetString()));
    }
    // Layer 1 is item 0, hence the minus one.
    if (selected >= 1 && selected <= 255)
        box->setCurrentIndex(selected - 1);
}

int layer_number_of(const QComboBox* box) {
    // Trimming removes the padding that %3d puts before short numbers: "  7) (" starts with 7
    // after it. Typed text works too: "12" gives 12, while "300", an empty text or a number too
    // large for int gives 0.
    const QString text = box->currentText().trimmed();
    int digits = 0;
    while (digits < text.size() && text[digits].isDigit())
        ++digits;
    bool ok = false;
    const int layer = text.left(digits).toInt(&ok);
    return ok && layer >= 1 && layer <= 255 ? layer : 0;
}
