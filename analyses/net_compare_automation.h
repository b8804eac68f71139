#pragma once
// The net compare members of the automation interface as plain functions: the automation layer
// passes their arguments and results through; tests call them directly. Every argument is
// checked before anything is stored: a bad one reports error 136 and changes nothing.
// User-interface thread only.

#include "platform/CString.h"

// Compares the board layers of the layers text ("All", or numbers and ranges separated by
// ", ") within the default set, with the options text ("FlagOnlyNUT=True, UsePadCenter=False,
// MismatchedNCs=..., REFInconsistencies=...", keys not named keep their stored values) and the
// tolerance in the current unit. The error count, or -1 (bad arguments, failed run).
int NetCompare(const CString& layers, const CString& options, double tolerance);
// The first layer of the reference netlist; setting it (1 to 255) forgets the reference name.
int REFStartLayer();
bool SetREFStartLayer(int layer);
