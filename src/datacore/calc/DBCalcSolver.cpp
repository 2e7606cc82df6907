#include "datacore/calc/DBCalcSolver.h"

#include <pthread.h>

#include <algorithm>
#include <limits>

#include "basekit/core/ScopedSetter.h"
#include "datacore/calc/DBCalcArgs.h"
#include "datacore/calc/DBCalcSchema.h"
#include "datacore/calc/DBVarMap.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/cursor/DBCursor.h"
#include "datacore/schema/DBFieldSpec.h"

namespace Zelto {

namespace {

/// Evaluations that nest no deeper than this, as the fields that a sum runs over do, each get all their calls.
constexpr size_t kIndependentNesting = 4;
/// From this depth on a circle is likely, so evaluations count as calls.
constexpr size_t kCountedNesting = 32;
/// From this depth on, and at each depth twice the last, the fields being solved are looked over for one that is
/// solved again for the same record with the variables unchanged: a circle is found before it is twice as deep as it is
/// long.
constexpr size_t kFirstCircleCheck = 64;
/// The most text that the arguments of all running custom functions hold.
constexpr size_t kMaxHeldText = 5 * DBCalcSolver::kMaxTextLength;

/// The address below which the calling thread's stack has too little room for what a function may call.
uintptr_t FindStackFloor() {
    constexpr size_t kReserve = 512 * 1024;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
    void* lowest = nullptr;
    size_t size = 0;
    pthread_attr_getstack(&attributes, &lowest, &size);
    pthread_attr_destroy(&attributes);
    // What the thread reports as its stack includes its static thread-local storage, at the top, which a host's
    // libraries may make large; the room is what lies below the first formula's caller.
    const auto bottom = reinterpret_cast<uintptr_t>(lowest);
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    const size_t room = here > bottom ? std::min<size_t>(here - bottom, size) : 0;
    return bottom + std::min(kReserve, room / 2);
}

bool MeansNoValue(const Error& error) { return error == Error::kRecordMissing || error == Error::kRepetitionInvalid; }

/// A field's repetition being solved for one record, with the variables as they were then: one that is solved again
/// after a variable changed may end its own recursion, and is no circle.
struct SolvedField {
    const DBFileUser* file = nullptr;
    uint64_t table = 0;
    uint64_t field = 0;
    uint64_t record = 0;
    int16_t repetition = 0;
    uint64_t variables = 0;

    auto operator<=>(const SolvedField&) const = default;
};

/// The field that an evaluation solves for a record; none for one that solves no field, or for no record.
bool SolvedFieldOf(const DBExpressionEnv& env, SolvedField& solved) {
    const DBCursor* cursor = env.record ? env.record->AsCursor() : nullptr;
    if (!env.selfField || !cursor || !cursor->IsValidRowKey()) return false;
    solved = {env.file,
              env.selfField->GetTableKey().GetSerialKeyValue(),
              env.selfField->GetFieldKey().GetSerialKeyValue(),
              cursor->GetRecordId(),
              env.selfField->GetRepetition(),
              DBVarMap::GetChangeCount()};
    return true;
}

}  // namespace

struct DBCalcSolver::Limits {
    /// Asked by every formula; the library is never loaded late, so the limits may live in the thread's static block,
    /// which spares a call for each access.
    static Limits& ForThisThread() {
        [[gnu::tls_model("initial-exec")]] static thread_local constinit Limits limits;
        if (!limits.measured) {
            limits.stackFloor = FindStackFloor();
            limits.measured = true;
        }
        return limits;
    }

    /// Whether a field is solved again for a record while it is being solved for it, with no variable changed between.
    bool HasCircle() const {
        std::vector<SolvedField> sorted(solving);
        std::ranges::sort(sorted);
        return std::ranges::adjacent_find(sorted) != sorted.end();
    }

    bool measured = false;
    uintptr_t stackFloor = 0;
    size_t nesting = 0;
    /// The fields that the nested evaluations solve, outermost first.
    std::vector<SolvedField> solving;
    /// The depth at which a circle was found, until the evaluations return above it; 0 for none.
    size_t circleNesting = 0;
    size_t calls = 0;
    size_t callDepth = 0;
    size_t heldText = 0;
    size_t outerCalls[kIndependentNesting] = {};
};

size_t DBCalcSolver::GetNesting() { return Limits::ForThisThread().nesting; }

DBCalcSolver::DBCalcSolver(const DBExpressionEnv& env)
    : mEnv(env), mLocale(env.file->GetLocale()), mLimits(Limits::ForThisThread()) {
    if (mLimits.nesting < kIndependentNesting) {
        mLimits.outerCalls[mLimits.nesting] = std::exchange(mLimits.calls, 0);
    } else if (mLimits.nesting > kCountedNesting) {
        ++mLimits.calls;
    }
    ++mLimits.nesting;
    SolvedField solved;
    if (SolvedFieldOf(env, solved)) {
        mLimits.solving.push_back(solved);
        mSolvesField = true;
    }
    const size_t depth = mLimits.nesting;
    const bool checks = depth >= kFirstCircleCheck && (depth & (depth - 1)) == 0;
    if (checks && mLimits.circleNesting == 0 && mLimits.HasCircle()) mLimits.circleNesting = depth;
}

DBCalcSolver::~DBCalcSolver() {
    if (mSolvesField) mLimits.solving.pop_back();
    if (mLimits.nesting == mLimits.circleNesting) mLimits.circleNesting = 0;
    if (--mLimits.nesting < kIndependentNesting) mLimits.calls = mLimits.outerCalls[mLimits.nesting];
}

Error DBCalcSolver::CheckLimits() const {
    if (mLimits.circleNesting != 0) return Error::kCalcCircularReference;
    const bool tooDeep =
        mLimits.nesting > kMaxNesting || reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < mLimits.stackFloor;
    if (!tooDeep && mLimits.calls <= kMaxCalls) return {};
    // What stops a circle between two checks is still the circle.
    if (tooDeep && mLimits.HasCircle()) {
        mLimits.circleNesting = mLimits.nesting;
        return Error::kCalcCircularReference;
    }
    return tooDeep ? Error::kCalcNestedTooDeep : Error::kCalcTooManyCalls;
}

Error DBCalcSolver::Evaluate(const DBCalc& node, DBData& result) {
    if (Error error = CheckLimits()) return error;
    result.SetLocale(mLocale);
    Error error = node.Evaluate(*this, result);
    if (result.GetLocale() != mLocale) result.Translate(result.GetDataType(), mLocale);
    if (result.GetFileUser() != mEnv.file) result.TranslateFonts(*mEnv.file);
    return error;
}

const FixPt* DBCalcSolver::GetConstantNumber(const DBCalc& node) const {
    if (node.GetOpcode() != DBOpcode::kNumber || CheckLimits()) return nullptr;
    const FixPt& number = static_cast<const DBConstantArg&>(node).GetNumber();
    return number.IsValid() ? &number : nullptr;
}

const HBSerialKey<5>& DBCalcSolver::ContextFor(const DBCalcRecord* record) const {
    return record == mEnv.record ? mEnv.tableKey : KUnknown;
}

Error DBCalcSolver::ReadField(const DBFieldSpec& field, int64_t repetition, DBData& value) {
    return ReadField(field, repetition, mEnv.summaryLevel, value);
}

Error DBCalcSolver::ReadField(const DBFieldSpec& field, int64_t repetition, uint16_t summaryLevel, DBData& value) {
    if (repetition == 0) {
        const bool repeats = mEnv.repetition > 1 && DBCalcSchema::GetRepetitionCount(*mEnv.file, field) > 1;
        repetition = repeats ? mEnv.repetition : 1;
    }
    value.Clear();
    const DBCalcRecord* record = mEnv.GetRecord(field.GetTableKey());
    if (!record || repetition < 1 || repetition > std::numeric_limits<int16_t>::max()) return {};
    const DBFieldSpec spec = field.WithRepetition(static_cast<int16_t>(repetition));
    Error error = record->ReadCalcField(ContextFor(record), spec, summaryLevel, value);
    if (!MeansNoValue(error)) return error;
    value.Clear();
    return {};
}

Error DBCalcSolver::ForEachFieldValue(const DBFieldSpec& field, const std::function<void(const DBData&)>& visit) {
    // In a portal's row, an aggregate of the portal's own table still runs over all its rows.
    const DBCalcRecord* record = mEnv.GetRecord(field.GetTableKey());
    if (record && mEnv.record && record->GetCalcTableKey() == field.GetTableKey()) record = mEnv.record;
    if (!record) return {};
    const Error error = record->ForEachCalcValue(ContextFor(record), field, visit);
    return MeansNoValue(error) ? Error() : error;
}

DBVarMap& DBCalcSolver::GetVariables(const DBVarMap::Key& key) const {
    return key.IsGlobal() ? mEnv.file->GetGlobalVars() : mEnv.file->GetScopedVars();
}

void DBCalcSolver::ReadVariable(const DBSymbolArg& node, DBData& value) const {
    const DBVarMap::Key& key = node.GetKey();
    GetVariables(key).GetVariableValue(key, value, mSlots ? mSlots->For(&node) : nullptr);
}

void DBCalcSolver::BindLocal(uint16_t slot, DBData::Temp value) {
    if (mLocals.size() <= mFrame + slot) mLocals.resize(mFrame + slot + 1);
    mLocals[mFrame + slot] = std::move(value);
}

void DBCalcSolver::ReadLocal(uint16_t slot, DBData& value) const {
    if (mFrame + slot < mLocals.size() && mLocals[mFrame + slot]) {
        value = *mLocals[mFrame + slot];
    } else {
        value.Clear();
    }
}

Error DBCalcSolver::CallCustomFunction(const HBSerialKey<5>& key, std::span<const DBCalcPtr> arguments,
                                       DBData& result) {
    if (!mFunctionBodies) mFunctionBodies = std::make_unique<std::unordered_map<HBSerialKey<5>, DBCalcPtr>>();
    auto body = mFunctionBodies->find(key);
    if (body == mFunctionBodies->end()) {
        const std::optional<DBCalcPtr> loaded = DBCalcSchema::LoadFunctionBody(*mEnv.file, key);
        if (!loaded) return Error::kCalcFunctionNotFound;
        body = mFunctionBodies->emplace(key, *loaded).first;
    }
    const DBCalc* tree = body->second.get();

    std::vector<DBData::Temp> values;
    size_t heldText = mLimits.heldText;
    for (const DBCalcPtr& argument : arguments) {
        DBData& value = *values.emplace_back(DBData::GetTempDBData());
        if (Error error = Evaluate(*argument, value)) return error;
        if (value.GetDataType() == DBDataType::kText) heldText += value.GetAsView().size();
    }
    if (heldText > kMaxHeldText) return Error::kOutOfMemory;
    if (mLimits.callDepth >= kMaxCallDepth) return Error::kCalcNestedTooDeep;
    ++mLimits.calls;
    result.Clear();
    if (!tree) return {};

    const ScopedSetter depth(mLimits.callDepth, mLimits.callDepth + 1);
    const ScopedSetter held(mLimits.heldText, heldText);
    const ScopedSetter frame(mFrame, mLocals.size());
    std::ranges::move(values, std::back_inserter(mLocals));
    Error error = Evaluate(*tree, result);
    mLocals.resize(mFrame);
    return error;
}

}  // namespace Zelto
