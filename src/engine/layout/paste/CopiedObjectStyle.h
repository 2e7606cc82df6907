#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datacore/store/HBAbstractKey.h"
#include "engine/style/store/BaseStyle.h"

namespace Zelto {

class LayoutObject;
class LayoutPart;
class ObjectStyle;

/// The look of an object or a part, copied to be pasted any number of times by a PasteStyleStrategy. It does not depend
/// on its source, and its CSS holds the fonts and pictures, so it can go into another file.
class CopiedObjectStyle {
public:
    void Clear() { *this = CopiedObjectStyle(); }

    // Each replaces the copy. A null state stands for all states.

    void Copy(const ObjectStyle& style, const DBFileUser& file, const TFStyle::State* state);
    /// A tab panel comes with the text look of its tab control.
    void Copy(const LayoutObject& object, const DBFileUser& file, const TFStyle::State* state);
    void Copy(const LayoutPart& part, const DBFileUser& file, const TFStyle::State* state, bool fromAlternate);
    /// Such a copy has no source type.
    void Copy(const BaseStyle& style, const DBFileUser& file);

    bool HasContent() const { return mHasContent; }
    /// May be null.
    const TFStyle::ObjectType* GetSourceType() const { return mSourceType; }
    const TFStyle::State* GetFromState() const { return mFromState; }
    /// Whether it was taken from the alternate style of a part.
    bool IsFromAlternate() const { return mFromAlternate; }

    // The named style that was applied to the source

    bool HasLayoutStyleName() const { return !mLayoutStyleName.empty(); }
    const unistring& GetLayoutStyleName() const { return mLayoutStyleName; }
    const unistring& GetLayoutStyleInternalName() const { return mLayoutStyleInternalName; }
    /// The display name that the style's layout has for a stored name.
    static unistring ExtractDisplayName(const unistring& internalName, const ObjectStyle& style);

    /// All that applied to the source, with the defaults of its kind.
    const BaseStyle& GetMergedStyles() const { return mMergedStyles; }
    const BaseStyle& GetLocalStyles() const { return mLocalStyles; }
    /// For the holder's own use; copying empties it and pasting ignores it.
    BaseStyle& GetLayoutStyles() { return mLayoutStyles; }
    /// The merged styles as theme CSS, which is what a paste reads.
    const std::string& GetCSS() const { return mCSS; }
    const std::string& GetLocalCSS() const { return mLocalCSS; }
    /// The normal state of a body part's alternate style; empty for other sources.
    const std::string& GetAlternateCSS() const { return mAlternateCSS; }

    /// The states that the style holds values for.
    static std::vector<const TFStyle::State*> GetLocalStates(const BaseStyle& style);
    /// Clears the padding and the corners that the source's kind does not have.
    void ClearNotApplicableProperties(BaseStyle& style, const TFStyle::State* state) const;

    /// False without a source type.
    bool HasPadding() const;
    TFStyle::Length GetPaddingTop(const TFStyle::State* state) const;
    TFStyle::Length GetPaddingRight(const TFStyle::State* state) const;
    TFStyle::Length GetPaddingBottom(const TFStyle::State* state) const;
    TFStyle::Length GetPaddingLeft(const TFStyle::State* state) const;

    /// Whether the copy can replace the whole style of an item of that type.
    bool CompatibleWithType(const TFStyle::ObjectType* type) const;

    bool WithinSameLayout(std::uint32_t fileId, const HBAbstractKey& layoutKey) const;
    bool IsInSameLayout(const ObjectStyle& style, const DBFileUser& file) const;
    bool IsInSameLayout(const LayoutObject& object, const DBFileUser& file) const;
    bool IsInSameLayout(const LayoutPart& part, const DBFileUser& file) const;

private:
    void CopyOrigin(const ObjectStyle& style, const DBFileUser& file, const TFStyle::State* state);
    void CopyTabText(const ObjectStyle& control);
    void WriteCSS(const DBFileUser& file);

    const TFStyle::ObjectType* mSourceType = nullptr;
    unistring mLayoutStyleName;
    unistring mLayoutStyleInternalName;
    BaseStyle mLayoutStyles;
    BaseStyle mLocalStyles;
    std::string mLocalCSS;
    BaseStyle mMergedStyles;
    std::string mCSS;
    std::string mAlternateCSS;
    const TFStyle::State* mFromState = nullptr;
    bool mFromAlternate = false;
    bool mHasContent = false;
    std::uint32_t mFileId = 0;
    HBAbstractKey mLayoutKey;
};

}  // namespace Zelto
