#pragma once
// "Align Selected Elements Tool": the side of the model element the align tool aligns the
// selection to, vertically (Top 0, Center 1, Bottom 2) or horizontally (Left 3, Center 4, Right
// 5). Opens at the kept align mode (g_align_mode) and stores the choice there on OK only.
// User-interface thread only.

#include <QDialog>

class QRadioButton;

class CAlignSelDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAlignSelDlg(QWidget* parent = nullptr);

    // The button of an align mode 0..5.
    QRadioButton* mode_button(int mode) const { return buttons_[mode]; }

    void accept() override;

private:
    QRadioButton* buttons_[6] = {};
};
