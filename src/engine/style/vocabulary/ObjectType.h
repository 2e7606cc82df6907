#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/style/vocabulary/SubObjectTypes.h"
#include "engine/style/vocabulary/Term.h"

namespace Zelto {
class unistring;
}

namespace TFStyle {

/// The kind of a styled item: a kind of layout object or part, or a layout-wide area. The types form a tree. Their ids
/// are stored, and have nothing to do with the type codes of layout objects.
class ObjectType : public Term<ObjectType> {
public:
    static const std::uint64_t kDefaultLocalizedStrId;

    ObjectType(int id, std::string name, const ObjectType* parent = nullptr, const ObjectType* stylableType = nullptr,
               std::uint64_t localizedStrId = kDefaultLocalizedStrId, std::string xwpName = {});

    /// Null at a root of the tree.
    const ObjectType* GetParent() const { return m_parent; }

    /// The type whose styles this one uses, which is often itself. Never null.
    const ObjectType* GetStylableType() const { return m_stylableType ? m_stylableType : this; }

    /// Whether this type or one of its ancestors has the id of `base`.
    bool HasBaseType(const ObjectType& base) const;

    /// The class name in the browser client's CSS; the lookup answers an empty text for an unknown id.
    std::string GetXWPName() const;
    static std::string LookupXWPName(int id);

    /// The name shown to users: that of the type whose styles this one uses.
    Zelto::unistring GetDisplayName() const;

    const SubObjectTypes& GetSubObjectTypes() const { return m_subObjectTypes; }

    /// The numbered form of one of the two sub-summary types for a level from 1 to 16; else `type`. Never null.
    static const ObjectType* GetObjectTypeByLevel(const ObjectType& type, int level);

private:
    const ObjectType* m_parent;
    const ObjectType* m_stylableType;
    std::string m_xwpName;
    std::uint64_t m_localizedStrId;
    SubObjectTypes m_subObjectTypes;
};

extern template class Term<ObjectType>;

/// Hashes a path of object type ids, from the outermost enclosing type to the styled one.
struct ObjectIDSelectorHasher {
    std::size_t operator()(const std::vector<int>& path) const;
};

extern const ObjectType kUnknown;
extern const ObjectType kLayoutObject;
extern const ObjectType kCurrentRecord;
extern const ObjectType kActiveRecord;
extern const ObjectType kLayoutBackground;
extern const ObjectType kLayoutBox;
extern const ObjectType kPart;
extern const ObjectType kTitleHeaderPart;
extern const ObjectType kHeaderPart;
extern const ObjectType kLeadingGrandSummaryPart;
extern const ObjectType kBodyPart;
extern const ObjectType kBodyPartAlt;
extern const ObjectType kTrailingGrandSummaryPart;
extern const ObjectType kFooterPart;
extern const ObjectType kTitleFooterPart;
extern const ObjectType kTopNavPart;
extern const ObjectType kBottomNavPart;
extern const ObjectType kLine;
extern const ObjectType kShapeRectangle;
extern const ObjectType kShapeRoundedRectangle;
extern const ObjectType kShapeOval;
extern const ObjectType kShape;
extern const ObjectType kField;
extern const ObjectType kFieldEditBox;
extern const ObjectType kFieldDropDownList;
extern const ObjectType kFieldPopUpMenu;
extern const ObjectType kFieldCheckboxSet;
extern const ObjectType kFieldRadioButtonSet;
extern const ObjectType kFieldDropDownCalendar;
extern const ObjectType kFieldContainer;
extern const ObjectType kFieldTextArea;
extern const ObjectType kTextBox;
extern const ObjectType kLabel;
extern const ObjectType kTextObject;
extern const ObjectType kButtonBar;
extern const ObjectType kButtonBarSegment;
extern const ObjectType kButton;
extern const ObjectType kTabControl;
extern const ObjectType kTabPanel;
extern const ObjectType kPortal;
extern const ObjectType kGraphics;
extern const ObjectType kChart;
extern const ObjectType kWebViewer;
extern const ObjectType kGroup;
extern const ObjectType kPopover;
extern const ObjectType kScrollbar;
extern const ObjectType kDotControl;
extern const ObjectType kDotPanel;
extern const ObjectType kListViewFiller;
extern const ObjectType kFieldSecureText;

extern const ObjectType kLeadingSubSummaryPart, kLeadingSubSummaryPart1, kLeadingSubSummaryPart2,
    kLeadingSubSummaryPart3, kLeadingSubSummaryPart4, kLeadingSubSummaryPart5, kLeadingSubSummaryPart6,
    kLeadingSubSummaryPart7, kLeadingSubSummaryPart8, kLeadingSubSummaryPart9, kLeadingSubSummaryPart10,
    kLeadingSubSummaryPart11, kLeadingSubSummaryPart12, kLeadingSubSummaryPart13, kLeadingSubSummaryPart14,
    kLeadingSubSummaryPart15, kLeadingSubSummaryPart16;

extern const ObjectType kTrailingSubSummaryPart, kTrailingSubSummaryPart1, kTrailingSubSummaryPart2,
    kTrailingSubSummaryPart3, kTrailingSubSummaryPart4, kTrailingSubSummaryPart5, kTrailingSubSummaryPart6,
    kTrailingSubSummaryPart7, kTrailingSubSummaryPart8, kTrailingSubSummaryPart9, kTrailingSubSummaryPart10,
    kTrailingSubSummaryPart11, kTrailingSubSummaryPart12, kTrailingSubSummaryPart13, kTrailingSubSummaryPart14,
    kTrailingSubSummaryPart15, kTrailingSubSummaryPart16;

}  // namespace TFStyle
