#pragma once
// One component at a time: inserting a new component at a point, and the Change Reference
// Designator and Change Orientation tools, which act on the component under the crosshair.
// Every change is one undo step; the component's drawn footprint, labels and box are rebuilt
// at the next drawing. User-interface thread only.

#include "database/DBP.h"
#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <functional>
#include <memory>

namespace KRV {

class ComponentInfo;

// The insert dialog (the window program's CDialogComponent, run by the insert tool): it asks the
// designator, the rotation clockwise in degrees and the mirror flag, and answers false when
// cancelled.
using COMPONENT_DIALOG = std::function<bool(CString& designator, double& cw_degrees, bool& mirror)>;

// A new component of package p at (x, y) as the dialog describes it (counter-clockwise
// rotation stored, so a clockwise 90 is -90). Cancel leaves the designator empty, and the
// caller then keeps no component.
std::shared_ptr<ComponentInfo> create_component_interactively(int32_t x, int32_t y, int p,
                                                              const COMPONENT_DIALOG& dialog);
// Inserts the component on the insertion layers in one undo step; the number inserted.
int insert_component(const std::shared_ptr<ComponentInfo>& component);

// The component under a point: of the visible, unselected or selected components whose drawn
// footprint contains the point (or, when none does, whose box does), the one with the smallest
// box. An empty handle when there is none.
DBP component_at_point(lPOINT point);

// The designator upper-cased, as one undo step.
void change_reference_designator(const DBP& component, const CString& text);
// Turns the component by 90 degrees (pins on all four sides or inside) or 180 degrees (one or
// two rows), the rotation kept below 360, as one undo step. The new rotation.
double change_orientation(const DBP& component);

} // namespace KRV
