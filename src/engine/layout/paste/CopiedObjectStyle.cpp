/*
 * Takes a snapshot of a style that outlives its source. Each Copy first clears the old snapshot,
 * then fills the merged and local styles, removes what the source's kind does not have, and
 * finally writes the CSS. The CSS is a separate result that does not follow later changes to the
 * styles, so WriteCSS has to run last. The remaining methods answer questions about the snapshot:
 * its padding, the types it can replace, and whether a target lies in the layout it came from.
 */
#include "engine/layout/paste/CopiedObjectStyle.h"

#include "datacore/file/DBFileUser.h"
#include "engine/layout/LayoutPart.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/ContainerLayoutObject.h"
#include "engine/layout/paste/PaddingRetriever.h"
#include "engine/layout/paste/PasteStyleStrategy.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ObjectStyle.h"

namespace Zelto {

using namespace TFStyle;

namespace {

using StateList = PasteStyleStrategy::StateList;

// Decides both which padding is cleared from a copy and what HasPadding reports, so the two agree.
bool KindHasPadding(const ObjectType& type) {
    return !type.HasBaseType(kPart) && !type.HasBaseType(kShape) && type != kWebViewer && type != kPortal &&
           type != kLayoutBackground;
}

bool KindHasCorners(const ObjectType& type) {
    return !type.HasBaseType(kPart) && type != kShapeOval && type != kLayoutBackground && type != kLine;
}

}  // namespace

// Copying

void CopiedObjectStyle::Copy(const ObjectStyle& style, const DBFileUser& file, const State* state) {
    // Goes first, since it clears everything and sets the source type that the clearing of
    // properties below depends on.
    CopyOrigin(style, file, state);
    mMergedStyles = style.GetMergedStyle(true, state);
    mLocalStyles = style;
    // The merged styles must be filled by now, because they supply the states to clear for the
    // local styles too.
    ClearNotApplicableProperties(mMergedStyles, state);
    ClearNotApplicableProperties(mLocalStyles, state);
    WriteCSS(file);
}

void CopiedObjectStyle::Copy(const LayoutObject& object, const DBFileUser& file, const State* state) {
    Copy(object.GetStyle(), file, state);
    if (*mSourceType != kTabPanel || !object.GetParent()) return;
    CopyTabText(object.GetParent()->GetStyle());
    // The CSS written by the call above lacks the control's text look, so it is written again.
    WriteCSS(file);
}

void CopiedObjectStyle::Copy(const LayoutPart& part, const DBFileUser& file, const State* state, bool fromAlternate) {
    CopyOrigin(part.GetStyle(), file, state);
    mFromAlternate = fromAlternate;
    // Any type derived from the body part is reduced to one of these two, so that the source type
    // tells the main style from the alternate one.
    if (mSourceType->HasBaseType(kBodyPart)) mSourceType = fromAlternate ? &kBodyPartAlt : &kBodyPart;

    const ObjectStyle& style = fromAlternate ? part.GetAltStyle() : part.GetStyle();
    mMergedStyles = style.GetMergedStyle(true, fromAlternate ? nullptr : state);
    mLocalStyles = style;
    // When a single state of the main style is copied, the alternate CSS stays empty.
    if (fromAlternate || (!state && part.GetType() == PartType::kBody)) {
        const BaseStyle alternate = part.GetAltStyle().GetMergedStyle(true);
        mAlternateCSS = alternate.ConvertAndExtractState(kNormal, kNormal).SerializeToCSS(&file);
    }
    ClearNotApplicableProperties(mMergedStyles, state);
    WriteCSS(file);
}

void CopiedObjectStyle::Copy(const BaseStyle& style, const DBFileUser& file) {
    // The style may be one of this copy's own.
    const BaseStyle kept = style;
    // Leaves the source type null, so no padding or corners are removed here, and the padding
    // getters return the default length.
    Clear();
    mMergedStyles = kept;
    WriteCSS(file);
}

void CopiedObjectStyle::CopyOrigin(const ObjectStyle& style, const DBFileUser& file, const State* state) {
    Clear();
    mSourceType = &style.GetObjectType();
    mFromState = state;
    if (style.HasCustomStyleNames()) {
        mLayoutStyleInternalName = style.GetCustomStyleName();
        // Stays empty when the style has no layout to look the name up in; HasLayoutStyleName is
        // then false although the internal name is set.
        mLayoutStyleName = ExtractDisplayName(mLayoutStyleInternalName, style);
    }
    mFileId = file.GetFileID();
    if (style.GetLayout()) mLayoutKey = style.GetLayout()->GetKey();
}

void CopiedObjectStyle::CopyTabText(const ObjectStyle& control) {
    // Alignment is taken from the normal state alone, whichever state was copied.
    mMergedStyles.SetValueBase(kSelf, kNormal, kTextAlign, control.GetValueBase(kSelf, kNormal, kTextAlign));
    // A copy of one state still takes the normal state along. If that one state is normal, it is
    // handled twice with the same result.
    const StateList states =
        mFromState ? StateList{&kNormal, mFromState} : StateList{&kNormal, &kHover, &kFocus, &kChecked, &kCheckedFocus};
    for (const State* state : states) {
        for (const Property* property : PasteStyleStrategy::GetTextLookProperties()) {
            mMergedStyles.SetValueBase(kSelf, *state, *property, control.GetValueBase(kSelf, *state, *property));
        }
    }
}

void CopiedObjectStyle::WriteCSS(const DBFileUser& file) {
    mCSS = mMergedStyles.SerializeToCSS(&file);
    mLocalCSS = mLocalStyles.SerializeToCSS(&file);
    // Set nowhere else, so HasContent is true only after a copy has run to its end.
    mHasContent = true;
}

unistring CopiedObjectStyle::ExtractDisplayName(const unistring& internalName, const ObjectStyle& style) {
    const TFLayout* layout = style.GetLayout();
    return layout ? layout->GetMetadataValue(ThemeMetadata::kNamedStyles, internalName) : unistring();
}

StateList CopiedObjectStyle::GetLocalStates(const BaseStyle& style) {
    return PasteStyleStrategy::GetLocalStates(style);
}

void CopiedObjectStyle::ClearNotApplicableProperties(BaseStyle& style, const State* state) const {
    if (!mSourceType) return;
    // The states come from the merged styles, whichever style is being cleared. A given state
    // limits the clearing to itself.
    const StateList states = state ? StateList{state} : GetLocalStates(mMergedStyles);
    if (!KindHasPadding(*mSourceType)) PasteStyleStrategy::ClearPadding(style, kInnerBorder, states);
    if (!KindHasCorners(*mSourceType)) PasteStyleStrategy::ClearBorderRadius(style, kSelf, states);
}

// Padding

bool CopiedObjectStyle::HasPadding() const { return mSourceType && KindHasPadding(*mSourceType); }

Length CopiedObjectStyle::GetPaddingTop(const State* state) const {
    // Read from the merged styles, so padding that the source only inherited counts as well.
    return mSourceType ? PaddingRetriever(*mSourceType, mMergedStyles).GetTop(state) : kDefaultLength;
}

Length CopiedObjectStyle::GetPaddingRight(const State* state) const {
    return mSourceType ? PaddingRetriever(*mSourceType, mMergedStyles).GetRight(state) : kDefaultLength;
}

Length CopiedObjectStyle::GetPaddingBottom(const State* state) const {
    return mSourceType ? PaddingRetriever(*mSourceType, mMergedStyles).GetBottom(state) : kDefaultLength;
}

Length CopiedObjectStyle::GetPaddingLeft(const State* state) const {
    return mSourceType ? PaddingRetriever(*mSourceType, mMergedStyles).GetLeft(state) : kDefaultLength;
}

// Targets

bool CopiedObjectStyle::CompatibleWithType(const ObjectType* type) const {
    if (!type || !mSourceType) return false;
    const ObjectType& family = *mSourceType->GetStylableType();
    // An identical type is enough, except among button bar segments, which are refused even then.
    if (*type == *mSourceType) return family != kButtonBarSegment;
    // Different types match only if they share one of these four stylable types. Two that share
    // kShape do; two that share some other one do not.
    return family == *type->GetStylableType() &&
           (family == kShape || family == kFieldEditBox || family == kTextBox || family == kPart);
}

bool CopiedObjectStyle::WithinSameLayout(std::uint32_t fileId, const HBAbstractKey& layoutKey) const {
    // A layout key is compared only together with its file, since it says nothing about the
    // layouts of another file.
    return fileId == mFileId && layoutKey == mLayoutKey;
}

bool CopiedObjectStyle::IsInSameLayout(const ObjectStyle& style, const DBFileUser& file) const {
    // A style without a layout is in no common layout with anything, even if the source had none
    // either.
    return style.GetLayout() && WithinSameLayout(file.GetFileID(), style.GetLayout()->GetKey());
}

bool CopiedObjectStyle::IsInSameLayout(const LayoutObject& object, const DBFileUser& file) const {
    return IsInSameLayout(object.GetStyle(), file);
}

bool CopiedObjectStyle::IsInSameLayout(const LayoutPart& part, const DBFileUser& file) const {
    return IsInSameLayout(part.GetStyle(), file);
}

}  // namespace Zelto
