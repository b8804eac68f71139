#pragma once
// The aperture beside a D-code list: today the D code's description ("D%d %s"); empty for a
// number without a D code. User-interface thread only.

#include <QLabel>

class DCODE_IMAGE : public QLabel {
    Q_OBJECT
public:
    explicit DCODE_IMAGE(QWidget* parent);
    void show_dcode(int dcode);
};
