/*
 * Builds a menu of aperture shapes and reports the chosen command id through a callback. The
 * constructor creates the actions in the order of k_shape_command_order and records them by id.
 * Before each showing, prepare asks the second callback for the current shape and moves the check
 * mark to its command.
 */
#include "layers_dcodes/ui/CShapePopup.h"

#include "layers_dcodes/aperture_shapes.h"

#include <QActionGroup>

namespace {

// An id without a case gets an empty text, so a command added to k_shape_command_order needs an
// entry here too.
const char* shape_item_text(unsigned id) {
    switch (id) {
    case 32953:
        return "Round (&C)";
    case 32954:
        return "&Square";
    case 32955:
        return "&Rectangle";
    case 32961:
        return "Rounded Rectangle (&Q)";
    case 32956:
        return "&Obround";
    case 32957:
        return "Drawn Obround (&X)";
    case 32958:
        return "T&hermal";
    case 32959:
        return "&Target";
    case 32965:
        return "Drawn Target (&Y)";
    case 32960:
        return "&Diamond";
    case 32962:
        return "Octagon (&E)";
    case 32963:
        return "&NC Tool";
    case 32964:
        return "Custo&m";
    case 32968:
        return "Polygon Outline (&F)";
    case 34083:
        return "Bu&llet";
    case 32966:
        return "&Undefined (?)";
    case 32967:
        return "&Blank/Unblank";
    default:
        return "";
    }
}

} // namespace

CShapePopup::CShapePopup(bool with_dimension_items, std::function<void(unsigned)> post,
                         std::function<int()> current_shape, QWidget* parent)
    : QMenu(parent), post_(std::move(post)), current_shape_(std::move(current_shape)) {
    setObjectName("dcode_shape_popup");
    auto* group = new QActionGroup(this);
    // The optional policy allows a state with no action checked, which a strictly exclusive group
    // would refuse once one is checked.
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    auto add = [this](unsigned id, const char* text) {
        QAction* a = addAction(QString::fromUtf8(text));
        a->setData(id);
        actions_[id] = a;
        // The id is captured by value, as the lambda runs long after the constructor's loop has
        // ended.
        connect(a, &QAction::triggered, this, [this, id] {
            if (post_)
                post_(id);
        });
        return a;
    };
    for (unsigned id : k_shape_command_order) {
        QAction* a = add(id, shape_item_text(id));
        // Blank/Unblank toggles; it carries no radio mark.
        if (id != command_of_shape(k_shape_blanked)) {
            a->setCheckable(true);
            group->addAction(a);
        }
    }
    if (with_dimension_items) {
        addSeparator();
        add(32975, "D&imensions...");
        add(32976, "&Angle...");
    }
    connect(this, &QMenu::aboutToShow, this, &CShapePopup::prepare);
}

QAction* CShapePopup::action(unsigned id) const {
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

// Without a callback the shape counts as none. Each checkable action is set explicitly, so a mark
// left by a click is corrected: if the command is 32954, Square is checked and the others are
// cleared.
void CShapePopup::prepare() {
    const int shape = current_shape_ ? current_shape_() : k_shape_none;
    const unsigned marked = command_of_shape(shape);
    for (unsigned id : k_shape_command_order)
        if (QAction* a = action(id); a && a->isCheckable())
            a->setChecked(id == marked);
}
