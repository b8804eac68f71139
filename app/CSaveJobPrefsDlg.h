#pragma once
// The Save Jobfile Preferences dialog: the job-file version to write (2 to 14) and whether
// step-and-repeat blocks are kept as blocks. OK stores both in the settings.

#include <QDialog>

class QComboBox;
class QRadioButton;

class CSaveJobPrefsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSaveJobPrefsDlg(QWidget* parent);
    void accept() override;

    QComboBox* version_box() const { return version_; }
    QRadioButton* blocked_button() const { return blocked_; }

private:
    QComboBox* version_;
    QRadioButton* expanded_;
    QRadioButton* blocked_;
};
