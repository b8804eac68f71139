#pragma once
// The hole-type words that drill files, the tool-setup protocol and the tool dialogs read.

#include "platform/CString.h"

// Case ignored: "Plated" 0, "Non-plated", "Non_plated" and "Unplated" 1, "Tooling" 2, "Via" 3,
// "Rout" 5; any other word 4 (unmapped).
int parse_hole_type(const CString& word);
