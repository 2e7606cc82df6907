// The sections of tables, occurrences, fields, custom functions, data sources, base directories, the library and
// persistent stores.

#include <algorithm>
#include <utility>

#include "basekit/core/ErrorString.h"
#include "basekit/io/Directory.h"
#include "basekit/text/DBObjectTags.h"
#include "basekit/text/DotStringsManager.h"
#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/catalog/DBSchema.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/file/DBSession.h"
#include "datacore/library/DBLibrary.h"
#include "datacore/library/DBPStoreCatalog.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/DocumentPrefs.h"
#include "datacore/schema/functions/DBFunctionCatalog.h"
#include "datacore/schema/sources/DBBaseDirectoryCatalog.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "datacore/store/HBPosition.h"
#include "datacore/store/Keys.h"
#include "engine/addon/IXMLPackageCreator.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/objects/GraphLayoutObjectStore.h"
#include "engine/session/TFFileUser.h"
#include "engine/template/DynamicTemplateXML_Director.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferFields.h"
#include "engine/xml/transfer/catalogs/ObjectTransferTableOccurrences.h"
#include "engine/xml/transfer/catalogs/ObjectTransferTables.h"
#include "strings/logs.h"

namespace Zelto {

namespace {

/// Whether a data source's folder, taken below another folder, would lead out of it.
bool ClimbsOut(const UniversalPath& reference) {
    // One parent step anywhere in the directory part is enough. A path that goes down a folder, up
    // again and down into another is refused too, although it would end inside: the test does not
    // add up the steps, which keeps it simple and errs on the strict side.
    for (const unistring& step : reference.GetDirectoryPart().Split(UniversalPath::kCharPathSeparator)) {
        if (step.view() == UniversalPath::kParentFolder) return true;
    }
    return false;
}

/// The table that a new file is made with; after it is removed, the serial moves back to the catalog's base, so that
/// the next table takes its key again.
constexpr uint64_t kDefaultTableKey = kTableSerialBase + 1;

// Handed to ReadCatalogSection by ProcessExternalDataSourcesXML. Both orders are on because
// CreateExternalDataSourcesXML embeds a custom order list and a sort order in the section, and
// reading has to take up what writing put there.
constexpr DynamicTemplateXML_Director::CatalogSectionReader kExternalDataSourcesReader{
    kObjectTransferType_ExternalDataSources,
    kXMLEngine_ExternalDataSource_Tag,
    /*memberElementsOnly*/ false,
    DynamicTemplateXML_Director::MemberEnd::kCommit,
    /*sortOrder*/ true,
    /*customOrder*/ true,
};

/// The template document in a solution file's folder, and the extension of the files made from them.
constexpr std::u16string_view kSolutionTemplateName = u"template";
constexpr std::u16string_view kSolutionFileExtension = u".tfp12";
/// The numbered template folders of one file are looked for up to this number.
constexpr uint32_t kMostSolutionFolders = 100;

}  // namespace

// Base directories, the library and persistent stores

uint32_t DynamicTemplateXML_Director::CreateBaseDirectoriesXML(const DBFileUser* file, Document& document,
                                                               TF_XML_Result* parent) {
    // Base directories exist in documents from kVelmarXMLVersion on. For an older version, or an
    // empty catalog, no element is added and the 0 keeps the section out of the count of the
    // Structure section.
    if (!file || !document || mXMLVersion < kVelmarXMLVersion) return 0;
    DBBaseDirectoryCatalog& catalog = file->GetBaseDirectoryCatalog();
    if (catalog.GetMemberCount(false) == 0) return 0;
    TF_XML_Result* element = document->AddChild(kXMLEngine_BaseDirectoryCatalog_Tag, {}, parent);
    const std::shared_ptr<ObjectTransferBase> transfer =
        MakeWritingTransfer(kObjectTransferType_BaseDirectories, &catalog, nullptr);
    if (!transfer) return 0;
    const uint32_t count =
        WriteCatalogMembers(transfer, catalog, document, element, DBCatalog::OrderingID::kKey, /*skipByName*/ true);
    // Comes after the members because new children go in front: the catalog's tags and UUIDs then
    // stand before the first base directory. The count is that of the members really written, not
    // the size of the catalog, since some may be left out by name.
    EmbedCatalogLevels(*transfer, catalog, document, element, kTagListAlways | kSourceUUID | kOwnUUID, count);
    // Each attribute goes in front of those already set: the element reads temporary, generate, membercount.
    const auto truth = [](bool on) { return on ? kXMLEngine_True_Value : kXMLEngine_False_Value; };
    document->SetAttribute(kXMLEngine_generate_Attribute, truth(catalog.GetGenerateThumbnails()), element);
    document->SetAttribute(kXMLEngine_temporary_Attribute, truth(catalog.GetThumbnailsAreTemporary()), element);
    // Stands for one section written, however many directories it holds; SerializeFileIntoXML adds
    // these up.
    return 1;
}

uint32_t DynamicTemplateXML_Director::CreateDBLibraryXML(const DBFileUser* file, Document& document,
                                                         TF_XML_Result* parent) {
    if (!file) return 0;
    // No entry is left out by its name, and the final 0 asks for no catalog-level elements.
    // ProcessDBLibraryXML relies on that: it takes each child of the section for an entry, so a
    // level element added here would be read as one.
    return WriteCatalogSection(file->GetLibraryCatalog(KUnknown), nullptr, document, parent,
                               {kXMLEngine_LibraryCatalog_Tag, kObjectTransferType_Library, /*skipByName*/ false, 0});
}

uint32_t DynamicTemplateXML_Director::CreatePersistentDataXML(const DBFileUser* file, Document& document,
                                                              TF_XML_Result* parent) {
    if (!file) return 0;
    return WriteCatalogSection(file->GetPStoreCatalog(), nullptr, document, parent,
                               {kXMLEngine_PStoreCatalog_Tag, kObjectTransferType_PersistentDatas,
                                /*skipByName*/ false, kSourceUUID | kOwnUUID});
}

uint32_t DynamicTemplateXML_Director::ProcessBaseDirectoriesXML(DBFileUser* file, Document& document,
                                                                TF_XML_Result* element) {
    // Reading goes by the version of the document at hand, mDocumentVersion, while writing goes by
    // mXMLVersion, the version to be produced. The two may differ on the same director.
    if (!file || !document || !element || mDocumentVersion < kVelmarXMLVersion) return 0;
    DBBaseDirectoryCatalog& catalog = file->GetBaseDirectoryCatalog();
    LogReadingCatalog(catalog);
    // Open gives back an error, so a true result means that the catalog could not be opened.
    // Nothing has been changed at that point, and no commit is needed.
    if (catalog.Open(false)) return 0;
    // The two thumbnail options sit on the section element itself. They are set before the members
    // are read and are committed with them at the end, even when no transfer object could be made
    // for the members.
    const bool temporary = ObjectTransferUtility::IsTrue(*document, element, kXMLEngine_temporary_Attribute);
    const bool generate = ObjectTransferUtility::IsTrue(*document, element, kXMLEngine_generate_Attribute);
    (void)catalog.SetThumbnailOptions(generate, temporary);
    if (const std::unique_ptr<ObjectTransferBase> transfer =
            MakeReadingTransfer(kObjectTransferType_BaseDirectories, &catalog, nullptr)) {
        ReadCatalogMembers(*transfer, catalog, document, element,
                           {kObjectTransferType_BaseDirectories, kXMLEngine_BaseDirectory_Tag,
                            /*memberElementsOnly*/ false, MemberEnd::kCommit, false, false});
    }
    (void)catalog.Commit(false);
    return 0;
}

uint32_t DynamicTemplateXML_Director::ProcessDBLibraryXML(DBFileUser* file, Document& document,
                                                          TF_XML_Result* element) {
    if (!file || !document || !element || mDocumentVersion < kVelmarXMLVersion) return 0;
    DBLibrary& catalog = file->GetLibraryCatalog(KUnknown);
    LogReadingCatalog(catalog);
    if (catalog.Open(false)) return 0;
    if (const std::unique_ptr<ObjectTransferBase> transfer =
            MakeReadingTransfer(kObjectTransferType_Library, &catalog, nullptr)) {
        // Every entry of the library is a member element, whatever its name.
        for (TF_XML_Result* child = document->GetFirstChild(element); child; child = child->next) {
            // The counters of the transfer object run on over the whole section, so their state
            // before the entry is kept for TallyMemberElement to compare. If 4 entries were
            // created before and 5 after, this element created one.
            const uint32_t createdBefore = transfer->GetCreatedCount();
            const uint32_t errorsBefore = transfer->GetClashCount();
            const std::unique_ptr<DBCatalogMember> member = catalog.MakeMember(KUnknown);
            (void)member->CallDeserializeFromXML(*document, child, transfer.get());
            TallyMemberElement(*transfer, /*memberElement*/ true, createdBefore, errorsBefore);
            (void)member->Commit(false);
            // Asked only after the entry is committed, so a stopped task leaves whole entries
            // behind. The commit of the catalog after the loop still runs and keeps what was read
            // so far.
            if (!ContinueTask()) break;
        }
    }
    (void)catalog.Commit(false);
    return 0;
}

uint32_t DynamicTemplateXML_Director::ProcessPersistentDatasXML(DBFileUser* file, Document& document,
                                                                TF_XML_Result* element) {
    if (!file || !document || !element || mDocumentVersion < kVelmarXMLVersion) return 0;
    DBPStoreCatalog& catalog = file->GetPStoreCatalog();
    LogReadingCatalog(catalog);
    if (catalog.Open(false)) return 0;
    if (const std::unique_ptr<ObjectTransferBase> transfer =
            MakeReadingTransfer(kObjectTransferType_PersistentDatas, &catalog, nullptr)) {
        for (TF_XML_Result* child = document->GetFirstChild(element); child; child = child->next) {
            // Unlike the library, this section has catalog-level children beside its members, for
            // CreatePersistentDataXML asks for UUID elements. Only children with the store's tag
            // are read and tallied; the others are stepped over.
            if (child->name.CaseInsensitiveEqual(kXMLEngine_PersistentStore_Tag)) {
                const uint32_t createdBefore = transfer->GetCreatedCount();
                const uint32_t errorsBefore = transfer->GetClashCount();
                (void)transfer->CallDeserializeFromXML(*document, child, transfer.get());
                TallyMemberElement(*transfer, /*memberElement*/ true, createdBefore, errorsBefore);
            }
            // Stands outside the name test, so a stop is also noticed after a child that was
            // passed over.
            if (!ContinueTask()) break;
        }
    }
    (void)catalog.Commit(false);
    return 0;
}

// Tables and table occurrences

bool DynamicTemplateXML_Director::HasAGUIDTag(Document& document, TF_XML_Result* element) {
    // The first tag list decides. If it holds no primary GUID the answer is false, even when
    // another list follows; an element without a tag list gives false as well.
    if (!document || !element) return false;
    for (TF_XML_Result* child = document->GetFirstChild(element); child; child = child->next) {
        if (child->name.CaseInsensitiveEqual(kXMLEngine_TagList_Tag)) {
            return !DBObjectTags(document->GetNodeValueWithoutCDATAIfPresent(child)).GetPrimaryGUIDIfAny().empty();
        }
    }
    return false;
}

void DynamicTemplateXML_Director::UpdateTableGUIDs(DBTable*) {}

uint32_t DynamicTemplateXML_Director::CreateTablesXML(const DBFileUser* file, Document& document,
                                                      TF_XML_Result* parent) {
    // Of the two catalogs passed to the transfer object, the tables are the members and the
    // occurrences are there for reference. The fields are switched off before the first table is
    // written, otherwise they would appear here and again in the section that CreateFieldsXML
    // makes.
    if (!file || !document) return 0;
    DBTableCatalog& catalog = file->GetTableCatalog();
    if (catalog.GetMemberCount(false) == 0) return 0;
    TF_XML_Result* element = document->AddChild(kXMLEngine_BaseTableCatalog_Tag, {}, parent);
    const std::shared_ptr<ObjectTransferBase> transfer =
        MakeWritingTransfer(kObjectTransferType_Tables, &catalog, &file->GetTableAliasCatalog());
    if (!transfer) return 0;
    // The fields have a section of their own.
    if (auto* tables = dynamic_cast<ObjectTransferTables*>(transfer.get())) tables->SetIncludeFields(false);
    const uint32_t count =
        WriteCatalogMembers(transfer, catalog, document, element, DBCatalog::OrderingID::kKey, /*skipByName*/ true);
    EmbedCatalogLevels(*transfer, catalog, document, element, kSourceUUID | kOwnUUID | kCustomOrderList | kSortOrder,
                       count);
    return 1;
}

uint32_t DynamicTemplateXML_Director::CreateTableOccurrencesXML(const DBFileUser* file, Document& document,
                                                                TF_XML_Result* parent) {
    if (!file || !document) return 0;
    DBTableAliasCatalog& catalog = file->GetTableAliasCatalog();
    // A file without occurrences may still have notes on its relationship graph. They are loaded
    // and counted before the section is given up: with no occurrence and two notes the section is
    // written, with neither it is not.
    if (catalog.GetMemberCount(false) == 0) {
        GraphLayoutObjectStore notes(catalog);
        notes.Load();
        (void)notes.ClearSelection();
        if (notes.GetObjectCount() == 0) return 0;
    }
    TF_XML_Result* element = document->AddChild(kXMLEngine_TableOccurrenceCatalog_Tag, {}, parent);
    const std::shared_ptr<ObjectTransferBase> transfer =
        MakeWritingTransfer(kObjectTransferType_TableOccurrences, &catalog, nullptr);
    if (!transfer) return 0;
    const uint32_t count =
        WriteCatalogMembers(transfer, catalog, document, element, DBCatalog::OrderingID::kKey, /*skipByName*/ true);
    // The notes have a transfer object of their own and are written after the occurrences, which
    // puts them in front of those in the document. The strings manager is passed on by hand here,
    // under the same condition that LocalisationHandedOn gives.
    if (const std::unique_ptr<ObjectTransferBase> notes =
            ObjectTransferServicesBase::CREATE(kObjectTransferType_TableOccurrenceNotes, mXMLVersion, nullptr)) {
        notes->SetCatalogs(&catalog, nullptr);
        if (LocalisationHandedOn()) notes->SetStringsManager(mStringsManager);
        notes->CreatingTFITemplates(mCreatingTFITemplates);
        (void)catalog.CallSerializeToXML(*document, element, notes.get());
    }
    EmbedCatalogLevels(*transfer, catalog, document, element,
                       kTagListAlways | kSourceUUID | kOwnUUID | kCustomOrderList, count);
    return 1;
}

// The occurrence goes before the table that it points to, so there is no moment at which it refers
// to a table already gone. Both handles are committed only when their deletion reported no error.
void DynamicTemplateXML_Director::RemoveDefaultTable(DBTableCatalog& tables, DBTableAliasCatalog& occurrences) {
    const HBAbstractKey defaultTable = HBAbstractKey::FromSerial(kDefaultTableKey);
    // Each step that fails leaves its object in place; the next still runs.
    DBTableAlias occurrence = occurrences.GetFirstTableAlias(defaultTable);
    if (!occurrence.Delete()) (void)occurrence.Commit(true);
    DBTable table(tables, defaultTable);
    if (!table.Delete()) (void)table.Commit(true);
    // Without this step the serial would stay at the removed table's number, and the first table
    // of the document would take base + 2. With the base stored, it takes base + 1, the key that
    // the default table had.
    HBPosition data;
    if (tables.SetupNodePos(data, tables.GetDataPosKey())) {
        (void)data.Put(KSerNum, HBAbstractKey::FromSerial(kTableSerialBase));
    }
    // At most once in a processing session, whatever became of the steps above.
    mDeletedDefaultTable = true;
}

// Works through the schema, whose table and occurrence catalogs are opened together, as each table
// element also leads to an occurrence. The transfer object outlives this call: it moves to
// mTableReaders, and FinishFieldFormulas must run later to set the formulas that were put off.
uint32_t DynamicTemplateXML_Director::ProcessTablesXML(DBFileUser* file, DBSchema& schema, Document& document,
                                                       TF_XML_Result* element) {
    if (!file || !document || !element) return 0;
    DBTableCatalog& tables = schema.GetTableCatalog();
    DBTableAliasCatalog& occurrences = schema.GetTableAliasCatalog();
    LogReadingCatalog(tables);
    if (tables.Open(false)) return 0;
    if (occurrences.Open(false)) return 0;
    // Must come before the custom list is worked out below, because that takes the last member key
    // of the catalog, and before the first table is read, because that takes the next serial.
    if (!mDeletedDefaultTable) RemoveDefaultTable(tables, occurrences);

    std::unique_ptr<ObjectTransferBase> transfer =
        MakeReadingTransfer(kObjectTransferType_Tables, &tables, &occurrences);
    if (!transfer) return 0;
    if (auto* reader = dynamic_cast<ObjectTransferTables*>(transfer.get())) {
        reader->SetKeepTableFlag(mWhiteBoxTestsKludges);
        // The formulas of the fields that the tables hold may read through the occurrences and relationships, and
        // call the functions, that the add action brings after them.
        reader->SetFormulasAfterward(true);
    }
    {
        const uint32_t order = ObjectTransferUtility::ExtractSortOrder(transfer.get(), *document, element, tables);
        (void)tables.SetMemberDataSwapped<uint8_t>(KLastViewOrdering, static_cast<uint8_t>(order));
        // The keys in the document's list are those of the saved file. GetCustomListForNewFile
        // turns them into keys of this one, from the processing mode, the base of the serials and
        // the last key in use, so it has to run before new tables move that last key.
        const std::vector<HBAbstractKey> read =
            ObjectTransferUtility::ExtractCustomList(transfer.get(), *document, element, tables);
        const std::vector<HBAbstractKey> keys = ObjectTransferUtility::GetCustomListForNewFile(
            read, GetProcessingMode(), HBAbstractKey::FromSerial(kTableSerialBase), tables.GetLastMemberKey());
        (void)tables.SetCustomList(keys, tables.GetMemberCount(false));
    }

    for (TF_XML_Result* child = document->GetFirstChild(element); child; child = child->next) {
        const bool tableElement = child->name.CaseInsensitiveEqual(kXMLEngine_BaseTable_Tag);
        // The catalog-level children before the tables create nothing; only a table element gets the steps below.
        if (tableElement) {
            const std::unique_ptr<DBCatalogMember> occurrence = occurrences.MakeMember(KUnknown);
            const std::unique_ptr<DBCatalogMember> table = tables.MakeMember(KUnknown);
            // Taken before the table is read, since the counters are cumulative for the section;
            // the difference afterwards tells what this one element did.
            const uint32_t createdBefore = transfer->GetCreatedCount();
            const uint32_t errorsBefore = transfer->GetClashCount();
            (void)table->CallDeserializeFromXML(*document, child, transfer.get());
            TallyMemberElement(*transfer, /*memberElement*/ true, createdBefore, errorsBefore);
            // A table that was not created leaves the key of the one before it: that one is listed once.
            const HBAbstractKey key = transfer->GetCatalogMemberKey();
            DBTable created(tables, key);
            // The key is tested against both empty values before the table is opened, so an
            // element that yielded no key adds nothing to mCreatedTables. Opening it also proves
            // that the table is really there.
            if (key != KUnknown && key != KNull && !created.Open(false)) {
                (void)created.Commit(false);
                if (std::find(mCreatedTables.begin(), mCreatedTables.end(), key) == mCreatedTables.end()) {
                    mCreatedTables.push_back(key);
                }
            }
            // Each table element gets an occurrence with the table's own key and name. It is
            // filled in only now because both values are known only once the table has been read.
            if (!occurrence->Open(false)) {
                auto& alias = static_cast<DBTableAlias&>(*occurrence);
                (void)alias.SetBaseTableKey(table->GetKey());
                (void)alias.SetName(table->GetName());
                (void)alias.Commit(false);
            }
        }
        if (!ContinueTask()) break;
    }
    (void)schema.Commit();
    // The reader is kept even when the task was stopped, since it may already hold formulas of
    // tables that were read. Those are worked off in FinishFieldFormulas, after the occurrences,
    // relationships and functions have come in.
    mTableReaders.push_back(std::move(transfer));
    return 0;
}

// Sets the formulas that had to wait, first those of the table readers and then those of the field
// readers, and commits the schema once. It has to run after the whole add action: a formula
// replayed sooner could still name something that has not been read.
void DynamicTemplateXML_Director::FinishFieldFormulas(DBSchema& schema) {
    // Both lists are emptied before any work is done. A second call finds nothing and returns at
    // once, and no formula is set twice.
    std::vector<std::unique_ptr<ObjectTransferBase>> readers = std::exchange(mTableReaders, {});
    std::vector<WaitingFields> fields = std::exchange(mFieldReaders, {});
    if (readers.empty() && fields.empty()) return;
    for (const std::unique_ptr<ObjectTransferBase>& reader : readers) {
        reader->Replay_ProcessList();
        reader->SetProcessingInfo(nullptr);
    }
    for (const WaitingFields& waiting : fields) waiting.reader->Replay_ProcessList();
    // The tally lines that ReadFieldLists held back are given out only after the replay of all the
    // field readers. The present counters are passed as the earlier ones, so the lines report no
    // creation a second time. An untold value of 2 gives two lines.
    for (const WaitingFields& waiting : fields) {
        ObjectTransferBase& reader = *waiting.reader;
        for (uint32_t line = 0; line < waiting.untold; ++line) {
            TallyMemberElement(reader, /*memberElement*/ true, reader.GetCreatedCount(), reader.GetClashCount());
        }
        // The processing info is taken away only after the last tally line, since the reader takes
        // part in the report until then.
        reader.SetProcessingInfo(nullptr);
    }
    (void)schema.Commit();
}

uint32_t DynamicTemplateXML_Director::ProcessTableOccurrencesXML(DBFileUser* file, DBSchema& schema, Document& document,
                                                                 TF_XML_Result* element) {
    if (!file || !document || !element) return 0;
    DBTableAliasCatalog& catalog = schema.GetTableAliasCatalog();
    LogReadingCatalog(catalog);
    if (catalog.Open(false)) return 0;
    const std::unique_ptr<ObjectTransferBase> transfer =
        MakeReadingTransfer(kObjectTransferType_TableOccurrences, &catalog, nullptr);
    if (!transfer) return 0;
    // Set before any occurrence is read; a change after the loop had begun would treat the
    // occurrences of one document in two ways.
    if (auto* occurrenceTransfer = dynamic_cast<ObjectTransferTableOccurrences*>(transfer.get())) {
        occurrenceTransfer->SetIgnorePositions(mIgnoreTableOccurrencePositions);
    }
    {
        // As with the tables, the saved order is turned into keys of this file before the first
        // occurrence is made, while the last member key is still that from before this section.
        const std::vector<HBAbstractKey> read =
            ObjectTransferUtility::ExtractCustomList(transfer.get(), *document, element, catalog);
        const std::vector<HBAbstractKey> keys = ObjectTransferUtility::GetCustomListForNewFile(
            read, GetProcessingMode(), HBAbstractKey::FromSerial(kTableAliasSerialBase), catalog.GetLastMemberKey());
        (void)catalog.SetCustomList(keys, catalog.GetMemberCount(false));
    }
    uint32_t count = 0;
    for (TF_XML_Result* child = document->GetFirstChild(element); child; child = child->next) {
        if (child->name.CaseInsensitiveEqual(kXMLEngine_TableOccurrenceNotes_Tag)) {
            // Installing an add-on passes over the graph notes and does not count them. A section
            // with three occurrences and one notes element thus returns 3 in that mode and 4 in
            // the others.
            if (GetProcessingMode() != ObjectTransferProcessingMode::kAddonInstall) {
                if (const std::unique_ptr<ObjectTransferBase> notes = ObjectTransferServicesBase::CREATE(
                        kObjectTransferType_TableOccurrenceNotes, mDocumentVersion, nullptr)) {
                    notes->SetCatalogs(&catalog, nullptr);
                    SetUpTransfer(*notes);
                    (void)catalog.CallDeserializeFromXML(*document, child, notes.get());
                }
                ++count;
            }
        } else if (child->name.CaseInsensitiveEqual(kXMLEngine_TableOccurrence_Tag)) {
            const uint32_t createdBefore = transfer->GetCreatedCount();
            const uint32_t errorsBefore = transfer->GetClashCount();
            const std::unique_ptr<DBCatalogMember> member = catalog.MakeMember(KUnknown);
            (void)member->CallDeserializeFromXML(*document, child, transfer.get());
            TallyMemberElement(*transfer, /*memberElement*/ true, createdBefore, errorsBefore);
            member->Abort();
            ++count;
        }
        if (!ContinueTask()) break;
    }
    (void)schema.Commit();
    // Unlike the other section readers of tables and fields, this returns how many elements were
    // taken up, notes included. After a stop it holds the number reached by then.
    return count;
}

// Fields

uint32_t DynamicTemplateXML_Director::CreateFieldsXML(const DBFileUser* file, Document& document,
                                                      TF_XML_Result* parent) {
    // Makes one field catalog for each table, under a common parent. Tables and fields are both
    // walked from the last to the first, because each new element goes in front: tables 1, 2, 3
    // are written as 3, 2, 1 and read 1, 2, 3 in the document.
    if (!file || !document) return 0;
    DBTableCatalog& tables = file->GetTableCatalog();
    if (tables.GetMemberCount(false) == 0) return 0;
    TF_XML_Result* fieldsForTables = document->AddChild(kXMLEngine_FieldsForTables_Tag, {}, parent);
    uint32_t tableCount = 0;
    const std::unique_ptr<DBMemberIterator> tableWalk = tables.MakeIterator(DBCatalog::OrderingID::kKey);
    tableWalk->Reset(DBMemberIterator::Position::kEnd);
    while (tableWalk->Prev()) {
        const HBAbstractKey tableKey = tableWalk->GetCurrentKey();
        // No table is left out by its name here, although CreateTablesXML leaves some out. The
        // reading side knows of this: RefuseFieldsOfMissingTable passes over the fields of such a
        // table without an error.
        DBFieldCatalog& fields = file->GetFieldCatalog(tableKey);
        TF_XML_Result* catalogElement = document->AddChild(kXMLEngine_FieldCatalog_Tag, {}, fieldsForTables);
        TF_XML_Result* list = document->AddChild(kXMLEngine_ObjectList_Tag, {}, catalogElement);
        // The full size of the catalog is put in first, so the list has a count even when no
        // transfer object can be made. Otherwise it is overwritten below with the number of fields
        // that were not left out.
        document->SetAttribute(kXMLEngine_membercount_Attribute,
                               unistring::NumToString(fields.GetMemberCount(false)).view(), list);
        if (const std::shared_ptr<ObjectTransferBase> transfer =
                MakeWritingTransfer(kObjectTransferType_Fields, &fields, &tables)) {
            uint32_t count = 0;
            const std::unique_ptr<DBMemberTypedIterator<DBField>> fieldWalk =
                fields.MakeFieldIterator(DBCatalog::OrderingID::kKey);
            fieldWalk->Reset(DBMemberIterator::Position::kEnd);
            std::vector<DeferredMember> deferred;
            while (fieldWalk->Prev()) {
                const HBAbstractKey fieldKey = fieldWalk->GetCurrentKey();
                const bool written = !IXMLPackageCreator::SkipSerializationBasedOnName(fields.GetMemberName(fieldKey),
                                                                                       GetProcessingMode());
                // The truth value adds 1 or 0: of 12 fields with 2 left out by name, the list says
                // 10. The count is made in the walk itself, so it is right whether the fields are
                // written now or later.
                count += written;
                // With deferral, each field is only noted, also one that is left out, with a flag
                // that says which it is. Without it, the field is written on the spot and one that
                // is left out leaves no trace.
                if (mDeferMembers) {
                    deferred.push_back({fieldKey, written});
                } else if (written) {
                    transfer->SetCatalogMemberKey(&fieldKey);
                    (void)transfer->CallSerializeToXML(*document, list, transfer.get());
                }
            }
            if (mDeferMembers) {
                // Each field went first under the list, so the walk from the last gives them in reverse.
                std::ranges::reverse(deferred);
                // The callback holds the transfer object by value, as a shared pointer. It may run
                // after this method has returned, when the local pointer is gone, and the copy
                // keeps the object alive until the last field has been written.
                DeferMembers(*document, list, std::move(deferred),
                             [transfer](TF_XML_Results& xml, TF_XML_Result* parent, const HBAbstractKey& key) {
                                 transfer->SetCatalogMemberKey(&key);
                                 (void)transfer->CallSerializeToXML(xml, parent, transfer.get());
                             });
            }
            document->SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(count).view(), list);
            (void)ObjectTransferUtility::EmbedBaseTableReference(transfer.get(), *document, catalogElement,
                                                                 DBTable(tables, tableKey));
            // The catalog-level elements go before the reference; membercount is the list's, not the catalog's.
            TF_XML_Results& xml = *document;
            (void)ObjectTransferUtility::EmbedTagList(transfer.get(), xml, catalogElement, fields.GetTagListString(),
                                                      true);
            (void)ObjectTransferUtility::EmbedUUID(transfer.get(), xml, catalogElement, fields, false, false);
            (void)ObjectTransferUtility::EmbedUUID(transfer.get(), xml, catalogElement, fields, true, true);
            (void)ObjectTransferUtility::EmbedCustomList(transfer.get(), xml, catalogElement, fields);
            (void)ObjectTransferUtility::EmbedSortOrder(transfer.get(), xml, catalogElement, fields);
        }
        // Counted for each field catalog element that was added, so after a stop the parent's
        // membercount still agrees with the elements under it. A stop is noticed only between two
        // tables, not within the fields of one.
        ++tableCount;
        if (!ContinueTask()) break;
    }
    document->SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(tableCount).view(),
                           fieldsForTables);
    return 1;
}

// The reader comes back without catalogs. The callers have to give it the field catalog and the
// table catalog by SetCatalogs once they have opened the right one, before they read a field with
// it. A null result means that no transfer object could be made.
std::unique_ptr<ObjectTransferBase> DynamicTemplateXML_Director::MakeFieldsReader(bool withLogger, bool indexLanguage) {
    std::unique_ptr<ObjectTransferBase> transfer = ObjectTransferServicesBase::CREATE(
        kObjectTransferType_Fields, mDocumentVersion, nullptr, withLogger ? mDeserializeLogger : nullptr);
    if (!transfer) return nullptr;
    if (auto* fields = dynamic_cast<ObjectTransferFields*>(transfer.get())) {
        fields->SetUseFileIndexLanguage(indexLanguage);
    }
    SetUpTransfer(*transfer);
    return transfer;
}

// Folds three cases into KUnknown: no reference found, a null key, and a key whose table is not in
// the file. The callers need to compare with that one value only, and may open the field catalog
// of whatever other key they get.
HBAbstractKey DynamicTemplateXML_Director::ExistingFieldCatalogTable(ObjectTransferBase& transfer, DBSchema& schema,
                                                                     Document& document, TF_XML_Result* catalog) {
    const HBAbstractKey key = ObjectTransferUtility::ExtractBaseTableReference(&transfer, *document, catalog,
                                                                               schema.GetTableCatalog(), mOwnerContext);
    if (key == KUnknown || key == KNull) return KUnknown;
    return DBTable(schema.GetTableCatalog(), key).Exists() ? key : KUnknown;
}

uint32_t DynamicTemplateXML_Director::ProcessFieldsXML(DBFileUser* file, DBSchema& schema, Document& document,
                                                       TF_XML_Result* element) {
    if (!element || !file || !document || !document->GetFirstChild(element)) return 0;
    const uint32_t mode = GetProcessingMode();
    // The index language of the file is used in all modes but these two. ProcessModifyFieldsXML
    // makes an exception of the upgrade patch only.
    const bool indexLanguage =
        mode != ObjectTransferProcessingMode::kUpgradePatch && mode != ObjectTransferProcessingMode::kSaveAsXMLForTools;
    // The readers of the tables whose fields were read: a formula that names a field further on, in its own table or
    // a later one, or a value list, occurrence or relationship that the add action brings in another element, wherever
    // that stands, is kept commented out until the whole action is in (FinishFieldFormulas), and then set again.
    bool anyRead = false;
    for (TF_XML_Result* catalogElement = document->GetFirstChild(element); catalogElement;
         catalogElement = catalogElement->next) {
        if (!catalogElement->name.CaseInsensitiveEqual(kXMLEngine_FieldCatalog_Tag)) continue;
        // A reader of its own for each table, because the formulas that wait stay inside it,
        // together with the catalogs they belong to, until FinishFieldFormulas. One reader for all
        // tables would have its catalogs changed under the waiting formulas.
        std::unique_ptr<ObjectTransferBase> transfer = MakeFieldsReader(/*withLogger*/ true, indexLanguage);
        if (!transfer) continue;
        const HBAbstractKey table = ExistingFieldCatalogTable(*transfer, schema, document, catalogElement);
        if (table == KUnknown) {
            // A save writes the fields of a table that it leaves out by its name, which are passed over; any other
            // table's fields would go nowhere.
            if (!RefuseFieldsOfMissingTable(document, catalogElement)) continue;
            break;
        }
        DBFieldCatalog& fields = schema.GetFieldCatalog(table);
        LogReadingCatalog(fields);
        if (!fields.Open(false)) {
            transfer->SetCatalogs(&fields, &schema.GetTableCatalog());
            // The sort order is kept in the preferences of the file, not in the field catalog, and
            // the preferences are saved straight away, apart from the commit of the schema.
            file->GetPreferences().fieldOrdering =
                ObjectTransferUtility::ExtractSortOrder(transfer.get(), *document, catalogElement, fields);
            (void)file->SavePreferences();
            const std::vector<HBAbstractKey> read =
                ObjectTransferUtility::ExtractCustomList(transfer.get(), *document, catalogElement, fields);
            (void)fields.SetCustomList(ObjectTransferUtility::GetCustomListForNewFile(read, mode, KBegin, KBegin), 0);
            // Returns how many tally lines are still owed for this table. The number travels with
            // the reader, so that FinishFieldFormulas can give them out after the replay. The
            // reader is moved away on the next line and must not be used after that.
            const uint32_t untold = ReadFieldLists(*transfer, table, document, catalogElement);
            mFieldReaders.push_back({std::move(transfer), untold});
            anyRead = true;
        }
        // A field catalog that did not open leaves its transfer object without catalogs: nothing is read.
        if (!ContinueTask()) break;
    }
    // One commit for all the tables together. If none was opened, for instance because the first
    // catalog already named a missing table, the schema is left as it was.
    if (anyRead) (void)schema.Commit();
    return 0;
}

// True while formulas are still waiting in the reader. A transfer object of another kind has no
// replay list and gives false.
bool DynamicTemplateXML_Director::HoldsReplay(const ObjectTransferBase& transfer) {
    const auto* fields = dynamic_cast<const ObjectTransferFields*>(&transfer);
    return fields && !fields->GetReplayList().empty();
}

// Tells the two reasons apart why the table of a field catalog is not in the file. The result is
// true when reading has to end with an error, false when the catalog can be passed over.
bool DynamicTemplateXML_Director::RefuseFieldsOfMissingTable(const Document& document, const TF_XML_Result* catalog) {
    // The name is taken from the reference element because there is no table in the file to ask
    // for it.
    const TF_XML_Result* reference = document->GetNextChildByName(kXMLEngine_BaseTableReference_Tag, catalog);
    const unistring name = document->GetAttribute(kXMLEngine_name_Attribute, reference);
    // The widest choice of what saves leave out by name: that of templates and add-ons.
    if (IXMLPackageCreator::SkipSerializationBasedOnName(name, ObjectTransferProcessingMode::kDynamicTemplate)) {
        // A save writes the fields of such a table, which no file made of it has: they are passed over on purpose.
        document->MarkReadWhole(catalog);
        return false;
    }
    const unistring text = FormatLocalized(StringId::kTransferFieldsTableMissing, {name});
    // The refusal counts as one failure, however many fields the catalog lists. Only the first one
    // is kept in mFieldsFailure, so a later refusal is logged and counted but does not replace the
    // error already held.
    ++mFailedTally;
    if (mDeserializeLogger) mDeserializeLogger->LogString(text, Error(Error::kTableMissing).GetNumber());
    if (!mFieldsFailure) mFieldsFailure = ErrorString(Error::kTableMissing, text);
    return true;
}

// Reads the fields of one table and reports in two steps: every field is tallied as it is read,
// but not as a member element, and the list as a whole gets one line. The result is the number of
// such lines that were held back.
uint32_t DynamicTemplateXML_Director::ReadFieldLists(ObjectTransferBase& transfer, const HBAbstractKey& table,
                                                     Document& document, TF_XML_Result* catalogElement) {
    uint32_t told = 0;
    for (TF_XML_Result* child = document->GetFirstChild(catalogElement); child; child = child->next) {
        if (child->name.CaseInsensitiveEqual(kXMLEngine_ObjectList_Tag)) {
            for (TF_XML_Result* field = document->GetFirstChild(child); field; field = field->next) {
                if (!field->name.CaseInsensitiveEqual(kXMLEngine_Field_Tag)) continue;
                const uint32_t createdBefore = transfer.GetCreatedCount();
                const uint32_t errorsBefore = transfer.GetClashCount();
                // The key handed over is that of the table, not of the field, and it is set again
                // before each field, so that no field depends on what the one before it left in
                // the transfer object.
                transfer.SetCatalogMemberKey(&table);
                (void)transfer.CallDeserializeFromXML(*document, field, &transfer);
                TallyMemberElement(transfer, /*memberElement*/ false, createdBefore, errorsBefore);
                if (!ContinueTask()) break;
            }
            // One line for the whole list; while formulas wait for the replay, it follows that.
            if (HoldsReplay(transfer)) {
                ++told;
            } else {
                TallyMemberElement(transfer, /*memberElement*/ true, transfer.GetCreatedCount(),
                                   transfer.GetClashCount());
            }
        }
        if (!ContinueTask()) break;
    }
    return told;
}

// Changes fields that the file already has. One transfer object serves all the tables in turn,
// which works because its waiting formulas are replayed before the next table's catalogs are set.
// The result is the number of field catalogs opened.
uint32_t DynamicTemplateXML_Director::ProcessModifyFieldsXML(DBFileUser* file, DBSchema& schema, Document& document,
                                                             TF_XML_Result* element) {
    if (!element || !file || !document) return 0;
    TF_XML_Result* first = document->GetFirstChild(element);
    while (first && !first->name.CaseInsensitiveEqual(kXMLEngine_FieldCatalog_Tag)) first = first->next;
    // Left before a transfer object is made, so an element without field catalogs costs nothing
    // and commits nothing.
    if (!first) return 0;
    const std::unique_ptr<ObjectTransferBase> transfer =
        MakeFieldsReader(/*withLogger*/ false, GetProcessingMode() != ObjectTransferProcessingMode::kUpgradePatch);
    if (!transfer) return 0;
    uint32_t opened = 0;
    for (TF_XML_Result* catalogElement = first; catalogElement; catalogElement = catalogElement->next) {
        const HBAbstractKey table = ExistingFieldCatalogTable(*transfer, schema, document, catalogElement);
        // A table that the file does not have is passed over here without a log entry or a
        // failure, unlike in ProcessFieldsXML, where it may end the section.
        if (table != KUnknown) {
            DBFieldCatalog& fields = schema.GetFieldCatalog(table);
            // The references of a catalog that did not open are passed over: the transfer object still holds the
            // catalogs of an earlier table, against which they would change that table's fields.
            if (!fields.Open(false)) {
                transfer->SetCatalogs(&fields, &schema.GetTableCatalog());
                // Counts opened catalogs and not changed fields: a catalog with an empty list
                // counts too. The number also decides whether the schema is committed.
                ++opened;
                ModifyFieldReferences(*transfer, table, document, catalogElement);
                // The file has the fields that the formulas name, if any: what did not read is set again, or named.
                transfer->Replay_ProcessList();
            }
        }
        if (!ContinueTask()) break;
    }
    if (opened != 0) (void)schema.Commit();
    return opened;
}

// Only the reference inside a field element is handed to the transfer object, where ReadFieldLists
// hands over the field element itself. Nothing is tallied.
void DynamicTemplateXML_Director::ModifyFieldReferences(ObjectTransferBase& transfer, const HBAbstractKey& table,
                                                        Document& document, TF_XML_Result* catalogElement) {
    for (TF_XML_Result* child = document->GetFirstChild(catalogElement); child; child = child->next) {
        if (child->name.CaseInsensitiveEqual(kXMLEngine_ObjectList_Tag)) {
            for (TF_XML_Result* field = document->GetFirstChild(child); field; field = field->next) {
                if (!field->name.CaseInsensitiveEqual(kXMLEngine_Field_Tag)) continue;
                // Looks for the first reference among the children, whatever stands before it. A
                // field element without one does not say which field is meant and is left alone.
                TF_XML_Result* reference = document->GetFirstChild(field);
                while (reference && !reference->name.CaseInsensitiveEqual(kXMLEngine_FieldReference_Tag)) {
                    reference = reference->next;
                }
                if (!reference) continue;
                transfer.SetCatalogMemberKey(&table);
                (void)transfer.CallDeserializeFromXML(*document, reference, &transfer);
            }
        }
        // Within a list the fields are read to the end; a stop takes effect between the children
        // of the catalog element.
        if (!ContinueTask()) break;
    }
}

// Custom functions

uint32_t DynamicTemplateXML_Director::WriteFunctionSection(const DBFileUser* file, Document& document,
                                                           TF_XML_Result* parent, uint16_t type,
                                                           DBCatalog::OrderingID order) {
    // Serves both function sections, which differ only in the transfer type and the order of the
    // walk. Here the transfer object writes the whole section in one call, and this method only
    // chooses the keys.
    if (!file || !document || mXMLVersion < kVelmarXMLVersion) return 0;
    DBFunctionCatalog& catalog = file->GetFunctionCatalog();
    if (catalog.GetMemberCount(false) == 0) return 0;
    const std::unique_ptr<ObjectTransferBase> transfer = MakeWritingTransfer(type, &catalog, nullptr);
    if (!transfer) return 0;
    IObjectTransfer::KeyList keys;
    const std::unique_ptr<DBMemberIterator> members = catalog.MakeIterator(order);
    members->Reset(DBMemberIterator::Position::kEnd);
    while (members->Prev()) {
        const HBAbstractKey key = members->GetCurrentKey();
        if (!IXMLPackageCreator::SkipSerializationBasedOnName(catalog.GetMemberName(key), GetProcessingMode())) {
            // The keys are gathered from the last function to the first, so the list runs against
            // the chosen order, as the walks of the other writers do.
            keys.push_back(key);
        }
    }
    transfer->SetKeys(&keys);
    (void)transfer->SerializeToXML(*document, parent);
    // The transfer object holds a pointer to the local list. The list was declared later and so is
    // destroyed first; taking the pointer away leaves nothing that refers to it.
    transfer->SetKeys(nullptr);
    return 1;
}

uint32_t DynamicTemplateXML_Director::CreateCustomFunctionsXML(const DBFileUser* file, Document& document,
                                                               TF_XML_Result* parent) {
    // Written in the custom order, so the order of the functions in the document is the one kept
    // in the catalog. The section of their calculations goes by key instead.
    return WriteFunctionSection(file, document, parent, kObjectTransferType_Functions, DBCatalog::OrderingID::kCustom);
}

uint32_t DynamicTemplateXML_Director::CreateCalcsForCustomFunctionsXML(const DBFileUser* file, Document& document,
                                                                       TF_XML_Result* parent) {
    return WriteFunctionSection(file, document, parent, kObjectTransferType_CalcsForFunctions,
                                DBCatalog::OrderingID::kKey);
}

uint32_t DynamicTemplateXML_Director::ProcessCustomFunctionsXML(DBFileUser* file, Document& document,
                                                                TF_XML_Result* element) {
    if (!file || !document || !element || mDocumentVersion < kVelmarXMLVersion) return 0;
    // A file user of another kind is turned away before the catalog is opened, so nothing has to
    // be undone.
    if (!dynamic_cast<TFFileUser*>(file)) return 0;
    DBFunctionCatalog& catalog = file->GetFunctionCatalog();
    LogReadingCatalog(catalog);
    if (catalog.Open(false)) return 0;
    IObjectTransfer::KeyList keys;
    if (std::unique_ptr<ObjectTransferBase> transfer =
            MakeReadingTransfer(kObjectTransferType_Functions, &catalog, nullptr)) {
        // The transfer object fills the list while it reads; its size is the return value of this
        // method.
        transfer->SetKeys(&keys);
        (void)transfer->DeserializeFromXML(*document, element);
        // One line and one count for the whole element.
        TallyMemberElement(*transfer, /*memberElement*/ true, 0, 0);
        // This reader outlives the call, while the list does not. The pointer has to be cleared
        // before the reader is stored, or the replay in FinishFunctionBodies would find a list
        // that no longer exists.
        transfer->SetKeys(nullptr);
        mFunctionReaders.push_back(std::move(transfer));
    }
    (void)catalog.Commit(false);
    return static_cast<uint32_t>(keys.size());
}

// Second half of ProcessCustomFunctionsXML: the bodies are worked off once the functions
// themselves are in the catalog, since one function may call another that comes after it in the
// document.
void DynamicTemplateXML_Director::FinishFunctionBodies(DBFileUser& file) {
    // Taken out of the member first, so a repeated call does nothing. This also holds when the
    // catalog does not open: the readers are then released without a replay.
    std::vector<std::unique_ptr<ObjectTransferBase>> readers = std::exchange(mFunctionReaders, {});
    if (readers.empty()) return;
    DBFunctionCatalog& catalog = file.GetFunctionCatalog();
    if (catalog.Open(false)) return;
    // The cached data is renewed before the replay, so that the bodies are read against the
    // functions that have just been added.
    catalog.RefreshCachedData();
    for (const std::unique_ptr<ObjectTransferBase>& reader : readers) reader->Replay_ProcessList();
    (void)catalog.Commit(false);
}

uint32_t DynamicTemplateXML_Director::ProcessCalcsForCustomFunctionsXML(DBFileUser* file, Document& document,
                                                                        TF_XML_Result* element) {
    if (!file || !document || !element || mDocumentVersion < kVelmarXMLVersion) return 0;
    if (!dynamic_cast<TFFileUser*>(file)) return 0;
    DBFunctionCatalog& catalog = file->GetFunctionCatalog();
    if (catalog.Open(false)) return 0;
    // The calculations in this section belong to functions that were read from another one, so the
    // cache is renewed before they are looked up.
    catalog.RefreshCachedData();
    IObjectTransfer::KeyList keys;
    if (const std::unique_ptr<ObjectTransferBase> transfer =
            ObjectTransferServicesBase::CREATE(kObjectTransferType_CalcsForFunctions, mDocumentVersion, nullptr)) {
        transfer->SetCatalogs(&catalog, nullptr);
        // Set up without processing info, and no tally follows: the functions were already counted
        // when their own section was read. The list of keys is treated as there, set for the read
        // and cleared before it goes.
        SetUpTransfer(*transfer, /*withProcessingInfo*/ false);
        transfer->SetKeys(&keys);
        (void)transfer->DeserializeFromXML(*document, element);
        transfer->SetKeys(nullptr);
    }
    (void)catalog.Commit(false);
    return static_cast<uint32_t>(keys.size());
}

// External data sources

uint32_t DynamicTemplateXML_Director::CreateExternalDataSourcesXML(const DBFileUser* file, Document& document,
                                                                   TF_XML_Result* parent) {
    if (!file || !document || mXMLVersion < kVelmarXMLVersion) return 0;
    DBFileRefCatalog& catalog = file->GetFileRefCatalog();
    if (catalog.GetMemberCount(false) == 0) return 0;
    TF_XML_Result* element = document->AddChild(kXMLEngine_ExternalDataSourceCatalog_Tag, {}, parent);
    // The loop is written out here and does not use WriteCatalogMembers, because each source
    // written may also have to be noted as a solution file.
    const std::unique_ptr<ObjectTransferBase> transfer =
        MakeWritingTransfer(kObjectTransferType_ExternalDataSources, &catalog, nullptr);
    if (!transfer) return 0;
    uint32_t count = 0;
    const std::unique_ptr<DBMemberIterator> members = catalog.MakeIterator(DBCatalog::OrderingID::kKey);
    members->Reset(DBMemberIterator::Position::kEnd);
    while (members->Prev()) {
        const HBAbstractKey key = members->GetCurrentKey();
        if (!IXMLPackageCreator::SkipSerializationBasedOnName(catalog.GetMemberName(key), GetProcessingMode())) {
            transfer->SetCatalogMemberKey(&key);
            (void)catalog.MakeMember(key)->CallSerializeToXML(*document, element, transfer.get());
            if (mIncludeSolutionFiles) NoteSolutionFile(*file, DBFileReference(catalog, key));
            ++count;
        }
        // After a stop the walk ends, but the levels below are still embedded, with the number of
        // sources written so far, so the element stays complete in itself.
        if (!ContinueTask()) break;
    }
    EmbedCatalogLevels(*transfer, catalog, document, element,
                       kTagListAlways | kSourceUUID | kOwnUUID | kCustomOrderList | kSortOrder, count);
    return 1;
}

// A reference is noted only if it is not foreign, has at least one path and has no network path
// among them. One network path rules out the whole reference, even if the others are local.
void DynamicTemplateXML_Director::NoteSolutionFile(const DBFileUser& file, const DBFileReference& reference) {
    if (reference.IsForeignReference()) return;
    const UniversalPathList paths = reference.GetUniversalPathList();
    if (paths.empty()) return;
    for (const UniversalPath& path : paths) {
        if (path.GetType() == UniversalPath::kType_TFNet) return;
    }
    SetSolutionFileReference(reference.GetKey(), &file);
}

uint32_t DynamicTemplateXML_Director::ProcessExternalDataSourcesXML(DBFileUser* file, Document& document,
                                                                    TF_XML_Result* element) {
    if (!file || !document || !element || mDocumentVersion < kVelmarXMLVersion) return 0;
    ReadCatalogSection(file->GetFileRefCatalog(), nullptr, document, element, kExternalDataSourcesReader);
    // Runs after the section has been read, because it walks the data source catalog of the file
    // and needs the new references in it.
    if (mIncludeSolutionFiles) CreateReferencedSolutionFiles(*file);
    return 0;
}

// Finds the template from which a referenced file of the solution can be made. An empty path is
// the answer for every failure: no template path, no such folder, or no folder that holds a
// template document.
UniversalPath DynamicTemplateXML_Director::FindSolutionTemplate(const UniversalPath& reference) const {
    if (!mTemplatePath.Exists()) return {};
    // The template's own folder stands in the solution folder, beside those of the other files.
    UniversalPath solution = mTemplatePath;
    solution.SetToParent();
    const unistring& directory = reference.GetDirectoryPart();
    // The directory part ends in a separator, which is cut off: "Data/" becomes the child "Data".
    // An empty directory part means the solution folder itself.
    if (!directory.empty()) solution.SetToChild(directory.substr(0, directory.size() - 1));
    if (!Directory(solution).Exists()) return {};

    // The highest of the consecutively numbered folders "Name", "Name 2", ... that hold a template document.
    const unistring base = reference.GetBasename();
    const auto folderName = [&](uint32_t n) { return n < 2 ? base : base + u" " + unistring::NumToString(n); };
    const auto templateIn = [&](uint32_t n) {
        UniversalPath document = solution;
        document.SetToChild(folderName(n));
        document.SetName(unistring(kSolutionTemplateName) + unistring(kDotStringsXMLExtension));
        return document;
    };
    // With templates in "Orders" and "Orders 2" only, n goes 1, 2, 3, fails at 3, steps back to 2,
    // and "Orders 2" is taken. With none, the first test fails, n drops to 0 and found stays
    // false. A gap ends the search: "Orders 4" is not seen when "Orders 3" is missing.
    uint32_t n = 1;
    bool found = false;
    while (true) {
        UniversalPath folder = solution;
        folder.SetToChild(folderName(n));
        if (!Directory(folder).Exists() || !templateIn(n).Exists()) {
            --n;
            break;
        }
        ++n;
        found = true;
        if (n >= kMostSolutionFolders) break;
    }
    if (!found) return {};
    const UniversalPath document = templateIn(n);
    return document.Exists() ? document : UniversalPath();
}

void DynamicTemplateXML_Director::CreateReferencedSolutionFiles(DBFileUser& file) {
    DBFileRefCatalog& catalog = file.GetFileRefCatalog();
    for (const HBAbstractKey& key : catalog.GetMemberKeys()) {
        const DBFileReference reference(catalog, key);
        if (!reference.IsTessaformReference()) continue;
        // Each path of a reference is tried on its own, so a network path is left out here without
        // ruling out its neighbours, unlike in NoteSolutionFile.
        for (const UniversalPath& path : reference.GetUniversalPathList()) {
            // A network path never names a file to create, nor does one that leads out of the new file's folder.
            if (path.GetType() == UniversalPath::kType_TFNet || ClimbsOut(path)) continue;
            const UniversalPath document = FindSolutionTemplate(path);
            // Without a creation session there is nothing to make the file with;
            // CreateNestedDatabase dereferences the session, so this test has to stay in front of
            // it.
            if (document.IsEmpty() || !mCreationSession) continue;
            // The target lies below the folder of the file being made, at the same relative place
            // as in the reference. For a file in "Shop" and the path "Data/Orders", it is "Orders"
            // in "Shop/Data", with the solution file extension.
            UniversalPath target = file.GetPath();
            target.SetName({});
            const unistring& directory = path.GetDirectoryPart();
            if (!directory.empty()) target.SetToChild(directory.substr(0, directory.size() - 1));
            target.SetName(path.GetBasename());
            target.SetExtension(unistring(kSolutionFileExtension));
            CreateNestedDatabase(document, target);
        }
        // Asked after each reference, so the files for all the paths of one reference are tried
        // before a stop takes effect.
        if (!ContinueTask()) break;
    }
}

// Puts the director's state aside, makes the other file and puts the state back. A member that the
// nested run changes and the outer run reads again must appear in both halves; one that is only
// saved, or not at all, would carry the nested file's value into the outer run.
void DynamicTemplateXML_Director::CreateNestedDatabase(const UniversalPath& document, const UniversalPath& target) {
    // The nested creation runs on this director inside the outer run, which still reads all of this afterwards.
    const ObjectTransferXMLVersion documentVersion = mDocumentVersion;
    // Copies of the shared pointers, not of the objects: the logger and the strings manager stay
    // alive while the nested run may set others, and the outer run gets the same objects back.
    const std::shared_ptr<DBLogger> logger = mDeserializeLogger;
    const int32_t succeeded = mSucceededTally;
    const int32_t failed = mFailedTally;
    const std::shared_ptr<DotStringsManager> strings = mStringsManager;
    const bool creatingTemplates = mCreatingTFITemplates;
    const bool suppressLocalization = mSuppressLocalization;
    // The nested file has a default table of its own. Restoring the flag keeps the outer run to
    // its own record of whether the table has already been removed there.
    const bool deletedDefaultTable = mDeletedDefaultTable;
    const DynTempXML_ProcessingInfo processingInfo = mProcessingInfo;
    const uint64_t componentOverride = mComponentOverrideMode;
    const UniversalPath templatePath = mTemplatePath;
    // Kept in a local because it is needed twice: for the nested call and for the restoring
    // afterwards, by which time the member may hold something else.
    DBSession* const session = mCreationSession;

    std::shared_ptr<DBFileUser> created;
    DBError error;
    // Its result, the file and the error are not used: a referenced file that cannot be made is left out.
    (void)CreateDatabaseFromDynamicTemplateXML(document, target, *session, created, error);

    mDocumentVersion = documentVersion;
    mDeserializeLogger = logger;
    // The tallies go back to their values from before, so the elements of the nested file do not
    // count in the result of the outer one. With 40 successes before and 25 in the nested run, the
    // outer run goes on from 40.
    mSucceededTally = succeeded;
    mFailedTally = failed;
    mStringsManager = strings;
    mCreatingTFITemplates = creatingTemplates;
    mSuppressLocalization = suppressLocalization;
    mDeletedDefaultTable = deletedDefaultTable;
    mProcessingInfo = processingInfo;
    mComponentOverrideMode = componentOverride;
    mTemplatePath = templatePath;
    mCreationSession = session;
}

}  // namespace Zelto
