#pragma once
// The picture on the geometry pages of the stencil pair sheets: two pads of a chip component
// (dashed) with the stencil apertures that the page's shape makes over them (filled), drawn
// from the shape's own outline rules on a 60 x 40 pad pair at a pitch of 100. It follows the
// page's facing, Split, Rounded and Simple choices. User-interface thread only.

#include <QPolygonF>
#include <QWidget>

#include <vector>

// The shape a picture shows.
struct STENCIL_PICTURE_SHAPE {
    int kind = 1; // 1 homebase, 2 inverted homebase, 3 V homebase
    bool facing_out = false;
    bool split = false;
    bool rounded = false;
    bool simple = false;
};

// The outline polygons of the aperture over the first pad (centred on the origin, y up, the
// second pad at (100, 0)), arcs as short chords.
std::vector<QPolygonF> stencil_picture_outlines(const STENCIL_PICTURE_SHAPE& shape);

class StencilPairPicture : public QWidget {
    Q_OBJECT
public:
    explicit StencilPairPicture(QWidget* parent = nullptr);
    void set_shape(const STENCIL_PICTURE_SHAPE& shape);
    const STENCIL_PICTURE_SHAPE& shape() const { return shape_; }
    QSize sizeHint() const override { return {280, 150}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    STENCIL_PICTURE_SHAPE shape_;
};
