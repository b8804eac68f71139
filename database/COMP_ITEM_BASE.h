#pragma once
// The element database's part of a component item (REGION kind 5): its own element property
// list and the component record it holds, seen as a ComponentRecord (database/ComponentRecord.h).
// The item is a COMP_ITEM of the components layer (components/COMP_ITEM.h), whose record is a
// shared KRV::ComponentInfo; the components layer makes the items and installs the kind-5 entry
// of g_item_kind_ops with the first one, so the store frees, copies, measures, moves and
// compares component items like any other. Every question about the component's geometry goes
// to the record. Component items carry no net word.

#include "database/ComponentRecord.h"
#include "database/element_items.h"

struct COMP_ITEM_BASE : ITEM_LINK {
    PROP_LIST props; // owned

    // The record as the element database sees it.
    KRV::ComponentRecord& record() const { return *record_; }

    bool has_ref_designator() const { return !record_->refDesignator.IsEmpty(); }
    const CString& ref_designator() const { return record_->refDesignator; }
    lPOINT center() const { return record_->center; }
    double rotation() const { return record_->ccwDegrees; }
    uint32_t package_id() const { return record_->packageId; }
    CString package_name() const { return record_->package_name(); }
    lRECT extent() const { return record_->extent(); }
    // The drawn footprint's polygon groups (shared; built on first use).
    std::shared_ptr<const lPOLYGROUP_CHAIN> package() const { return record_->placed_footprint(); }
    // Segment lists of the drawing: the outline list (drawn from 26 pixels on and exported),
    // the detail list and the third list (drawn with it when pin labels are shown as text).
    std::shared_ptr<const KRV::SEGMENT_LIST> outline_segments() const {
        return record_->designator_label();
    }
    std::shared_ptr<const KRV::SEGMENT_LIST> detail_segments() const {
        return record_->first_pin_label();
    }
    std::shared_ptr<const KRV::SEGMENT_LIST> last_detail_segments() const {
        return record_->last_pin_label();
    }
    lPOINT first_point() const { return record_->first_point(); }

    void move_by(int32_t dx, int32_t dy) { record_->move_by(dx, dy); }
    void translate_by_offset() { record_->translate_by_offset(); }
    void mirror() { record_->mirror(); }
    void rotate(double degrees) { record_->rotate(degrees); }
    bool same_as(const COMP_ITEM_BASE& other) const { return record_->same_as(*other.record_); }
    // Record size + property list size + 20.
    uint32_t byte_size() const;

protected:
    COMP_ITEM_BASE() = default;
    COMP_ITEM_BASE(const COMP_ITEM_BASE&) = delete;
    COMP_ITEM_BASE& operator=(const COMP_ITEM_BASE&) = delete;
    // Frees the property list.
    ~COMP_ITEM_BASE();

    KRV::ComponentRecord* record_ = nullptr; // set by the item's constructors, never null after
};
