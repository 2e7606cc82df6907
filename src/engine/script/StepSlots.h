#pragma once

#include <cstdint>

/// The slots in which steps keep their calculations, texts, list values and numbers, in one namespace for each step or
/// family of steps. Those that all steps share are constants of ScriptStep; those of mail and PDF options belong to
/// TFMailOptions and PDFSettings.
namespace Zelto::StepSlot {

/// Where a step with just one calculation, text, path list or table occurrence keeps it.
inline constexpr int16_t kMain = 0;

// Control

/// Also on the server, with or without a callback.
namespace PerformScript {
enum : int16_t {
    kParameter = 0,
    kSelector = 1,
    kName = 2,
    kCallbackScript = 3,
    kCallbackParameter = 4,
    kCallbackFile = 5,
    kCallbackSelector = 6,
    kCallbackName = 7,
};
}

namespace InstallTimerScript {
enum : int16_t { kParameter = 0, kInterval = 1 };
}

namespace Loop {
enum : int16_t { kFlushType = 1 };
}

/// Set Variable and Get Folder Path.
namespace Variable {
enum : int16_t { kValue = 1, kDialogTitle = 3, kDefaultLocation = 4 };
}

namespace SetPersistentData {
enum : int16_t { kValue = 1, kInstanceID = 2 };
}

namespace AbortTransaction {
enum : int16_t { kCondition = 0, kErrorCode = 1, kErrorMessage = 2 };
}

// Navigation and windows

/// The steps that show a layout.
namespace Layout {
enum : int16_t { kCalculation = 5, kRecordList = 7 };
}

/// The steps that name a layout object.
namespace Object {
enum : int16_t { kName = 0, kRepetition = 1 };
}

/// Set Web Viewer names its object as the other object steps do.
namespace SetWebViewer {
enum : int16_t { kURL = 1 };
}

namespace Window {
enum : int16_t { kName = 0, kStyle = 0, kNewTitle = 1, kHeight = 1, kWidth = 2, kTop = 3, kLeft = 4 };
}

/// Its three buttons keep a calculated label each from kFirstButton, a label of older steps as a text each from
/// kFirstButtonLabel, and whether each commits the record as a number each from kFirstButtonCommits.
namespace CustomDialog {
inline constexpr int16_t kButtonCount = 3;
enum : int16_t {
    kTitle = 0,
    kMessage = 1,
    kFirstButtonLabel = 0,
    kFirstButtonCommits = 3,
    kFirstButton = 5,
    kFirstInputField = 0,
    kLastInputField = 2,
    kHeight = 8,
    kWidth = 9,
    kTop = 11,
    kLeft = 12,
};
}  // namespace CustomDialog

// Fields and records

namespace SetFieldByName {
enum : int16_t { kValue = 0, kTargetName = 1 };
}

namespace SetSelection {
enum : int16_t { kStart = 0, kEnd = 1 };
}

namespace FindReplace {
enum : int16_t { kOperation = 0, kFind = 0, kReplace = 1 };
}

namespace Replace {
enum : int16_t {
    kCalculation = 0,
    kKind = 1,
    kIncrement = 2,
    kStartValue = 3,
    kUpdateNextSerial = 4,
    kUseFieldSerialOptions = 5,
    kPerformAutoEnter = 6,
};
}

/// Also Execute URL.
namespace InsertFromURL {
enum : int16_t { kURL = 0, kCURLOptions = 1 };
}

/// The numbers say whether the field names head the columns and which records are saved; the calculations give the
/// worksheet's name and the workbook's title, subject and author.
namespace SaveRecordsAsExcel {
enum : int16_t { kUseFieldNames = 0, kRecords = 1 };
enum : int16_t { kWorksheet = 0, kTitle = 1, kSubject = 2, kAuthor = 3 };
}  // namespace SaveRecordsAsExcel

namespace SaveRecordsAsJSONL {
enum : int16_t { kSystemPrompt = 2, kUserPrompt = 3, kAssistantPrompt = 4 };
}

// Accounts and files

namespace Account {
enum : int16_t { kName = 0, kPassword = 1, kType = 2 };
}

namespace ChangePassword {
enum : int16_t { kOld = 0, kNew = 1 };
}

namespace SaveAsXML {
enum : int16_t { kWindowName = 0, kJSONOptions = 1 };
}

namespace ApplySchemaXML {
enum : int16_t { kSchema = 0, kWindowName = 1, kRecords = 2 };
}

namespace DataFile {
enum : int16_t { kFileID = 0, kAmount = 1, kPosition = 1 };
}

namespace PDFFile {
enum : int16_t { kPassword = 7, kSaveType = 11, kFileName = 12 };
}

namespace PrintPDF {
enum : int16_t { kPassword = 1, kUsePrintOptionsFrom = 2, kSavePrintOptionsTo = 3, kSource = 4 };
}

// Other applications and the web

/// The event's class, id and target type are four-character codes; the target's name is a text.
namespace SendEvent {
enum : int16_t {
    kApplication = 0,
    kCalculation = 0,
    kEventClass = 0,
    kTargetName = 0,
    kEventID = 1,
    kWaitForCompletion = 2,
    kContentKind = 3,
    kCopyResult = 4,
    kBringTargetToFront = 5,
    kTargetType = 6,
    kText = 7,
};
}

namespace DDE {
enum : int16_t { kService = 0, kTopic = 1, kCommands = 2 };
}

/// The voice is a four-character code of its maker, a number and a name.
namespace Speak {
enum : int16_t { kWaitForCompletion = 0, kVoiceName = 0, kVoiceCreator = 1, kVoiceID = 2 };
}

namespace PerformWebScript {
enum : int16_t { kObjectName = 0, kParameterCount = 0, kFunctionName = 1, kFirstParameter = 10 };
/// The last count whose slots exist.
inline constexpr int32_t kMaxParameters = INT16_MAX - kFirstParameter + 1;
}  // namespace PerformWebScript

namespace TriggerConnection {
enum : int16_t { kName = 0, kURL = 0, kRequestOptions = 1, kJSONData = 2, kAuthentication = 3 };
}

// Devices

/// Numbers, then the scanned field and the calculations of a recording and a signature.
namespace InsertFromDevice {
enum : int16_t {
    kCamera = 0,
    kResolution = 1,
    kStartImmediately = 2,
    kBarcodeSource = 3,
    kBarcodeTypes = 5,
    kPresentation = 6,
    kLightMode = 7,
    kScanField = 1,
    kMaxDuration = 0,
    kSignatureTitle = 1,
    kSignatureMessage = 2,
    kSignaturePrompt = 3,
};
}

namespace AVPlayer {
enum : int16_t {
    kPosition = 0,
    kStartOffset = 1,
    kEndOffset = 2,
    kObjectName = 3,
    kRepetition = 4,
    kURL = 5,
    kHideControls = 6,
    kDisableInteraction = 7,
    kDisableExternalControls = 8,
    kPauseInBackground = 9,
    kOldPresentation = 10,
    kSequence = 11,
    kZoom = 12,
    kVolume = 13,
    kPresentation = 14,
};
}

namespace RegionMonitor {
enum : int16_t {
    kName = 1,
    kLatitude = 2,
    kLongitude = 3,
    kRadius = 4,
    kBeaconUUID = 5,
    kBeaconMajor = 6,
    kBeaconMinor = 7,
    kAction = 8,
};
}

namespace LocalNotification {
enum : int16_t {
    kAction = 1,
    kName = 2,
    kDelay = 3,
    kTitle = 4,
    kBody = 5,
    kButton1Label = 6,
    kButton1Foreground = 7,
    kButton2Label = 8,
    kButton2Foreground = 9,
    kButton3Label = 10,
    kButton3Foreground = 11,
    kShowInForeground = 12,
};
}

namespace NFCReading {
enum : int16_t { kAction = 1, kTimeout = 2, kReadMultiple = 3, kJSONOutput = 4 };
}

namespace CoreML {
enum : int16_t { kName = 1, kOperation = 2 };
}

// Language models

/// What the steps that call a model share, among them the web viewer whose function they may call, and the count and
/// the first slot of that function's parameters.
namespace LLM {
enum : int16_t {
    kAccount = 1,
    kModel = 2,
    kWebViewerParameterCount = 19,
    kWebViewerName = 20,
    kWebViewerFunction = 21,
    kWebViewerFirstParameter = 30,
};
/// The last count of the web viewer function's parameters whose slots exist.
inline constexpr int32_t kMaxWebViewerParameters = INT16_MAX - kWebViewerFirstParameter + 1;
}  // namespace LLM

/// Also the account of a retrieval server.
namespace LLMAccount {
enum : int16_t { kName = 1, kEndpoint = 2, kAPIKey = 3 };
}

namespace LLMDebugLog {
enum : int16_t { kFileName = 1 };
}

namespace LLMTemplate {
enum : int16_t {
    kName = 1,
    kProvider = 2,
    kQueryPrompt = 3,
    kNaturalLanguagePrompt = 4,
    kRequestType = 5,
    kFindPrompt = 6,
    kRAGPrompt = 7,
};
}

namespace LLMRequest {
enum : int16_t {
    kParameters = 3,
    kPrompt = 4,
    kAction = 6,
    kSync = 7,
    kTablesSelector = 8,
    kTableList = 9,
    kTableNames = 11,
    kDDL = 13,
    kContextNumber = 14,
    kOptionsSelector = 15,
    kOptions = 16,
    kTemplate = 18,
};
}

namespace LLMRequestWithTools {
enum : int16_t {
    kPrompt = 3,
    kInstructions = 5,
    kMessages = 6,
    kMessagesVariable = 7,
    kSlidingWindowVariable = 8,
    kSlidingWindowCount = 9,
    kSlidingWindowRepetition = 11,
    kTemperature = 12,
    kToolDefinitions = 13,
    kToolCallTarget = 14,
    kToolCallVariable = 15,
    kParameters = 16,
    kIncludeToolCalls = 22,
};
}

namespace LLMCreateFind {
enum : int16_t { kPrompt = 3, kAction = 4, kParameters = 5, kTarget = 6, kTemplate = 7 };
}

namespace ValidateScript {
enum : int16_t { kScripts = 3, kInstruction = 4 };
}

/// Also Insert Image Caption.
namespace LLMEmbedding {
enum : int16_t { kInput = 3, kSync = 4, kParameters = 5 };
}

/// Embeddings and image captions across a found set.
namespace LLMFoundSet {
enum : int16_t { kSourceField = 3, kParameters = 4 };
}

namespace LLMSemanticSearch {
enum : int16_t {
    kText = 2,
    kCount = 3,
    kModel = 4,
    kThreshold = 5,
    kCondition = 6,
    kRecords = 7,
    kSource = 8,
    kVector = 9,
    kResultTarget = 10,
    kImage = 11,
    kParameters = 12,
};
}

namespace RAGSpace {
enum : int16_t {
    kSpaceID = 2,
    kDataSource = 3,
    kInputText = 4,
    kAction = 5,
    kPrompt = 6,
    kParameters = 7,
    kModel = 8,
    kAIAccount = 9,
    kTemplate = 11,
    kResponseTarget = 12,
    kResponseVariable = 13,
    kTokensPerTextChunk = 14,
};
}

namespace FineTuneLLM {
enum : int16_t { kTrainingField = 3, kParameters = 4, kSync = 5, kDataSource = 6 };
}

namespace LLMTrain {
enum : int16_t { kVectorField = 2, kModelName = 3, kParameters = 4, kAction = 7, kTargetField = 8, kAlgorithm = 9 };
}

}  // namespace Zelto::StepSlot
