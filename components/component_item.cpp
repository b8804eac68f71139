// The making of component items: their constructors, which make or share the component record,
// and the kind-5 operations of g_item_kind_ops, installed by the first item made.

#include "components/COMP_ITEM.h"

#include "database/EL_PROP.h"

namespace {

// The casts in this and the following functions are unchecked, so the functions may only be called
// for items that really are COMP_ITEM objects.
void free_component(ITEM_LINK* item) {
    delete static_cast<COMP_ITEM*>(item);
}

ITEM_LINK* copy_component(const ITEM_LINK* item) {
    return new COMP_ITEM(*static_cast<const COMP_ITEM*>(item));
}

lRECT component_extent(const ITEM_LINK* item) {
    return static_cast<const COMP_ITEM*>(item)->extent();
}

lPOINT component_reference_point(const ITEM_LINK* item) {
    return static_cast<const COMP_ITEM*>(item)->first_point();
}

void translate_component(ITEM_LINK* item, lPOINT offset) {
    static_cast<COMP_ITEM*>(item)->move_by(offset.x, offset.y);
}

bool components_equal(const ITEM_LINK* a, const ITEM_LINK* b) {
    return static_cast<const COMP_ITEM*>(a)->same_as(*static_cast<const COMP_ITEM*>(b));
}

PROP_LIST* component_props(ITEM_LINK* item) {
    return &static_cast<COMP_ITEM*>(item)->props;
}

// Installs the kind-5 operations of g_item_kind_ops (every COMP_ITEM construction does).
void install_component_item_ops() {
    // The table starts at KIND_POLYGON, hence the subtraction.
    ITEM_KIND_OPS& ops = g_item_kind_ops[KIND_COMPONENT - KIND_POLYGON];
    // free_item doubles as the mark that the entry is filled, so later constructions leave it
    // alone.
    if (ops.free_item == free_component)
        return;
    ops.free_item = free_component;
    ops.copy_item = copy_component;
    ops.extent = component_extent;
    ops.reference_point = component_reference_point;
    ops.translate = translate_component;
    ops.equals = components_equal;
    ops.net_word = nullptr;
    ops.props = component_props;
}

} // namespace

COMP_ITEM::COMP_ITEM() : component(std::make_shared<KRV::ComponentInfo>()) {
    // A plain pointer to the record that component owns; it must be set again whenever component
    // changes, or it dangles.
    record_ = component.get();
    install_component_item_ops();
}

// Items built from the same pointer share one record, so a change through one shows in the others.
// A null pointer gets a new record, so component is not null afterwards.
COMP_ITEM::COMP_ITEM(std::shared_ptr<KRV::ComponentInfo> record)
    : component(record ? std::move(record) : std::make_shared<KRV::ComponentInfo>()) {
    record_ = component.get();
    install_component_item_ops();
}

// Clones the record instead of sharing it, so edits to the copy leave the original alone. The base
// is default-constructed and takes nothing from other; the properties are copied separately.
COMP_ITEM::COMP_ITEM(const COMP_ITEM& other)
    : COMP_ITEM_BASE(), component(std::make_shared<KRV::ComponentInfo>(*other.component)) {
    record_ = component.get();
    install_component_item_ops();
    prop_list_copy(props, other.props);
}
