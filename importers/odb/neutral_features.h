#pragma once
// The feature files of the ODB++ neutral text directory as records, in file units: pads and
// holes, straight and arc draws, polygons with their edge sections and holes, surfaces (their
// polygons grouped), rout paths with their edges and TextODB texts. Each record goes to the
// callback as it is read. Records are split at ','; item 1 is the keyword, '+' dark (the
// default) or '-' clear before it. Syntax faults throw NEUTRAL_SYNTAX_ERROR naming the message,
// the file and the line; a record is never read past its last item.

#include "importers/odb/neutral_layer_files.h"

#include <functional>
#include <string>
#include <vector>

enum class NEUTRAL_FEATURE_KIND { pad, straight, arc, polygon, path, text };

struct NEUTRAL_EDGE {
    bool arc = false;
    double x1 = 0, y1 = 0, xm = 0, ym = 0, x2 = 0, y2 = 0; // xm, ym: a point on an arc
};

struct NEUTRAL_FEATURE {
    NEUTRAL_FEATURE_KIND kind = NEUTRAL_FEATURE_KIND::pad;
    bool clear = false;
    bool in_surface = false; // a polygon of a surface (surface polarity in `clear`)
    int surface = 0;         // the surface's running number in the file, from 1
    std::string symbol;      // pads, straights and arcs: "D10", "T3"; paths: "T3"
    std::vector<double> numbers; // pad x y; straight x1 y1 x2 y2; arc x1 y1 xm ym x2 y2
    std::vector<NEUTRAL_EDGE> outline;            // polygons and paths
    std::vector<std::vector<NEUTRAL_EDGE>> holes; // polygons
    std::vector<std::string> items;               // texts: the 12 items as read
    int path_word = 0;
    // Item 0: the record's net, a line of the directory's net table (FeatureNets.txt) counted
    // from 1; 0 or anything else but a positive number: no net.
    int net = 0;
};

// Reads a feature file's text; `file` names it in errors.
void read_neutral_features(const std::string& text, const std::string& file,
                           const std::function<void(const NEUTRAL_FEATURE&)>& take);
