// The labels that sum up what the dialogs of output, mail, event, script and find steps set.

#include "basekit/core/QuadChar.h"
#include "engine/impexp/spec/TFODBCConnProfile.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepSlots.h"
#include "engine/script/options/TFMailOptions.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "strings/import.h"
#include "strings/step_labels.h"

namespace Zelto {

namespace {

/// Whether an option that the step offers does nothing where it runs: on the server or in custom web publishing.
bool IsOptionIdleInMode(StepId id) {
    // Outside those two modes an option counts as working, whatever the step's mask says.
    if (!ScriptStep::IsCustomWebCompatible() && !ScriptStep::IsServerCompatible()) return false;
    // Both sides are bit masks, so one shared bit is enough: mode 0b0100 against options 0b0110
    // gives 0b0100, and the option is idle.
    return (ScriptStep::GetCompatibilityMode() & ScriptStep::GetUnstoredStepOptions(id)) != 0;
}

/// The four characters of an Apple event code, most significant first, as the editor has always shown them.
unistring EventCodeText(int32_t code) {
    unistring text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        // The code goes through uint32_t so that a negative value is shifted without copying its
        // sign bit. The signed byte then widens with its sign: 0x41 becomes U+0041, but 0xE9
        // becomes U+FFE9, and an unsigned byte would change the text shown.
        const auto byte = static_cast<int8_t>(static_cast<uint32_t>(code) >> shift);
        text += static_cast<char16_t>(byte);
    }
    return ParameterListFactory::WrapInLocalizedSmartQuotes(text);
}

}  // namespace

void ParameterListFactory::AppendOutputFileExtrasLabels() {
    if (!Has(StepFlag::kPath)) return;
    if (Has(StepFlag::kAutoOpen)) {
        // Save as JSONL is the one step here whose open label can be marked as idle; for other
        // steps the label is added unmarked. The email label below is checked for whichever step
        // is being listed.
        if (Id() == StepId::kSaveRecordsAsJSONL) {
            AppendLabel(Localized(StringId::kStepAutomaticallyOpen), IsOptionIdleInMode(StepId::kSaveRecordsAsJSONL));
        } else {
            AppendLabel(StringId::kStepAutomaticallyOpen);
        }
    }
    if (Has(StepFlag::kCreateEmail)) AppendLabel(Localized(StringId::kStepCreateEmail), IsOptionIdleInMode(Id()));
}

void ParameterListFactory::AppendCommonSaveAsStepLabels(bool withOutputFileExtras) {
    if (withOutputFileExtras) AppendOutputFileExtrasLabels();
    // Save a Copy As can show the output file labels but gets no label for the records, so it
    // leaves here.
    if (Id() == StepId::kSaveACopyAs) return;
    // Excel keeps this choice in a slot of its own; the other steps use the general selection.
    int16_t records = Selection();
    if (Id() == StepId::kSaveRecordsAsExcel) {
        records = mStep->GetNumericData<int16_t>(*mList, StepSlot::SaveRecordsAsExcel::kRecords);
    }
    AppendLabel(GetMenuSelectionValue(Id(), static_cast<uint16_t>(records), mStep->GetFlags(), false));
}

void ParameterListFactory::AppendSendEventLabels() {
    namespace Event = StepSlot::SendEvent;
    namespace Content = StepChoice::EventContent;
    if (!mStep->HasDataKey()) return;
    const auto eventClass = mStep->GetNumericData<int32_t>(*mList, Event::kEventClass);
    const auto eventID = mStep->GetNumericData<int32_t>(*mList, Event::kEventID);
    unistring application;
    mStep->AppendTextData(*mList, application, Event::kApplication, true);
    AppendLabel(application);
    // The two codes are shown as a pair: if either is 0, neither gets a label.
    if (eventClass != 0 && eventID != 0) {
        AppendLabel(EventCodeText(eventClass));
        AppendLabel(EventCodeText(eventID));
    }
    unistring document;
    Error error;
    switch (mStep->GetNumericData<int16_t>(*mList, Event::kContentKind)) {
        case Content::kFile: error = mStep->AppendFileName(*mList, document, false); break;
        case Content::kCalculation: document = CalcText(Event::kCalculation); break;
        case Content::kText:
            document = mStep->GetTextData(*mList, Event::kText);
            // Tested before quoting, since the quotes alone would make an empty text look filled.
            if (!document.empty()) document = WrapInLocalizedSmartQuotes(document);
            break;
        default: break;
    }
    // Marked as incompatible when resolving the file name reported kCommandUnavailable; the other
    // content kinds do not assign `error`.
    AppendLabel(document, error == Error::kCommandUnavailable);
}

void ParameterListFactory::AppendSendMailSendViaLabel() {
    const bool viaSMTP = mStep->GetNumericData<bool>(*mList, TFMailOptions::kViaSMTPSlot);
    const bool viaOAuth = mStep->GetNumericData<bool>(*mList, TFMailOptions::kViaOAuthSlot);
    // SMTP is tested first and wins if both slots are set. The cast discards AppendLabel's result,
    // which a void method may not return.
    if (viaSMTP) return (void)AppendLabel(Localized(StringId::kStepSendViaSMTP));
    if (viaOAuth) return (void)AppendLabel(Localized(StringId::kStepSendViaOAuth));
    // Only a machine with a user at it has a mail client.
    AppendLabel(Localized(StringId::kStepSendViaClient),
                ScriptStep::IsCustomWebCompatible() || ScriptStep::IsServerCompatible());
}

void ParameterListFactory::AppendSentMailEmailLabels() {
    // These are the two slots that AppendSendMailSendViaLabel reads; sending through the mail
    // client gets no such label from here.
    if (mStep->GetNumericData<bool>(*mList, TFMailOptions::kViaSMTPSlot) ||
        mStep->GetNumericData<bool>(*mList, TFMailOptions::kViaOAuthSlot)) {
        AppendLabel(StringId::kStepWithoutDialog);
    }
    constexpr struct {
        ResourceId label;
        TFMailOptions::CalculationSlot slot;
    } kParts[] = {
        {StringId::kStepMailTo, TFMailOptions::kTo},           {StringId::kStepMailCC, TFMailOptions::kCC},
        {StringId::kStepMailBCC, TFMailOptions::kBCC},         {StringId::kStepMailSubject, TFMailOptions::kSubject},
        {StringId::kStepMailMessage, TFMailOptions::kMessage},
    };
    // Labels follow the order of kParts, so reordering that array reorders what the user reads.
    for (const auto& part : kParts) AppendLabel(part.label, CalcText(part.slot));
    unistring attachment;
    const Error error = mStep->AppendFileName(*mList, attachment, false);
    AppendLabel(attachment, error == Error::kCommandUnavailable);
}

void ParameterListFactory::AppendDDEExecuteLabels() {
    namespace DDE = StepSlot::DDE;
    AppendLabel(CalcText(DDE::kService, StringId::kStepDDEService));
    if (Selection() != StepChoice::DDETopic::kFile) {
        AppendLabel(CalcText(DDE::kTopic, StringId::kStepDDETopic));
    } else {
        unistring file;
        const Error error = mStep->AppendFileName(*mList, file, false);
        // With the prefix joined on, the label would no longer be empty, so the file name is
        // tested by itself first.
        if (!file.empty()) AppendLabel(Localized(StringId::kStepDDETopic) + file, error == Error::kCommandUnavailable);
    }
    AppendLabel(CalcText(DDE::kCommands, StringId::kStepDDECommands));
}

void ParameterListFactory::AppendPerformAppleScriptLabels() {
    // The same slot holds either a calculation or the script's own text, and the selection tells
    // which way to read it. A native script is put in plain double quotes, and an empty one adds
    // no label.
    if (Selection() != StepChoice::AppleScript::kNative) return (void)AppendLabel(CalcText(StepSlot::kMain));
    const unistring script = mStep->GetTextData(*mList, StepSlot::kMain);
    if (!script.empty()) AppendLabel(u'"' + script + u'"');
}

void ParameterListFactory::AppendReplaceFieldContentsLabels() {
    namespace Replace = StepSlot::Replace;
    namespace Replacement = StepChoice::Replacement;
    switch (mStep->GetNumericData<int32_t>(*mList, Replace::kKind)) {
        case Replacement::kCurrentContents: AppendLabel(StringId::kStepCurrentContents); break;
        case Replacement::kSerialNumbers: AppendLabel(StringId::kStepSerialNumbers); break;
        case Replacement::kCalculation: AppendLabel(CalcText(Replace::kCalculation)); break;
        default: break;
    }
    // Needs both: auto-enter switched off and kRestore set. With kRestore clear, a false value in
    // the slot adds no label.
    if (!mStep->GetNumericData<bool>(*mList, Replace::kPerformAutoEnter) && Has(StepFlag::kRestore)) {
        AppendLabel(StringId::kStepSkipAutoEnter);
    }
}

void ParameterListFactory::AppendExecuteSQLLabels() {
    const std::unique_ptr<TFTranslationProfile> profile = mStep->GetProfile(*mList);
    if (!profile) return;
    unistring line;
    unistring source;
    profile->GetScriptString(0, source);
    ScriptStep::AppendString(line, source, StringId::kODBCSourcePrint);
    // The step keeps an ODBC profile; another kind has no query to show.
    if (const auto* odbc = dynamic_cast<const TFODBCConnProfile*>(profile.get())) {
        if (odbc->GetQueryType() == TFODBCConnProfile::QueryType::kCalculation) {
            ScriptStep::AppendString(line, odbc->GetODBCCalcString(), StringId::kSQLCalculationPrompt);
        } else {
            unistring query = odbc->GetQuery();
            // Puts a query typed over several lines on one: "SELECT a", a newline and "FROM b"
            // become "SELECT a FROM b". `query` is a copy, so the profile keeps its line breaks.
            query.ReplaceAll(u'\n', u' ');
            ScriptStep::AppendString(line, query, StringId::kSQLTextPrompt);
        }
    }
    AppendLabel(line);
}

void ParameterListFactory::AppendPerformFindReplaceLabels() {
    namespace FindReplace = StepSlot::FindReplace;
    constexpr size_t kMaxSearchLength = 60;
    if (!mStep->HasDataKey()) return;
    AppendLabel(CalcText(FindReplace::kFind, {}, kMaxSearchLength));
    AppendLabel(CalcText(FindReplace::kReplace, {}, kMaxSearchLength));
    const auto operation = mStep->GetNumericData<int32_t>(*mList, FindReplace::kOperation);
    if (operation >= StepChoice::FindReplace::kFindNext && operation <= StepChoice::FindReplace::kReplaceAll) {
        // The operation is used as an offset into string ids, so those from kStepFindNext on must
        // stay consecutive and in the order of the choices: 0 would give kStepFindNext itself, 2
        // the second id after it. The range test keeps other values from picking an unrelated
        // string.
        AppendLabel(StringId::kStepFindNext + operation);
    }
}

}  // namespace Zelto
