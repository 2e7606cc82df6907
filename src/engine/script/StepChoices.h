#pragma once

#include <cstdint>

/// The values of the one list choice that a step keeps in its external id.
namespace Zelto::StepChoice {

/// What a button's Perform Script, or a callback, does to the script that is running.
namespace RunningScript {
enum : int16_t { kContinue = 0, kHalt = 1, kExit = 2, kResume = 3, kPause = 4 };
}

/// The destination of the steps that show a layout; kOriginal is the current layout for all but Go to Layout.
namespace Layout {
enum : int16_t { kOriginal = 1, kNameByCalculation = 3, kNumberByCalculation = 4, kSelected = 5 };
}

/// Go to Record and Go to Portal Row. Only menu commands use kByNumber.
namespace Record {
enum : int16_t { kFirst = 1, kLast = 2, kPrevious = 3, kNext = 4, kByCalculation = 5, kByNumber = 6 };
}

/// The steps that toggle a bar, the ruler or the touch keyboard.
namespace ShowHide {
enum : int16_t { kShow = 1, kHide = 2, kToggle = 3 };
}

namespace View {
enum : int16_t { kForm = 1, kList = 2, kTable = 3, kCycle = 4 };
}

/// Adjust Window.
namespace WindowState {
enum : int16_t { kResizeToFit = 1, kMaximize = 2, kMinimize = 3, kRestore = 4, kHide = 5 };
}

/// Import Records and Convert File.
namespace DataSource {
enum : int16_t { kFile = 1, kFolder = 2, kXML = 4, kODBC = 5 };
}

namespace SaveACopy {
enum : int16_t { kCopy = 1, kCompacted = 2, kClone = 3, kSelfContained = 4 };
}

namespace UndoRedo {
enum : int16_t { kUndo = 1, kRedo = 2, kToggle = 3 };
}

namespace Pause {
enum : int16_t { kIndefinitely = 0, kForDuration = 1 };
}

/// Kept as a list value, not in the external id.
namespace LoopFlush {
enum : int16_t { kAlways = 1, kMinimum = 2, kDefer = 3 };
}

namespace Scroll {
enum : int16_t { kHome = 1, kEnd = 2, kPageUp = 3, kPageDown = 4, kToSelection = 5 };
}

namespace MultiUser {
enum : int16_t { kOn = 1, kOnHidden = 2, kOff = 3 };
}

namespace Zoom {
enum : int16_t {
    k25Percent = 1,
    k50Percent = 2,
    k75Percent = 3,
    k100Percent = 4,
    k150Percent = 5,
    k200Percent = 6,
    k300Percent = 7,
    k400Percent = 8,
    kIn = 9,
    kOut = 10,
    kByCalculation = 11
};
}

/// Which window a window step acts on.
namespace Window {
enum : int16_t { kCurrent = 0, kByName = 1 };
}

namespace Arrangement {
enum : int16_t { kTileHorizontally = 1, kTileVertically = 2, kCascade = 3, kBringAllToFront = 4 };
}

/// Enable Account.
namespace Account {
enum : int16_t { kActivate = 0, kDeactivate = 1 };
}

namespace WebViewer {
enum : int16_t { kReset = 1, kReload = 2, kGoForward = 3, kGoBack = 4, kGoToURL = 5 };
}

/// What the steps that print or save records take.
namespace Records {
enum : int16_t {
    kBeingBrowsed = 1,
    kCurrent = 2,
    kBlankAsFormatted = 3,
    kBlankWithBoxes = 4,
    kBlankWithUnderlines = 5,
    kBlankWithPlaceholders = 6
};
}

/// Sort Records by Field.
namespace SortOrder {
enum : int16_t { kAscending = 1, kDescending = 2, kByValueList = 3 };
}

namespace FindMatching {
enum : int16_t { kReplace = 1, kConstrain = 2, kExtend = 3 };
}

/// Insert from Device.
namespace Device {
enum : int16_t {
    kMusicLibrary = 1,
    kPhotoLibrary = 2,
    kCamera = 3,
    kVideoCamera = 4,
    kMicrophone = 5,
    kBarcode = 6,
    kSignature = 7
};
}

namespace Playback {
enum : int16_t { kStopped = 0, kPaused = 1, kPlaying = 2 };
}

/// Reading and writing data files.
namespace Encoding {
enum : int16_t { kUTF16 = 1, kUTF8 = 2, kBytes = 3 };
}

namespace Dictionary {
enum : int16_t {
    kBrazilianPortuguese = 1,
    kPortuguese = 2,
    kDutch = 3,
    kGermanOldRules = 4,
    kSpanish = 5,
    kItalian = 6,
    kFrench = 7,
    kUSEnglishMedical = 8,
    kGermanNewRules = 9,
    kSwissGerman = 10,
    kUSEnglish = 11,
    kSwedish = 12,
    kUKEnglish = 13
};
}

/// The bits of Set Allowed Orientations.
namespace Orientation {
enum : int16_t { kPortrait = 1, kPortraitUpsideDown = 2, kLandscapeLeft = 4, kLandscapeRight = 8, kAll = 15 };
}

/// The source of Play Media.
namespace MediaSource {
enum : int16_t { kObject = 0, kField = 1, kURL = 2 };
}

namespace AppleScript {
enum : int16_t { kCalculated = 0, kNative = 1 };
}

namespace DDETopic {
enum : int16_t { kFile = 0, kCalculation = 1 };
}

/// Configure Model Account: the provider, whose texts follow one another; a custom endpoint stands apart.
namespace LLMProvider {
enum : int16_t { kOpenAI = 0, kAnthropic = 1, kCohere = 2, kAFM = 3, kGoogle = 4, kCustom = 20 };
}

// The choices from here on are kept as list values or numbers.

/// How Perform Script names its script.
namespace ScriptSelector {
enum : int16_t { kFromList = 0, kByName = 1 };
}

namespace Replacement {
enum : int16_t { kCurrentContents = 1, kSerialNumbers = 2, kCalculation = 3 };
}

namespace FindReplace {
enum : int16_t { kFindNext = 0, kReplaceAndFind = 1, kReplace = 2, kReplaceAll = 3 };
}

/// What Send Event sends.
namespace EventContent {
enum : int16_t { kFile = 0, kCalculation = 1, kText = 2 };
}

/// Where a PDF goes to or comes from. Only Save Records as PDF has kOpenDocument.
namespace PDFPlace {
enum : int16_t { kFile = 0, kTarget = 1, kOpenDocument = 2 };
}

namespace PrintPDFSource {
enum : int16_t { kFile = 1, kContainer = 2 };
}

namespace MediaPresentation {
enum : int16_t { kStartFullScreen = 0, kStartEmbedded = 1, kFullScreenOnly = 2, kAudioOnly = 3, kEmbeddedOnly = 4 };
}

namespace MediaZoom {
enum : int16_t { kFit = 0, kFill = 1, kStretch = 2, kFitOnly = 3, kFillOnly = 4, kStretchOnly = 5 };
}

namespace MediaSequence {
enum : int16_t { kNone = 0, kNext = 1, kPrevious = 2 };
}

namespace Region {
enum : int16_t { kBeacon = 0, kGeofence = 1, kClear = 2 };
}

namespace Notification {
enum : int16_t { kQueue = 0, kClear = 1 };
}

namespace NFC {
enum : int16_t { kRead = 0, kCancel = 1 };
}

namespace CoreML {
enum : int16_t { kUninstall = 0, kVision = 1, kGeneral = 2 };
}

namespace TemplateType {
enum : int16_t { kSQLQuery = 1, kFindRequest = 2, kRAGPrompt = 3 };
}

/// Query by Natural Language: where its options and its tables come from, and what it does.
namespace QueryOptions {
enum : int16_t { kFromList = 0, kByJSON = 1 };
}
namespace QueryTables {
enum : int16_t { kFromList = 0, kByName = 1, kDDL = 2 };
}
namespace QueryAction {
enum : int16_t { kQuery = 1, kDataOnly = 2, kEmail = 3, kGetSQL = 4, kGetFirstSQL = 5, kGetDDL = 6, kNone = 30 };
}

/// Find by Natural Language.
namespace FindAction {
enum : int16_t { kFoundSet = 1, kFoundSetAsJSON = 2, kRequestAsJSON = 30 };
}

/// Perform Semantic Search: its query, the records that it searches, and how it applies the threshold.
namespace SearchSource {
enum : int16_t { kText = 1, kVector = 2, kImage = 3 };
}
namespace SearchRecords {
enum : int16_t { kAll = 1, kFoundSet = 2 };
}
namespace SearchCondition {
enum : int16_t { kGreater = 1, kLess = 2, kEqual = 3, kGreaterOrEqual = 4, kLessOrEqual = 5 };
}

namespace RAGAction {
enum : int16_t { kAdd = 1, kRemove = 2, kPrompt = 3 };
}
namespace RAGSource {
enum : int16_t { kText = 1, kFile = 2, kFileAsync = 3, kContainer = 4, kContainerAsync = 5 };
}

namespace FineTuneSource {
enum : int16_t { kTable = 1, kFile = 2 };
}

namespace TrainAction {
enum : int16_t { kTrain = 0, kSave = 1, kLoad = 2, kUnload = 3 };
}
namespace TrainAlgorithm {
enum : int16_t { kRandomForest = 0 };
}

}  // namespace Zelto::StepChoice
