/*
 * Turns a label text into line segments centred in a box, and hands that function to the component
 * code through a global pointer. The text is laid out at the origin, measured, shifted so that its
 * middle lies at zero, mirrored and turned if the setting asks for it, then moved to the middle of
 * the box. Labels come from here only once install_component_label_maker has run.
 */
#include "editing/component_labels.h"

#include "components/ComponentInfo.h"
#include "components/component_settings.h"
#include "database/TEXT_BLOCK.h"
#include "database/font_file.h"
#include "database/text_geometry.h"

#include <cmath>

namespace {

constexpr int k_label_font = 6; // "ODB Standard"

KRV::SEGMENT_LIST make_label(const CString& text, const lRECT& box, int32_t height, bool mirror,
                             double degrees) {
    KRV::SEGMENT_LIST segments;
    TEXT_BLOCK block;
    block.text = text;
    set_text_font(block, font_file_path(k_label_font).IsEmpty() ? 0 : k_label_font);
    block.style.height = height;
    block.origin = lPOINT(0, 0);
    layout_text(
        block, [&](const lPOINT& p) { segments.push_back(END_PTS(p, p)); },
        [&](const END_PTS& e) { segments.push_back(e); });
    // Text that yields no strokes has no extent to centre on, so the empty list goes back at once.
    if (segments.empty())
        return segments;
    lRECT extent;
    for (const END_PTS& e : segments) {
        extent.include_point(e.p1);
        extent.include_point(e.p2);
    }
    // The sums are taken in 64 bits because two large int32 coordinates could overflow; xmin 10
    // and xmax 25 give 17.
    const lPOINT middle(static_cast<int32_t>((int64_t(extent.xmin) + extent.xmax) / 2),
                        static_cast<int32_t>((int64_t(extent.ymin) + extent.ymax) / 2));
    const lPOINT target(static_cast<int32_t>((int64_t(box.xmin) + box.xmax) / 2),
                        static_cast<int32_t>((int64_t(box.ymin) + box.ymax) / 2));
    const bool follow = g_app_settings.get(settings_field::labels_follow_placement) != 0;
    for (END_PTS& e : segments)
        for (lPOINT* p : {&e.p1, &e.p2}) {
            *p = *p - middle;
            if (follow) {
                // Mirroring comes before turning; in the other order the label would turn the
                // opposite way.
                if (mirror)
                    p->x = -p->x;
                if (degrees != 0.0 && !std::isnan(degrees))
                    p->rotate_radians(degrees * 0.017453292519943295);
            }
            *p = *p + target;
        }
    return segments;
}

} // namespace

void install_component_label_maker() {
    KRV::g_component_label_maker = make_label;
}
