#pragma once
// The tool cursors of the view: the program's own images (resources ":/cursors/<id>.png", drawn
// by scripts/make_cursor_images.py) with their hot spots in a table. Id 0 is the system arrow.

#include <QCursor>
#include <QPoint>

// The hot spot of a cursor image; (-1, -1) for an id without an image.
QPoint view_cursor_hot_spot(int id);
// The cursor of a resource id; the system arrow for 0 and for ids without an image.
QCursor view_cursor_shape(int id);
