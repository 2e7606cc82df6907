#pragma once

#include <cstdint>

#include "engine/script/StepFlags.h"

/// The flag bits whose meaning depends on the step, in one namespace for each step or family of steps. Most say that
/// an optional parameter of that name is in use. Steps that keep no text, layout or path reuse those bits.
namespace Zelto::StepFlag {

/// Also on the server, with or without a callback.
namespace PerformScript {
inline constexpr uint32_t kDontWaitForCompletion = 0x100;
inline constexpr uint32_t kCallbackScript = 0x100;
inline constexpr uint32_t kCallbackParameter = 0x200;
inline constexpr uint32_t kCallbackFile = 0x400;
inline constexpr uint32_t kByName = 0x800;
inline constexpr uint32_t kCallbackByName = 0x1000;
inline constexpr uint32_t kCallbackNameCalculation = 0x2000;
inline constexpr uint32_t kNameCalculation = 0x2000000;
}  // namespace PerformScript

namespace SaveAsXML {
inline constexpr uint32_t kIncludeDetails = 0x100;
inline constexpr uint32_t kOutputEntireBinaryData = 0x200;
inline constexpr uint32_t kSpecifyJSONOptions = 0x8000;
}  // namespace SaveAsXML

namespace ApplySchemaXML {
inline constexpr uint32_t kLayouts = 0x100;
inline constexpr uint32_t kRecords = 0x200;
inline constexpr uint32_t kWindowName = 0x800;
}  // namespace ApplySchemaXML

namespace ToggleStatusArea {
inline constexpr uint32_t kIncludeEditRecordToolbar = 0x100;
}  // namespace ToggleStatusArea

namespace OpenFile {
inline constexpr uint32_t kHidden = 0x100;
}  // namespace OpenFile

namespace Paste {
inline constexpr uint32_t kNoStyle = 0x200;
}  // namespace Paste

/// Steps that open a block, and comments.
namespace Block {
inline constexpr uint32_t kCollapsed = 0x2000000;
}  // namespace Block

namespace Loop {
inline constexpr uint32_t kFlushType = 0x100;
}  // namespace Loop

/// Also Go to Record List, for the new window.
namespace GoToRelatedRecord {
inline constexpr uint32_t kUseExternalLayouts = 0x100;
inline constexpr uint32_t kMatchAllRecords = 0x200;
inline constexpr uint32_t kShowInNewWindow = 0x20000;
inline constexpr uint32_t kShowOnlyRelated = 0x2000000;
}  // namespace GoToRelatedRecord

/// Commit Record and Open Transaction.
namespace Commit {
inline constexpr uint32_t kSkipValidation = 0x100;
inline constexpr uint32_t kESSForceCommit = 0x200;
inline constexpr uint32_t kSkipAutoEntry = 0x1000;
}  // namespace Commit

namespace RefreshWindow {
inline constexpr uint32_t kFlushJoins = 0x100;
inline constexpr uint32_t kFlushSQLData = 0x200;
}  // namespace RefreshWindow

namespace SaveAsAddonPackage {
inline constexpr uint32_t kReplaceUUIDs = 0x40000;
}  // namespace SaveAsAddonPackage

namespace OpenURL {
inline constexpr uint32_t kInExternalBrowser = 0x100;
}  // namespace OpenURL

namespace ConstrainFoundSet {
inline constexpr uint32_t kWithoutIndexes = 0x100;
}  // namespace ConstrainFoundSet

namespace InsertFile {
inline constexpr uint32_t kDialogOptions = 0x200;
}  // namespace InsertFile

namespace AddAccount {
inline constexpr uint32_t kOptions = 0x200;
}  // namespace AddAccount

namespace ConvertFile {
inline constexpr uint32_t kDontOpenFile = 0x100;
inline constexpr uint32_t kSkipIndexes = 0x200;
}  // namespace ConvertFile

namespace InstallMenuSet {
inline constexpr uint32_t kUseAsFileDefault = 0x200;
}  // namespace InstallMenuSet

namespace SaveRecordsAsPDF {
inline constexpr uint32_t kAppendToExisting = 0x100;
}  // namespace SaveRecordsAsPDF

namespace SetFieldByName {
inline constexpr uint32_t kTargetName = 0x8000000;
}  // namespace SetFieldByName

/// Also Trigger Connection and Execute URL.
namespace InsertFromURL {
inline constexpr uint32_t kDontEncodeURL = 0x100;
}  // namespace InsertFromURL

namespace AVPlayer {
inline constexpr uint32_t kHideControls = 0x4;
inline constexpr uint32_t kDisableInteraction = 0x8;
inline constexpr uint32_t kDisableExternalControls = 0x10;
inline constexpr uint32_t kPauseInBackground = 0x20;
inline constexpr uint32_t kPresentation = 0x40;
inline constexpr uint32_t kSequence = 0x100;
inline constexpr uint32_t kPosition = 0x200;
inline constexpr uint32_t kStartOffset = 0x400;
inline constexpr uint32_t kEndOffset = 0x800;
inline constexpr uint32_t kZoom = 0x40000;
inline constexpr uint32_t kVolume = 0x8000000;
}  // namespace AVPlayer

namespace GetFolderPath {
inline constexpr uint32_t kAllowFolderCreation = 0x100;
}  // namespace GetFolderPath

namespace RegionMonitor {
inline constexpr uint32_t kName = 0x4;
inline constexpr uint32_t kLatitude = 0x8;
inline constexpr uint32_t kRadius = 0x20;
inline constexpr uint32_t kBeaconUUID = 0x100;
inline constexpr uint32_t kBeaconMajor = 0x200;
inline constexpr uint32_t kBeaconMinor = 0x400;
inline constexpr uint32_t kLongitude = 0x800;
}  // namespace RegionMonitor

/// The flag of parameter n is kFirstParameter shifted left by n.
namespace PlugIn {
inline constexpr uint32_t kHasTarget = 0x100;
inline constexpr uint32_t kDefaultsApplied = 0x200;
inline constexpr uint32_t kFirstParameter = 0x8000;
}  // namespace PlugIn

namespace LocalNotification {
inline constexpr uint32_t kName = 0x4;
inline constexpr uint32_t kDelay = 0x8;
inline constexpr uint32_t kTitle = 0x20;
inline constexpr uint32_t kBody = 0x100;
inline constexpr uint32_t kButton1Label = 0x200;
inline constexpr uint32_t kButton1Foreground = 0x400;
inline constexpr uint32_t kButton2Label = 0x800;
inline constexpr uint32_t kButton2Foreground = 0x40000;
inline constexpr uint32_t kButton3Label = 0x8000000;
inline constexpr uint32_t kButton3Foreground = 0x20000000;
inline constexpr uint32_t kShowInForeground = 0x40000000;
}  // namespace LocalNotification

namespace DataFile {
inline constexpr uint32_t kAppendLineFeed = 0x200;
inline constexpr uint32_t kAmount = 0x8000;
}  // namespace DataFile

namespace SetErrorLogging {
inline constexpr uint32_t kOn = 0x100;
}  // namespace SetErrorLogging

namespace NFCReading {
inline constexpr uint32_t kTimeout = 0x4;
inline constexpr uint32_t kReadMultiple = 0x20;
inline constexpr uint32_t kJSONOutput = 0x400;
}  // namespace NFCReading

namespace AbortTransaction {
inline constexpr uint32_t kCondition = 0x100;
inline constexpr uint32_t kErrorCode = 0x200;
}  // namespace AbortTransaction

namespace FineTuneLLM {
inline constexpr uint32_t kTable = 0x100;
inline constexpr uint32_t kTrainingField = 0x200;
inline constexpr uint32_t kParameters = 0x400;
inline constexpr uint32_t kFromFile = 0x800;
}  // namespace FineTuneLLM

namespace LLMRequest {
inline constexpr uint32_t kParameters = 0x100;
inline constexpr uint32_t kTableList = 0x200;
inline constexpr uint32_t kReserved = 0x400;
inline constexpr uint32_t kOptionsByName = 0x800;
inline constexpr uint32_t kStream = 0x1000;
inline constexpr uint32_t kTemplate = 0x2000;
inline constexpr uint32_t kWebViewerCallback = 0x2000000;
}  // namespace LLMRequest

namespace LLMEmbedding {
inline constexpr uint32_t kParameters = 0x100;
}  // namespace LLMEmbedding

/// Embeddings and image captions across a found set.
namespace LLMFoundSet {
inline constexpr uint32_t kSourceField = 0x200;
inline constexpr uint32_t kOverwrite = 0x400;
inline constexpr uint32_t kParameters = 0x800;
inline constexpr uint32_t kContinueOnError = 0x1000;
inline constexpr uint32_t kShowSummary = 0x2000;
}  // namespace LLMFoundSet

namespace LLMDebugLog {
inline constexpr uint32_t kFileName = 0x100;
inline constexpr uint32_t kVerbose = 0x200;
inline constexpr uint32_t kTruncateMessages = 0x400;
}  // namespace LLMDebugLog

namespace LLMSemanticSearch {
inline constexpr uint32_t kRecords = 0x8;
inline constexpr uint32_t kSource = 0x10;
inline constexpr uint32_t kCount = 0x100;
inline constexpr uint32_t kResultTarget = 0x200;
inline constexpr uint32_t kThreshold = 0x400;
inline constexpr uint32_t kParameters = 0x800;
}  // namespace LLMSemanticSearch

namespace RAGSpace {
inline constexpr uint32_t kResponseTarget = 0x200;
inline constexpr uint32_t kParameters = 0x400;
inline constexpr uint32_t kStream = 0x1000;
inline constexpr uint32_t kTemplate = 0x2000;
inline constexpr uint32_t kDetectVertical = 0x8000;
inline constexpr uint32_t kTokensPerTextChunk = 0x40000;
}  // namespace RAGSpace

namespace LLMRequestWithTools {
inline constexpr uint32_t kParameters = 0x100;
inline constexpr uint32_t kInstructions = 0x200;
inline constexpr uint32_t kMessages = 0x400;
inline constexpr uint32_t kTemperature = 0x800;
inline constexpr uint32_t kToolDefinitions = 0x1000;
inline constexpr uint32_t kToolCallTarget = 0x2000;
inline constexpr uint32_t kStream = 0x8000;
inline constexpr uint32_t kAgenticMode = 0x20000;
inline constexpr uint32_t kSlidingWindow = 0x40000;
inline constexpr uint32_t kWebViewerCallback = 0x2000000;
}  // namespace LLMRequestWithTools

namespace LLMCreateFind {
inline constexpr uint32_t kParameters = 0x100;
inline constexpr uint32_t kTemplate = 0x200;
}  // namespace LLMCreateFind

namespace LLMTrain {
inline constexpr uint32_t kVectorField = 0x100;
inline constexpr uint32_t kTargetField = 0x400;
inline constexpr uint32_t kParameters = 0x800;
inline constexpr uint32_t kSkipEmptyRecords = 0x1000;
}  // namespace LLMTrain

namespace SaveRecordsAsJSONL {
inline constexpr uint32_t kTable = 0x100;
inline constexpr uint32_t kFineTuneFormat = 0x1000;
}  // namespace SaveRecordsAsJSONL

namespace LLMTemplate {
inline constexpr uint32_t kNaturalLanguagePrompt = 0x100;
inline constexpr uint32_t kQueryPrompt = 0x200;
inline constexpr uint32_t kFindPrompt = 0x400;
inline constexpr uint32_t kRAGPrompt = 0x800;
}  // namespace LLMTemplate

namespace SetPersistentData {
inline constexpr uint32_t kDelete = 0x100;
}  // namespace SetPersistentData

namespace ValidateScript {
inline constexpr uint32_t kScripts = 0x100;
}  // namespace ValidateScript

/// Printing, opening and appending a PDF.
namespace PDFFile {
inline constexpr uint32_t kPassword = 0x100;
inline constexpr uint32_t kUsePrintOptionsFrom = 0x200;
inline constexpr uint32_t kSavePrintOptionsTo = 0x400;
/// Print PDF saves its print options to a file unless it has chosen otherwise.
inline constexpr uint32_t kSaveTypeFile = 0x20;
}  // namespace PDFFile

}  // namespace Zelto::StepFlag
