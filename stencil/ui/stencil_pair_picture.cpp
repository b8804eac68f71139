#include "stencil/ui/stencil_pair_picture.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

// The sample pair: pads 60 x 40, 100 apart; homebase nose 20 and shoulder 30; inverted nose 12,
// depth 20 and feet 12.
constexpr double k_hw = 30, k_hh = 20, k_pitch = 100;
constexpr double k_shoulder = 30, k_nose = 20;
constexpr double k_depth = 20, k_feet = 12, k_inverted_nose = 12;

// Points along the circle about c from p0 to p2 (p0 and p2 on it), turning counter-clockwise
// (y up) when ccw, else clockwise; p0 itself is left out, p2 included.
void append_arc(QPolygonF& out, QPointF c, QPointF p0, QPointF p2, bool ccw) {
    const double r = std::hypot(p0.x() - c.x(), p0.y() - c.y());
    const double a0 = std::atan2(p0.y() - c.y(), p0.x() - c.x());
    double a2 = std::atan2(p2.y() - c.y(), p2.x() - c.x());
    const double turn = 2 * std::numbers::pi;
    if (ccw)
        while (a2 <= a0)
            a2 += turn;
    else
        while (a2 >= a0)
            a2 -= turn;
    const int steps = 16;
    for (int i = 1; i <= steps; ++i) {
        const double a = a0 + (a2 - a0) * i / steps;
        out << QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    }
}

// The circle through three points; false when they are collinear.
bool circle_through(QPointF a, QPointF b, QPointF c, QPointF& centre) {
    const double d =
        2 * (a.x() * (b.y() - c.y()) + b.x() * (c.y() - a.y()) + c.x() * (a.y() - b.y()));
    if (std::fabs(d) < 1e-9)
        return false;
    const double a2 = a.x() * a.x() + a.y() * a.y();
    const double b2 = b.x() * b.x() + b.y() * b.y();
    const double c2 = c.x() * c.x() + c.y() * c.y();
    centre = QPointF((a2 * (b.y() - c.y()) + b2 * (c.y() - a.y()) + c2 * (a.y() - b.y())) / d,
                     (a2 * (c.x() - b.x()) + b2 * (a.x() - c.x()) + c2 * (b.x() - a.x())) / d);
    return true;
}

// The arc from p0 through p1 to p2 (p0 left out); a straight edge when they are collinear.
void append_arc3(QPolygonF& out, QPointF p0, QPointF p1, QPointF p2) {
    QPointF c;
    if (!circle_through(p0, p1, p2, c)) {
        out << p2;
        return;
    }
    // Through p1 the arc turns counter-clockwise exactly when p1 lies to the right of the chord
    // p0 -> p2 (the far side of the centre seen from the chord's left).
    const double cross =
        (p2.x() - p0.x()) * (p1.y() - p0.y()) - (p2.y() - p0.y()) * (p1.x() - p0.x());
    append_arc(out, c, p0, p2, cross < 0);
}

QPolygonF mirrored_y(const QPolygonF& p) {
    QPolygonF out;
    for (int i = p.size() - 1; i >= 0; --i)
        out << QPointF(p[i].x(), -p[i].y());
    return out;
}

std::vector<QPolygonF> homebase(const STENCIL_PICTURE_SHAPE& s) {
    const double hn = k_nose / 2, S = k_shoulder;
    // Upper half from (-hw, hh) to the nose, the lower half its mirror image.
    QPolygonF upper;
    upper << QPointF(-k_hw, k_hh) << QPointF(S - k_hw, k_hh);
    if (s.rounded) {
        const double a = 2 * k_hw - S, b = k_hh - hn, q = (a * a + b * b) / 2;
        if (a >= b && b != 0)
            append_arc(upper, QPointF(S - k_hw, k_hh - q / b), upper.back(), QPointF(k_hw, hn),
                       false);
        else if (a != 0)
            append_arc(upper, QPointF(k_hw - q / a, hn), upper.back(), QPointF(k_hw, hn), false);
        else
            upper << QPointF(k_hw, hn);
    } else {
        upper << QPointF(k_hw, hn);
    }
    if (s.split) {
        upper << QPointF(-k_hw, hn);
        return {upper, mirrored_y(upper)};
    }
    QPolygonF whole = upper;
    const QPolygonF lower = mirrored_y(upper);
    for (const QPointF& p : lower)
        whole << p;
    return {whole};
}

std::vector<QPolygonF> inverted(const STENCIL_PICTURE_SHAPE& s) {
    const double S = k_depth, F = k_feet, hn = k_inverted_nose / 2, hf = F / 2;
    const QPointF top_left(-k_hw, k_hh), bottom_left(-k_hw, -k_hh);
    if (s.rounded && s.simple) {
        QPolygonF p;
        p << top_left << QPointF(k_hw, k_hh) << QPointF(k_hw, k_hh - F);
        append_arc3(p, p.back(), QPointF(k_hw - S, 0), QPointF(k_hw, F - k_hh));
        p << QPointF(k_hw, -k_hh) << bottom_left;
        return {p};
    }
    if (s.rounded) {
        const QPointF cu(k_hw - hf, k_hh - hf), cl(k_hw - hf, hf - k_hh);
        if (s.split) {
            QPolygonF upper;
            upper << top_left << QPointF(k_hw - hf, k_hh);
            append_arc3(upper, upper.back(), QPointF(k_hw, k_hh - hf),
                        QPointF(k_hw - hf, k_hh - F));
            upper << QPointF(-k_hw, k_hh - F);
            return {upper, mirrored_y(upper)};
        }
        // A round notch touching both round foot ends.
        const double c = k_hh - hf, d = S;
        const double R = (c * c + d * d - 2 * hf * d) / (2 * d);
        const QPointF k(k_hw - d + R, 0);
        const double len = std::hypot(k.x() - cu.x(), k.y() - cu.y());
        const QPointF t(cu.x() + (k.x() - cu.x()) * hf / len, cu.y() + (k.y() - cu.y()) * hf / len);
        const QPointF t2(t.x(), -t.y());
        QPolygonF p;
        p << top_left << QPointF(k_hw - hf, k_hh);
        append_arc3(p, p.back(), QPointF(k_hw, k_hh - hf), t);
        append_arc3(p, t, QPointF(k_hw - d, 0), t2);
        append_arc3(p, t2, QPointF(k_hw, hf - k_hh), QPointF(k_hw - hf, -k_hh));
        p << bottom_left;
        return {p};
    }
    const double m = std::min(F, S);
    QPolygonF upper;
    upper << top_left << QPointF(k_hw, k_hh) << QPointF(k_hw, k_hh - F)
          << QPointF(k_hw - m, k_hh - F) << QPointF(k_hw - S, hn);
    if (s.split) {
        upper << QPointF(-k_hw, hn);
        return {upper, mirrored_y(upper)};
    }
    QPolygonF whole = upper;
    for (const QPointF& p : mirrored_y(upper))
        whole << p;
    return {whole};
}

std::vector<QPolygonF> v_homebase() {
    QPolygonF p;
    p << QPointF(-k_hw, k_hh) << QPointF(k_hw, k_hh) << QPointF(k_hw, k_hh - k_feet)
      << QPointF(k_hw - k_depth, 0) << QPointF(k_hw, k_feet - k_hh) << QPointF(k_hw, -k_hh)
      << QPointF(-k_hw, -k_hh);
    return {p};
}

} // namespace

std::vector<QPolygonF> stencil_picture_outlines(const STENCIL_PICTURE_SHAPE& shape) {
    std::vector<QPolygonF> out = shape.kind == 1   ? homebase(shape)
                                 : shape.kind == 2 ? inverted(shape)
                                                   : v_homebase();
    // Facing out: the aperture turned by half a turn, its nose away from the other pad.
    if (shape.facing_out)
        for (QPolygonF& p : out)
            for (QPointF& q : p)
                q = -q;
    return out;
}

StencilPairPicture::StencilPairPicture(QWidget* parent) : QWidget(parent) {
    setMinimumSize(200, 110);
}

void StencilPairPicture::set_shape(const STENCIL_PICTURE_SHAPE& shape) {
    shape_ = shape;
    update();
}

void StencilPairPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::black);
    // The pair spans -hw .. pitch + hw across and -hh .. hh up, with a margin.
    const double span_x = k_pitch + 2 * k_hw + 20, span_y = 2 * k_hh + 20;
    const double scale = std::min(width() / span_x, height() / span_y);
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(scale, -scale);
    painter.translate(-k_pitch / 2, 0);
    const std::vector<QPolygonF> first = stencil_picture_outlines(shape_);
    QPainterPath apertures;
    for (const QPolygonF& p : first) {
        apertures.addPolygon(p);
        apertures.closeSubpath();
        // The second aperture: the first mirrored about the pair's middle.
        QPolygonF second;
        for (const QPointF& q : p)
            second << QPointF(k_pitch - q.x(), q.y());
        apertures.addPolygon(second);
        apertures.closeSubpath();
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(230, 200, 60));
    painter.drawPath(apertures);
    QPen pads(QColor(0, 200, 255));
    pads.setStyle(Qt::DashLine);
    pads.setCosmetic(true);
    painter.setPen(pads);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(-k_hw, -k_hh, 2 * k_hw, 2 * k_hh));
    painter.drawRect(QRectF(k_pitch - k_hw, -k_hh, 2 * k_hw, 2 * k_hh));
}
