/*
 * Transfers extended privileges together with the privilege sets that hold them. The reader works
 * in a fixed order: it obtains the member, names it, describes it, adds the sets that it can
 * resolve and commits. A name clash ends the read early, while a set that cannot be found does
 * not: the privilege goes in without it, and the gap is reported through the processing info and
 * the log. The catalog-wide reader can clear the destination first, when mDeleteExisting is set.
 */
#include "engine/xml/transfer/catalogs/ObjectTransferExtendedPrivileges.h"

#include <algorithm>

#include "basekit/core/ErrorString.h"
#include "basekit/text/DotStringsManager.h"
#include "basekit/text/Unicode.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/resource/DBResource.h"
#include "datacore/security/DBPrivilegeExtensions.h"
#include "datacore/security/DBPrivilegeExtensionsCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/template/DynTempXML_ProcessingInfo.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "strings/logs.h"

namespace Zelto {

namespace {

namespace OTU = ObjectTransferUtility;

DBPrivilegeExtensionsCatalog* AsExtensionCatalog(DBCatalog* catalog) {
    return dynamic_cast<DBPrivilegeExtensionsCatalog*>(catalog);
}

/// The ids of the built-in extended privileges, whose descriptions are the engine's own texts.
bool IsBuiltInId(uint64_t id) { return id >= 1 && id <= DBPrivilegeExtensions::kBuiltInCount; }

}  // namespace

ObjectTransferExtendedPrivileges::ObjectTransferExtendedPrivileges()
    : ObjectTransferMemberBase(kObjectTransferType_ExtendedPrivileges, TransferClashKind::kExtendedPrivileges) {}

ObjectTransferExtendedPrivileges::~ObjectTransferExtendedPrivileges() = default;

bool ObjectTransferExtendedPrivileges::CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element,
                                                          IObjectTransfer*) {
    DBPrivilegeExtensionsCatalog* catalog = AsExtensionCatalog(GetCatalog());
    if (!catalog || !MayWriteMember(element, true)) return false;
    TF_XML_Result* node = xml.AddChild(kXMLEngine_ExtendedPrivilege_Tag, {}, element);
    if (!node) return false;
    DBPrivilegeExtensions extension(*catalog, KUnknown);
    extension.SetKey(GetCatalogMemberKey());

    xml.SetAttribute(kXMLEngine_name_Attribute, extension.GetName(), node);
    unistring id;
    DBKeyToUnistring(extension.GetKey(), id);
    xml.SetAttribute(kXMLEngine_id_Attribute, id, node);

    std::vector<HBAbstractKey> sets = extension.GetPrivilegeSetList();
    // The list element appears only when at least one set holds the privilege, so a reader has to
    // take its absence as no sets.
    if (!sets.empty()) {
        TF_XML_Result* list = xml.AddChild(kXMLEngine_ObjectList_Tag, {}, node);
        xml.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(sets.size()), list);
        // The references go out in the reverse of the order in which the member gives its sets: A,
        // B, C is written as C, B, A. The count written above is the same either way.
        std::reverse(sets.begin(), sets.end());
        for (const HBAbstractKey& set : sets) {
            OTU::EmbedPrivilegeSetReference(this, xml, list, set, catalog->GetFileUser());
        }
    }
    EmbedMemberIdentity(xml, node, extension, false);

    unistring description = extension.GetDescription();
    // Only ids above kLastReservedId have their description passed through the string map; those
    // up to and including it are written as stored.
    if (extension.GetKey().GetSerialKeyValue() > DBPrivilegeExtensions::kLastReservedId) {
        description = MapName(kDotStringsExtPriv, description);
    }
    xml.AddChild(kXMLEngine_Description_Tag, description, node);
    return true;
}

bool ObjectTransferExtendedPrivileges::CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element,
                                                              IObjectTransfer*) {
    BeginMemberRead();
    DBPrivilegeExtensionsCatalog* catalog = AsExtensionCatalog(GetCatalog());
    if (!catalog || !IsNamed(element, kXMLEngine_ExtendedPrivilege_Tag)) return false;
    DBPrivilegeExtensions extension(*catalog, KUnknown);
    // Kept in a variable because the id is needed again further down. The test for a built-in
    // privilege goes by the id in the document, not by the key that the member ends up with.
    const HBAbstractKey documentKey = GetDocumentSerialKey(xml, element);
    if (ObtainMember(xml, element, extension, documentKey)) return false;
    // A name that another extended privilege has would leave this one nameless, or a replaced one as it was; any
    // other name that the catalog does not take is passed over, as it always was.
    const unistring name = xml.GetAttribute(kXMLEngine_name_Attribute, element);
    // Only kNameExists stops the read. After any other error the member goes on with its
    // description and sets, and is committed.
    if (const Error error = extension.SetName(name); error == Error::kNameExists) {
        AbandonNamedMember(extension, name, error);
        // The member goes in no further, as a whole: what it holds is not named apart.
        xml.MarkReadWhole(element);
        return false;
    }

    // The built-in ones are described in the reader's own language; an element without an id counts as the user's.
    const uint64_t id = documentKey.GetSerialKeyValue();
    // Stays empty when a privilege that is not built in comes without a Description element. The
    // description is set in any case, so a replaced privilege is then given an empty one.
    unistring description;
    if (IsBuiltInId(id)) {
        // Ids count from 1 and the table from 0, so id 1 takes entry 0. IsBuiltInId has already
        // bounded the id, which keeps the index between 0 and kBuiltInCount - 1.
        description = Localized(DBPrivilegeExtensions::kBuiltInExtensionStrs[id - 1]);
        // The document's own text is not used here; marking it as read keeps it from counting as
        // something passed over.
        xml.MarkReadWhole(xml.GetNextChildByName(kXMLEngine_Description_Tag, element));
    } else if (const TF_XML_Result* text = xml.GetNextChildByName(kXMLEngine_Description_Tag, element)) {
        description = GetValueFromMap(text->value);
    }
    (void)extension.SetDescription(description);

    // The sets are added to those that the member holds already.
    if (TF_XML_Result* list = xml.GetNextChildByName(kXMLEngine_ObjectList_Tag, element)) {
        const DBFileUser& file = catalog->GetFileUser();
        // Every child of the list is tried as a reference, whatever its tag; the extractor decides
        // what it yields.
        for (TF_XML_Result* reference = xml.GetFirstChild(list); reference; reference = reference->next) {
            const HBAbstractKey set = OTU::ExtractPrivilegeSetReference(this, xml, list, file, reference);
            // Three outcomes are told apart. A real key is added; KNull is skipped without a word;
            // KUnknown is reported, but only if the reference does name a set that is missing.
            if (set != KUnknown && set != KNull) {
                (void)extension.AddPrivilegeSet(set);
            } else if (set == KUnknown && OTU::NamesMissingPrivilegeSet(xml, reference)) {
                NameMissingSet(xml, name, reference);
            }
        }
    }

    DoPreCommitProcessing(&xml, element, extension);
    // A failed commit abandons the member and still returns true, whereas the name clash above
    // returns false. The key is listed only when the commit succeeded.
    if (extension.Commit(false, nullptr)) {
        AbandonMember(extension);
        return true;
    }
    ListMemberKey(extension.GetKey());
    return true;
}

// Reports one set that could not be resolved. The parameters are the privilege's name, then the
// name and id from the reference; the list shown to the user and the log get the same ones in the
// same order, so reordering them changes both messages.
void ObjectTransferExtendedPrivileges::NameMissingSet(const TF_XML_Results& xml, const unistring& name,
                                                      const TF_XML_Result* reference) {
    // The privilege goes in held by the sets that are found, which grant no more than the document gives; the set
    // that is nowhere is named, and the document counts as taken in part.
    const std::vector<unistring> parameters = {name, xml.GetAttribute(kXMLEngine_name_Attribute, reference),
                                               xml.GetAttribute(kXMLEngine_id_Attribute, reference)};
    // The two reports do not depend on each other: without processing info the set is still
    // logged, and without a logger it is still added to leftOut. With neither, the set is dropped
    // without a trace.
    if (DynTempXML_ProcessingInfo* info = GetProcessingInfo()) {
        info->leftOut.push_back(FormatLocalized(StringId::kTransferExtendedPrivilegeSetMissing, parameters));
    }
    if (const std::shared_ptr<DBLogger>& logger = GetXMLDeserializeLogger()) {
        // Logged under the number of kTakenInPart, so the entry reads as a partial transfer and
        // not as a failed one.
        logger->LogMessageEntry(StringId::kTransferExtendedPrivilegeSetMissing, Error(Error::kTakenInPart).GetNumber(),
                                parameters);
        // Flushed at once, so the entry does not wait in the stream's buffer while the rest of the
        // document is read.
        logger->GetOStream().flush();
    }
}

Error ObjectTransferExtendedPrivileges::Replace(TF_XML_Results& xml, TF_XML_Result* element) {
    return Replace_ExtendedPrivilege(xml, element);
}

Error ObjectTransferExtendedPrivileges::Replace_ExtendedPrivilege(TF_XML_Results& xml, TF_XML_Result* element) {
    return ReplaceOnKeyB<DBPrivilegeExtensions>(xml, element, AsExtensionCatalog(GetCatalog()));
}

bool ObjectTransferExtendedPrivileges::SerializeToXML(TF_XML_Results& xml, TF_XML_Result* element) {
    DBPrivilegeExtensionsCatalog* catalog = AsExtensionCatalog(GetCatalog());
    // A missing key list ends the call before the catalog element is added, so the document gets
    // no empty shell.
    if (!catalog || !GetKeys() || !element) return false;
    TF_XML_Result* node = AddCountedCatalogElement(xml, element, *catalog);
    DBPrivilegeExtensions extension(*catalog, KUnknown);
    EmbedMemberList(xml, node, *catalog, extension);
    EmbedCatalogUUIDs(xml, node, *catalog);
    return true;
}

bool ObjectTransferExtendedPrivileges::DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element) {
    DBPrivilegeExtensionsCatalog* catalog = AsExtensionCatalog(GetCatalog());
    if (!catalog || !catalog->IsOpen() || !element) return false;
    // The deletion has to come before the members are read, or it would remove the ones just
    // added. The result of each delete is ignored: a privilege that cannot be deleted stays, and
    // the loop goes on to the next.
    if (mDeleteExisting) {
        for (const HBAbstractKey& key : catalog->GetMemberKeys()) {
            (void)DBPrivilegeExtensions(*catalog, key).Delete(nullptr);
        }
    }
    ReadMemberList(xml, element, *catalog);
    return true;
}

}  // namespace Zelto
