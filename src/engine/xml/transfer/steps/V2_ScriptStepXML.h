#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/xml/transfer/steps/V1_ScriptStepXML.h"

namespace Zelto {

class FileFilterSpec;
class HBAbstractKey;
class IObjectTransfer;
class TFScriptCatalog;

/// The newer form of a step's parameters: each one a "Parameter" element inside "ParameterValues", told apart by its
/// "type". Most kinds hold the older element of the same kind, which the owned older serialiser writes and reads.
///
/// Readers find a "Parameter" by its type, so the order of the parameters in a document does not matter to them.
class V2_ScriptStepXML : public ScriptStepXML {
public:
    /// The types of "Parameter" that the reader of a media, monitor, notification, tag-reader or model-configuration
    /// entry takes; none for any other kind.
    static std::optional<std::vector<std::u16string_view>> DeviceTypesRead(StepParameterKind kind);
    V2_ScriptStepXML(DBCatalogItemList& list, ScriptStep& step, RefCountedObjPtr<TF_XML_Results> xml, Node* element,
                     std::shared_ptr<DotStringsManager> strings);
    ~V2_ScriptStepXML() override;
    /// The older form that reads the parameters that both forms share hears of it too.
    void SetTransferObject(IObjectTransfer* transfer) override;
    void SetLayoutReferenceTaker(LayoutReferenceTaker take) override;

    // The dispatcher (NewerStepDispatch.cpp)

    Node* ProcessParameterValues(bool serialize) override;
    /// Writes "membercount", the number of "Parameter" children; an empty "ParameterValues" is removed instead,
    /// unless `force`.
    void AddParameterValuesCountElement(bool force) override;

    // The kinds that many steps share (GenericParameters.cpp)

    void DeserializeSpecifyTarget(Node* element, int32_t fieldIndex, int16_t index) override;
    Node* SerializeSpecifyTarget(Node* element, const DBFieldSpec& field, int16_t index) override;
    void DeserializeWindowOptions(Node* element) override;
    Node* SerializeWindowOptions(Node* element) override;
    void DeserializeNewWindowHeader(Node* element) override;
    Node* SerializeNewWindowHeader(Node* element) override;
    void DeserializeNewWindowFooter(Node* element) override;
    Node* SerializeNewWindowFooter(Node* element) override;
    void DeserializeText(Node* element, const unistring& name, int16_t index) override;
    Node* SerializeText(Node* element, bool localize, const unistring& name, int16_t index) override;
    void DeserializeLayoutReference(Node* element) override;
    Node* SerializeLayoutReference(Node* element) override;
    void DeserializeTransitionAnimation(Node* element) override;
    Node* SerializeTransitionAnimation(Node* element) override;
    void DeserializeSpecifySort(Node* element) override;
    Node* SerializeSpecifySort(Node* element) override;
    void DeserializeSpecifyField(Node* element) override;
    Node* SerializeSpecifyField(Node* element) override;
    void DeserializeRestore(Node* element) override;
    Node* SerializeRestore(Node* element) override;
    void DeserializeBoolean(Node* element, int64_t label, uint32_t mask) override;
    Node* SerializeBoolean(Node* element, int64_t label, uint32_t mask) override;
    /// Finds the "Parameter" of type `name` whose "Calculation" has the position `index`. Returns false.
    bool DeserializeCalculation(Node* element, int16_t index, const unistring& name) override;
    /// The "Parameter" takes `name` as its type; the calculation inside is always named "Calculation".
    Node* SerializeCalculation(Node* element, DBDataType type, int16_t index, const unistring& name) override;
    void DeserializeFileNames(Node* element, int16_t list) override;
    Node* SerializeFileNames(Node* element, int16_t list) override;
    void DeserializeList(Node* element) override;
    Node* SerializeList(Node* element) override;

    // Scripts that a step runs or names (ScriptReferenceParameters.cpp)

    void DeserializePerformScript(Node* element) override;
    Node* SerializePerformScript(Node* element) override;
    void DeserializePerformScriptParameter(Node* element) override;
    Node* SerializePerformWebScriptParameter(Node* element) override;
    void DeserializePerformWebScriptParameter(Node* element) override;
    Node* SerializePerformScriptParameter(Node* element) override;
    Node* SerializeCallbackScript(Node* element) override;
    Node* SerializeCallbackScriptParameter(Node* element) override;
    Node* SerializeCallbackScriptState(Node* element) override;
    void DeserializeCallbackScript(Node* element) override;
    void DeserializeCallbackScriptParameter(Node* element) override;
    void DerializeCallbackScriptState(Node* element) override;
    /// A script of this file or of another; `index` is the slot of its repetition calculation.
    Node* SerializeSpecifyScript(Node* element, int16_t index);
    void DeserializeSpecifyScript(Node* element, int16_t index);
    /// A script kept at a stored position: its key at (`scriptFlag`, `scriptSlot`), the key of its file at
    /// (`fileFlag`, `fileSlot`), and its repetition at calculation `repetitionSlot`, with `repetitionFlag`.
    Node* SerializeSpecifyScript_withStorePosition(Node* element, uint32_t scriptFlag, int16_t scriptSlot,
                                                   uint32_t fileFlag, int16_t fileSlot, uint32_t repetitionFlag,
                                                   int16_t repetitionSlot);
    void DeserializeSpecifyScript_withStorePosition(Node* element, uint32_t scriptFlag, int16_t scriptSlot,
                                                    uint32_t fileFlag, int16_t fileSlot, uint32_t repetitionFlag,
                                                    int16_t repetitionSlot);

    // Menu sets, privilege sets, switches kept as a choice, data sources (MemberReferenceParameters.cpp)

    void DeserializeInstallMenuSet(Node* element);
    Node* SerializeInstallMenuSet(Node* element);
    void DeserializePrivilegeSet(Node* element);
    Node* SerializePrivilegeSet(Node* element);
    void DeserializeBooleanWithStepValue(Node* element);
    Node* SerializeBooleanWithStepValue(Node* element, int64_t label);
    void DeserializeDataSourceReference(Node* element);
    Node* SerializeDataSourceReference(Node* element, bool placeholder);

    // Page setup, print and insert-file options (PrintAndInsertFileParameters.cpp)

    void DeserializePageSetup(Node* element) override;
    Node* SerializePageSetup(Node* element, bool useStepFormat) override;
    void DeserializePrint(Node* element) override;
    Node* SerializePrint(Node* element) override;
    void DeserializeInsertFileOptions(Node* element) override;
    Node* SerializeInsertFileOptions(Node* element) override;
    Node* SerializeInsertFileOptions_Compress(Node* element, const FileFilterSpec& spec);
    void DeserializeInsertFileOptions_Compress(Node* element, FileFilterSpec& spec);
    Node* SerializeInsertFileOptions_Display(Node* element, const FileFilterSpec& spec);
    void DeserializeInsertFileOptions_Display(Node* element, FileFilterSpec& spec);
    Node* SerializeInsertFileOptions_Storage(Node* element, const FileFilterSpec& spec);
    void DeserializeInsertFileOptions_Storage(Node* element, FileFilterSpec& spec);
    Node* SerializeInsertFileOptions_Filters(Node* element, const FileFilterSpec& spec);
    void DeserializeInsertFileOptions_Filters(Node* element, FileFilterSpec& spec);
    Node* SerializeInsertFileOptions_Title(Node* element, const FileFilterSpec& spec);
    void DeserializeInsertFileOptions_Title(Node* element, FileFilterSpec& spec);

    // Older forms in a "Parameter", and the small forms of DDE, pause, speech, AppleScript and accounts
    // (WrappedAndSmallOptionParameters.cpp)

    void DeserializeGoToRecord(Node* element) override;
    Node* SerializeGoToRecord(Node* element) override;
    void DeserializeGoToPortalRow(Node* element) override;
    Node* SerializeGoToPortalRow(Node* element) override;
    void DeserializeGoToObject(Node* element) override;
    Node* SerializeGoToObject(Node* element) override;
    void DeserializeSetVariable(Node* element) override;
    Node* SerializeSetVariable(Node* element) override;
    void DeserializeSendMail(Node* element) override;
    Node* SerializeSendMail(Node* element) override;
    void DeserializeGoToRelatedRecord(Node* element) override;
    Node* SerializeGoToRelatedRecord(Node* element) override;
    void DeserializeURL(Node* element) override;
    Node* SerializeURL(Node* element) override;
    void DeserializeSetSelection(Node* element) override;
    Node* SerializeSetSelection(Node* element) override;
    void DeserializeSetPersistentData(Node* element) override;
    Node* SerializeSetPersistentData(Node* element) override;
    void DeserializeDDEExecuteTopic(Node* element);
    Node* SerializeDDEExecuteTopic(Node* element);
    void DeserializePauseResumeOptions(Node* element);
    Node* SerializePauseResumeOptions(Node* element);
    void DeserializeSpeakOptions(Node* element);
    Node* SerializeSpeakOptions(Node* element);
    void DeserializeSendAppleScriptOptions(Node* element);
    Node* SerializeSendAppleScriptOptions(Node* element);
    void DeserializeEnableAccountBoolean(Node* element);
    Node* SerializeEnableAccountBoolean(Node* element);
    void DeserializeResetAccountBoolean(Node* element);
    Node* SerializeResetAccountBoolean(Node* element);

    // Media player, region monitor, local notification, NFC and device models (DeviceParameters.cpp)

    void DeserializeAVPlayerPlay(Node* element);
    Node* SerializeAVPlayerPlay(Node* element);
    void DeserializeAVPlayerSetOptions(Node* element);
    Node* SerializeAVPlayerSetOptions(Node* element);
    void DeserializeConfigureRegionMonitorScript(Node* element);
    Node* SerializeConfigureRegionMonitorScript(Node* element);
    void DeserializeConfigureLocalNotification(Node* element);
    Node* SerializeConfigureLocalNotification(Node* element);
    void DeserializeNFCTagReader(Node* element);
    Node* SerializeNFCTagReader(Node* element);
    void DeserializeConfigureCoreML(Node* element);
    Node* SerializeConfigureCoreML(Node* element);

    // Record lists, hidden steps, comments, JSON output, accounts and PDF files (RecordListAndPDFFileParameters.cpp)

    void DeserializeDisableCollapsedStep(Node* element);
    Node* SerializeDisableCollapsedStep(Node* element);
    void DeserializeComment(Node* element);
    Node* SerializeComment(Node* element);
    void DeserializeGoToRecordList(Node* element);
    Node* SerializeGoToRecordList(Node* element);
    void DeserializeSaXMLJSONOptions(Node* element);
    Node* SerializeSaXMLJSONOptions(Node* element);
    void DeserializeAddAccount(Node* element);
    Node* SerializeAddAccount(Node* element);
    void DeserializeCreatePDFFile(Node* element);
    Node* SerializeCreatePDFFile(Node* element);
    void DeserializeAppendPDFFile(Node* element);
    Node* SerializeAppendPDFFile(Node* element);
    void DeserializeOpenPDFFile(Node* element);
    Node* SerializeOpenPDFFile(Node* element);
    void DeserializeClosePDFFile(Node* element);
    Node* SerializeClosePDFFile(Node* element);

    // AI accounts, call logs and prompt templates (AIAccountParameters.cpp)

    void DeserializeSetLLMAccount(Node* element);
    Node* SerializeSetLLMAccount(Node* element);
    void DeserializeLLMDebugLog(Node* element);
    Node* SerializeLLMDebugLog(Node* element);
    void DeserializeConfigureLLMTemplate(Node* element);
    Node* SerializeConfigureLLMTemplate(Node* element);

    // Fine-tuning, JSON lines and model training (ModelTrainingParameters.cpp)

    void DeserializeFineTuneLLM(Node* element);
    Node* SerializeFineTuneLLM(Node* element);
    void DeserializeSaveAsJSONL(Node* element);
    Node* SerializeSaveAsJSONL(Node* element);
    void DeserializeLLMTrain(Node* element);
    Node* SerializeLLMTrain(Node* element);

    // Retrieval accounts and spaces (RetrievalParameters.cpp)

    void DeserializeCfgRAGAccount(Node* element);
    Node* SerializeCfgRAGAccount(Node* element);
    void DeserializeRAGSpace(Node* element);
    Node* SerializeRAGSpace(Node* element);

    // Model requests (ModelRequestParameters.cpp)

    void DeserializeLLMRequest(Node* element);
    Node* SerializeLLMRequest(Node* element);
    void DeserializeLLMRequestWithTools(Node* element);
    Node* SerializeLLMRequestWithTools(Node* element);
    void DeserializeValidateScript(Node* element);
    Node* SerializeValidateScript(Node* element);
    void DeserializeLLMCreateFind(Node* element);
    Node* SerializeLLMCreateFind(Node* element);

    // Embeddings and semantic search (EmbeddingParameters.cpp)

    void DeserializeLLMEmbedding(Node* element);
    Node* SerializeLLMEmbedding(Node* element);
    void DeserializeLLMBulkEmbedding(Node* element);
    Node* SerializeLLMBulkEmbedding(Node* element);
    void DeserializeLLMSearch(Node* element);
    Node* SerializeLLMSearch(Node* element);

    // Web viewers, find and replace, replace field contents and custom dialogs (DialogAndReplaceParameters.cpp)

    void DeserializeWebViewerAction(Node* element);
    Node* SerializeWebViewerAction(Node* element);
    void DeserializePerformFindReplace(Node* element);
    Node* SerializePerformFindReplace(Node* element);
    void DeserializeReplaceFieldContents(Node* element);
    Node* SerializeReplaceFieldContents(Node* element);
    void DeserializeShowCustomDialog(Node* element);
    Node* SerializeShowCustomDialog(Node* element);

    // PDF output options (PDFOptionParameters.cpp)

    void DeserializeSaveRecordsAsPDF(Node* element);
    Node* SerializeSaveRecordsAsPDF(Node* element);
    void DeserializeSaveRecordsAsPDFOptions(Node* element);
    Node* SerializeSaveRecordsAsPDFOptions(Node* element);
    void DeserializeCreatePDFFileOptions(Node* element);
    Node* SerializeCreatePDFFileOptions(Node* element);

    // Spreadsheets, send event, file encodings and plug-in steps (SpreadsheetEventPlugInParameters.cpp)

    void DeserializeSaveRecordsAsExcelOptions(Node* element);
    Node* SerializeSaveRecordsAsExcelOptions(Node* element);
    void DeserializeSendEvent(Node* element);
    Node* SerializeSendEvent(Node* element);
    void DeserializeUserFileEncoding(Node* element);
    /// Returns the "Encoding" element it made.
    Node* SerializeUserFileEncoding(Node* element);
    void DeserializeExternalPluginOptions(Node* element);
    Node* SerializeExternalPluginOptions(Node* element);

    // List-or-table choices and insert-from-device options (DeviceChoiceParameters.cpp)

    void DeserializeListOrSpecify(Node* element);
    /// Returns the "List" element.
    Node* SerializeListOrSpecify(Node* element);
    void DeserializeInsertFromDeviceOptions(Node* list);
    Node* SerializeInsertFromDeviceOptions(Node* list);

    // Export field order and find requests (ExportOrderAndFindParameters.cpp)

    void DeserializeSpecifyFieldOrderForExport(Node* element);
    Node* SerializeSpecifyFieldOrderForExport(Node* element);
    void DeserializeSpecifyFindRequests(Node* element);
    Node* SerializeSpecifyFindRequests(Node* element);

    // XML, XSL and SQL sources (XMLAndSQLParameters.cpp)

    void DeserializeSpecifyXMLOptions(Node* element);
    Node* SerializeSpecifyXMLOptions(Node* element);
    void DeserializeSpecifyXSLOptions(Node* element);
    Node* SerializeSpecifyXSLOptions(Node* element);
    void DeserializeSpecifySQLQuery(Node* element);
    Node* SerializeSpecifySQLQuery(Node* element);

    // Data sources, folders and import field maps (DataSourceAndImportParameters.cpp)

    void DeserializeSpecifyDataSource(Node* element);
    Node* SerializeSpecifyDataSource(Node* element);
    /// The source of an import step that keeps no profile: its kind and its files. `base` is the parameter that the
    /// source goes into, or `element`.
    Node* SerializeSourceWithoutProfile(Node* element, Node* base);
    /// `source` is a "DataSourceReference" element without a file type.
    void DeserializeSourceWithoutProfile(Node* source);
    /// `element` is the "DataSourceReference" element.
    void DeserializeFolders(Node* element);
    Node* SerializeFolders(Node* element);
    void DeserializeSpecifyImportField(Node* element);
    Node* SerializeSpecifyImportField(Node* element);

    struct PDFFileForm;
    struct DeviceItem;
    struct ModelItem;

protected:
    void RunEntry(const StepParameterEntry& entry, bool serialize) override;

    /// The older serialiser whose elements most kinds wrap; it shares this one's step, list and tree.
    V1_ScriptStepXML& Older() { return *mOlder; }

private:
    using Writer = std::function<Node*(Node*)>;
    using Reader = std::function<void(Node*)>;
    using ReferenceWriter = std::function<Node*(ObjectTransferBase*, Node*, TFFileUser&)>;
    using ReferenceReader = std::function<void(ObjectTransferBase*, Node*, TFFileUser&)>;

    /// A reference to a member of the file, written with a step-list transfer object into a "Parameter" of `type`
    /// (with the dispatcher flag); nothing is written, and null returned, when the file is no `TFFileUser` or the
    /// writer writes nothing.
    Node* EmbedMemberReference(Node* element, View type, const ReferenceWriter& write);
    /// Reads a reference from the "Parameter" of `type`, or from `element`.
    void ExtractMemberReference(Node* element, View type, const ReferenceReader& read);

    /// Writes the older form of one kind into a "Parameter" of `type` (only with the dispatcher flag), and drops the
    /// "Parameter" when the older writer wrote nothing.
    Node* WrapOlder(Node* element, View type, const Writer& write);
    /// Reads the older form from the "Parameter" of `type` (only with the dispatcher flag), or from `element`.
    void UnwrapOlder(Node* element, View type, const Reader& read);
    /// A "Parameter" of `type` holding the older form, whatever the dispatcher flag and whatever it holds. Returns
    /// `element`.
    Node* WrapOlderAlways(Node* element, View type, const Writer& write);
    /// Reads from the "Parameter" of `type`; without one nothing is read.
    void UnwrapOlderAlways(Node* element, View type, const Reader& read);

    /// A switch whose state is a list value: "Boolean" with "type" `type` inside a "Parameter" of that type.
    Node* SerializeListValueSwitch(Node* element, View type, int16_t slot);
    /// A list value with its label: "List" inside a "Parameter" of `type`.
    Node* SerializeListValueItem(Node* element, View type, int32_t value, const unistring& name);

    using ScriptExtractor = HBAbstractKey (*)(IObjectTransfer*, TF_XML_Results&, Node*, TFScriptCatalog&,
                                              const unistring&);
    /// The script that `holder` names, found with `extract`: in this file or, beside a "DataSourceReference", in the
    /// file of that data source, whose key `keepSource` stores. When that file cannot be opened, the "id" written on
    /// `reference` stands for the script.
    HBAbstractKey ExtractScriptOfFile(Node* holder, Node* reference, ScriptExtractor extract, TFFileUser& own,
                                      const std::function<void(const HBAbstractKey&)>& keepSource);

    void ProcessPrintPDF(bool serialize);
    /// A "Parameter" of `type` in the options of a device, holding a "List" of the value and its label.
    Node* AddDeviceList(Node* options, View type, int64_t value, const unistring& name);
    /// A calculation of an XML, XSL or SQL source, with a script-step transfer object; nothing without a
    /// `TFFileUser`. Without `withStrings` no text becomes a key of the strings manager.
    Node* EmbedSourceCalculation(Node* element, const unistring& text, View name, bool withStrings);
    /// False without a `TFFileUser`, a calculation or its text.
    bool ExtractSourceCalculation(Node* element, unistring& text);
    /// Logs, to the reading transfer object's log, each "Parameter" of a type that no reader of the step takes.
    void LogUnknownParameters(std::span<const StepParameterEntry> entries);
    /// Logs each "Parameter" of the step whose type is none of `known`.
    void LogParametersOutside(std::vector<std::u16string_view> known);
    void WriteDeviceItem(const DeviceItem& item, Node* element);
    void WriteDeviceItems(std::span<const DeviceItem> items, Node* element);
    void ReadDeviceItem(const DeviceItem& item, Node* parameter, Node* element);
    void SerializeMediaPresentation(Node* element);
    void ReadMediaSource(Node* parameter);
    void ReadMediaItems(Node* element, std::span<const DeviceItem> items, int limit);
    void ReadScheduledItems(Node* element, std::span<const DeviceItem> items, const DeviceItem* name,
                            int16_t actionSlot, int limit);
    Node* SerializePDFFileStep(Node* element, const PDFFileForm& form);
    void DeserializePDFFileStep(Node* element, const PDFFileForm& form);

    // What the families of the model steps and the option blocks share (ModelStepForms.cpp)

    /// A calculation or list item in a "Parameter" of its type; a calculation that the step lacks writes nothing.
    Node* WriteModelItem(Node* element, const ModelItem& item);
    /// Reads `parameter` into the item of its type among `items`; false when none has that type.
    bool ReadModelItem(Node* parameter, std::span<const ModelItem> items);
    /// The calculation of the slot from the "Calculation" straight inside `element`.
    void ReadCalculationIn(Node* element, int16_t slot);
    /// A calculation straight inside `element`, without a "Parameter" of its own.
    void WriteBareCalculation(Node* element, int16_t slot);
    void ReadBareCalculation(Node* element, int16_t slot);
    /// A field of the step in a "Parameter" of `type`, with or without its repetition.
    Node* EmbedStepField(Node* element, View type, const DBFieldSpec& field, bool omitRepetition);
    /// The field of the "FieldReference" in `parameter`, when it is a field of this file; false otherwise.
    bool ExtractStepField(Node* parameter, DBFieldSpec& field);
    /// A table occurrence of the step in a "Parameter" of `type`; the reference is left out unless the file is a
    /// `TFFileUser`.
    Node* EmbedStepTableOccurrence(Node* element, View type, const HBAbstractKey& occurrence);
    /// KNull when the file is no `TFFileUser`.
    HBAbstractKey ExtractStepTableOccurrence(Node* parameter);
    /// A target kept in a field specification other than the step's own: reading it leaves the step's own field as
    /// it was, where the target reader would mark it set.
    void DeserializeTargetAside(Node* element, int32_t fieldIndex, int16_t slot);
    /// The script of a web viewer that a model request may call: its name, function and parameters.
    Node* SerializeLLMWebScript(Node* element);
    /// Reads the script from its "Parameter" and sets `flag`.
    void DeserializeLLMWebScript(Node* parameter, uint32_t flag);
    /// The PDF options of a step in a "Parameter" of type "Options"; only Save Records as PDF has its records and
    /// pages among them.
    Node* SerializePDFOptions(Node* element, bool withRecordsAndPages);
    void DeserializePDFOptions(Node* element, bool withRecordsAndPages);

    std::unique_ptr<V1_ScriptStepXML> mOlder;
};

}  // namespace Zelto
