#pragma once
// The tools a Gerber file read onto a drill layer hands out: equal holes share one tool. One
// workspace exists per read at most; it registers itself for its lifetime.

#include <cstdint>
#include <vector>

struct TOOL_ASSIGNMENT {
    uint32_t tool = 0;
    int32_t diameter = 0; // database units
    uint8_t non_plated = 0;
};

class ImportWorkspace {
public:
    // free_tools: the tool numbers still unused, ascending. Throws (internal error) when another
    // workspace is registered.
    explicit ImportWorkspace(std::vector<uint32_t> free_tools);
    ~ImportWorkspace();
    ImportWorkspace(const ImportWorkspace&) = delete;
    ImportWorkspace& operator=(const ImportWorkspace&) = delete;

    // The registered workspace, or null.
    static ImportWorkspace* current();

    // The tool of an equal earlier request, else the next free tool. Throws KRV_EXCEPTION "No
    // tool numbers available for D Code #<dcode>" when none is left.
    TOOL_ASSIGNMENT tool_for_hole(TOOL_ASSIGNMENT request, int32_t dcode);

private:
    std::vector<uint32_t> free_;
    std::vector<TOOL_ASSIGNMENT> assignments_;
};
