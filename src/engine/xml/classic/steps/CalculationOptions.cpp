// The calculations of a step: each slot as a "Calculation" element, bare or inside an element that names it, the
// buttons of a custom dialog and the parameters of a web viewer's function.

#include <algorithm>
#include <initializer_list>

#include "basekit/text/Text.h"
#include "datacore/calc/DBDataType.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "engine/foundation/xml/XMLReading.h"
#include "engine/impexp/spec/TFExcel2007ExportProfile.h"
#include "engine/impexp/spec/TFTranslationProfile.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/options/TFMailOptions.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/XMLCalc.h"
#include "engine/xml/classic/steps/StepVocabulary.h"
#include "engine/xml/classic/steps/XMLIScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptUtils.h"

namespace Zelto {

namespace {

using S = StepId;
using Word = std::u16string_view;
using Mail = TFMailOptions;
namespace Slot = StepSlot;

/// One calculation slot under its element name; an empty name is the bare "Calculation".
struct CalcElement {
    // The writer hands this to CreateCalcNode, and GetStepDetailCalcIndex compares it, letter for
    // letter, with the name of the element that is being read.
    Word name;
    int16_t slot;
    // Only the reader's lookup uses the type, and it ends up in SetCalculation. The writer's rows
    // leave it at text because CreateCalcNode takes no type.
    DBDataType type = DBDataType::kText;
};

// The two lists refer to their entries and do not own them, so a row is only usable while those
// entries live. The rows here are constants at namespace scope, which keeps the entries alive as
// long as the tables.
struct CalcRow {
    std::initializer_list<StepId> steps;
    std::initializer_list<CalcElement> elements;
};

// Standing beside named elements in a row, this makes the writer put the main calculation directly
// into the step. It also makes WritesBareCalculation answer true for that step.
constexpr CalcElement kBare{{}, Slot::kMain};
constexpr DBDataType kNumber = DBDataType::kNumber;

// clang-format off
const CalcElement kWorkbookCalcs[] = {
    {u"WorkSheet", Slot::SaveRecordsAsExcel::kWorksheet}, {u"Title", Slot::SaveRecordsAsExcel::kTitle},
    {u"Subject", Slot::SaveRecordsAsExcel::kSubject}, {u"Author", Slot::SaveRecordsAsExcel::kAuthor},
};

// The order matters: the first kMailRecipientCount entries must be the recipients, because they
// are paired by index with kCollectSlots. An entry inserted before "Bcc" would give a recipient
// the wrong found-set choice, in writing and in reading. The entries after them may stand in any
// order that suits the output.
const CalcElement kMailCalcs[] = {
    {u"To", Mail::kTo}, {u"Cc", Mail::kCC}, {u"Bcc", Mail::kBCC}, {u"Subject", Mail::kSubject},
    {u"Message", Mail::kMessage}, {u"SMTPNameDescription", Mail::kSenderName},
    {u"SMTPEmailAddress", Mail::kSenderAddress}, {u"SMTPReplyAddress", Mail::kReplyTo},
    {u"SMTPServer", Mail::kSMTPServer}, {u"SMTPPort", Mail::kSMTPPort}, {u"SMTPUserName", Mail::kSMTPUserName},
    {u"SMTPPassword", Mail::kSMTPPassword}, {u"OAuthNameDescription", Mail::kOAuthSenderName},
    {u"OAuthEmailAddress", Mail::kOAuthSenderAddress}, {u"OAuthReplyAddress", Mail::kOAuthReplyTo},
    {u"OAuthUserID", Mail::kGoogleUserID}, {u"OAuthAccountEmail", Mail::kGoogleServiceAccount},
    {u"OAuthPrivateKey", Mail::kGooglePrivateKey}, {u"OAuthPrincipalName", Mail::kMicrosoftPrincipalName},
    {u"OAuthTenantID", Mail::kMicrosoftTenantID}, {u"OAuthClientID", Mail::kMicrosoftClientID},
    {u"OAuthClientSecret", Mail::kMicrosoftClientSecret},
};

/// The recipients carry whether their addresses are collected from the found set.
constexpr int16_t kMailRecipientCount = 3;
// Parallel to the first three entries of kMailCalcs: index 0 belongs to "To", 1 to "Cc" and 2 to
// "Bcc".
constexpr int16_t kCollectSlots[kMailRecipientCount] = {Mail::kCollectToSlot, Mail::kCollectCCSlot,
                                                        Mail::kCollectBCCSlot};

/// What the writer writes, by step. Steps that are not listed write their main calculation bare; the steps whose
/// rows are empty write their calculations with options of their own.
const CalcRow kWriterRows[] = {
    {{S::kSendDDEExecute}, {{u"ServiceName", Slot::DDE::kService}, {u"Topic", Slot::DDE::kTopic},
                            {u"Command", Slot::DDE::kCommands}}},
    {{S::kGoToRelatedRecord, S::kMoveResizeWindow, S::kNewWindow, S::kGoToRecordList},
     {{u"Name", Slot::Window::kName}, {u"Height", Slot::Window::kHeight}, {u"Width", Slot::Window::kWidth},
      {u"DistanceFromTop", Slot::Window::kTop}, {u"DistanceFromLeft", Slot::Window::kLeft}}},
    {{S::kChangePassword}, {{u"OldPassword", Slot::ChangePassword::kOld}, {u"NewPassword", Slot::ChangePassword::kNew}}},
    {{S::kShowCustomDialog},
     {{u"Title", Slot::CustomDialog::kTitle}, {u"Message", Slot::CustomDialog::kMessage},
      {u"Height", Slot::CustomDialog::kHeight}, {u"Width", Slot::CustomDialog::kWidth},
      {u"DistanceFromTop", Slot::CustomDialog::kTop}, {u"DistanceFromLeft", Slot::CustomDialog::kLeft}}},
    // Go to Layout keeps the calculation of its layout inside its "Layout".
    {{S::kExecuteSQL, S::kInsertFile, S::kInsertFromDevice, S::kAVPlayerPlay, S::kAVPlayerSetOptions, S::kGoToLayout},
     {}},
    {{S::kCloseWindow, S::kSelectWindow}, {{u"Name", Slot::Window::kName}}},
    {{S::kSetWindowTitle}, {{u"Name", Slot::Window::kName}, {u"NewName", Slot::Window::kNewTitle}}},
    {{S::kPerformFindReplace}, {{u"FindCalc", Slot::FindReplace::kFind}, {u"ReplaceCalc", Slot::FindReplace::kReplace}}},
    {{S::kSetSelection}, {{u"StartPosition", Slot::SetSelection::kStart}, {u"EndPosition", Slot::SetSelection::kEnd}}},
    {{S::kDeleteAccount, S::kEnableAccount}, {{u"AccountName", Slot::Account::kName}}},
    {{S::kResetAccountPassword, S::kRelogin},
     {{u"AccountName", Slot::Account::kName}, {u"Password", Slot::Account::kPassword}}},
    {{S::kSetVariable}, {{u"Value", Slot::Variable::kValue}, {u"Repetition", ScriptStep::kVariableRepetitionSlot}}},
    {{S::kGoToObject, S::kRefreshObject, S::kRefreshPortal},
     {{u"ObjectName", Slot::Object::kName}, {u"Repetition", Slot::Object::kRepetition}}},
    {{S::kSetFieldByName},
     {{u"Result", Slot::SetFieldByName::kValue}, {u"TargetName", Slot::SetFieldByName::kTargetName}}},
    {{S::kInstallTimerScript}, {{u"Interval", Slot::InstallTimerScript::kInterval}, kBare}},
    {{S::kInsertFromURL, S::kExecuteURL}, {{u"CURLOptions", Slot::InsertFromURL::kCURLOptions}, kBare}},
    {{S::kPerformWebScript},
     {{u"ObjectName", Slot::PerformWebScript::kObjectName}, {u"FunctionName", Slot::PerformWebScript::kFunctionName}}},
    {{S::kGetFolderPath},
     {{u"Repetition", ScriptStep::kVariableRepetitionSlot}, {u"DialogTitle", Slot::Variable::kDialogTitle},
      {u"DefaultLocation", Slot::Variable::kDefaultLocation}}},
    {{S::kTriggerConnection},
     {{u"Auth", Slot::TriggerConnection::kAuthentication}, {u"JSONData", Slot::TriggerConnection::kJSONData},
      {u"CURLOptions", Slot::TriggerConnection::kRequestOptions}, kBare}},
    {{S::kSetPersistentData},
     {{u"Value", Slot::SetPersistentData::kValue}, {u"InstanceId", Slot::SetPersistentData::kInstanceID}}},
};

/// What the reader takes for a calculation, by step. Names are compared exactly.
const CalcRow kReaderRows[] = {
    {{S::kSendDDEExecute}, {{u"ServiceName", Slot::DDE::kService}, {u"Topic", Slot::DDE::kTopic},
                            {u"Command", Slot::DDE::kCommands}}},
    {{S::kGoToRelatedRecord, S::kMoveResizeWindow, S::kNewWindow, S::kGoToRecordList},
     {{u"Name", Slot::Window::kName}, {u"Height", Slot::Window::kHeight, kNumber},
      {u"Width", Slot::Window::kWidth, kNumber}, {u"DistanceFromTop", Slot::Window::kTop, kNumber},
      {u"DistanceFromLeft", Slot::Window::kLeft, kNumber}}},
    {{S::kChangePassword}, {{u"OldPassword", Slot::ChangePassword::kOld}, {u"NewPassword", Slot::ChangePassword::kNew}}},
    {{S::kShowCustomDialog},
     {{u"Title", Slot::CustomDialog::kTitle}, {u"Message", Slot::CustomDialog::kMessage},
      {u"Button1", Slot::CustomDialog::kFirstButton}, {u"Button2", Slot::CustomDialog::kFirstButton + 1},
      {u"Button3", Slot::CustomDialog::kFirstButton + 2}, {u"Height", Slot::CustomDialog::kHeight, kNumber},
      {u"Width", Slot::CustomDialog::kWidth, kNumber}, {u"DistanceFromTop", Slot::CustomDialog::kTop, kNumber},
      {u"DistanceFromLeft", Slot::CustomDialog::kLeft, kNumber}}},
    {{S::kCloseWindow, S::kSelectWindow}, {{u"Name", Slot::Window::kName}}},
    {{S::kSetWindowTitle}, {{u"Name", Slot::Window::kName}, {u"NewName", Slot::Window::kNewTitle}}},
    {{S::kPerformFindReplace}, {{u"FindCalc", Slot::FindReplace::kFind}, {u"ReplaceCalc", Slot::FindReplace::kReplace}}},
    {{S::kSetSelection}, {{u"StartPosition", Slot::SetSelection::kStart}, {u"EndPosition", Slot::SetSelection::kEnd}}},
    {{S::kAddAccount, S::kResetAccountPassword, S::kRelogin},
     {{u"AccountName", Slot::Account::kName}, {u"Password", Slot::Account::kPassword}}},
    {{S::kDeleteAccount, S::kEnableAccount}, {{u"AccountName", Slot::Account::kName}}},
    {{S::kSetVariable}, {{u"Value", Slot::Variable::kValue}, {u"Repetition", ScriptStep::kVariableRepetitionSlot}}},
    {{S::kGoToObject, S::kRefreshObject, S::kRefreshPortal},
     {{u"ObjectName", Slot::Object::kName}, {u"Repetition", Slot::Object::kRepetition}}},
    {{S::kSetWebViewer}, {{u"ObjectName", Slot::Object::kName}, {u"URL", Slot::SetWebViewer::kURL}}},
    {{S::kSetFieldByName},
     {{u"Result", Slot::SetFieldByName::kValue}, {u"TargetName", Slot::SetFieldByName::kTargetName}}},
    {{S::kInstallTimerScript}, {{u"Interval", Slot::InstallTimerScript::kInterval}}},
    {{S::kInsertFromURL}, {{u"CURLOptions", Slot::InsertFromURL::kCURLOptions}}},
    {{S::kPerformWebScript},
     {{u"ObjectName", Slot::PerformWebScript::kObjectName}, {u"FunctionName", Slot::PerformWebScript::kFunctionName}}},
    {{S::kGetFolderPath},
     {{u"Value", Slot::Variable::kValue}, {u"Repetition", ScriptStep::kVariableRepetitionSlot},
      {u"DialogTitle", Slot::Variable::kDialogTitle}, {u"DefaultLocation", Slot::Variable::kDefaultLocation}}},
    {{S::kAbortTransaction},
     {{u"Condition", Slot::AbortTransaction::kCondition}, {u"ErrorCode", Slot::AbortTransaction::kErrorCode},
      {u"ErrorMessage", Slot::AbortTransaction::kErrorMessage}}},
    {{S::kSetPersistentData},
     {{u"Value", Slot::SetPersistentData::kValue}, {u"InstanceId", Slot::SetPersistentData::kInstanceID}}},
    {{S::kPrintPDF}, {{u"Password", Slot::PrintPDF::kPassword}}},
};

/// Trigger Connection and Execute URL read names in any case, and every name that is not theirs as the main
/// calculation. "Flow" of Trigger Connection is a text.
const CalcElement kConnectionNames[] = {
    {u"Auth", Slot::TriggerConnection::kAuthentication}, {u"JSONData", Slot::TriggerConnection::kJSONData},
    {u"CURLOptions", Slot::TriggerConnection::kRequestOptions},
};
// Kept out of kConnectionNames so that GetStepDetailCalcIndex can answer -1 for it and it is not
// taken as the main calculation.
constexpr Word kFlow = u"Flow";
// clang-format on

/// Set Web Viewer keeps whether its URL is a custom one as the top bit of a 16-bit number.
constexpr int16_t kWebViewerCustomSlot = 0;
// The writer tests this bit alone and ignores the others. The reader stores the whole number anew,
// either 0x8000 or 0.
constexpr uint16_t kWebViewerCustomURL = 0x8000;
constexpr Word kCustomAttr = u"custom";

constexpr Word kButtons = u"Buttons";
constexpr Word kButton = u"Button";
constexpr Word kCommitState = u"CommitState";
constexpr Word kParameters = u"Parameters";
constexpr Word kCount = u"Count";
constexpr Word kUseFoundSet = u"UseFoundSet";

// The first row that lists the step wins, so a step belongs in just one row of a table. The
// pointer refers into the table that was passed in, and callers keep it no longer than that table
// lives.
const CalcRow* FindRow(std::span<const CalcRow> rows, StepId id) {
    for (const CalcRow& row : rows) {
        if (std::ranges::find(row.steps, id) != row.steps.end()) return &row;
    }
    // Null is not the same as a row without elements: for the writer, null means a bare main
    // calculation, and an empty row means that nothing is written from here.
    return nullptr;
}

/// The label of a dialog button of older steps: a quoted literal without its quotes, else a blank.
unistring LegacyButtonLabel(const unistring& calculation) {
    // The literal must begin with a quote and its last quote must be the last character. For "OK"
    // with its quotes the size is 4 and the last quote is at 3, so OK comes back. For "A" & $x the
    // last quote is at 2 and the size is 8, so the label is a blank. Empty text fails the first
    // test, so the subtraction never runs on a size of zero.
    if (calculation.starts_with(u'"') && calculation.rfind(u'"') == calculation.size() - 1) {
        // A single quote character passes the test above as both first and last character. It has
        // to be caught here, since size minus 2 would wrap around.
        return calculation.size() < 2 ? unistring() : unistring(calculation.view().substr(1, calculation.size() - 2));
    }
    // A blank stands for a label that has to be calculated. It differs from the empty label, which
    // comes from a literal with nothing between its quotes.
    return u" ";
}

}  // namespace

// Returns the element that holds the calculation, which is the parent itself when the name is
// empty, or null when nothing was written. Callers use null to decide whether an attribute has an
// element to go on or whether a substitute is needed.
TF_XML_Result* XMLScriptStep::CreateCalcNode(TF_XML_Result* parent, int16_t slot, Word name, bool always) {
    HBAbstractKey table = KUnknown;
    Text calculation;
    // Both early returns come before AppendElement, so a calculation that cannot be fetched or is
    // not wanted leaves no empty element behind.
    if (mStep.GetCalculationText(*mItems, table, calculation, slot)) return nullptr;
    // With `always` set an empty calculation still gets its element. The parameters of a web
    // viewer's function need this to keep their places, and Print PDF uses it for a password that
    // is switched on but empty.
    if (calculation.empty() && !always) return nullptr;

    TF_XML_Result* element = name.empty() ? parent : AppendElement(parent, name);
    XMLCalc writer(mItems->GetFileUser(), mResults);
    writer.GetNode(calculation, element, always);
    // The chunks are an addition for display, written beside the formula. They need the table key
    // that GetCalculationText filled in above.
    if (mShowDisplayCalc) writer.GetChunkNodes(calculation, table, element);
    return element;
}

// The last parameter is ignored and there is no test for empty text, so unlike CreateCalcNode this
// appends an element on every call. An empty name becomes the standard text element and not the
// parent.
TF_XML_Result* XMLScriptStep::CreateTextNode(TF_XML_Result* parent, int16_t slot, Word name, bool) {
    return AppendElement(parent, name.empty() ? StepXML::kText : name, mStep.GetTextData(*mItems, slot));
}

TF_XML_Result* XMLScriptStep::CreateTextNodeWithRepetition(TF_XML_Result* parent, int16_t slot, Word name, bool unused,
                                                           int16_t repetition) {
    TF_XML_Result* element = CreateTextNode(parent, slot, name, unused);
    // A repetition of 1 is the default and is left out, as are negative numbers. So 0 and 3 each
    // give the attribute, while 1 and -1 give none.
    if (repetition == 0 || repetition >= 2) {
        SetAttribute(element, StepXML::kRepetitionAttr, XMLScriptUtils::GetAttribAsUnistring(repetition));
    }
    return element;
}

// Three outcomes are possible. A calculation gives an element with the attribute, true or false.
// No calculation but a set choice gives an element with the attribute alone. Neither gives
// nothing, and the result is null.
TF_XML_Result* XMLScriptStep::CreateMailRecipientCalcNode(TF_XML_Result* parent, int16_t slot, int16_t foundSetSlot,
                                                          Word name) {
    TF_XML_Result* element = CreateCalcNode(parent, slot, name, false);
    // The choice is kept in the step's numeric data, so without a data key there is nothing to
    // read and the attribute is left out altogether.
    if (!mStep.HasDataKey()) return element;
    const bool fromFoundSet = mStep.GetNumericData<bool>(*mItems, foundSetSlot);
    // Without a calculation the element still carries the choice.
    if (!element && fromFoundSet) element = AppendElement(parent, name);
    if (element) SetAttribute(element, kUseFoundSet, StepXML::StateWord(fromFoundSet));
    return element;
}

// Writer and reader both ask this, so they agree on when an export step has workbook calculations.
// A step without a profile gives a null pointer, for which the cast yields null and the answer is
// false.
bool XMLScriptStep::hasExcelProfile(const Items& items, const ScriptStep& step) {
    const std::unique_ptr<TFTranslationProfile> profile = step.GetProfile(*items);
    return dynamic_cast<const TFExcel2007ExportProfile*>(profile.get()) != nullptr;
}

// Tells from the step id alone whether GenerateStepCalculations would write the main calculation
// without a name. The two must be changed together: a step that gets a case of its own there, with
// named elements only, has to be listed here too.
bool XMLScriptStep::WritesBareCalculation(StepId id) {
    switch (id) {
        // The steps whose calculations GenerateStepCalculations writes under names of their own.
        case S::kExportRecords:
        case S::kSaveRecordsAsExcel:
        case S::kSendMail:
        case S::kGoToRecordList:
        case S::kShowCustomDialog:
        case S::kAddAccount:
        case S::kSetWebViewer:
        case S::kAbortTransaction:
        case S::kPrintPDF: return false;
        default: break;
    }
    const CalcRow* row = FindRow(kWriterRows, id);
    // A step without a row writes its calculation bare, so the answer is true. An empty row, such
    // as that of Execute SQL, gives false because there is no element to match. Install Timer
    // Script gives true because kBare stands beside its "Interval".
    return !row || std::ranges::any_of(row->elements, [](const CalcElement& element) { return element.name.empty(); });
}

// Returns the last element that was recorded as written, or null. When that was a bare calculation
// the result is the step element itself, since CreateCalcNode returns the parent for an empty
// name.
TF_XML_Result* XMLScriptStep::GenerateStepCalculations(TF_XML_Result* step) {
    TF_XML_Result* last = nullptr;
    // Slots without a calculation are skipped and leave `last` at the element before them. The
    // span is only used during the call, so the temporary lists passed in below live long enough.
    const auto write = [&](std::span<const CalcElement> elements) {
        for (const CalcElement& element : elements) {
            if (TF_XML_Result* node = CreateCalcNode(step, element.slot, element.name, false)) last = node;
        }
    };

    // The flag governs the calculations inside the switch. Those of Send Mail and the parameters
    // of Perform JavaScript in Web Viewer's step id, kPerformWebScript, come after it and do not
    // depend on the flag.
    if (mStep.Has(StepFlag::kCalculation)) {
        switch (GetStepId()) {
            case S::kExportRecords:
                // An export in another format writes none of these, and the reader then refuses
                // the same names by the same test.
                if (hasExcelProfile(mItems, mStep)) write(kWorkbookCalcs);
                break;
            case S::kSaveRecordsAsExcel: write(kWorkbookCalcs); break;
            case S::kSendMail: break;
            case S::kGoToRecordList:
                // Go to Record List shares its row with Go to Related Record, so either id finds
                // the same window elements. The result is used without a null test, which relies
                // on the row staying in kWriterRows.
                write(FindRow(kWriterRows, S::kGoToRelatedRecord)->elements);
                if (TF_XML_Result* node = CreateCalcNode(step, Slot::Layout::kRecordList, u"RowList", false)) {
                    last = node;
                }
                break;
            case S::kShowCustomDialog:
                write(FindRow(kWriterRows, S::kShowCustomDialog)->elements);
                // The buttons element is appended in any case, so it replaces whatever the title,
                // message and measurements left in `last`.
                last = GenerateCustomDialogButtons(step);
                break;
            case S::kAddAccount: {
                int32_t type = 0;
                // The password is written when the type is 0 and also when the type cannot be
                // fetched, as a true result of GetListValue cuts the test short. With a stored
                // type of 2, only "AccountName" is written.
                const bool ownAccount = mStep.GetListValue(*mItems, Slot::Account::kType, type) || type == 0;
                write(std::initializer_list<CalcElement>{{u"AccountName", Slot::Account::kName}});
                if (ownAccount) write(std::initializer_list<CalcElement>{{u"Password", Slot::Account::kPassword}});
                break;
            }
            case S::kSetWebViewer:
                write(std::initializer_list<CalcElement>{{u"ObjectName", Slot::Object::kName}});
                if (TF_XML_Result* url = CreateCalcNode(step, Slot::SetWebViewer::kURL, u"URL", false)) {
                    last = url;
                    if (mStep.HasDataKey()) {
                        // The number is read only once a URL element exists, because the attribute
                        // has no other place to go. A stored 0x8000 gives true, and 0 gives false.
                        const auto custom = mStep.GetNumericData<uint16_t>(*mItems, kWebViewerCustomSlot);
                        SetAttribute(url, kCustomAttr, StepXML::StateWord((custom & kWebViewerCustomURL) != 0));
                    }
                }
                break;
            case S::kAbortTransaction:
                if (mStep.Has(StepFlag::AbortTransaction::kCondition)) {
                    write(std::initializer_list<CalcElement>{{u"Condition", Slot::AbortTransaction::kCondition}});
                }
                // One flag covers both the code and the message: without it a stored message is
                // not written either.
                if (mStep.Has(StepFlag::AbortTransaction::kErrorCode)) {
                    write(std::initializer_list<CalcElement>{{u"ErrorCode", Slot::AbortTransaction::kErrorCode},
                                                             {u"ErrorMessage", Slot::AbortTransaction::kErrorMessage}});
                }
                break;
            case S::kTriggerConnection:
                // The flow is a text and comes ahead of the calculations, with no test for whether
                // it is empty. It stays the result only if none of the calculations in the row is
                // written.
                last = CreateTextNode(step, Slot::TriggerConnection::kName, kFlow);
                write(FindRow(kWriterRows, S::kTriggerConnection)->elements);
                break;
            case S::kPrintPDF:
                // The password is part of the stored print settings when there are some.
                if (!mStep.Has(StepFlag::kSpecification)) {
                    // When the password option is on, the element is written even for an empty
                    // calculation, so the option can still be seen in the output.
                    const bool always = mStep.Has(StepFlag::PDFFile::kPassword);
                    if (TF_XML_Result* node = CreateCalcNode(step, Slot::PrintPDF::kPassword, u"Password", always)) {
                        last = node;
                    }
                }
                break;
            default:
                // A listed step writes just what its row holds, which is nothing for an empty row.
                // Only a step that is not listed falls back to the bare calculation.
                if (const CalcRow* row = FindRow(kWriterRows, GetStepId())) {
                    write(row->elements);
                } else {
                    write(std::initializer_list<CalcElement>{kBare});
                }
        }
    }
    // The result is not kept, so for Send Mail this method returns null even though elements were
    // written.
    if (IsStep(S::kSendMail)) GenerateMailCalculations(step);
    // This replaces `last` whether or not the object and function names were written, as the
    // parameters element is appended in any case.
    if (IsStep(S::kPerformWebScript)) last = GeneratePerformScriptParameters(step);
    return last;
}

void XMLScriptStep::GenerateMailCalculations(TF_XML_Result* step) {
    // The index picks the calculation and its found-set slot together, which is why the recipients
    // must lead kMailCalcs.
    for (int16_t i = 0; i < kMailRecipientCount; ++i) {
        CreateMailRecipientCalcNode(step, kMailCalcs[i].slot, kCollectSlots[i], kMailCalcs[i].name);
    }
    // Starts behind the recipients. Writing them here as well would give each a second element
    // without its attribute.
    for (const CalcElement& element : std::span(kMailCalcs).subspan(kMailRecipientCount)) {
        CreateCalcNode(step, element.slot, element.name, false);
    }
}

// Writes one element for each of the kButtonCount buttons, used or not. The names are all the
// same, so position alone tells the buttons apart, and GetStepCustomDialogButtons counts them in
// the same order.
TF_XML_Result* XMLScriptStep::GenerateCustomDialogButtons(TF_XML_Result* step) {
    using namespace Slot::CustomDialog;
    TF_XML_Result* buttons = AppendElement(step, kButtons);
    for (int16_t i = 0; i < kButtonCount; ++i) {
        TF_XML_Result* button = CreateCalcNode(buttons, static_cast<int16_t>(kFirstButton + i), kButton, false);
        if (!button) {
            // Older steps keep a label of plain text, which becomes a text constant.
            const unistring label = mStep.GetTextData(*mItems, static_cast<int16_t>(kFirstButtonLabel + i));
            // The element is appended even if there is no label, because a gap would move the
            // later buttons one place forward.
            button = AppendElement(buttons, kButton);
            if (!label.empty()) {
                const Text quoted(u"\"" + label + u"\"");
                XMLCalc writer(mItems->GetFileUser(), mResults);
                // A label of OK is written as the formula "OK" with its quotes. When it is read
                // back, LegacyButtonLabel takes the quotes off again.
                writer.GetNode(quoted, button, false);
                if (mShowDisplayCalc) writer.GetChunkNodes(quoted, KNull, button);
            }
        }
        // The commit states are numeric data of the step, so without a data key the buttons go out
        // without this attribute.
        if (mStep.HasDataKey()) {
            SetBoolAttribFromStepNumericData(button, kCommitState, static_cast<int16_t>(kFirstButtonCommits + i));
        }
    }
    return buttons;
}

// The parameters element is returned in every case. Without a data key it has neither a count nor
// children, which the reader takes as nothing to read.
TF_XML_Result* XMLScriptStep::GeneratePerformScriptParameters(TF_XML_Result* step) {
    using namespace Slot::PerformWebScript;
    TF_XML_Result* parameters = AppendElement(step, kParameters);
    if (!mStep.HasDataKey()) return parameters;
    // The cap keeps the slots computed below inside the range set aside for parameters. The
    // limited number is also the one written as the count, so count and elements agree.
    const int32_t count =
        std::min(mStep.GetNumericData<int32_t>(*mItems, Slot::PerformWebScript::kParameterCount), kMaxParameters);
    SetAttribute(parameters, kCount, unistring::NumToString(count));
    for (int32_t n = 1; n <= count; ++n) {
        // The names count from 1 and the slots from kFirstParameter, so P1 is in kFirstParameter
        // and P3 in kFirstParameter + 2.
        const auto slot = static_cast<int16_t>(kFirstParameter - 1 + n);
        // Empty parameters are written too. The reader goes by position and not by name, so if an
        // empty P2 were dropped, P3 would be read as the second parameter.
        CreateCalcNode(parameters, slot, u"P" + unistring::NumToString(n), true);
    }
    return parameters;
}

// Accepts null and then works with empty text. The text is returned even when an error was logged,
// so a caller learns of the trouble only through the log. The flag is passed on to
// XMLReadDocumentCalc: step calculations set it, and the login formulas of an ODBC source do not.
unistring XMLIScriptStep::ReadCalc(const TF_XML_Result* calculation, bool noteUnread) {
    if (calculation) calculation->MarkRead();
    unistring text = calculation ? calculation->value : unistring();
    unistring shown;
    const DBTableAliasCatalog& occurrences = mItems->GetFileUser().GetTableAliasCatalog();
    // The entry names the formula, so it takes the message that says so rather than the one for a name.
    if (const Error error = XMLReadDocumentCalc(text, occurrences, KUnknown, nullptr, noteUnread, shown))
        LogError(DBError(error), shown, true);
    return text;
}

void XMLIScriptStep::GetStepCalc(const TF_XML_Result* calculation, int16_t slot, DBDataType type) {
    const HBAbstractKey context = KUnknown;
    const unistring text = ReadCalc(calculation, true);
    // An empty formula is not stored, so whatever the slot held before stays there.
    if (text.empty()) return;
    // If storing fails, the formula is logged and the method ends here, so no button label is kept
    // for a calculation that the step does not have.
    if (const Error stored = mStep.SetCalculation(*mItems, context, Text(text), type, slot)) {
        LogError(DBError(stored), text, false);
        return;
    }
    using namespace Slot::CustomDialog;
    // A dialog button is stored twice, as a calculation and as a plain label. The text slot is the
    // distance from the first button, so the calculation in kFirstButton + 1 puts its label into
    // text slot 1.
    if (IsStep(S::kShowCustomDialog) && slot >= kFirstButton && slot < kFirstButton + kButtonCount) {
        mStep.SetTextData(*mItems, LegacyButtonLabel(text), static_cast<int16_t>(slot - kFirstButton));
    }
}

// Stores the calculation inside a named element, then the choices that go with it. The result
// tells whether a "Calculation" child was present, not whether its formula was accepted or stored.
bool XMLIScriptStep::GetStepDetailCalc(const TF_XML_Result* element, int16_t slot, DBDataType type) {
    const TF_XML_Result* calculation = nullptr;
    for (const TF_XML_Result* child = mStepResults->GetFirstChild(element); child;
         child = mStepResults->GetNextPeer(child)) {
        // Only the first such child counts. The search stops there and later ones are not looked
        // at.
        if (IsNamed(child, StepXML::kCalculation)) {
            calculation = child;
            break;
        }
    }
    // The code below runs even without a calculation, because an element may carry nothing but an
    // attribute, and because some flags must be cleared when the calculation is absent.
    if (calculation) GetStepCalc(calculation, slot, type);
    const bool found = calculation != nullptr;

    const StepId id = static_cast<StepId>(mStepId);
    if (id == S::kSetWebViewer && element->name == u"URL") {
        // When the attribute is absent the stored number is left as it is. When it is present, any
        // value other than the exact word for true stores 0.
        if (const TF_XML_Result* custom = mStepResults->FindAttribute(kCustomAttr, element)) {
            mStep.SetNumericData<uint16_t>(*mItems, custom->value == StepXML::kTrue ? kWebViewerCustomURL : 0,
                                           kWebViewerCustomSlot);
        }
        return found;
    }
    switch (id) {
        case S::kSendMail:
            for (int16_t i = 0; i < kMailRecipientCount; ++i) {
                // The recipient is recognised by its element name, so the choice is kept even for
                // an element that the writer made for the attribute alone.
                if (IsNamed(element, kMailCalcs[i].name))
                    GetStepNumericDataFromBoolAttrib(element, kUseFoundSet, kCollectSlots[i]);
            }
            break;
        case S::kSetFieldByName:
            // The flag follows the presence of the calculation both ways: an element without one
            // clears it. The slot is tested so that "Result" does not touch the flag of
            // "TargetName".
            if (slot == Slot::SetFieldByName::kTargetName) mStep.SetFlag(StepFlag::SetFieldByName::kTargetName, found);
            break;
        case S::kReadFromDataFile:
        case S::kSetDataFilePosition:
            if (slot == Slot::DataFile::kAmount) mStep.SetFlag(StepFlag::DataFile::kAmount, found);
            break;
        case S::kAbortTransaction:
            // The writer tests these two flags before it writes the condition or the error code
            // and message, so they have to be set here for the calculations to be written out
            // again.
            if (slot == Slot::AbortTransaction::kCondition)
                mStep.SetFlag(StepFlag::AbortTransaction::kCondition, found);
            if (slot == Slot::AbortTransaction::kErrorCode)
                mStep.SetFlag(StepFlag::AbortTransaction::kErrorCode, found);
            break;
        default: break;
    }
    return found;
}

// Returns the slot for an element of the current step, or -1 when the name is not one of its
// calculations. The type is set to text first, so it has a value on every path, and only a hit in
// a table can change it to a number.
int XMLIScriptStep::GetStepDetailCalcIndex(const TF_XML_Result* element, DBDataType& type) const {
    type = DBDataType::kText;
    const StepId id = static_cast<StepId>(mStepId);
    const unistring& name = element->name;
    const auto lookUp = [&](std::span<const CalcElement> elements) -> int {
        // The comparison is exact, so "worksheet" does not find "WorkSheet". The steps that ignore
        // case do not use this lookup.
        const auto found = std::ranges::find(elements, Word(name), &CalcElement::name);
        if (found == elements.end()) return -1;
        type = found->type;
        return found->slot;
    };

    switch (id) {
        // The answer depends on the profile the step already has. The export's profile must
        // therefore be stored before its workbook elements are looked up, or they all give -1.
        case S::kExportRecords: return XMLScriptStep::hasExcelProfile(mItems, mStep) ? lookUp(kWorkbookCalcs) : -1;
        case S::kSaveRecordsAsExcel: return lookUp(kWorkbookCalcs);
        case S::kSendMail: return lookUp(kMailCalcs);
        case S::kTriggerConnection:
            if (name.CaseInsensitiveEqual(kFlow)) return -1;
            [[fallthrough]];
        case S::kExecuteURL:
            for (const CalcElement& element : kConnectionNames) {
                // Trigger Connection may match any of the three names. For Execute URL only an
                // entry with the slot kCURLOptions counts, so "Auth" and "JSONData" fall through
                // to the main calculation. The "CURLOptions" entry serves both steps only while
                // kRequestOptions and kCURLOptions have the same value.
                if (name.CaseInsensitiveEqual(element.name) &&
                    (id == S::kTriggerConnection || element.slot == Slot::InsertFromURL::kCURLOptions)) {
                    return element.slot;
                }
            }
            // Trigger Connection writes its flow a second time as "Text": only an element that holds a formula is
            // its main one, and the rest go to the texts.
            if (id != S::kTriggerConnection) return Slot::kMain;
            for (const TF_XML_Result* child = mStepResults->GetFirstChild(element); child;
                 child = mStepResults->GetNextPeer(child)) {
                if (IsNamed(child, StepXML::kCalculation)) return Slot::kMain;
            }
            return -1;
        default: break;
    }
    const CalcRow* row = FindRow(kReaderRows, id);
    return row ? lookUp(row->elements) : -1;
}

// Reads the parameters by position: the names P1, P2 and so on are not looked at, and the first
// child of each is taken as its calculation.
void XMLIScriptStep::GetPerformScriptParameters(const TF_XML_Result* parameters) {
    using namespace Slot::PerformWebScript;
    const TF_XML_Result* countAttribute = mStepResults->FindAttribute(kCount, parameters);
    int64_t listed = 0;
    for (const TF_XML_Result* child = mStepResults->GetFirstChild(parameters); child;
         child = mStepResults->GetNextPeer(child)) {
        ++listed;
    }
    // With neither a count nor children the step keeps the parameters it has. A count of 0 is
    // different: it goes on and is stored.
    if (!countAttribute && listed == 0) return;
    // Every parameter that stands in the list is read, whatever the count says. The slots end at the last 16-bit
    // index, so a larger count would wrap onto other calculations.
    const int64_t written = countAttribute ? unistring(countAttribute->value).StringToNum() : 0;
    // With a count of 2 and three children, 3 is used. With a count of 5 and three children, 5 is
    // used and the last two slots get an empty calculation. The comparison is done in 64 bits, so
    // an oversized count is limited before it is narrowed to 32.
    const auto count = static_cast<int32_t>(std::clamp<int64_t>(std::max(written, listed), INT32_MIN, kMaxParameters));
    mStep.SetNumericData<int32_t>(*mItems, count, kParameterCount);
    const TF_XML_Result* child = mStepResults->GetFirstChild(parameters);
    for (int32_t n = 0; n < count; ++n) {
        // Counts from 0 where the writer counts from 1, and lands on the same slots: n = 0 is the
        // parameter written as P1.
        const auto slot = static_cast<int16_t>(kFirstParameter + n);
        if (const TF_XML_Result* calculation = mStepResults->GetFirstChild(child)) {
            GetStepCalc(calculation, slot, DBDataType::kText);
        } else {
            (void)mStep.SetCalculation(*mItems, KUnknown, Text(), DBDataType::kText, slot);
        }
        // Once the list has run out, `child` stays null for the remaining rounds, in which the
        // slots up to the count are emptied.
        child = child ? mStepResults->GetNextPeer(child) : nullptr;
    }
}

// Places are given out by `accepted`, which grows only for real buttons. A foreign element between
// two buttons is logged and does not shift the second one.
void XMLIScriptStep::GetStepCustomDialogButtons(const TF_XML_Result* buttons) {
    using namespace Slot::CustomDialog;
    int16_t accepted = 0;
    for (const TF_XML_Result* child = mStepResults->GetFirstChild(buttons); child;
         child = mStepResults->GetNextPeer(child)) {
        // Buttons beyond kButtonCount are logged like unknown elements, since their slots would
        // run past those of the last button.
        if (!IsNamed(child, kButton) || accepted >= kButtonCount) {
            LogUnknownElement(kButtons, child);
            continue;
        }
        GetStepNumericDataFromBoolAttrib(child, kCommitState, static_cast<int16_t>(kFirstButtonCommits + accepted));
        // The result is not needed: a button without a calculation still uses up its place, just
        // as the writer puts out an empty element for one.
        GetStepDetailCalc(child, static_cast<int16_t>(kFirstButton + accepted), DBDataType::kText);
        ++accepted;
    }
}

}  // namespace Zelto
