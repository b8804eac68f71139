#pragma once
// "Frame To Bitmap Options": the render mode ("&White on Black" / "&Black on White") and the
// resolution of frame-mode bitmaps, in dots per centimetre for a metric database, else dots per
// inch. OK stores both into the output state only when the resolution is a number from 1.0 to
// 200000.0; otherwise the dialog says so and stays open. User-interface thread only.

#include <QDialog>

struct BMP_OUTPUT_STATE;
class QGroupBox;
class QLineEdit;
class QRadioButton;

class CFrameToBMPOptionsDialog : public QDialog {
    Q_OBJECT
public:
    // The state is read now and written on OK; it must outlive the dialog.
    CFrameToBMPOptionsDialog(BMP_OUTPUT_STATE& state, bool metric, QWidget* parent = nullptr);

    // 1 after OK, 0 after Cancel.
    int DoModal();

    QRadioButton* white_on_black = nullptr;
    QRadioButton* black_on_white = nullptr;
    QGroupBox* resolution_group = nullptr;
    QLineEdit* resolution = nullptr;

    void accept() override;

private:
    BMP_OUTPUT_STATE& state_;
};
