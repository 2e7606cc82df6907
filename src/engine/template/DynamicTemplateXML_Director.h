#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "basekit/io/Directory.h"
#include "basekit/io/File.h"
#include "basekit/io/UniversalPath.h"
#include "basekit/thread/LongWaitMutex.h"
#include "datacore/catalog/DBCatalog.h"
#include "datacore/store/HBAbstractKey.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/template/DynamicTemplateXML_DirectorInterface.h"
#include "engine/xml/transfer/catalogs/ObjectTransferAccounts.h"

namespace Zelto {

class DBCatalog;
class DBFileReference;
class DBTable;
class DBTableAliasCatalog;
class DBTableCatalog;
class Image2D;
class TFFileUser;
class TFLayout;
class TFScript;
class TFScriptCatalog;
class DBLogger;
class DataTransferRecords;
class ObjectTransferBase;
class ObjectTransfer_MemberUUIDIndex;

/// The template director: writes whole files as template documents and applies template documents to files. Its
/// options and working fields last from one operation to the next; a processing session brackets the work of the
/// add-on manager and the package creators. See DynamicTemplateXML_DirectorInterface for the threading rule.
class DynamicTemplateXML_Director : public DynamicTemplateXML_DirectorInterface {
public:
    /// The catalog elements that the whole-file save may write, in the order of a new director's target list.
    static constexpr std::array<std::u16string_view, 19> kSupportedCatalogs = {
        u"PersistentStoreCatalog", u"BaseDirectoryCatalog",
        u"FileAccessCatalog",      u"ExternalDataSourceCatalog",
        u"BaseTableCatalog",       u"TableOccurrenceCatalog",
        u"CustomFunctionsCatalog", u"ValueListCatalog",
        u"FieldCatalog",           u"RelationshipCatalog",
        u"CustomMenuCatalog",      u"CustomMenuSetCatalog",
        u"ScriptCatalog",          u"ThemeCatalog",
        u"LayoutCatalog",          u"LibraryCatalog",
        u"PrivilegeSetsCatalog",   u"ExtendedPrivilegesCatalog",
        u"AccountsCatalog"};
    /// The grammar versions that documents may have; 2.1.0.0 is not among them.
    static constexpr std::array<ObjectTransferXMLVersion, 4> skSupportedXMLVersion = {
        kTamrinXMLVersion, kVelmarXMLVersion, kBy2024XMLVersion, kCurrentXMLVersion};
    static constexpr std::u16string_view kDTXML_xml_extension = u".xml";
    /// The table that carries an add-on's metadata while its package is made.
    static constexpr std::u16string_view kTFATM_Metadata_TableName = u"__TFAddonTemplate_Metadata";
    /// The "Source" of every document the director writes.
    static constexpr std::u16string_view kDocumentSource = u"26.0.3";
    /// How often one text is rewritten by the string substitution before it is taken as it stands. A value that holds
    /// its own key, or values that hold each other's keys, would otherwise be rewritten for ever.
    static constexpr unsigned kMaxSubstitutionRounds = 64;
    /// The longest text, in UTF-16 units, that the substitution makes; a value that holds its key twice would
    /// otherwise double the text with every round.
    static constexpr size_t kMaxSubstitutedLength = size_t{1} << 20;

    /// A table occurrence of an add-on's template and what it matches in the file.
    struct AddonLayoutObjectEntry {
        unistring uuid;
        unistring occurrenceName;
        unistring baseTableName;
    };
    /// A database file that the file being saved refers to, by the path in command-line form.
    using SolutionFileReferences = std::map<unistring, std::pair<HBSerialKey<5>, std::weak_ptr<const DBFileUser>>>;

    // The shape of the catalog sections, which every catalog's writer and reader follows.

    /// The catalog-level elements that a writer adds after its members. They are added in the order of the bits,
    /// so they stand in the document in the reverse order.
    enum CatalogLevel : uint8_t {
        kTagListAlways = 0x01,
        kTagListIfTags = 0x02,
        kSourceUUID = 0x04,
        kOwnUUID = 0x08,
        kCustomOrderList = 0x10,
        kSortOrder = 0x20,
    };
    struct CatalogSectionWriter {
        std::u16string_view element;
        uint16_t transferType;
        /// Leave out members by name (IXMLPackageCreator::SkipSerializationBasedOnName).
        bool skipByName;
        uint8_t levels;
        DBCatalog::OrderingID order = DBCatalog::OrderingID::kKey;
    };
    enum class MemberEnd : uint8_t { kCommit, kAbort };
    struct CatalogSectionReader {
        uint16_t transferType;
        /// The member element: it alone is logged, and with `memberElementsOnly` it alone is read.
        std::u16string_view memberElement;
        bool memberElementsOnly;
        MemberEnd memberEnd;
        bool sortOrder;
        bool customOrder;
    };

    DynamicTemplateXML_Director();
    ~DynamicTemplateXML_Director() override;
    DynamicTemplateXML_Director(const DynamicTemplateXML_Director&) = delete;
    DynamicTemplateXML_Director& operator=(const DynamicTemplateXML_Director&) = delete;

    // The XML toolkit, the session and the options

    void SetXMLSupport(TF_XML* xml) override { mXMLSupport = xml; }
    TF_XML* GetXMLSupport() override { return mXMLSupport; }

    void BlankSetupState(DTXMLDIR_STATE_INIT_t& record) const override;
    void SETUP_State(const DTXMLDIR_STATE_INIT_t& record) override;
    void RELEASE_State(DTXMLDIR_STATE_RESULT_t* result) override;

    void IncludeInfoForThirdPartyTools(bool on) override { mGeneratingDDRINFO = on; }
    bool GeneratingDDRINFO() const override { return mGeneratingDDRINFO; }
    void DoStandaloneBinaryDataOutput(bool on) override { mStandaloneBinaryData = on; }
    void SetSplitCatalogs(bool on) override { mSplitCatalogs = on; }
    bool GetSplitCatalogs() const override { return mSplitCatalogs; }
    bool GetSkipMetadata() const override { return mSkipMetadata; }
    void SetSkipMetadata(bool on) override { mSkipMetadata = on; }
    /// The documents of CreateTemplateFile have no permission bit (of 0777) beyond these, as for copies of a file that
    /// not everybody may read.
    void LimitDocumentPermissions(uint32_t permissions) { mDocumentPermissions = permissions; }
    void SetDotStringsManager(std::shared_ptr<DotStringsManager> manager) override;
    std::shared_ptr<DotStringsManager> GetDotStringsManager() override;
    void SetTask(Task* task) override { mTask = task; }
    /// Whether a creation fails when the records document beside its template is there but cannot be read from its
    /// start; by default such a file is made without records.
    void SetRecordsMustRead(bool on) { mRecordsMustRead = on; }
    /// Called with the new file of each creation from a document before the document fills it: what the file holds
    /// then is what every new file holds.
    void SetBeforeFilling(std::function<void(DBFileUser&)> observe) { mBeforeFilling = std::move(observe); }
    /// The records document whose error failed the last creation from a template file; empty when the creation did
    /// not fail, or failed for another reason.
    const UniversalPath& GetFailedRecordsPath() const { return mFailedRecordsPath; }
    /// Why the last document that `GetXMLFromFile` or `GetTemplateFromFile` read did not parse, with the parser's words
    /// and place; no error after one that did.
    const Error& GetLastParseError() const { return mParseFailure; }
    Task* GetTask() const override { return mTask; }
    void SetWindowContext(TFWindowModel* window) override { mWindowContext = window; }
    void SetOwnerContext(const unistring& owner) override { mOwnerContext = owner; }
    void SetDeletedDefaultTable(bool deleted) override { mDeletedDefaultTable = deleted; }

    bool GetIconPreviewDataFromFile(const DBFileUser* file, bool large, DBBinaryData& data) override;
    DynTempXML_PortalSetupInfo& GetPortalSetupInfo() override { return mPortalSetupInfo; }

    void CreatingTFITemplates(bool on) override { mCreatingTFITemplates = on; }
    void SuppressLocalization(bool on) override { mSuppressLocalization = on; }
    void EnableWhiteBoxTestsKludges(bool on) override { mWhiteBoxTestsKludges = on; }
    void CreateRecordForEachTable(bool on) override { mCreateRecordForEachTable = on; }
    void DeleteAllDefaultCustomMenus(bool on) override { mDeleteAllDefaultCustomMenus = on; }
    void SetProcessingMode(uint32_t mode) override { mProcessingInfo.processingMode = mode; }
    uint32_t GetProcessingMode() const override { return mProcessingInfo.processingMode; }
    void SetXMLVersion(ObjectTransferXMLVersion version) override { mXMLVersion = version; }
    ObjectTransferXMLVersion GetXMLVersion() override { return mXMLVersion; }
    void SetComponentOverrideMode(uint64_t mode) override { mComponentOverrideMode = mode; }
    void SetTargetCatalogList(std::vector<unistring> names) override { mTargetCatalogList = std::move(names); }

    // Whole files

    Error SerializeFileIntoXML(const DBFileUser& file, Document& document, DatabaseComponentFlags mask, bool localise,
                               bool unused) override;
    Error DeserializeFileFromXML(DBFileUser& file, Document& document, DatabaseComponentFlags mask,
                                 bool localise) override;
    Error ModifyFileWithXML(DBFileUser& file, Document& document, DatabaseComponentFlags mask, bool localise) override;

    void PreflightModifyXML(Document& document) override;
    void PreflightModifyXMLForTempateTable(Document& document) override;
    bool PreflightExistingTables(DBFileUser& file) override;

    Error SerializeFileIntoXMLRecords(const DBFileUser& file, Document& document, DatabaseComponentFlags mask,
                                      bool localise) override;
    Error DeserializeFileFromXMLRecords(DBFileUser& file, Document& document, DatabaseComponentFlags mask,
                                        bool localise) override;

    bool CreateDatabaseFromDynamicTemplateXML(const UniversalPath& templatePath, const UniversalPath& newPath,
                                              DBSession& session, std::shared_ptr<DBFileUser>& created,
                                              DBError& error) override;
    bool CreateDatabaseFromDynamicTemplateXML(const UniversalPath& templatePath, const UniversalPath& newPath,
                                              DBSession& session, std::shared_ptr<DBFileUser>& created, DBError& error,
                                              const UniversalPath& stringsPath) override;
    bool CreateDatabaseFromDynamicTemplateXMLString(const unistring& templateText, const UniversalPath& newPath,
                                                    DBSession& session, std::shared_ptr<DBFileUser>& created,
                                                    DBError& error, const unistring& recordsText,
                                                    bool localise) override;

    void PrepModifyWithDynamicTemplateXML(TFWindowModel* window, UniversalPath& path, PortalLayoutObject& placeholder,
                                          Document& document) override;
    Error ModifyDatabaseWithDynamicTemplateXML(TFWindowModel* window, Document& document) override;

    Error UpdateTableName(Document& document, bool localise, bool anyTable) override;
    Error RemapCatalogMemberNames(DBFileUser& file, Document& document, bool remap) override;
    bool UpdateUUIDsInFileUser(TFFileUser& file, bool regenerate, uint64_t& count) override;
    bool UpdateUUIDsInFileUser(Task& task, TFFileUser& file, DatabaseComponentFlags mask, bool regenerate,
                               uint64_t& count) override;
    Error CleanseInternalUsernames(TFFileUser& file, unistring userName) override;

    DynTempXML_ProcessingInfo* GetProcessingInfo() override { return &mProcessingInfo; }
    void FlushPendingWork() override {}

    void ExtractFromDirectives_forAddons(Document& document, CoordRect& bounds, unsigned long long& flags) override;
    LayoutObject* GenerateAddonLayoutObjects(const UniversalPath& packageFolder, const CoordPoint& point,
                                             const unistring& language, DBError* error) override;

    bool GetXMLFromFile(const UniversalPath& path, Document& document, TF_XML* xml) override;
    /// As `GetXMLFromFile`, for a template that is read a member at a time: each member of a catalog is kept packed
    /// from its parse until it is read (`TF_XML_Results::PackMembers`), and the readers let it go again after.
    bool GetTemplateFromFile(const UniversalPath& path, Document& document, TF_XML* xml);
    bool GetXMLFromString(const unistring& text, Document& document, TF_XML* xml) override;
    void FetchListOfChildren(std::vector<unistring>& names, const Document& document, const unistring& section,
                             const unistring& action, const unistring& catalog, const unistring& child) const override;

    // Files and packages

    Error CreateTemplateFile(const DBFileUser* file, UniversalPath& path, bool unique, bool localise,
                             bool unused) override;
    UniversalPath CreateTemplatePackage(const DBFileUser* file, UniversalPath* unused) override;
    Error CreateDefaultFieldsFile(const DBFileUser* file, UniversalPath& path, bool overwrite) override;
    Error CreateFieldDefsFile(const DBFileUser* file, DBFieldCatalog* fields, UniversalPath& path,
                              bool overwrite) override;
    Error CreateFunctionsDefsFile(const DBFileUser* file, DBFunctionCatalog* functions, UniversalPath& path,
                                  bool overwrite) override;
    Error CreateStepsDefsFile(const DBFileUser* file, TFScript* script, UniversalPath& path, bool overwrite) override;

    /// A replace whose member the file has and that cannot be changed fails the run with what the member is and why;
    /// the replaces after it are passed over.
    uint32_t ProcessReplaceActions(DBFileUser& file, DBSchema& schema, Document& document,
                                   TF_XML_Result* action) override;

    // Sections and catalogs

    void CreateDirectivesXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) override;
    void CreateDirectivesXML_Addon(const DBFileUser* file, Document& document, TF_XML_Result* parent) override;
    uint32_t CreateMetadataXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) override;
    uint32_t CreateRecordsXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) override;
    uint32_t CreateScriptsXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) override;
    uint32_t CreateScriptStepsXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) override;
    uint32_t CreateLayoutsXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) override;
    uint32_t CreateRelationshipsXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) override;
    uint32_t CreateValueListsXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) override;
    uint32_t CreateFieldsXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) override;
    uint32_t CreateTableOccurrencesXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) override;
    uint32_t CreateTablesXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) override;
    uint32_t CreateThemesXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) override;
    uint32_t CreateBaseDirectoriesXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) override;
    uint32_t CreateExternalDataSourcesXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) override;
    uint32_t CreateCustomMenusXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) override;
    uint32_t CreateCustomMenuSetsXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) override;
    uint32_t CreateFileAccessXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) override;
    uint32_t CreateExtendedPrivilegesXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) override;
    uint32_t CreatePrivilegeSetsXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) override;
    uint32_t CreateAccountsXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) override;
    uint32_t CreateCustomFunctionsXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) override;
    uint32_t CreateCalcsForCustomFunctionsXML(const DBFileUser* file, Document& document,
                                              TF_XML_Result* parent) override;
    uint32_t CreateDBLibraryXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) override;
    uint32_t CreatePersistentDataXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) override;

    void ProcessDirectivesXML(const DBFileUser* file, DBSchema& schema, Document& document,
                              TF_XML_Result* section) override;
    Error ProcessMetadataXML(DBFileUser* file, Document& document, TF_XML_Result* action) override;
    uint32_t ProcessCalcsForCustomFunctionsXML(DBFileUser* file, Document& document, TF_XML_Result* element) override;
    uint32_t ProcessCustomFunctionsXML(DBFileUser* file, Document& document, TF_XML_Result* element) override;
    uint32_t ProcessAccountsXML(DBFileUser* file, Document& document, TF_XML_Result* element) override;
    uint32_t ProcessPrivilegeSetsXML(DBFileUser* file, Document& document, TF_XML_Result* element) override;
    uint32_t ProcessExtendedPrivilegesXML(DBFileUser* file, Document& document, TF_XML_Result* element) override;
    uint32_t ProcessFileAccessXML(DBFileUser* file, Document& document, TF_XML_Result* element) override;
    uint32_t ProcessCustomMenusXML(DBFileUser* file, Document& document, TF_XML_Result* element) override;
    uint32_t ProcessCustomMenuSetsXML(DBFileUser* file, Document& document, TF_XML_Result* element) override;
    uint32_t ProcessScriptStepsXML(DBFileUser* file, Document& document, TF_XML_Result* element) override;
    uint32_t ProcessExternalDataSourcesXML(DBFileUser* file, Document& document, TF_XML_Result* element) override;
    uint32_t ProcessBaseDirectoriesXML(DBFileUser* file, Document& document, TF_XML_Result* element) override;
    uint32_t ProcessThemesXML(DBFileUser* file, Document& document, TF_XML_Result* element) override;
    uint32_t ProcessTablesXML(DBFileUser* file, DBSchema& schema, Document& document, TF_XML_Result* element) override;
    uint32_t ProcessTableOccurrencesXML(DBFileUser* file, DBSchema& schema, Document& document,
                                        TF_XML_Result* element) override;
    uint32_t ProcessFieldsXML(DBFileUser* file, DBSchema& schema, Document& document, TF_XML_Result* element) override;
    uint32_t ProcessRelationshipsXML(DBFileUser* file, DBSchema& schema, Document& document,
                                     TF_XML_Result* element) override;
    uint32_t ProcessValueListsXML(DBFileUser* file, Document& document, TF_XML_Result* element) override;
    uint32_t ProcessValueListsOptionsXML(DBFileUser* file, Document& document, TF_XML_Result* element) override;
    uint32_t ProcessScriptsXML(DBFileUser* file, Document& document, TF_XML_Result* element) override;
    uint32_t ProcessLayoutsXML(DBFileUser* file, Document& document, TF_XML_Result* element) override;
    uint32_t ProcessRecordsXML(DBFileUser* file, DBSchema& schema, Document& document, TF_XML_Result* element) override;
    uint32_t ProcessDBLibraryXML(DBFileUser* file, Document& document, TF_XML_Result* element) override;
    uint32_t ProcessLayoutObjectXML(DBFileUser* file, Document& document, TF_XML_Result* element) override;
    uint32_t ProcessPersistentDatasXML(DBFileUser* file, Document& document, TF_XML_Result* element) override;
    uint32_t ProcessModifyFieldsXML(DBFileUser* file, DBSchema& schema, Document& document,
                                    TF_XML_Result* element) override;
    uint32_t ProcessModifyLayoutsXML(DBFileUser* file, Document& document, TF_XML_Result* element) override;

    void ProcessReplaceCustomMenusXML(DBFileUser& file, DBSchema& schema, Document& document,
                                      TF_XML_Result* element) override;
    void ProcessReplaceValueListsXML(DBFileUser& file, DBSchema& schema, Document& document,
                                     TF_XML_Result* element) override;
    void ProcessReplaceFieldsXML(DBFileUser& file, DBSchema& schema, Document& document,
                                 TF_XML_Result* element) override;
    void ProcessReplaceLayoutObjectsXML(DBFileUser& file, DBSchema& schema, Document& document,
                                        TF_XML_Result* element) override;
    void ProcessReplaceCustomFunctionsXML(DBFileUser& file, DBSchema& schema, Document& document,
                                          TF_XML_Result* element) override;
    uint32_t ProcessDeleteActions(DBFileUser& file, DBSchema& schema, Document& document,
                                  TF_XML_Result* action) override;

    // Outside the interface

    /// Clears the counters and the error; the mode too when `resetMode`.
    void ResetProcessingInfo(DynTempXML_ProcessingInfo& info, bool resetMode) const;
    void ResetDirectivesData(DynTempXML_PortalSetupInfo& info) const;
    /// A new deserialize logger on `logFile`, naming the file being processed. The tallies stay as they are.
    void SetXMLDeserializeLogger(const UniversalPath& logFile, unistring name, bool replace);
    /// The same on the log beside the file, which lets nobody read it whom the file does not.
    void SetXMLDeserializeLoggerBeside(const DBFileUser& file);
    const std::shared_ptr<DBLogger>& GetXMLDeserializeLogger() const { return mDeserializeLogger; }
    /// The first failure that the deserialize log was told of since it was made: the code and the line logged.
    Error GetFirstLoggedFailure() const;
    int32_t GetSucceededTally() const { return mSucceededTally; }
    int32_t GetFailedTally() const { return mFailedTally; }

    /// The parent of the localisation folder, then the child `kind`; missing folders are made when they can be.
    static Directory GetDynamicTemplatesDirectory(const unistring& kind);
    /// The user data folder, then "Tessaform", "Extensions" and `kind`; made likewise.
    static Directory GetUserDynamicTemplatesDirectory(const unistring& kind);
    static std::vector<ObjectTransferXMLVersion> GetSupportedXMLVersions();
    static std::vector<unistring> GetSupportedXMLVersionsAsStringList();

    /// Records the first existing file that the reference names; nothing for a null or unknown key or no file.
    void SetSolutionFileReference(HBSerialKey<5> fileReferenceKey, const DBFileUser* file);
    const SolutionFileReferences& GetSolutionFileReferences() const { return mSolutionFileReferences; }
    /// With it on, a save records the local database files that the external data sources name. Off at first.
    void SetIncludeSolutionFiles(bool on) { mIncludeSolutionFiles = on; }
    bool GetIncludeSolutionFiles() const { return mIncludeSolutionFiles; }
    /// Whether the member element's "TagList" holds a primary GUID tag.
    static bool HasAGUIDTag(Document& document, TF_XML_Result* element);
    void UpdateTableGUIDs(DBTable* table);
    void ClearSolutionFileReferences() { mSolutionFileReferences.clear(); }

    /// With this on, the records section leaves the rows of each table to be made while its document is written (see
    /// `DataTransferRecords::SetDeferRows`), for a caller that only writes the document out, with the file still open.
    void SetDeferRecordRows(bool defer) { mDeferRecordRows = defer; }
    bool GetDeferRecordRows() const { return mDeferRecordRows; }
    /// With this on, the members of each catalog, and each script's steps, are made while the document is written, a
    /// member at a time, and the task steps as each is written: for a caller that only writes the document out, with
    /// the file and this director still there. The text is the same. Off at first.
    void SetDeferMembers(bool defer) { mDeferMembers = defer; }

    const std::vector<unistring>& GetTargetCatalogList() const { return mTargetCatalogList; }
    const ObjectTransferXMLVersion& GetDocumentVersion() const { return mDocumentVersion; }
    bool IsSuppressingLocalization() const { return mSuppressLocalization; }
    bool IsDeletedDefaultTable() const { return mDeletedDefaultTable; }
    bool IsDeletingAllDefaultCustomMenus() const { return mDeleteAllDefaultCustomMenus; }
    bool IsCreatingTFITemplates() const { return mCreatingTFITemplates; }
    bool IsCreatingRecordForEachTable() const { return mCreateRecordForEachTable; }
    TFWindowModel* GetWindowContext() const { return mWindowContext; }
    const unistring& GetOwnerContext() const { return mOwnerContext; }
    const DTXMLDIR_STATE_INIT_t& GetSessionRecord() const { return mSessionRecord; }
    /// The members of the security catalogs that the last modification passed over, by the catalog's component bit,
    /// because its mask left the catalog out: those that the document's structure adds, replaces or deletes.
    const std::map<DatabaseComponentFlags, uint64_t>& GetPassedOverSecurity() const { return mPassedOverSecurity; }
    /// A line for each formula of the last run that no file could keep as written and that went in as a comment,
    /// which says where it stands and why; until the state is released or the next run begins.
    const std::vector<unistring>& GetCommentedOutFormulas() const { return mProcessingInfo.commentedOut; }
    /// The elements of the documents of the runs since the director was made that no reader took: each name with
    /// where it first stood, in the order that the runs met them, at most `kMostSkippedNames` names.
    const TF_XML_Results::UnreadElements& GetSkippedElements() const { return mSkippedElements; }
    static constexpr size_t kMostSkippedNames = 50;
    /// A line for each member of the last run's document that went in nowhere, since no file could keep it whole,
    /// such as a script of more steps than a script keeps; the rest of the document went in.
    const std::vector<unistring>& GetLeftOutMembers() const { return mProcessingInfo.leftOut; }
    /// The scripts that leave a block open, as DynTempXML_ProcessingInfo::openBlocks.
    const std::vector<unistring>& GetOpenBlocks() const { return mProcessingInfo.openBlocks; }
    /// The members that read a field or an occurrence that the last run's document deleted, as
    /// DynTempXML_ProcessingInfo::readersOfDeleted.
    const std::vector<unistring>& GetReadersOfDeletedFields() const { return mProcessingInfo.readersOfDeleted; }
    /// The scripts that the last run's document deleted, each with its name, for whoever names what performs them.
    const std::vector<std::pair<HBAbstractKey, unistring>>& GetDeletedScripts() const { return mDeletedScripts; }

    /// Whether the catalogs that the document adds to or modifies, of the kinds whose bit is clear in `skipBits`,
    /// cannot all be opened for change.
    bool FullSchemaModificationWillFail(TFFileUser& file, const Document& document, uint64_t skipBits);
    /// Whether the catalog is open for change already or cannot be opened for it.
    bool FullSchemaModificationWillFail_INTERNAL(DBCatalog& catalog);
    /// Creates the portal and the button that the "PortalSetup" element describes next to the placeholder portal.
    void ProcessDirectivesXML_PortalSetup(const DBFileUser* file, DBSchema& schema, Document& document,
                                          TF_XML_Result* element);
    /// Creates the relationships of the section's "RelationshipList" (add-on installation).
    void ProcessDirectivesXML_Addon_Relationships(const DBFileUser* file, DBSchema& schema, Document& document,
                                                  TF_XML_Result* section);
    /// Gives each table that the run created one empty record when asked to; empties the list of created tables.
    void PostProcess(DBSchema& schema);
    /// Reads the records of a records document file as `DeserializeFileFromXMLRecords` without localisation does, in
    /// one pass that holds one row at a time in memory. `stored` tells whether a record was made before an error, or a
    /// row was refused.
    Error ReadRecordsDocument(DBFileUser& file, const UniversalPath& path, DatabaseComponentFlags mask, bool& stored);

    // Names

    /// The names of the catalog's members in ordering 1; empty without members.
    static std::vector<unistring> GetCatalogMemberNames(DBCatalog& catalog);
    /// The name, or the first of `base` (else the name) + " " + 2, 3, ... that the list does not hold, letter case
    /// aside.
    static unistring MakeUniqueName(const unistring& name, const std::vector<unistring>& names, const unistring& base,
                                    uint32_t number);
    /// A name that no id of the catalog (or of the field prefix) maps to and that the list does not hold; empty
    /// without a strings manager.
    unistring MakeUniqueNameFromMap(const unistring& name, const std::vector<unistring>& names,
                                    std::u16string_view catalogPrefix, std::u16string_view fieldPrefix);
    /// Gives the ids that map to a name of the file a name that is free; true when some id was remapped.
    bool UpdateMapFromList(const std::vector<unistring>& names, std::u16string_view catalogPrefix,
                           std::u16string_view fieldPrefix);
    /// Rewrites `oldName` + "::" to `newName` + "::" in the qualified field names under the field prefix.
    bool UpdateMapFromListForFields(const unistring& oldName, const unistring& newName,
                                    std::u16string_view fieldPrefix);
    bool UpdateMapFromListForFolders(DBCatalog& catalog, std::u16string_view folderPrefix);
    /// The name, or the first numbered form up to 199 that the layout-object name set does not hold.
    unistring UniqueLayoutObjectName(const unistring& name) const;
    /// Appends the non-empty values of the attribute of every descendant element of that name, in document order.
    static void GetAttributeValuesFromXML(const Document& document, const TF_XML_Result* node,
                                          std::u16string_view element, std::u16string_view attribute,
                                          std::vector<unistring>& values);
    /// The empty name, "--" (folder end) and "-" (separator).
    static bool IgnoreName(const unistring& name);
    bool UpdateXMLFromList() const { return false; }
    bool UpdateXMLFromListForFields() const { return false; }
    bool UpdateXMLFromListForFolders() const { return false; }
    static unistring MakeUniqueNameFromXML(const unistring& name) { return name; }
    void AddUsedLayoutObjectName(const unistring& name) { mUsedLayoutObjectNames[name] = true; }
    /// Maps the id to the portal's name and, when it had a text, rewrites the qualified field names from it.
    void RenameForPortal(const unistring& id, const unistring& newName, std::u16string_view fieldPrefix);
    /// One kind of member that a "replace" element can name, and how its handler works.
    struct ReplaceKindEntry;
    /// Rewrites the member that the "replace" element names, and counts it when that succeeds.
    void ProcessReplaceReferencedItem(DBFileUser& file, DBSchema& schema, Document& document, TF_XML_Result* element);
    /// The index by UUID of the members of the catalog while the replace pass keeps one; null otherwise.
    ObjectTransfer_MemberUUIDIndex* PassIndexOf(DBCatalog& catalog);
    /// Feeds one member of an add action, with its reference element when given, to the replace dispatcher. With
    /// `namesMissing`, for a member whose first reading left that to this one, what the reading names as missing is
    /// named at the member's place in the document.
    /// With `byName`, a member without a UUID is found by its id and name (MatchesMenuByName).
    void ReplaceFromPass(DBFileUser& file, DBSchema& schema, Document& document, std::u16string_view type,
                         TF_XML_Result* reference, TF_XML_Result* member, bool namesMissing = false,
                         bool byName = false);
    bool MatchesMenuByName(DBFileUser& file, const TF_XML_Results& xml, const TF_XML_Result* menu) const;
    /// Keeps the keys of the file's menus before an add action, which MatchesMenuByName never reads over.
    void NoteMenusBeforeAdd(DBFileUser& file);
    void ProcessDeleteCatalog(DBFileUser& file, DBSchema& schema, Document& document, TF_XML_Result* element);
    void ProcessDeleteReferencedItem(DBFileUser& file, DBSchema& schema, Document& document, TF_XML_Result* element);
    /// Deletes the member whose own or source UUID is `uuid`; a catalog opened here is committed (and counted) or
    /// abandoned, one held open already is left to its holder.
    bool ProcessDeleteItem_INTERNAL(DBCatalog* catalog, const unistring& uuid, uint64_t& counter);
    /// The catalog of the kind (a `DynTempXML_ProcessingInfo::Kind`); for fields, that of the table the element's
    /// "BaseTableReference" names. Null when there is none.
    DBCatalog* CatalogOfKind(uint32_t kind, DBFileUser& file, DBSchema& schema, Document& document,
                             TF_XML_Result* element);
    /// Opens the catalog and has the storage engine give its members UUIDs, adding their number to `count`.
    bool GenerateUUIDs_INTERNAL(Task& task, DBCatalog& catalog, bool regenerate, uint64_t& count);
    /// UUIDs for the notes of the relationship graph; the occurrence catalog is committed when one was given.
    void GenerateUUIDs_GRAPHNOTES_INTERNAL(Task& task, DBCatalog& catalog, bool regenerate);
    /// Commits every member again under the file's user-name override; the catalog too, when `commit`.
    Error CleanseInternalUsernames_catalog(DBCatalog& catalog, bool commit);
    Error CleanseInternalUsernames_schema(DBFileUser& file);
    Error CleanseInternalUsernames_security(DBFileUser& file);
    Error CleanseInternalUsernames_security_UA(DBFileUser& file);
    /// What a table rename carries from one catalog element to the next: the chosen table's id, its old text, the
    /// chosen occurrence's id.
    struct TableRenameWalk {
        unistring table;
        unistring oldText;
        unistring occurrence;
    };

    // The template document

    /// Rewrites string ids in the texts of the document with the texts of the strings manager. kUnknown without a
    /// document, a manager or a root for the processing mode.
    Error UpdateXMLContentWithStrings(Document& document);
    /// Custom function calculations keep line breaks as carriage returns.
    void ConvertCustomFunctionsTextLineBreakToCR(Document& document);
    /// The membercount rule: a non-zero count stays; else the number of children, or the element goes when it has
    /// none.
    static void UpdateMemberCountOrDelete_INTERNAL(TF_XML_Results& document, TF_XML_Result* element);

protected:
    // The catalog section pattern, shared by every catalog's writer and reader.

    /// A transfer object of the factory, set up with the director's strings, templates option, owner and processing
    /// info, for writing (output version, no logger) or reading (document version, the deserialize logger).
    std::unique_ptr<ObjectTransferBase> MakeWritingTransfer(uint16_t type, DBCatalog* catalog, DBCatalog* second);
    std::unique_ptr<ObjectTransferBase> MakeReadingTransfer(uint16_t type, DBCatalog* catalog, DBCatalog* second,
                                                            bool withLogger = true);
    /// The strings manager (unless localisation is suppressed), the templates option, the owner; the processing info
    /// when asked.
    void SetUpTransfer(ObjectTransferBase& transfer, bool withProcessingInfo = true);

    /// The writer pattern whole: 0 and nothing written when the catalog has no members, else the catalog element
    /// with its members and catalog-level elements, and 1.
    uint32_t WriteCatalogSection(DBCatalog& catalog, DBCatalog* second, Document& document, TF_XML_Result* parent,
                                 const CatalogSectionWriter& writer);
    /// Writes the members from the last to the first in the order, through their own CallSerializeToXML, leaving out
    /// those that the name test leaves out; the number written. With deferred members, the element's source makes them
    /// from the first to the last as the document is written, through the transfer, which it keeps.
    uint32_t WriteCatalogMembers(const std::shared_ptr<ObjectTransferBase>& transfer, DBCatalog& catalog,
                                 Document& document, TF_XML_Result* element, DBCatalog::OrderingID order,
                                 bool skipByName);
    /// A member to be made as its document is written, or passed over.
    struct DeferredMember {
        HBAbstractKey key;
        bool written;
    };
    /// Writes one member under the parent, in the tree given.
    using MemberWriter = std::function<void(TF_XML_Results& xml, TF_XML_Result* parent, const HBAbstractKey& key)>;
    /// Gives the element a source that makes the members in their order as it is written, the task stepping once for
    /// each member, written or not.
    void DeferMembers(TF_XML_Results& xml, TF_XML_Result* element, std::vector<DeferredMember> members,
                      MemberWriter write);
    /// The catalog-level elements of `levels`, and "membercount" = `count`.
    void EmbedCatalogLevels(ObjectTransferBase& transfer, DBCatalog& catalog, Document& document,
                            TF_XML_Result* element, uint8_t levels, uint32_t count);

    /// The reader pattern whole on an open file's catalog: logs the catalog, opens it (nothing is read when that
    /// fails), reads the orders and the members, and commits the catalog, or `schema` when given.
    void ReadCatalogSection(DBCatalog& catalog, DBCatalog* second, Document& document, TF_XML_Result* element,
                            const CatalogSectionReader& reader, DBSchema* schema = nullptr);
    /// Logs message 24 with the catalog's name, when there is a logger.
    void LogReadingCatalog(const DBCatalog& catalog);
    /// Opens the catalog for the change that `element` brings; false where the account's rights refuse it, which then
    /// fails the run, naming the catalog, rather than leaving its members unread.
    bool OpenCatalogToRead(DBCatalog& catalog, Document& document, TF_XML_Result* element);

    // Helpers of the schema sections
    void RemoveDefaultTable(DBTableCatalog& tables, DBTableAliasCatalog& occurrences);
    std::unique_ptr<ObjectTransferBase> MakeFieldsReader(bool withLogger, bool indexLanguage);
    /// Fails the run for the "FieldCatalog" of a table that the file lacks, naming the table, and answers true; false,
    /// failing nothing, for a table whose name marks it as one that saves leave out.
    bool RefuseFieldsOfMissingTable(const Document& document, const TF_XML_Result* catalog);
    /// The table that a "FieldCatalog" names, when it exists; else KUnknown.
    HBAbstractKey ExistingFieldCatalogTable(ObjectTransferBase& transfer, DBSchema& schema, Document& document,
                                            TF_XML_Result* catalog);
    /// Reads the fields of the catalog's lists; answers how many lines of the log, one for each list, wait for the
    /// replay of the formulas that named fields further on.
    uint32_t ReadFieldLists(ObjectTransferBase& transfer, const HBAbstractKey& table, Document& document,
                            TF_XML_Result* catalogElement);
    /// Whether the transfer holds formulas for a later attempt.
    static bool HoldsReplay(const ObjectTransferBase& transfer);
    void ModifyFieldReferences(ObjectTransferBase& transfer, const HBAbstractKey& table, Document& document,
                               TF_XML_Result* catalogElement);
    uint32_t WriteFunctionSection(const DBFileUser* file, Document& document, TF_XML_Result* parent, uint16_t type,
                                  DBCatalog::OrderingID order);
    void NoteSolutionFile(const DBFileUser& file, const DBFileReference& reference);
    /// The template document of the solution file that a reference's path names, beside the template being applied;
    /// unset when there is none.
    UniversalPath FindSolutionTemplate(const UniversalPath& reference) const;
    void CreateReferencedSolutionFiles(DBFileUser& file);
    /// Deletes every file-access entry of the file and commits its catalog; the first error, of a deletion or else of
    /// the commit.
    Error DeleteFileAccessEntries(DBFileUser& file);
    /// Gives the file made from a saved document the identity that the document's header gives the saved file, and
    /// each catalog and member whose own UUID the document gives with the count of its changes and the stamp of its
    /// last one those, so that a save of the file gives the document again.
    static void KeepSavedModifications(DBFileUser& file, const Document& document);
    /// Writes the template package of one file into a new folder; the path of its template document, unset when that
    /// was not written.
    UniversalPath WriteTemplatePackage(const DBFileUser& file);
    /// The strings file of a template package and its information file, once the template document is written.
    Error WriteTemplatePackageStrings(const DBFileUser& file, const Directory& folder);
    /// The icon and the preview of a template package.
    Error WriteTemplatePackageImages(const DBFileUser& file, const Directory& folder);
    /// Creates the file from the document on this director, keeping the state of the run it happens in.
    void CreateNestedDatabase(const UniversalPath& document, const UniversalPath& target);
    /// The layouts transfer object of the readers that add objects to layouts the file has; null when none is made.
    std::unique_ptr<ObjectTransferBase> MakeLayoutChanger(TFFileUser& file, bool withProcessingInfo);

    // The sections that their transfer objects write and read whole: menus, menu sets and security.

    /// Hands the transfer object the keys that `keep` accepts, from the last member to the first; with
    /// `indexedElement`, adds the index of those members to the element that the transfer object wrote.
    uint32_t WriteWholeCatalog(DBCatalog& catalog, DBCatalog* second, uint16_t type, Document& document,
                               TF_XML_Result* parent, const std::function<bool(const HBAbstractKey&)>& keep,
                               std::u16string_view indexedElement = {});
    /// The number of members that the transfer object created; `prepare` runs on the open catalog before the read.
    uint32_t ReadWholeCatalog(DBFileUser* file, DBCatalog& catalog, DBCatalog* second, uint16_t type,
                              Document& document, TF_XML_Result* element,
                              const std::function<void(ObjectTransferBase&)>& prepare);
    /// Stores the element's sort order and the custom order converted for the file.
    void ReadCustomOrder(ObjectTransferBase& transfer, DBCatalog& catalog, Document& document, TF_XML_Result* element,
                         std::vector<HBAbstractKey> order, const HBAbstractKey& keyAfter, size_t memberCount);
    /// The sort order and the custom order of the element, stored in the open catalog.
    void ReadCatalogOrders(ObjectTransferBase& transfer, DBCatalog& catalog, Document& document, TF_XML_Result* element,
                           bool sortOrder, bool customOrder);
    /// Reads each child through a new keyless member, logs and tallies the member elements, and commits or aborts
    /// the member.
    void ReadCatalogMembers(ObjectTransferBase& transfer, DBCatalog& catalog, Document& document,
                            TF_XML_Result* element, const CatalogSectionReader& reader);
    /// With a logger: for a member element, message 23 with the transfer's error count, or 22; for every child, what
    /// it added to the transfer's counts goes to the tallies.
    /// Says in the log that what the disk failed to write is not in the file.
    void LogLostWrite(const Error& lost);
    void TallyMemberElement(const ObjectTransferBase& transfer, bool memberElement, uint32_t createdBefore,
                            uint32_t errorsBefore);
    /// A script whose steps a patch changed so that its blocks no longer nest is kept as written, and named with the
    /// members that did not go in whole: it does not run.
    void NameIfTangled(TFScript& script);
    /// Tells the task, when there is one, that one more step is done. False once the task is stopped: the loops over
    /// members end there, so that a cancelled run ends after the member in hand.
    bool ContinueTask();
    /// Whether the task, when there is one, has been told to stop, by its handler or by the user.
    bool TaskStopped() const;
    bool LocalisationHandedOn() const { return mStringsManager && !mSuppressLocalization; }

    // The metadata section: one writer and one reader for each of its elements. The writers return how many elements
    // they added to the "AddAction" element they are given.

    uint32_t CreateMetadataXML_ScriptTriggers(const DBFileUser* file, Document& document, TF_XML_Result* parent);
    /// One "ScriptTrigger" of the file-level trigger `kind`; 1 when it was written.
    uint32_t CreateMetadataXML_Action(Document& document, TF_XML_Result* parent, TFScriptCatalog& scripts,
                                      const HBAbstractKey& script, uint16_t kind);
    uint32_t CreateMetadataXML_Text(const DBFileUser* file, Document& document, TF_XML_Result* parent);
    uint32_t CreateMetadataXML_Spelling(const DBFileUser* file, Document& document, TF_XML_Result* parent);
    uint32_t CreateMetadataXML_Icons(const DBFileUser* file, Document& document, TF_XML_Result* parent);
    uint32_t CreateMetadataXML_UseDefaultFields(const DBFileUser* file, Document& document, TF_XML_Result* parent);
    uint32_t CreateMetadataXML_HideToolbars(const DBFileUser* file, Document& document, TF_XML_Result* parent);
    uint32_t CreateMetadataXML_Defaults(const DBFileUser* file, Document& document, TF_XML_Result* parent);
    uint32_t CreateMetadataXML_ShowSignInFields(const DBFileUser* file, Document& document, TF_XML_Result* parent);
    uint32_t CreateMetadataXML_SavePassword(const DBFileUser* file, Document& document, TF_XML_Result* parent);
    uint32_t CreateMetadataXML_Login(const DBFileUser* file, Document& document, TF_XML_Result* parent);
    uint32_t CreateMetadataXML_MinimumVersion(const DBFileUser* file, Document& document, TF_XML_Result* parent);
    uint32_t CreateMetadataXML_DatabaseEncryption(const DBFileUser* file, Document& document, TF_XML_Result* parent);
    uint32_t CreateMetadataXML_FileVisibility(const DBFileUser* file, Document& document, TF_XML_Result* parent);
    uint32_t CreateMetadataXML_PageSetup(const DBFileUser* file, Document& document, TF_XML_Result* parent);

    void ProcessMetaDataXML_MinimumVersion(DBFileUser* file, Document& document, TF_XML_Result* element);
    /// The default login, and the sign-in options below, are changed only by an account with full access: for any
    /// other the element is refused (kNoPrivilege, naming what it would have changed) and nothing changes.
    Error ProcessMetaDataXML_Login(DBFileUser* file, Document& document, TF_XML_Result* element);
    Error ProcessMetaDataXML_SavePassword(DBFileUser* file, Document& document, TF_XML_Result* element);
    void ProcessMetaDataXML_Defaults(DBFileUser* file, Document& document, TF_XML_Result* element);
    void ProcessMetaDataXML_Defaults_Layout(DBFileUser* file, Document& document, TF_XML_Result* reference);
    void ProcessMetaDataXML_UseDefaultFields(DBFileUser* file, Document& document, TF_XML_Result* element);
    void ProcessMetaDataXML_HideToolbars(DBFileUser* file, Document& document, TF_XML_Result* element);
    Error ProcessMetaDataXML_ShowSignInFields(DBFileUser* file, Document& document, TF_XML_Result* element);
    void ProcessMetaDataXML_Icons(DBFileUser* file, Document& document, TF_XML_Result* element);
    void ProcessMetaDataXML_Spelling(DBFileUser* file, Document& document, TF_XML_Result* element);
    void ProcessMetaDataXML_Text(DBFileUser* file, Document& document, TF_XML_Result* element);
    void ProcessMetaDataXML_ScriptTriggers(DBFileUser* file, Document& document, TF_XML_Result* element);
    void ProcessMetaDataXML_Action(DBFileUser* file, Document& document, TF_XML_Result* trigger);
    void ProcessMetaDataXML_FileVisibility(DBFileUser* file, Document& document, TF_XML_Result* element);
    void ProcessMetaDataXML_PageSetup(DBFileUser* file, Document& document, TF_XML_Result* element);

    /// A layouts or scripts transfer object for the metadata: writing (output version) or reading (document version),
    /// with the strings manager and the processing info only when asked.
    std::unique_ptr<ObjectTransferBase> MakeMetadataTransfer(uint16_t type, const TFFileUser& file, bool reading,
                                                             bool withStrings, bool withProcessingInfo);
    /// The application's default icon: "defaultThumb288.png", else "addon.png", beside the localisation folder.
    static std::unique_ptr<Image2D> GetTessaformIconPreview();

    // The directives section

    /// The tables, table occurrences and layouts transfer objects of the directive writers.
    struct DirectiveTransfers;
    DirectiveTransfers MakeDirectiveTransfers(const TFFileUser& file);
    void CreateDirectivesXML_GUESS(const DBFileUser* file, Document& document, TF_XML_Result* parent);
    /// The portal setup directives of the layout; an empty "Directives" outside portal setups.
    void CreateDirectivesXML_FROMLAYOUT(const DBFileUser* file, Document& document, TF_XML_Result* parent,
                                        TFLayout& layout);
    /// The add-on's group of objects for the layout's language, and the relationships that its groups describe.
    void CreateDirectivesXML_Addon_Layout(const DBFileUser* file, Document& document, TF_XML_Result* parent,
                                          TFLayout& layout);
    /// One side of a relationship, from a field object named the relationship's prefix and the side.
    void CreateDirectivesXML_Addon_Layout_EmbedTable(const DBFileUser* file, Document& document,
                                                     TF_XML_Result* relationship, LayoutObject* object,
                                                     const unistring& prefix, ObjectTransferBase* tables,
                                                     ObjectTransferBase* occurrences);
    /// The relationships and then the group of an add-on, placed in the window (add-on layout objects only).
    void ProcessDirectivesXML_Addon(const DBFileUser* file, DBSchema& schema, Document& document,
                                    TF_XML_Result* section);
    /// Creates the add-on's group on the window's layout at the portal bounds of the portal-setup record.
    void ProcessDirectivesXML_Addon_LayoutObjects(Document& document);

    // Portal setups

    /// What a generated relationship joins: the window's table to the portal's, the window's table to a join table,
    /// or the join table to the template table.
    enum class CreateRelationType : uint8_t { kNone = 0, kOneToMany = 1, kToJoinTable = 2, kJoinToTemplate = 3 };
    /// Reads the key fields, the portal and button elements and the placement of a "PortalSetup" into the record.
    void ProcessDirectivesXML_PortalSetup_SetProgrammaticsInfo(const DBFileUser* file, DBSchema& schema,
                                                               Document& document, TF_XML_Result* element);
    /// Sets the record's placement and offsets from a text such as "TR 10x5".
    void CreateDirectivesXML_SetupPortal_DetermineButtonPlacement(const unistring& text);
    /// Matches the key types and creates the relationships of the record, then commits the schema.
    void ProcessDirectivesXML_PortalSetup_Programmatics(const DBFileUser* file, DBSchema& schema);
    /// Gives field B of occurrence B the field and data types of field A of occurrence A.
    void ProcessDirectivesXML_PortalSetup_Programmatics_MatchFieldTypes(DBSchema& schema,
                                                                        const HBAbstractKey& occurrenceA,
                                                                        const HBAbstractKey& fieldA,
                                                                        const HBAbstractKey& occurrenceB,
                                                                        const HBAbstractKey& fieldB);
    /// A relationship of the kind, equal on the two fields, tagged as made by the program; commits it and the schema.
    void ProcessDirectivesXML_PortalSetup_Programmatics_CreateRelation(
        DBSchema& schema, const HBAbstractKey& occurrence1, const HBAbstractKey& occurrence2,
        const HBAbstractKey& field1, const HBAbstractKey& field2, CreateRelationType kind);
    /// Creates the portal and its button in the part of the placeholder on the window's layout.
    void ProcessDirectivesXML_PortalSetup_SetupPortal(Document& document);
    /// Moves the button to its corner of the portal and gives its script the window table's key field.
    void ProcessDirectivesXML_PortalSetup_PostProcessOutsidePortalButton();

    // Add-on layout objects

    /// The "LayoutObject" of the group for the window's language, else for the first language; null without one.
    TF_XML_Result* AddonLayoutObjects_LocateGroupNode(Document& document);
    /// Loads the add-on's strings for the language, maps its occurrences onto the file's and fills the record.
    void GenerateAddonLayoutObjects_PREP(const UniversalPath& packageFolder, const unistring& language,
                                         Document& document, TF_XML_Result* group);
    /// The add-on layout object map: the document's occurrences that the window's file has, by UUID.
    void GenerateAddonLayoutObjects_PREP_SCRAPE(Document& document);
    /// The object names that the layout uses.
    void BuildLayoutObjectNamesList(const TFLayout& layout);

private:
    /// Rewrites the member that the element names; without `apply`, only whether the file has that member.
    bool ProcessReplaceItem_INTERNAL(const ReplaceKindEntry& kind, DBFileUser& file, DBSchema& schema,
                                     Document& document, TF_XML_Result* element, ObjectTransferBase& transfer,
                                     bool apply);
    /// The dispatcher of one "replace" element. Without `apply` nothing changes, and the answer is false only when
    /// the element names a member of a known kind that the file does not have. With `apply` the answer is false
    /// only when the member's handler failed, and why is kept in mReplaceAbandon when the transfer knows it.
    bool ReplaceReferencedItem_INTERNAL(DBFileUser& file, DBSchema& schema, Document& document, TF_XML_Result* element,
                                        bool apply);
    /// The failure of a replace action whose member is in the file and could not be changed: what the member is, and
    /// why.
    Error DescribeReplaceFailure(const TF_XML_Results& xml, const TF_XML_Result* element) const;
    /// The same for one "ItemReference" of a delete action.
    bool DeleteReferencedItem_INTERNAL(DBFileUser& file, DBSchema& schema, Document& document, TF_XML_Result* element,
                                       bool apply);
    /// The kind of member that an "ItemReference" of the type deletes, named as a replace names it ("Script" for
    /// "ScriptReference"); empty for a type of no member kind.
    static unistring DeletedMemberKind(const unistring& type);
    /// Whether every member that the replace actions and the item references of the delete actions name is in the
    /// file; an upgrade patch fits only a file built like the one it was made from. Changes nothing.
    Error CheckPatchTargets(DBFileUser& file, DBSchema& schema, Document& document, TF_XML_Result* root);
    /// Takes the session record into the director's own fields; the target file and the template-table settings
    /// stay in the record for the code that needs them.
    void SETUP_State_SYNC_INTO_LEGACY(const DTXMLDIR_STATE_INIT_t& record);
    /// The walk of one document over the file, inside one schema.
    Error ModifyFileWithXML_INTERNAL(DBFileUser& file, Document& document, DatabaseComponentFlags mask);
    /// Sets again the custom function bodies that named what came later in the add action, through the readers that
    /// read them, and lets the readers go.
    void FinishFunctionBodies(DBFileUser& file);
    /// Once every action of the document is in, gives the accounts that named a set that was not in yet theirs.
    void ResolvePendingAccountSets(DBFileUser& file);
    /// Sets again the formulas, value lists and lookups of the fields of the add action that did not read when their
    /// table or list of fields was read, through the readers that read them, and lets the readers go.
    void FinishFieldFormulas(DBSchema& schema);
    void ModifyStructureAddAction(DBFileUser& file, DBSchema& schema, Document& document, TF_XML_Result* action,
                                  DatabaseComponentFlags mask);
    void ModifyStructureReplacePass(DBFileUser& file, DBSchema& schema, Document& document, TF_XML_Result* action,
                                    DatabaseComponentFlags mask);
    /// Ends the log of a change of `file` with its totals.
    void LogModifySummary(const DBFileUser& file);
    /// Keeps the reader's failure as the run's records failure, when the run has none yet, counts it as failed and
    /// logs it.
    void KeepRecordsFailure(const DataTransferRecords& reader);
    /// Adds the elements below the root that no reader of the run took to those of the earlier runs.
    void KeepSkippedElements(const TF_XML_Results& document, const TF_XML_Result* root);
    /// Whether the run's mask leaves out the security catalog of that kind; if so, counts the member as passed over.
    bool PassesOverSecurity(DynTempXML_ProcessingInfo::Kind kind);
    /// Writes the members of one catalog, or the steps of one script, as a definition file.
    Error WriteDefinitionFile(const DBFileUser& file, uint16_t type, DBCatalog& catalog, DBCatalog* second,
                              bool creatingTemplates, const UniversalPath& path, TFScript* script = nullptr);
    /// Fills a new file from the template document at the template path; the caller has made the file.
    bool FillDatabaseFromTemplateFile(const UniversalPath& templatePath, Document& document, DBFileUser& file,
                                      DBError& error, const UniversalPath& stringsPath);

protected:
    DynTempXML_PortalSetupInfo mPortalSetupInfo;
    DynTempXML_ProcessingInfo mProcessingInfo{};
    uint64_t mComponentOverrideMode = 0;
    TF_XML* mXMLSupport = nullptr;
    DTXMLDIR_STATE_INIT_t mSessionRecord;
    LongWaitMutex mSessionLock;

    // A new director starts as a blank session record does: the default table counts as deleted, so that a modify
    // run outside a session never deletes a table of the user's that happens to have the default table's key.
    bool mDeletedDefaultTable = true;
    bool mIgnoreTableOccurrencePositions = false;
    bool mCreatingTFITemplates = false;
    bool mRecordsMustRead = false;
    std::function<void(DBFileUser&)> mBeforeFilling;
    UniversalPath mFailedRecordsPath;
    bool mSuppressLocalization = false;
    bool mWhiteBoxTestsKludges = false;
    bool mCreateRecordForEachTable = false;
    bool mDeleteAllDefaultCustomMenus = false;
    /// The menus that the document in hand brought, by its ids, for its menu sets.
    std::map<unistring, HBAbstractKey> mDocumentMenus;

    ObjectTransferXMLVersion mXMLVersion = kCurrentXMLVersion;
    ObjectTransferXMLVersion mDocumentVersion = kCurrentXMLVersion;

    // The owner (a table, a layout, or none) and the member that one "replace" element rewrites; null in between.
    HBAbstractKey mReplaceOwner = KNull;
    HBAbstractKey mReplaceMember = KNull;
    /// While the replace pass of an add action rewrites fields or custom functions, the index by UUID of the catalog
    /// that it is at (the fields of one table), which their rewriting leaves true; null otherwise.
    std::unique_ptr<ObjectTransfer_MemberUUIDIndex>* mPassIndex = nullptr;
    std::vector<HBAbstractKey> mCreatedTables;
    std::unordered_map<unistring, bool> mUsedLayoutObjectNames;
    std::shared_ptr<DotStringsManager> mStringsManager;
    std::map<unistring, AddonLayoutObjectEntry> mAddonLayoutObjects;
    Task* mTask = nullptr;
    TFWindowModel* mWindowContext = nullptr;
    unistring mOwnerContext;
    CoordPoint mAddonInsertionPoint{0, 0};
    const HBAbstractKey* mReplacementOwnerKey = nullptr;
    const HBAbstractKey* mReplacementMemberKey = nullptr;
    SolutionFileReferences mSolutionFileReferences;
    /// The command-line forms of the files that the template package being written holds already.
    std::vector<unistring> mTemplatePackageEntries;
    Directory mTemplateFolder;
    /// The portal setup template being applied; a copy, since the caller's path need not outlive the preparation.
    UniversalPath mTemplateSourcePath;
    bool mGeneratingDDRINFO = false;
    bool mStandaloneBinaryData = false;
    bool mSplitCatalogs = false;
    bool mIncludeSolutionFiles = false;
    bool mSkipMetadata = false;
    uint32_t mDocumentPermissions = File::kAllPermissions;
    bool mDeferRecordRows = false;
    bool mDeferMembers = false;
    std::vector<unistring> mTargetCatalogList;
    // The creation under way: its template, and the session through which it makes files.
    UniversalPath mTemplatePath;
    DBSession* mCreationSession = nullptr;
    /// A deserialize log that also keeps the first failure that it is told of.
    class DeserializeLog;
    std::shared_ptr<DBLogger> mDeserializeLogger;
    /// The mask of the modification under way.
    DatabaseComponentFlags mModifyMask = Component::kAll;
    std::map<DatabaseComponentFlags, uint64_t> mPassedOverSecurity;
    int32_t mSucceededTally = 0;
    int32_t mFailedTally = 0;
    /// Whether the log has said that the disk failed a write of the file.
    bool mToldLostWrite = false;
    /// How many formulas kept as comments the log had told of when it last said how a member was read.
    size_t mTalliedCommentedOut = 0;
    /// Why the records of the current run did not come in whole: nothing further of them is read, and the run fails.
    Error mRecordsFailure;
    /// Why the last document that `GetXMLFromFile` or `GetTemplateFromFile` read did not parse.
    Error mParseFailure;
    TF_XML_Results::UnreadElements mSkippedElements;
    /// Why the transfer of the last replace that failed abandoned its member; kNone when it did not say.
    Error mReplaceAbandon;
    /// The first replace action of the current run whose member could not be changed: the run fails with it.
    Error mReplaceFailure;
    /// The first setting of the file that the current run's document gives and that could not be changed, such as a
    /// default login for an account without full access: the run fails with it.
    Error mMetadataFailure;
    /// The first table of the current run that the document gives fields for and that the file lacks: the run fails
    /// with it.
    Error mFieldsFailure;
    /// While the replace pass of an add action replays a member, whose formulas that went in as comments the add
    /// action has named already.
    bool mReplayingAdd = false;
    /// The file's menus before the add action in hand (NoteMenusBeforeAdd).
    std::vector<HBAbstractKey> mMenusBeforeAdd;
    /// The readers of the custom functions of the add action in hand, whose bodies that did not parse when read are
    /// set again once the action's other catalogs are in (FinishFunctionBodies).
    std::vector<std::unique_ptr<ObjectTransferBase>> mFunctionReaders;
    /// The accounts of the document whose set was not in yet when they were read.
    std::vector<ObjectTransferAccounts::PendingSet> mPendingAccountSets;
    /// The readers of the tables of the add action in hand, whose fields' formulas that did not read when read are
    /// set again once the action's other catalogs are in (FinishFieldFormulas).
    std::vector<std::unique_ptr<ObjectTransferBase>> mTableReaders;
    /// The readers of the add action's lists of fields for tables, likewise, each with the lines of its lists that
    /// wait for that.
    struct WaitingFields {
        std::unique_ptr<ObjectTransferBase> reader;
        uint32_t untold = 0;
    };
    std::vector<WaitingFields> mFieldReaders;
    /// The fields that the run's delete actions took away, by their base table and key, each with its name.
    struct DeletedField {
        HBAbstractKey table;
        HBAbstractKey field;
        unistring name;
    };
    std::vector<DeletedField> mDeletedFields;
    /// Notes the field of the UUID in the field catalog before a delete action takes it away.
    void NoteDeletedField(DBFileUser& file, DBCatalog* catalog, const unistring& uuid);
    /// Names each field and value list of the file that reads a field that the run deleted, once the run is done.
    void NameReadersOfDeletedFields(DBFileUser& file);
    /// The table occurrences and the scripts that the run's delete actions took away, each with its name.
    std::vector<std::pair<HBAbstractKey, unistring>> mDeletedOccurrences;
    std::vector<std::pair<HBAbstractKey, unistring>> mDeletedScripts;
    /// The layouts that the run's delete actions took away, each with its name.
    std::vector<std::pair<HBAbstractKey, unistring>> mDeletedLayouts;
    /// Notes the member of the UUID in the catalog, in `deleted`, before a delete action takes it away.
    static void NoteDeletedMember(DBCatalog* catalog, const unistring& uuid,
                                  std::vector<std::pair<HBAbstractKey, unistring>>& deleted);
    /// Names each layout of the file that shows the records of an occurrence that the run deleted, or has a portal
    /// of one, once the run is done; keeps of the deleted scripts those that are gone.
    void NameUsersOfDeletedOccurrences(DBFileUser& file);
    /// Names each script of the file whose step goes to a layout that the run deleted, once the run is done.
    void NameScriptsOfDeletedLayouts(DBFileUser& file);
    /// Logs the line of a member that reads what the run deleted, and keeps it for the caller.
    void TellReaderOfDeleted(unistring line);
};

}  // namespace Zelto
