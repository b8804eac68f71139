#pragma once
// "Center Layers In Frame": whether the layers are centred one by one ("&Individually (layer by
// layer)") or as a group ("&Together (as a group)", the default). User-interface thread only.

#include <QDialog>

class QRadioButton;

class CDialogCenterL : public QDialog {
    Q_OBJECT
public:
    explicit CDialogCenterL(QWidget* parent = nullptr);
    bool together() const;
    QRadioButton* individually_button() const { return individually_; }

private:
    QRadioButton* individually_;
    QRadioButton* together_;
};
