#pragma once
// Bringing the tools of an imported file (an NC file, a job file) into the job's tool table:
// a tool keeps its number unless the job already uses that number for another tool, in which
// case it moves to the first number without uses. User-interface thread only.

#include "database/TOOL_TABLE.h"
#include "platform/CString.h"

#include <set>

// Strong hole types (plated, non-plated, tooling, via, rout) replace weak ones (unknown, keep,
// not stated).
bool tool_type_is_strong(uint32_t type);

// Whether the job's table holds the tool's number for another tool: a mapped tool whose
// diameter differs by more than 0.1 percent, whose strong type differs, or whose machining
// parameters differ where both state them (a rate either side leaves at 0 matches any). Numbers
// outside 1..255 always clash.
bool tool_clashes_with_job(const TOOL_DESC& tool);

// When `desc` clashes, gives it the first tool number that has no uses and is not in `taken`,
// and appends "T<file number> --> T<new number>" (one line) to `report`. Reports error 55 ("Too
// many tool codes") and throws when every number is in use. Returns the number `desc` ends with.
uint32_t renumber_clashing_tool(TOOL_DESC& desc, int file_number, CString& report,
                                const std::set<int>* taken = nullptr);
