#pragma once

#include <cstdint>

#include "datacore/resource/DBResource.h"
#include "strings/step_labels.h"

/// The ways an account can sign in, by the type that Add Account stores in its list.
namespace Zelto::AccountType {

/// An account with a password of the file's own.
inline constexpr int32_t kFile = 0;

/// Odd types name a group of accounts, not one.
inline constexpr bool NamesGroup(int32_t type) { return (type & 1) != 0; }

/// How an account of the type signs in; empty for a type that is not known.
inline unistring Name(int32_t type) {
    constexpr struct {
        int32_t type;
        ResourceId name;
    } kNames[] = {
        {0, StringId::kStepAccountFile},          {1, StringId::kStepAccountExternal},
        {18, StringId::kStepAccountAmazon},       {26, StringId::kStepAccountGoogle},
        {34, StringId::kStepAccountAzure},        {35, StringId::kStepAccountAzure},
        {50, StringId::kStepAccountAppleConnect}, {51, StringId::kStepAccountAppleConnect},
        {66, StringId::kStepAccountCustomOAuth},  {67, StringId::kStepAccountCustomOAuth},
        {74, StringId::kStepAccountAppleID},
    };
    for (const auto& entry : kNames) {
        if (entry.type == type) return Localized(entry.name);
    }
    return {};
}

}  // namespace Zelto::AccountType
