/*
 * Writes triangles and outlines as text lines through the caller's TEXT_LINE_FILE. The two
 * triangle writers differ only in the triangulation they call and share write_triangles, while the
 * outline is written piece by piece straight from the stored vertices. An empty triangle list
 * writes no line.
 */
#include "gerber_nc_import/triangle_writers.h"

#include "database/db_lengths.h"
#include "foundation/coord_text.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"

namespace {

CString corner_text(const dPOINT& p) {
    return format_db_length_d(p.x) + " " + format_db_length_d(p.y);
}

void write_line(TEXT_LINE_FILE& file, const CString& text) {
    file.WriteString(text.GetString());
    file.WriteString("\n");
}

void write_triangles(const TRIANGLE_LIST& triangles, TEXT_LINE_FILE& file) {
    for (const TRIANGLE& t : triangles)
        write_line(file, triangle_to_text(t));
}

} // namespace

CString triangle_to_text(const TRIANGLE& triangle) {
    return corner_text(triangle[0]) + ", " + corner_text(triangle[1]) + ", " +
           corner_text(triangle[2]);
}

void write_polygon_triangles(const lPOLY& polygon, TEXT_LINE_FILE& file) {
    TRIANGLE_LIST triangles;
    TriangulateSinglePolygon(polygon, triangles);
    write_triangles(triangles, file);
}

void write_group_triangles(const lPOLYGROUP& group, TEXT_LINE_FILE& file) {
    TRIANGLE_LIST triangles;
    TriangulatePolygon(group, triangles);
    write_triangles(triangles, file);
}

void write_outline_vertices(const lPOLYGROUP& group, TEXT_LINE_FILE& file) {
    const lPOLY* outline = group.polygons;
    if (!outline || !outline->coords || outline->used <= 0)
        return;
    // The index counts coordinate entries, not vertices, and vertex_size tells how many entries
    // the vertex at i takes; a fixed step could land inside a vertex.
    for (int32_t i = 0; i < outline->used; i += outline->vertex_size(i)) {
        if (i)
            file.WriteString(", ");
        const lPOINT p = outline->vertex_point(i);
        file.WriteString(point_to_text(p.x, p.y, " ", false).GetString());
    }
    // Vertices 0 0, 1 0 and 1 1 come out as "0 0, 1 0, 1 1, 0 0".
    const lPOINT first = outline->vertex_point(0);
    file.WriteString(", ");
    file.WriteString(point_to_text(first.x, first.y, " ", false).GetString());
    file.WriteString("\n");
}
