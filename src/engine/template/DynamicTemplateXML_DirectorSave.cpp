// Writing an open file as a template document.

#include "basekit/text/DotStringsManager.h"
#include "basekit/thread/Thread.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/resource/DBResource.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/template/DirectorWalks.h"
#include "engine/template/DynamicTemplateXML_Director.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

namespace {

using Director = DynamicTemplateXML_Director;
using Component = DynamicTemplateXML_DirectorInterface::Component;
using CatalogWriter = uint32_t (Director::*)(const DBFileUser*, Director::Document&, TF_XML_Result*);

// SerializeFileIntoXML calls a writer only when the mask holds its bit, the target catalog list
// takes its listed name, and it does not need inline binary data that the document keeps apart.
// One bit may drive several rows: kTablesAndFields runs the field writer and, further down, the
// table writer, each under its own listed name.
struct StructureWriter {
    DynamicTemplateXML_DirectorInterface::DatabaseComponentFlags bit;
    std::u16string_view listedName;
    CatalogWriter write;
    /// The library is written only when binary data stays inside the document.
    bool needsInlineBinaryData = false;
};

/// In call order: each writer puts its element in front of those before it, which gives the document order.
constexpr StructureWriter kStructureWriters[] = {
    {Component::kScripts, kXMLEngine_ScriptCatalog_Tag, &Director::CreateScriptStepsXML},
    {Component::kAccounts, kXMLEngine_AccountsCatalog_Tag, &Director::CreateAccountsXML},
    {Component::kExtendedPrivileges, kXMLEngine_ExtendedPrivilegesCatalog_Tag, &Director::CreateExtendedPrivilegesXML},
    {Component::kPrivilegeSets, kXMLEngine_PrivilegeSetsCatalog_Tag, &Director::CreatePrivilegeSetsXML},
    {Component::kLayouts, kXMLEngine_LayoutCatalog_Tag, &Director::CreateLayoutsXML},
    {Component::kLibrary, kXMLEngine_LibraryCatalog_Tag, &Director::CreateDBLibraryXML, true},
    {Component::kThemes, kXMLEngine_ThemeCatalog_Tag, &Director::CreateThemesXML},
    {Component::kScripts, kXMLEngine_ScriptCatalog_Tag, &Director::CreateScriptsXML},
    {Component::kCustomMenus, kXMLEngine_CustomMenuSetCatalog_Tag, &Director::CreateCustomMenuSetsXML},
    {Component::kCustomMenus, kXMLEngine_CustomMenuCatalog_Tag, &Director::CreateCustomMenusXML},
    {Component::kRelationships, kXMLEngine_RelationshipCatalog_Tag, &Director::CreateRelationshipsXML},
    {Component::kTablesAndFields, kXMLEngine_FieldCatalog_Tag, &Director::CreateFieldsXML},
    {Component::kValueLists, kXMLEngine_ValueListCatalog_Tag, &Director::CreateValueListsXML},
    {Component::kCustomFunctions, kXMLEngine_CustomFunctionsCatalog_Tag, &Director::CreateCustomFunctionsXML},
    {Component::kTableOccurrences, kXMLEngine_TableOccurrenceCatalog_Tag, &Director::CreateTableOccurrencesXML},
    {Component::kTablesAndFields, kXMLEngine_BaseTableCatalog_Tag, &Director::CreateTablesXML},
    {Component::kExternalDataSources, kXMLEngine_ExternalDataSourceCatalog_Tag,
     &Director::CreateExternalDataSourcesXML},
    {Component::kFileAccess, kXMLEngine_FileAuthCatalog_Tag, &Director::CreateFileAccessXML},
    {Component::kBaseDirectories, kXMLEngine_BaseDirectoryCatalog_Tag, &Director::CreateBaseDirectoriesXML},
    {Component::kPersistentStores, kXMLEngine_PStoreCatalog_Tag, &Director::CreatePersistentDataXML},
};

/// A section with its three action elements; the document lists them Add, Modify, Delete.
struct Section {
    TF_XML_Result* element = nullptr;
    TF_XML_Result* deleteAction = nullptr;
    TF_XML_Result* modifyAction = nullptr;
    TF_XML_Result* addAction = nullptr;
};

// The three actions are made in reverse, since each new child goes in front of its siblings:
// Delete, then Modify, then Add gives Add, Modify, Delete in the document. Sections under the root
// follow the same rule, so the one added last stands first.
Section AddSection(TF_XML_Results& document, TF_XML_Result* root, std::u16string_view name) {
    Section section;
    section.element = document.AddChild(name, {}, root);
    section.deleteAction =
        ObjectTransferUtility::EmbedChildNode(document, section.element, kXMLEngine_DeleteAction_Tag);
    section.modifyAction =
        ObjectTransferUtility::EmbedChildNode(document, section.element, kXMLEngine_ModifyAction_Tag);
    section.addAction = ObjectTransferUtility::EmbedChildNode(document, section.element, kXMLEngine_AddAction_Tag);
    return section;
}

// The actions are settled before the section that holds them, so that the section is judged by
// what is left inside it. A part that the mask left out has a null element and is passed over.
void SettleSection(TF_XML_Results& document, const Section& section) {
    if (!section.element) return;
    Director::UpdateMemberCountOrDelete_INTERNAL(document, section.deleteAction);
    Director::UpdateMemberCountOrDelete_INTERNAL(document, section.modifyAction);
    Director::UpdateMemberCountOrDelete_INTERNAL(document, section.addAction);
    Director::UpdateMemberCountOrDelete_INTERNAL(document, section.element);
}

}  // namespace

// The language and the strings manager are settled first, because the writers below depend on
// both. The header follows, then the sections are filled, and the counts are settled only at the
// end, when all the members of this run are in.
Error DynamicTemplateXML_Director::SerializeFileIntoXML(const DBFileUser& file, Document& document,
                                                        DatabaseComponentFlags mask, bool localise, bool) {
    if (!mXMLSupport || !document) return Error::kCommandInvalid;
    // Without localisation every resource text written comes in English; the thread's wish comes back at the end.
    bool& english = Thread::GetThreadStorage<DBResource::ForceEnglish>().enabled;
    const DirectorWalks::RestoredFlag englishBefore(english);
    if (localise && !mSuppressLocalization) {
        // A manager that exists is emptied in place and not replaced, so whoever shares it goes on
        // with the same object, while the strings of an earlier document do not reach this one.
        if (mStringsManager) {
            *mStringsManager = DotStringsManager();
        } else {
            mStringsManager = std::make_shared<DotStringsManager>();
        }
    } else {
        english = true;
        mStringsManager.reset();
    }

    TF_XML_Results& xml = *document;
    xml.ClearQuickMap();
    const uint32_t mode = GetProcessingMode();
    TF_XML_Result* root =
        ObjectTransferUtility::MakeXML2Header(xml, mode, mXMLVersion.GetAsString(), unistring(kDocumentSource), &file,
                                              mGeneratingDDRINFO, mStandaloneBinaryData, mSplitCatalogs);
    if (!root) return {};
    if (mGeneratingDDRINFO) xml.SetQuickMappedNode(kXMLEngine_DDR_INFO_Tag, root);
    if (mStandaloneBinaryData) xml.SetStandaloneBinary(true);

    if (mode == ObjectTransferProcessingMode::kAddon) {
        CreateDirectivesXML_Addon(&file, document, root);
        mPortalSetupInfo.primaryTableUUID = xml.GetAttribute(kXMLEngine_UUID_Tag, root);
    } else if (mode == ObjectTransferProcessingMode::kDynamicTemplateApply) {
        CreateDirectivesXML(&file, document, root);
    }

    Section metadata;
    if (mask & Component::kMetadata) {
        metadata = AddSection(xml, root, kXMLEngine_Metadata_Tag);
        CreateMetadataXML(&file, document, metadata.addAction);
    }
    Section data;
    // Only documents older than kVelmarXMLVersion carry their records beside the structure. From
    // that version on, the kRecords bit has no effect in this method, and a Data section comes
    // from SerializeFileIntoXMLRecords.
    const bool recordsInline = mXMLVersion < kVelmarXMLVersion;
    if (recordsInline && (mask & Component::kRecords)) {
        data = AddSection(xml, root, kXMLEngine_Data_Tag);
        CreateRecordsXML(&file, document, data.addAction);
    }

    // Made whatever the mask holds, and after the other sections, so it stands in front of them in
    // the document.
    const Section structure = AddSection(xml, root, kXMLEngine_Structure_Tag);
    uint64_t written = 0;
    for (const StructureWriter& writer : kStructureWriters) {
        // A stopped task ends the document after the member in hand: no later catalog is begun.
        if (TaskStopped()) break;
        if (!(mask & writer.bit)) continue;
        if (writer.needsInlineBinaryData && mStandaloneBinaryData) continue;
        if (!ObjectTransferUtility::IsInSet(unistring(writer.listedName), mTargetCatalogList, true)) continue;
        // The writers return a count of sections, not of members: CreateTablesXML gives 1 for ten
        // tables and 0 for none. With only kTablesAndFields in the mask, both catalogs listed and
        // at least one table in the file, the sum is 2.
        written += (this->*writer.write)(&file, document, structure.addAction);
    }
    xml.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(written).view(), structure.addAction);

    SettleSection(xml, metadata);
    if (recordsInline) SettleSection(xml, data);
    SettleSection(xml, structure);
    return {};
}

// The result starts as kNoRecordsMatch and is cleared only when CreateRecordsXML returns something
// other than 0. A mask without kRecords, or a header that was not made, therefore ends with the
// same error as a file without records to write.
Error DynamicTemplateXML_Director::SerializeFileIntoXMLRecords(const DBFileUser& file, Document& document,
                                                               DatabaseComponentFlags mask, bool localise) {
    Error result = Error::kNoRecordsMatch;
    if (!mXMLSupport || !document) return Error::kCommandInvalid;
    if (localise && !mSuppressLocalization) {
        // Unlike SerializeFileIntoXML, this keeps the strings of a manager that already exists, so
        // a records document written after the structure goes on with the same set.
        if (!mStringsManager) mStringsManager = std::make_shared<DotStringsManager>();
    } else {
        mStringsManager.reset();
    }
    TF_XML_Results& xml = *document;
    xml.ClearQuickMap();
    // The last three arguments are false whatever the director is set to; SerializeFileIntoXML
    // passes its DDR, standalone binary and split catalog settings there. A records document thus
    // gets a plain header.
    TF_XML_Result* root = ObjectTransferUtility::MakeXML2Header(xml, GetProcessingMode(), mXMLVersion.GetAsString(),
                                                                unistring(kDocumentSource), &file, false, false, false);
    if (root && (mask & Component::kRecords)) {
        const Section data = AddSection(xml, root, kXMLEngine_Data_Tag);
        if (CreateRecordsXML(&file, document, data.addAction) != 0) result = Error();
        SettleSection(xml, data);
    }
    return result;
}

}  // namespace Zelto
