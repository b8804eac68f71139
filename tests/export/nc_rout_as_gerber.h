#pragma once
// An Excellon rout program turned into the Gerber draws its tool makes, so that gerbv, which
// does not draw rout mode, can render it. Written for the tests apart from our NC reader: it
// knows the header's units and tool sizes, G00 (a move with the tool up), G01 to G03 (cuts;
// arcs by an A radius, the arc of at most half a turn, or by I/J from the start point), T codes
// and the M codes that only lift or lower the tool. Coordinates carry a decimal point or omit
// their leading zeros (inch 2.4, millimetres 3.3).

#include <string>

// The Gerber text (inch, six decimals, one round aperture per tool, drills as flashes), or an
// empty string with `problem` saying which line it does not know.
std::string nc_rout_as_gerber(const std::string& program, std::string& problem);
