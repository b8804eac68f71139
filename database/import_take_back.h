#pragma once
// The one way a failed import is taken back. IMPORT_SCOPE wraps the read of one outside file (or
// of one import command's files): unless keep_if(true) is called, the read being refused, failed,
// cancelled or left by an exception, the job is put back byte for byte as it was when the scope
// began: every layer's elements, its descriptor (empty layers' names and types included), the
// D codes, nets, packages and step-and-repeat blocks, the job frame, the limit frames and the
// matrix transform (JOB_SNAPSHOT, the job's in-memory image, reloaded).
//
// Scopes nest: the readers take one themselves (they are called from menus, the automation and
// other readers alike) and the entry points take one around every reader. Only the outermost
// scope copies the job; an inner scope that is not kept fails its enclosing scope as well, which
// then puts the job back when it ends and answers false to keep_if. So a reader's failure
// inside a larger import (a PDF page's Gerber, one layer of an ODB++ job) fails that import
// whole, and the job is copied once whatever the depth.
//
// IMPORT_ADDED_MARK is not a take-back: it notes the groups and elements there are, so that
// move_added() moves what was added since by an offset (an import placed at an origin other
// than the file's zero point, whatever reader read it). A job put back by a scope since the
// mark has new groups and elements: the mark is void then and moves nothing.
//
// User-interface thread only.

#include "foundation/geometry_types.h"

#include <memory>
#include <unordered_set>

class JOB_SNAPSHOT;

class IMPORT_SCOPE {
public:
    IMPORT_SCOPE();
    ~IMPORT_SCOPE();
    IMPORT_SCOPE(const IMPORT_SCOPE&) = delete;
    IMPORT_SCOPE& operator=(const IMPORT_SCOPE&) = delete;

    // False when the job could not be copied (reported): the read must not start.
    bool saved() const;
    // The import succeeded: what it read stays, unless an inner scope failed (the answer is then
    // false and the job is put back). Returns whether it was kept: `return scope.keep_if(ok)`.
    bool keep_if(bool ok);
    // Puts the job back now (an outermost scope) or fails the enclosing scope (an inner one);
    // the pending tables are emptied either way. Later calls and keep_if change nothing.
    void take_back();
    // Whether the job has been put back by this scope.
    bool taken_back() const { return state_ == State::taken_back; }

private:
    enum class State { open, kept, taken_back };
    IMPORT_SCOPE* outer_;
    std::unique_ptr<JOB_SNAPSHOT> snapshot_; // the outermost scope's copy
    State state_ = State::open;
    bool inner_failed_ = false;
};

// While one lives on a thread, the import scopes of that thread copy nothing and put nothing
// back: the caller throws the whole read away when any of them would have (a read made ahead of
// time, which then gives way to the ordinary open with its take-backs). skipped() tells whether
// one would have since the outermost of these began. Nests.
class IMPORT_TAKE_BACK_OFF {
public:
    IMPORT_TAKE_BACK_OFF();
    ~IMPORT_TAKE_BACK_OFF();
    IMPORT_TAKE_BACK_OFF(const IMPORT_TAKE_BACK_OFF&) = delete;
    IMPORT_TAKE_BACK_OFF& operator=(const IMPORT_TAKE_BACK_OFF&) = delete;
    static bool skipped();
};

// Whether the error that ended a read is one of the numbers running out (the D-code table is
// full, error 7; no tool number is left, error 55): the status line then says that nothing of
// the file was kept.
inline bool import_numbers_ran_out(int error_code) {
    return error_code == 7 || error_code == 55;
}

class IMPORT_ADDED_MARK {
public:
    IMPORT_ADDED_MARK();
    IMPORT_ADDED_MARK(const IMPORT_ADDED_MARK&) = delete;
    IMPORT_ADDED_MARK& operator=(const IMPORT_ADDED_MARK&) = delete;
    // Moves every group and element added since the mark by the offset; groups of the job that
    // the file's elements joined get their boxes again. False (reported, nothing moved) when the
    // moved data would leave the coordinate range.
    bool move_added(lPOINT offset);
    // Whether a scope put the job back since the mark (move_added then moves nothing).
    bool void_now() const;

private:
    unsigned restores_;                     // job_restore_count() at the mark
    std::unordered_set<const void*> known_; // groups and elements before the mark
};
