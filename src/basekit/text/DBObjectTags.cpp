/*
 * Tags sit in a vector scanned from the front, so the earliest added wins a prefix search, and Add
 * relies on HasTag to keep out duplicates.
 */
#include "basekit/text/DBObjectTags.h"

#include <algorithm>

namespace Zelto {

unistring DBObjectTags::GetText() const { return unistring::Join(mTags, u" "); }

bool DBObjectTags::HasTag(View tag) const {
    return std::ranges::any_of(mTags, [&](const unistring& own) { return own.CaseInsensitiveEqual(tag); });
}

// The pointer aims into mTags, so use it before the next Add or Remove.
const unistring* DBObjectTags::FindPrefix(View prefix) const {
    for (const unistring& tag : mTags) {
        if (tag.CaseInsensitiveStartsWith(prefix)) return &tag;
    }
    return nullptr;
}

bool DBObjectTags::HasTagPrefix(View prefix) const { return FindPrefix(prefix) != nullptr; }

unistring DBObjectTags::GetPrimaryGUIDIfAny() const {
    // Secondary GUID tags don't match: after "#_TF_" they go on with S, not G.
    const unistring* tag = FindPrefix(kGUIDTagPrefix);
    return tag ? *tag : unistring();
}

bool DBObjectTags::Add(View tags) {
    const size_t before = mTags.size();
    for (unistring& tag : unistring(tags).Tokenize(u" \t\r\n")) {
        // Sees tags pushed earlier in this call too: "a A" adds only "a".
        if (!HasTag(tag)) mTags.push_back(std::move(tag));
    }
    return mTags.size() > before;
}

bool DBObjectTags::Remove(View tag) {
    return std::erase_if(mTags, [&](const unistring& own) { return own.CaseInsensitiveEqual(tag); }) > 0;
}

}  // namespace Zelto
