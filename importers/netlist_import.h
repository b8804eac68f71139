#pragma once
// Netlist import: builds new layers from a netlist file: copper pads with their nets and
// component pins, drill holes, conductor traces, via pads, the board outline and test points.
// The file is read twice: a survey pass learns the layers and collects every aperture, D codes
// are assigned to the collected apertures, then a build pass creates the elements. Afterwards
// single-point nets are marked as not connected, the new layers are typed and numbered, the
// test-point layers are added, the long net names applied, and the first layer is recorded as
// the job's reference (the REF side of a net compare).
//
// Elements already created stay when the import fails part way (the result is false).
// User-interface thread only; messages through the message functions.

#include "platform/CString.h"

// The import options of the settings: bit 0 "Add feature (if present in 317)", bit 1 "Rename
// N/C to N/C-x". The first job layer comes from the caller.
bool import_netlist(const char* path, const CString& display, int first_layer);

// Makes the import dispatcher read IPC-D-356 netlist files with import_netlist (from the target
// layer up): File > Open, Guess, a folder, a zip and a drop read them as the Netlist command does.
void install_netlist_import_hooks();
