#pragma once
// The aperture beside a D-code list: the D code's aperture drawn by the program's own renderer
// at 0.9 of a square box about its flash point, black on white, with the D code's description
// ("D%d %s") as its tooltip; the description as text when nothing can be drawn, empty for a
// number without a D code. User-interface thread only (the renderer's state is process-wide).

#include <QImage>
#include <QLabel>

struct APERTURE;

class DCODE_IMAGE : public QLabel {
    Q_OBJECT
public:
    // The side of the drawn square in pixels.
    static constexpr int k_side = 128;

    explicit DCODE_IMAGE(QWidget* parent);
    void show_dcode(int dcode);
};

// A flash of the aperture at 0.9 of a side x side square about its flash point, one bit a
// pixel (set pixels black); a null image when the aperture has no extent.
QImage draw_aperture_image(const APERTURE& aperture, int side);
