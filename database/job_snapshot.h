#pragma once
// The whole job kept in memory while an operation may change it, and put back afterwards or
// when the operation fails: the job-file image of every layer (nets, step-and-repeat blocks),
// every layer descriptor, the NC tool table, the job frame, the limit frames and the matrix
// transform. The undo stack is set aside while the job is reloaded, so that it survives (unless the
// reload moved D codes into other slots, which its steps name; they are then dropped and the status
// line says so).
//
// The take-back of failed imports (IMPORT_SCOPE, import_take_back.h) is made of it.
//
// User-interface thread only.

#include "database/LIMITS_ARRAY.h"
#include "database/LYDESC.h"
#include "database/TOOL_TABLE.h"
#include "foundation/APP_SETTINGS.h"
#include "geometry/TWO_D_TRANSFORMATION.h"
#include "platform/CString.h"

#include <cstdint>
#include <vector>

// How many times a snapshot has put the job back (reloaded it) in this process: marks that name
// groups and elements by their addresses are void after a reload (IMPORT_ADDED_MARK).
unsigned job_restore_count();

class JOB_SNAPSHOT {
public:
    // `title` begins the error when the job cannot be restored (may be empty); `after` says
    // after what ("the reference was written"); `before` names the operation in the status
    // text when undo steps had to go ("the AOI reference").
    JOB_SNAPSHOT(const char* title, const char* after, const char* before);
    ~JOB_SNAPSHOT() { restore(); }
    JOB_SNAPSHOT(const JOB_SNAPSHOT&) = delete;
    JOB_SNAPSHOT& operator=(const JOB_SNAPSHOT&) = delete;
    bool saved() const { return saved_; }
    bool restored() const { return restored_; }

    // Reloads the job; false (reported, the copy kept in a named file) when that fails.
    // Later calls answer the first one's result.
    bool restore();
    // Drops the copy: the job stays as the operation left it.
    void keep() { done_ = true; }

private:
    CString title_, after_, before_;
    std::vector<uint8_t> image_;
    // Every layer descriptor, empty layers' names and types included (the image holds the
    // descriptors of the layers it writes).
    std::vector<LYDESC> layers_;
    StoredRect frame_{};
    std::vector<LIMITS> limits_;
    std::vector<int32_t> slots_;
    // The NC tool table's types, diameters and parameters: the image holds types only when a
    // tool is mapped, and a reload over a table that no clearing reset would keep the
    // operation's.
    std::vector<uint8_t> tool_types_;
    std::vector<int32_t> tool_diameters_;
    std::vector<TOOL_PARAMS> tool_params_;
    TWO_D_TRANSFORMATION matrix_;
    bool saved_ = false;
    bool done_ = false;
    bool restored_ = false;
};
