#pragma once

#include <cstdint>

namespace Zelto {

/// The kinds of a layout's parts. The numbers are stored, and a file may hold ones that have no name here.
enum class PartType : int32_t {
    kTitleHeader = 0,
    kHeader = 1,
    kLeadingGrandSummary = 2,
    kLeadingSubSummary = 3,
    kBody = 4,
    kTrailingSubSummary = 5,
    kTrailingGrandSummary = 6,
    kFooter = 7,
    kTitleFooter = 8,
    kUnknownPart = 9,
    kUnknownLeadingPart = 10,
    kUnknownTrailingPart = 11,
    kTopNavigation = 12,
    kBottomNavigation = 13,
};

constexpr bool IsSubSummaryPart(PartType type) {
    return type == PartType::kLeadingSubSummary || type == PartType::kTrailingSubSummary;
}
constexpr bool IsLeadingSummaryPart(PartType type) {
    return type == PartType::kLeadingGrandSummary || type == PartType::kLeadingSubSummary;
}
constexpr bool IsTrailingSummaryPart(PartType type) {
    return type == PartType::kTrailingGrandSummary || type == PartType::kTrailingSubSummary;
}
constexpr bool IsSummaryPart(PartType type) { return IsLeadingSummaryPart(type) || IsTrailingSummaryPart(type); }
constexpr bool IsNavigationPart(PartType type) {
    return type == PartType::kTopNavigation || type == PartType::kBottomNavigation;
}

}  // namespace Zelto
