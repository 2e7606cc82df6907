#pragma once

#include "basekit/text/unistring.h"

#include <string_view>
#include <vector>

namespace Zelto {

/// The tags of a catalog member or of one of its items. As one text they are separated by blanks, so a tag holds no
/// white space. Tags are compared without regard to case, and each is kept once.
class DBObjectTags {
public:
    using View = std::u16string_view;

    static constexpr View kPrimaryTag = u"#_TF_Primary";
    static constexpr View kPossibleSecondaryTag = u"#_TF_PossibleSecondary";
    static constexpr View kDefaultObjectTag = u"#_TF_Default";
    static constexpr View kAutoCreatedObjectTag = u"#_TF_AutoCreated";
    static constexpr View kGUIDTagPrefix = u"#_TF_GUID_";
    static constexpr View kSecondaryGUIDTagPrefix = u"#_TF_SecondaryGUID_";

    DBObjectTags() = default;
    explicit DBObjectTags(View text) { Add(text); }

    /// All tags as one text.
    unistring GetText() const;
    /// In the order in which they were added.
    const std::vector<unistring>& GetValues() const { return mTags; }
    bool IsEmpty() const { return mTags.empty(); }

    bool HasTag(View tag) const;
    bool HasTagPrefix(View prefix) const;
    /// The first tag that starts with kGUIDTagPrefix, whole; else the empty text.
    unistring GetPrimaryGUIDIfAny() const;

    /// Adds one tag, or several in one text. Both return whether anything changed.
    bool Add(View tags);
    bool Remove(View tag);

private:
    const unistring* FindPrefix(View prefix) const;

    std::vector<unistring> mTags;
};

}  // namespace Zelto
