/*
 * Holds the state of one build, namely the step, its catalog list, the mode and the parameters
 * made so far, with the text and step helpers that the builders share. Reset binds a step, then
 * GenerateParameters looks up the function for the step's id and hands it the factory, whose
 * builders end in AppendParameter. The parameters pile up until they are cleared, so a second run
 * without Reset or ClearParameters appends after the first. The localized quotes are shared by the
 * whole process and have their own lock.
 */
#include "engine/script/text/lists/ParameterListFactory.h"

#include <mutex>

#include "basekit/io/UniversalPath.h"
#include "basekit/text/Text.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/schema/DBFieldSpec.h"
#include "engine/impexp/spec/TFTranslationProfile.h"
#include "engine/script/RunMode.h"
#include "engine/script/StepSlots.h"
#include "engine/script/text/parameters/DialogParameter.h"
#include "engine/script/text/parameters/FlagToggleResetBehavior.h"
#include "strings/step_labels.h"

namespace Zelto {

namespace Declare {

Label::Label(ResourceId resource) : text(ParameterListFactory::RemoveTrailingColonForLabel(resource)), id(resource) {}

}  // namespace Declare

// The list

void ParameterListFactory::Reset(ScriptStep* step, DBCatalogItemList* list, int mode) {
    mStep = step;
    mList = list;
    mMode = mode;
    mParameters.clear();
}

// Does nothing without a step, and also when the id lies outside 1 to kStepIdCount - 2 or has no
// list function.
void ParameterListFactory::GenerateParameters() {
    if (!mStep) return;
    const auto number = static_cast<int>(Id());
    if (number < 1 || number >= kStepIdCount - 1) return;
    if (StepList list = FindStepList(Id())) list(*this);
}

void ParameterListFactory::AppendParameter(std::shared_ptr<ScriptStepParameter> parameter) {
    if (!parameter) return;
    // Lists are skipped because the list overload of Add has already called Init, which it needs
    // before it adds the choices.
    if (parameter->GetType() != ScriptStepParameter::ParameterType::kList) parameter->Init(mList, mStep);
    // The number is the size before the push, so the first parameter gets 0 and the third gets 2.
    if (parameter->GetParameterID() == ScriptStepParameter::kUnassignedID) {
        parameter->SetParameterID(static_cast<uint32_t>(mParameters.size()));
    }
    mParameters.push_back(std::move(parameter));
}

void ParameterListFactory::ResetByFlag(ScriptStepParameter& parameter, uint32_t flag) const {
    parameter.SetResetBehavior(std::make_unique<FlagToggleResetBehavior>(flag, false, *mStep, *mList));
}

// Texts

namespace {

struct LocalizedQuotes {
    std::mutex mutex;
    unistring open;
    unistring close;

    /// Loads the quotes of the string table while either is missing; `fallBack` puts straight quotes in place of
    /// missing ones, for good.
    std::pair<unistring, unistring> Get(bool fallBack) {
        std::lock_guard lock(mutex);
        if (open.empty() || close.empty()) {
            open = Localized(StringId::kStepOpenQuote);
            close = Localized(StringId::kStepCloseQuote);
        }
        // Straight quotes are stored only when both strings are missing. After that neither is
        // empty, so the table is not read again and Get(false) returns them too.
        if (fallBack && open.empty() && close.empty()) open = close = u"\"";
        return {open, close};
    }
};

LocalizedQuotes& Quotes() {
    static LocalizedQuotes quotes;
    return quotes;
}

}  // namespace

unistring ParameterListFactory::WrapInLocalizedSmartQuotes(const unistring& text) {
    auto [open, close] = Quotes().Get(true);
    unistring quoted = std::move(open);
    quoted += text;
    quoted += close;
    return quoted;
}

void ParameterListFactory::WrapInLocalizedSmartQuotes(Text& text) {
    const auto [open, close] = Quotes().Get(false);
    (void)text.Insert(open, 0);
    (void)text.Append(close);
}

// "Size : " has seven characters and is cut to the four of "Size", while ":" stays as it is.
unistring ParameterListFactory::RemoveTrailingColonForLabel(const unistring& label) {
    size_t length = label.size();
    while (length > 1 && (label[length - 1] == u':' || label[length - 1] == u' ')) --length;
    return label.substr(0, length);
}

unistring ParameterListFactory::RemoveTrailingColonForLabel(ResourceId label) {
    return RemoveTrailingColonForLabel(Localized(label));
}

bool ParameterListFactory::Specialized_IsNotCompatibile(const ScriptStep& step, const DBCatalogItemList& list) {
    if (step.Id() != StepId::kExportRecords || step.Has(StepFlag::kFileReference)) return false;
    const auto profile = step.GetProfile(list);
    // Without a profile the type is four blanks, which matches neither type below.
    const QuadChar type = profile ? profile->GetFileType() : QuadChar("    ");
    const uint32_t mode = ScriptStep::GetCompatibilityMode();
    // The mode is compared as a whole, so a word that combines several modes gives false.
    if (mode == RunMode::kMobile) return type == QuadChar("TFPR") || type == QuadChar("XMLE");
    if (mode == RunMode::kServer) return type == QuadChar("TFPR");
    return false;
}

// The step

unistring ParameterListFactory::CalcText(int16_t slot, ResourceId label, size_t maxLength) const {
    unistring text;
    mStep->AppendCalcString(*mList, text, label, slot, maxLength, false);
    return text;
}

int32_t ParameterListFactory::StoreDefault(int16_t slot, int32_t value) {
    // A true result from GetListValue means that nothing is stored, and only then is the default
    // written to the step.
    if (mStep->GetListValue(*mList, slot, value)) mStep->SetListValue(*mList, slot, value);
    return value;
}

bool ParameterListFactory::IsCheckedFor(uint32_t modes) {
    const uint32_t mode = ScriptStep::GetCompatibilityMode();
    // kAll stands for no check, so it is ruled out before the bits are compared.
    return mode != RunMode::kAll && (mode & modes) != 0;
}

bool ParameterListFactory::HasCalculationText(int16_t slot) const {
    unistring text;
    // True means that the formula could not be read, which counts as no text.
    if (mStep->GetCalculationString(*mList, text, slot)) return false;
    text.CleanupString(unistring::Cleanup::kMnemonics);
    return text.ContainsNonSpace();
}

bool ParameterListFactory::HasTargetAt(int16_t slot) const { return DialogParameter::HasTarget(*mStep, *mList, slot); }

bool ParameterListFactory::HasFirstTarget() const { return DialogParameter::HasTarget(*mStep, *mList, 0); }

bool ParameterListFactory::HasPathList() const {
    std::vector<UniversalPath> paths;
    mStep->GetUniversalPathList(*mList, paths, StepSlot::kMain, false);
    return !paths.empty();
}

}  // namespace Zelto
