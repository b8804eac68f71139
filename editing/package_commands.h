#pragma once
// The package commands of the Components menu that work on the job as a whole: the package
// browser's inputs and answer, deleting unused packages, drawing a package as CAM data on empty
// layers, building a package from CAM data drawn on layers, and selecting the components of a
// package. The browser window itself belongs to the user interface, which hands it to
// PackageStore::choose_package. User-interface thread only.

#include "foundation/geometry_types.h"

#include <cstdint>
#include <set>
#include <string>

namespace KRV {

// The packageId of every component of the unselected and the selected table (blocks entered).
std::set<uint32_t> used_package_ids();
// "0 2 5": the numbers in ascending order, single blanks between.
std::string used_package_text(const std::set<uint32_t>& ids);
// The viewer's answer trimmed and cut at tabs: the first item read as a decimal number (0 when
// it is none) is the index; delete_unused tells whether a further item is "DeleteUnused".
int read_viewer_answer(const std::string& answer, bool& delete_unused);

// Removes the packages no component uses and renumbers every component so that each keeps its
// footprint; clears the undo stack when anything was removed (its steps hold old indexes) and
// reports "No unused packages removed" / "One unused package removed" / "%d unused packages
// removed". Returns the number removed.
int delete_unused_packages();

// Draws package p with its origin at c: the outline on layer L (colour 7), the pins on L + 1
// (colour 10; pin 1 selected), the stencil openings, when there are any, on L + 2 (colour 8);
// one undo step; the layers made visible and the view zoomed to them. The store's current
// package becomes p and its last CAM layer the last layer used. False when an error was
// reported.
bool generate_package_cam_data(int p, int first_layer, lPOINT c);

// Builds a package from CAM data: with exactly one polygon group on layer F that is the outline
// and the pins are on F + 1, else the pins are on F and the outline is their bounding rectangle;
// selected pins come first (pin 1); the unselected elements of the layer after the pins' are
// the stencil openings. c (inside the outline) becomes the package origin; the package takes
// the display unit. A package of the same name (any case) is replaced in place after the user
// agrees, its components redrawn with the new footprint. The store's current package becomes
// the new package's index (-1 when none was made). True when a package was made.
bool create_package_from_cam_data(int first_layer, lPOINT c, const char* name,
                                  const char* part_number);

// The automation member SelectPin: adds to the selection the unselected elements of the last
// CAM layer of the current package (displayed groups only) whose outlines contain the centre of
// the first pin of that name, placed where the package's CAM data was drawn or read. False, with
// the error shown, when there is no current package, no such pin or no displayed group on that
// layer.
bool select_pin(const char* name);

// Adds to the selection every unselected component of package p in displayed component
// groups; the selection change is shown on the status line. The number selected.
int select_components_of_package(int p);

} // namespace KRV
