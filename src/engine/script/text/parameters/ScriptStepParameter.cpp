/*
 * Binds parameters to a step and moves formulas, texts and flags between the two. Init supplies
 * the step and its list, and the accessors that need them return an empty or failing result until
 * then. A flag on the step generally decides whether stored data counts, so reading checks the
 * flag first and writing has to keep it in line. The reset behaviour works on the same flags, but
 * holds references and so needs no such checks.
 */
#include "engine/script/text/parameters/ScriptStepParameter.h"

#include "basekit/number/FixPt.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBBindingEnv.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBCalcParse.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/store/Keys.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepId.h"
#include "engine/script/StepSlots.h"
#include "engine/script/text/parameters/CalcParameter.h"
#include "engine/script/text/parameters/CommentParameter.h"
#include "engine/script/text/parameters/FlagToggleResetBehavior.h"
#include "engine/script/text/parameters/TextParameter.h"
#include "strings/step_labels.h"

namespace Zelto {

namespace {

unistring Cleaned(unistring text) {
    text.CleanupString(unistring::Cleanup::kLabel);
    return text;
}

}  // namespace

// The common parts

void ScriptStepParameter::Init(DBCatalogItemList* list, ScriptStep* step) {
    mList = list;
    mStep = step;
    // Only an empty text is filled in, so a button text set before Init survives, and so does one
    // from an earlier binding.
    if (mPopoverValue.empty()) mPopoverValue = Cleaned(Localized(StringId::kStepSpecifyValue));
}

void ScriptStepParameter::SetPopoverLabel(const unistring& label) {
    mPopoverLabel = Cleaned(label);
    mPopoverLabel.DeleteChar(u'&');
}

void ScriptStepParameter::SetPopoverValue(ResourceId value) { mPopoverValue = Cleaned(Localized(value)); }

void ScriptStepParameter::MarkIncompatibleIf(bool incompatible) {
    // False does not undo an earlier true, so several conditions can be checked one after another.
    // A true one replaces whatever problem was noted before.
    if (!incompatible) return;
    mCompatible = false;
    mProblem = Error::kCommandUnavailable;
}

void ScriptStepParameter::ResetToDefault() {
    if (mResetBehavior) mResetBehavior->ResetToDefault();
}

// Calculations

unistring CalcParameter::GetFormula() const {
    unistring text;
    // The flag belongs to the whole step, while the slot picks one of its calculations.
    if (!mStep || !mList || !mStep->Has(StepFlag::kCalculation)) return text;
    (void)mStep->GetCalculationString(*mList, text, mSlot);
    return text;
}

bool CalcParameter::SetCalcValue(const unistring& text) {
    if (!mStep || !mList) return false;
    unistring stored;
    (void)mStep->GetCalculationString(*mList, stored, mSlot);
    // False means that nothing was changed, which covers both an unchanged text and a failed
    // store.
    if (stored == text) return false;
    // An empty text removes the calculation. The flag then stays set while the step keeps other calculations, which
    // would otherwise no longer be read.
    if (mStep->SetCalculation(*mList, KUnknown, Text(text), mResultType, mSlot)) return false;
    // Set only after the store has succeeded, so a rejected formula leaves the flag as it was.
    if (!text.empty()) mStep->SetFlag(StepFlag::kCalculation, true);
    return true;
}

// Parses with the locale and table aliases of the list's file and leaves the step untouched.
// SetCalcValue does not call this itself.
Error CalcParameter::ValidateCalcValue(const unistring& text) const {
    if (!mList) return Error::kCommandInvalid;
    const DBFileUser& file = mList->GetFileUser();
    DBCalcParse parser(file.GetLocale(), file.GetTableAliasCatalog());
    return parser.DoParse(text, KUnknown, DBBindingEnv{});
}

// Texts and comments

unistring TextParameter::GetDisplayValue() {
    // A text that is still stored stays out of sight while the flag is clear, which matches
    // IsSpecified.
    if (!mStep || !mList || !mStep->Has(mFlag)) return {};
    return mIsVariable ? mStep->GetVariableString(*mList) : mStep->GetTextData(*mList, mSlot);
}

bool TextParameter::IsSpecified() const { return mStep && mStep->Has(mFlag); }

uint16_t TextParameter::GetRepetition() const {
    if (!mStep || !mList) return 0;
    const int16_t slot = mIsVariable ? ScriptStep::kVariableRepetitionSlot : 1;
    const auto formula = mStep->GetCalculation(*mList, slot);
    FixPt number;
    // Only a constant can be given as a number. A missing or computed repetition gives 0, and so
    // does a constant 1, whereas 3 gives 3.
    if (!formula || !formula->IsNumericConstant(&number)) return 0;
    const auto repetition = static_cast<uint16_t>(number.AsLongLong());
    return repetition == 1 ? 0 : repetition;
}

void CommentParameter::SetValue(const unistring& text) {
    // The text is kept here even when no step is bound; the step receives it only once Init has
    // run.
    mText = text;
    if (mStep && mList) mStep->SetTextData(*mList, text, StepSlot::kMain);
}

// Reset behaviour

bool FlagToggleResetBehavior::IsImportSource() const {
    return mFlag == StepFlag::kPath && mStep.Id() == StepId::kImportRecords;
}

bool FlagToggleResetBehavior::IsSpecified() const {
    // An import from a file whose flag is set but which has no path is not specified. For other
    // data sources the flag alone decides.
    if (IsImportSource() && mStep.GetExternalID() == StepChoice::DataSource::kFile &&
        !mStep.HasProperty(mList, KPathString)) {
        return false;
    }
    return mStep.Has(mFlag);
}

void FlagToggleResetBehavior::ResetToDefault() {
    // A path left behind would count as in use again as soon as the shared flag was set for the
    // profile.
    if (IsImportSource() && !mResetValue) mStep.SetUniversalPathList(mList, {}, StepSlot::kMain);
    mStep.SetFlag(mFlag, mResetValue);
}

}  // namespace Zelto
