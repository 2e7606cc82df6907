/*
 * Writes one script step as an XML element whose attributes come first, then an optional printed
 * text, then its options as children. The static GenerateScriptStep makes a writer for a single
 * step; its member namesake builds the element and hands it to GenerateStepOptions. That method
 * runs the writers shared by many steps in a fixed order, which is also the order in which they
 * get to append their children, and then looks up the step's id in kStepWriters for options of its
 * own. The writers in other classes receive this object and use it to reach the step and to create
 * nodes. mTargetTable carries state between the import and export writers, so their calls cannot
 * be reordered.
 */
#include "engine/xml/classic/steps/XMLScriptStep.h"

#include <algorithm>
#include <array>

#include "basekit/text/Text.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "engine/impexp/spec/TFExportOptions.h"
#include "engine/impexp/spec/TFImportOptions.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/options/FileFilterSpec.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/steps/AccountAndInsertStepOptions.h"
#include "engine/xml/classic/steps/ImportExportStepOptions.h"
#include "engine/xml/classic/steps/MediaDeviceAndCallbackStepOptions.h"
#include "engine/xml/classic/steps/ModelDataStepOptions.h"
#include "engine/xml/classic/steps/ModelStepOptions.h"
#include "engine/xml/classic/steps/PDFStepOptions.h"
#include "engine/xml/classic/steps/PlugInStepOptions.h"
#include "engine/xml/classic/steps/PrintStepOptions.h"
#include "engine/xml/classic/steps/StepReferenceOptions.h"
#include "engine/xml/classic/steps/StepVocabulary.h"
#include "engine/xml/classic/steps/XMLScriptUtils.h"

namespace Zelto {

namespace {

using S = StepId;
using Writer = TF_XML_Result* (*)(XMLScriptStep&, TF_XML_Result* step, bool openReferencedFile);

/// Calculation 1 of the data file steps, written under its own name when the step has set it.
constexpr int16_t kDataFileCalcSlot = StepSlot::DataFile::kAmount;

// Adapts a writer that takes two arguments to the Writer signature and drops openReferencedFile.
// The target is a template argument, so each use is an ordinary function whose address can stand
// in the table.
template <TF_XML_Result* (*write)(XMLScriptStep&, TF_XML_Result*)>
TF_XML_Result* Plain(XMLScriptStep& writer, TF_XML_Result* step, bool) {
    return write(writer, step);
}

// The file filter options are reached from here for Insert File and from WriteAddAccount, so a
// change to GenerateInsertFileOptions affects both steps.
TF_XML_Result* WriteInsertFile(XMLScriptStep& writer, TF_XML_Result* step, bool) {
    return AccountAndInsertStepOptions::GenerateInsertFileOptions(writer, step);
}

// Add Account also asks for a file filter, which only Insert File keeps.
TF_XML_Result* WriteAddAccount(XMLScriptStep& writer, TF_XML_Result* step, bool) {
    // The account options come first, and their node is the one returned; the result of the second
    // call is dropped.
    TF_XML_Result* account = AccountAndInsertStepOptions::GenerateAddAccountOptions(writer, step);
    AccountAndInsertStepOptions::GenerateInsertFileOptions(writer, step);
    return account;
}

// Returns null and adds nothing unless the comment is collapsed. The count is read as text from
// the same slot that GenerateHiddenStepsCount uses, but under a different flag.
TF_XML_Result* WriteCollapsedComment(XMLScriptStep& writer, TF_XML_Result* step, bool) {
    if (!writer.GetStep().Has(StepFlag::Block::kCollapsed)) return nullptr;
    return writer.CreateTextNode(step, ScriptStep::kHiddenStepsCountSlot, StepXML::kHiddenStepsCount);
}

// The amount flag tells whether the calculation was set at all, so without it no element appears,
// not even an empty one.
TF_XML_Result* WriteReadCount(XMLScriptStep& writer, TF_XML_Result* step, bool) {
    if (!writer.GetStep().Has(StepFlag::DataFile::kAmount)) return nullptr;
    return writer.CreateCalcNode(step, kDataFileCalcSlot, u"Count", false);
}

// Shares flag and slot with WriteReadCount; only the element name tells the two meanings apart.
// The name begins with a lower-case letter, unlike "Count", and that spelling goes into the
// output.
TF_XML_Result* WriteFilePosition(XMLScriptStep& writer, TF_XML_Result* step, bool) {
    if (!writer.GetStep().Has(StepFlag::DataFile::kAmount)) return nullptr;
    return writer.CreateCalcNode(step, kDataFileCalcSlot, u"position", false);
}

// The one table entry that passes openReferencedFile on, which is why it cannot go through Plain.
TF_XML_Result* WriteCallbackOnServer(XMLScriptStep& writer, TF_XML_Result* step, bool openReferencedFile) {
    return MediaDeviceAndCallbackStepOptions::GeneratePSOSWithCallbackScript(writer, step, openReferencedFile);
}

// Calls a member of the writer itself, so it does not fit the free function form that Plain
// expects.
TF_XML_Result* WriteSaXML(XMLScriptStep& writer, TF_XML_Result* step, bool) {
    return writer.GenerateSaXMLJSONOptions(step);
}

// One row of the table that GenerateOptionsOfStepId searches. The first row with a matching id
// wins, so an id must have a single row; a step that needs two writers combines them in one
// function, as WriteAddAccount does.
struct StepWriter {
    StepId id;
    Writer write;
};

using Media = MediaDeviceAndCallbackStepOptions;
using Model = ModelStepOptions;
using ModelData = ModelDataStepOptions;
using PDF = PDFStepOptions;

/// The options that only one step, or a pair, has; written after all the others.
const StepWriter kStepWriters[] = {
    {S::kSaveAsXML, WriteSaXML},
    {S::kComment, WriteCollapsedComment},
    {S::kInsertFile, WriteInsertFile},
    {S::kAddAccount, WriteAddAccount},
    {S::kInsertFromDevice, Plain<AccountAndInsertStepOptions::GenerateInsertFromDeviceOptions>},
    {S::kAVPlayerPlay, Plain<Media::GenerateAVPlayerOptions>},
    {S::kAVPlayerSetOptions, Plain<Media::GenerateAVPlayerOptions>},
    {S::kInstallRegionMonitor, Plain<Media::GenerateInstallMonitorOptions>},
    {S::kConfigureLocalNotification, Plain<Media::GenerateLocalNotificationOptions>},
    {S::kReadFromDataFile, WriteReadCount},
    {S::kSetDataFilePosition, WriteFilePosition},
    {S::kConfigureNFCReading, Plain<Media::GenerateNFCOptions>},
    {S::kConfigureCoreMLModel, Plain<Media::GenerateConfigureCoreMLModel>},
    {S::kPerformScriptOnServerWithCallback, WriteCallbackOnServer},
    {S::kSetLLMAccount, Plain<Model::GenerateSetLLMAccountOptions>},
    {S::kFineTuneLLM, Plain<ModelData::GenerateFineTuneLLMOptions>},
    {S::kLLMRequest, Plain<Model::GenerateLLMRequestOptions>},
    {S::kLLMEmbedding, Plain<ModelData::GenerateLLMEmbeddingOptions>},
    {S::kLLMBulkEmbedding, Plain<ModelData::GenerateLLMBulkEmbeddingOptions>},
    {S::kLLMDebugLog, Plain<Model::GenerateLLMDebugLogOptions>},
    {S::kLLMSemanticSearch, Plain<ModelData::GenerateLLMSearchOptions>},
    {S::kRAGSpace, Plain<ModelData::GenerateRAGSpaceOptions>},
    {S::kLLMRequestWithTools, Plain<Model::GenerateLLMRequestWithToolsOptions>},
    {S::kLLMCreateFind, Plain<Model::GenerateLLMCreateFindOptions>},
    {S::kLLMTrain, Plain<ModelData::GenerateLLMTrainOptions>},
    {S::kExecuteURL, Plain<Media::GenerateExecuteUrlWithCallbackScript>},
    {S::kSaveRecordsAsJSONL, Plain<ModelData::GenerateSaveAsJSONLOptions>},
    {S::kConfigureLLMTemplate, Plain<Model::GenerateConfigureLLMTemplateOptions>},
    {S::kConfigureRAGAccount, Plain<Model::GenerateCfgRAGAccountOptions>},
    {S::kValidateScript, Plain<Model::GenerateValidateScriptOptions>},
    {S::kInsertImageCaptionInFoundSet, Plain<ModelData::GenerateInsertImageCaptionInFoundSetOptions>},
    {S::kInsertImageCaption, Plain<ModelData::GenerateInsertImageCaptionOptions>},
    {S::kCreatePDFFile, Plain<PDF::GenerateCreatePDFFileOptions>},
    {S::kAppendPDFFile, Plain<PDF::GenerateAppendPDFFileOptions>},
    {S::kClosePDFFile, Plain<PDF::GenerateClosePDFFileOptions>},
    {S::kOpenPDFFile, Plain<PDF::GenerateOpenPDFFileOptions>},
};

bool IsOneOf(StepId id, std::initializer_list<StepId> ids) { return std::ranges::find(ids, id) != ids.end(); }

}  // namespace

// Each thread has its own copy, starting as false. A value set on one thread is not seen by
// writers on another, and it stays in force for later steps on the same thread until it is
// changed.
thread_local bool XMLScriptStep::mShowDisplayCalc = false;

TF_XML_Result* XMLScriptStep::GenerateScriptStep(Results& results, TF_XML_Result* parent, const Items& items,
                                                 const ScriptStep& step, bool openReferencedFile, bool withStepText,
                                                 bool alwaysMenuSelection) {
    // The writer lives for this call only, so neither its option objects nor its target table
    // carry over from one step to the next.
    XMLScriptStep writer(results, items, step);
    return writer.GenerateScriptStep(parent, openReferencedFile, withStepText, alwaysMenuSelection);
}

// The item list must not be null, because its file user is fetched here to build the import
// options, whatever the kind of step.
XMLScriptStep::XMLScriptStep(Results& results, const Items& items, const ScriptStep& step)
    : mResults(results),
      mItems(items),
      mStep(step),
      mImportOptions(std::make_unique<TFImportOptions>(items->GetFileUser())),
      mExportOptions(std::make_unique<TFExportOptions>()),
      mFileFilterSpec(std::make_unique<FileFilterSpec>()) {}

// Releases the option objects in the reverse of the order in which they were made, before the
// remaining members are destroyed. The body belongs in a source file that includes the option
// headers, since unique_ptr can only delete a complete type.
XMLScriptStep::~XMLScriptStep() {
    mFileFilterSpec.reset();
    mExportOptions.reset();
    mImportOptions.reset();
}

TF_XML_Result* XMLScriptStep::GenerateScriptStep(TF_XML_Result* parent, bool openReferencedFile, bool withStepText,
                                                 bool alwaysMenuSelection) {
    TF_XML_Result* step = AppendElement(parent, StepXML::kStep);
    SetAttribute(step, StepXML::kName, mStep.GetName());
    SetAttribute(step, StepXML::kId, XMLScriptUtils::GetAttribAsUnistring(static_cast<int16_t>(GetStepId())));
    SetAttribute(step, StepXML::kEnable, StepXML::StateWord(mStep.IsStepEnabled()));
    // The printed text precedes the option children. It is left out when Get returns a nonzero
    // result, so even a caller that asks for it may receive a step without it.
    if (withStepText) {
        Text printed;
        mStep.GetPrintText(*mItems, printed);
        unistring plain;
        if (!printed.Get(plain)) AppendElement(step, StepXML::kStepText, plain);
    }
    // A plug-in step is written entirely by its own class. Returning here skips
    // GenerateStepOptions, so flags, calculations and the hidden steps count are not written by
    // the code below for such a step.
    if (IsStep(S::kPlugIn)) {
        PlugInStepOptions::GenerateExternalStepXML(*this, step);
        return step;
    }
    GenerateStepOptions(step, openReferencedFile, alwaysMenuSelection);
    return step;
}

void XMLScriptStep::GenerateStepOptions(TF_XML_Result* step, bool openReferencedFile, bool alwaysMenuSelection) {
    const StepId id = GetStepId();
    const bool hasSpecification = mStep.Has(StepFlag::kSpecification);
    const bool isImportOrExport = IsOneOf(id, {S::kImportRecords, S::kConvertFile, S::kExportRecords});

    GenerateStepFlags(step);
    GenerateStepMenuSelection(step, alwaysMenuSelection);
    GenerateStepProfile(step);
    GenerateStepFileReference(step);
    GenerateStepUniversalPaths(step);
    GenerateStepBlob(step);
    GenerateStepFindReplaceOperation(step);
    GenerateStepCalculations(step);
    GenerateStepTextAndOrNumericData(step);

    // The import and export options tell the table and field writers which table the step writes to.
    mTargetTable = KUnknown;
    // Options must precede table and fields, since both later calls receive mTargetTable. Import
    // Records with a specification passes through all three calls; without one it reaches only the
    // table call, with KUnknown. Export Records never reaches the table call.
    if (isImportOrExport && hasSpecification) {
        ImportExportStepOptions::GenerateStepImportExportOptions(*this, step, mTargetTable);
    }
    if (IsOneOf(id, {S::kImportRecords, S::kGoToRelatedRecord, S::kTruncateTable, S::kFineTuneLLM,
                     S::kSaveRecordsAsJSONL})) {
        ImportExportStepOptions::GenerateStepTable(*this, step, mTargetTable);
    }
    if (isImportOrExport && hasSpecification) {
        ImportExportStepOptions::GenerateStepImportExportFields(*this, step, mTargetTable);
    }

    using References = StepReferenceOptions;
    if (IsStep(S::kShowCustomDialog)) References::GenerateStepCustomDialogInputFields(*this, step);
    // Show Custom Dialog has its input fields written just above, and the other two excluded steps
    // have a row in kStepWriters that runs later.
    if (mStep.Has(StepFlag::kField) &&
        !IsOneOf(id, {S::kShowCustomDialog, S::kAVPlayerPlay, S::kConfigureCoreMLModel})) {
        References::GenerateStepField(*this, step);
    }
    if (IsOneOf(id, {S::kGoToLayout, S::kGoToRelatedRecord, S::kNewWindow, S::kGoToRecordList})) {
        References::GenerateStepLayout(*this, step);
    }
    if (mStep.Has(StepFlag::kScript) && !IsOneOf(id, {S::kAVPlayerPlay, S::kAVPlayerSetOptions})) {
        References::GenerateStepScript(*this, step, openReferencedFile);
    }
    if (IsStep(S::kAddAccount)) References::GenerateStepPrivileges(*this, step);
    if (IsStep(S::kInstallMenuSet) && mStep.Has(StepFlag::kLayout)) References::GenerateStepMenuSet(*this, step);
    // Not limited by step id: Sort Records with a specification goes through the request writer
    // here and then the sort writer.
    if (hasSpecification) References::GenerateStepRequest(*this, step);
    if (IsStep(S::kSortRecords) && hasSpecification) References::GenerateStepSort(*this, step);
    if (IsOneOf(id, {S::kPageSetup, S::kPrint, S::kPrintPDF})) PrintStepOptions::GenerateStepPrintData(*this, step);
    if (IsStep(S::kSaveRecordsAsPDF)) PDFStepOptions::GenerateStepPDFOptions(*this, step);

    GenerateOptionsOfStepId(step, openReferencedFile);
    // Comes after the step's own options, so the count is the last child added.
    if (mStep.Has(StepFlag::kDisabledStepCollapsed)) GenerateHiddenStepsCount(step);
}

void XMLScriptStep::GenerateOptionsOfStepId(TF_XML_Result* step, bool openReferencedFile) {
    // A step without a row is normal and simply gets nothing more. The node that the writer
    // returns is not used.
    const auto* entry = std::ranges::find(kStepWriters, GetStepId(), &StepWriter::id);
    if (entry != std::end(kStepWriters)) entry->write(*this, step, openReferencedFile);
}

TF_XML_Result* XMLScriptStep::GenerateHiddenStepsCount(TF_XML_Result* step) {
    return CreateTextNode(step, ScriptStep::kHiddenStepsCountSlot, StepXML::kHiddenStepsCount);
}

TF_XML_Result* XMLScriptStep::AppendElement(TF_XML_Result* parent, Word name, Word value) {
    return TF_XML_Translation::AppendChild(mResults, parent, name, value);
}

void XMLScriptStep::SetAttribute(TF_XML_Result* node, Word name, Word value) {
    TF_XML_Translation::SetAttribute(mResults, node, name, value);
}

// Only a null value leaves the node unchanged. The scratch string is overwritten with the decoded
// UTF-8, so the name must not be a view into it.
void XMLScriptStep::SetIfNotEmpty(TF_XML_Result* node, Word name, const char* value, unistring& scratch) {
    if (!value) return;
    scratch = unistring::FromUTF8(value);
    SetAttribute(node, name, scratch);
}

// A stored 0 still writes the attribute, with the word for off; it is missing only when the slot
// yields no number. Any other value counts as on.
void XMLScriptStep::SetBoolAttribFromStepNumericData(TF_XML_Result* node, Word name, int16_t slot) {
    uint8_t value = 0;
    if (mStep.GetNumericData(*mItems, value, slot)) SetAttribute(node, name, StepXML::StateWord(value != 0));
}

// Unlike the boolean form, a stored 0 is treated as no code, and the attribute is left out.
void XMLScriptStep::SetQuadCharAttribFromStepNumericData(TF_XML_Result* node, Word name, int16_t slot) {
    uint32_t value = 0;
    if (mStep.GetNumericData(*mItems, value, slot) && value != 0) {
        XMLScriptUtils::SetAttribAsQuad(mResults, node, name, QuadChar(value));
    }
}

}  // namespace Zelto
