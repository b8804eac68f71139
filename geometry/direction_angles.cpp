/*
 * Measures angles by subtracting 32-bit pseudo-angles, whose unsigned wraparound matches going
 * round the circle, and applies one global matrix to polygons. Parallel and zero vectors are split
 * off first by an exact cross product test. The vertex and segment forms reduce their points to
 * two direction vectors and hand them to vector_angle_deg.
 */
#include "geometry/direction_angles.h"

#include "geometry/lARC.h"
#include "geometry/lPOLY.h"
#include "geometry/orientation.h"
#include "geometry/transform.h"

TWO_D_TRANSFORMATION g_matrix_transform;

namespace {

// 0 or 180 for parallel vectors (or a zero vector): the sign of the dot product decides.
double parallel_angle(const lPOINT& a, const lPOINT& b) {
    // A zero vector paired with a non-zero one has dot product 0 and so gives 180; two equal
    // vectors, zero ones included, give 0.
    return a == b || vector_pair_dot_sign(a, b) > 0 ? 0.0 : 180.0;
}

// Reads the wrapped difference as signed and takes its size, which is the shorter way round:
// 0xF0000000 becomes 0x10000000.
uint32_t abs_signed32(uint32_t d) {
    const int32_t s = int32_t(d);
    return s < 0 ? 0u - d : d;
}

void matrix_transform_fn(dPOINT* p) {
    g_matrix_transform.apply_dxy(p->x, p->y);
}

} // namespace

double vector_angle_deg(const int32_t v[4]) {
    const lPOINT a(v[0], v[1]), b(v[2], v[3]);
    if (cross_sign(a, b) == 0)
        return parallel_angle(a, b);
    const uint32_t d = pseudo_angle(b.x, b.y) - pseudo_angle(a.x, a.y);
    return double(abs_signed32(d) & 0x7FFFFFFFu) * PSEUDO_ANGLE_DEGREES;
}

double vertex_angle_deg(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
    const lPOINT u = lPOINT(x1, y1) - lPOINT(x2, y2), w = lPOINT(x3, y3) - lPOINT(x2, y2);
    const int32_t v[4] = {u.x, u.y, w.x, w.y};
    return vector_angle_deg(v);
}

double segment_angle_deg(const int32_t a[4], const int32_t b[4]) {
    const lPOINT u = lPOINT(a[2], a[3]) - lPOINT(a[0], a[1]);
    const lPOINT w = lPOINT(b[2], b[3]) - lPOINT(b[0], b[1]);
    const int32_t v[4] = {u.x, u.y, w.x, w.y};
    return vector_angle_deg(v);
}

double signed_turn_angle_deg(int32_t ax, int32_t ay, int32_t bx, int32_t by, bool flag) {
    lPOINT a(ax, ay), b(bx, by);
    const int s = cross_sign(a, b);
    if (s == 0)
        return parallel_angle(a, b);
    if (!flag)
        std::swap(a, b);
    uint32_t d = abs_signed32(pseudo_angle(b.x, b.y) - pseudo_angle(a.x, a.y));
    if ((s > 0) != flag)
        d += 0x80000000u;
    return double(d) * PSEUDO_ANGLE_DEGREES;
}

int pseudo_angle_octant(uint32_t a) {
    return int(a / 0x20000000u);
}

// The installed function reads the global matrix at each call, but the identity choice is made
// here, so call this again when the matrix changes from or to the identity.
void install_matrix_transform() {
    if (g_matrix_transform.is_identity())
        set_transform_function(nullptr);
    else
        set_transform_function(matrix_transform_fn);
}

bool apply_matrix_transform(lPOLY& poly) {
    // The state must be captured before the install, or the restore would bring back the matrix
    // transform itself.
    TRANSFORM_STATE state;
    install_matrix_transform();
    poly.transform(g_matrix_transform.determinant() >= 0);
    state.restore();
    return poly.normalize(4, 3);
}
