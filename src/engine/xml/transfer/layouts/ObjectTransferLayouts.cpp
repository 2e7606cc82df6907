/*
 * Writes a layout to its XML element and reads one back, leaving parts, table view and styles
 * partly to methods it calls. Writing goes from styles and triggers through the options to the
 * parts, and stops early for a folder. Reading obtains a layout to fill, reads and commits it,
 * then opens it once more for the table view. mObjectStore is set for the length of such a pass
 * and cleared after it. Layout references that have to wait are queued until Replay_ProcessList,
 * which needs the queued documents and catalogs to be still alive.
 */
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

#include <charconv>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "basekit/text/DotStringsManager.h"
#include "basekit/text/Unicode.h"
#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/library/DBLibraryMember.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/ContainerLayoutObject.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/interfaces/ObjectInterfaces.h"
#include "engine/layout/triggers/ScriptTrigger.h"
#include "engine/script/ScriptStep.h"
#include "engine/session/TFFileUser.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ThemeDef.h"
#include "engine/theme/ImageMemoryManager.h"
#include "engine/theme/ThemeMetadata.h"
#include "engine/xml/transfer/ObjectTransferMatching.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;

/// What a layout whose options were never set is written with.
constexpr uint64_t kUnsetLayoutFlagsText = LayoutFlag::kDefaults;
constexpr uint64_t kGridLineFlags = LayoutFlag::kHorizontalGridLines | LayoutFlag::kVerticalGridLines;

/// A fraction as the grid colour writes it: fixed notation, six decimals, whatever the process's locale.
unistring FixedSixText(float value) {
    // The longest finite float takes a sign, 39 digits, a point and six decimals, 47 characters in
    // all, so the buffer holds any finite value. 0.5 becomes 0.500000.
    char text[64];
    const auto result = std::to_chars(std::begin(text), std::end(text), value, std::chars_format::fixed, 6);
    return unistring::FromUTF8(std::string_view(text, result.ptr));
}

/// Whole numbers of a coordinate, truncated through single precision as documents store them.
unistring TruncatedText(Coord value) { return unistring::NumToString(static_cast<int32_t>(value.AsFloat())); }

// A missing child reads as 0, so the callers below test the child first where its absence must
// leave the layout as it is.
int64_t ChildNumber(const TF_XML_Results& xml, const Node* child) {
    return child ? xml.GetNodeValueWithoutCDATAIfPresent(child).StringToNum() : 0;
}

// from_chars expects a point whatever the locale, which matches FixedSixText, and leaves value
// untouched when it finds no number, so an empty or unreadable attribute gives 0.
float AttributeFloat(const TF_XML_Results& xml, std::u16string_view name, const Node* element) {
    const std::string text = xml.GetAttribute(name, element).ToUTF8();
    float value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

ObjectTransferLayouts::ObjectTransferLayouts()
    : ObjectTransferMemberBase(kObjectTransferType_Layouts, TransferClashKind::kLayouts) {}

ObjectTransferLayouts::~ObjectTransferLayouts() = default;

// An item key rules this out even when a member key is set. In a whole replace ObtainLayout opens
// the existing layout instead of creating one, and XMLDeserialize_LayoutStyle takes over display
// names even for styles that the layout has.
bool ObjectTransferLayouts::IsWholeLayoutReplace() const {
    return GetReplacementItemKey() == nullptr && GetReplacementMemberKey() != nullptr;
}

// Joins the object's UUID in hex, an underscore and the suffix. Without a store, or with a null
// UUID, the name starts at the underscore and no longer tells one object from another, so
// mObjectStore must be set first.
unistring ObjectTransferLayouts::CalculationName(const LayoutObject& object, std::u16string_view suffix) const {
    unistring name;
    if (mObjectStore) {
        const UUniqueID uuid = mObjectStore->GetUUID(object.GetKey(), true);
        if (!uuid.IsNull()) name = uuid.ConvertToHex();
    }
    name += u"_";
    name += suffix;
    return name;
}

// Takes one reference from the library member in an open and commit of its own. Both calls return
// an error, so a true result is a failure: a member that cannot be opened is passed over, and a
// failed commit is aborted.
void ObjectTransferLayouts::ReleaseLibraryReference(const DBFileUser& file, const HBAbstractKey& key) {
    DBLibraryMember member(file.GetLibraryCatalog(), key);
    if (member.Open()) return;
    // A count already at zero must not go below it, so the member is let go unchanged.
    if (member.GetReferenceCount() == 0) {
        member.Abort();
        return;
    }
    member.AdjustReferenceCount(-1);
    if (member.Commit()) member.Abort();
}

// The replaced keys lose their reference only when the layout was stored, since the layout in the
// file still uses them otherwise. The keys in mLibraryKeysToRelease are released in both cases.
// Both lists are emptied, so the next layout does not release the same keys again.
void ObjectTransferLayouts::SettleLibraryReferences(const DBFileUser& file, bool stored) {
    if (stored) {
        for (const HBAbstractKey& key : mReplacedLibraryKeys) ReleaseLibraryReference(file, key);
    }
    mReplacedLibraryKeys.clear();
    for (const HBAbstractKey& key : mLibraryKeysToRelease) ReleaseLibraryReference(file, key);
    mLibraryKeysToRelease.clear();
}

// Writing

bool ObjectTransferLayouts::CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* parent, IObjectTransfer*) {
    auto* catalog = dynamic_cast<TFLayoutCatalog*>(GetCatalog());
    // The parent must be the layout catalog element itself. Nothing is added to the document
    // before these checks pass.
    if (!parent || !catalog || !GetSecondCatalog() || !IsNamed(parent, kXMLEngine_LayoutCatalog_Tag)) return false;
    Node* element = xml.AddChild(kXMLEngine_Layout_Tag, {}, parent);
    // Shared with the sources of object lists that are written as they go.
    const auto held = std::make_shared<TFLayout>(*catalog, GetCatalogMemberKey());
    TFLayout& layout = *held;
    const DBFileUser& file = layout.GetFileUser();

    const ObjectStyle background = layout.GetBackgroundStyle();
    ObjectTransferUtility::EmbedLocalCSS(this, xml, element, background, file, unistring(kXMLEngine_LocalCSS_Tag),
                                         &layout, ObjectTransferUtility::GetCustomStyleType(background, &layout));
    ObjectTransferUtility::EmbedCustomLayoutStyles(xml, element, file, layout);
    XMLSerialize_MenuSetReference(xml, element, layout);
    XMLSerialize_ScriptTriggers(xml, element, layout);
    bool isFolder = false;
    XMLSerialize_BasicProperties(xml, element, layout, isFolder);
    XMLSerialize_TableView_LayoutObject(xml, element, layout);
    // A folder start or end marker ends here: it has its options and table view written, but no
    // parts, theme or table occurrence.
    if (isFolder) return false;

    // CalculationName reaches the objects through this member, so it has to be set before the
    // parts are written.
    mObjectStore = &layout.GetObjectStore();
    // A source that is to outlive this call needs its own share of the layout before mHeldLayout
    // is cleared below; without one, the layout goes away when held does.
    if (IsWrittenAsItGoes()) mHeldLayout = held;
    XMLSerialize_PartsList(xml, element, layout);
    mHeldLayout = nullptr;
    mObjectStore = nullptr;
    if (TFTheme* theme = layout.GetTheme()) ObjectTransferUtility::EmbedThemeReference(this, xml, element, theme);
    // The second catalog has to be the table alias catalog, as the test at the top asks only
    // whether there is one.
    const HBAbstractKey occurrence = layout.GetTableAliasKey();
    ObjectTransferUtility::EmbedTableAliasReference(
        this, xml, element, static_cast<DBTableAliasCatalog&>(*GetSecondCatalog()), &occurrence, false);
    return false;
}

void ObjectTransferLayouts::XMLSerialize_BasicProperties(TF_XML_Results& xml, TF_XML_Result* element, TFLayout& layout,
                                                         bool& isFolder) {
    const uint64_t flags = layout.GetLayoutFlags();
    const uint64_t memberFlags = layout.GetMemberFlags();
    const LayoutDef& def = layout.GetLayoutDef();

    // Only the written text is replaced by the defaults. The variable flags stays 0, which the
    // grid style test further down relies on.
    Node* options =
        xml.AddChild(kXMLEngine_Options_Tag, unistring::NumToString(flags ? flags : kUnsetLayoutFlagsText), element);
    xml.SetAttribute(kXMLEngine_hidden_Attribute, BoolText(memberFlags & DBCatalogMember::kHidden), options);
    xml.AddChild(kXMLEngine_ClientType_Tag, unistring::NumToString(static_cast<uint32_t>(layout.GetLayoutClientType())),
                 element);
    if (flags & LayoutFlag::kFixedMargins) {
        ObjectTransferUtility::EmbedCoordRect(this, xml, element, def.customMargins, kXMLEngine_FixedMargins_Tag);
    }
    if (flags & LayoutFlag::kPrintInColumns) {
        xml.AddChild(kXMLEngine_ColumnCount_Tag, unistring::NumToString(def.printColumnCount), element);
    }
    if (flags & LayoutFlag::kCustomRowHeight) {
        xml.AddChild(kXMLEngine_RowHeight_Tag, TruncatedText(def.tblCustomRowHeight), element);
    }
    // With flags at 0 the options went out as the defaults, so the grid style goes along although
    // no grid line bit is set. Otherwise one of the two bits is enough.
    if (flags == 0 || (flags & kGridLineFlags)) {
        using namespace TFStyle;
        Node* grid = xml.AddChild(kXMLEngine_GridStyle_Tag, {}, element);
        const BorderStyleValue style = def.tableGridStyle.GetValue(kSelf, kNormal, kBorderTopStyle);
        xml.AddChild(kXMLEngine_Style_Tag, unistring::NumToString(static_cast<uint32_t>(style)), grid);
        const Color color = def.tableGridStyle.GetValue(kSelf, kNormal, kBorderTopColor);
        Node* colorNode = xml.AddChild(kXMLEngine_Color_Tag, {}, grid);
        xml.SetAttribute(kXMLEngine_alpha_Attribute, FixedSixText(color.alpha), colorNode);
        xml.SetAttribute(kXMLEngine_blue_Attribute, FixedSixText(color.blue), colorNode);
        xml.SetAttribute(kXMLEngine_green_Attribute, FixedSixText(color.green), colorNode);
        xml.SetAttribute(kXMLEngine_red_Attribute, FixedSixText(color.red), colorNode);
    }

    isFolder = false;
    // The start flag wins: a member with both flags is written as a folder start, and isMarker
    // below agrees by asking for the end flag without the start flag.
    if (memberFlags & DBCatalogMember::kFolderStart) {
        xml.SetAttribute(kXMLEngine_isFolder_Attribute, kXMLEngine_True_Value, element);
        isFolder = true;
    } else if (memberFlags & DBCatalogMember::kFolderEnd) {
        xml.SetAttribute(kXMLEngine_isFolder_Attribute, kXMLEngine_Marker_Value, element);
        isFolder = true;
    }
    const unistring name = layout.GetName();
    const bool isSeparator = name.CaseInsensitiveEqual(kXMLEngine_ZeltoListSeparator_Symbol);
    if (isSeparator) xml.SetAttribute(kXMLEngine_isSeparatorItem_Attribute, kXMLEngine_True_Value, element);
    if (!isFolder) xml.SetAttribute(kXMLEngine_width_Attribute, TruncatedText(def.baseWidth), element);
    const bool isMarker = (memberFlags & DBCatalogMember::kFolderEnd) && !(memberFlags & DBCatalogMember::kFolderStart);
    unistring written = name;
    // Markers and separators keep their name as it is, because the reader recognises both by
    // comparing it with a symbol. Other names go through MapName, as a folder or as a layout.
    if (!isMarker && !isSeparator) {
        written =
            MapName(memberFlags & DBCatalogMember::kFolderStart ? kDotStringsLayoutFolder : kDotStringsLayout, name);
    }
    xml.SetAttribute(kXMLEngine_name_Attribute, written, element);
    unistring id;
    DBKeyToUnistring(layout.GetKey(), id);
    xml.SetAttribute(kXMLEngine_id_Attribute, id, element);
    EmbedMemberIdentity(xml, element, layout, true);
}

void ObjectTransferLayouts::XMLSerialize_MenuSetReference(TF_XML_Results& xml, TF_XML_Result* element,
                                                          TFLayout& layout) {
    // This element is a wrapper: the reference goes inside it, where
    // XMLDeserialize_MenuSetReference looks for it.
    Node* menuSet = xml.AddChild(kXMLEngine_MenuSet_Tag, {}, element);
    ObjectTransferUtility::EmbedCustomMenuSetReference(this, xml, menuSet, layout.GetMenuSetKey(),
                                                       layout.GetFileUser());
}

void ObjectTransferLayouts::XMLSerialize_ScriptTriggers(TF_XML_Results& xml, TF_XML_Result* element, TFLayout& layout) {
    std::vector<uint16_t> events;
    if (layout.GetScriptTriggerIDs(events) == 0) return;
    Node* triggers = xml.AddChild(kXMLEngine_ScriptTriggers_Tag, {}, element);
    xml.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(events.size()), triggers);
    // The owner text is the same for all triggers of the layout, so it is made once. It stays
    // empty when the layout has no UUID.
    const UUniqueID uuid = layout.GetUUID(true);
    const unistring owner = uuid.IsNull() ? unistring() : uuid.ConvertToHex();
    // Each trigger goes first, so the last is written first.
    for (auto event = events.rbegin(); event != events.rend(); ++event) {
        if (const ScriptTrigger* trigger = layout.GetScriptTrigger(*event, true)) {
            ObjectTransferUtility::EmbedScriptTrigger(this, xml, triggers, *trigger, layout.GetFileUser(), owner);
        }
    }
}

// Reading

bool ObjectTransferLayouts::CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer*) {
    // False means that the element was not one for this reader or that there was no catalog. Once
    // a layout element is accepted the result is true even when reading fails, and the failure
    // goes to AbandonMember instead.
    auto* catalog = dynamic_cast<TFLayoutCatalog*>(GetCatalog());
    if (!element || !catalog || !IsNamed(element, kXMLEngine_Layout_Tag)) return false;
    BeginMemberRead();
    TFLayout layout(*catalog);
    bool created = false;
    if (const Error error = ObtainLayout(xml, element, layout, created)) {
        AbandonMember(layout, error);
        return true;
    }
    if (const Error error = ReadLayout(xml, element, layout, created)) AbandonMember(layout, error);
    return true;
}

// Chooses the layout to fill in one of three ways: the existing one of the replacement key, a new
// one under a new key, or a new one under the document's key. For the two new ones created becomes
// true, which makes ReadAndCommitLayout commit once before it reads any objects.
Error ObjectTransferLayouts::ObtainLayout(TF_XML_Results& xml, TF_XML_Result* element, TFLayout& layout,
                                          bool& created) {
    created = false;
    if (IsWholeLayoutReplace()) {
        layout.SetKey(*GetReplacementMemberKey());
        return layout.Open(false, false);
    }
    Error error;
    if (CreatesNewKeys()) {
        error = layout.Create();
    } else {
        const HBAbstractKey documentKey = GetDocumentSerialKey(xml, element);
        layout.SetKey(documentKey);
        // When the document's keys are kept, a key in use is a clash: layout 12 of the document is
        // refused if the file has a layout 12. The clash is logged and counted, and the error
        // makes the caller abandon the element, so the file's own layout is not written over.
        if (layout.Exists()) {
            LogIdClash(xml, element, layout);
            ++mClashCount;
            return Error::kIDExists;
        }
        error = layout.Create(documentKey);
        if (!error) ++mCreatedCount;
    }
    if (error) return error;
    created = true;
    // No member key is current while a new layout is being read. ReadLayout sets it once the
    // layout is stored.
    SetCatalogMemberKey(&KNull);
    return Error::kNone;
}

// Stores the layout in two rounds. The first reads everything but the table view and commits; the
// second opens the stored layout again, reads the table view and commits once more. The key is
// listed and made current only after both have succeeded.
Error ObjectTransferLayouts::ReadLayout(TF_XML_Results& xml, TF_XML_Result* element, TFLayout& layout, bool created) {
    const DBFileUser& file = layout.GetFileUser();
    const Error error = ReadAndCommitLayout(xml, element, layout, created);
    // ReadAndCommitLayout has several ways out, so the pointer to the store is cleared here for
    // all of them.
    mObjectStore = nullptr;
    // What the layout no longer holds gives up its pictures only once the layout is stored without it.
    SettleLibraryReferences(file, !error);
    if (error) return error;

    if (layout.Open(false, false)) return Error::kXMLInsufficient;
    // Rebuilding the table view marks its columns arranged; the options read above say whether they were.
    const TFLayout::LayoutFlags flags = layout.GetLayoutFlags();
    XMLDeserialize_TableView_LayoutObject(xml, element, layout);
    if (layout.GetLayoutFlags() != flags) layout.SetLayoutFlags(flags);
    if (layout.Commit(false)) return Error::kXMLInsufficient;
    ListMemberKey(layout.GetKey());
    SetCatalogMemberKey(&layout.GetKey());
    return Error::kNone;
}

Error ObjectTransferLayouts::ReadAndCommitLayout(TF_XML_Results& xml, TF_XML_Result* element, TFLayout& layout,
                                                 bool created) {
    const DBFileUser& file = layout.GetFileUser();
    mObjectStore = &layout.GetObjectStore();
    bool isFolder = false;
    XMLDeserialize_BasicProperties(xml, element, layout, isFolder);
    if (!isFolder) {
        // The local CSS is read into a copy of the background, so it reaches the layout only
        // through SetBackgroundStyle.
        ObjectStyle background = layout.GetBackgroundStyle();
        XMLDeserialize_LocalCSS(xml, element, background, file, &layout, unistring(kXMLEngine_LocalCSS_Tag));
        layout.SetBackgroundStyle(background);
        XMLDeserialize_LayoutStyle(xml, element, layout, file);
        // A layout that is being replaced was stored before and needs no such early commit.
        if (created) {
            // The objects are stored under the layout's node, which its first commit makes.
            if (const Error error = layout.Commit(true)) return error;
            if (const Error error = layout.Open(false, false)) return error;
            // The store is fetched again because the layout has been committed and reopened since
            // the pointer was first taken.
            mObjectStore = &layout.GetObjectStore();
        }
        XMLDeserialize_MenuSetReference(xml, element, layout);
        XMLDeserialize_ScriptTriggers(xml, element, layout);
        XMLDeserialize_PartsList(xml, element, layout);
        mObjectStore->UpdateLayoutPartObjectList(true);
    }
    // Label references are settled before the commit, so that the keys set on the objects are
    // stored with the layout. This runs for folders too, and leaves the maps empty for the next
    // member.
    PostCatalogMemberCleanup(layout);
    return layout.Commit(true) ? Error::kXMLInsufficient : Error::kNone;
}

Error ObjectTransferLayouts::XMLDeserialize_BasicProperties(TF_XML_Results& xml, TF_XML_Result* element,
                                                            TFLayout& layout, bool& isFolder) {
    const unistring name = xml.GetAttribute(kXMLEngine_name_Attribute, element);
    const unistring folder = xml.GetAttribute(kXMLEngine_isFolder_Attribute, element);
    uint64_t memberFlags = layout.GetMemberFlags();
    isFolder = false;
    // A folder end needs both the end symbol as its name and the marker value; the marker value
    // with any other name makes no folder. The true value tested below makes a folder start
    // whatever the name is.
    if (name.CaseInsensitiveEqual(kXMLEngine_ZeltoListSeparator_Symbol)) {
        memberFlags |= DBCatalogMember::kSeparator;
    } else if (name.CaseInsensitiveEqual(kXMLEngine_ZeltoFolderEnd_Symbol) &&
               folder.CaseInsensitiveEqual(kXMLEngine_Marker_Value)) {
        memberFlags |= DBCatalogMember::kFolderEnd;
        isFolder = true;
    }
    if (folder.CaseInsensitiveEqual(kXMLEngine_True_Value)) {
        memberFlags |= DBCatalogMember::kFolderStart;
        isFolder = true;
    }
    // A name that is only awkward in formulas is no reason to refuse the layout, so that one error
    // is let pass.
    if (const Error error = layout.SetName(name); error && error.GetCode() != Error::kNameAwkwardInFormulas) {
        return error;
    }

    HBAbstractKey occurrence = KNull;
    if (auto* occurrences = dynamic_cast<DBTableAliasCatalog*>(GetSecondCatalog())) {
        occurrence = ObjectTransferUtility::ExtractTableAliasReference(this, xml, element, *occurrences, GetOwnerID());
        NameUnresolved(xml, kXMLEngine_TableOccurrenceReference_Tag, element, occurrence);
    }
    // KNull, which is also what remains when there is no table alias catalog, is stored as
    // KUnknown, so the layout never gets a null occurrence key here.
    layout.SetTableAliasKey(occurrence == KNull ? KUnknown : occurrence);
    if (!isFolder) {
        // The theme catalog is reached through TFFileUser. With any other kind of file user the
        // theme key stays as it was.
        if (auto* application = dynamic_cast<TFFileUser*>(&layout.GetFileUser())) {
            // A theme that neither the file nor the theme files have, by its name or by its base, is named.
            const HBAbstractKey theme =
                ObjectTransferUtility::ExtractThemeReference(this, xml, element, application->GetThemeCatalog());
            NameUnresolved(xml, kXMLEngine_LayoutThemeReference_Tag, element, theme);
            layout.SetThemeKey(theme);
        }
    }
    if (const Node* client = xml.GetNextChildByName(kXMLEngine_ClientType_Tag, element)) {
        layout.SetLayoutClientType(static_cast<LayoutDef::LayoutClientType>(
            static_cast<uint32_t>(xml.GetNodeValueWithoutCDATAIfPresent(client).StringToNum())));
    }
    // Options, grid style, row height, column count, margins and width are each set only when the
    // document has them, so in a replace the layout keeps its own value for those left out.
    if (const Node* options = xml.GetNextChildByName(kXMLEngine_Options_Tag, element)) {
        layout.SetLayoutFlags(static_cast<uint64_t>(ChildNumber(xml, options)));
        if (IsTrue(xml, options, kXMLEngine_hidden_Attribute)) memberFlags |= DBCatalogMember::kHidden;
    }
    layout.SetMemberFlags(memberFlags);
    if (const Node* grid = xml.GetNextChildByName(kXMLEngine_GridStyle_Tag, element)) ReadGridStyle(xml, grid, layout);
    if (const Node* height = xml.GetNextChildByName(kXMLEngine_RowHeight_Tag, element)) {
        layout.SetCustomRowHeight(static_cast<double>(ChildNumber(xml, height)));
    }
    if (const Node* columns = xml.GetNextChildByName(kXMLEngine_ColumnCount_Tag, element)) {
        layout.SetColumnCount(static_cast<int32_t>(ChildNumber(xml, columns)));
    }
    if (xml.GetNextChildByName(kXMLEngine_FixedMargins_Tag, element)) {
        layout.SetFixedMargins(
            ObjectTransferUtility::ExtractCoordRect(this, xml, element, kXMLEngine_FixedMargins_Tag));
    }
    if (const unistring width = xml.GetAttribute(kXMLEngine_width_Attribute, element); !width.empty()) {
        layout.SetBaseWidth(static_cast<double>(width.StringToNum()));
    }
    DoPreCommitProcessing(&xml, element, layout);
    return Error::kNone;
}

void ObjectTransferLayouts::ReadGridStyle(const TF_XML_Results& xml, const TF_XML_Result* grid, TFLayout& layout) {
    using namespace TFStyle;
    // Works on a copy of the present grid style, so a missing style or color element leaves that
    // part as it was. Within a color element all four channels are set, and an empty one becomes
    // 0.
    ObjectStyle style = layout.GetLayoutDef().tableGridStyle;
    if (const Node* border = xml.GetNextChildByName(kXMLEngine_Style_Tag, grid)) {
        style.SetValue(kSelf, kNormal, kBorderTopStyle, static_cast<BorderStyleValue>(ChildNumber(xml, border)));
    }
    if (const Node* color = xml.GetNextChildByName(kXMLEngine_Color_Tag, grid)) {
        style.SetValue(kSelf, kNormal, kBorderTopColor,
                       Color(AttributeFloat(xml, kXMLEngine_red_Attribute, color),
                             AttributeFloat(xml, kXMLEngine_green_Attribute, color),
                             AttributeFloat(xml, kXMLEngine_blue_Attribute, color),
                             AttributeFloat(xml, kXMLEngine_alpha_Attribute, color)));
    }
    layout.SetTableViewGridStyle(style);
}

void ObjectTransferLayouts::XMLDeserialize_LayoutStyle(TF_XML_Results& xml, TF_XML_Result* element, TFLayout& layout,
                                                       const DBFileUser& file) {
    // The reference in images may lead to a manager that ChooseImageManager puts into temporary,
    // so temporary has to live as long as the loops below.
    std::unique_ptr<ImageMemoryManager> temporary;
    ImageMemoryManager* images = &ChooseImageManager(&layout, file, temporary);
    for (Node* list = xml.GetNextChildByName(kXMLEngine_LayoutCustomStyle_Tag, element); list;
         list = xml.GetNextChildByName(kXMLEngine_LayoutCustomStyle_Tag, element, list)) {
        for (Node* child = xml.GetFirstChild(list); child; child = child->next) {
            const std::string css = xml.GetNodeValueWithoutCDATAIfPresent(child).ToUTF8();
            const unistring name = xml.GetAttribute(kXMLEngine_name_Attribute, child);
            const unistring displayName = xml.GetAttribute(kXMLEngine_displayName_Attribute, child);
            // The style starts with an unknown type and takes the one found in the CSS, if there
            // is one. This has to come before HasCustomStyle, which looks a style up by name and
            // type together.
            ObjectStyle style(&layout, TFStyle::kUnknown);
            style.DeserializeFromCSS(*images, file, css);
            if (const TFStyle::ObjectType* type = style.GetObjectTypeFromCSS(*images, file, css)) {
                style.SetObjectType(*type);
            }
            // A style that the layout has keeps its name, but for a replace of the whole layout, which brings its
            // names as well.
            const ThemeDef* local = layout.GetLocalStyles();
            // This is asked before CreateStyle runs, since afterwards the answer could come from
            // the style that this very element brought.
            const bool known = local && local->HasCustomStyle(name, style.GetObjectType());
            if (!displayName.empty() && (!known || IsWholeLayoutReplace())) {
                // The metadata is copied, changed and set back as a whole, starting empty when the
                // layout has none, so entries for other styles are kept.
                ThemeMetadata metadata = layout.GetMetadata() ? *layout.GetMetadata() : ThemeMetadata();
                metadata.SetValue(ThemeMetadata::Category::kNamedStyles, name, displayName);
                layout.SetMetadata(metadata);
                layout.WriteMetadata();
            }
            // Known styles get here as well; only the display name depends on the test above.
            layout.CreateStyle(style, name);
        }
    }
}

void ObjectTransferLayouts::XMLDeserialize_MenuSetReference(TF_XML_Results& xml, TF_XML_Result* element,
                                                            TFLayout& layout) {
    Node* menuSet = xml.GetNextChildByName(kXMLEngine_MenuSet_Tag, element);
    // Without the element the layout keeps the menu set it has. With it, the extracted key is set
    // whether or not the reference was resolved.
    if (!menuSet) return;
    const HBAbstractKey key =
        ObjectTransferUtility::ExtractCustomMenuSetReference(this, xml, menuSet, layout.GetFileUser(), nullptr);
    NameUnresolved(xml, kXMLEngine_CustomMenuSetReference_Tag, menuSet, key);
    layout.SetMenuSetKey(key);
}

void ObjectTransferLayouts::XMLDeserialize_ScriptTriggers(TF_XML_Results& xml, TF_XML_Result* element,
                                                          TFLayout& layout) {
    Node* triggers = xml.GetNextChildByName(kXMLEngine_ScriptTriggers_Tag, element);
    for (Node* child = xml.GetFirstChild(triggers); child; child = child->next) {
        // A child from which no trigger can be made is passed over, and the ones after it are
        // still read.
        if (const auto trigger = ReadScriptTrigger(xml, child, layout.GetFileUser())) layout.SetScriptTrigger(*trigger);
    }
}

// Names the script reference when the trigger's script key is null or unknown. The trigger is
// returned all the same, so XMLDeserialize_ScriptTriggers keeps a trigger whose script was not
// found.
std::unique_ptr<ScriptTrigger> ObjectTransferLayouts::ReadScriptTrigger(TF_XML_Results& xml, TF_XML_Result* element,
                                                                        const DBFileUser& file) {
    auto trigger = ObjectTransferUtility::ExtractScriptTrigger(this, xml, element, file);
    if (trigger) NameUnresolved(xml, kXMLEngine_ScriptReference_Tag, element, trigger->GetScriptKey());
    return trigger;
}

// Queues a layout reference for a second search, with its place, id, name and UUID. The step must
// be the object's own, because it is matched by address: a copy would match nothing, object would
// stay KNull and the target could not be set later. The document and the catalog are kept as
// pointers, so both must live until the queue is worked off.
void ObjectTransferLayouts::KeepLaterLayout(const TF_XML_Results& xml, const TF_XML_Result* reference,
                                            const ScriptStep& step, TFLayout& layout) {
    if (!ObjectTransferUtility::NamesMember(xml, reference)) return;
    // The button is found again by its key: the layout that holds it is stored and let go before the next is read.
    HBAbstractKey object = KNull;
    for (LayoutObject* each : layout.GetObjectStore(false).GetRoot().GetPreorderList()) {
        const auto* scripted = dynamic_cast<const IScriptedLayoutObj*>(each);
        if (scripted && &scripted->GetScriptStep() == &step) object = each->GetKey();
    }
    mLaterLayouts.push_back({&xml, &layout.GetLayoutCatalog(), layout.GetKey(), object, reference->name,
                             TF_XML_Results::PlaceOf(*reference), xml.GetAttribute(kXMLEngine_id_Attribute, reference),
                             xml.GetAttribute(kXMLEngine_name_Attribute, reference),
                             xml.GetAttribute(kXMLEngine_UUID_Tag, reference)});
}

// Searches again for each queued layout. One still not found is handed to PassOverUnresolved with
// the place of its element; one found is set in its button, unless no object was recorded, in
// which case nothing changes. The queue is emptied either way, so a second call has nothing to do.
void ObjectTransferLayouts::Replay_ProcessList() {
    for (const LaterLayout& later : mLaterLayouts) {
        const HBAbstractKey found =
            ObjectTransfer_FindMatchingCatalogMemberUUID(later.layouts, later.id, later.name, later.uuid, {}, nullptr);
        if (found == KNull || found == KUnknown) {
            later.xml->PassOverUnresolved(later.element, later.place);
        } else if (later.object != KNull) {
            SetLaterLayout(*later.layouts, later.layout, later.object, found);
        }
    }
    mLaterLayouts.clear();
}

// Opens the layout that holds the button, sets the target in its script step and commits. When the
// layout cannot be opened, or the key leads to no object with a script step, the layout is aborted
// and nothing changes.
void ObjectTransferLayouts::SetLaterLayout(TFLayoutCatalog& layouts, const HBAbstractKey& layout,
                                           const HBAbstractKey& object, const HBAbstractKey& target) {
    TFLayout holder(layouts, layout);
    if (holder.Open(false, false)) {
        holder.Abort();
        return;
    }
    auto* scripted = dynamic_cast<IScriptedLayoutObj*>(holder.GetObjectStore().Get(object));
    if (!scripted) {
        holder.Abort();
        return;
    }
    scripted->GetScriptStep().SetLayoutKey(target);
    // The step was changed in place through the object, so the layout itself is marked as changed
    // before the commit.
    holder.SetChanged();
    (void)holder.Commit(true);
}

// KNull and KUnknown both count as not found. Without a parent, the reference handed on is null.
void ObjectTransferLayouts::NameUnresolved(const TF_XML_Results& xml, std::u16string_view tag,
                                           const TF_XML_Result* parent, const HBAbstractKey& found) const {
    const TF_XML_Result* reference = parent ? xml.GetNextChildByName(tag, parent) : nullptr;
    ObjectTransferUtility::NameUnresolvedReference(xml, reference, found != KNull && found != KUnknown);
}

void ObjectTransferLayouts::PostCatalogMemberCleanup(DBCatalogMember& member) {
    if (auto* layout = dynamic_cast<TFLayout*>(&member)) {
        LayoutObjectStore& store = layout->GetObjectStore();
        // Labels are linked only now because an object can be read before its label, whose new key
        // is then not yet known. If objects 7 and 9 of the document became 21 and 23, and 9 is the
        // label of 7, the pending pair is 21 and 9, and mObjectKeyMap turns the 9 into 23.
        for (const auto& [objectKey, labelDocumentKey] : mPendingLabelReferences) {
            LayoutObject* object = store.Get(HBAbstractKey::FromSerial(objectKey));
            // A label that was not pasted with its object maps to 0, which names no object.
            if (object) object->SetLabelKey(HBAbstractKey::FromSerial(mObjectKeyMap[labelDocumentKey]));
        }
    }
    // Both maps are cleared for members of any kind: the document keys of one layout could
    // otherwise match objects of the next by chance.
    mObjectKeyMap.clear();
    mPendingLabelReferences.clear();
}

}  // namespace Zelto
