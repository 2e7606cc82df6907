/*
 * Searches for a free name by trying the shortened original, then the same stem with rising
 * numbers, until the subclass's IsUniqueName accepts one. The caller's name is overwritten only on
 * success.
 */
#include "datacore/catalog/DBUniqueName.h"

#include "datacore/catalog/M_DBNameList.h"
#include "strings/storage.h"

namespace Zelto {

void DBUniqueName::Shorten(unistring& name, size_t maxLength) {
    if (name.size() <= maxLength) return;
    // A low surrogate as the first unit cut off means that the cut falls inside a pair, so its
    // high half goes too.
    const bool splitsPair = maxLength > 0 && (name[maxLength] & 0xFC00) == 0xDC00;
    name.resize(maxLength - splitsPair);
    name.RemoveTrailingSpaces();
}

bool DBUniqueName::MakeName(unistring& name, bool asCopy) {
    unistring stem = name;
    Shorten(stem, mMaxLength);
    if (asCopy && !IsUniqueName(stem)) {
        const unistring& suffix = Localized(StringId::kCopyNameSuffix);
        Shorten(stem, mMaxLength - std::min(mMaxLength, suffix.size()));
        stem += suffix;
    }
    unistring candidate = stem;
    for (uint64_t number = 2; !IsUniqueName(candidate); ++number) {
        if (!RequestNewName(stem, number, candidate)) return false;
    }
    name = std::move(candidate);
    return true;
}

bool DBUniqueName::RequestNewName(const unistring& stem, uint64_t number, unistring& name) const {
    const unistring suffix = u' ' + unistring::NumToString(number);
    // With a limit of 100, " 12" leaves 97 units for the stem; a suffix that leaves none ends the
    // search.
    if (suffix.size() >= mMaxLength) return false;
    name = stem;
    Shorten(name, mMaxLength - suffix.size());
    name += suffix;
    return true;
}

bool DBCatalogUniqueName::IsUniqueName(const unistring& name) const {
    return !mNames.IsNameInUse(name, mOwnKey) && !(mMoreNames && mMoreNames->IsNameInUse(name, mMoreOwnKey));
}

}  // namespace Zelto
