/*
 * Pairs each layout animation with the string that names it, as a constant table built at compile
 * time. The position in the table is not the animation's value: kSlideFromBottom stands at index 3
 * but has the value 4, so a lookup must compare `value`.
 */
#include "engine/script/LayoutTransitionAnimations.h"

#include "strings/scripts.h"

namespace Zelto {

constinit const std::array<LayoutTransitionAnimations::MenuItem, 12>
    LayoutTransitionAnimations::menuItemValuesAndStrIDs{{
        {kNone, StringId::kAnimationNone},
        {kSlideFromLeft, StringId::kAnimationSlideFromLeft},
        {kSlideFromRight, StringId::kAnimationSlideFromRight},
        {kSlideFromBottom, StringId::kAnimationSlideFromBottom},
        {kSlideToLeft, StringId::kAnimationSlideToLeft},
        {kSlideToRight, StringId::kAnimationSlideToRight},
        {kSlideToBottom, StringId::kAnimationSlideToBottom},
        {kFlipFromLeft, StringId::kAnimationFlipFromLeft},
        {kFlipFromRight, StringId::kAnimationFlipFromRight},
        {kZoomIn, StringId::kAnimationZoomIn},
        {kZoomOut, StringId::kAnimationZoomOut},
        {kCrossDissolve, StringId::kAnimationCrossDissolve},
    }};

}  // namespace Zelto
