#pragma once
// The recently used commands that the view's context menu offers again: the main frame's
// routing hands every command it runs to remember_command, which keeps the two newest that are
// worth repeating (zoom, cursor, selection and other everyday commands are left out). Newest
// first; empty at start. User-interface thread only.

#include <cstdint>
#include <vector>

// Only the low 16 bits of the id count.
void remember_command(uint32_t id);
bool is_recent_command(uint32_t id);
const std::vector<uint32_t>& recent_commands();
void clear_recent_commands();
