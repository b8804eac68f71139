#pragma once
// Paints a projected board with QPainter: a dark backdrop, then every face filled in its flat
// shade in the scene's painting order. Works on any paint device (a widget, or a QImage under
// the offscreen platform). User-interface thread for widgets; an image may be painted anywhere.

#include "viewer3d/SCENE_3D.h"

class QPainter;

inline constexpr unsigned k_backdrop_rgb_3d = 0x202830;

void render_board(QPainter& painter, int width, int height, const SCENE_3D& scene,
                  const CAMERA_3D& camera);
