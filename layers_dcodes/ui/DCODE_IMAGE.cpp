#include "layers_dcodes/ui/DCODE_IMAGE.h"

#include "database/DCODE_TABLE.h"
#include "foundation/units.h"
#include "view/MonoBitmap.h"
#include "view/RENDER_JOB.h"

#include <QPixmap>

#include <algorithm>
#include <cstdlib>
#include <cstring>

QImage draw_aperture_image(const APERTURE& aperture, int side) {
    // A custom aperture's primitives need not lie about the flash point symmetrically.
    lRECT box;
    if (!(aperture.shape == k_shape_custom && aperture.macro_bounding_box(box, true)))
        box = aperture.bounding_box(true);
    if (box.is_inverted() || side < 1)
        return {};
    const int64_t reach = std::max({std::llabs(int64_t(box.xmin)), std::llabs(int64_t(box.xmax)),
                                    std::llabs(int64_t(box.ymin)), std::llabs(int64_t(box.ymax))});
    if (reach < 1)
        return {};
    // The aperture's reach about the flash point fills 0.9 of the half side.
    const double half = double(reach) / 0.9;
    const int32_t h = int32_t(std::min<double>(half, 1e9));
    const lRECT area(-h, -h, h, h);
    RENDER_JOB job(false, &area, 2.0 * half / side / g_db_units_per_mil, false, nullptr, nullptr, 0,
                   true);
    if (!job.ready() || !job.render_flash(aperture, lPOINT(0, 0)))
        return {};
    const MonoBitmap& raster = job.raster();
    // Both keep the leftmost pixel in the most significant bit of a row's first byte.
    QImage image(raster.width(), raster.height(), QImage::Format_Mono);
    if (image.isNull())
        return {};
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    const size_t row_bytes = size_t((raster.width() + 7) / 8);
    for (int32_t y = 0; y < raster.height(); ++y)
        std::memcpy(image.scanLine(y), raster.row(y), row_bytes);
    return image;
}

DCODE_IMAGE::DCODE_IMAGE(QWidget* parent) : QLabel(parent) {
    setMinimumWidth(160);
    setMinimumHeight(k_side);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
}

void DCODE_IMAGE::show_dcode(int dcode) {
    const DIX_DESC* e = find_dcode(dcode);
    const QString text = e ? QString::fromLatin1(e->describe().GetString()) : QString();
    setToolTip(text);
    const QImage image = e ? draw_aperture_image(e->aperture, k_side) : QImage();
    if (image.isNull()) {
        setPixmap(QPixmap());
        setText(text);
        return;
    }
    setText(QString());
    setPixmap(QPixmap::fromImage(image));
}
