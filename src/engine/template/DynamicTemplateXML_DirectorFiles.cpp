// The records section, definition files, template files and packages, and new databases from documents.

#include "engine/template/DynamicTemplateXML_Director.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <utility>

#include "basekit/io/Directory.h"
#include "basekit/io/File.h"
#include "basekit/locale/Locale.h"
#include "basekit/text/DotStringsManager.h"
#include "basekit/thread/Task.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/catalog/DBSchema.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/file/DBSession.h"
#include "datacore/file/FileHandle.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/records/sets/DBRecordSet.h"
#include "datacore/resource/DBResource.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/functions/DBFunctionCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "datacore/security/DBAuthFileCatalog.h"
#include "engine/addon/IXMLPackageCreator.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/foundation/xml/TF_XML_ElementRecord.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/foundation/xml/TF_XML_Settings.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/session/TFFileUser.h"
#include "engine/template/DataTransferRecords.h"
#include "engine/xml/transfer/DataServicesBase.h"
#include "engine/xml/transfer/DataTransferBase.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferFields.h"
#include "strings/logs.h"

namespace Zelto {

namespace {

constexpr DynamicTemplateXML_Director::DatabaseComponentFlags kSaveAsXMLComponents = 0xF0FFF;
constexpr DynamicTemplateXML_Director::DatabaseComponentFlags kCreationComponents = 0xFFDFF;
constexpr DynamicTemplateXML_Director::DatabaseComponentFlags kAddOnCreationComponents = 0xF0FFE;
constexpr DynamicTemplateXML_Director::DatabaseComponentFlags kEveryComponent = 0xFFFFF;
constexpr DynamicTemplateXML_Director::DatabaseComponentFlags kRecordsComponent = 0x200;
constexpr uint32_t kModeCreateFromFile = ObjectTransferProcessingMode::kDynamicTemplate;
constexpr uint32_t kModeInstallAddOn = ObjectTransferProcessingMode::kAddonInstall;
constexpr uint32_t kModeCreateFromSavedFile = ObjectTransferProcessingMode::kSaveAsXMLForTools;
constexpr std::u16string_view kSaveAsXMLRoot = u"TFSaveAsXML";

}  // namespace

uint32_t DynamicTemplateXML_Director::CreateRecordsXML(const DBFileUser* file, Document& document,
                                                       TF_XML_Result* node) {
    if (!file || !document || !node) return 0;
    DBTableCatalog& tables = file->GetTableCatalog();
    if (tables.GetMemberCount(false) == 0) return 0;
    std::unique_ptr<DataTransferBase> transfer = DataServicesBase::CREATE(kDataTransferType_Records, nullptr);
    if (!transfer) return 0;
    transfer->SetCatalogs(&tables);
    if (LocalisationHandedOn()) transfer->SetStringsManager(mStringsManager);
    if (auto* records = dynamic_cast<DataTransferRecords*>(transfer.get())) {
        records->SetProcessingMode(GetProcessingMode());
        records->SetDeferRows(mDeferRecordRows);
        if (mDeferRecordRows) records->SetRowTask(mTask);
    }

    // Each "Records" goes first under the node, so the tables are walked from the last key to the first.
    uint32_t written = 0;
    int64_t rows = 0;
    auto iterator = tables.MakeIterator(DBCatalog::OrderingID::kKey);
    iterator->Reset(DBMemberIterator::Position::kEnd);
    while (iterator->Prev()) {
        const HBAbstractKey key = iterator->GetCurrentKey();
        const DBTable table(tables, key);
        // A table that the schema leaves out by its name takes its records with it, which would have no table to go
        // to where the document is read.
        const bool left =
            IXMLPackageCreator::SkipSerializationBasedOnName(tables.GetMemberName(key), GetProcessingMode());
        const int64_t count = left || table.IsShadowTable() ? 0 : DBRecordSet::Create(*file, key)->GetRowCount();
        if (count >= 1) {
            transfer->SetCatalogMemberKey(&key);
            transfer->SerializeToXML(*document, node);
            ++written;
            rows += count;
        }
        if (mTask) (void)mTask->Continue();
    }
    // Rows made as the document is written count from here, one step each.
    if (mDeferRecordRows && mTask) mTask->Reset(0, rows);
    document->SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(written), node);
    return written;
}

uint32_t DynamicTemplateXML_Director::ProcessRecordsXML(DBFileUser* file, DBSchema& schema, Document& document,
                                                        TF_XML_Result* node) {
    if (!file || !document) return 0;
    DBTableCatalog& tables = schema.GetTableCatalog();
    if (tables.Open(false)) return 0;
    std::unique_ptr<DataTransferBase> transfer = DataServicesBase::CREATE(kDataTransferType_Records, nullptr);
    if (transfer) {
        transfer->SetCatalogs(&tables);
        if (auto* reader = dynamic_cast<DataTransferRecords*>(transfer.get())) {
            reader->SetProcessingMode(GetProcessingMode());
            reader->SetOwnerContext(mOwnerContext);
        }
        if (mTask) (void)mTask->Continue();
        transfer->DeserializeFromXML(*document, node);
        if (const auto* reader = dynamic_cast<const DataTransferRecords*>(transfer.get())) KeepRecordsFailure(*reader);
    }
    (void)schema.Commit();
    return 0;
}

namespace {

/// Reads the "Records" elements of a records document as they come: the root, "Data", "AddAction", "Records" and
/// "RowList" are built child by child, and each row is read and let go.
class RecordsStream final : public TF_XML_Parser::ElementStream {
public:
    using Begin = std::function<bool()>;
    using OpenRecords = std::function<DataTransferRecords*(TF_XML_Result* records)>;
    using CloseRecords = std::function<void(TF_XML_Result* records, bool streamed)>;

    /// A task that is stopped ends the reading.
    RecordsStream(bool withRecords, Begin begin, OpenRecords open, CloseRecords close, Task* task)
        : mWithRecords(withRecords),
          mBegin(std::move(begin)),
          mOpen(std::move(open)),
          mClose(std::move(close)),
          mTask(task) {}

    bool IsContainer(const TF_XML_Results&, const TF_XML_Result* parent, std::u16string_view name) override {
        if (!parent) return true;
        if (!parent->parent) {
            // The header is whole once its first child begins.
            if (!mBegun && !std::exchange(mBegun, true)) mStopped = !mBegin();
            return IsNamed(name, kXMLEngine_Data_Tag);
        }
        const std::u16string_view above = parent->name.view();
        if (IsNamed(above, kXMLEngine_Data_Tag)) return IsNamed(name, kXMLEngine_AddAction_Tag);
        if (IsNamed(above, kXMLEngine_AddAction_Tag)) return mWithRecords && IsNamed(name, kXMLEngine_Records_Tag);
        if (IsNamed(above, kXMLEngine_Records_Tag)) return IsNamed(name, kXMLEngine_RowList_Tag);
        return false;
    }

    bool TakeRecord(TF_XML_Results&, TF_XML_Result* container, const TF_XML_ElementRecord& element) override {
        switch (Place(container)) {
            case Placed::kKept: return false;
            case Placed::kDropped: return true;
            case Placed::kRow: break;
        }
        // A row that needs its tree is built and comes to `TakeElement`.
        if (!mReader->ReadRow(element)) return false;
        NoteRow();
        return true;
    }

    bool TakeElement(TF_XML_Results& tree, TF_XML_Result* element) override {
        switch (Place(element->parent)) {
            case Placed::kKept: return false;
            case Placed::kDropped: return true;
            case Placed::kRow: break;
        }
        mReader->ReadRow(tree, element);
        NoteRow();
        return true;
    }

    void EndContainer(TF_XML_Results& tree, TF_XML_Result* container) override {
        if (!IsNamed(container->name.view(), kXMLEngine_Records_Tag)) return;
        const bool streamed = mRecords == container;
        mClose(container, streamed);
        mRecords = nullptr;
        mRowList = nullptr;
        mReader = nullptr;
        mDone = container;
        // A read element has done its work; its base table reference and empty row list can go.
        (void)tree.DeleteChild(container->parent, container);
    }

    bool Stopped() const override { return mStopped || mRefused || (mTask && mTask->IsAborted()); }

    /// The task's range is the document's bytes; it hears of them every so many, and of the last.
    void Consumed(uint64_t bytes) override {
        if (!mTask || (bytes < mToldBytes + kBytesPerReport && static_cast<int64_t>(bytes) < mTask->GetEnd())) return;
        mToldBytes = bytes;
        (void)mTask->Continue(std::max(static_cast<int64_t>(bytes), mTask->GetCurrent()));
    }

    bool Began() const { return mBegun && !mStopped; }
    bool Stored() const { return mStored; }
    /// Whether the reader refused a row, which ends the reading.
    bool Refused() const { return mRefused; }

private:
    void NoteRow() {
        mStored = mStored || mReader->GetRowsRead() > 0;
        mRefused = mRefused || mReader->GetFailure();
    }

    static constexpr uint64_t kBytesPerReport = 1 << 20;

    static bool IsNamed(std::u16string_view name, std::u16string_view wanted) {
        return CaseInsensitiveEqualTo()(name, wanted);
    }

    enum class Placed { kKept, kDropped, kRow };
    /// What becomes of an element read whole under the container.
    Placed Place(TF_XML_Result* rowList) {
        // The base table reference and what else a "Records" element holds stay for its reading; elsewhere nothing
        // but rows is read.
        if (rowList && IsNamed(rowList->name.view(), kXMLEngine_Records_Tag)) return Placed::kKept;
        TF_XML_Result* records = rowList ? rowList->parent : nullptr;
        if (!records || !IsNamed(rowList->name.view(), kXMLEngine_RowList_Tag) ||
            !IsNamed(records->name.view(), kXMLEngine_Records_Tag))
            return Placed::kDropped;
        if (mRecords != records) {
            // Only the first row list of an element is read, as a whole element is.
            if (mRecords || mDone == records) return Placed::kDropped;
            mRecords = records;
            mRowList = rowList;
            mReader = mOpen(records);
        }
        return mReader && rowList == mRowList ? Placed::kRow : Placed::kDropped;
    }

    const bool mWithRecords;
    Begin mBegin;
    OpenRecords mOpen;
    CloseRecords mClose;
    Task* mTask;
    uint64_t mToldBytes = 0;
    bool mBegun = false;
    bool mStopped = false;
    bool mStored = false;
    bool mRefused = false;
    TF_XML_Result* mRecords = nullptr;
    TF_XML_Result* mRowList = nullptr;
    const TF_XML_Result* mDone = nullptr;
    DataTransferRecords* mReader = nullptr;
};

}  // namespace

Error DynamicTemplateXML_Director::ReadRecordsDocument(DBFileUser& file, const UniversalPath& path,
                                                       DatabaseComponentFlags mask, bool& stored) {
    stored = false;
    if (!mXMLSupport) return Error::kCommandInvalid;
    mStringsManager.reset();
    const uint32_t mode = GetProcessingMode();
    const bool addon =
        mode == ObjectTransferProcessingMode::kAddonInstall || mode == ObjectTransferProcessingMode::kAddonUpdate;
    // Add-ons check the locks of the catalogs that a document changes over the whole document first; records change
    // none of them.
    if (!dynamic_cast<TFFileUser*>(&file) || (addon && (mask & ~kRecordsComponent) != 0)) {
        Document document;
        if (!GetXMLFromFile(path, document, mXMLSupport)) return mParseFailure;
        const Error error = DeserializeFileFromXMLRecords(file, document, mask, false);
        stored = !mRecordsFailure.IsOK();
        return error;
    }
    const RefCountedObjPtr<TF_XML_Parser> parser = mXMLSupport->GetParser(TF_XML_Parser::kSAX);
    if (!parser) return Error::kXMLParseFailed;
    RefCountedObjPtr<TF_XML_Settings> settings = parser->GetSettings();
    settings->SetOption(TF_XML_Settings::kNoDTDValidation, true);
    if (parser->Initialize(settings)) return Error::kXMLParseFailed;
    const TF_XML_Parser::Input input = parser->GetInputSource(path);
    if (!input) return Error::kXMLParseFailed;

    Document document = MakeRefCounted<TF_XML_Results>(0);
    DBSchema schema(file);
    DBTableCatalog& tables = schema.GetTableCatalog();
    std::unique_ptr<DataTransferBase> transfer;
    // What the schema's document of the same creation kept as a comment or left out is still told after its records,
    // though their pass counts only its own in the log.
    DynTempXML_ProcessingInfo earlier;
    // As a modify run begins, once the document's header is known.
    const auto begin = [&] {
        if (addon) {
            // Add-on work keeps no log of its own, and must not write into one that an earlier run left.
            mDeserializeLogger.reset();
        } else {
            SetXMLDeserializeLoggerBeside(file);
        }
        TF_XML_Result* root = ObjectTransferUtility::GetXML2HeaderNode(*document, mode);
        if (!root) return false;
        (void)schema.Open();
        mDocumentVersion = ObjectTransferXMLVersion(document->GetAttribute(kXMLEngine_version_Attribute, root));
        earlier.commentedOut = std::move(mProcessingInfo.commentedOut);
        earlier.commentedOutCodes = std::move(mProcessingInfo.commentedOutCodes);
        earlier.leftOut = std::move(mProcessingInfo.leftOut);
        ResetProcessingInfo(mProcessingInfo, false);
        mSucceededTally = 0;
        mFailedTally = 0;
        mToldLostWrite = false;
        mRecordsFailure = Error();
        return true;
    };
    // As the records section reads an element, with its rows handed on one at a time.
    const auto open = [&](TF_XML_Result* records) -> DataTransferRecords* {
        if (mRecordsFailure || tables.Open(false)) return nullptr;
        transfer = DataServicesBase::CREATE(kDataTransferType_Records, nullptr);
        auto* reader = dynamic_cast<DataTransferRecords*>(transfer.get());
        if (!reader) return nullptr;
        reader->SetCatalogs(&tables);
        reader->SetProcessingMode(mode);
        reader->SetOwnerContext(mOwnerContext);
        ContinueTask();
        if (reader->BeginRecords(*document, records, true)) return reader;
        // A refused element takes none of its rows, and the first of them ends the reading.
        return reader->GetFailure() ? reader : nullptr;
    };
    const auto close = [&](TF_XML_Result* records, bool streamed) {
        if (streamed) {
            // The last rows are stored as the element ends, which may fail the reading.
            if (auto* reader = dynamic_cast<DataTransferRecords*>(transfer.get())) {
                reader->EndRecords();
                KeepRecordsFailure(*reader);
            }
            transfer.reset();
            (void)schema.Commit();
        } else if (!mRecordsFailure) {
            // An element without rows is read whole, as it stands.
            (void)ProcessRecordsXML(&file, schema, document, records);
        }
        ContinueTask();
    };
    // The reading counts the document's bytes.
    std::error_code unknown;
    const uintmax_t size = std::filesystem::file_size(path.GetPosixPath(), unknown);
    if (mTask && !unknown) mTask->Reset(0, static_cast<int64_t>(size));
    RecordsStream stream((mask & Component::kRecords) != 0, begin, open, close, mTask);
    const Error parsed = parser->ParseElements(input, document, stream);
    stored = stream.Stored();
    if (!stream.Began()) return parsed ? parsed : Error(Error::kDataMissing);
    // A refused row ends the reading where it stands; the document was read as far as its fault, which is its own.
    if (auto* reader = dynamic_cast<DataTransferRecords*>(transfer.get()); reader && stream.Refused()) {
        reader->EndRecords();
        KeepRecordsFailure(*reader);
        stored = true;
    }

    const Error committed = schema.Commit();
    PostProcess(schema);
    LogModifySummary(file);
    const auto keepEarlier = [](auto& lines, auto& before) {
        lines.insert(lines.begin(), before.begin(), before.end());
    };
    keepEarlier(mProcessingInfo.commentedOut, earlier.commentedOut);
    keepEarlier(mProcessingInfo.commentedOutCodes, earlier.commentedOutCodes);
    keepEarlier(mProcessingInfo.leftOut, earlier.leftOut);
    if (mRecordsFailure) return mRecordsFailure;
    if (parsed) return parsed;
    return committed;
}

namespace {

/// How far a unique name counts; past it the last name is written over.
constexpr int kLastUniqueNumber = 200;
constexpr uint32_t kDocumentOutputFlags = TF_XML_Results::kLineBreaks | TF_XML_Results::kIndentation;

}  // namespace

// Definition files

namespace {

constexpr std::u16string_view kDefaultFieldsName = u"TFDefaultFields";

/// Whether writing may go on at the path: an existing file only when overwrite is on.
Error PrepareDefinitionTarget(const UniversalPath& path, bool overwrite) {
    // An earlier file is kept until the new one replaces it whole.
    return path.Exists() && !overwrite ? Error(Error::kFileExists) : Error();
}

}  // namespace

Error DynamicTemplateXML_Director::WriteDefinitionFile(const DBFileUser& file, uint16_t type, DBCatalog& catalog,
                                                       DBCatalog* second, bool creatingTemplates,
                                                       const UniversalPath& path, TFScript* script) {
    SetProcessingMode(ObjectTransferProcessingMode::kDefaultFields);
    Document document = MakeRefCounted<TF_XML_Results>(kDocumentOutputFlags);
    TF_XML_Result* root = ObjectTransferUtility::MakeXML2Header(*document, ObjectTransferProcessingMode::kDefaultFields,
                                                                mXMLVersion.GetAsString(), unistring(kDocumentSource),
                                                                &file, false, false, false);
    TF_XML_Result* list = document->AddChild(kXMLEngine_ObjectList_Tag, u"", root);

    std::shared_ptr<ObjectTransferBase> transfer = ObjectTransferServicesBase::CREATE(type, mDocumentVersion, nullptr);
    if (!transfer) return Error::kCommandInvalid;
    transfer->CreatingTFITemplates(creatingTemplates);
    transfer->SetOwnerID(mOwnerContext);
    transfer->SetProcessingInfo(&mProcessingInfo);
    if (auto* fields = dynamic_cast<ObjectTransferFields*>(transfer.get())) fields->SetUseFileIndexLanguage(true);
    transfer->SetCatalogs(&catalog, second);

    int64_t count = 0;
    if (script) {
        const HBAbstractKey key = script->GetKey();
        transfer->SetCatalogMemberKey(&key);
        script->CallSerializeToXML(*document, list, transfer.get());
        count = script->GetStepList().GetCount();
    } else {
        // Each member goes first under the list, so the walk runs from the last to the first.
        count = WriteCatalogMembers(transfer, catalog, document, list, DBCatalog::OrderingID::kKey, false);
    }
    document->SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(count), list);
    return mXMLSupport->WriteFile_UTF8(document, path, {}, true);
}

Error DynamicTemplateXML_Director::CreateDefaultFieldsFile(const DBFileUser* file, UniversalPath& path,
                                                           bool overwrite) {
    if (!mXMLSupport) return Error::kCommandInvalid;
    if (!file) return Error::kFileMissing;
    if (path.GetName().empty()) {
        path.SetName(unistring(kDefaultFieldsName) + unistring(kDTXML_xml_extension));
        path.SetType(UniversalPath::kType_File);
    }
    if (path.Exists() && !overwrite) return Error::kFileExists;

    // The table is looked for before an old file is given up, so that a file without one keeps its old definitions.
    DBTableCatalog& tables = file->GetTableCatalog();
    HBAbstractKey table = KUnknown;
    for (const HBAbstractKey& key : tables.GetMemberKeys()) {
        if (tables.GetMemberName(key).CaseInsensitiveEqual(kDefaultFieldsName)) {
            table = key;
            break;
        }
    }
    if (table == KUnknown) return Error::kTableMissing;
    if (Error error = PrepareDefinitionTarget(path, overwrite)) return error;
    return WriteDefinitionFile(*file, kObjectTransferType_Fields, file->GetFieldCatalog(table), &tables,
                               mCreatingTFITemplates, path);
}

Error DynamicTemplateXML_Director::CreateFieldDefsFile(const DBFileUser* file, DBFieldCatalog* fields,
                                                       UniversalPath& path, bool overwrite) {
    if (!file || !fields || !mXMLSupport) return Error::kCommandInvalid;
    UniversalPath folder = path;
    folder.SetName({});
    (void)Directory(folder).CreateAll();
    if (Error error = PrepareDefinitionTarget(path, overwrite)) return error;
    DBCatalog* tables = fields->GetSchema() ? &fields->GetSchema()->GetTableCatalog() : &file->GetTableCatalog();
    return WriteDefinitionFile(*file, kObjectTransferType_Fields, *fields, tables, false, path);
}

Error DynamicTemplateXML_Director::CreateFunctionsDefsFile(const DBFileUser* file, DBFunctionCatalog* functions,
                                                           UniversalPath& path, bool overwrite) {
    if (!file || !functions || !mXMLSupport) return Error::kCommandInvalid;
    UniversalPath folder = path;
    folder.SetName({});
    (void)Directory(folder).CreateAll();
    if (Error error = PrepareDefinitionTarget(path, overwrite)) return error;
    return WriteDefinitionFile(*file, kObjectTransferType_Functions, *functions, nullptr, false, path);
}

Error DynamicTemplateXML_Director::CreateStepsDefsFile(const DBFileUser* file, TFScript* script, UniversalPath& path,
                                                       bool overwrite) {
    if (!file || !script || !mXMLSupport) return Error::kCommandInvalid;
    UniversalPath folder = path;
    folder.SetName({});
    (void)Directory(folder).CreateAll();
    if (Error error = PrepareDefinitionTarget(path, overwrite)) return error;
    return WriteDefinitionFile(*file, kObjectTransferType_ScriptSteps, script->GetScriptCatalog(), nullptr, false, path,
                               script);
}

// Template files

Error DynamicTemplateXML_Director::CreateTemplateFile(const DBFileUser* file, UniversalPath& path, bool unique,
                                                      bool localise, bool unused) {
    if (!file || !dynamic_cast<const TFFileUser*>(file)) return Error::kCommandInvalid;
    if (mTask) mTask->Begin();
    ContinueTask();

    if (path.GetExtension() != kDTXML_xml_extension) path.SetExtension(unistring(kDTXML_xml_extension));
    path.SetType(UniversalPath::kType_File);
    if (unique) {
        const unistring base = path.GetBasename();
        for (int number = 2; path.Exists() && number <= kLastUniqueNumber; ++number)
            path.SetName(base + u" " + unistring::NumToString(number) + unistring(kDTXML_xml_extension));
    }

    UniversalPath folder = path;
    folder.SetName({});
    Error result;
    const uint32_t mode = GetProcessingMode();
    if (mode == ObjectTransferProcessingMode::kDynamicTemplate) result = Directory(folder).CreateIfNotExists(true);
    if (!result) {
        DatabaseComponentFlags mask = Component::kAllButRecords;
        if (mode == ObjectTransferProcessingMode::kDynamicTemplate) mask = kSaveAsXMLComponents;
        if (mode == ObjectTransferProcessingMode::kAddon) mask = kAddOnCreationComponents;
        if (mode == ObjectTransferProcessingMode::kSaveAsXML && GetSkipMetadata()) mask &= ~Component::kMetadata;

        // The template is only written out, so its members, and each script's steps, are made as it is written.
        const bool deferMembersBefore = std::exchange(mDeferMembers, true);
        Document document = MakeRefCounted<TF_XML_Results>(kDocumentOutputFlags);
        result = SerializeFileIntoXML(*file, document, mask, localise, unused);
        if (!result) {
            result = mXMLSupport ? mXMLSupport->WriteFile(document, path, nullptr, mDocumentPermissions)
                                 : Error(Error::kCommandInvalid);
        }
        mDeferMembers = deferMembersBefore;

        Document records = MakeRefCounted<TF_XML_Results>(kDocumentOutputFlags);
        // The records document is only written out, so its rows are made as it is written.
        const bool deferBefore = std::exchange(mDeferRecordRows, true);
        if (!result && !SerializeFileIntoXMLRecords(*file, records, mask, true) && mXMLSupport) {
            UniversalPath recordsPath = folder;
            recordsPath.SetName(ObjectTransferUtility::DetermineRecordsXMLFilename(*file, UniversalPath(), true));
            result = mXMLSupport->WriteFile(records, recordsPath, nullptr, mDocumentPermissions);
        }
        mDeferRecordRows = deferBefore;
    }
    ClearSolutionFileReferences();
    mTemplatePackageEntries.clear();
    if (mTask) mTask->End();
    return result;
}

// Template packages

namespace {

constexpr DynamicTemplateXML_Director::DatabaseComponentFlags kPackageComponents = 0xFFDFF;
constexpr std::u16string_view kPackageInfoPrefix = u"info_";
constexpr std::u16string_view kPackageTitleKey = u"Title";
constexpr std::u16string_view kPackageDescriptionKey = u"Description";
constexpr std::u16string_view kPackageDescriptionPlaceholder = u"*** DESC GOES HERE ***";
constexpr int kLanguageNameTable = 129;
constexpr int kLanguageNameId = 0;

/// A folder named after the file where no folder is yet: the name, then the name followed by 2, 3 and so on.
Directory FreePackageFolder(const Directory& parent, const unistring& name) {
    Directory folder = parent.GetChild(name);
    for (uint64_t number = 2; folder.Exists(); ++number) {
        folder = parent.GetChild(name + u" " + unistring::NumToString(number));
    }
    return folder;
}

/// The language of the storage engine's texts; the system's when they name none.
LocaleType PackageLanguage() {
    const LocaleType named =
        Locale::GetTypeFromNonLocalizedLanguage(DBResource::GetResourceString(kLanguageNameTable, kLanguageNameId, 1));
    return named == LocaleType::kNone ? Locale(LocaleType::kSystem).GetType() : named;
}

/// Makes the file, or replaces its content, with the bytes; a write that fails leaves the earlier file as it was.
Error WriteNewFile(const UniversalPath& path, std::string_view bytes) {
    FileReplacement file;
    if (Error error = file.Begin(path)) return error;
    if (Error error = file.Write(bytes)) return error;
    return file.Commit();
}

}  // namespace

UniversalPath DynamicTemplateXML_Director::CreateTemplatePackage(const DBFileUser* file, UniversalPath*) {
    if (mTask) mTask->Begin();
    ContinueTask();
    const UniversalPath result = file ? WriteTemplatePackage(*file) : UniversalPath();

    // Each database file that the packaged files use as a data source goes into a package of its own, once.
    if (file && mXMLVersion >= kVelmarXMLVersion && GetProcessingMode() != ObjectTransferProcessingMode::kAddon &&
        !mSolutionFileReferences.empty()) {
        mTemplatePackageEntries.push_back(file->GetPath().GetCommandLineFormat());
        while (!mSolutionFileReferences.empty()) {
            const auto first = mSolutionFileReferences.begin();
            const unistring pathText = first->first;
            const HBSerialKey<5> reference = first->second.first;
            const std::shared_ptr<const DBFileUser> holder = first->second.second.lock();
            mSolutionFileReferences.erase(first);
            const bool packaged = std::ranges::any_of(
                mTemplatePackageEntries, [&](const unistring& entry) { return entry.CaseInsensitiveEqual(pathText); });
            if (packaged) continue;
            mTemplatePackageEntries.push_back(pathText);
            if (!holder) continue;
            std::shared_ptr<DBFileUser> referenced;
            if (!DBFileReference(*holder, reference).GetReferencedFileUser(referenced, true) && referenced) {
                (void)WriteTemplatePackage(*referenced);
            }
        }
    }
    mTemplatePackageEntries.clear();
    if (mTask) mTask->End();
    return result;
}

UniversalPath DynamicTemplateXML_Director::WriteTemplatePackage(const DBFileUser& file) {
    if (!dynamic_cast<const TFFileUser*>(&file)) return {};
    const Directory folder =
        FreePackageFolder(Directory::GetDirectory(DirectoryType::kDesktop), file.GetPath().GetBasename());
    if (folder.CreateAll()) return {};

    mWindowContext = nullptr;
    Document document = MakeRefCounted<TF_XML_Results>(kDocumentOutputFlags);
    (void)SerializeFileIntoXML(file, document, kPackageComponents, true, true);
    const UniversalPath templatePath =
        folder.MakeUniversalPath(unistring(IXMLPackageCreator::kXMLPC_template_xml_Filename));
    Error error = mXMLSupport ? mXMLSupport->WriteFile(document, templatePath) : Error(Error::kCommandInvalid);

    if (!error && mXMLVersion >= kVelmarXMLVersion) {
        Document records = MakeRefCounted<TF_XML_Results>(kDocumentOutputFlags);
        const bool deferBefore = std::exchange(mDeferRecordRows, true);
        if (!SerializeFileIntoXMLRecords(file, records, kRecordsComponent, true) && mXMLSupport) {
            error = mXMLSupport->WriteFile(
                records, folder.MakeUniversalPath(unistring(IXMLPackageCreator::kXMLPC_record_xml_Filename)));
        }
        mDeferRecordRows = deferBefore;
    }
    // A package is written once its template is, with the records of its file.
    const bool written = !error;
    if (!error) error = WriteTemplatePackageStrings(file, folder);
    if (!error) error = WriteTemplatePackageImages(file, folder);
    return written ? templatePath : UniversalPath();
}

Error DynamicTemplateXML_Director::WriteTemplatePackageStrings(const DBFileUser& file, const Directory& folder) {
    if (!mStringsManager) return {};
    const unistring stringsName =
        DotStringsManager::GetLanguageFile(PackageLanguage(), DotStringsManager::FileForm::kNotation);
    mStringsManager->SetFilePath(folder.MakeUniversalPath(stringsName));
    (void)mStringsManager->WriteFile(DotStringsManager::FileForm::kNotation);

    const unistring info =
        DotStringsManager::FormatNotationLine(kPackageTitleKey, file.GetPath().GetBasename()) +
        DotStringsManager::FormatNotationLine(kPackageDescriptionKey, kPackageDescriptionPlaceholder);
    return WriteNewFile(folder.MakeUniversalPath(unistring(kPackageInfoPrefix) + stringsName),
                        info.ConvertToStdString(Unicode::Encoding::kUTF8));
}

Error DynamicTemplateXML_Director::WriteTemplatePackageImages(const DBFileUser& file, const Directory& folder) {
    const std::pair<bool, std::u16string_view> images[] = {
        {false, IXMLPackageCreator::s_icon_png_Filename},
        {true, IXMLPackageCreator::s_preview_png_Filename},
    };
    for (const auto& [preview, name] : images) {
        const UniversalPath path = folder.MakeUniversalPath(unistring(name));
        DBBinaryData image;
        const Error error = GetIconPreviewDataFromFile(&file, preview, image)
                                ? image.WriteStreamToFile(image.GetMasterType(), path)
                                : WriteNewFile(path, {});
        if (error) return error;
    }
    return {};
}

// New databases from documents

namespace {

/// Makes the file and gives it the target's name only once `fill` has succeeded and the file is on the disk, so that a
/// creation that fails leaves nothing at the target; the file is then opened again in its place, and removed when the
/// session cannot open it. `fill` answers whether the file is to be kept. The target is never overwritten.
bool CreateInPlaceWhenComplete(DBSession& session, const UniversalPath& target, std::shared_ptr<DBFileUser>& created,
                               DBError& error, const std::function<bool(DBFileUser&)>& fill,
                               uint32_t permissions = FileHandle::kNewFilePermissions) {
    if (!target.IsValid()) {
        error = Error::kCommandInvalid;
        return false;
    }
    if (target.Exists()) {
        error = Error::kFileExists;
        return false;
    }
    bool keep = true;
    const DBError made = session.CreateFileWhenComplete(
        target, Locale(Locale::Type::kSystem),
        [&](DBFileUser& file) {
            keep = fill(file);
            return keep ? Error() : Error(Error::kUserCanceled);
        },
        permissions);
    // A disk that failed a write, full or failing, is the cause of whatever the filling met.
    const bool diskFailed = made == Error::kDiskFull || made == Error::kFileTooLarge || made == Error::kWriteFailed;
    if (diskFailed || (keep && made)) {
        error = made;
        return false;
    }
    if (!keep) return false;
    if (DBError opened = session.OpenFileUser(target, created)) {
        // A file that the session cannot sign in to, for want of an account that it may open, is no creation either.
        (void)File(target).Delete();
        error = opened;
        return false;
    }
    return true;
}

/// A file made of a document and of the records beside it lets nobody read it whom they do not let read them.
uint32_t PermissionsFollowing(const UniversalPath& document) {
    uint32_t permissions = File::GetPermissionsOf(document);
    for (const unistring& name : ObjectTransferUtility::RecordsXMLFilenames()) {
        UniversalPath records = document;
        records.SetName(name);
        if (records.Exists()) permissions &= File::GetPermissionsOf(records);
    }
    return permissions;
}

}  // namespace

bool DynamicTemplateXML_Director::CreateDatabaseFromDynamicTemplateXML(const UniversalPath& templatePath,
                                                                       const UniversalPath& newPath, DBSession& session,
                                                                       std::shared_ptr<DBFileUser>& created,
                                                                       DBError& error) {
    return CreateDatabaseFromDynamicTemplateXML(templatePath, newPath, session, created, error, UniversalPath());
}

bool DynamicTemplateXML_Director::CreateDatabaseFromDynamicTemplateXML(const UniversalPath& templatePath,
                                                                       const UniversalPath& newPath, DBSession& session,
                                                                       std::shared_ptr<DBFileUser>& created,
                                                                       DBError& error,
                                                                       const UniversalPath& stringsPath) {
    if (mTask) mTask->Begin();
    ContinueTask();
    mCreationSession = &session;
    mTemplatePath = templatePath;
    mFailedRecordsPath = UniversalPath();
    bool result = false;
    if (!mXMLSupport) {
        error = Error::kCommandInvalid;
    } else if (Document document; GetTemplateFromFile(templatePath, document, mXMLSupport)) {
        bool filled = false;
        result = CreateInPlaceWhenComplete(
            session, newPath, created, error,
            [&](DBFileUser& file) {
                if (mBeforeFilling) mBeforeFilling(file);
                filled = FillDatabaseFromTemplateFile(templatePath, document, file, error, stringsPath);
                return filled;
            },
            PermissionsFollowing(templatePath));
        result = result && filled;
    } else {
        error = mParseFailure;
    }
    if (mTask) mTask->End();
    return result;
}

bool DynamicTemplateXML_Director::FillDatabaseFromTemplateFile(const UniversalPath& templatePath, Document& document,
                                                               DBFileUser& file, DBError& error,
                                                               const UniversalPath& stringsPath) {
    // A saved file's document brings the entries that other files were given access by.
    if (GetProcessingMode() == kModeCreateFromSavedFile) error = DeleteFileAccessEntries(file);
    UniversalPath folder = templatePath;
    folder.SetName({});
    UniversalPath strings = stringsPath;
    if (strings.IsEmpty() || !strings.Exists()) {
        strings = folder;
        strings.SetName(ObjectTransferUtility::DetermineLanguageXMLFilename(file, folder, false));
    }
    auto manager = std::make_shared<DotStringsManager>(strings);

    // A save-as-XML document carries its own names; whatever the outcome, the director localises afterwards as it
    // did before.
    const bool suppressedBefore = mSuppressLocalization;
    const TF_XML_Result* root = document->GetNextPeer(nullptr);
    if (root && root->name.CaseInsensitiveEqual(kSaveAsXMLRoot)) {
        mComponentOverrideMode = kSaveAsXMLComponents;
        mSuppressLocalization = true;
    } else {
        (void)manager->ParseFile();
        mStringsManager = manager;
    }

    mWindowContext = nullptr;
    mCreatingTFITemplates = true;
    DatabaseComponentFlags mask = kCreationComponents;
    const uint32_t mode = GetProcessingMode();
    if (mComponentOverrideMode != 0) {
        if (mode == kModeCreateFromSavedFile) mComponentOverrideMode = kCreationComponents;
        mask = mComponentOverrideMode;
    } else if (mode == kModeCreateFromSavedFile || mode == kModeInstallAddOn || mode == kModeCreateFromFile) {
        mask = mode == kModeInstallAddOn     ? kAddOnCreationComponents
               : mode == kModeCreateFromFile ? kSaveAsXMLComponents
                                             : kCreationComponents;
        mComponentOverrideMode = mask;
    }

    DBError applied = DeserializeFileFromXML(file, document, mask, true);
    error = applied;
    if (!applied) {
        const unistring recordsName = ObjectTransferUtility::DetermineRecordsXMLFilename(file, folder, false);
        UniversalPath recordsPath = folder;
        recordsPath.SetName(recordsName);
        if (!recordsName.empty() && recordsPath.Exists()) {
            if (!mStringsManager) {
                (void)manager->ParseFile();
                mStringsManager = manager;
            }
            // A records document that does not read leaves the file without records, unless the caller asked for
            // them; but one that breaks off after some were stored fails the creation, which then leaves nothing
            // behind, rather than a file with part of its records.
            bool stored = false;
            const Error read = ReadRecordsDocument(file, recordsPath, kRecordsComponent, stored);
            if (read && (stored || mRecordsMustRead)) {
                error = read;
                applied = read;
                mFailedRecordsPath = recordsPath;
            }
        }
    }
    // Last, once nothing more changes the members, which every commit stamps anew.
    if (!applied && GetProcessingMode() == kModeCreateFromSavedFile) KeepSavedModifications(file, document);
    mCreatingTFITemplates = false;
    mSuppressLocalization = suppressedBefore;
    // A creation whose task was stopped leaves nothing, however far it came.
    if (TaskStopped()) {
        error = Error::kUserCanceled;
        mFailedRecordsPath = UniversalPath();
        return false;
    }
    return !applied;
}

Error DynamicTemplateXML_Director::DeleteFileAccessEntries(DBFileUser& file) {
    DBAuthFileCatalog& catalog = file.GetAuthFileCatalog();
    const std::unique_ptr<DBMemberIterator> members = catalog.MakeIterator(DBCatalog::OrderingID::kKey);
    if (!members) return {};
    if (Error error = catalog.Open()) return error;
    Error result;
    while (!result && members->Next()) result = catalog.MakeMember(members->GetCurrentKey())->Delete();
    // The deletions last only once the catalog is committed, which also gives up its lock.
    const Error committed = catalog.Commit(true);
    return result ? result : committed;
}

bool DynamicTemplateXML_Director::CreateDatabaseFromDynamicTemplateXMLString(
    const unistring& templateText, const UniversalPath& newPath, DBSession& session,
    std::shared_ptr<DBFileUser>& created, DBError& error, const unistring& recordsText, bool localise) {
    if (!mXMLSupport) return false;
    if (mTask) mTask->Begin();
    ContinueTask();
    mCreationSession = &session;

    Document document;
    const bool parsed = GetXMLFromString(templateText, document, mXMLSupport);
    // The records are read in the mode that the template puts the director in.
    const uint32_t recordsMode = parsed ? kModeCreateFromFile : GetProcessingMode();
    Document records;
    bool withRecords = false;
    if (!recordsText.empty() && GetXMLFromString(recordsText, records, mXMLSupport) &&
        ObjectTransferUtility::GetXML2HeaderNode(*records, recordsMode)) {
        mDocumentVersion = ObjectTransferXMLVersion(ObjectTransferUtility::GetVersion(*records));
        withRecords = mDocumentVersion >= kVelmarXMLVersion;
    }

    bool applied = false;
    if (parsed || withRecords) {
        (void)CreateInPlaceWhenComplete(session, newPath, created, error, [&](DBFileUser& file) {
            if (mBeforeFilling) mBeforeFilling(file);
            if (parsed) {
                SetProcessingMode(kModeCreateFromFile);
                mOwnerContext.clear();
                mWindowContext = nullptr;
                mCreatingTFITemplates = true;
                applied = !DeserializeFileFromXML(file, document, kEveryComponent, localise);
                mCreatingTFITemplates = false;
            }
            bool recordsApplied = false;
            if (withRecords) {
                mCreatingTFITemplates = true;
                recordsApplied = !DeserializeFileFromXMLRecords(file, records, kRecordsComponent, true);
                mCreatingTFITemplates = false;
            }
            return applied || (!parsed && recordsApplied);
        });
    }
    if (mTask) mTask->End();
    return applied && created;
}

}  // namespace Zelto
