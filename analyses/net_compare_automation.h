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
// The first layer of the reference netlist. Setting it checks 1 to 255 (error 158 otherwise);
// a layer above 1 is recorded and the reference name forgotten, layer 1 changes nothing.
int REFStartLayer();
bool SetREFStartLayer(int layer);

// The settings of "Replace With Skeleton" as automation properties. The method: 0 complete,
// 1 backbone only, 2 end points only; setting another value reports error 136 and keeps the
// stored one. The brush width in the current display unit; setting checks a size of 0 to
// 1,000,000,000 database units (error 136 otherwise, the stored value kept).
int PolySkeletonMethod();
bool SetPolySkeletonMethod(int method);
double PolySkeletonBrushWidth();
bool SetPolySkeletonBrushWidth(double width);
