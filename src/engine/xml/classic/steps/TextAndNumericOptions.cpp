// The texts and numbers of a step that are neither calculations nor choices: the step's text, the serial numbers of
// Replace Field Contents, how Send Mail sends, the voice of Speak, the event of Send Event, the style of a new window
// and what Save Records as Excel saves.

#include <algorithm>
#include <initializer_list>

#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/resource/DBResource.h"
#include "engine/foundation/xml/XMLReading.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepSlots.h"
#include "engine/script/options/TFMailOptions.h"
#include "engine/session/WindowTypes.h"
#include "engine/xml/classic/steps/StepVocabulary.h"
#include "engine/xml/classic/steps/XMLIScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptUtils.h"
#include "strings/common.h"

namespace Zelto {

namespace {

using S = StepId;
using Word = std::u16string_view;
using Mail = TFMailOptions;
namespace Slot = StepSlot;

// One row serves both directions: the writer looks it up by number, the reader by word.
struct NamedNumber {
    int32_t number;
    Word word;
};

// The words of how Send Mail sends. The writer takes the first word of a number and the last word for any other
// number; the reader takes the first number of a word and `readOther` for any other word.
struct MailEnumeration {
    // The element's own name; the chosen word goes into its "type" attribute.
    Word element;
    // The slot also decides the width of the stored number: the encryption slot is handled as 8
    // bits and the other two as 16, in the writer and in the reader alike.
    int16_t slot;
    // The order counts, because the last row doubles as the writer's fallback. A row added at the
    // end would change what an unlisted number is written as, so new words belong before it. The
    // list must not be empty.
    std::initializer_list<NamedNumber> words;
    // In all three tables this is the number of the last row, so an unlisted number is written as
    // the last word and reads back as that word's number.
    int32_t readOther;
};

// clang-format off
const MailEnumeration kMailEnumerations[] = {
    {u"SMTPEncryptionType", Mail::kEncryptionSlot,
     {{static_cast<int32_t>(Mail::Encryption::kSSL), u"SMTPEncryptionSSL"},
      {static_cast<int32_t>(Mail::Encryption::kStartTLS), u"SMTPEncryptionTLS"},
      {static_cast<int32_t>(Mail::Encryption::kNone), u"SMTPEncryptionNone"}},
     static_cast<int32_t>(Mail::Encryption::kNone)},
    {u"SMTPAuthenticationType", Mail::kAuthenticationSlot,
     {{static_cast<int32_t>(Mail::Authentication::kPassword), u"SMTPAuthenticationPlain"},
      {static_cast<int32_t>(Mail::Authentication::kCramMD5), u"SMTPAuthenticationCramMD5"},
      {static_cast<int32_t>(Mail::Authentication::kNone), u"SMTPAuthenticationNone"}},
     static_cast<int32_t>(Mail::Authentication::kNone)},
    {u"OAuthProvider", Mail::kOAuthProviderSlot,
     {{static_cast<int32_t>(Mail::OAuthProvider::kMicrosoft), u"OAuthProviderMicrosoft"},
      {static_cast<int32_t>(Mail::OAuthProvider::kGoogle), u"OAuthProviderGoogle"}},
     static_cast<int32_t>(Mail::OAuthProvider::kGoogle)},
};
// clang-format on

struct StateElement {
    // The element carries its switch in "state", unlike the attributes of "Event", which sit
    // together on one element.
    Word element;
    int16_t slot;
};
// Writer and reader both walk this table, so a new row is written and read without further code.
// The elements appear in the output in this order.
constexpr StateElement kMailSwitches[] = {
    {u"MultipleEmails", Mail::kMailPerRecordSlot},
    {u"SendViaSMTP", Mail::kViaSMTPSlot},
    {u"SendViaOAuthAuthentication", Mail::kViaOAuthSlot},
};

/// The attributes of "Event", each with where it is kept.
struct EventAttribute {
    // The spelling has to match exactly on reading, including the capitals that differ from row to
    // row, such as "class" beside "TargetName".
    Word name;
    int16_t slot;
    // The kind picks the pair of helpers that writes and reads the slot. A code is a number shown
    // as four characters, a boolean is shown as True or False, and a text is copied as it stands.
    enum Kind : uint8_t { kCode, kBoolean, kText } kind;
};
// Table order is attribute order in the output. "id" names the event here, not the step, whose own
// "id" sits on the step element.
constexpr EventAttribute kEventAttributes[] = {
    {u"class", Slot::SendEvent::kEventClass, EventAttribute::kCode},
    {u"id", Slot::SendEvent::kEventID, EventAttribute::kCode},
    {u"TargetName", Slot::SendEvent::kTargetName, EventAttribute::kText},
    {u"TargetType", Slot::SendEvent::kTargetType, EventAttribute::kCode},
    {u"BringTargetToForeground", Slot::SendEvent::kBringTargetToFront, EventAttribute::kBoolean},
    {u"WaitForCompletion", Slot::SendEvent::kWaitForCompletion, EventAttribute::kBoolean},
    {u"CopyResultToClipboard", Slot::SendEvent::kCopyResult, EventAttribute::kBoolean},
};

/// The switches of a new window that "NewWndStyles" shows in words; only "Styles" is read back.
struct StyleSwitch {
    // The word is also what IsShownWindowStyle compares with, so a row added to one of the two
    // tables below is at once accepted on reading.
    Word name;
    DocWndAdvancedStyle bit;
};
// These are written for every new window, whatever its kind.
constexpr StyleSwitch kWindowControls[] = {
    {u"Resize", WindowStyle::kResize},
    {u"Maximize", WindowStyle::kMaximize},
    {u"Minimize", WindowStyle::kMinimize},
    {u"Close", WindowStyle::kClose},
};
// These are written only if the styles hold kToolbarsFromStyle; otherwise the attributes are left
// out rather than shown as No.
constexpr StyleSwitch kWindowBars[] = {
    {u"MenuBar", WindowStyle::kMenuBar},
    {u"Toolbars", WindowStyle::kToolbars},
    {u"DimParentWindow", WindowStyle::kDimParentWindow},
};

// The words from here on are used by both the writers and the readers below, so changing one
// changes what is written and also stops elements that carry the older word from being taken.
constexpr Word kSaveType = u"SaveType";
constexpr Word kUseFieldNames = u"UseFieldNames";
constexpr Word kSerialNumbers = u"SerialNumbers";
constexpr Word kSpeechOptions = u"SpeechOptions";
constexpr Word kEvent = u"Event";
constexpr Word kNewWndStyles = u"NewWndStyles";
constexpr Word kStyles = u"Styles";
/// The word of a new window's kind, beside the switches.
constexpr Word kWindowKind = u"Style";

/// Whether an attribute of "NewWndStyles" is one of the words that only show what "Styles" carries.
bool IsShownWindowStyle(const unistring& name) {
    // The comparison is exact, so a word with other capitals is not counted as a shown style and
    // stays unmarked.
    const auto named = [&](const StyleSwitch& each) { return name == each.name; };
    return name == kWindowKind || std::ranges::any_of(kWindowControls, named) ||
           std::ranges::any_of(kWindowBars, named);
}
// This is the element "Name" with a capital, not StepXML::kName, which is the attribute "name".
// The vocabulary's words need their StepXML prefix in this file, which keeps the two apart.
constexpr Word kName = u"Name";
constexpr Word kFlow = u"Flow";
constexpr Word kTypeAttr = u"type";
constexpr Word kInitialValueAttr = u"InitialValue";
constexpr Word kIncrementAttr = u"increment";
constexpr Word kUseEntryOptionsAttr = u"UseEntryOptions";
constexpr Word kUpdateEntryOptionsAttr = u"UpdateEntryOptions";
constexpr Word kPerformAutoEnterAttr = u"PerformAutoEnter";
constexpr Word kVoiceCreatorAttr = u"VoiceCreator";
constexpr Word kVoiceIdAttr = u"VoiceId";
constexpr Word kVoiceNameAttr = u"VoiceName";
constexpr Word kWaitForCompletionAttr = u"WaitForCompletion";
constexpr Word kCurrentRecord = u"CurrentRecord";
constexpr Word kBrowsedRecords = u"BrowsedRecords";

/// A number of XML keeps its low 32 bits, so that an unsigned one reads back whole.
int32_t Low32Bits(const unistring& text) { return static_cast<int32_t>(static_cast<uint32_t>(text.StringToNum())); }

}  // namespace

// Writes the elements that belong to the step's kind and returns the text element if the step's
// plain text was written as its last act. A null result is no failure: it also stands for a step
// without stored data, a step without text and a step whose options were written as elements of
// their own.
TF_XML_Result* XMLScriptStep::GenerateStepTextAndOrNumericData(TF_XML_Result* step) {
    if (!mStep.HasDataKey()) return nullptr;
    // Without the text flag no text element is made at all, so a step without text differs from
    // one whose text is empty.
    const bool hasText = mStep.Has(StepFlag::kText);
    const auto textElement = [&](int16_t slot, Word name) {
        return hasText ? CreateTextNode(step, slot, name) : nullptr;
    };

    switch (GetStepId()) {
        case S::kExportRecords:
            // An export with an Excel profile is written like Save Records as Excel and gets no
            // text element. Any other export writes its text, and "UseFieldNames" only when the
            // names are turned off.
            if (!hasExcelProfile(mItems, mStep)) {
                GenerateNoFieldNames(step);
                return textElement(Slot::kMain, {});
            }
            GenerateSaveRecordsOptions(step);
            return nullptr;
        case S::kSaveRecordsAsExcel: GenerateSaveRecordsOptions(step); return nullptr;
        case S::kSendEvent:
            // The text goes in before "Event", and its node is not handed back to the caller.
            textElement(Slot::SendEvent::kText, {});
            GenerateSendEventOptions(step);
            return nullptr;
        case S::kSendMail: GenerateMailOptions(step); return nullptr;
        case S::kSpeak: GenerateSpeechOptions(step); return nullptr;
        // These three steps can open a window, so they share one writer for its styles.
        case S::kGoToRelatedRecord:
        case S::kNewWindow:
        case S::kGoToRecordList: GenerateNewWindowStyles(step); return nullptr;
        case S::kReplaceFieldContents: GenerateSerialNumbers(step); return nullptr;
        case S::kSetVariable:
        case S::kGetFolderPath:
        case S::kSetPersistentData: return textElement(Slot::kMain, kName);
        // These steps must be listed, because the default below would otherwise write the text of
        // their main slot as an element here.
        case S::kShowCustomDialog:
        case S::kAVPlayerPlay:
        case S::kAVPlayerSetOptions:
        case S::kConfigureLocalNotification:
        case S::kConfigureNFCReading: return nullptr;
        // A step that is not named above writes its main text if it has one, so a new step with
        // special texts needs its own case.
        default: return textElement(Slot::kMain, {});
    }
}

void XMLScriptStep::GenerateSaveRecordsOptions(TF_XML_Result* step) {
    const auto records = mStep.GetNumericData<int16_t>(*mItems, Slot::SaveRecordsAsExcel::kRecords);
    // With 0 stored no choice was made and "SaveType" is left out. Any other number than kCurrent
    // is written as BrowsedRecords.
    if (records != 0) {
        TF_XML_Result* saveType = AppendElement(step, kSaveType);
        SetAttribute(saveType, StepXML::kValue,
                     records == StepChoice::Records::kCurrent ? kCurrentRecord : kBrowsedRecords);
    }
    // The step keeps 0 where the field names head the columns, as the workbook writer reads it.
    TF_XML_Result* fieldNames = AppendElement(step, kUseFieldNames);
    // This form of GetNumericData also reports whether the slot holds anything, so a stored 0 can
    // be told from nothing stored. A stored 0 gives True, a stored 1 gives False, and an empty
    // slot gives the element without a "state".
    uint8_t noFieldNames = 0;
    if (mStep.GetNumericData(*mItems, noFieldNames, Slot::SaveRecordsAsExcel::kUseFieldNames)) {
        SetAttribute(fieldNames, StepXML::kState, StepXML::StateWord(noFieldNames == 0));
    }
}

void XMLScriptStep::GenerateNoFieldNames(TF_XML_Result* step) {
    // An export to a workbook that its file's extension chooses heads its columns with the names unless the step says
    // otherwise, which is written only then.
    uint8_t noFieldNames = 0;
    // Nothing stored and a stored 0 both mean that the names are used, and both leave the step
    // without the element.
    if (!mStep.GetNumericData(*mItems, noFieldNames, Slot::SaveRecordsAsExcel::kUseFieldNames) || noFieldNames == 0) {
        return;
    }
    SetAttribute(AppendElement(step, kUseFieldNames), StepXML::kState, StepXML::StateWord(false));
}

void XMLScriptStep::GenerateSendEventOptions(TF_XML_Result* step) {
    // One "Event" element takes all the attributes, which are added in the order of the table.
    TF_XML_Result* event = AppendElement(step, kEvent);
    for (const EventAttribute& attribute : kEventAttributes) {
        switch (attribute.kind) {
            case EventAttribute::kCode:
                SetQuadCharAttribFromStepNumericData(event, attribute.name, attribute.slot);
                break;
            case EventAttribute::kBoolean:
                SetBoolAttribFromStepNumericData(event, attribute.name, attribute.slot);
                break;
            case EventAttribute::kText:
                // Without the text flag "TargetName" is left out altogether instead of being
                // written empty.
                if (mStep.Has(StepFlag::kText)) {
                    SetAttribute(event, attribute.name, mStep.GetTextData(*mItems, attribute.slot));
                }
                break;
        }
    }
}

// Every switch and every enumeration gets its element, whatever the slots hold. The switches come
// first, then the three enumerations in table order.
void XMLScriptStep::GenerateMailOptions(TF_XML_Result* step) {
    for (const StateElement& element : kMailSwitches) {
        SetBoolAttribFromStepNumericData(AppendElement(step, element.element), StepXML::kState, element.slot);
    }
    for (const MailEnumeration& enumeration : kMailEnumerations) {
        // The encryption is one byte, the others 16 bits.
        const int32_t number = enumeration.slot == Mail::kEncryptionSlot
                                   ? mStep.GetNumericData<int8_t>(*mItems, enumeration.slot)
                                   : mStep.GetNumericData<int16_t>(*mItems, enumeration.slot);
        // The first row with the number wins, so if two words shared a number only the earlier one
        // would ever be written.
        const auto* found = std::ranges::find(enumeration.words, number, &NamedNumber::number);
        // An unlisted number falls back to the last row: an unknown encryption becomes
        // SMTPEncryptionNone, an unknown provider OAuthProviderGoogle. Stepping back from the end
        // relies on the list having at least one row.
        const Word word = found != enumeration.words.end() ? found->word : std::prev(enumeration.words.end())->word;
        SetAttribute(AppendElement(step, enumeration.element), kTypeAttr, word);
    }
}

void XMLScriptStep::GenerateSpeechOptions(TF_XML_Result* step) {
    TF_XML_Result* speech = AppendElement(step, kSpeechOptions);
    SetQuadCharAttribFromStepNumericData(speech, kVoiceCreatorAttr, Slot::Speak::kVoiceCreator);
    // The id is taken as unsigned, so one above 2147483647 is written as a positive number. The
    // reader stores the same 32 bits.
    SetAttribute(speech, kVoiceIdAttr,
                 unistring::NumToString(mStep.GetNumericData<uint32_t>(*mItems, Slot::Speak::kVoiceID)));
    // The voice's name depends on the text flag; its creator and id are numbers and are written
    // without asking for it.
    if (mStep.Has(StepFlag::kText)) {
        SetAttribute(speech, kVoiceNameAttr, mStep.GetTextData(*mItems, Slot::Speak::kVoiceName));
    }
    SetBoolAttribFromStepNumericData(speech, kWaitForCompletionAttr, Slot::Speak::kWaitForCompletion);
}

void XMLScriptStep::GenerateNewWindowStyles(TF_XML_Result* step) {
    DocWndAdvancedStyle styles = mStep.GetNumericData<uint32_t>(*mItems, Slot::Window::kStyle);
    // A stored 0 stands for no styles chosen and is replaced before anything is written, so that
    // the number in "Styles" and the words beside it describe the same window.
    if (styles == 0) styles = WindowStyle::kDefault;

    // The answers are words of the current language, so they vary between installations and only
    // "Styles" can carry the value back.
    const auto yesOrNo = [&](DocWndAdvancedStyle bit) {
        return Localized((styles & bit) ? StringId::kYes : StringId::kNo);
    };
    TF_XML_Result* element = AppendElement(step, kNewWndStyles);
    SetAttribute(element, kStyles, unistring::NumToString(styles));
    for (const StyleSwitch& control : kWindowControls) SetAttribute(element, control.name, yesOrNo(control.bit));
    // The window is a document unless a kind bit is set. If several are set, floating is preferred
    // to dialog and dialog to card, so one word is written in any case.
    Word kind = u"Document";
    if (styles & WindowStyle::kFloating) {
        kind = u"Floating";
    } else if (styles & WindowStyle::kDialog) {
        kind = u"Dialog";
    } else if (styles & WindowStyle::kCard) {
        kind = u"Card";
    }
    SetAttribute(element, kWindowKind, kind);
    // The bars say something about the window only when its styles decide them, which this bit
    // tells.
    if (styles & WindowStyle::kToolbarsFromStyle) {
        for (const StyleSwitch& bar : kWindowBars) SetAttribute(element, bar.name, yesOrNo(bar.bit));
    }
}

void XMLScriptStep::GenerateSerialNumbers(TF_XML_Result* step) {
    using namespace Slot::Replace;
    TF_XML_Result* serial = AppendElement(step, kSerialNumbers);
    SetBoolAttribFromStepNumericData(serial, kUseEntryOptionsAttr, kUseFieldSerialOptions);
    // The start and the increment are written only if the field's own serial options are not used.
    // GetSerialNumbers keeps the same rule: it asks for the two attributes only in that case.
    if (!mStep.GetNumericData<bool>(*mItems, kUseFieldSerialOptions)) {
        // The start is text, not a number, so it is written exactly as stored, while the increment
        // is a 32-bit number.
        SetAttribute(serial, kInitialValueAttr, mStep.GetTextData(*mItems, kStartValue));
        SetAttribute(serial, kIncrementAttr,
                     unistring::NumToString(mStep.GetNumericData<int32_t>(*mItems, kIncrement)));
    }
    // The remaining two switches apply in either case, so they stand outside the condition.
    SetBoolAttribFromStepNumericData(serial, kUpdateEntryOptionsAttr, kUpdateNextSerial);
    SetBoolAttribFromStepNumericData(serial, kPerformAutoEnterAttr, Slot::Replace::kPerformAutoEnter);
}

// Takes one child of a step and returns true if its name is known here, even when a missing
// attribute was only logged. False lets GetStepDetails_More try the path reader next. The tests
// run in order and the first name that fits decides; most of them do not look at which step is
// being read.
bool XMLIScriptStep::GetStepTextAndOrNumericDataIfApplicable(const TF_XML_Result* element, const unistring& state) {
    const unistring& name = element->name;
    if (name == kSerialNumbers) {
        GetSerialNumbers(element);
    } else if (name == kFlow) {
        mStep.SetTextData(*mItems, element->value, Slot::TriggerConnection::kName);
    } else if (name == kSaveType) {
        // Without "value" the lack is logged and the stored choice stays untouched, and the
        // element still counts as taken.
        if (!GetAttribute(element, StepXML::kValue, smScratchUnistring2)) {
            LogError(name, DBError(Error::kDataMissing), unistring(StepXML::kValue));
        } else if (smScratchUnistring2 == kBrowsedRecords || smScratchUnistring2 == kCurrentRecord) {
            // Past the test above only two words are possible, so what is not CurrentRecord is
            // BrowsedRecords.
            const int16_t records = smScratchUnistring2 == kCurrentRecord ? StepChoice::Records::kCurrent
                                                                          : StepChoice::Records::kBeingBrowsed;
            mStep.SetNumericData<int16_t>(*mItems, records, Slot::SaveRecordsAsExcel::kRecords);
        }
    } else if (name == kUseFieldNames) {
        // The slot keeps the opposite of the word: True stores 0 and False stores 1, which is how
        // GenerateSaveRecordsOptions turns it back.
        mStep.SetNumericData<bool>(*mItems, state != StepXML::kTrue, Slot::SaveRecordsAsExcel::kUseFieldNames);
    } else if (name == kSpeechOptions) {
        GetSpeechOptions(element);
    } else if (const auto* mailSwitch = std::ranges::find(kMailSwitches, Word(name), &StateElement::element);
               mailSwitch != std::end(kMailSwitches)) {
        // One branch serves all the mail switches, since the row that was found supplies the slot.
        mStep.SetNumericData<bool>(*mItems, state == StepXML::kTrue, mailSwitch->slot);
    } else if (name == u"SMTPUseSSL") {
        // The writers here do not produce this element. It fills the same slot as
        // "SMTPEncryptionType", so if a step has both, the later one in the XML decides.
        mStep.SetNumericData<int8_t>(*mItems, static_cast<int8_t>(Mail::Encryption::kSSL), Mail::kEncryptionSlot);
    } else if (std::ranges::find(kMailEnumerations, Word(name), &MailEnumeration::element) !=
               std::end(kMailEnumerations)) {
        GetMailEnumeration(element);
    } else if (name == kEvent) {
        GetSendEventOptions(element);
    } else if (name == u"ObjectType" || name == StepXML::kText) {
        // Send Event keeps its text in a slot of its own, the one its writer takes it from; for
        // other steps the text goes to the main slot.
        const int16_t slot = IsStep(S::kSendEvent) ? int16_t{Slot::SendEvent::kText} : Slot::kMain;
        mStep.SetTextData(*mItems, element->value, slot);
    } else if (name == kName) {
        // The writer uses this element for the main text of Set Variable, Get Folder Path and Set
        // Persistent Data.
        mStep.SetTextData(*mItems, element->value, Slot::kMain);
    } else if (name == StepXML::kHiddenStepsCount) {
        // The count is kept as text, so it is not checked for being a number.
        mStep.SetTextData(*mItems, element->value, ScriptStep::kHiddenStepsCountSlot);
    } else if (name == kNewWndStyles) {
        for (const TF_XML_Result* attribute = element->firstAttribute; attribute; attribute = attribute->next) {
            // The shown words are marked as read although their values are not used, since
            // "Styles" already carries them. An attribute that is neither shown word nor "Styles"
            // stays unmarked.
            if (IsShownWindowStyle(attribute->name)) attribute->MarkRead();
        }
        if (GetAttribute(element, kStyles, smScratchUnistring2)) {
            // The styles are a set of bits, so the low 32 bits are kept as they are: "4294967295"
            // is stored as -1 and is written out again as 4294967295.
            mStep.SetNumericData<int32_t>(*mItems, Low32Bits(smScratchUnistring2), Slot::Window::kStyle);
        } else {
            LogError(name, DBError(Error::kDataMissing), unistring(kStyles));
        }
    } else {
        // No error is logged here, because the caller still has another reader to offer the child
        // to.
        return false;
    }
    return true;
}

void XMLIScriptStep::GetSerialNumbers(const TF_XML_Result* element) {
    using namespace Slot::Replace;
    // This must come before the check near the end, which reads the slot back. If the attribute is
    // missing, the check uses what the step already holds.
    GetStepNumericDataFromBoolAttrib(element, kUseEntryOptionsAttr, kUseFieldSerialOptions);
    // An empty start is one: the writer gives it to a step that has none yet.
    const bool hasInitialValue =
        XMLGetNodeAttribute(mStepResults, element, kInitialValueAttr, smScratchUnistring2, true);
    // The start has to be stored before the next attribute is read, because the increment is read
    // into the same scratch string.
    if (hasInitialValue) mStep.SetTextData(*mItems, smScratchUnistring2, kStartValue);
    const bool hasIncrement = GetAttribute(element, kIncrementAttr, smScratchUnistring2);
    if (hasIncrement) {
        // A negative increment survives the cut to 32 bits: "-5" becomes 4294967291 as an unsigned
        // number and -5 again as a signed one.
        mStep.SetNumericData<int32_t>(*mItems, Low32Bits(smScratchUnistring2), kIncrement);
    }
    GetStepNumericDataFromBoolAttrib(element, kUpdateEntryOptionsAttr, kUpdateNextSerial);
    GetStepNumericDataFromBoolAttrib(element, kPerformAutoEnterAttr, Slot::Replace::kPerformAutoEnter);
    // With the field's own options in use the two attributes may be missing. Otherwise each
    // missing one is logged, but what was found stays stored: a start of "1" without an increment
    // keeps the 1 and logs only "increment".
    if (mStep.GetNumericData<bool>(*mItems, kUseFieldSerialOptions)) return;
    if (!hasInitialValue) LogError(element->name, DBError(Error::kDataMissing), unistring(kInitialValueAttr));
    if (!hasIncrement) LogError(element->name, DBError(Error::kDataMissing), unistring(kIncrementAttr));
}

void XMLIScriptStep::GetSpeechOptions(const TF_XML_Result* element) {
    // A missing creator is passed over in silence, while a missing voice id is logged below.
    GetStepNumericDataFromQuadCharAttrib(element, kVoiceCreatorAttr, Slot::Speak::kVoiceCreator);
    if (GetAttribute(element, kVoiceIdAttr, smScratchUnistring2)) {
        // An id of "3000000000" is stored as -1294967296, the same 32 bits, which the writer reads
        // as unsigned and gives back as 3000000000.
        mStep.SetNumericData<int32_t>(*mItems, Low32Bits(smScratchUnistring2), Slot::Speak::kVoiceID);
    } else {
        LogError(element->name, DBError(Error::kDataMissing), unistring(kVoiceIdAttr));
    }
    GetStepTextFromAttrib(element, kVoiceNameAttr, Slot::Speak::kVoiceName);
    GetStepNumericDataFromBoolAttrib(element, kWaitForCompletionAttr, Slot::Speak::kWaitForCompletion);
}

void XMLIScriptStep::GetSendEventOptions(const TF_XML_Result* element) {
    // The same table drives the writer, so both sides agree on names, slots and kinds. A missing
    // attribute leaves its slot alone and is not logged.
    for (const EventAttribute& attribute : kEventAttributes) {
        switch (attribute.kind) {
            case EventAttribute::kCode:
                GetStepNumericDataFromQuadCharAttrib(element, attribute.name, attribute.slot);
                break;
            case EventAttribute::kBoolean:
                GetStepNumericDataFromBoolAttrib(element, attribute.name, attribute.slot);
                break;
            case EventAttribute::kText: GetStepTextFromAttrib(element, attribute.name, attribute.slot); break;
        }
    }
}

void XMLIScriptStep::GetMailEnumeration(const TF_XML_Result* element) {
    // The result needs no check against the end of the table, because the caller gets here only
    // after finding the same name in it. A new caller has to keep to that.
    const auto* enumeration = std::ranges::find(kMailEnumerations, Word(element->name), &MailEnumeration::element);
    // Without "type" the slot keeps what it had; the fallback number is used only for a word that
    // is present but not listed.
    if (!GetAttribute(element, kTypeAttr, smScratchUnistring2)) return;
    const auto* found = std::ranges::find(enumeration->words, Word(smScratchUnistring2), &NamedNumber::word);
    // A word outside the encryption table, for example, gives the number of kNone.
    const int32_t number = found != enumeration->words.end() ? found->number : enumeration->readOther;
    // The widths must stay those that GenerateMailOptions reads with, one byte for the encryption
    // and 16 bits for the others.
    if (enumeration->slot == Mail::kEncryptionSlot) {
        mStep.SetNumericData<int8_t>(*mItems, static_cast<int8_t>(number), enumeration->slot);
    } else {
        mStep.SetNumericData<int16_t>(*mItems, static_cast<int16_t>(number), enumeration->slot);
    }
}

}  // namespace Zelto
