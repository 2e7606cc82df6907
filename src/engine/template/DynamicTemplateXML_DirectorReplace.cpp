// Replace actions: a "replace" element names one member of the file by its UUID and carries its new definition, which
// the member's transfer object writes over the member in place, keeping its key. The replace pass after an add action
// feeds members that need a second reading through the same handlers.

#include <algorithm>
#include <array>
#include <unordered_set>

#include "basekit/core/ErrorString.h"
#include "basekit/core/ScopedSetter.h"
#include "basekit/crypto/UUniqueID.h"
#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/catalog/DBSchema.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/library/DBPStoreCatalog.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/resource/ErrorMessages.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBRelationCatalog.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/functions/DBFunctionCatalog.h"
#include "datacore/schema/sources/DBBaseDirectoryCatalog.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "datacore/security/DBPrivilegeExtensionsCatalog.h"
#include "datacore/security/DBPrivilegesCatalog.h"
#include "datacore/security/DBUserAccountCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/GraphLayoutObjectStore.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/ScriptStepList.h"
#include "engine/script/ScriptStepListIter.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/script/menus/TFCustomMenuCatalog.h"
#include "engine/script/menus/TFCustomMenuSetCatalog.h"
#include "engine/session/TFFileUser.h"
#include "engine/template/DirectorWalks.h"
#include "engine/template/DynamicTemplateXML_Director.h"
#include "engine/theme/TFThemeCatalog.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferMatching.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferAccounts.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMemberBase.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMenus.h"
#include "engine/xml/transfer/catalogs/ObjectTransferScripts.h"
#include "engine/xml/transfer/steps/ScriptStepXML.h"
#include "strings/logs.h"

namespace Zelto {

struct DynamicTemplateXML_Director::ReplaceKindEntry {
    /// How a handler finds its catalog and what it does around the transfer object's `Replace`.
    enum class Handling : uint8_t {
        kOpenAndCommit,  ///< a catalog of the file, opened first and committed after
        kInPlace,        ///< a catalog of the schema's file, neither opened nor committed
        kSchema,         ///< a catalog of a schema made on the file, committed through it
        kMenus,          ///< the transfer object's own catalog; only the member key is given
        kField,
        kLayout,
        kLayoutObject,
        kScriptStep,
        kScript,
        kGraphNote,
    };

    std::u16string_view type;
    uint16_t transferType;
    std::u16string_view memberElement;
    DynTempXML_ProcessingInfo::Kind counter;
    Handling handling;
};

namespace {

using View = std::u16string_view;
using Kind = DynTempXML_ProcessingInfo::Kind;

constexpr View kReplaceTag = u"replace";
constexpr View kFromField = u"FromField";

using ReplaceKind = DynamicTemplateXML_Director::ReplaceKindEntry;
using Handling = ReplaceKind::Handling;

constexpr std::array<ReplaceKind, 21> kReplaceKinds{{
    {u"LayoutObject", kObjectTransferType_Layouts, kXMLEngine_LayoutObject_Tag, Kind::kLayoutObjects,
     Handling::kLayoutObject},
    {u"Layout", kObjectTransferType_Layouts, kXMLEngine_Layout_Tag, Kind::kLayouts, Handling::kLayout},
    {u"Field", kObjectTransferType_Fields, kXMLEngine_Field_Tag, Kind::kFields, Handling::kField},
    {u"ValueList", kObjectTransferType_ValueLists, kXMLEngine_ValueList_Tag, Kind::kValueLists,
     Handling::kOpenAndCommit},
    {u"CustomMenu", kObjectTransferType_Menus, kXMLEngine_CustomMenu_Tag, Kind::kCustomMenus, Handling::kMenus},
    {u"ScriptStep", kObjectTransferType_ScriptSteps, kXMLEngine_Step_Tag, Kind::kScriptSteps, Handling::kScriptStep},
    {u"Script", kObjectTransferType_Scripts, kXMLEngine_Script_Tag, Kind::kScripts, Handling::kScript},
    {u"CustomMenuSet", kObjectTransferType_MenuSets, kXMLEngine_CustomMenuSet_Tag, Kind::kCustomMenuSets,
     Handling::kMenus},
    {u"Theme", kObjectTransferType_Themes, kXMLEngine_Theme_Tag, Kind::kThemes, Handling::kOpenAndCommit},
    {u"CustomFunction", kObjectTransferType_Functions, kXMLEngine_CustomFunction_Tag, Kind::kCustomFunctions,
     Handling::kInPlace},
    {u"ExternalDataSource", kObjectTransferType_ExternalDataSources, kXMLEngine_ExternalDataSource_Tag,
     Kind::kExternalDataSources, Handling::kOpenAndCommit},
    {u"PrivilegeSet", kObjectTransferType_PrivilegeSets, kXMLEngine_PrivilegeSet_Tag, Kind::kPrivilegeSets,
     Handling::kInPlace},
    {u"ExtendedPrivilege", kObjectTransferType_ExtendedPrivileges, kXMLEngine_ExtendedPrivilege_Tag,
     Kind::kExtendedPrivileges, Handling::kInPlace},
    {u"BaseTable", kObjectTransferType_Tables, kXMLEngine_BaseTable_Tag, Kind::kBaseTables, Handling::kSchema},
    {u"Relationship", kObjectTransferType_Relationships, kXMLEngine_Relationship_Tag, Kind::kRelationships,
     Handling::kSchema},
    {u"BaseDirectory", kObjectTransferType_BaseDirectories, kXMLEngine_BaseDirectory_Tag, Kind::kBaseDirectories,
     Handling::kOpenAndCommit},
    {u"TableOccurrence", kObjectTransferType_TableOccurrences, kXMLEngine_TableOccurrence_Tag, Kind::kTableOccurrences,
     Handling::kSchema},
    {u"TableOccurrenceNotes", kObjectTransferType_TableOccurrenceNotes, kXMLEngine_TableOccurrenceNotes_Tag,
     Kind::kTableOccurrences, Handling::kGraphNote},
    {u"Account", kObjectTransferType_Accounts, kXMLEngine_Account_Tag, Kind::kAccounts, Handling::kInPlace},
    {u"PersistentStore", kObjectTransferType_PersistentDatas, kXMLEngine_PersistentStore_Tag, Kind::kPersistentStores,
     Handling::kOpenAndCommit},
    // A patch carries a changed file access entry as any other changed member.
    {u"Authorization", kObjectTransferType_AuthFile, kXMLEngine_Authorization_Tag, Kind::kFileAccess,
     Handling::kOpenAndCommit},
}};

/// The own and source UUIDs of a script's steps, as they were before a replace read its steps anew.
struct StepIdentity {
    UUniqueID own;
    UUniqueID source;
    bool taken = false;
};

std::vector<StepIdentity> StepIdentities(const ScriptStepList& steps) {
    std::vector<StepIdentity> identities;
    identities.reserve(static_cast<size_t>(steps.GetCount()));
    for (int index = 0; index < steps.GetCount(); ++index) {
        const HBAbstractKey& key = steps[index].GetDataKey();
        identities.push_back({steps.GetUUID(key, true), steps.GetUUID(key, false)});
    }
    return identities;
}

/// Gives the step read anew from `element` the identity of the step that it was before, the first not yet taken whose
/// own or source UUID is the one that the element carries, so that a replace changes the UUIDs of no step that it
/// keeps; a step that the script did not have keeps the element's UUID as its source, as a pasted one does.
void KeepStepIdentity(ScriptStepList& steps, int index, IObjectTransfer* transfer, const TF_XML_Results& xml,
                      const TF_XML_Result* element, std::vector<StepIdentity>& before) {
    xml.MarkReadWhole(xml.GetNextChildByName(kXMLEngine_SourceUUID_Tag, element));
    UUniqueID given;
    HBAbstractKey modifications;
    if (!ObjectTransferUtility::ExtractUUID(transfer, xml, element, given, modifications, true) || given.IsNull()) {
        return;
    }
    const HBAbstractKey& key = steps[index].MakeDataKey(steps);
    for (StepIdentity& old : before) {
        if (old.taken || (old.own != given && old.source != given)) continue;
        old.taken = true;
        steps.SetUUID(key, old.own, true);
        steps.SetUUID(key, old.source, false);
        return;
    }
    steps.SetUUID(key, given, false);
    steps.SetUUID(key, UUniqueID::Generate(), true);
}

const ReplaceKind* FindReplaceKind(const unistring& type) {
    for (const ReplaceKind& kind : kReplaceKinds) {
        if (type.CaseInsensitiveEqual(kind.type)) return &kind;
    }
    return nullptr;
}

using DirectorWalks::IsNamed;
using DirectorWalks::SameUUIDText;

DBCatalog& SchemaCatalogFor(const ReplaceKind& kind, DBSchema& schema) {
    if (kind.counter == Kind::kRelationships) return schema.GetRelationCatalog();
    if (kind.counter == Kind::kTableOccurrences) return schema.GetTableAliasCatalog();
    return schema.GetTableCatalog();
}

}  // namespace

// The replace action

uint32_t DynamicTemplateXML_Director::ProcessReplaceActions(DBFileUser& file, DBSchema& schema, Document& document,
                                                            TF_XML_Result* action) {
    if (!document || !action) return 0;
    // A replace keeps the keys and UUIDs of the members that it rewrites, so one index of a catalog serves every
    // member that the action replaces in it, where a look-up of its own would index the catalog again after each.
    std::unique_ptr<ObjectTransfer_MemberUUIDIndex> index;
    const ScopedSetter<std::unique_ptr<ObjectTransfer_MemberUUIDIndex>*> indexed(mPassIndex, &index);
    uint32_t children = 0;
    // A stopped task ends the run after the member in hand.
    for (TF_XML_Result* child = document->GetFirstChild(action); child && ContinueTask();
         child = document->GetNextPeer(child)) {
        ++children;
        if (!IsNamed(child, kReplaceTag) || mReplaceFailure) continue;
        // Fields are replaced in the run's schema. What follows them (a script's calculations, a custom function)
        // reads fields by name, so the renamed ones are committed first, as the add readers commit theirs.
        const bool field = document->GetAttribute(kXMLEngine_type_Attribute, child).CaseInsensitiveEqual(u"Field");
        if (!field && schema.HasChanges()) (void)schema.Commit();
        mReplaceAbandon = Error();
        if (ReplaceReferencedItem_INTERNAL(file, schema, document, child, /*apply*/ true)) continue;
        // A member that the file has and that could not be changed leaves the document unapplied: the run fails, and
        // the file stays as it was. What the file lacks is passed over, or refused first in a patch.
        if (!ReplaceReferencedItem_INTERNAL(file, schema, document, child, /*apply*/ false)) continue;
        mReplaceFailure = DescribeReplaceFailure(*document, child);
        ++mFailedTally;
    }
    return children;
}

namespace {

/// The name of the member that a replace element gives, as the document names it: the element's own, or its member's;
/// an account's is the name that it signs in with. Empty for a member without a name, such as a relationship.
unistring ReplacedMemberName(const TF_XML_Results& xml, const TF_XML_Result* element) {
    unistring name = xml.GetAttribute(kXMLEngine_name_Attribute, element);
    const ReplaceKind* kind = FindReplaceKind(xml.GetAttribute(kXMLEngine_type_Attribute, element));
    if (!kind || !name.empty()) return name;
    const TF_XML_Result* member = xml.GetNextChildByName(kind->memberElement, element);
    name = xml.GetAttribute(kXMLEngine_name_Attribute, member);
    // The steps of a script name it by a reference.
    if (name.empty() && kind->counter == Kind::kScripts) {
        name =
            xml.GetAttribute(kXMLEngine_name_Attribute, xml.GetNextChildByName(kXMLEngine_ScriptReference_Tag, member));
    }
    if (name.empty() && kind->counter == Kind::kAccounts) {
        const TF_XML_Result* signIn = xml.GetNextChildByName(
            kXMLEngine_AccountName_Tag, xml.GetNextChildByName(kXMLEngine_Authentication_Tag, member));
        if (signIn) name = signIn->value;
    }
    return name;
}

}  // namespace

Error DynamicTemplateXML_Director::DescribeReplaceFailure(const TF_XML_Results& xml,
                                                          const TF_XML_Result* element) const {
    // A reason that names what stood in the way, such as the member that has the name asked for, says it all.
    if (mReplaceAbandon.GetExtendedError()) return ErrorString(mReplaceAbandon);
    const Error reason = mReplaceAbandon ? mReplaceAbandon : Error(Error::kCannotModifyFile);
    const unistring type = xml.GetAttribute(kXMLEngine_type_Attribute, element);
    const unistring name = ReplacedMemberName(xml, element);
    if (name.empty()) {
        return ErrorString(reason.GetCode(), FormatLocalized(StringId::kTransferReplaceOfUUIDFailed,
                                                             {type, xml.GetAttribute(kXMLEngine_UUID_Tag, element),
                                                              GetErrorMessage(reason)}));
    }
    return ErrorString(reason.GetCode(),
                       FormatLocalized(StringId::kTransferReplaceFailed, {type, name, GetErrorMessage(reason)}));
}

void DynamicTemplateXML_Director::ProcessReplaceReferencedItem(DBFileUser& file, DBSchema& schema, Document& document,
                                                               TF_XML_Result* element) {
    (void)ReplaceReferencedItem_INTERNAL(file, schema, document, element, /*apply*/ true);
}

bool DynamicTemplateXML_Director::ReplaceReferencedItem_INTERNAL(DBFileUser& file, DBSchema& schema, Document& document,
                                                                 TF_XML_Result* element, bool apply) {
    // An element that names no member of a known kind is passed over whatever the file holds.
    if (!document || !element) return true;
    TF_XML_Results& xml = *document;
    const unistring type = xml.GetAttribute(kXMLEngine_type_Attribute, element);
    if (type.empty() || !xml.GetFirstChild(element)) return true;
    const ReplaceKind* kind = FindReplaceKind(type);
    if (!kind || !xml.GetNextChildByName(kind->memberElement, element)) return true;
    if (apply && PassesOverSecurity(kind->counter)) {
        xml.MarkReadWhole(element);
        return true;
    }
    std::unique_ptr<ObjectTransferBase> transfer =
        ObjectTransferServicesBase::CREATE(kind->transferType, mDocumentVersion, nullptr);
    if (!transfer) return true;
    auto* engineFile = dynamic_cast<TFFileUser*>(&file);
    if (engineFile && (kind->handling == Handling::kLayout || kind->handling == Handling::kLayoutObject)) {
        // With the occurrences, as where layouts are added: a layout and a portal name theirs.
        transfer->SetCatalogs(&engineFile->GetLayoutCatalog(), &engineFile->GetTableAliasCatalog());
    } else if (engineFile && kind->counter == Kind::kCustomMenus) {
        transfer->SetCatalogs(&engineFile->GetMenuCatalog(), nullptr);
    } else if (engineFile && kind->counter == Kind::kCustomMenuSets) {
        transfer->SetCatalogs(&engineFile->GetMenuSetCatalog(), &engineFile->GetMenuCatalog());
    }
    transfer->SetOwnerID(mOwnerContext);
    if (auto* accounts = dynamic_cast<ObjectTransferAccounts*>(transfer.get())) {
        accounts->SetPendingSets(&mPendingAccountSets);
    }
    if (!apply) return ProcessReplaceItem_INTERNAL(*kind, file, schema, document, element, *transfer, false);

    // The member's formulas that no file could keep as written go in as comments, each named with the run's own once.
    // The transfer's mode stays unknown, as the replacing reads the member as any document holds it.
    DynTempXML_ProcessingInfo commented;
    transfer->SetProcessingInfo(&commented);
    const bool replaced = ProcessReplaceItem_INTERNAL(*kind, file, schema, document, element, *transfer, true);
    transfer->SetProcessingInfo(nullptr);
    if (mReplayingAdd) commented.commentedOut.clear();
    for (size_t index = 0; index < commented.commentedOut.size(); ++index) {
        const int code = commented.commentedOutCodes[index];
        if (mDeserializeLogger) mDeserializeLogger->LogString(commented.commentedOut[index], code);
        mProcessingInfo.commentedOut.push_back(std::move(commented.commentedOut[index]));
        mProcessingInfo.commentedOutCodes.push_back(code);
    }
    if (replaced) {
        ++mProcessingInfo.replacedCounts[kind->counter];
        TF_XML_Result* calcs = xml.GetNextChildByName(kXMLEngine_CalcsForCustomFunctions_Tag, element);
        if (kind->counter == Kind::kCustomFunctions && calcs) {
            (void)ProcessCalcsForCustomFunctionsXML(&file, document, calcs);
        }
    } else if (const auto* member = dynamic_cast<const ObjectTransferMemberBase*>(transfer.get());
               member && !mReplaceAbandon) {
        mReplaceAbandon = member->GetAbandonError();
    }
    mReplaceOwner = KNull;
    mReplaceMember = KNull;
    return replaced;
}

bool DynamicTemplateXML_Director::ProcessReplaceItem_INTERNAL(const ReplaceKindEntry& kind, DBFileUser& file,
                                                              DBSchema& schema, Document& document,
                                                              TF_XML_Result* element, ObjectTransferBase& transfer,
                                                              bool apply) {
    TF_XML_Results& xml = *document;
    TF_XML_Result* member = xml.GetNextChildByName(kind.memberElement, element);
    if (!member) return false;
    const unistring uuid = xml.GetAttribute(kXMLEngine_UUID_Tag, element);
    unistring id = xml.GetAttribute(kXMLEngine_id_Attribute, element);
    unistring name = xml.GetAttribute(kXMLEngine_name_Attribute, element);
    auto replaceMember = [&](DBCatalog& catalog, const HBAbstractKey& owner, const HBAbstractKey& key) {
        mReplaceOwner = owner;
        mReplaceMember = key;
        transfer.SetCatalogs(&catalog, nullptr);
        transfer.SetCatalogMemberKey(&mReplaceMember);
        transfer.SetReplacementMode(&mReplaceOwner, &mReplaceMember);
        return transfer.Replace(xml, member);
    };
    auto find = [&](DBCatalog& catalog, const unistring& owner, ObjectTransfer_MemberUUIDIndex* index = nullptr) {
        return ObjectTransfer_FindMatchingCatalogMemberUUID(&catalog, id, name, uuid, owner, &transfer, index);
    };
    auto found = [](const HBAbstractKey& key) { return key != KUnknown && key != KNull; };

    switch (kind.handling) {
        case Handling::kOpenAndCommit: {
            DBCatalog* catalog = CatalogOfKind(kind.counter, file, schema, document, element);
            if (!catalog) return false;
            if (kind.counter == Kind::kPersistentStores) {
                id = xml.GetAttribute(kXMLEngine_id_Attribute, member);
                name = xml.GetAttribute(kXMLEngine_name_Attribute, member);
            }
            if (!apply) return found(find(*catalog, mOwnerContext));
            const bool wasOpen = catalog->IsOpen();
            if (catalog->Open(false)) return false;
            const HBAbstractKey key = find(*catalog, mOwnerContext, PassIndexOf(*catalog));
            if (!found(key)) {
                // A catalog opened only to look for the member is given back, or it would stay locked.
                if (!wasOpen) catalog->Abort();
                return false;
            }
            const Error replaced = replaceMember(*catalog, KNull, key);
            const Error committed = catalog->Commit(true);
            return !replaced && !committed;
        }
        case Handling::kInPlace: {
            DBCatalog* catalog = CatalogOfKind(kind.counter, schema.GetFileUser(), schema, document, element);
            if (!catalog) return false;
            if (kind.counter == Kind::kCustomFunctions) schema.GetFileUser().GetFunctionCatalog().RefreshCachedData();
            const HBAbstractKey key = find(*catalog, mOwnerContext, PassIndexOf(*catalog));
            if (!apply) return found(key);
            return found(key) && !replaceMember(*catalog, KNull, key);
        }
        case Handling::kSchema: {
            if (!apply) return found(find(SchemaCatalogFor(kind, schema), mOwnerContext));
            DBSchema own(file);
            DBCatalog& catalog = SchemaCatalogFor(kind, own);
            if (catalog.Open(false)) return false;
            const HBAbstractKey key = find(catalog, mOwnerContext);
            if (!found(key)) return false;
            const Error replaced = replaceMember(catalog, KNull, key);
            if (own.Commit()) {
                own.Abort();
                return false;
            }
            return !replaced;
        }
        case Handling::kMenus: {
            DBCatalog* catalog = transfer.GetCatalog();
            if (!catalog) return false;
            const HBAbstractKey key = find(*catalog, mOwnerContext, PassIndexOf(*catalog));
            if (!found(key) || !apply) return found(key);
            mReplaceMember = key;
            transfer.SetCatalogMemberKey(&mReplaceMember);
            // A menu of the add action is read again for the steps of its items, which name what the file lacks now.
            if (auto* menus = dynamic_cast<ObjectTransferMenus*>(&transfer); menus && mReplayingAdd) {
                menus->SetReplaceReading(ObjectTransferMenus::Reading::kAgain);
            }
            return !transfer.Replace(xml, member);
        }
        case Handling::kField: {
            const std::unique_ptr<ObjectTransferBase> tables =
                ObjectTransferServicesBase::CREATE(kObjectTransferType_Tables, mDocumentVersion, nullptr);
            const HBAbstractKey table = ObjectTransferUtility::ExtractBaseTableReference(
                tables.get(), xml, element, schema.GetTableCatalog(), mOwnerContext);
            if (!xml.GetNextChildByName(kXMLEngine_BaseTableReference_Tag, element) || !found(table)) return false;
            DBFieldCatalog& fields = schema.GetFieldCatalog(table);
            const HBAbstractKey key = find(fields, mOwnerContext, PassIndexOf(fields));
            if (!found(key) || !apply) return found(key);
            mReplaceOwner = table;
            mReplaceMember = key;
            transfer.SetCatalogs(&fields, &schema.GetTableCatalog());
            transfer.SetCatalogMemberKey(&mReplaceOwner);
            transfer.SetReplacementMode(&mReplaceOwner, &mReplaceMember);
            return !transfer.Replace(xml, member);
        }
        case Handling::kLayout: {
            DBCatalog* layouts = transfer.GetCatalog();
            UUniqueID requested;
            if (!layouts || !requested.SetFromHex(uuid) || requested.IsNull()) return false;
            id = xml.GetAttribute(kXMLEngine_id_Attribute, member);
            name = xml.GetAttribute(kXMLEngine_name_Attribute, member);
            const HBAbstractKey key = find(*layouts, {}, mOwnerContext.empty() ? PassIndexOf(*layouts) : nullptr);
            if (!found(key)) return false;
            // A match by id and name alone is not the layout; a file made from a saved document knows the layout by
            // its source UUID, the one that the document gave it, as it knows its objects.
            const std::unique_ptr<DBCatalogMember> layout = layouts->MakeMember(key);
            if (!layout->IsSameUUID(requested, true) && !layout->IsSameUUID(requested, false)) return false;
            if (!apply) return true;
            mReplaceMember = key;
            transfer.SetCatalogMemberKey(&mReplaceMember);
            // No owner: the layouts' transfer object reads an owner key, even a null one, as the layout of an object
            // to replace, and would look for an object under the layout's key.
            transfer.SetReplacementMode(nullptr, &mReplaceMember);
            return !transfer.Replace(xml, member);
        }
        case Handling::kLayoutObject: {
            auto* layouts = dynamic_cast<TFLayoutCatalog*>(transfer.GetCatalog());
            if (!layouts || uuid.empty()) return false;
            const HBAbstractKey layoutKey =
                ObjectTransferUtility::ExtractLayoutReference(&transfer, xml, element, *layouts);
            if (!found(layoutKey) || !layouts->MemberExists(layoutKey)) return false;
            HBAbstractKey objectKey = KNull;
            {
                TFLayout layout(*layouts, layoutKey);
                if (layout.Open(false, false)) return false;
                LayoutObjectStore& store = layout.GetObjectStore();
                for (LayoutObject* object : store.GetRoot().GetPreorderList()) {
                    if (SameUUIDText(store.GetUUID(object->GetKey(), true), uuid) ||
                        SameUUIDText(store.GetUUID(object->GetKey(), false), uuid)) {
                        objectKey = object->GetKey();
                        break;
                    }
                }
                layout.Abort();
            }
            if (objectKey == KNull || !apply) return objectKey != KNull;
            mReplaceOwner = layoutKey;
            mReplaceMember = objectKey;
            transfer.SetCatalogMemberKey(&mReplaceOwner);
            transfer.SetReplacementMode(&mReplaceOwner, &mReplaceMember);
            return !transfer.Replace(xml, member);
        }
        case Handling::kScriptStep: {
            auto* engineFile = dynamic_cast<TFFileUser*>(&file);
            if (!engineFile || uuid.empty()) return false;
            TFScriptCatalog& scripts = engineFile->GetScriptCatalog();
            const HBAbstractKey key =
                ObjectTransferUtility::ExtractScriptReference(&transfer, xml, element, scripts, mOwnerContext);
            if (!found(key) || !scripts.MemberExists(key)) return false;
            TFScript script(scripts, key);
            if (script.Open(false)) return false;
            ScriptStepListIter steps = script.GetStepList();
            const int index = DirectorWalks::StepOfUUID(*steps, uuid);
            if (index < 0 || !apply) {
                script.Abort();
                return index >= 0;
            }
            (void)steps->ReplaceFromXML(index, document, member, &transfer);
            NameIfTangled(script);
            return !script.Commit(true);
        }
        case Handling::kScript: {
            auto* engineFile = dynamic_cast<TFFileUser*>(&file);
            if (!engineFile) return false;
            TFScriptCatalog& scripts = engineFile->GetScriptCatalog();
            const HBAbstractKey key = find(scripts, mOwnerContext, PassIndexOf(scripts));
            if (!found(key) || !apply) return found(key);
            TFScript script(scripts, key);
            if (script.Open(false)) return false;
            if (TF_XML_Result* reference = xml.GetNextChildByName(kXMLEngine_ScriptReference_Tag, member)) {
                (void)script.SetName(xml.GetAttribute(kXMLEngine_name_Attribute, reference));
                ScriptStepListIter steps = script.GetStepList();
                std::vector<StepIdentity> before = StepIdentities(*steps);
                steps->Clear();
                TF_XML_Result* list = xml.GetNextChildByName(kXMLEngine_ObjectList_Tag, member);
                // Every step that stands in the list is read, whatever its count says.
                int64_t read = 0;
                for (TF_XML_Result* step = xml.GetFirstChild(list); step; step = xml.GetNextPeer(step), ++read) {
                    if (Error unlisted = ScriptStepXML::RefuseUnlistedStep(xml, step, static_cast<uint64_t>(read),
                                                                           script.GetName())) {
                        // The script stays as it was, and the patch fails with the step that it could not read.
                        mReplaceAbandon = std::move(unlisted);
                        script.Abort();
                        return false;
                    }
                    const int16_t index = steps->DeserializeFromXML(document, step, &transfer);
                    if (index >= 0) KeepStepIdentity(*steps, index, &transfer, xml, step, before);
                }
                NameIfTangled(script);
            } else if (TF_XML_Result* options = xml.GetNextChildByName(kXMLEngine_Options_Tag, member)) {
                (void)script.SetName(xml.GetAttribute(kXMLEngine_name_Attribute, member));
                ObjectTransferScripts::Replace_Options(xml, options, script);
                // The script keeps its identity and its tags: only its name and its options change.
                for (const View kept : {kXMLEngine_UUID_Tag, kXMLEngine_SourceUUID_Tag, kXMLEngine_TagList_Tag}) {
                    xml.MarkReadWhole(xml.GetNextChildByName(kept, member));
                }
            }
            if (script.Commit(true)) {
                script.Abort();
                return false;
            }
            return true;
        }
        case Handling::kGraphNote: {
            DBSchema own(file);
            DBCatalog& occurrences = own.GetTableAliasCatalog();
            GraphLayoutObjectStore notes(occurrences);
            notes.Load();
            (void)notes.ClearSelection();
            HBAbstractKey note = KNull;
            for (LayoutObject* object : notes.GetRoot().GetPreorderList()) {
                if (SameUUIDText(notes.GetUUID(object->GetKey(), true), uuid)) {
                    note = object->GetKey();
                    break;
                }
            }
            if (note == KNull || !apply) return note != KNull;
            if (occurrences.Open(false)) return false;
            const Error replaced = replaceMember(occurrences, KNull, note);
            if (own.Commit()) {
                own.Abort();
                return false;
            }
            return !replaced;
        }
    }
    return false;
}

// Whether an upgrade patch fits the file

namespace {

/// The UUIDs, upper-cased, of every element under the structure's add actions: a replace may rewrite a member that
/// the patch itself adds.
std::unordered_set<unistring> AddedUUIDs(TF_XML_Results& xml, TF_XML_Result* root) {
    std::unordered_set<unistring> uuids;
    std::vector<TF_XML_Result*> pending;
    for (TF_XML_Result* section = xml.GetFirstChild(root); section; section = xml.GetNextPeer(section)) {
        if (!IsNamed(section, kXMLEngine_Structure_Tag)) continue;
        for (TF_XML_Result* action = xml.GetFirstChild(section); action; action = xml.GetNextPeer(action)) {
            if (IsNamed(action, kXMLEngine_AddAction_Tag)) pending.push_back(action);
        }
    }
    while (!pending.empty()) {
        TF_XML_Result* element = pending.back();
        pending.pop_back();
        if (IsNamed(element, kXMLEngine_UUID_Tag)) uuids.insert(element->value.Uppercased());
        for (TF_XML_Result* child = xml.GetFirstChild(element); child; child = xml.GetNextPeer(child)) {
            pending.push_back(child);
        }
    }
    return uuids;
}

}  // namespace

Error DynamicTemplateXML_Director::CheckPatchTargets(DBFileUser& file, DBSchema& schema, Document& document,
                                                     TF_XML_Result* root) {
    TF_XML_Results& xml = *document;
    const std::unordered_set<unistring> added = AddedUUIDs(xml, root);
    for (TF_XML_Result* section = xml.GetFirstChild(root); section; section = xml.GetNextPeer(section)) {
        if (!IsNamed(section, kXMLEngine_Structure_Tag)) continue;
        for (TF_XML_Result* action = xml.GetFirstChild(section); action; action = xml.GetNextPeer(action)) {
            const bool replaces = IsNamed(action, kXMLEngine_ReplaceAction_Tag);
            if (!replaces && !IsNamed(action, kXMLEngine_DeleteAction_Tag)) continue;
            for (TF_XML_Result* child = xml.GetFirstChild(action); child; child = xml.GetNextPeer(child)) {
                const bool present =
                    replaces ? !IsNamed(child, kReplaceTag) ||
                                   added.count(xml.GetAttribute(kXMLEngine_UUID_Tag, child).Uppercased()) != 0 ||
                                   ReplaceReferencedItem_INTERNAL(file, schema, document, child, /*apply*/ false)
                             : !IsNamed(child, kXMLEngine_ItemReference_Tag) ||
                                   DeleteReferencedItem_INTERNAL(file, schema, document, child, /*apply*/ false);
                if (present) continue;
                unistring type = xml.GetAttribute(kXMLEngine_type_Attribute, child);
                const unistring uuid = xml.GetAttribute(kXMLEngine_UUID_Tag, child);
                // A member that the patch changes or deletes is named as the patch names it, a deleted one by the kind
                // of its member; an earlier patch gives a deleted member no name.
                const unistring name =
                    replaces ? ReplacedMemberName(xml, child) : xml.GetAttribute(kXMLEngine_name_Attribute, child);
                if (!replaces && !name.empty()) type = DeletedMemberKind(type);
                return ErrorString(Error::kCannotModifyFile,
                                   name.empty()
                                       ? FormatLocalized(StringId::kTransferPatchMismatch, {type, uuid})
                                       : FormatLocalized(StringId::kTransferPatchMismatchNamed, {type, name, uuid}));
            }
        }
    }
    return {};
}

// The replace pass over the catalogs of an add action

void DynamicTemplateXML_Director::ReplaceFromPass(DBFileUser& file, DBSchema& schema, Document& document, View type,
                                                  TF_XML_Result* reference, TF_XML_Result* member, bool namesMissing,
                                                  bool byName) {
    TF_XML_Results& xml = *document;
    TF_XML_Result* uuid = xml.GetNextChildByName(kXMLEngine_UUID_Tag, member);
    if (!uuid && !byName) return;
    // The temporary element sits at the top level, apart from the document's sections, and goes when it is done.
    TF_XML_Result* element = xml.AppendChild(kReplaceTag, {}, nullptr, nullptr, true);
    xml.SetAttribute(kXMLEngine_type_Attribute, type, element);
    if (uuid) {
        xml.SetAttribute(kXMLEngine_UUID_Tag, uuid->value.view(), element);
    } else {
        xml.SetAttribute(kXMLEngine_id_Attribute, xml.GetAttribute(kXMLEngine_id_Attribute, member), element);
        xml.SetAttribute(kXMLEngine_name_Attribute, xml.GetAttribute(kXMLEngine_name_Attribute, member), element);
    }
    if (reference) (void)xml.DuplicateNode(reference, element);
    const TF_XML_Result* copy = xml.DuplicateNode(member, element);
    const ScopedSetter<bool> replaying(mReplayingAdd, true);
    if (namesMissing) xml.ReadInPlaceOf(copy, member);
    ProcessReplaceReferencedItem(file, schema, document, element);
    xml.ReadInPlaceOf(nullptr, nullptr);
    (void)xml.DeleteChild(nullptr, element);
}

void DynamicTemplateXML_Director::NoteMenusBeforeAdd(DBFileUser& file) {
    const auto* engineFile = dynamic_cast<const TFFileUser*>(&file);
    mMenusBeforeAdd = engineFile ? engineFile->GetMenuCatalog().GetMemberKeys() : std::vector<HBAbstractKey>();
}

/// Whether a menu of the document that has no UUID, as one written by hand, is found again by its name: only where
/// one menu of the file alone takes that name, the add action made it and, when the element gives an id, it has that
/// id, so that a menu of the file whose name the document's took, or that the document's was renamed beside, is never
/// read over.
bool DynamicTemplateXML_Director::MatchesMenuByName(DBFileUser& file, const TF_XML_Results& xml,
                                                    const TF_XML_Result* menu) const {
    if (xml.GetNextChildByName(kXMLEngine_UUID_Tag, menu)) return false;
    const auto* engineFile = dynamic_cast<const TFFileUser*>(&file);
    const unistring name = xml.GetAttribute(kXMLEngine_name_Attribute, menu);
    if (!engineFile || name.empty()) return false;
    TFCustomMenuCatalog& menus = engineFile->GetMenuCatalog();
    std::vector<HBAbstractKey> named;
    for (const HBAbstractKey& key : menus.GetMemberKeys()) {
        if (menus.GetMemberName(key).CaseInsensitiveEqual(name)) named.push_back(key);
    }
    if (named.size() != 1 || std::ranges::find(mMenusBeforeAdd, named.front()) != mMenusBeforeAdd.end()) return false;
    const unistring id = xml.GetAttribute(kXMLEngine_id_Attribute, menu);
    return id.empty() || named.front().GetSerialKeyValue() == static_cast<uint64_t>(id.StringToNum());
}

void DynamicTemplateXML_Director::ProcessReplaceCustomMenusXML(DBFileUser& file, DBSchema& schema, Document& document,
                                                               TF_XML_Result* element) {
    if (!document || !element) return;
    TF_XML_Results& xml = *document;
    for (TF_XML_Result* menu = xml.GetNextChildByName(kXMLEngine_CustomMenu_Tag, element); menu;
         menu = xml.GetNextChildByName(kXMLEngine_CustomMenu_Tag, element, menu)) {
        TF_XML_Result* items = xml.GetNextChildByName(kXMLEngine_CustomMenuItemList_Tag, menu);
        bool hasAction = false;
        for (TF_XML_Result* item = xml.GetFirstChild(items); item && !hasAction; item = xml.GetNextPeer(item)) {
            hasAction = xml.GetNextChildByName(kXMLEngine_action_Attribute, item) != nullptr;
        }
        // The steps of the items name what the file lacks only now.
        if (hasAction) {
            ReplaceFromPass(file, schema, document, kXMLEngine_CustomMenu_Tag, nullptr, menu, true,
                            MatchesMenuByName(file, xml, menu));
        }
    }
}

void DynamicTemplateXML_Director::ProcessReplaceValueListsXML(DBFileUser& file, DBSchema& schema, Document& document,
                                                              TF_XML_Result* element) {
    if (!document || !element) return;
    TF_XML_Results& xml = *document;
    for (TF_XML_Result* list = xml.GetNextChildByName(kXMLEngine_ValueList_Tag, element); list;
         list = xml.GetNextChildByName(kXMLEngine_ValueList_Tag, element, list)) {
        TF_XML_Result* source = xml.GetNextChildByName(kXMLEngine_Source_Tag, list);
        if (source && xml.GetAttribute(kXMLEngine_value_Attribute, source).CaseInsensitiveEqual(kFromField)) {
            ReplaceFromPass(file, schema, document, kXMLEngine_ValueList_Tag, nullptr, list);
        }
    }
}

void DynamicTemplateXML_Director::ProcessReplaceFieldsXML(DBFileUser& file, DBSchema& schema, Document& document,
                                                          TF_XML_Result* element) {
    if (!document || !element) return;
    TF_XML_Results& xml = *document;
    auto hasEither = [&xml](TF_XML_Result* parent, View first, View second) {
        return parent && (xml.GetNextChildByName(first, parent) || xml.GetNextChildByName(second, parent));
    };
    // Rewriting a field changes its catalog, and with it the catalog's own index by UUID, but none of its UUIDs.
    std::unique_ptr<ObjectTransfer_MemberUUIDIndex> index;
    const ScopedSetter<std::unique_ptr<ObjectTransfer_MemberUUIDIndex>*> indexed(mPassIndex, &index);
    for (TF_XML_Result* catalog = xml.GetNextChildByName(kXMLEngine_FieldCatalog_Tag, element); catalog;
         catalog = xml.GetNextChildByName(kXMLEngine_FieldCatalog_Tag, element, catalog)) {
        TF_XML_Result* table = xml.GetNextChildByName(kXMLEngine_BaseTableReference_Tag, catalog);
        TF_XML_Result* list = xml.GetNextChildByName(kXMLEngine_ObjectList_Tag, catalog);
        if (!table || !list) continue;
        for (TF_XML_Result* field = xml.GetNextChildByName(kXMLEngine_Field_Tag, list); field;
             field = xml.GetNextPeer(field)) {
            const bool calculated = hasEither(xml.GetNextChildByName(kXMLEngine_AutoEnter_Tag, field),
                                              kXMLEngine_Calculated_Value, kXMLEngine_Looked_up_Value) ||
                                    xml.GetAttribute(kXMLEngine_fieldtype_Attribute, field)
                                        .CaseInsensitiveEqual(kXMLEngine_Calculated_Value) ||
                                    hasEither(xml.GetNextChildByName(kXMLEngine_Validation_Tag, field),
                                              kXMLEngine_Calculated_Value, kXMLEngine_Message_Calc_Tag);
            if (calculated) ReplaceFromPass(file, schema, document, kXMLEngine_Field_Tag, table, field);
        }
    }
}

ObjectTransfer_MemberUUIDIndex* DynamicTemplateXML_Director::PassIndexOf(DBCatalog& catalog) {
    if (!mPassIndex) return nullptr;
    std::unique_ptr<ObjectTransfer_MemberUUIDIndex>& index = *mPassIndex;
    if (!index || &index->GetCatalog() != &catalog || index->GetOwnerID() != mOwnerContext) {
        index = std::make_unique<ObjectTransfer_MemberUUIDIndex>(catalog, mOwnerContext);
    }
    return index.get();
}

void DynamicTemplateXML_Director::ProcessReplaceLayoutObjectsXML(DBFileUser& file, DBSchema& schema, Document& document,
                                                                 TF_XML_Result* element) {
    if (!document || !element) return;
    TF_XML_Results& xml = *document;
    for (TF_XML_Result* layout = xml.GetNextChildByName(kXMLEngine_Layout_Tag, element); layout;
         layout = xml.GetNextChildByName(kXMLEngine_Layout_Tag, element, layout)) {
        TF_XML_Result* uuid = xml.GetNextChildByName(kXMLEngine_UUID_Tag, layout);
        if (!uuid) continue;
        // The reference is built apart and copied under each temporary element.
        TF_XML_Result* reference = xml.AppendChild(kXMLEngine_LayoutReference_Tag, {}, nullptr, nullptr, true);
        xml.SetAttribute(kXMLEngine_UUID_Tag, uuid->value.view(), reference);
        TF_XML_Result* parts = xml.GetNextChildByName(kXMLEngine_PartsList_Tag, layout);
        for (TF_XML_Result* part = xml.GetNextChildByName(kXMLEngine_Part_Tag, parts); part;
             part = xml.GetNextChildByName(kXMLEngine_Part_Tag, parts, part)) {
            TF_XML_Result* objects = xml.GetNextChildByName(kXMLEngine_ObjectList_Tag, part);
            for (TF_XML_Result* object = xml.GetNextChildByName(kXMLEngine_LayoutObject_Tag, objects); object;
                 object = xml.GetNextPeer(object)) {
                if (xml.GetAttribute(kXMLEngine_type_Attribute, object).CaseInsensitiveEqual(kXMLEngine_Button_Tag)) {
                    ReplaceFromPass(file, schema, document, kXMLEngine_LayoutObject_Tag, reference, object);
                }
            }
        }
        (void)xml.DeleteChild(nullptr, reference);
    }
}

void DynamicTemplateXML_Director::ProcessReplaceCustomFunctionsXML(DBFileUser& file, DBSchema& schema,
                                                                   Document& document, TF_XML_Result* element) {
    if (!document || !element) return;
    TF_XML_Results& xml = *document;
    // Rewriting a function changes the catalog but none of its UUIDs, as for fields.
    std::unique_ptr<ObjectTransfer_MemberUUIDIndex> index;
    const ScopedSetter<std::unique_ptr<ObjectTransfer_MemberUUIDIndex>*> indexed(mPassIndex, &index);
    for (TF_XML_Result* list = xml.GetNextChildByName(kXMLEngine_ObjectList_Tag, element); list;
         list = xml.GetNextChildByName(kXMLEngine_ObjectList_Tag, element, list)) {
        for (TF_XML_Result* function = xml.GetNextChildByName(kXMLEngine_CustomFunction_Tag, list); function;
             function = xml.GetNextPeer(function)) {
            ReplaceFromPass(file, schema, document, kXMLEngine_CustomFunction_Tag, nullptr, function);
        }
    }
}

}  // namespace Zelto
