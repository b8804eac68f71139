#pragma once
// The board as faces in space and their projection for a software painter. The board lies
// centred on the origin, millimetres, z up; the body spans -thickness/2 to +thickness/2 and
// each side's layers lie on it in the order copper, soldermask, silkscreen, paste, stencil.
// A view is an orthographic projection turned by the camera; `project` returns the faces in
// painting order: the layer planes on the far side of the board (farthest first), then the
// walls of the board's edge and holes sorted by depth, then the near side's planes from the
// board outwards. Planes of one layer never overlap, so this order is exact for the board's
// stack where a plain depth sort of large and small triangles is not. Flat shading from one
// light. No process-wide state; any thread.

#include "viewer3d/BOARD_3D.h"

#include <cstdint>
#include <vector>

struct VEC3 {
    double x = 0, y = 0, z = 0;
};

struct RGBA_3D {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// The colour the viewer gives a layer of that name (the board body for unknown names).
RGBA_3D layer_colour_3d(const char* name);

struct CAMERA_3D {
    // Turn about the board's normal, then tilt about the screen's horizontal axis (degrees).
    double yaw = -20;
    double pitch = -50;
    // 1 fits the board to the window; pan in pixels.
    double zoom = 1;
    double pan_x = 0, pan_y = 0;

    void reset() { *this = CAMERA_3D(); }
    void top_view() { yaw = pitch = pan_x = pan_y = 0, zoom = 1; }
    // Seen from below, turned over about the board's vertical axis (left and right swap).
    void bottom_view() { top_view(), yaw = 180, pitch = 180; }
    void rotate(double dyaw, double dpitch);
    // Zooms by the factor, keeping the window point (x, y) where it is.
    void zoom_at(double factor, double x, double y, int width, int height);
};

struct SCREEN_POLY {
    double x[4], y[4];
    int count = 3;
    RGBA_3D colour;
};

class SCENE_3D {
public:
    explicit SCENE_3D(const BOARD_3D& board);

    // The faces in painting order, in window pixels (y down) for a window of that size.
    std::vector<SCREEN_POLY> project(const CAMERA_3D& camera, int width, int height) const;
    // Where a point of the board's own coordinates (millimetres as in the data, z from the
    // board's middle) lands in the window.
    void to_window(const CAMERA_3D& camera, int width, int height, double x, double y, double z,
                   double& wx, double& wy) const;
    size_t face_count() const { return faces_.size(); }

private:
    struct FACE {
        VEC3 p[4];
        int count = 3;
        RGBA_3D colour;
        bool wall = false;
        double level = 0; // the plane's z for layer faces
    };
    void add_plane(const LAYER_3D& layer, double z, const RGBA_3D& colour);
    void add_walls(const LAYER_3D& layer, double z0, double z1, bool vias_only,
                   const RGBA_3D& colour);

    std::vector<FACE> faces_;
    double cx_ = 0, cy_ = 0;
    double radius_ = 1;
};
