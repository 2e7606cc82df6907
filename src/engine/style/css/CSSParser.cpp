/*
 * Turns theme CSS text into values set on styles. parseCSS yields selector chains with their
 * declarations; a chain is copied, checked and completed to a fixed shape of ancestors, primary
 * selector and component selector before anything uses it. The theme route looks up a target style
 * for a chain that passes, while the single-style route sends such chains to the style it was
 * given. Shorthands are expanded into longhands through a table of functions, and values are set
 * in ParseProperty alone. What one step learns about a chain reaches the next through the
 * Selectors vector.
 */
#include "engine/style/css/CSSParser.h"

#include <algorithm>
#include <array>

#include "datacore/resource/DBLogger.h"
#include "engine/style/css/CSSSyntax.h"
#include "engine/style/store/ThemeDef.h"
#include "engine/style/values/CSSText.h"
#include "strings/style.h"

namespace Zelto {

using TFStyle::Component;
using TFStyle::ObjectType;
using TFStyle::Property;
using TFStyle::SplitCSS;
using TFStyle::State;

namespace {

/// Stands for the object type in the CSS of a single style.
constexpr std::string_view kSelfType = "self";

using Longhands = std::vector<std::pair<std::string, std::string>>;

/// One to four values spread clockwise over four sides or corners; any other number leaves them empty.
std::array<std::string, 4> SpreadClockwise(std::string_view value) {
    const std::vector<std::string_view> parts = SplitCSS(value);
    // Five or more values fill nothing, yet the caller still gets four entries, each an empty
    // string.
    if (parts.size() > 4) return {};
    std::array<std::string, 4> spread;
    for (std::size_t i = 0; i < spread.size(); ++i) {
        // A missing value copies the one two places back, which is the opposite side, and a
        // missing second value copies the first. With "1pt 2pt", index 2 takes 1pt from index 0
        // and index 3 takes 2pt from index 1. The loop must run upwards, because index 3 may read
        // an index 1 that was itself just filled in.
        spread[i] = i < parts.size() ? parts[i] : spread[i < 2 ? 0 : i - 2];
    }
    return spread;
}

/// "padding" gives "padding-top", and "border-color" gives "border-top-color".
Longhands ExpandSides(std::string_view name, std::string_view value) {
    // A name without a hyphen gives npos, which min turns into the length, so that insert appends.
    // "border-color" has its hyphen at 6 and becomes "border" + "-top" + "-color".
    const std::size_t hyphen = std::min(name.find('-'), name.size());
    const auto longhand = [&](std::string_view side) { return std::string(name).insert(hyphen, side); };
    const auto [top, right, bottom, left] = SpreadClockwise(value);
    return {
        {longhand("-top"), top}, {longhand("-bottom"), bottom}, {longhand("-left"), left}, {longhand("-right"), right}};
}

Longhands ExpandRadius(std::string_view, std::string_view value) {
    const std::vector<std::string_view> groups = SplitCSS(value, "/");
    const auto horizontal = SpreadClockwise(groups[0]);
    const auto vertical = groups.size() == 2 ? SpreadClockwise(groups[1]) : horizontal;
    // Joins the two radii of one corner, so "4pt/2pt" gives "4pt 2pt" for each. Corners count
    // clockwise from the top left, which is why bottom left is 3 and bottom right is 2.
    const auto radii = [&](int corner) { return horizontal[corner] + ' ' + vertical[corner]; };
    return {{"border-top-left-radius", radii(0)},
            {"border-top-right-radius", radii(1)},
            {"border-bottom-left-radius", radii(3)},
            {"border-bottom-right-radius", radii(2)}};
}

Longhands ExpandOverflow(std::string_view, std::string_view value) {
    std::vector<std::string_view> parts = SplitCSS(value);
    // One value serves both axes, as front and back are then the same part. Three or more are
    // replaced by a single empty part.
    if (parts.size() > 2) parts = {""};
    return {{"overflow-x", std::string(parts.front())}, {"overflow-y", std::string(parts.back())}};
}

Longhands ExpandWritingMode(std::string_view, std::string_view value) {
    static constexpr struct {
        std::string_view mode;
        const char* direction;
        const char* progression;
    } kModes[] = {{"lr-tb", "ltr", "tb"}, {"rl-tb", "rtl", "tb"}, {"tb-rl", "ltr", "rl"}, {"tb-lr", "rtl", "lr"}};

    for (const auto& [mode, direction, progression] : kModes) {
        if (value == mode) return {{"direction", direction}, {"block-progression", progression}};
    }
    return {};
}

struct Shorthand {
    std::string_view name;
    // Gets the shorthand's own name as well, because ExpandSides serves several names and builds
    // its longhands from the one it is given.
    Longhands (*expand)(std::string_view name, std::string_view value);
};

constexpr Shorthand kShorthands[] = {
    {"padding", ExpandSides},      {"margin", ExpandSides},
    {"border-color", ExpandSides}, {"border-style", ExpandSides},
    {"border-width", ExpandSides}, {"border-radius", ExpandRadius},
    {"overflow", ExpandOverflow},  {"writing-mode", ExpandWritingMode},
};

const Shorthand* FindShorthand(std::string_view name) {
    const Shorthand* found = std::ranges::find(kShorthands, name, &Shorthand::name);
    return found == std::end(kShorthands) ? nullptr : found;
}

// Needs the validated shape, which has at least two selectors; with a single one the index would
// wrap round.
const Selector& PrimaryOf(const std::vector<Selector>& validated) { return validated[validated.size() - 2]; }

bool IsBareType(const Selector& selector) {
    // Comparing with a selector that has only the type rules out an id, class or state: "portal"
    // can pass, "portal:hover" cannot.
    return ObjectType::LookupInstance(selector.objectType) && selector == Selector{selector.objectType};
}

/// The style of the theme that a rule fills; null when its path holds a name that is no type.
BaseStyle* FindTarget(ThemeDef& theme, const std::vector<Selector>& validated) {
    if (const Selector& primary = PrimaryOf(validated); !primary.className.empty()) {
        // Validation ran with SelfType::kRejected, so the type is known and its lookup can be
        // dereferenced. Only name and type are passed on; enclosing types play no part for a named
        // style.
        return theme.CustomStyle(unistring(primary.className), *ObjectType::LookupInstance(primary.objectType));
    }
    ObjectTypePath path;
    for (const Selector& selector : validated) {
        // Skips the component selector, which has no type once validated.
        if (selector.objectType.empty()) continue;
        const ObjectType* type = ObjectType::LookupInstance(selector.objectType);
        // In a chain of two, such as "portal edit_box", the ancestor is looked up here for the
        // first time.
        if (!type) return nullptr;
        path.push_back(type->GetId());
    }
    return theme.Style(path);
}

void Log(DBLogger* logger, ResourceId message, const std::vector<unistring>& texts = {unistring()}) {
    if (logger) logger->LogMessageEntry(message, 0, texts);
}

}  // namespace

void CSSParser::PopulateThemeFromCSS(ThemeDef& theme, std::string_view css) const {
    Log(GetLogger(), StringId::kCSSReadingStarted);
    for (const CSSSelectorList& entry : parseCSS(css)) {
        Selectors selectors;
        // True means rejected, so an unusable chain is passed over and the next one is still read.
        if (ParseAndValidateSelectors(entry, selectors, SelfType::kRejected)) continue;
        if (BaseStyle* target = FindTarget(theme, selectors)) PopulateIStyle(entry, selectors, *target);
    }
}

void CSSParser::PopulateIStyleFromCSS(IStyle& style, std::string_view css) const {
    Log(GetLogger(), StringId::kCSSReadingStarted);
    for (const CSSSelectorList& entry : parseCSS(css)) {
        Selectors selectors;
        if (!ParseAndValidateSelectors(entry, selectors, SelfType::kAllowed)) PopulateIStyle(entry, selectors, style);
    }
}

const ObjectType* CSSParser::GetObjectTypeFromCSS(std::string_view css) const {
    const std::vector<CSSSelectorList> entries = parseCSS(css);
    if (entries.empty()) return nullptr;

    // Validation only fills in the defaults here, so what it finds is not logged.
    const CSSParser silent(GetFile(), GetImageMemoryManager(), nullptr, {});
    Selectors selectors;
    // The result can be ignored because the chain is copied before any check, so front() exists
    // even after a rejection. A lone ".Name" has by then been given the type name of kUnknown, and
    // that is what gets looked up.
    silent.ParseAndValidateSelectors(entries.front(), selectors, SelfType::kAllowed);
    return ObjectType::LookupInstance(selectors.front().objectType);
}

std::string CSSParser::IStyleToString(const IStyle& style) const { return style.SerializeToCSS(&GetFile()); }

bool CSSParser::IsShortHand(std::string_view property) { return FindShorthand(property) != nullptr; }

bool CSSParser::ParseAndValidateSelectors(const CSSSelectorList& entry, Selectors& selectors, SelfType self) const {
    selectors = entry.selectors;
    if (selectors.size() > 2) {
        // A class in the last selector marks a component, so the primary selector is then the one
        // before it. In "portal portal edit_box .inner_border" the two portals must be bare types,
        // and edit_box is left to the later checks.
        const auto primary = selectors.end() - (selectors.back().className.empty() ? 1 : 2);
        if (!std::all_of(selectors.begin(), primary, IsBareType)) {
            Log(GetLogger(), StringId::kCSSUnknownObjectType, {SelectorToString(selectors)});
            return true;
        }
    }
    return ValidateStandardSelectors(selectors, self);
}

bool CSSParser::ValidateStandardSelectors(Selectors& selectors, SelfType self) const {
    if (selectors.size() == 1 || selectors.back().className.empty()) {
        if (ValidatePrimarySelector(selectors.back(), selectors, self)) return true;
        // Must follow the primary check, which holds a reference into this vector that push_back
        // could invalidate.
        selectors.push_back({.className = TFStyle::kSelf.GetName()});
        return false;
    }

    bool rejected = ValidatePrimarySelector(selectors[selectors.size() - 2], selectors, self);
    const auto reject = [&](ResourceId message) {
        Log(GetLogger(), message, {SelectorToString(selectors)});
        rejected = true;
    };
    const Selector& component = selectors.back();
    // A component has a class and nothing else. Both tests run, so one chain can log two messages.
    if (component != Selector{.className = component.className}) reject(StringId::kCSSMalformedComponent);
    if (!Component::LookupInstance(component.className)) reject(StringId::kCSSUnknownComponent);
    return rejected;
}

bool CSSParser::ValidatePrimarySelector(Selector& primary, const Selectors& selectors, SelfType self) const {
    bool rejected = false;
    const auto reject = [&](ResourceId message) {
        Log(GetLogger(), message, {SelectorToString(selectors)});
        rejected = true;
    };

    if (primary.objectType.empty() && primary.className.empty()) {
        reject(StringId::kCSSNoTypeOrName);
    } else {
        // Writes into the chain itself, as primary is one of its elements. The lookups below, the
        // messages and ParseProperty therefore see the defaults.
        if (primary.objectType.empty()) primary.setObjectType(TFStyle::kUnknown.GetName());
        if (primary.state.empty()) primary.setState(TFStyle::kNormal.GetName());
    }
    const bool isSelf = self == SelfType::kAllowed && primary.objectType == kSelfType;
    // "self" is excused from the type lookup only; its state is still checked.
    if (!isSelf && !ObjectType::LookupInstance(primary.objectType)) reject(StringId::kCSSUnknownObjectType);
    if (!State::LookupInstance(primary.state)) reject(StringId::kCSSUnknownState);
    return rejected;
}

unistring CSSParser::SelectorToString(const Selectors& selectors) {
    return unistring(TFStyle::JoinCSS(selectors, " ", [](const Selector& selector) { return selector.ToString(); }));
}

void CSSParser::PopulateIStyle(const CSSSelectorList& entry, const Selectors& selectors, IStyle& style) const {
    for (const CSSDeclaration& declaration : *entry.declarations) {
        if (IsShortHand(declaration.property)) {
            ParseShorthandProperty(declaration.property, declaration.value, style, selectors);
        } else {
            ParseProperty(declaration.property, declaration.value, style, selectors);
        }
    }
}

void CSSParser::ParseShorthandProperty(std::string_view name, std::string_view value, IStyle& style,
                                       const Selectors& selectors) const {
    // The caller must have tested the name with IsShortHand, since FindShorthand's null is not
    // checked here. Longhands are parsed one by one, so a side that cannot be read leaves the
    // others in force.
    for (const auto& [longhand, text] : FindShorthand(name)->expand(name, value)) {
        ParseProperty(longhand, text, style, selectors);
    }
}

void CSSParser::ParseProperty(std::string_view name, std::string_view value, IStyle& style,
                              const Selectors& selectors) const {
    const Component* component = Component::LookupInstance(selectors.back().className);
    // The state comes from the primary selector and the component from the last: "edit_box:hover
    // .inner_border" sets the value of inner_border for hover.
    const State* state = State::LookupInstance(PrimaryOf(selectors).state);
    const Property* property = Property::LookupInstance(name);
    if (!component || !state || !property) {
        Log(GetLogger(), StringId::kCSSUnknownProperty, {unistring(name), SelectorToString(selectors)});
        return;
    }

    PropertyValue read;
    property->DeserializeFromCSS(value, *this, read);
    // An empty result stands for a value that could not be read. Returning before SetValueBase
    // leaves the style as it was.
    if (read.IsEmpty()) {
        Log(GetLogger(), StringId::kCSSInvalidValue, {unistring(value), unistring(name), SelectorToString(selectors)});
        return;
    }
    style.SetValueBase(*component, *state, *property, read);
}

}  // namespace Zelto
