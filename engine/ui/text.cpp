/*
 * Binds a label's members to the field names used for reflection, with the font size bounded from
 * 1 to kMaxFontSize.
 */
#include "engine/ui/text.h"

namespace engine {

void Text::reflect(Reflector& r) {
    // Same order as the TextAlignment enumerators; keep both lists in step.
    static const EnumNames kAlignments{{"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                        "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"}};
    r.field("text", text_);
    r.field("font", font_);
    r.field("fontSize", font_size_, {1, kMaxFontSize});
    r.field("color", color_);
    r.field("alignment", alignment_, kAlignments);
    r.field("bold", bold_);
    r.field("wrap", wrap_);
    r.field("raycastTarget", raycast_target_);
}

}  // namespace engine
