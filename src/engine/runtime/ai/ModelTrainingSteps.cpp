// Configure Machine Learning Model: forests of regression trees trained on the embeddings of a found set.

#include <nlohmann/json.hpp>

#include <locale.h>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <random>

#include "basekit/io/FileStream.h"
#include "basekit/locale/ClassicCLocale.h"
#include "basekit/process/ApplicationInfo.h"
#include "basekit/process/Debug.h"
#include "basekit/thread/Task.h"
#include "basekit/thread/Thread.h"
#include "datacore/calc/DBData.h"
#include "datacore/llm/RandomForest.h"
#include "datacore/llm/TFLLMKit.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/sets/DBResultSet.h"
#include "datacore/schema/DBField.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/runtime/ai/AIStepOptions.h"
#include "engine/runtime/ai/ScriptStepDispatchQueues.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {
namespace {

using json = nlohmann::json;
using TFLLM::TFLLMKit;
namespace Slot = StepSlot::LLMTrain;
namespace Flag = StepFlag::LLMTrain;

constexpr int kTreeProgressMessage = 190;
constexpr int kRecordProgressMessage = 191;
constexpr uint32_t kPauseAfterTree = 200;
// One above the largest accepted number of features: 1535 is taken, 1536 is passed over and the
// default stays.
constexpr int64_t kFeatureLimit = 1536;

// Each value but numTrees goes both to the forest and to its trees. The defaults stand when the
// step has no parameters or their text is not a JSON object.
struct TrainingOptions {
    int32_t numTrees = 10;
    int32_t maxDepth = 10;
    int32_t minSamplesSplit = 2;
    int32_t numFeatures = -1;
    int32_t maxFeatures = 1;
};

/// Each option that is an integer within its range replaces its default; anything else is passed over.
TrainingOptions ReadTrainingOptions(const unistring& text) {
    TrainingOptions options;
    // With exceptions off, damaged text gives a discarded value, which is not an object, so it
    // ends in the defaults and not in an error.
    const json object = json::parse(text.ToUTF8(), nullptr, false);
    if (!object.is_object()) return options;
    const auto take = [&](const char* key, int64_t low, int64_t high, int32_t& option) {
        const auto member = object.find(key);
        if (member == object.end() || !member->is_number_integer()) return;
        // Compared as unsigned before the signed read, so that a number beyond INT64_MAX is judged
        // at its real size: 18446744073709551615 is dropped here and never read as -1.
        if (member->is_number_unsigned() && member->get<uint64_t>() > static_cast<uint64_t>(high)) return;
        const int64_t value = member->get<int64_t>();
        if (value >= low && value <= high) option = static_cast<int32_t>(value);
    };
    using namespace AIStepOptions;
    take(sNUM_TREES, 1, INT32_MAX, options.numTrees);
    take(sMAX_DEPTH, 1, INT32_MAX, options.maxDepth);
    take(sMIN_SAMPLES_SPLIT, 1, INT32_MAX, options.minSamplesSplit);
    take(sNUM_FEATURES, 1, kFeatureLimit - 1, options.numFeatures);
    take(sMAX_FEATURES, 1, 2, options.maxFeatures);
    return options;
}

/// A label: the number at the start of the text once its brackets are gone. False when there is none, or it is
/// beyond the range of a double.
bool ParseLabel(unistring text, double& label) {
    // Brackets go wherever they stand, so "[4.5]" and "[4.5,7]" both give 4.5: strtod stops at the
    // comma.
    text.ReplaceAll(u"[", u"");
    text.ReplaceAll(u"]", u"");
    const std::string bytes = text.ToUTF8();
    // The classic locale's strtod, since the process's C locale is the host's and may want a comma.
    char* end = nullptr;
    // strtod does not reset errno on success, so an ERANGE left by an earlier call would be taken
    // for this one's.
    errno = 0;
    label = strtod_l(bytes.c_str(), &end, ScopedClassicCLocale::Get());
    if (end == bytes.c_str()) return false;
    // ERANGE is also reported for a number too close to zero, and that one is kept: "1e-999" is a
    // label, while "1e999" becomes infinite and fails.
    return !(errno == ERANGE && std::isinf(label));
}

/// One seed from the system's random source.
uint32_t RandomSeed() {
    uint32_t seed = 0;
    FileIStream source("/dev/urandom", std::ios::binary);
    // When the device cannot be read in full, the seed comes from std::random_device instead.
    if (!source.read(reinterpret_cast<char*>(&seed), sizeof seed)) seed = std::random_device()();
    return seed;
}

}  // namespace

// A step without an action falls back to training. Train and Load put a forest into a file's
// models under a name; Save and Unload look it up by that name, so they fail until one of the
// other two has run.
DBError ScriptRuntimeBase::DoLLMTrain(TFWindowModel& window) {
    switch (mStep->GetListValueOr(GetStepList(), Slot::kAction, StepChoice::TrainAction::kTrain)) {
        case StepChoice::TrainAction::kTrain: return DoLLMTrainModel(window);
        case StepChoice::TrainAction::kSave: return DoLLMTrainSaveModel(window);
        case StepChoice::TrainAction::kLoad: return DoLLMTrainLoadModel(window);
        case StepChoice::TrainAction::kUnload: return DoLLMTrainUnloadModel(window);
        default: return Error::kCommandInvalid;
    }
}

// Works in two passes: it reads the found set into rows and targets, then fits one tree at a time,
// each on its own random sample. The forest is filed under its name only after the last tree, so a
// cancelled training leaves the file's models as they were.
DBError ScriptRuntimeBase::DoLLMTrainModel(TFWindowModel& window) {
    Debug::Print(Debug::kModelProgress) << "LLM train model";
    const int windowId = static_cast<int>(window.GetWindowID());
    const unistring name = SolveText(Slot::kModelName);
    if (name.empty()) return Error::kFieldMissing;
    if (mStep->GetListValueOr(GetStepList(), Slot::kAlgorithm, StepChoice::TrainAlgorithm::kRandomForest) !=
        StepChoice::TrainAlgorithm::kRandomForest) {
        return Error::kAIAlgorithmUnsupported;
    }
    // The fields are checked against the script's file, while the records come from, and the model
    // goes to, the file of the window that GetWindow returns.
    TFFileUser* scriptFile = GetFileUser();
    const DBFieldSpec vectors = mStep->GetFieldSpec(GetStepList(), Slot::kVectorField);
    const DBFieldSpec labels = mStep->GetFieldSpec(GetStepList(), Slot::kTargetField);
    if (!scriptFile || !DBField(*scriptFile, vectors).Exists() || !DBField(*scriptFile, labels).Exists()) {
        return Error::kFieldMissing;
    }
    TFWindowModel* current = GetWindow(true);
    if (!current || !current->GetFoundSet()) return Error::kWindowMissing;
    TFFileUser& file = current->GetFileUser();

    // The training data: a row and a label for each usable record. A record that is left out is no error.
    const bool skip = mStep->Has(Flag::kSkipEmptyRecords);
    DBError result;
    TrainingRows rows;
    std::vector<double> targets;
    {
        DBRecordCursor cursor(current->GetFoundSet());
        Task progress(kRecordProgressMessage, Task::kCancellable, 0, current->GetFoundSet()->GetRowCount());
        progress.Begin();
        DBData vectorValue;
        DBData labelValue;
        for (bool more = cursor.Get(1); more; more = cursor.GetNext()) {
            result = cursor.GetData(vectorValue, vectors);
            // Both reads are made even if the first fails. Neither error reaches the caller as it
            // is: below it is either replaced by kAITrainingDataInvalid or cleared.
            if (DBError read = cursor.GetData(labelValue, labels)) result = read;
            std::vector<double> row;
            double label = 0;
            // The order matters: the embedding is parsed only once both reads have worked, and the
            // label only once the embedding is good. A label that does not parse leaves `result`
            // empty, which is why the branch below has to set an error of its own.
            const bool usable = !result && !(result = TFLLMKit::GetEmbeddings(vectorValue, row)) &&
                                ParseLabel(labelValue.GetAsUnistring(), label);
            if (!usable) {
                if (!skip) {
                    result = Error::kAITrainingDataInvalid;
                    break;
                }
                // Without this, an error from a skipped last record would end the step at the
                // check after the loop.
                result = {};
            } else {
                // Pushed together, so that one index means the same record in both; the sampling
                // relies on it.
                rows.push_back(std::move(row));
                targets.push_back(label);
            }
            if (!progress.Step()) {
                result = Error::kUserCanceled;
                break;
            }
        }
        progress.End();
    }
    const TrainingOptions options =
        mStep->Has(Flag::kParameters) ? ReadTrainingOptions(SolveText(Slot::kParameters)) : TrainingOptions();
    if (result) return result;
    // Reached with no rows when the found set is empty or each record was skipped. The draw below
    // needs at least one row, since rows.size() - 1 would wrap around for none.
    if (rows.empty() || targets.empty()) return Error::kFieldMissing;

    std::unique_ptr<Task> progress;
    if (ApplicationInfo::GetApplicationType() != ApplicationType::kServer) {
        progress = std::make_unique<Task>(kTreeProgressMessage, Task::kCancellable, 0, options.numTrees);
        progress->Begin();
    }
    auto forest = std::make_shared<RandomForest>(options.numTrees, options.maxDepth, options.minSamplesSplit,
                                                 options.numFeatures, options.maxFeatures);
    ScriptStepDispatchQueueGroup& queue = ScriptStepDispatchQueueGroup::GetInstance();
    for (int32_t i = 0; i < options.numTrees; ++i) {
        auto tree = std::make_shared<DecisionTree>(options.maxDepth, options.minSamplesSplit, options.numFeatures,
                                                   options.maxFeatures);
        // A bootstrap sample: as many rows as there are, drawn with replacement; empty rows are never drawn.
        std::mt19937 random(RandomSeed());
        std::uniform_int_distribution<size_t> draw(0, rows.size() - 1);
        TrainingRows sampleRows;
        std::vector<double> sampleLabels;
        sampleRows.reserve(rows.size());
        sampleLabels.reserve(rows.size());
        for (size_t n = 0; n < rows.size(); ++n) {
            const size_t drawn = draw(random);
            // The draw is spent and not repeated, so the sample shrinks: ten draws of which two
            // hit empty rows give eight rows.
            if (rows[drawn].empty()) continue;
            sampleRows.push_back(rows[drawn]);
            sampleLabels.push_back(targets[drawn]);
        }
        // The task deletes itself in dispatchCallBack, so no pointer to it is kept here. It takes
        // over the sample but shares the tree, which the fit fills in place. The account, target
        // and cursor arguments get neutral values because the fit does not use them.
        queue.DispatchTaskAsync(new LLMTrainDispatchQueueObject(
            &file, windowId, {}, {}, false, TFLLM::LLMType::kOther, {}, DBFieldSpec(KUnknown, KUnknown, 1),
            DBRecordCursor(), tree, std::move(sampleRows), std::move(sampleLabels)));
        if (progress && !progress->Continue(i + 1)) {
            result = Error::kUserCanceled;
            break;
        }
        // The forest gets the tree while its fit may still be running, so the wait has to come
        // before the forest is used. Waiting inside the loop also means that the trees are fitted
        // one after another.
        forest->addTree(tree);
        queue.WaitAll();
        Thread::Sleep(kPauseAfterTree);
    }
    if (!result) file.InsertLLMTrainModel(name, forest);
    if (progress) progress->End();
    // Has to follow the insert, because saving solves the model name again and looks the forest up
    // in the file. An error from saving becomes the step's, but the trained model stays filed.
    if (mStep->Has(StepFlag::kField) && result != Error::kUserCanceled) result = DoLLMTrainSaveModel(window);
    return result;
}

// Runs as the Save action and at the end of training. A variable or a container field gets the
// converted trees; a field of another type gets only the model's name as text.
DBError ScriptRuntimeBase::DoLLMTrainSaveModel(TFWindowModel& window) {
    TFWindowModel* current = GetWindow(true);
    if (!current) return Error::kWindowMissing;
    TFFileUser& file = current->GetFileUser();
    const auto windowId = window.GetWindowID();
    const unistring name = SolveText(Slot::kModelName);
    std::shared_ptr<RandomForest> forest;
    if (!file.FindLLMTrainModel(name, forest)) return Error::kAIModelMissing;
    Debug::Print(Debug::kModelProgress) << "Found the Model: " << name.ToUTF8();
    const ModelRows rows = forest->SaveTrees();

    if (!mStep->Has(StepFlag::kField)) return Error::kFieldMissing;
    DBFieldSpec target(KUnknown, KUnknown, 1);
    if (DBError error = SolveFieldSpec(target, &window.GetCursor())) return error;
    // A target that solves but names no field is no error: nothing is written and the step
    // succeeds.
    if (target.GetFieldKey() == KUnknown) return {};
    const bool isVariable = ScriptStep::IsVariable(target);
    if (!isVariable && (target.GetRepetition() < 1 || !DBField(file, target).Exists())) return Error::kFieldMissing;
    // The step's window is looked up by ID in the current window's file, and the value is set
    // through the runtime of the window found, which need not be this one.
    TFWindowModel* owner = file.GetWindowByID(windowId);
    if (!owner) return Error::kWindowMissing;
    ScriptRuntimeBase& runtime = owner->GetScriptRuntime();

    DBData value;
    if (isVariable) {
        if (!runtime.GetCurrentStackFrame()) return {};
        TFLLMKit::ConvertRegressionToBinary(rows, value, {});
        return runtime.SetVariable(GetActiveVariableName(ScriptStep::kTargetVariableSlot), target.GetRepetition(),
                                   value, true);
    }
    if (DBField(file, target).GetDataType() == DBDataType::kContainer) {
        TFLLMKit::ConvertRegressionToBinary(rows, value, {});
    } else {
        value.SetAsText(name, file);
    }
    return runtime.InternalSetField(*owner, target, value, true);
}

// Rebuilds a forest from what saving wrote: a variable's value is split as text, a field's goes
// through GetBinaryRegression, and both end as rows for LoadTrees. The file's models change only
// after the reading has worked.
DBError ScriptRuntimeBase::DoLLMTrainLoadModel(TFWindowModel& window) {
    TFWindowModel* current = GetWindow(true);
    if (!current) return Error::kWindowMissing;
    TFFileUser& file = current->GetFileUser();
    const unistring name = SolveText(Slot::kModelName);
    DBError result = Error::kCommandInvalid;
    ModelRows rows;
    bool fromVariable = false;
    DBFieldSpec target(KUnknown, KUnknown, 1);
    if (mStep->Has(StepFlag::kField)) {
        result = SolveFieldSpec(target, &window.GetCursor());
        if (!result && ScriptStep::IsVariable(target)) {
            DBData value;
            result = GetVariable(GetActiveVariableName(ScriptStep::kTargetVariableSlot), target.GetRepetition(), value);
            if (!result) {
                rows = TFLLMKit::SplitRegressionText(value.GetAsUnistring().ToUTF8());
                fromVariable = true;
            }
        }
    }
    if (!fromVariable) {
        DBData value;
        result = window.GetActive().GetCursor(target.GetTableKey()).GetData(value, target);
        if (!result && TFLLMKit::GetBinaryRegression(value, rows)) result = Error::kDataMissing;
    }
    if (result) return result;
    auto forest = std::make_shared<RandomForest>();
    forest->LoadTrees(rows);
    file.InsertLLMTrainModel(name, std::move(forest));
    return {};
}

// Models are kept per file, so the name is sought in the current window's file alone; a name that
// is not there is an error.
DBError ScriptRuntimeBase::DoLLMTrainUnloadModel(TFWindowModel& /*window*/) {
    TFWindowModel* current = GetWindow(true);
    if (!current) return Error::kWindowMissing;
    const unistring name = SolveText(Slot::kModelName);
    return current->GetFileUser().RemoveLLMTrainModel(name) ? DBError() : DBError(Error::kAIModelMissing);
}

LLMTrainDispatchQueueObject::LLMTrainDispatchQueueObject(TFFileUser* file, int windowId, unistring key,
                                                         unistring endpoint, bool verify, TFLLM::LLMType type,
                                                         unistring variableName, DBFieldSpec field,
                                                         DBRecordCursor cursor, std::shared_ptr<DecisionTree> tree,
                                                         TrainingRows rows, std::vector<double> labels)
    : LLMScriptStepDispatchQueueObject(file, windowId, std::move(variableName), std::move(field), std::move(cursor),
                                       std::move(key), std::move(endpoint), verify, type),
      tree(std::move(tree)),
      rows(std::move(rows)),
      labels(std::move(labels)) {}

// The object has to come from new, and nothing may touch it after this call, since it deletes
// itself even when there was nothing to fit.
void LLMTrainDispatchQueueObject::dispatchCallBack() {
    DoLLMTrainAsync();
    delete this;
}

void LLMTrainDispatchQueueObject::DoLLMTrainAsync() {
    if (!file || !tree) return;
    const TrainingRows sampleRows = rows;
    const std::vector<double> sampleLabels = labels;
    tree->fit(sampleRows, sampleLabels);
}

}  // namespace Zelto
