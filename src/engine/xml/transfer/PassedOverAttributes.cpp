#include "engine/xml/transfer/PassedOverAttributes.h"

#include <algorithm>
#include <string_view>

namespace Zelto {

namespace {

/// Where an attribute that the readers pass over stands.
enum class On {
    kAny,        ///< any element
    kRoot,       ///< a document's root, whatever its name
    kReference,  ///< a reference to a member, whose name ends in "Reference"
    kElement,    ///< elements of the name given
    kLabelled,   ///< an element whose "value" attribute carries a number, which this one names for people
    kUnder,      ///< elements of the name given whose parent has the name given second
};

struct PassedOver {
    On on;
    std::u16string_view attribute;
    std::u16string_view element = {};
    std::u16string_view parent = {};
};

constexpr std::u16string_view kReferenceSuffix = u"Reference";
constexpr std::u16string_view kValueAttribute = u"value";

constexpr PassedOver kPassedOver[] = {
    // A list's count of its members, which the readers count for themselves, and the id that a member or a reference
    // had in the file that wrote it, where the member is found by its name or its UUID.
    {On::kAny, u"membercount"},
    {On::kAny, u"id"},
    // The header: where, when and by what the document was written, and how; the reader of each kind of document
    // asks for what it needs of it.
    {On::kRoot, u"version"},
    {On::kRoot, u"Source"},
    {On::kRoot, u"File"},
    {On::kRoot, u"UUID"},
    {On::kRoot, u"locale"},
    {On::kRoot, u"timestamp"},
    {On::kRoot, u"Has_DDR_INFO"},
    {On::kRoot, u"binary_under_lo"},
    {On::kRoot, u"split_catalogs"},
    // A reference finds its member by the first of its id, name and UUID that names one; the others say it again.
    {On::kReference, u"name"},
    {On::kReference, u"UUID"},
    {On::kElement, u"Base", u"LayoutThemeReference"},
    // Who gave a member its UUID, and when: the member's own account of its history.
    {On::kElement, u"timestamp", u"UUID"},
    {On::kElement, u"accountName", u"UUID"},
    {On::kElement, u"userName", u"UUID"},
    // Digests, positions and names of what a number beside them carries, for the reader of the document.
    {On::kLabelled, u"name"},
    {On::kElement, u"type", u"Save"},
    // The title that an older Insert File asks for when its own is not set, which the lack of a formula tells.
    {On::kElement, u"name", u"Title"},
    // The name of an external object's kind, which its type carries, and the word of a part's type, which its kind
    // carries (or a sub-summary's name, which its break field makes).
    {On::kElement, u"name", u"External"},
    {On::kElement, u"name", u"Part"},
    {On::kElement, u"name", u"Definition"},
    // The kind of a popover button's popover, which can be nothing else.
    {On::kUnder, u"kind", u"LayoutObject", u"PopoverButton"},
    {On::kElement, u"hash", u"LayoutObject"},
    {On::kElement, u"type", u"LayoutObject"},
    {On::kElement, u"hash", u"Step"},
    {On::kElement, u"index", u"Step"},
    {On::kElement, u"name", u"Step"},
    {On::kElement, u"hash", u"CustomMenuItem"},
    {On::kElement, u"index", u"CustomMenuItem"},
    {On::kElement, u"action", u"ScriptTrigger"},
    {On::kElement, u"type", u"Part"},
    {On::kElement, u"type", u"Definition"},
    {On::kElement, u"type", u"TableOccurrence"},
    {On::kElement, u"type", u"LeftTable"},
    {On::kElement, u"type", u"RightTable"},
    {On::kElement, u"type", u"LocalCSS"},
    {On::kElement, u"displayName", u"LocalCSS"},
    {On::kElement, u"type", u"Boolean"},
    // A switch that the step's flags carry as well, which an older step reader asks for only under its old place.
    {On::kElement, u"value", u"Boolean"},
    {On::kElement, u"datatype", u"Calculation"},
    {On::kElement, u"position", u"Calculation"},
    {On::kElement, u"table", u"Calculation"},
    {On::kElement, u"name", u"List"},
    {On::kElement, u"name", u"Animation"},
    {On::kElement, u"name", u"Orientation"},
    {On::kElement, u"name", u"CharacterSet"},
    {On::kElement, u"name", u"action"},
    {On::kElement, u"name", u"Options"},
    {On::kElement, u"type", u"Options"},
    {On::kElement, u"type", u"Select"},
    {On::kElement, u"type", u"Target"},
    {On::kElement, u"name", u"Style"},
    {On::kElement, u"name", u"Boolean"},
    {On::kElement, u"name", u"Encoding"},
    {On::kElement, u"idString", u"Send"},
    {On::kElement, u"classString", u"Send"},
    {On::kElement, u"index", u"External"},
    {On::kElement, u"selectAll", u"External"},
    // A script's flags, which the element's text carries, and the access that the writer's account had to it; a script
    // folder, its end and a separator say so again beside the flags of their options.
    {On::kElement, u"isFolder", u"Script"},
    {On::kElement, u"isSeparatorItem", u"Script"},
    {On::kElement, u"hidden", u"Options"},
    {On::kElement, u"access", u"Options"},
    // A built-in privilege set, which its name tells.
    {On::kElement, u"default", u"access"},
    // The table of a step that names it by its id as well.
    {On::kElement, u"name", u"Table"},
    // An import's field map names each of its entries for people and numbers them, as their order does.
    {On::kElement, u"name", u"Map"},
    {On::kElement, u"index", u"Map"},
    // What a patch's replaced member held in the earlier save, which apply compares with the file's member.
    {On::kElement, u"earlier", u"replace"},
    // A table-view column names its field object by the UUID of its field reference.
    {On::kElement, u"name", u"TableViewLayoutObject"},
};

bool Applies(const PassedOver& entry, const TF_XML_Result& element) {
    switch (entry.on) {
        case On::kAny: return true;
        case On::kRoot: return element.parent == nullptr;
        case On::kReference: return element.name.CaseInsensitiveEndsWith(kReferenceSuffix);
        case On::kElement: return element.name.CaseInsensitiveEqual(entry.element);
        case On::kUnder:
            return element.name.CaseInsensitiveEqual(entry.element) && element.parent &&
                   element.parent->name.CaseInsensitiveEqual(entry.parent);
        case On::kLabelled:
            for (const TF_XML_Result* each = element.firstAttribute; each; each = each->next) {
                if (each->name.CaseInsensitiveEqual(kValueAttribute)) return true;
            }
            return false;
    }
    return false;
}

}  // namespace

bool IsPassedOverAttribute(const TF_XML_Result& element, const TF_XML_Result& attribute) {
    return std::ranges::any_of(kPassedOver, [&](const PassedOver& entry) {
        return attribute.name.CaseInsensitiveEqual(entry.attribute) && Applies(entry, element);
    });
}

const TF_XML_Results::AttributeFilter kPassedOverAttributes = IsPassedOverAttribute;

}  // namespace Zelto
