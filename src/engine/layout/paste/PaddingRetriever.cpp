/*
 * Finds the padding of a style by mapping the object's type to four component and property pairs,
 * one for each side. The constructor picks the table once, and the four getters pass their side's
 * entry to Read. The tables are function statics, so the reference held in mPlaces stays valid for
 * as long as the retriever can be used.
 */
#include "engine/layout/paste/PaddingRetriever.h"

#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/IStyle.h"
#include "engine/style/vocabulary/ObjectType.h"

namespace Zelto {

using namespace TFStyle;

// Holds references, so what it names must outlive the table.
struct PaddingRetriever::Place {
    const Component& component;
    const LengthProperty& property;
};

struct PaddingRetriever::Places {
    Place top;
    Place right;
    Place bottom;
    Place left;
    // The state read when the caller gives none; a table overrides it by adding a fifth
    // initializer, as the one for tabs does.
    const State& defaultState = kNormal;
};

const PaddingRetriever::Places& PaddingRetriever::FindPlaces(const ObjectType& type) {
    static const Places kOfObjects{{kInnerBorder, kPaddingTop},
                                   {kInnerBorder, kPaddingRight},
                                   {kInnerBorder, kPaddingBottom},
                                   {kInnerBorder, kPaddingLeft}};
    static const Places kOfFields{
        {kText, kMarginTop}, {kText, kMarginRight}, {kText, kMarginBottom}, {kText, kMarginLeft}};
    static const Places kOfTabs{{kTabInnerBorder, kPaddingTop},
                                {kTabInnerBorder, kPaddingRight},
                                {kTabInnerBorder, kPaddingBottom},
                                {kTabInnerBorder, kPaddingLeft},
                                kChecked};
    // The sides need not share a component: the top of a popover is read from kText, the rest from
    // kContents.
    static const Places kOfPopovers{{kText, kTop}, {kContents, kRight}, {kContents, kBottom}, {kContents, kLeft}};
    static const Places kOfSlides{{kContents, kTop}, {kContents, kRight}, {kDotContainer, kBottom}, {kContents, kLeft}};

    // Exact types are tested before the field base type. A kFieldContainer is excluded from the
    // fields and so falls through to the kInnerBorder padding of ordinary objects.
    if (type == kDotControl) return kOfSlides;
    if (type == kPopover) return kOfPopovers;
    if (type == kTabPanel) return kOfTabs;
    return type.HasBaseType(kField) && type != kFieldContainer ? kOfFields : kOfObjects;
}

PaddingRetriever::PaddingRetriever(const ObjectType& type, const IStyle& style)
    : mPlaces(FindPlaces(type)), mStyle(style) {}

Length PaddingRetriever::GetTop(const State* state) const { return Read(mPlaces.top, state); }

Length PaddingRetriever::GetRight(const State* state) const { return Read(mPlaces.right, state); }

Length PaddingRetriever::GetBottom(const State* state) const { return Read(mPlaces.bottom, state); }

Length PaddingRetriever::GetLeft(const State* state) const { return Read(mPlaces.left, state); }

// For a tab panel, GetLeft(nullptr) reads kPaddingLeft of kTabInnerBorder in kChecked; for a field
// it reads kMarginLeft of kText in kNormal.
Length PaddingRetriever::Read(const Place& place, const State* state) const {
    return mStyle.GetValue(place.component, state ? *state : mPlaces.defaultState, place.property);
}

}  // namespace Zelto
