#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/core/RefCountedObj.h"
#include "basekit/geometry/CoordPoint.h"
#include "basekit/geometry/CoordRect.h"
#include "basekit/text/unistring.h"
#include "datacore/store/DBError.h"
#include "engine/template/DynTempXML_PortalSetupInfo.h"
#include "engine/template/DynTempXML_ProcessingInfo.h"
#include "engine/xml/transfer/ObjectTransferXMLVersion.h"

namespace Zelto {

class DBBinaryData;
class DBFieldCatalog;
class DBFileUser;
class DBFunctionCatalog;
class DBSchema;
class DBSession;
class DotStringsManager;
class LayoutObject;
class PortalLayoutObject;
class TFFileUser;
class TFScript;
class TFWindowModel;
class TF_XML;
class TF_XML_Results;
class Task;
class UniversalPath;
struct TF_XML_Result;

/// The operations through which a whole database file becomes a template document and a template document is applied
/// to a file. The host makes the one implementation, `DynamicTemplateXML_Director`, and hands it to the script runtime,
/// the add-on manager and the package creators. Used by one thread at a time; a processing session
/// (`SETUP_State` to `RELEASE_State`) keeps other threads out.
class DynamicTemplateXML_DirectorInterface {
public:
    using Document = RefCountedObjPtr<TF_XML_Results>;

    /// One bit per kind of catalog that an operation covers.
    using DatabaseComponentFlags = uint64_t;
    struct Component {
        static constexpr DatabaseComponentFlags kMetadata = 0x1;
        static constexpr DatabaseComponentFlags kExternalDataSources = 0x2;
        static constexpr DatabaseComponentFlags kBaseDirectories = 0x4;
        static constexpr DatabaseComponentFlags kThemes = 0x8;
        static constexpr DatabaseComponentFlags kTablesAndFields = 0x10;
        static constexpr DatabaseComponentFlags kTableOccurrences = 0x20;
        static constexpr DatabaseComponentFlags kValueLists = 0x40;
        static constexpr DatabaseComponentFlags kRelationships = 0x80;
        static constexpr DatabaseComponentFlags kLayouts = 0x100;
        static constexpr DatabaseComponentFlags kRecords = 0x200;
        static constexpr DatabaseComponentFlags kScripts = 0x400;
        static constexpr DatabaseComponentFlags kCustomMenus = 0x800;
        static constexpr DatabaseComponentFlags kFileAccess = 0x1000;
        static constexpr DatabaseComponentFlags kExtendedPrivileges = 0x2000;
        static constexpr DatabaseComponentFlags kPrivilegeSets = 0x4000;
        static constexpr DatabaseComponentFlags kAccounts = 0x8000;
        static constexpr DatabaseComponentFlags kCustomFunctions = 0x10000;
        static constexpr DatabaseComponentFlags kCustomFunctionCalcs = 0x20000;
        static constexpr DatabaseComponentFlags kLibrary = 0x40000;
        static constexpr DatabaseComponentFlags kPersistentStores = 0x80000;

        /// Who may sign in and what each account may do.
        static constexpr DatabaseComponentFlags kSecurity =
            kFileAccess | kExtendedPrivileges | kPrivilegeSets | kAccounts;

        static constexpr DatabaseComponentFlags kAll = 0xFFFFF;
        static constexpr DatabaseComponentFlags kAllButRecords = 0xFFDFF;
        static constexpr DatabaseComponentFlags kAllButRecordsAndSecurity = 0xF0DFF;
        static constexpr DatabaseComponentFlags kRecordsOnly = kRecords;
    };

    /// The names of the layouts that carry add-on directives, and of the groups of add-on relationships, begin so.
    static constexpr std::u16string_view kAddonLayoutPrefix = u"__TFAddonTemplateDirectives_";
    static constexpr std::u16string_view kAddonLayoutRelationGroupPrefix = u"__TFAddonDynamicRelation_";

    /// What a processing session starts from; `BlankSetupState` gives the defaults. Pointers are not owned.
    struct DTXMLDIR_STATE_INIT_t {
        ObjectTransferXMLVersion xmlVersion = kCurrentXMLVersion;
        /// Its mode is the session's processing mode, its error the starting error.
        DynTempXML_ProcessingInfo processingInfo{};
        bool creatingTFITemplates = false;
        unistring ownerContext;
        Task* task = nullptr;
        std::shared_ptr<DotStringsManager> stringsManager;
        TFWindowModel* windowContext = nullptr;
        DBFileUser* targetFile = nullptr;
        uint64_t reserved1 = 0;
        /// Recorded with the session; each operation takes its own mask.
        DatabaseComponentFlags componentMask = 0;
        uint64_t componentOverrideMode = 0;
        uint8_t reserved2 = 0;
        bool deleteAllDefaultCustomMenus = false;
        bool whiteBoxTestsKludges = false;
        bool deletedDefaultTable = true;
        bool ignoreTableOccurrencePositions = false;
        /// Filled by the package creators; the director does not read it.
        bool packageOption = false;
        bool templateTableMode = false;
        /// Replaces the "REPLACE_ME" placeholder of a template table.
        unistring templateTableName;
    };
    /// What a processing session leaves: its counters, mode and error.
    using DTXMLDIR_STATE_RESULT_t = DynTempXML_ProcessingInfo;

    virtual ~DynamicTemplateXML_DirectorInterface() = default;

    // The XML toolkit, the session and the options

    /// Not owned. Every document operation fails with kCommandInvalid without it.
    virtual void SetXMLSupport(TF_XML* xml) = 0;
    virtual TF_XML* GetXMLSupport() = 0;

    virtual void BlankSetupState(DTXMLDIR_STATE_INIT_t& record) const = 0;
    /// Takes the session lock, waiting without limit while another thread holds it, and takes on the record.
    virtual void SETUP_State(const DTXMLDIR_STATE_INIT_t& record) = 0;
    /// Copies the processing info into `result` when given, clears it and the directives data, and gives the lock
    /// back.
    virtual void RELEASE_State(DTXMLDIR_STATE_RESULT_t* result) = 0;

    virtual void IncludeInfoForThirdPartyTools(bool on) = 0;
    virtual bool GeneratingDDRINFO() const = 0;
    virtual void DoStandaloneBinaryDataOutput(bool on) = 0;
    virtual void SetSplitCatalogs(bool on) = 0;
    virtual bool GetSplitCatalogs() const = 0;
    virtual bool GetSkipMetadata() const = 0;
    virtual void SetSkipMetadata(bool on) = 0;
    virtual void SetDotStringsManager(std::shared_ptr<DotStringsManager> manager) = 0;
    /// A counted copy; may be empty.
    virtual std::shared_ptr<DotStringsManager> GetDotStringsManager() = 0;
    virtual void SetTask(Task* task) = 0;
    virtual Task* GetTask() const = 0;
    virtual void SetWindowContext(TFWindowModel* window) = 0;
    virtual void SetOwnerContext(const unistring& owner) = 0;
    virtual void SetDeletedDefaultTable(bool deleted) = 0;

    /// The file's icon, large or small, as picture data; false when it filled nothing.
    virtual bool GetIconPreviewDataFromFile(const DBFileUser* file, bool large, DBBinaryData& data) = 0;
    virtual DynTempXML_PortalSetupInfo& GetPortalSetupInfo() = 0;

    virtual void CreatingTFITemplates(bool on) = 0;
    virtual void SuppressLocalization(bool on) = 0;
    virtual void EnableWhiteBoxTestsKludges(bool on) = 0;
    virtual void CreateRecordForEachTable(bool on) = 0;
    virtual void DeleteAllDefaultCustomMenus(bool on) = 0;
    virtual void SetProcessingMode(uint32_t mode) = 0;
    virtual uint32_t GetProcessingMode() const = 0;
    virtual void SetXMLVersion(ObjectTransferXMLVersion version) = 0;
    virtual ObjectTransferXMLVersion GetXMLVersion() = 0;
    virtual void SetComponentOverrideMode(uint64_t mode) = 0;
    /// Replaces the names of the catalog elements that the whole-file save may write.
    virtual void SetTargetCatalogList(std::vector<unistring> names) = 0;

    // Whole files

    /// Writes the file into the empty `document`. kCommandInvalid without the XML toolkit; otherwise no error.
    virtual Error SerializeFileIntoXML(const DBFileUser& file, Document& document, DatabaseComponentFlags mask,
                                       bool localise, bool unused) = 0;
    /// Fills a file that was just created from a template.
    virtual Error DeserializeFileFromXML(DBFileUser& file, Document& document, DatabaseComponentFlags mask,
                                         bool localise) = 0;
    /// Applies a document to an open file: add-ons, patches, portal setups. The readers pass over what fails and go
    /// on; but a member whose id another member of the file has stops the adding of the catalogs after its own, and
    /// the run then answers the first such failure that its log was told of (kIDExists with the line logged).
    virtual Error ModifyFileWithXML(DBFileUser& file, Document& document, DatabaseComponentFlags mask,
                                    bool localise) = 0;

    virtual void PreflightModifyXML(Document& document) = 0;
    virtual void PreflightModifyXMLForTempateTable(Document& document) = 0;
    virtual bool PreflightExistingTables(DBFileUser& file) = 0;

    /// A document of the records only. kNoRecordsMatch when no record was written.
    virtual Error SerializeFileIntoXMLRecords(const DBFileUser& file, Document& document, DatabaseComponentFlags mask,
                                              bool localise) = 0;
    virtual Error DeserializeFileFromXMLRecords(DBFileUser& file, Document& document, DatabaseComponentFlags mask,
                                                bool localise) = 0;

    virtual bool CreateDatabaseFromDynamicTemplateXML(const UniversalPath& templatePath, const UniversalPath& newPath,
                                                      DBSession& session, std::shared_ptr<DBFileUser>& created,
                                                      DBError& error) = 0;
    virtual bool CreateDatabaseFromDynamicTemplateXML(const UniversalPath& templatePath, const UniversalPath& newPath,
                                                      DBSession& session, std::shared_ptr<DBFileUser>& created,
                                                      DBError& error, const UniversalPath& stringsPath) = 0;
    virtual bool CreateDatabaseFromDynamicTemplateXMLString(const unistring& templateText, const UniversalPath& newPath,
                                                            DBSession& session, std::shared_ptr<DBFileUser>& created,
                                                            DBError& error, const unistring& recordsText,
                                                            bool localise) = 0;

    /// Loads the document at `path` and readies a portal setup around the placeholder.
    virtual void PrepModifyWithDynamicTemplateXML(TFWindowModel* window, UniversalPath& path,
                                                  PortalLayoutObject& placeholder, Document& document) = 0;
    /// Applies a document to the file of the window, all but records. kWindowMissing without a window,
    /// kCannotModifyFile when a catalog other than layouts cannot be opened for change.
    virtual Error ModifyDatabaseWithDynamicTemplateXML(TFWindowModel* window, Document& document) = 0;

    virtual Error UpdateTableName(Document& document, bool localise, bool anyTable) = 0;
    virtual Error RemapCatalogMemberNames(DBFileUser& file, Document& document, bool remap) = 0;
    virtual bool UpdateUUIDsInFileUser(TFFileUser& file, bool regenerate, uint64_t& count) = 0;
    virtual bool UpdateUUIDsInFileUser(Task& task, TFFileUser& file, DatabaseComponentFlags mask, bool regenerate,
                                       uint64_t& count) = 0;
    virtual Error CleanseInternalUsernames(TFFileUser& file, unistring userName) = 0;

    virtual DynTempXML_ProcessingInfo* GetProcessingInfo() = 0;
    /// Does nothing; kept for the interface's callers.
    virtual void FlushPendingWork() = 0;

    virtual void ExtractFromDirectives_forAddons(Document& document, CoordRect& bounds, unsigned long long& flags) = 0;
    /// The group made on the window's layout, or null; the error code goes to `error` when given.
    virtual LayoutObject* GenerateAddonLayoutObjects(const UniversalPath& packageFolder, const CoordPoint& point,
                                                     const unistring& language, DBError* error) = 0;

    /// True when the text parsed without an error.
    virtual bool GetXMLFromFile(const UniversalPath& path, Document& document, TF_XML* xml) = 0;
    virtual bool GetXMLFromString(const unistring& text, Document& document, TF_XML* xml) = 0;
    /// The "name", else "UUID", else "id" of each `child` of root > section > action > catalog.
    virtual void FetchListOfChildren(std::vector<unistring>& names, const Document& document, const unistring& section,
                                     const unistring& action, const unistring& catalog,
                                     const unistring& child) const = 0;

    // Files and packages

    virtual Error CreateTemplateFile(const DBFileUser* file, UniversalPath& path, bool unique, bool localise,
                                     bool unused) = 0;
    /// The path of the package's "template.xml"; empty when it was not written.
    virtual UniversalPath CreateTemplatePackage(const DBFileUser* file, UniversalPath* unused) = 0;
    virtual Error CreateDefaultFieldsFile(const DBFileUser* file, UniversalPath& path, bool overwrite) = 0;
    virtual Error CreateFieldDefsFile(const DBFileUser* file, DBFieldCatalog* fields, UniversalPath& path,
                                      bool overwrite) = 0;
    virtual Error CreateFunctionsDefsFile(const DBFileUser* file, DBFunctionCatalog* functions, UniversalPath& path,
                                          bool overwrite) = 0;
    virtual Error CreateStepsDefsFile(const DBFileUser* file, TFScript* script, UniversalPath& path,
                                      bool overwrite) = 0;

    /// The number of children of the action element.
    virtual uint32_t ProcessReplaceActions(DBFileUser& file, DBSchema& schema, Document& document,
                                           TF_XML_Result* action) = 0;

    // Sections and catalogs. A writer answers 1 when it added its element under `parent`, else 0.

    virtual void CreateDirectivesXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) = 0;
    virtual void CreateDirectivesXML_Addon(const DBFileUser* file, Document& document, TF_XML_Result* parent) = 0;
    virtual uint32_t CreateMetadataXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) = 0;
    virtual uint32_t CreateRecordsXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) = 0;
    virtual uint32_t CreateScriptsXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) = 0;
    virtual uint32_t CreateScriptStepsXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) = 0;
    virtual uint32_t CreateLayoutsXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) = 0;
    virtual uint32_t CreateRelationshipsXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) = 0;
    virtual uint32_t CreateValueListsXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) = 0;
    virtual uint32_t CreateFieldsXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) = 0;
    virtual uint32_t CreateTableOccurrencesXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) = 0;
    virtual uint32_t CreateTablesXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) = 0;
    virtual uint32_t CreateThemesXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) = 0;
    virtual uint32_t CreateBaseDirectoriesXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) = 0;
    virtual uint32_t CreateExternalDataSourcesXML(const DBFileUser* file, Document& document,
                                                  TF_XML_Result* parent) = 0;
    virtual uint32_t CreateCustomMenusXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) = 0;
    virtual uint32_t CreateCustomMenuSetsXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) = 0;
    virtual uint32_t CreateFileAccessXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) = 0;
    virtual uint32_t CreateExtendedPrivilegesXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) = 0;
    virtual uint32_t CreatePrivilegeSetsXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) = 0;
    virtual uint32_t CreateAccountsXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) = 0;
    virtual uint32_t CreateCustomFunctionsXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) = 0;
    virtual uint32_t CreateCalcsForCustomFunctionsXML(const DBFileUser* file, Document& document,
                                                      TF_XML_Result* parent) = 0;
    virtual uint32_t CreateDBLibraryXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) = 0;
    virtual uint32_t CreatePersistentDataXML(const DBFileUser* file, Document& document, TF_XML_Result* parent) = 0;

    virtual void ProcessDirectivesXML(const DBFileUser* file, DBSchema& schema, Document& document,
                                      TF_XML_Result* section) = 0;
    /// The result of saving the file's preferences.
    virtual Error ProcessMetadataXML(DBFileUser* file, Document& document, TF_XML_Result* action) = 0;
    virtual uint32_t ProcessCalcsForCustomFunctionsXML(DBFileUser* file, Document& document,
                                                       TF_XML_Result* element) = 0;
    virtual uint32_t ProcessCustomFunctionsXML(DBFileUser* file, Document& document, TF_XML_Result* element) = 0;
    virtual uint32_t ProcessAccountsXML(DBFileUser* file, Document& document, TF_XML_Result* element) = 0;
    virtual uint32_t ProcessPrivilegeSetsXML(DBFileUser* file, Document& document, TF_XML_Result* element) = 0;
    virtual uint32_t ProcessExtendedPrivilegesXML(DBFileUser* file, Document& document, TF_XML_Result* element) = 0;
    virtual uint32_t ProcessFileAccessXML(DBFileUser* file, Document& document, TF_XML_Result* element) = 0;
    virtual uint32_t ProcessCustomMenusXML(DBFileUser* file, Document& document, TF_XML_Result* element) = 0;
    virtual uint32_t ProcessCustomMenuSetsXML(DBFileUser* file, Document& document, TF_XML_Result* element) = 0;
    virtual uint32_t ProcessScriptStepsXML(DBFileUser* file, Document& document, TF_XML_Result* element) = 0;
    virtual uint32_t ProcessExternalDataSourcesXML(DBFileUser* file, Document& document, TF_XML_Result* element) = 0;
    virtual uint32_t ProcessBaseDirectoriesXML(DBFileUser* file, Document& document, TF_XML_Result* element) = 0;
    virtual uint32_t ProcessThemesXML(DBFileUser* file, Document& document, TF_XML_Result* element) = 0;
    virtual uint32_t ProcessTablesXML(DBFileUser* file, DBSchema& schema, Document& document,
                                      TF_XML_Result* element) = 0;
    /// The number of occurrence and note elements read.
    virtual uint32_t ProcessTableOccurrencesXML(DBFileUser* file, DBSchema& schema, Document& document,
                                                TF_XML_Result* element) = 0;
    virtual uint32_t ProcessFieldsXML(DBFileUser* file, DBSchema& schema, Document& document,
                                      TF_XML_Result* element) = 0;
    virtual uint32_t ProcessRelationshipsXML(DBFileUser* file, DBSchema& schema, Document& document,
                                             TF_XML_Result* element) = 0;
    virtual uint32_t ProcessValueListsXML(DBFileUser* file, Document& document, TF_XML_Result* element) = 0;
    virtual uint32_t ProcessValueListsOptionsXML(DBFileUser* file, Document& document, TF_XML_Result* element) = 0;
    virtual uint32_t ProcessScriptsXML(DBFileUser* file, Document& document, TF_XML_Result* element) = 0;
    virtual uint32_t ProcessLayoutsXML(DBFileUser* file, Document& document, TF_XML_Result* element) = 0;
    virtual uint32_t ProcessRecordsXML(DBFileUser* file, DBSchema& schema, Document& document,
                                       TF_XML_Result* element) = 0;
    virtual uint32_t ProcessDBLibraryXML(DBFileUser* file, Document& document, TF_XML_Result* element) = 0;
    virtual uint32_t ProcessLayoutObjectXML(DBFileUser* file, Document& document, TF_XML_Result* element) = 0;
    virtual uint32_t ProcessPersistentDatasXML(DBFileUser* file, Document& document, TF_XML_Result* element) = 0;
    /// The number of field catalogs opened.
    virtual uint32_t ProcessModifyFieldsXML(DBFileUser* file, DBSchema& schema, Document& document,
                                            TF_XML_Result* element) = 0;
    /// The number of layouts modified.
    virtual uint32_t ProcessModifyLayoutsXML(DBFileUser* file, Document& document, TF_XML_Result* element) = 0;

    // The replace pass and the delete actions

    virtual void ProcessReplaceCustomMenusXML(DBFileUser& file, DBSchema& schema, Document& document,
                                              TF_XML_Result* element) = 0;
    virtual void ProcessReplaceValueListsXML(DBFileUser& file, DBSchema& schema, Document& document,
                                             TF_XML_Result* element) = 0;
    virtual void ProcessReplaceFieldsXML(DBFileUser& file, DBSchema& schema, Document& document,
                                         TF_XML_Result* element) = 0;
    virtual void ProcessReplaceLayoutObjectsXML(DBFileUser& file, DBSchema& schema, Document& document,
                                                TF_XML_Result* element) = 0;
    virtual void ProcessReplaceCustomFunctionsXML(DBFileUser& file, DBSchema& schema, Document& document,
                                                  TF_XML_Result* element) = 0;
    /// The number of children of the action element.
    virtual uint32_t ProcessDeleteActions(DBFileUser& file, DBSchema& schema, Document& document,
                                          TF_XML_Result* action) = 0;
};

}  // namespace Zelto
