#pragma once
// What one file's import adds to the job, taken out again when the file cannot be imported
// whole: when its D codes or tools cannot get numbers of their own (the D-code table is full,
// error 7; no tool number is left, error 55), no part of the file stays behind sharing a number
// with the job, and the job is as it was before the file.
//
// The mark notes the groups and elements of the unselected and selected tables from the
// import's first layer up, the D-code numbers defined and every layer descriptor; take_back()
// deletes every group and element added since to either table (no undo record: an import
// records none), empties the pending tables, removes the D codes added since that nothing uses
// any more and gives every layer that held no data its descriptor back (its name, type and
// state as the import found them).
//
// IMPORT_SCOPE is the one way every importer is taken back: an import that fails, is cancelled
// or throws leaves the job exactly as it was before it started; keep_if(true) (after success)
// keeps what it read. move_added() instead moves what was added since to
// either table by an offset: an import placed at an origin other than the file's zero point,
// whatever reader read it. User-interface thread only.

#include "database/LYDESC.h"
#include "geometry/geometry_types.h"

#include <set>
#include <unordered_set>
#include <vector>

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
    unsigned restores_; // job_restore_count() at the mark
    std::unordered_set<const void*> known_; // groups and elements before the file
    std::set<int> dcodes_;
    std::vector<LYDESC> descriptors_;
    std::vector<bool> had_data_;
};

// Takes the import back on every way out unless keep_if(true) was called.
class IMPORT_SCOPE {
public:
    explicit IMPORT_SCOPE(int first_layer = 1) : mark_(first_layer) {}
    ~IMPORT_SCOPE() {
        if (!kept_)
            mark_.take_back();
    }
    IMPORT_SCOPE(const IMPORT_SCOPE&) = delete;
    IMPORT_SCOPE& operator=(const IMPORT_SCOPE&) = delete;
    // The import succeeded: what it read stays. Returns ok, so that `return scope.keep_if(ok)`.
    bool keep_if(bool ok) {
        kept_ = ok;
        return ok;
    }

private:
    IMPORT_TAKE_BACK mark_;
    bool kept_ = false;
};
