// The parameters of Perform Script on Server with a callback, the name of the data source of the import, export and
// file steps, and the small lists of a few steps: what becomes of the running script, the main dictionary, the
// encoding of data files, the table to truncate and persistent data.

#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/store/Keys.h"
#include "engine/impexp/spec/TFImportOptions.h"
#include "engine/impexp/spec/TFTranslationData.h"
#include "engine/impexp/spec/TFTranslationProfile.h"
#include "engine/script/RunMode.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "strings/common.h"
#include "strings/import.h"
#include "strings/scripts.h"
#include "strings/step_labels.h"

namespace Zelto {

namespace {

using Importance = Declare::Importance;
namespace Type = TFTranslationData;

// Builds the server step with a callback, describes the data source of the file steps and fills
// several short lists. The source text is put together from the step's file reference, path flag
// and import or export profile, tested in that order of precedence, and comes back with a mark for
// a type that the current mode cannot handle. The builders of data source lists call it for both.
// The short lists lean on runs of consecutive string ids, so the order of those strings and of the
// matching values must agree.
bool IsOneOf(QuadChar type, std::initializer_list<QuadChar> types) {
    for (const QuadChar candidate : types) {
        if (type == candidate) return true;
    }
    return false;
}

// Compares for equality, so it holds only when the compatibility mode is exactly the one asked
// for.
bool IsMode(uint32_t mode) { return ScriptStep::GetCompatibilityMode() == mode; }

}  // namespace

// Appends the script with its parameter, then the callback with its own, then what becomes of the
// running script. Script and callback are each picked from the list or named by a calculation,
// independently of one another.
void ParameterListFactory::AppendPerformScriptOnServerCallBackParameters() {
    namespace Flag = StepFlag::PerformScript;
    namespace Slot = StepSlot::PerformScript;
    namespace Selector = StepChoice::ScriptSelector;
    const Choices kSelectors = {{Selector::kFromList, StringId::kStepScriptFromList},
                                {Selector::kByName, StringId::kStepScriptByName}};
    // A script named by a calculation is checked like any calculation, and must have a name.
    const auto appendNameCalculation = [this](int16_t slot, uint32_t flag) {
        const auto name = AppendCalcDialog({.slot = slot, .importance = Importance::kAlways});
        name->SetProblem(mStep->CheckStandardCalculationsWithStorePosition(*mList, slot));
        name->SetFlag(flag);
        // Comes after the calculation check, so that for an empty name the missing script is the
        // last problem set.
        if (CalcText(slot).empty()) name->SetProblem(Error::kScriptMissing);
    };
    // Gives the parameter back so that the caller can add a flag; only the callback's parameter
    // gets one.
    const auto appendParameter = [this](int16_t slot) {
        const auto parameter = AppendCalcDialog(
            {.label = StringId::kFrameParameter, .slot = slot, .argument = 2, .importance = Importance::kAlways});
        parameter->SetProblem(mStep->CheckStandardCalculationsWithStorePosition(*mList, slot));
        return parameter;
    };
    const Declare::ValueList selector = {
        .label = Localized(StringId::kStepScriptSpecified), .slot = Slot::kSelector, .readThrough = true};

    // The selector follows a picked script but precedes a calculated name, the same order as in
    // AppendPerformScriptParameters.
    if (!Has(Flag::kByName)) {
        AppendDialog(ScriptStepParameter::ParameterDialogType::kScript, {.importance = Importance::kAlways});
        AppendValueList(selector, kSelectors);
    } else {
        AppendValueList(selector, kSelectors);
        appendNameCalculation(Slot::kName, Flag::kNameCalculation);
    }
    appendParameter(Slot::kParameter);

    AppendValueList(
        {.label = Localized(StringId::kStepCallbackSpecified), .slot = Slot::kCallbackSelector, .readThrough = true},
        kSelectors);
    if (!Has(Flag::kCallbackByName)) {
        // The picker is handed three pairs of flag and slot, for the callback script, its
        // parameter and its file, so that one dialog can store them all.
        AppendScriptPickerDialogWithStorePosition(
            {.flag = Flag::kCallbackScript, .slot = Slot::kCallbackScript, .importance = Importance::kAlways},
            {Flag::kCallbackParameter, Slot::kCallbackParameter}, {Flag::kCallbackFile, Slot::kCallbackFile});
    } else {
        appendNameCalculation(Slot::kCallbackName, Flag::kCallbackNameCalculation);
    }
    // Appended for both ways of naming the callback; after the picker it shows the same slot that
    // the picker was given.
    appendParameter(Slot::kCallbackParameter)->SetFlag(Flag::kCallbackParameter);

    namespace Running = StepChoice::RunningScript;
    AppendChoiceList(Localized(StringId::kStepCallbackState), Running::kContinue,
                     {{Running::kContinue, StringId::kStepCallbackContinue},
                      {Running::kHalt, StringId::kStepCallbackHalt},
                      {Running::kExit, StringId::kStepCallbackExit},
                      {Running::kResume, StringId::kStepCallbackResume},
                      {Running::kPause, StringId::kStepCallbackPause}});
}

unistring ParameterListFactory::GetDataSourceString(bool& incompatible) {
    // Cleared first because several branches below never touch it, and the caller's variable may
    // hold an older value.
    incompatible = false;
    const std::unique_ptr<TFTranslationProfile> profile = mStep->GetProfile(*mList);
    // The profile may be null, and then the type is FTNone. The branches below still test the
    // profile itself before using it.
    const QuadChar type = profile ? profile->GetFileType() : Type::FTNone;
    const StepId id = Id();
    unistring text;
    // A file reference wins over everything else, whatever the step. If the catalog gives no name
    // for it, the missing text stands without quotes.
    if (Has(StepFlag::kFileReference)) {
        const unistring name =
            mList->GetFileUser().GetFileRefCatalog().GetMemberName(mStep->GetFileReferenceKey(*mList));
        text = name.empty() ? Localized(StringId::kMissingItem) : WrapInLocalizedSmartQuotes(name);
    } else if (id == StepId::kCloseFile || id == StepId::kRelogin) {
        text = Localized(StringId::kStepCurrentFile);
    } else if (id == StepId::kExportRecords) {
        // The host names the file to export to; only whether the mode can write that type is said here.
        if (profile && IsMode(RunMode::kMobile)) incompatible = IsOneOf(type, {Type::FTTFPro, Type::FTXMLExport});
        if (profile && IsMode(RunMode::kServer)) incompatible = type == Type::FTTFPro;
    } else if (!Has(StepFlag::kPath)) {
        if (profile) {
            // Without a path the profile describes itself. If there is no profile either, most
            // steps show the missing text, but import and convert leave it empty.
            profile->GetScriptString(0, text);
        } else if (id != StepId::kImportRecords && id != StepId::kConvertFile) {
            text = Localized(StringId::kMissingItem);
        }
    } else if (!profile) {
        mStep->AppendFileNameOnly(*mList, text);
        // No profile could be made, so the type is read straight from the step's data and added
        // after the file name, unless it stands for all types.
        const QuadChar stored = TFTranslationProfile::GetFileType(mStep->GetDataNode(*mList), KProfile);
        if (stored != Type::FTAllAvailable)
            text += Localized(StringId::kStepOfFileType) + u" " + stored.GetQuadAsText();
    } else {
        // These types are described by the profile's own text; for the rest, the file name is
        // enough.
        if (IsOneOf(type, {Type::FTBatchFile, Type::FTXML, Type::FTODBC, Type::FTExcel2003, Type::FTExcel2007})) {
            profile->GetDisplayString(text);
        } else {
            mStep->AppendFileNameOnly(*mList, text);
        }
        if (id == StepId::kImportRecords) {
            // Refused in every mode, which is why it is tested before the modes.
            if (type == Type::FTKudro_Obsolete) {
                incompatible = true;
            } else if (IsMode(RunMode::kServer)) {
                // The server names what it refuses, while mobile below names what it accepts.
                // FTExcel2007 thus passes on the server but is marked on mobile, and a new type is
                // incompatible on mobile until it is added there.
                incompatible = type == Type::FTBatchFile;
            } else if (IsMode(RunMode::kMobile)) {
                incompatible =
                    !IsOneOf(type, {Type::FTTFPro, Type::FTTabSep, Type::FTCommaSep, Type::FTMerge, Type::FTDBase});
            }
        }
    }
    // Runs for every branch above and before the caller appends the returned text, so its labels
    // come first in the list.
    AppendOutputFileExtrasLabels();
    return text;
}

void ParameterListFactory::AppendImportOptionsLabel(const TFImportOptions* options) {
    // The options may be null. Both flags must be set as well, or the step shows no import options
    // at all.
    if (!options || !Has(StepFlag::kRestore) || !Has(StepFlag::kSpecification)) return;
    // The enum value is added to the first string id, so action 2 takes the second string after
    // kImportAction. Reordering either side alone would show wrong texts.
    const unistring text = Localized(StringId::kImportAction + static_cast<int>(options->GetAction())) + u"; " +
                           Localized(StringId::kImportCharacterSet + static_cast<int>(options->GetCharacterSet()));
    // A server and a device import into the tables that exist.
    const bool newTable = options->GetTable() == TFImportOptions::KNewTable;
    AppendLabel(text, newTable && (IsMode(RunMode::kMobile) || IsMode(RunMode::kServer)));
}

void ParameterListFactory::AppendHaltExitResumePauseList() {
    namespace Running = StepChoice::RunningScript;
    // Pausing the running script is the default. The list's label loses its trailing colon, while
    // the last argument passes the same string id unchanged.
    AppendChoiceList(RemoveTrailingColonForLabel(StringId::kStepCurrentScript), Running::kPause,
                     {{Running::kHalt, StringId::kStepScriptHalt},
                      {Running::kExit, StringId::kStepScriptExit},
                      {Running::kResume, StringId::kStepScriptResume},
                      {Running::kPause, StringId::kStepScriptPause}},
                     StringId::kStepCurrentScript);
}

void ParameterListFactory::AppendMainDictList() {
    namespace Dictionary = StepChoice::Dictionary;
    const auto list = AppendChoiceList(Localized(StringId::kStepSpellingLanguage), Dictionary::kUSEnglish, {});
    // The list starts empty and takes a choice for each value from Brazilian Portuguese to UK
    // English, both included. The distance from the first value picks the string, so the values
    // must have no gaps and the strings must follow the same order.
    for (int32_t value = Dictionary::kBrazilianPortuguese; value <= Dictionary::kUKEnglish; ++value) {
        AddChoice(*list, value,
                  Localized(StringId::kStepDictionaryBrazilian + (value - Dictionary::kBrazilianPortuguese)));
    }
}

ParameterListFactory::ListPtr ParameterListFactory::AppendUserFileEncodingList(bool withBytes) {
    namespace Encoding = StepChoice::Encoding;
    unistring label = Localized(Id() == StepId::kWriteToDataFile ? StringId::kStepWriteAs : StringId::kStepReadAs);
    label.CleanupString(unistring::Cleanup::kLabel);
    const auto list = AppendChoiceList(
        label, withBytes ? Encoding::kBytes : Encoding::kUTF16,
        {{Encoding::kUTF16, StringId::kStepEncodingUTF16}, {Encoding::kUTF8, StringId::kImportCharacterSetUTF8}});
    // Only what is read can be taken as plain bytes.
    if (withBytes) AddChoice(*list, Encoding::kBytes, Localized(StringId::kStepEncodingBytes));
    list->SetPopoverLabel(label);
    return list;
}

void ParameterListFactory::AppendBaseTableSelectList() {
    unistring table;
    // Text and error come from the same call: the text is shown even when the table is in error,
    // and the error then marks it.
    const Error error = mStep->AppendBaseTableName(*mList, table, false);
    AppendFixedTextList(Localized(StringId::kStepBaseTable), table, {}, Importance::kAlways)->SetProblem(error);
}

// Shows the entry's name, its instance and then either its deletion or its value. A step without a
// data key adds nothing.
void ParameterListFactory::AppendPersistentDataStepLabels() {
    namespace Slot = StepSlot::SetPersistentData;
    if (!mStep->HasDataKey()) return;
    unistring name;
    mStep->GetPersistentDataString(*mList, name);
    AppendLabel(name);
    AppendStandardCalcAsLabel(StringId::kStepInstanceID, Slot::kInstanceID);
    // Deleting an entry needs no value, so the labels end here even if the value slot still holds
    // a calculation.
    if (Has(StepFlag::SetPersistentData::kDelete)) return (void)AppendLabel(StringId::kStepDeleteEntry);
    AppendStandardCalcAsLabel(StringId::kStepValue, Slot::kValue);
}

}  // namespace Zelto
