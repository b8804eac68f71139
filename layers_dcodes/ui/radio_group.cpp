/*
 * Builds the titled box and returns its button group, which owner keeps and deletes.
 */
#include "layers_dcodes/ui/radio_group.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLayout>
#include <QRadioButton>
#include <QVBoxLayout>

QButtonGroup* add_radio_group(QWidget* owner, QLayout* layout, const QString& title,
                              const QStringList& texts, int checked) {
    auto* box = new QGroupBox(title, owner);
    auto* column = new QVBoxLayout(box);
    auto* group = new QButtonGroup(owner);
    for (int i = 0; i < texts.size(); ++i) {
        auto* button = new QRadioButton(texts[i], box);
        // The id is the text's index, so checkedId() on the group gives the chosen position. A
        // `checked` outside the list, such as -1, ticks none.
        group->addButton(button, i);
        column->addWidget(button);
        button->setChecked(i == checked);
    }
    layout->addWidget(box);
    return group;
}
