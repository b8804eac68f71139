/*
 * Gives out drill tool numbers: a hole equal in diameter and plating to an earlier one gets that
 * one's tool, any other takes the front of the free list. The constructor fills the one global
 * slot that current() returns, and the destructor empties it.
 */
#include "gerber_nc_import/ImportWorkspace.h"

#include "foundation/exceptions.h"

#include <utility>

namespace {
ImportWorkspace* g_workspace = nullptr;
}

ImportWorkspace::ImportWorkspace(std::vector<uint32_t> free_tools) : free_(std::move(free_tools)) {
    if (g_workspace)
        throw_internal_error("ImportWorkspace");
    g_workspace = this;
}

ImportWorkspace::~ImportWorkspace() {
    if (g_workspace == this)
        g_workspace = nullptr;
}

ImportWorkspace* ImportWorkspace::current() {
    return g_workspace;
}

TOOL_ASSIGNMENT ImportWorkspace::tool_for_hole(TOOL_ASSIGNMENT request, int32_t dcode) {
    for (const TOOL_ASSIGNMENT& a : assignments_)
        if (a.diameter == request.diameter && a.non_plated == request.non_plated)
            return a;
    if (free_.empty())
        throw_error("No tool numbers available for D Code #%d", dcode);
    request.tool = free_.front();
    free_.erase(free_.begin());
    assignments_.push_back(request);
    return request;
}
