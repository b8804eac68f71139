#pragma once
// The body of an X2 component layer (layer types 148 and 149, one layer in its own X2 file):
// every component of the layer (unselected and selected tables, step-and-repeat copies
// expanded) as object attributes (reference designator, rotation, footprint) with a
// ComponentMain flash of its centre, its body outline drawn with the ComponentOutline aperture,
// and one ComponentPin flash per pin with its pin attribute; "%TD*%" after each component.
// Attribute values are escaped as in every X2 attribute; arcs are written in multi-quadrant mode
// (G75) with signed offsets. Writes through the text stream with g_coord_writer, which the
// driver has set up with the file's format; user-interface thread only. Coordinates that the
// format cannot hold throw KRV_EXCEPTION (error 195) like the other writers.

#include "foundation/geometry_types.h"

#include <map>
#include <string>
#include <utility>

namespace KRV {
class ComponentInfo;
}
struct LIST_HOLDER;

class COMPONENT_LAYER_WRITER {
public:
    COMPONENT_LAYER_WRITER(int layer, bool metric) : layer_(layer), metric_(metric) {}

    // The fixed apertures D10 to D13 and every component of the layer.
    void write_component_layer();
    // One component, every coordinate moved by the step-and-repeat offset (database units).
    void write_component(const KRV::ComponentInfo& component, lPOINT offset);

private:
    void write_list(const LIST_HOLDER* holder, lPOINT offset);

    int layer_;
    bool metric_;
};

// True for the layer types of component layers.
bool is_component_layer_type(int type);

// Every pin of the components on the component layers (both tables, step-and-repeat copies
// expanded), by the point where it lies (database units): the designator and the pin name,
// unescaped. A component without pins stands at its centre with an empty pin name. Where two
// pins share a point the first found (lowest layer, unselected table first) is kept.
std::map<std::pair<int32_t, int32_t>, std::pair<std::string, std::string>>
component_pins_by_position();
