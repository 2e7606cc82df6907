/*
 * Solves the formulas of the running step and writes the results to fields or variables. Formulas
 * come from the step cache, and a solving error is both returned and noted in mCalculationFailure,
 * so a helper that drops the return value does not lose it. Resolving a target leaves a variable's
 * name and repetition in members that SetRuntimesVariable reads later, so the target has to be
 * resolved first. A variable's key decides whether the global, script or file map holds it.
 * mScratch is shared working storage, and a value in it lasts until the next solve into it.
 */
#include "engine/runtime/ScriptRuntimeBase.h"

#include <optional>
#include "basekit/text/Text.h"
#include "datacore/records/cursor/DBCursor.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/schema/DBField.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/runtime/frames/ScriptStackElementScript.h"
#include "engine/runtime/frames/StepCache.h"
#include "engine/script/StepSlots.h"
#include "engine/session/DataAccessFilter.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

// What steps read and write: their calculations, their target fields, and variables.

namespace {

namespace ConnectionSlot = StepSlot::TriggerConnection;

/// A value as one word of a request's option text.
unistring AsOptionWord(unistring value) {
    // An empty value also comes back unquoted and would vanish as a word, so the caller has to
    // leave out the option for it.
    if (value.find_first_of(u" \t\n\v\f\r\"'\\") == unistring::npos) return value;
    // Single quotes cannot be escaped inside single quotes, so each one closes the quoting, adds
    // itself in double quotes and reopens it: it's becomes 'it'"'"'s'.
    value.ReplaceAll(u"'", u"'\"'\"'");
    return u'\'' + value + u'\'';
}

// Yields no key for a fractional repetition such as 2.5 or for a name that fails the check. The
// range of the repetition is not tested here.
std::optional<DBVarMap::Key> MakeVariableKey(const unistring& name, const FixPt& repetition) {
    if (!repetition.IsInteger() || !DBVarMap::ValidVariableName(name + u"[1]")) return {};
    return DBVarMap::Key(name, repetition.AsLongLong());
}

// Appending changes the caller's value: with "ab" in the field and "c" in value, value becomes
// "abc" and is then written whole. An empty field leaves value as it came.
Error WriteField(TFWindowModel& window, const DBFieldSpec& field, DBData& value, bool append) {
    ActiveObjectBase& active = window.GetActive();
    DBCursor& cursor = active.GetCursor(field.GetTableKey());
    // The line for a new record keeps its number while the write makes it a record.
    const bool onNewRow = active.IsNewPortalRowSelected();
    const int64_t portalRow = onNewRow ? active.GetPortalRow() : 0;
    if (onNewRow) active.SetPortalRow(portalRow, true);
    if (append) {
        DBData current;
        cursor.GetData(current, field);
        if (!current.IsEmpty()) value.GetWritableText().Insert(current.GetAsText(), 0);
    }
    const Error error = cursor.PutData(window.GetTransaction(), value, field);
    // Runs after a failed write too, so the row's special state does not outlast this call.
    if (onNewRow) active.SetPortalRow(portalRow, false);
    return error;
}

}  // namespace

// Calculations

DBCalcFormula* ScriptRuntimeBase::GetStepCalculation(int16_t slot) const {
    return mStepCache ? mStepCache->GetCalculation(*mStep, *mStepFrame, slot) : nullptr;
}

// Without a window argument the runtime's current window is used. If there is nothing to solve,
// result is emptied so that no earlier value shows through, and a missing formula is an error only
// when required is set.
DBError ScriptRuntimeBase::SolveCalculation(DBData& result, int16_t slot, int16_t repetition, bool translate,
                                            const DBCursor* cursor, TFWindowModel* window, bool required) {
    DBCalcFormula* formula = GetStepCalculation(slot);
    if (!window && formula) window = GetWindow(true);
    // The scratch value is the runtime's own, which no formula reads.
    if (formula && window) {
        const DBError error =
            window->SolveCalculation(result, formula, repetition, translate, cursor, &result == &mScratch);
        mCalculationFailure.KeepFirst(error);
        return error;
    }
    result.Clear();
    return required && !formula ? Error::kCalculationMissing : Error::kNone;
}

// Drops the returned error, which SolveCalculation has already noted for the step. The text is
// returned by value, so it outlives the next use of mScratch.
unistring ScriptRuntimeBase::SolveText(int16_t slot) {
    SolveCalculation(mScratch, slot);
    return mScratch.GetAsUnistring();
}

FixPt ScriptRuntimeBase::SolveNumber(int16_t slot) {
    SolveCalculation(mScratch, slot);
    return mScratch.GetAsNumber();
}

// Builds the request body as a double-quoted JSON argument and joins it to the solved options with
// no space between, so the options text has to end right where the body may begin. With {"a":1} as
// data, the body reads "{\"action\":\"script\",\"information\":{\"a\":1}}".
DBError ScriptRuntimeBase::SolveCalculation_TriggerConnectCURL(DBData& options) {
    if (DBError error = SolveCalculation(options, ConnectionSlot::kRequestOptions)) return error;
    unistring text = options.GetAsUnistring() + uR"("{\"action\":\"script\")";

    DBData part;
    if (DBError error = SolveCalculation(part, ConnectionSlot::kJSONData)) return error;
    // Within double quotes a backslash escapes nothing but a double quote, so no other needs escaping.
    unistring information = part.GetAsUnistring();
    information.ReplaceAll(u"\"", u"\\\"");
    // Empty data drops the whole member, because a name without a value would make the JSON
    // invalid.
    if (!information.empty()) text += uR"(,\"information\":)" + information;
    text += u"}\"";

    // An error here does not return at once: the options still receive the text built so far,
    // without --user, and the error goes back afterwards.
    const DBError error = SolveCalculation(part, ConnectionSlot::kAuthentication);
    if (!error && !part.IsEmpty()) text += u" --user " + AsOptionWord(part.GetAsUnistring());
    options.SetAsText(text, DBFileUser::GetLocale(GetFileUser()));
    return error;
}

// Fields

DBError ScriptRuntimeBase::SolveFieldSpec(DBFieldSpec& field, const DBCursor* cursor) {
    // Without a field the spec is cleared, so the caller is not left with an earlier target.
    if (!mStep->Has(StepFlag::kField)) {
        field.Clear();
        return Error::kFieldMissing;
    }
    field = mStep->GetFieldSpec();
    return InternalSolveFieldSpec(field, 0, cursor);
}

DBError ScriptRuntimeBase::SolveFieldSpec(const DBCatalogItemList& list, DBFieldSpec& field, int16_t slot,
                                          const DBCursor* cursor) {
    field = mStep->GetFieldSpec(list, slot);
    // The entry counts as missing only when both keys are unknown; one known key is enough to go
    // on.
    if (field.GetTableKey() == KUnknown && field.GetFieldKey() == KUnknown) return Error::kFieldMissing;
    return InternalSolveFieldSpec(field, slot, cursor);
}

// For a variable this fills mVariableName and mVariableRepetition. The name is set before the
// repetition is solved, so after an error the two may not belong together and must not be used. A
// nameSlot of 0 stands for the step's usual target variable slot.
DBError ScriptRuntimeBase::InternalSolveFieldSpec(DBFieldSpec& field, int16_t nameSlot, const DBCursor* cursor) {
    const bool isVariable = field.IsVariable();
    if (isVariable) mVariableName = GetActiveVariableName(nameSlot != 0 ? nameSlot : ScriptStep::kTargetVariableSlot);

    FixPt repetition = field.GetRepetition();
    if (field.GetRepetition() == DBFieldSpec::kAnyRepetition) {
        DBData number;
        if (DBError error = SolveCalculation(number, ScriptStep::kTargetRepetitionSlot, 1, false, cursor)) return error;
        // A repetition that cannot be worked out names none: nothing is set, and the step fails, also where it goes on.
        if (number.IsFailure()) {
            mCalculationFailure.KeepFirst(Error::kRepetitionInvalid);
            return Error::kRepetitionInvalid;
        }
        repetition = number.GetAsNumber();
        // A field's repetition has to fit the int16_t it is cast to, so 40000 is refused for a
        // field but accepted for a variable, whose repetition stays a FixPt.
        if (repetition < 1 || (!isVariable && repetition > INT16_MAX)) return Error::kRepetitionInvalid;
        if (!isVariable) field.SetRepetition(static_cast<int16_t>(repetition.AsLongLong()));
    }
    if (isVariable) mVariableRepetition = repetition;
    return {};
}

// Writes the value, then settles the record: a record being edited is left as it is, an open
// script transaction is told of the error and keeps its changes pending, and otherwise the record
// is entered or the write is committed.
DBError ScriptRuntimeBase::InternalSetField(TFWindowModel& window, const DBFieldSpec& field, DBData& value,
                                            bool replace) {
    const DBDataType type = DBField(window.GetFileUser(), field).GetDataType();
    const bool isContainer = type == DBDataType::kContainer;
    const DataAccessFilter filter(window, true);
    // Find mode skips the conversion, since a search criterion need not be a valid value of the
    // field's type. Containers are not converted either, and below they are replaced even when the
    // caller asked to append.
    if (!isContainer && !window.IsInMode(UserMode::kFind)) value.ConvertData(type);
    DBError error = WriteField(window, field, value, !replace && !isContainer);

    const bool inScriptTransaction = IsTransactionOpenInWindow(window);
    if (inScriptTransaction) SetTransactionError(error);
    ActiveObjectBase& active = window.GetActive();
    DBTransaction& transaction = window.GetTransaction();
    if (active.IsInDataEntry() || !transaction.IsOpen()) return error;

    // The record stays open for further steps, unless the user could not have entered it here.
    if (!active.IsActive() && window.GetLayout().GetLayoutDataAccess() == DBAccessLevel::kReadWrite) {
        int64_t row = 0;
        active.EnterRow(window.GetLayout().GetTableAliasKey(), row, true);
    } else if (!inScriptTransaction) {
        // Commits only after a successful write; a failure of either the write or the commit
        // aborts, so no half-done change stays open.
        if (!error) error = transaction.Commit();
        if (error) transaction.Abort();
    }
    return error;
}

// Variables

DBVarMap* ScriptRuntimeBase::GetScopedVars() const {
    // Nearly always those of the script whose step runs, which is the current frame.
    if (const ScriptStackElement* current = GetCurrentStackFrame(); current && current->IsScript()) {
        return current->GetScopedVars();
    }
    // Reached when the current frame is not a script, such as a single step run by itself.
    const ScriptStackElementScript* frame = GetCurrentLocalVarFrame();
    return frame ? frame->GetScopedVars() : nullptr;
}

// Outside a script, a variable that is not global lands in the file's own scoped map. Null means
// that there is no file, so StoreVariable may use the file unchecked once a map was found.
DBVarMap* ScriptRuntimeBase::GetVariables(const DBVarMap::Key& key) const {
    const TFFileUser* file = GetFileUser();
    if (!file) return nullptr;
    if (key.IsGlobal()) return &file->GetGlobalVars();
    DBVarMap* locals = GetScopedVars();
    return locals ? locals : &file->GetScopedVars();
}

void ScriptRuntimeBase::StoreVariable(DBVarMap& variables, const DBVarMap::Key& key, DBData&& value,
                                      DBVarMap::Slot* slot) const {
    const TFFileUser* file = GetFileUser();
    // Values are stored in the file's locale, whichever locale they were made in.
    if (value.GetLocale() != file->GetLocale()) value.Translate(file, value.GetDataType());
    variables.SetVariableValue(key, std::move(value), slot);
}

DBError ScriptRuntimeBase::SetVariable(const unistring& name, const FixPt& repetition, const DBData& value,
                                       bool replace) {
    const std::optional<DBVarMap::Key> key = MakeVariableKey(name, repetition);
    DBVarMap* variables = key ? GetVariables(*key) : nullptr;
    if (!variables) return Error::kCommandInvalid;

    DBData stored;
    // Appending needs an existing value that is not a container: "a" and "b" give "ab", and an
    // empty addition leaves the variable untouched. In the other cases the new value replaces what
    // is there, even if it is empty.
    if (!replace && variables->GetVariableValue(*key, stored) && stored.GetDataType() != DBDataType::kContainer) {
        if (value.IsEmpty()) return {};
        stored.AppendText(value.GetAsView());
    } else {
        stored = value;
    }
    StoreVariable(*variables, *key, std::move(stored));
    return {};
}

// A variable that was not set gives an empty value and no error. An error means a bad name, a bad
// repetition or no file.
DBError ScriptRuntimeBase::GetVariable(const unistring& name, const FixPt& repetition, DBData& value) const {
    value.Clear();
    const std::optional<DBVarMap::Key> key = MakeVariableKey(name, repetition);
    const DBVarMap* variables = key ? GetVariables(*key) : nullptr;
    if (!variables) return Error::kCommandInvalid;
    variables->GetVariableValue(*key, value);
    return {};
}

unistring ScriptRuntimeBase::GetActiveVariableName(int16_t slot) const {
    const DBCatalogItemList* list = GetCurrentListPtr();
    return list ? mStep->GetTextData(*list, slot) : unistring();
}

DBError ScriptRuntimeBase::SetRuntimesVariable(const DBData& value, bool replace) {
    return SetVariable(mVariableName, mVariableRepetition, value, replace);
}

DBError ScriptRuntimeBase::DoSetVariable(const unistring* text) {
    if (!mStep->HasDataKey()) return {};
    FixPt repetition = 1;
    const DBCalcFormula* formula = GetStepCalculation(ScriptStep::kVariableRepetitionSlot);
    // A constant repetition is read straight from the formula, which saves solving it.
    if (formula && !formula->IsNumericConstant(&repetition)) {
        if (DBError error = SolveCalculation(mScratch, ScriptStep::kVariableRepetitionSlot)) return error;
        if (mScratch.IsFailure()) return Error::kRepetitionInvalid;
        // An empty result counts as repetition 1. The number is copied out here because the value
        // is solved into the same mScratch next.
        repetition = mScratch.IsEmpty() ? FixPt(1) : mScratch.GetAsNumber();
    }
    if (text) {
        mScratch.SetAsText(*text, DBFileUser::GetLocale(GetFileUser()));
    } else if (DBError error = SolveCalculation(mScratch, StepSlot::Variable::kValue)) {
        return error;
    }

    // The whole-number test has to come before AsLongLong, which could not keep a fraction.
    if (!mStepCache || !repetition.IsInteger()) return Error::kCommandInvalid;
    const DBVarMap::Key* key = mStepCache->GetVariable(*mStep, GetStepList(), repetition.AsLongLong());
    DBVarMap* variables = key ? GetVariables(*key) : nullptr;
    if (!variables) return Error::kCommandInvalid;
    // The solved value is not needed again, so it moves into the variable rather than being copied.
    StoreVariable(*variables, *key, std::move(mScratch), mStepCache->GetVariableSlot());
    return {};
}

}  // namespace Zelto
