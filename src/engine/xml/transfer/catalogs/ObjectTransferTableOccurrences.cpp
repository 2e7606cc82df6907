/*
 * Writes one table occurrence as an XML element and reads such an element back into a
 * DBTableAlias. A read runs in two stages: the occurrence is obtained, named and committed, then
 * reopened for its look in the graph and its base table reference, and committed again. Only an
 * occurrence that passes the last commit is listed as read; one that fails on the way is refused
 * or abandoned, and the read still answers true. View states are translated both ways through one
 * table of names.
 */
#include "engine/xml/transfer/catalogs/ObjectTransferTableOccurrences.h"

#include "basekit/text/DotStringsManager.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "strings/logs.h"

namespace Zelto {

namespace {

DBTableAliasCatalog* AsOccurrenceCatalog(DBCatalog* catalog) { return dynamic_cast<DBTableAliasCatalog*>(catalog); }

// Pairs a view state with its XML text. GetViewStateValue and GetViewStateType search the same
// rows, so a text written for a state reads back as that state.
struct ViewStateName {
    DBTableAlias::ViewState state;
    std::u16string_view text;
};

// A state without a row here is written as "Full" and so comes back as kFull.
constexpr ViewStateName kViewStateNames[] = {
    {DBTableAlias::ViewState::kFull, kXMLEngine_Full_Value},
    {DBTableAlias::ViewState::kRelated, kXMLEngine_Related_Value},
    {DBTableAlias::ViewState::kCollapsed, kXMLEngine_Collapse_Value},
};

// The order of the tests decides: the two special table kinds come before the data source, so an
// ODBC occurrence whose source is not local is written as ODBC and not as external.
std::u16string_view OccurrenceKind(const DBTableAlias& occurrence) {
    if (occurrence.IsODBCTable()) return kXMLEngine_ODBC_Value;
    if (occurrence.IsOrvandelTable()) return kXMLEngine_VantorStudio_Value;
    if (occurrence.GetDefinition().dataSource != KLocalToFile) return kXMLEngine_External_Value;
    return kXMLEngine_Local_Value;
}

}  // namespace

ObjectTransferTableOccurrences::ObjectTransferTableOccurrences()
    : ObjectTransferMemberBase(kObjectTransferType_TableOccurrences, TransferClashKind::kTableOccurrences) {}

ObjectTransferTableOccurrences::~ObjectTransferTableOccurrences() = default;

std::u16string_view ObjectTransferTableOccurrences::GetViewStateValue(DBTableAlias::ViewState state) {
    for (const ViewStateName& name : kViewStateNames) {
        if (name.state == state) return name.text;
    }
    return kXMLEngine_Full_Value;
}

DBTableAlias::ViewState ObjectTransferTableOccurrences::GetViewStateType(const unistring& text) {
    for (const ViewStateName& name : kViewStateNames) {
        // The whole text must match apart from case: "COLLAPSE" gives kCollapsed, while
        // "Collapsed" matches no row and falls through to kFull.
        if (text.CaseInsensitiveEqual(name.text)) return name.state;
    }
    return DBTableAlias::ViewState::kFull;
}

bool ObjectTransferTableOccurrences::CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer*) {
    DBTableAliasCatalog* catalog = AsOccurrenceCatalog(GetCatalog());
    if (!catalog || !MayWriteMember(element)) return false;
    TF_XML_Result* node = xml.AddChild(kXMLEngine_TableOccurrence_Tag, {}, element);
    DBTableAlias occurrence(*catalog, KUnknown);
    // The occurrence is made without a key and pointed at the member to write here; the getters
    // below depend on this having been done first.
    occurrence.SetKey(GetCatalogMemberKey());

    ObjectTransferUtility::EmbedTagList(this, xml, node, occurrence.GetTagListString(), true);
    xml.SetAttribute(kXMLEngine_type_Attribute, OccurrenceKind(occurrence), node);
    xml.SetAttribute(kXMLEngine_name_Attribute, MapName(kDotStringsTableOccurrence, occurrence.GetName()), node);
    xml.SetAttribute(kXMLEngine_id_Attribute, unistring::NumToString(occurrence.GetKey().GetSerialKeyValue()), node);
    const DBTableAlias::ViewAttributes view = occurrence.GetViewAttributes();
    ObjectTransferUtility::EmbedColor(this, xml, node, BaseCharacterStyle::Color(view.color));
    ObjectTransferUtility::EmbedCoordRect(this, xml, node, view.bounds);
    xml.SetAttribute(kXMLEngine_height_Attribute, unistring::NumToString(view.height), node);
    xml.SetAttribute(kXMLEngine_View_Tag, GetViewStateValue(view.state), node);
    // Only the source reference depends on the occurrence existing; the other parts are written in
    // either case.
    if (occurrence.Exists()) ObjectTransferUtility::EmbedAliasTableSourceReference(this, xml, node, occurrence);
    ObjectTransferUtility::EmbedUUID(this, xml, node, occurrence, false, false);
    ObjectTransferUtility::EmbedUUID(this, xml, node, occurrence, true, true);
    return false;
}

bool ObjectTransferTableOccurrences::CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element,
                                                            IObjectTransfer*) {
    // Comes before the checks, so that a call that then reads nothing has begun a new member read
    // as well.
    BeginMemberRead();
    DBTableAliasCatalog* catalog = AsOccurrenceCatalog(GetCatalog());
    // This is the one exit with false. From here on the answer is true even when the occurrence is
    // refused or abandoned, so callers cannot take true for success.
    if (!element || !catalog || GetXMLVersion() < kVelmarXMLVersion) return false;

    if (RefuseNameless(xml, element)) return true;
    DBTableAlias occurrence(*catalog, KUnknown);
    // Asks for the serial key that the document gives. An error here means that the occurrence did
    // not come in under it.
    if (const Error error = ObtainMember(xml, element, occurrence, GetDocumentSerialKey(xml, element))) {
        // The relationships and layouts that name it would point at nothing.
        RefuseUnkeptId(error, xml, element, StringId::kTransferOccurrenceIdUnkept,
                       StringId::kTransferOccurrenceIdInUse);
        return true;
    }
    const unistring name = xml.GetAttribute(kXMLEngine_name_Attribute, element);
    if (const Error error = NameMember(xml, element, occurrence, name, TransferNaming::kUniqueLenient)) {
        AbandonMember(occurrence, error);
        return true;
    }
    // Whatever the first commit and the reopening answer, the last commit decides.
    DoPreCommitProcessing(&xml, element, occurrence);
    static_cast<void>(occurrence.Commit(true, nullptr));
    // Set after the first commit and before the rest is read, so the transfer's member key names
    // this occurrence from here on, even if the last commit fails.
    SetCatalogMemberKey(&occurrence.GetKey());
    // The view attributes and the source reference are changes after the first commit, so the
    // occurrence has to be open again to take them.
    static_cast<void>(occurrence.Open(false));

    DBTableAlias::ViewAttributes view;
    view.color = ObjectTransferUtility::ExtractColor(this, xml, element);
    // When positions are ignored, the bounds keep the value that a new ViewAttributes has; color,
    // state and height still come from the document.
    if (!mIgnorePositions) view.bounds = ObjectTransferUtility::ExtractCoordRect(this, xml, element);
    view.state = GetViewStateType(xml.GetAttribute(kXMLEngine_View_Tag, element));
    view.height = static_cast<int32_t>(xml.GetAttribute(kXMLEngine_height_Attribute, element).StringToNum());
    // Sets all the attributes at once from a fresh structure, so nothing of the look the
    // occurrence had before is merged in.
    static_cast<void>(occurrence.SetViewAttributes(view));
    // The source reference is resolved through the schema's occurrence catalog if there is a
    // schema; a catalog without one stands in for itself.
    DBTableAliasCatalog& occurrences = catalog->GetSchema() ? catalog->GetTableAliasCatalog() : *catalog;
    ObjectTransferUtility::ExtractAndSetAliasTableSourceReference(this, xml, element, occurrence, &occurrences,
                                                                  occurrences.GetTableCatalog(), GetOwnerID());

    if (const Error error = occurrence.Commit(true, nullptr)) {
        AbandonMember(occurrence, error);
        return true;
    }
    // Reached only after the last commit succeeded, so the list holds no abandoned occurrence.
    ListMemberKey(occurrence.GetKey());
    return true;
}

// ReplaceOnKeyB does the work; this supplies the member type and the catalog, which is null when
// it is of another kind.
Error ObjectTransferTableOccurrences::Replace(TF_XML_Results& xml, TF_XML_Result* element) {
    return ReplaceOnKeyB<DBTableAlias>(xml, element, AsOccurrenceCatalog(GetCatalog()));
}

}  // namespace Zelto
