// Name preparation and unique names, and table renames. Every step works
// on the strings manager's map before its texts are put into the document; none writes to the file.

#include <algorithm>
#include <array>

#include "basekit/crypto/UUniqueID.h"
#include "basekit/text/DotStringsManager.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFWindowModel.h"
#include "engine/template/DirectorWalks.h"
#include "engine/template/DynamicTemplateXML_Director.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

namespace {

using Mode = ObjectTransferProcessingMode;
using View = std::u16string_view;

// The name under which a template-table add-on names its table, occurrence, layout and layout-object text.
constexpr View kTemplateTablePlaceholder = u"REPLACE_ME";
// Stands between a table occurrence's name and a layout's, and between a table's name and an old text.
constexpr View kNameJoiner = u" | ";
// The last number that the layout-object name rule tries.
constexpr uint32_t kLastLayoutObjectNumber = 199;
// The vocabulary lists this word as an attribute, but here it names a child element of the
// metadata, whose value is read.
constexpr View kPrimaryElement = kXMLEngine_primary_Attribute;

// The prefixes whose placeholder id gets the template table's name, in this order.
const std::array<unistring, 4> kTemplateTablePrefixes{
    unistring(kDotStringsBaseTable),
    unistring(kDotStringsTableOccurrence),
    unistring(kDotStringsLayout),
    unistring(kDotStringsLayoutObject) + unistring(kDotStringsText),
};

// An empty part counts as not contained. UpdateMapFromList depends on this: called without a field
// prefix, its test for field ids must not skip anything.
bool Contains(const unistring& text, View part) { return !part.empty() && text.contains(part); }

// An id contains the field prefix before its first "::".
bool IsQualifiedFieldID(const unistring& id, View fieldPrefix) {
    // Position decides, not mere presence. With the prefix "Field", the id "Field::X" qualifies
    // because 0 lies before the colons at 5, while "A::Field" does not, because 3 lies behind the
    // colons at 1.
    const size_t colons = id.find(kDotStringsDoubleColon);
    if (colons == unistring::npos) return false;
    const size_t prefix = id.find(fieldPrefix);
    return prefix != unistring::npos && prefix < colons;
}

using DirectorWalks::IsNamed;

}  // namespace

// Shared name operations

bool DynamicTemplateXML_Director::IgnoreName(const unistring& name) {
    // An empty text or a bare dash or double dash is not treated as a name, so the renaming
    // methods pass over it and leave its map entry alone.
    return name.empty() || name.CaseInsensitiveEqual(u"--") || name.CaseInsensitiveEqual(u"-");
}

// The result is a snapshot without keys. Members added to the catalog later are missing from it,
// so a caller should gather the names shortly before it compares against them.
std::vector<unistring> DynamicTemplateXML_Director::GetCatalogMemberNames(DBCatalog& catalog) {
    std::vector<unistring> names;
    for (const HBAbstractKey& key : DirectorWalks::MemberKeys(catalog)) names.push_back(catalog.GetMemberName(key));
    return names;
}

// Compares without regard to case and counts up until a candidate is free. With "Tasks" against
// "tasks" and "Tasks 2", no base and number 0, the first two candidates are taken and "Tasks 3"
// comes back. The list is finite, so the loop ends.
unistring DynamicTemplateXML_Director::MakeUniqueName(const unistring& name, const std::vector<unistring>& names,
                                                      const unistring& base, uint32_t number) {
    unistring candidate = name;
    // A caller that passes an already numbered name gives the plain one as base, so that "Tasks 2"
    // is followed by "Tasks 3" and not by "Tasks 2 2".
    unistring stem = base.empty() ? name : base;
    for (;;) {
        const bool taken = std::any_of(names.begin(), names.end(),
                                       [&](const unistring& each) { return each.CaseInsensitiveEqual(candidate); });
        if (!taken) return candidate;
        // The unnumbered name counts as the first, so 0 and 1 both lead to 2. A higher start goes
        // on from itself, for example from 5 to 6.
        number = number <= 1 ? 2 : number + 1;
        candidate = stem + u" " + unistring::NumToString(number);
    }
}

// Looks for a name that no relevant id in the strings map has as its text. The names list comes
// into play once a candidate clashes in the map; a name that the map does not hold is returned
// unchanged.
unistring DynamicTemplateXML_Director::MakeUniqueNameFromMap(const unistring& name, const std::vector<unistring>& names,
                                                             View catalogPrefix, View fieldPrefix) {
    // An empty result stands for "no name", and the callers test for it before they store.
    if (!mStringsManager) return {};
    // A candidate that clashes in the map but is no name of the file joins the list, so that the number rule moves
    // on from it; the map is finite, so the search ends.
    std::vector<unistring> taken = names;
    unistring candidate = name;
    for (uint32_t attempt = 0;; ++attempt) {
        // This is the cheap way out: a text that is nowhere in the map cannot clash, so its ids
        // need not be gathered.
        if (!mStringsManager->HasMapValue(candidate)) return candidate;
        const std::vector<unistring> ids = mStringsManager->GetMapKeys(candidate);
        // The same text may belong to ids of other kinds, such as a script named like a table, and
        // that is no clash. With an empty catalog prefix the kind is not known, so one id of
        // whatever kind is enough.
        const bool clash = std::any_of(ids.begin(), ids.end(), [&](const unistring& id) {
            return catalogPrefix.empty() || Contains(id, catalogPrefix) || Contains(id, fieldPrefix);
        });
        if (!clash) return candidate;
        taken.push_back(candidate);
        // The original name is passed as the stem. If the map holds "Tasks" and "Tasks 2" for this
        // catalog, attempt 0 yields "Tasks 2"; that clashes too and joins the list, and attempt 1
        // steps past it to "Tasks 3".
        candidate = MakeUniqueName(candidate, taken, name, attempt);
    }
}

// Carries a rename over to the texts of qualified fields, where the old name stands in front of
// the field's name. Returns true when at least one entry was stored, so false can also mean that
// nothing referred to the old name.
bool DynamicTemplateXML_Director::UpdateMapFromListForFields(const unistring& oldName, const unistring& newName,
                                                             View fieldPrefix) {
    if (!mStringsManager) return false;
    // Searching with the colons attached limits the change to the qualifying part. Renaming
    // "Tasks" to "Jobs" turns "Tasks::Tasks" into "Jobs::Tasks", and the field keeps its name.
    const unistring from = oldName + unistring(kDotStringsDoubleColon);
    const unistring to = newName + unistring(kDotStringsDoubleColon);
    // Stores change the map, so the entries to rewrite are gathered first.
    std::vector<std::pair<unistring, unistring>> rewrites;
    for (const auto& [id, text] : mStringsManager->GetEntries()) {
        // Both tests are needed: the text must use the old name as a qualifier, and the id must be
        // that of a qualified field. Other texts that happen to contain the same characters stay
        // as they are.
        if (!text.contains(from.view()) || !IsQualifiedFieldID(id, fieldPrefix)) continue;
        unistring changed = text;
        changed.ReplaceAll(from.view(), to.view());
        rewrites.emplace_back(id, std::move(changed));
    }
    bool stored = false;
    // The store stands to the left of the "or", so it runs for each entry. With the operands
    // swapped, the loop would stop storing after the first success.
    for (const auto& [id, text] : rewrites) stored = mStringsManager->UpdateMapValue(id.view(), text) || stored;
    return stored;
}

// Gives new texts to those map entries whose text is already the name of something in the file.
// For each such name one id of the catalog is renamed, and where a field prefix is given, the
// field texts follow.
bool DynamicTemplateXML_Director::UpdateMapFromList(const std::vector<unistring>& names, View catalogPrefix,
                                                    View fieldPrefix) {
    if (!mStringsManager) return false;
    const unistring templateName = mSessionRecord.templateTableName;
    // Only tables, occurrences and layouts can take the template table's name. Value lists and
    // scripts are numbered from their own names even in template-table mode.
    const bool templatePrefix = unistring(catalogPrefix).CaseInsensitiveEqual(kDotStringsBaseTable) ||
                                unistring(catalogPrefix).CaseInsensitiveEqual(kDotStringsTableOccurrence) ||
                                unistring(catalogPrefix).CaseInsensitiveEqual(kDotStringsLayout);
    const bool useTemplateName = mSessionRecord.templateTableMode && !templateName.empty() && templatePrefix;
    bool remapped = false;
    for (const unistring& name : names) {
        if (IgnoreName(name) || !mStringsManager->HasMapValue(name)) continue;
        for (const unistring& id : mStringsManager->GetMapKeys(name)) {
            if (!catalogPrefix.empty() && !Contains(id, catalogPrefix)) continue;
            // Field ids are left out here, because their texts are adapted as a whole by
            // UpdateMapFromListForFields further down.
            if (Contains(id, fieldPrefix)) continue;
            const unistring proposed = useTemplateName ? templateName : name;
            // The id still has the old text at this point, so its own name counts as a clash and
            // is moved on: "Tasks" becomes "Tasks 2". A template table name is tried unnumbered
            // first and gets a number if the map already uses it for this catalog.
            const unistring fresh = MakeUniqueNameFromMap(proposed, names, catalogPrefix, fieldPrefix);
            // When there is no new name or the store fails, the next id with the same text gets
            // its chance, and the field texts stay untouched.
            if (fresh.empty() || !mStringsManager->UpdateMapValue(id.view(), fresh)) continue;
            remapped = true;
            // This runs after the name itself was stored, so that fields are not pointed at a name
            // that the map did not take.
            if (!fieldPrefix.empty()) (void)UpdateMapFromListForFields(name, fresh, fieldPrefix);
            // One renamed id per name is enough. Going on would give a further id with this text a
            // different number.
            break;
        }
    }
    return remapped;
}

// Works like UpdateMapFromList, but picks the catalog's members by a flag and has no field texts
// to adapt.
bool DynamicTemplateXML_Director::UpdateMapFromListForFolders(DBCatalog& catalog, View folderPrefix) {
    const std::vector<unistring> names = GetCatalogMemberNames(catalog);
    if (names.empty() || !mStringsManager) return false;
    bool remapped = false;
    // The names were copied beforehand, and the loop changes the strings map, not the catalog, so
    // the iterator's position stays valid while entries are renamed.
    const std::unique_ptr<DBMemberIterator> members = catalog.MakeIterator(DBCatalog::OrderingID::kKey);
    members->Reset(DBMemberIterator::Position::kStart);
    while (members->Next()) {
        const HBAbstractKey key = members->GetCurrentKey();
        const unistring name = catalog.GetMemberName(key);
        // The lowest flag bit selects the members to handle. The other members still count through
        // the names list, which holds them all and which the numbering avoids.
        if ((catalog.GetMemberFlags(key) & 1) == 0 || IgnoreName(name) || !mStringsManager->HasMapValue(name)) {
            continue;
        }
        for (const unistring& id : mStringsManager->GetMapKeys(name)) {
            if (!folderPrefix.empty() && !Contains(id, folderPrefix)) continue;
            // The field prefix is empty, so ids of fields do not count as clashes unless they also
            // contain the folder prefix.
            const unistring fresh = MakeUniqueNameFromMap(name, names, folderPrefix, {});
            if (!fresh.empty()) {
                (void)mStringsManager->UpdateMapValue(id.view(), fresh);
                remapped = true;
            }
            // Only the first id that fits the prefix is considered for a name, whether or not a
            // new name was found for it.
            break;
        }
    }
    return remapped;
}

// Uses the names that BuildLayoutObjectNamesList took from the layout. If "Add" is in use, the
// result is "Add 2", or "Add 3" when that is in use as well; a name not in use comes back as it
// is.
unistring DynamicTemplateXML_Director::UniqueLayoutObjectName(const unistring& name) const {
    if (mUsedLayoutObjectNames.empty() || !mUsedLayoutObjectNames.contains(name)) return name;
    unistring candidate;
    for (uint32_t number = 2; number <= kLastLayoutObjectNumber; ++number) {
        candidate = name + u" " + unistring::NumToString(number);
        if (!mUsedLayoutObjectNames.contains(candidate)) break;
    }
    return candidate;
}

// Collects attribute values from the whole subtree, in document order and with a parent before its
// children. Values are appended, so what the caller already has in the list is kept.
void DynamicTemplateXML_Director::GetAttributeValuesFromXML(const Document& document, const TF_XML_Result* node,
                                                            View element, View attribute,
                                                            std::vector<unistring>& values) {
    // A caller may pass the result of a lookup that found nothing; the list then stays as it was.
    if (!document || !node) return;
    const TF_XML_Results& xml = *document;
    for (TF_XML_Result* child = xml.GetFirstChild(node); child; child = xml.GetNextPeer(child)) {
        if (IsNamed(child, element)) {
            unistring value = xml.GetAttribute(attribute, child);
            if (!value.empty()) values.push_back(std::move(value));
        }
        // The descent also goes into elements that matched, because a layout object can contain
        // further layout objects whose names are needed too.
        GetAttributeValuesFromXML(document, child, element, attribute, values);
    }
}

// Preparing the map before a document modifies a file

void DynamicTemplateXML_Director::PreflightModifyXMLForTempateTable(Document&) {
    const unistring& name = mSessionRecord.templateTableName;
    // The placeholder is replaced just while an add-on is being installed in template-table mode
    // and a name is known. In other runs the map keeps its texts.
    if (GetProcessingMode() != Mode::kAddonInstall || !mSessionRecord.templateTableMode || name.empty()) return;
    if (!mStringsManager) return;
    // The result of each store is ignored, so an add-on without, say, a layout-object text does
    // not stop the others from being replaced. The field texts are adapted afterwards, once for
    // occurrences and once for tables.
    for (const unistring& prefix : kTemplateTablePrefixes) {
        (void)mStringsManager->UpdateMapValue(
            DotStringsManager::DeriveStringID(prefix.view(), kTemplateTablePlaceholder).view(), name);
    }
    (void)UpdateMapFromListForFields(unistring(kTemplateTablePlaceholder), name, kDotStringsTableOccurrenceField);
    (void)UpdateMapFromListForFields(unistring(kTemplateTablePlaceholder), name, kDotStringsBaseTableField);
}

// Renames one map entry and the field texts qualified by its old text. The strings manager is used
// without a test, so the caller must have made sure that there is one.
void DynamicTemplateXML_Director::RenameForPortal(const unistring& id, const unistring& newName, View fieldPrefix) {
    // The old text has to be read before the store, which overwrites it; the field rewrite needs
    // it as its search text.
    const unistring old = mStringsManager->GetMapValue(id.view());
    // With an empty old text the search text would be just the colons, and each qualified field
    // would get the new name inserted. Hence the test.
    if (mStringsManager->UpdateMapValue(id.view(), newName) && !old.empty()) {
        (void)UpdateMapFromListForFields(old, newName, fieldPrefix);
    }
}

// Reads the portal setup of a dynamic template in advance: the bounds, the portal's occurrence and
// the primary table. In a many-to-many setup it then gives layout, occurrence and table one common
// name in the map.
void DynamicTemplateXML_Director::PreflightModifyXML(Document& document) {
    // The reset stands before the test of the mode, so values from an earlier document are dropped
    // even when this one has no setup to read.
    ResetDirectivesData(mPortalSetupInfo);
    if (GetProcessingMode() != Mode::kDynamicTemplateApply || !document) return;
    TF_XML_Results& xml = *document;
    TF_XML_Result* root = ObjectTransferUtility::GetXML2HeaderNode(xml, GetProcessingMode());
    if (!root) return;
    TF_XML_Result* directives = xml.GetNextChildByName(kXMLEngine_Directives_Tag, root);
    TF_XML_Result* portalSetup = xml.GetNextChildByName(kXMLEngine_PortalSetup_Tag, directives);
    unistring portalOccurrenceID;
    for (TF_XML_Result* object = xml.GetNextChildByName(kXMLEngine_LayoutObject_Tag, portalSetup); object;
         object = xml.GetNextChildByName(kXMLEngine_LayoutObject_Tag, portalSetup, object)) {
        const unistring type = xml.GetAttribute(kXMLEngine_type_Attribute, object);
        if (type.CaseInsensitiveEqual(kXMLEngine_Portal_Tag)) {
            // If there are several portals, the bounds of the last one are kept, whereas the
            // occurrence comes from the first one that names one.
            mPortalSetupInfo.portalBounds =
                ObjectTransferUtility::ExtractCoordRect(nullptr, xml, object, kXMLEngine_Bounds_Tag);
            if (portalOccurrenceID.empty()) {
                TF_XML_Result* portal = xml.GetNextChildByName(kXMLEngine_Portal_Tag, object);
                TF_XML_Result* reference = xml.GetNextChildByName(kXMLEngine_TableOccurrenceReference_Tag, portal);
                if (reference) portalOccurrenceID = xml.GetAttribute(kXMLEngine_name_Attribute, reference);
            }
        } else if (type.CaseInsensitiveEqual(kXMLEngine_Button_Tag)) {
            mPortalSetupInfo.buttonBounds =
                ObjectTransferUtility::ExtractCoordRect(nullptr, xml, object, kXMLEngine_Bounds_Tag);
        }
        ContinueTask();
    }
    TF_XML_Result* metadata = xml.GetNextChildByName(kXMLEngine_Metadata_Tag, directives);
    // UpdateTableName later compares this value with the identity of each base table to find the
    // one to rename.
    if (TF_XML_Result* primary = xml.GetNextChildByName(kPrimaryElement, metadata)) {
        mPortalSetupInfo.primaryTableUUID = primary->value;
    }

    const bool localising = LocalisationHandedOn();
    TF_XML_Result* structure = xml.GetNextChildByName(kXMLEngine_Structure_Tag, root);
    // The layout catalog is looked for directly under the structure element, not under its action elements.
    TF_XML_Result* layouts = xml.GetNextChildByName(kXMLEngine_LayoutCatalog_Tag, structure);
    // The additional field marks a setup with a join table, as
    // ProcessDirectivesXML_PortalSetup_SetProgrammaticsInfo also reads it. Without it the names in
    // the map stay as they are.
    if (directives && xml.GetNextChildByName(kXMLEngine_AdditionalField_Tag, portalSetup) && layouts &&
        mWindowContext) {
        TFFileUser& file = mWindowContext->GetFileUser();
        // The name says which occurrence the portal is used from. On a layout based on
        // "Customers", a layout text "Orders" becomes "Customers | Orders".
        const unistring prefix =
            file.GetTableAliasCatalog().GetMemberName(mWindowContext->GetLayout().GetTableAliasKey()) +
            unistring(kNameJoiner);
        for (TF_XML_Result* layout = xml.GetNextChildByName(kXMLEngine_Layout_Tag, layouts); layout;
             layout = xml.GetNextChildByName(kXMLEngine_Layout_Tag, layouts, layout)) {
            TF_XML_Result* reference = xml.GetNextChildByName(kXMLEngine_TableOccurrenceReference_Tag, layout);
            // The wanted layout is the one based on the same occurrence as the portal. Both sides
            // are ids from the document, so they can be compared before any text is filled in.
            if (!reference || !xml.GetAttribute(kXMLEngine_name_Attribute, reference)
                                   .CaseInsensitiveEqual(portalOccurrenceID.view())) {
                continue;
            }
            // At this stage the name attribute holds an id of the strings map, and the visible
            // text has to be looked up through it.
            const unistring layoutID = xml.GetAttribute(kXMLEngine_name_Attribute, layout);
            if (localising) {
                // The new name is checked against the tables of the file, because the base table
                // receives it too. If "Customers | Orders" is a table already, the result is
                // "Customers | Orders 2".
                mPortalSetupInfo.portalLayoutName =
                    MakeUniqueName(prefix + mStringsManager->GetMapValue(layoutID.view()),
                                   GetCatalogMemberNames(file.GetTableCatalog()), {}, 0);
                (void)mStringsManager->UpdateMapValue(layoutID.view(), mPortalSetupInfo.portalLayoutName);
            }
            break;
        }
    }

    const unistring& newName = mPortalSetupInfo.portalLayoutName;
    // Occurrence and table are renamed only together with the layout. If no layout received a name
    // above, their texts stay.
    if (newName.empty() || portalOccurrenceID.empty() || !localising) return;
    RenameForPortal(portalOccurrenceID, newName, kDotStringsTableOccurrenceField);
    // The table's id is derived from the occurrence's by exchanging the prefix. This relies on
    // both ids having the same remainder.
    unistring tableID = portalOccurrenceID;
    tableID.ReplaceAll(kDotStringsTableOccurrence, kDotStringsBaseTable);
    RenameForPortal(tableID, newName, kDotStringsBaseTableField);
}

bool DynamicTemplateXML_Director::PreflightExistingTables(DBFileUser&) { return false; }

// Moves the document's names out of the way of names that the file already uses, one catalog after
// the other. Results of the single renames are ignored, so the method reports success in either
// case.
Error DynamicTemplateXML_Director::RemapCatalogMemberNames(DBFileUser& file, Document&, bool remap) {
    if (!remap) return Error{};
    (void)UpdateMapFromList(GetCatalogMemberNames(file.GetTableCatalog()), kDotStringsBaseTable,
                            kDotStringsBaseTableField);
    (void)UpdateMapFromList(GetCatalogMemberNames(file.GetTableAliasCatalog()), kDotStringsTableOccurrence,
                            kDotStringsTableOccurrenceField);
    (void)UpdateMapFromList(GetCatalogMemberNames(file.GetValueListCatalog()), kDotStringsValueList, {});
    // Layout and script catalogs belong to the engine's kind of file. For a plain database file
    // the cast gives null, and the two steps are left out.
    if (auto* engineFile = dynamic_cast<TFFileUser*>(&file)) {
        (void)UpdateMapFromList(GetCatalogMemberNames(engineFile->GetLayoutCatalog()), kDotStringsLayout, {});
        (void)UpdateMapFromList(GetCatalogMemberNames(engineFile->GetScriptCatalog()), kDotStringsScript, {});
    }
    return Error{};
}

// Table renames

Error DynamicTemplateXML_Director::UpdateTableName(Document& document, bool localise, bool anyTable) {
    // Two outcomes are kept apart for the caller: no table was renamed, or a table was found but
    // the map did not take its new name.
    const Error kNoTableRenamed{65535};
    const Error kStoreFailed{20409};
    Error result = kNoTableRenamed;
    const unistring newName = mPortalSetupInfo.newTableName;
    // A missing strings manager is tolerated when localisation is suppressed. The helpers below
    // then report no keys and no texts, so nothing is stored.
    if (!document || (localise && !mStringsManager && !mSuppressLocalization) || newName.empty()) return result;
    // Unless the first table will do, the primary table must be known from PreflightModifyXML, as
    // there is nothing else to recognise it by.
    if (!anyTable && mPortalSetupInfo.primaryTableUUID.empty()) return result;
    TF_XML_Results& xml = *document;
    TF_XML_Result* root = ObjectTransferUtility::GetXML2HeaderNode(xml, GetProcessingMode());
    if (!root) return result;
    DotStringsManager* strings = mStringsManager.get();
    auto isKey = [strings](const unistring& id) { return strings && strings->HasMapKey(id.view()); };
    auto mapped = [strings](const unistring& id) { return strings ? strings->GetMapValue(id.view()) : unistring(); };
    auto store = [strings](const unistring& id, const unistring& text) {
        return strings && strings->UpdateMapValue(id.view(), text);
    };

    // This state is carried from catalog to catalog: occurrences, layouts and scripts are handled
    // by what the base table left here. They must therefore come after the base tables in the
    // document, or they are passed over.
    TableRenameWalk walk;
    for (TF_XML_Result* section = xml.GetFirstChild(root); section; section = xml.GetNextPeer(section)) {
        if (IsNamed(section, kXMLEngine_Structure_Tag)) {
            for (TF_XML_Result* action = xml.GetFirstChild(section); action; action = xml.GetNextPeer(action)) {
                for (TF_XML_Result* catalog = xml.GetFirstChild(action); catalog; catalog = xml.GetNextPeer(catalog)) {
                    const bool known = IsNamed(catalog, kXMLEngine_BaseTableCatalog_Tag) ||
                                       IsNamed(catalog, kXMLEngine_TableOccurrenceCatalog_Tag) ||
                                       IsNamed(catalog, kXMLEngine_LayoutCatalog_Tag) ||
                                       IsNamed(catalog, kXMLEngine_ScriptCatalog_Tag);
                    if (!known) continue;
                    for (TF_XML_Result* member = xml.GetFirstChild(catalog); member; member = xml.GetNextPeer(member)) {
                        if (IsNamed(member, kXMLEngine_BaseTable_Tag)) {
                            // Once a table has been picked, the later ones are not looked at, even
                            // if storing its name failed.
                            if (!walk.table.empty()) continue;
                            UUniqueID uuid;
                            HBAbstractKey modifications;
                            unistring identity;
                            // A table is identified by its UUID. Where that cannot be read, the
                            // last of its tags takes its place, and with neither the table can be
                            // chosen only when any table will do.
                            if (ObjectTransferUtility::ExtractUUID(nullptr, xml, member, uuid, modifications, true)) {
                                identity = uuid.ConvertToHex();
                            } else {
                                std::vector<unistring> tags;
                                if (ObjectTransferUtility::ExtractTagList(nullptr, xml, member, tags) &&
                                    !tags.empty()) {
                                    identity = tags.back();
                                }
                            }
                            // With anyTable the first base table is taken; otherwise its identity
                            // must equal the primary table's. In both cases nothing is chosen
                            // unless the caller asked to localise.
                            const bool chosen =
                                anyTable ? localise
                                         : !identity.empty() && localise &&
                                               identity.CaseInsensitiveEqual(mPortalSetupInfo.primaryTableUUID.view());
                            if (!chosen) continue;
                            walk.table = xml.GetAttribute(kXMLEngine_name_Attribute, member);
                            // A table without a name has no id in the map, so the new name goes
                            // straight into the document. The walk's table stays empty, and the
                            // search continues with the next table.
                            if (walk.table.empty()) {
                                (void)xml.SetAttribute(kXMLEngine_name_Attribute, newName.view(), member);
                                continue;
                            }
                            if (!isKey(walk.table)) continue;
                            // The old text is remembered before it is overwritten. The field
                            // rewrite needs it, and so do the steps for occurrences, layouts and
                            // scripts.
                            walk.oldText = mapped(walk.table);
                            if (store(walk.table, newName)) {
                                (void)UpdateMapFromListForFields(walk.oldText, newName, kDotStringsBaseTableField);
                                result = Error{};
                                // This leaves the table catalog only. The walk continues with the
                                // catalogs after it, which follow the new name.
                                break;
                            }
                            result = kStoreFailed;
                        } else if (IsNamed(member, kXMLEngine_TableOccurrence_Tag)) {
                            // One occurrence takes the new name, and only after a table with a
                            // text was found; further occurrences of the table keep theirs.
                            if (!walk.occurrence.empty() || walk.table.empty() || walk.oldText.empty()) continue;
                            TF_XML_Result* base = xml.GetNextChildByName(kXMLEngine_BaseTableReference_Tag, member);
                            if (!base || !xml.GetAttribute(kXMLEngine_name_Attribute, base)
                                              .CaseInsensitiveEqual(walk.table.view())) {
                                continue;
                            }
                            walk.occurrence = xml.GetAttribute(kXMLEngine_name_Attribute, member);
                            // The occurrence gets the same name as its table, and occurrence
                            // fields qualified by the table's old text follow it.
                            if (!walk.occurrence.empty() && isKey(walk.occurrence) && store(walk.occurrence, newName)) {
                                (void)UpdateMapFromListForFields(walk.oldText, newName,
                                                                 kDotStringsTableOccurrenceField);
                                break;
                            }
                        } else if (IsNamed(member, kXMLEngine_Layout_Tag) || IsNamed(member, kXMLEngine_Script_Tag)) {
                            if (!localise || walk.oldText.empty()) continue;
                            const unistring id = xml.GetAttribute(kXMLEngine_name_Attribute, member);
                            if (id.empty()) continue;
                            const unistring text = mapped(id);
                            if (IgnoreName(text)) continue;
                            // A folder is renamed only if it had the table's old name; other
                            // members get the new name put in front. From "Tasks" to "Jobs", the
                            // folder "Tasks" becomes "Jobs", the folder "Reports" stays, and the
                            // layout "List" becomes "Jobs | List".
                            if (xml.GetAttribute(kXMLEngine_isFolder_Attribute, member).CaseInsensitiveEqual(u"True")) {
                                if (text.CaseInsensitiveEqual(walk.oldText.view()) && isKey(id))
                                    (void)store(id, newName);
                            } else if (isKey(id)) {
                                (void)store(id, newName + unistring(kNameJoiner) + text);
                            }
                        }
                    }
                }
            }
        } else if (IsNamed(section, kXMLEngine_Directives_Tag) && GetProcessingMode() == Mode::kDynamicTemplateApply) {
            // The names are gathered from the whole portal setup, so objects nested in the portal
            // are renamed along with the portal and its button.
            std::vector<unistring> ids;
            GetAttributeValuesFromXML(document, xml.GetNextChildByName(kXMLEngine_PortalSetup_Tag, section),
                                      kXMLEngine_LayoutObject_Tag, kXMLEngine_name_Attribute, ids);
            const unistring calculationText = unistring(kDotStringsCalculation) + unistring(kDotStringsText);
            for (const unistring& id : ids) {
                // A true answer from isKey also proves that there is a strings manager, which the
                // direct call in the inner loop needs.
                if (!localise || !isKey(id)) continue;
                const unistring text = mapped(id);
                // Here the table's name goes last: "Add" becomes "Add | Jobs", with a number
                // behind it if the layout already has an object of that name.
                const unistring unique = UniqueLayoutObjectName(text + unistring(kNameJoiner) + newName);
                (void)store(id, unique);
                // A calculation may refer to the object by its name. The first calculation entry
                // with the same old text therefore gets the identical new name, number included,
                // or the reference would lead nowhere.
                for (const unistring& other : strings->GetMapKeys(text.view())) {
                    if (!other.starts_with(calculationText.view())) continue;
                    (void)store(other, unique);
                    break;
                }
            }
        }
    }
    return result;
}

}  // namespace Zelto
