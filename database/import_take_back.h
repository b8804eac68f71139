#pragma once
// What one file's import adds to the job, taken out again when the file cannot be imported
// whole: when its D codes or tools cannot get numbers of their own (the D-code table is full,
// error 7; no tool number is left, error 55), no part of the file stays behind sharing a number
// with the job, and the job is as it was before the file.
//
// The mark notes the groups and elements of the unselected and selected tables from the
// import's first layer up and the D-code numbers defined; take_back() deletes every group and
// element added since to the unselected table (no undo record: an import records none) and the D
// codes added since that nothing uses any more. move_added() instead moves what was added since to
// either table by an offset: an import placed at an origin other than the file's zero point,
// whatever reader read it. User-interface thread only.

#include "geometry/geometry_types.h"

#include <set>
#include <unordered_set>

class IMPORT_TAKE_BACK {
public:
    explicit IMPORT_TAKE_BACK(int first_layer);
    IMPORT_TAKE_BACK(const IMPORT_TAKE_BACK&) = delete;
    IMPORT_TAKE_BACK& operator=(const IMPORT_TAKE_BACK&) = delete;

    // Whether the failure of the read (the error code it left) must take the file out.
    static bool applies_to(int error_code) { return error_code == 7 || error_code == 55; }
    void take_back();
    // Moves every group and element added since the mark by the offset; groups of the job that
    // the file's elements joined get their boxes again. False (reported, nothing moved) when the
    // moved data would leave the coordinate range.
    bool move_added(lPOINT offset);

private:
    int first_layer_;
    std::unordered_set<const void*> known_; // groups and elements before the file
    std::set<int> dcodes_;
};
