// The icons of the field controls.

#include "engine/layout/objects/kinds/FieldLayoutObject.h"

// Leaves the svg tag open: the literal that follows must supply the width, height and viewBox and
// then close the tag. It has to be a macro, because the compiler joins only literals that stand
// side by side and could not join a named constant to them.
#define TF_SVG_START R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"

namespace Zelto {

// constinit makes the compiler reject an initialiser that needs run time, so static initialisers
// elsewhere can already read the icons. The chevron points down, with its tip at 3.5,5.5 and its
// upper edge one unit above that. The shape has a class but no fill, so its colour comes from a
// style rule for tf_fill; without one it gets the SVG default, black.
constinit const std::string_view FieldLayoutObject::kDropDownArrowSVG =
    TF_SVG_START R"(width="7px" height="7px" viewBox="0 0 7 7">)"
                 R"(<polygon class="tf_fill" points="7,2 6.5,1.5 3.5,4.5 0.5,1.5 0,2 3.5,5.5"/>)"
                 "</svg>";

// The down arrow mirrored in its box of 7 units, each y becoming 7 - y: the tip moves from 5.5 to
// 1.5 and the ends from 2 to 5. A change to one arrow needs the same mirroring in the other to
// keep them a pair.
constinit const std::string_view FieldLayoutObject::kUpArrowSVG =
    TF_SVG_START R"(width="7px" height="7px" viewBox="0 0 7 7">)"
                 R"(<polygon class="tf_fill" points="0,5 0.5,5.5 3.5,2.5 6.5,5.5 7,5 3.5,1.5"/>)"
                 "</svg>";

constinit const std::string_view FieldLayoutObject::kCalendarSVG =
    TF_SVG_START R"(width="11px" height="10px" viewBox="0 0 11 10">)"
                 R"(<path class="tf_fill" d="M0,-0.046H10.999V10H0Z M1,1.955V9H9.999V1.955Z"/>)"
                 R"(<rect class="tf_fill" x="2.04" y="3" width="0.92" height="0.92"/>)"
                 R"(<rect class="tf_fill" x="4.04" y="3" width="0.92" height="0.92"/>)"
                 R"(<rect class="tf_fill" x="6.04" y="3" width="0.92" height="0.92"/>)"
                 R"(<rect class="tf_fill" x="8.04" y="3" width="0.92" height="0.92"/>)"
                 R"(<rect class="tf_fill" x="2.04" y="5" width="0.92" height="0.92"/>)"
                 R"(<rect class="tf_fill" x="4.04" y="5" width="0.92" height="0.92"/>)"
                 R"(<rect class="tf_fill" x="6.04" y="5" width="0.92" height="0.92"/>)"
                 R"(<rect class="tf_fill" x="8.04" y="5" width="0.92" height="0.92"/>)"
                 R"(<rect class="tf_fill" x="2.04" y="7" width="0.92" height="0.92"/>)"
                 R"(<rect class="tf_fill" x="4.04" y="7" width="0.92" height="0.92"/>)"
                 R"(<rect class="tf_fill" x="6.04" y="7" width="0.92" height="0.92"/>)"
                 "</svg>";

// The outline is a diagonal cross, symmetric about 5,4.5, with a notch in the middle of each side.
constinit const std::string_view FieldLayoutObject::kModernCheckSVG =
    TF_SVG_START R"(width="10px" height="9px" viewBox="0 0 10 9">)"
                 R"(<path class="tf_fill" d="M0,0H2.8L5,2.7L7.2,0H10L6.4,4.5L10,9H7.2L5,6.3L2.8,9H0L3.6,4.5Z"/>)"
                 "</svg>";

// The outline is a tick: a short arm from the left edge down to 3.648,9 and a long one up to the
// right corner.
constinit const std::string_view FieldLayoutObject::kModernXSVG =
    TF_SVG_START R"(width="9px" height="9px" viewBox="0 0 9 9">)"
                 R"(<polygon class="tf_fill" points="6.859,0.292 3.418,5.857 2.14,4.379 0,4.379 3.648,9 8.999,0.292"/>)"
                 "</svg>";

// A thinner diagonal cross, its notches 0.7 from the centre at 4.5. The space that opens the
// second piece of the point list matters: without it 0,9 and 0,8.3 would run together as 0,90,8.3.
constinit const std::string_view FieldLayoutObject::kClassicXSVG = TF_SVG_START
    R"(width="9px" height="9px" viewBox="0 0 9 9">)"
    R"(<polygon class="tf_fill" points="0,0 0.7,0 4.5,3.8 8.3,0 9,0 9,0.7 5.2,4.5 9,8.3 9,9 8.3,9 4.5,5.2 0.7,9 0,9)"
    R"( 0,8.3 3.8,4.5 0,0.7"/>)"
    "</svg>";

// The dot reaches from 0 to 7.036 down and from -0.035 to 7.001 across, so it fills its box to the
// edges.
constinit const std::string_view FieldLayoutObject::kRadioSVG =
    TF_SVG_START R"(width="7px" height="7px" viewBox="0 0 7 7">)"
                 R"(<circle class="tf_fill" cx="3.483" cy="3.518" r="3.518"/>)"
                 "</svg>";

constinit const std::string_view FieldLayoutObject::kCalendarModernSVG = TF_SVG_START
    R"(width="15.5508" height="13.7871" viewBox="0 0 15.5508 13.7871">)"
    R"(<rect width="15.5508" height="13.7871" opacity="0"/>)"
    R"(<path class="tf_fill" fill-opacity="0.85" d="M2.27,0H13.28A2.27,2.27 0 0 1 15.55,2.27V11.51A2.27,2.27 0 0 1 )"
    R"(13.28,13.78H2.27 A2.27,2.27 0 0 1 0,11.51V2.27A2.27,2.27 0 0 1 2.27,0Z M1.2,3.42V11.5A1.08,1.08 0 0 0 )"
    R"(2.28,12.58H13.27 A1.08,1.08 0 0 0 14.35,11.5V3.42Z"/>)"
    R"(<rect class="tf_fill" x="5.9" y="5" width="1.2" height="1.2" rx="0.3" fill-opacity="0.85"/>)"
    R"(<rect class="tf_fill" x="8.5" y="5" width="1.2" height="1.2" rx="0.3" fill-opacity="0.85"/>)"
    R"(<rect class="tf_fill" x="11.1" y="5" width="1.2" height="1.2" rx="0.3" fill-opacity="0.85"/>)"
    R"(<rect class="tf_fill" x="3.3" y="7.4" width="1.2" height="1.2" rx="0.3" fill-opacity="0.85"/>)"
    R"(<rect class="tf_fill" x="5.9" y="7.4" width="1.2" height="1.2" rx="0.3" fill-opacity="0.85"/>)"
    R"(<rect class="tf_fill" x="8.5" y="7.4" width="1.2" height="1.2" rx="0.3" fill-opacity="0.85"/>)"
    R"(<rect class="tf_fill" x="11.1" y="7.4" width="1.2" height="1.2" rx="0.3" fill-opacity="0.85"/>)"
    R"(<rect class="tf_fill" x="3.3" y="9.8" width="1.2" height="1.2" rx="0.3" fill-opacity="0.85"/>)"
    R"(<rect class="tf_fill" x="5.9" y="9.8" width="1.2" height="1.2" rx="0.3" fill-opacity="0.85"/>)"
    R"(<rect class="tf_fill" x="8.5" y="9.8" width="1.2" height="1.2" rx="0.3" fill-opacity="0.85"/>)"
    "</svg>";

// The path is split inside an arc. The space at the end of the first piece keeps the rotation
// apart from the flag after it; joined as 00 they would count as one number and shift the rest.
constinit const std::string_view FieldLayoutObject::kDropDownModernSVG = TF_SVG_START
    R"(width="7.91467" height="4.66152" viewBox="0 0 7.91467 4.66152">)"
    R"(<rect width="7.91467" height="4.66152" opacity="0"/>)"
    R"(<path class="tf_fill" fill-opacity="0.85" d="M0.2,1.16A0.68,0.68 0 0 1 1.16,0.2L3.96,3L6.75,0.2A0.68,0.68 0 )"
    R"(0 1 7.71,1.16 L4.44,4.45A0.68,0.68 0 0 1 3.48,4.45Z"/>)"
    "</svg>";

// The second chevron is the first one mirrored, each y becoming 10.47 - y, so 3.4 turns into 7.07.
// Mirroring reverses the direction of the arcs, hence the sweep flag 0 above and 1 below.
constinit const std::string_view FieldLayoutObject::kPopupModernSVG =
    TF_SVG_START R"(width="7.93213" height="10.4736" viewBox="0 0 7.93213 10.4736">)"
                 R"(<rect width="7.93213" height="10.4736" opacity="0"/>)"
                 R"(<path class="tf_fill" fill-opacity="0.85" d="M0.2,3.4A0.65,0.65 0 0 0 )"
                 R"(1.12,4.32L3.97,1.57L6.81,4.32A0.65,0.65 0 0 0 7.73,3.4 L4.43,0.2A0.65,0.65 0 0 0 3.51,0.2Z"/>)"
                 R"(<path class="tf_fill" fill-opacity="0.85" d="M0.2,7.07A0.65,0.65 0 0 1 )"
                 R"(1.12,6.15L3.97,8.9L6.81,6.15A0.65,0.65 0 0 1 7.73,7.07 L4.43,10.27A0.65,0.65 0 0 1 3.51,10.27Z"/>)"
                 "</svg>";

// The tick is one closed outline whose ends are rounded by arcs of radius 0.7.
constinit const std::string_view FieldLayoutObject::kCheckmarkModernSVG = TF_SVG_START
    R"(width="9.89716" height="8.98374" viewBox="0 0 9.89716 8.98374">)"
    R"(<rect width="9.89716" height="8.98374" opacity="0"/>)"
    R"(<path class="tf_fill" fill-opacity="0.85" d="M0.17,5.6A0.7,0.7 0 0 1 1.23,4.69L3.5,7.1L8.62,0.29A0.7,0.7 0 0)"
    R"( 1 9.75,1.12 L4.15,8.7A0.7,0.7 0 0 1 3.08,8.76Z"/>)"
    "</svg>";

}  // namespace Zelto
