#pragma once

#include <string>

#include "engine/style/vocabulary/Term.h"

namespace TFStyle {

/// A stylable part of a styled item: the item itself, its text, its icon, a portal row and so on.
class Component : public Term<Component> {
public:
    Component(int id, std::string name, std::string defaultTFWCName = {});

    /// The class name in the browser client, for most the CSS name; the lookup answers an empty text for an unknown id.
    const std::string& GetDefaultTFWCName() const;
    static std::string LookupDefaultTFWCName(int id);

private:
    std::string m_defaultTFWCName;
};

extern template class Term<Component>;

extern const Component kSelf;
extern const Component kInnerBorder;
extern const Component kText;
extern const Component kIcon;
extern const Component kBaseline;
extern const Component kRepeatBorder;
extern const Component kOptionItem;
extern const Component kContents;
extern const Component kTab;
extern const Component kTabInnerBorder;
extern const Component kPortalRow;
extern const Component kAltPortalRow;
extern const Component kStatusBar;
extern const Component kProgressBar;
extern const Component kProgressBarCompleted;
extern const Component kPanel;
extern const Component kPanelInnerBorder;
extern const Component kScrollbarTopButton;
extern const Component kScrollbarBottomButton;
extern const Component kScrollbarTrack;
extern const Component kScrollbarThumb;
extern const Component kTabHeader;
extern const Component kUnscrollableContents;
extern const Component kDot;
extern const Component kDotContainer;
extern const Component kActivePortalRow;
extern const Component kButtonBarDividers;

}  // namespace TFStyle
