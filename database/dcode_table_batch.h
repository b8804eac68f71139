#pragma once
// Edits of the D-code table that touch many entries at once.

#include <vector>

struct DIX_DESC;

// Removes several entries with one pass over the index (null entries are skipped); each entry
// ends as remove_dcode leaves it.
void remove_dcodes(const std::vector<DIX_DESC*>& entries);
