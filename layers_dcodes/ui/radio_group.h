#pragma once
// A column of radio buttons in a group box, the button ids 0, 1, ... in order, the one of
// `checked` ticked. User-interface thread only.

#include <QStringList>

class QButtonGroup;
class QLayout;
class QWidget;

QButtonGroup* add_radio_group(QWidget* owner, QLayout* layout, const QString& title,
                              const QStringList& texts, int checked);
