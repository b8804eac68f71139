#pragma once
// The line forms of the 3-D viewer data: the triangles of a polygon or of a polygon group (one
// line per triangle, its three corners as "x y" joined by ", ") and the outline of a group as one
// line of its vertices, closed by the first vertex again. Coordinates are in the current display
// unit with its decimals, trailing zeros and a bare point removed, and no unit name. Each writer
// appends whole lines ending in "\n" to a file its caller opened; exceptions of the file pass to
// the caller. Reads the unit settings; user-interface thread only.

#include "platform/CString.h"

#include "polyops/triangulate_polygon.h"

class lPOLY;
class lPOLYGROUP;

// The file the writers append to (the caller opens, heads and closes it).
class TEXT_LINE_FILE {
public:
    virtual ~TEXT_LINE_FILE() = default;
    virtual void WriteString(const char* text) = 0;
};

// "x y, x y, x y" of a triangle (corners in stored order).
CString triangle_to_text(const TRIANGLE& triangle);

// One line per triangle of the polygon (taken without holes); nothing when it cannot be
// triangulated.
void write_polygon_triangles(const lPOLY& polygon, TEXT_LINE_FILE& file);
// One line per triangle of the group (first polygon the outline, the rest holes).
void write_group_triangles(const lPOLYGROUP& group, TEXT_LINE_FILE& file);
// One line: the outline's vertex points in stored order (an arc gives only its vertex point),
// then the first one again, joined by ", ". Holes are not written; an outline without vertices
// writes nothing.
void write_outline_vertices(const lPOLYGROUP& group, TEXT_LINE_FILE& file);
