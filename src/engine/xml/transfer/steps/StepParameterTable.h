#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "datacore/calc/DBDataType.h"

namespace Zelto {

/// The kinds of step parameter that the dispatchers call, one pair of serialiser operations each.
enum class StepParameterKind : uint8_t {
    // Both forms
    kPerformScript,
    kScriptParameter,
    kWebScriptParameter,
    kLayoutReference,
    kTransitionAnimation,
    kBoolean,  ///< `mask` and `label`
    kField,
    kTarget,       ///< An empty field specification at slot `index`, read into field specification 0.
    kOwnTarget,    ///< The step's own field or variable: slot 32 for a variable, else 0.
    kCalculation,  ///< `index`, `type` and `name`
    kText,         ///< `name`, `index`, and `flag` to localise it
    kFileNames,    ///< list `index`
    kList,
    kRestore,
    kSort,
    kPageSetup,  ///< `flag` chooses the step's own page format
    kPrint,
    kInsertFileOptions,
    kGoToRecord,
    kGoToPortalRow,
    kGoToObject,
    kSetVariable,
    kSendMail,
    kGoToRelatedRecord,
    kURL,
    kSetSelection,
    kWindowOptions,
    kNewWindow,  ///< One "WindowReference": header, window options and footer.
    kPersistentData,

    // The newer form only
    kSaveAsXMLOptions,
    kFindRequests,
    kDataSourceReference,  ///< `flag` is passed to the writer
    kDataSource,
    kImportFields,
    kExportFieldOrder,
    kSendEvent,
    kPauseOptions,
    kDDETopic,
    kSpeakOptions,
    kAppleScriptOptions,
    kCustomDialog,
    kComment,
    kReplaceFieldContents,
    kSQLQuery,
    kFindReplace,
    kAddAccount,
    kResetAccountSwitch,
    kEnableAccountSwitch,
    kMenuSet,
    kSpreadsheetOptions,
    kRecordsAsPDF,
    kWebViewerAction,
    kScriptPicker,  ///< repetition calculation `index`
    kListOrSpecify,
    kMediaPlay,
    kMediaOptions,
    kRegionMonitor,
    kPlugInOptions,
    kLocalNotification,
    kFileEncoding,
    kNFCReader,
    kModelConfiguration,
    kCallbackScriptState,
    kCallbackScript,
    kCallbackScriptParameter,
    kModelAccount,
    kFineTuning,
    kModelRequest,
    kEmbedding,
    kBulkEmbedding,
    kCallLog,
    kSemanticSearch,
    kRetrievalSpace,
    kModelRequestWithTools,
    kFindFromModel,
    kModelTraining,
    kJSONLines,
    kPromptTemplate,
    kRetrievalAccount,
    kRecordList,
    kScriptValidation,
    kCreatePDFFile,
    kAppendPDFFile,
    kClosePDFFile,
    kOpenPDFFile,
};

/// When a dispatcher calls an entry.
enum class StepParameterUse : uint8_t {
    kAlways,
    kReadOnly,         ///< Read, never written.
    kWrittenWhenFlag,  ///< Written only when the step's flags have a bit of `condition`; always read.
};

/// One parameter of a step in a dispatch table.
struct StepParameterEntry {
    StepParameterKind kind;
    uint32_t mask = 0;
    int64_t label = 0;
    int16_t index = 0;
    DBDataType type = DBDataType::kNone;
    std::u16string_view name;
    bool flag = false;
    StepParameterUse use = StepParameterUse::kAlways;
    uint32_t condition = 0;
};

namespace StepParameters {

// Each entry starts from the defaults and sets its own fields by name, so that no field is left to a short list of
// initializers.
constexpr StepParameterEntry Kind(StepParameterKind kind) {
    StepParameterEntry entry{};
    entry.kind = kind;
    return entry;
}
constexpr StepParameterEntry Indexed(StepParameterKind kind, int16_t index) {
    StepParameterEntry entry = Kind(kind);
    entry.index = index;
    return entry;
}
constexpr StepParameterEntry Flagged(StepParameterKind kind, bool flag) {
    StepParameterEntry entry = Kind(kind);
    entry.flag = flag;
    return entry;
}
constexpr StepParameterEntry Switch(uint32_t mask, int64_t label) {
    StepParameterEntry entry = Kind(StepParameterKind::kBoolean);
    entry.mask = mask;
    entry.label = label;
    return entry;
}
constexpr StepParameterEntry Calculation(int16_t index, std::u16string_view name, DBDataType type) {
    StepParameterEntry entry = Indexed(StepParameterKind::kCalculation, index);
    entry.type = type;
    entry.name = name;
    return entry;
}
constexpr StepParameterEntry TextItem(std::u16string_view name, int16_t index, bool localize) {
    StepParameterEntry entry = Indexed(StepParameterKind::kText, index);
    entry.name = name;
    entry.flag = localize;
    return entry;
}
constexpr StepParameterEntry FileNames(int16_t list) { return Indexed(StepParameterKind::kFileNames, list); }
constexpr StepParameterEntry Target(int16_t slot) { return Indexed(StepParameterKind::kTarget, slot); }
constexpr StepParameterEntry PageSetup(bool useStepFormat) {
    return Flagged(StepParameterKind::kPageSetup, useStepFormat);
}
constexpr StepParameterEntry DataSourceReference(bool placeholder) {
    return Flagged(StepParameterKind::kDataSourceReference, placeholder);
}
constexpr StepParameterEntry ScriptPicker(int16_t repetitionIndex) {
    return Indexed(StepParameterKind::kScriptPicker, repetitionIndex);
}
constexpr StepParameterEntry ReadOnly(StepParameterEntry entry) {
    entry.use = StepParameterUse::kReadOnly;
    return entry;
}
constexpr StepParameterEntry WrittenWhenFlag(StepParameterEntry entry, uint32_t condition) {
    entry.use = StepParameterUse::kWrittenWhenFlag;
    entry.condition = condition;
    return entry;
}

}  // namespace StepParameters

/// The parameters of one step id, in document order.
struct StepParameterRow {
    int16_t stepId;
    std::span<const StepParameterEntry> entries;
};

/// The row of the classic dispatcher for that id (its absolute value), or an empty span.
std::span<const StepParameterEntry> GetClassicStepParameters(int16_t stepId);
/// The row of the newer dispatcher, or null when the newer dispatcher leaves the id to the classic one.
const StepParameterRow* FindNewerStepParameters(int16_t stepId);
/// Whether the older form, that of copy documents, leaves out parameters of the step that the newer form carries. The
/// older form keeps every step's switches, in its options word, and the parameters of the classic dispatcher's steps;
/// of the steps that only the newer dispatcher lists it keeps nothing more.
bool OlderFormLeavesOutParameters(int16_t stepId);

}  // namespace Zelto
