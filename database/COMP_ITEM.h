#pragma once
// The item of a component group (REGION kind 5): a thin holder of a shared component record
// and an element property list of its own. Copying an item makes a new component record (the
// copy never shares its placement with the original); every question about the component's
// geometry goes to the record. Making the first item installs the kind-5 entry of
// g_item_kind_ops, so the store frees, copies, measures, moves and compares
// component items like any other. Component items carry no net word.

#include "components/ComponentInfo.h"
#include "database/element_items.h"

#include <memory>

struct COMP_ITEM : ITEM_LINK {
    std::shared_ptr<KRV::ComponentInfo> component; // never null
    PROP_LIST props;                               // owned

    // A new record at the origin of package 0.
    COMP_ITEM();
    // Shares the record; the property list starts empty.
    explicit COMP_ITEM(std::shared_ptr<KRV::ComponentInfo> record);
    // A new record with the other's fields, and a copy of its property list; next link null.
    COMP_ITEM(const COMP_ITEM& other);
    COMP_ITEM& operator=(const COMP_ITEM&) = delete;
    ~COMP_ITEM();

    bool has_ref_designator() const { return !component->refDesignator.IsEmpty(); }
    const CString& ref_designator() const { return component->refDesignator; }
    lPOINT center() const { return component->center; }
    double rotation() const { return component->ccwDegrees; }
    uint32_t package_id() const { return component->packageId; }
    CString package_name() const { return component->package_name(); }
    lRECT extent() const { return component->extent(); }
    // The drawn footprint's polygon groups (shared; built on first use).
    std::shared_ptr<const lPOLYGROUP_CHAIN> package() const {
        return component->placed_footprint();
    }
    // Segment lists of the drawing: the outline list (drawn from 26 pixels on and exported),
    // the detail list and the third list (drawn with it when pin labels are shown as text).
    std::shared_ptr<const KRV::SEGMENT_LIST> outline_segments() const {
        return component->designator_label();
    }
    std::shared_ptr<const KRV::SEGMENT_LIST> detail_segments() const {
        return component->first_pin_label();
    }
    std::shared_ptr<const KRV::SEGMENT_LIST> last_detail_segments() const {
        return component->last_pin_label();
    }
    lPOINT first_point() const { return component->first_point(); }

    void move_by(int32_t dx, int32_t dy) { component->move_by(dx, dy); }
    void translate_by_offset() { component->translate_by_offset(); }
    void mirror() { component->mirror(); }
    void rotate(double degrees) { component->rotate(degrees); }
    bool same_as(const COMP_ITEM& other) const { return component->same_as(*other.component); }
    // Record size + property list size + 20.
    uint32_t byte_size() const;
};
static_assert(alignof(COMP_ITEM) <= 8); // pool items are 8-byte aligned

// Installs the kind-5 operations of g_item_kind_ops (done by every COMP_ITEM construction;
// callable early by code that wants them before the first item).
void install_component_item_ops();
