// The steps that talk to other applications, mail servers, web pages, plug-ins and the devices of the machine. Mail
// passwords, keys and secrets print as the mask.

#include "engine/script/RunMode.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/script/options/TFMailOptions.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "engine/script/text/print/PrintFamilies.h"

namespace Zelto::PrintTexts {
namespace {

// Starts each parameter of PerformWebScript on a line of its own.
constexpr char16_t kParagraphBreak = u'\r';

/// Four characters of a stored code, the most significant byte first. Each byte is read as signed. A zero byte, which
/// no code holds, is left out, so a code that was never set prints nothing.
unistring FourCharacters(int32_t code) {
    unistring text;
    // The shift runs 24, 16, 8, 0, so 0x6F646F63 gives the bytes 6F, 64, 6F, 63 and prints "odoc".
    // Because of the signed reading, a byte of 0x80 or more is widened with its sign: 0xA5 becomes
    // -91 and ends up as the character 0xFFA5.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = static_cast<int8_t>(static_cast<uint32_t>(code) >> shift);
        if (byte != 0) text += static_cast<char16_t>(byte);
    }
    return text;
}

// Pairs an event ID with the text that replaces its raw codes. The event class is not part of the
// key.
struct KnownEvent {
    uint32_t id;
    ResourceId text;
};
constexpr KnownEvent kKnownEvents[] = {
    {0x6F617070, StringId::kStepEventOpenApplication},  // oapp
    {0x6F646F63, StringId::kStepEventOpenDocument},     // odoc
    {0x70646F63, StringId::kStepEventPrintDocument},    // pdoc
    {0x646F7363, StringId::kStepEventDoScript},         // dosc
};

void SendEvent(P& p) {
    namespace Event = Slot::SendEvent;
    // All options of the event are read from the step's data, so a step without a data key prints
    // none of them.
    if (!p.step.HasDataKey()) return;
    const auto eventClass = p.step.GetNumericData<int32_t>(p.list, Event::kEventClass);
    const auto eventID = p.step.GetNumericData<int32_t>(p.list, Event::kEventID);
    const bool wait = p.step.GetNumericData<bool>(p.list, Event::kWaitForCompletion);
    const auto content = p.step.GetNumericData<int16_t>(p.list, Event::kContentKind);
    // This value and the next are addressed by bare position, 4 and 5. They must match the layout
    // in which the step's data is stored.
    const bool bringToFront = p.step.GetNumericData<bool>(p.list, 4);
    const bool ownCopy = p.step.GetNumericData<bool>(p.list, 5);

    // The search compares the event ID alone, as unsigned. A match prints one readable text and
    // leaves the class out; without a match both the class and the ID are spelled out as four
    // characters.
    const auto known = std::ranges::find(kKnownEvents, static_cast<uint32_t>(eventID), &KnownEvent::id);
    if (known != std::end(kKnownEvents)) {
        Add(p, known->text);
    } else {
        Add(p, FourCharacters(eventClass), StringId::kStepEventClass, true);
        Add(p, FourCharacters(eventID), StringId::kStepEventID, true);
    }
    // The content kind decides which one of the three sources is printed. A text, a calculation or
    // a file that belongs to another kind is ignored, and an unlisted kind prints no content at
    // all.
    switch (content) {
        case StepChoice::EventContent::kText:
            Add(p, p.step.GetTextData(p.list, Event::kText), StringId::kStepText, true);
            break;
        case StepChoice::EventContent::kCalculation: Calc(p, Event::kCalculation); break;
        case StepChoice::EventContent::kFile: FileName(p, StringId::kStepOutputFileLabel); break;
        default: break;
    }
    Add(p, p.step.GetTextData(p.list, Event::kApplication), StringId::kStepTargetApplication, true);
    if (wait) Below(p, StringId::kStepWaitForCompletion);
    if (bringToFront) Below(p, StringId::kStepEventBringToFront);
    if (ownCopy) Below(p, StringId::kStepEventCopyResult);
}

/// A recipient, and whether it is collected across the found set.
void Recipient(P& p, TFMailOptions::CalculationSlot slot, ResourceId label, TFMailOptions::NumberSlot collect) {
    // The collect setting is read only when Calc returns true, so the note about the found set
    // does not appear for a recipient that Calc reports as absent.
    if (Calc(p, slot, label) && p.step.GetNumericData<bool>(p.list, collect)) {
        Add(p, Localized(StringId::kStepCollectFromFoundSet), {}, false, 0);
    }
}

void SendMail(P& p) {
    using Mail = TFMailOptions;
    const bool viaSMTP = p.step.GetNumericData<bool>(p.list, Mail::kViaSMTPSlot);
    const bool viaOAuth = p.step.GetNumericData<bool>(p.list, Mail::kViaOAuthSlot);
    // SMTP wins if both settings are stored, and the mail client is the choice when neither is.
    // The branches further down test in the same order, which keeps this heading in step with the
    // details that follow it.
    Add(p, viaSMTP    ? StringId::kStepSendViaSMTP
           : viaOAuth ? StringId::kStepSendViaOAuth
                      : StringId::kStepSendViaClient);
    if (p.step.GetNumericData<bool>(p.list, Mail::kMailPerRecordSlot)) Add(p, StringId::kStepOneMailPerRecord);
    FlagsBelow(p);
    // The recipients, subject, message and attachments are common to all three ways of sending, so
    // they are printed before the code branches.
    Recipient(p, Mail::kTo, StringId::kStepMailTo, Mail::kCollectToSlot);
    Recipient(p, Mail::kCC, StringId::kStepMailCC, Mail::kCollectCCSlot);
    Recipient(p, Mail::kBCC, StringId::kStepMailBCC, Mail::kCollectBCCSlot);
    Calc(p, Mail::kSubject, StringId::kStepMailSubject);
    Calc(p, Mail::kMessage, StringId::kStepMailMessage);
    FileName(p, StringId::kStepAttachmentsLabel);

    if (viaSMTP) {
        Calc(p, Mail::kSenderName, StringId::kStepSenderName);
        Calc(p, Mail::kSenderAddress, StringId::kStepSenderAddress);
        Calc(p, Mail::kReplyTo, StringId::kStepReplyTo);
        Calc(p, Mail::kSMTPServer, StringId::kStepSMTPServer);
        Calc(p, Mail::kSMTPPort, StringId::kStepSMTPPort);
        const auto encryption = p.step.GetNumericData<int16_t>(p.list, Mail::kEncryptionSlot);
        // Only these two kinds of encryption have a text. Any other stored value adds nothing.
        if (encryption == static_cast<int16_t>(Mail::Encryption::kSSL)) Add(p, StringId::kStepEncryptionSSL);
        if (encryption == static_cast<int16_t>(Mail::Encryption::kStartTLS)) Add(p, StringId::kStepEncryptionTLS);
        const auto authentication = p.step.GetNumericData<int16_t>(p.list, Mail::kAuthenticationSlot);
        Add(p,
            RunText(StringId::kStepSMTPPassword, authentication, static_cast<int>(Mail::Authentication::kNone),
                    static_cast<int>(Mail::Authentication::kCramMD5)),
            StringId::kStepAuthentication);
        // With kNone the user name and password are left out, even if the step still stores them
        // from an earlier setting.
        if (authentication != static_cast<int16_t>(Mail::Authentication::kNone)) {
            Calc(p, Mail::kSMTPUserName, StringId::kStepSMTPUserName);
            Secret(p, Mail::kSMTPPassword, StringId::kStepSMTPPassword);
        }
        if (!p.step.Has(StepFlag::kNoInteract)) Below(p, StringId::kStepWithoutDialog);
    } else if (viaOAuth) {
        const auto provider = p.step.GetNumericData<int16_t>(p.list, Mail::kOAuthProviderSlot);
        // The details know only two cases: any provider other than kGoogle takes the Microsoft
        // path below, whatever number is stored.
        const bool google = provider == static_cast<int16_t>(Mail::OAuthProvider::kGoogle);
        Add(p,
            RunText(StringId::kStepClientSecret, provider, static_cast<int>(Mail::OAuthProvider::kGoogle),
                    static_cast<int>(Mail::OAuthProvider::kMicrosoft)),
            StringId::kStepOAuthProvider);
        Calc(p, Mail::kOAuthSenderName, StringId::kStepSenderName);
        // Only Google prints a sender address; the Microsoft path prints a principal name further
        // down.
        if (google) Calc(p, Mail::kOAuthSenderAddress, StringId::kStepSenderAddress);
        Calc(p, Mail::kOAuthReplyTo, StringId::kStepReplyTo);
        if (google) {
            Calc(p, Mail::kGoogleServiceAccount, StringId::kStepServiceAccount);
            Calc(p, Mail::kGoogleUserID, StringId::kStepGoogleUserID);
            Secret(p, Mail::kGooglePrivateKey, StringId::kStepPrivateKey);
        } else {
            Calc(p, Mail::kMicrosoftPrincipalName, StringId::kStepPrincipalName);
            Calc(p, Mail::kMicrosoftTenantID, StringId::kStepTenantID);
            Calc(p, Mail::kMicrosoftClientID, StringId::kStepClientID);
            Secret(p, Mail::kMicrosoftClientSecret, StringId::kStepClientSecret);
        }
        if (!p.step.Has(StepFlag::kNoInteract)) Below(p, StringId::kStepWithoutDialog);
    } else {
        const uint32_t mode = ScriptStep::GetCompatibilityMode();
        // The note appears when the compatibility mode includes custom web or the server; one of
        // the two bits is enough. kAll is ruled out first, so that mode gets no note whatever bits
        // it contains.
        if (mode != RunMode::kAll && (mode & (RunMode::kCustomWeb | RunMode::kServer)) != 0) {
            Unchanged(p, u" " + Localized(StringId::kStepIncompatible));
        }
    }
}

void SendDDEExecute(P& p) {
    namespace DDE = Slot::DDE;
    Calc(p, DDE::kService, StringId::kStepDDEService);
    // The topic is a calculation unless the choice is kFile, in which case the file's name stands
    // in for it. Both print under the same label.
    if (p.step.GetExternalID() != StepChoice::DDETopic::kFile) {
        Calc(p, DDE::kTopic, StringId::kStepDDETopic);
    } else {
        FileName(p, StringId::kStepDDETopic);
    }
    Calc(p, DDE::kCommands, StringId::kStepDDECommands);
}

void DialPhone(P& p) {
    Calc(p, Slot::kMain, StringId::kStepPhoneNumber);
    FlagsBelow(p);
    // Any external ID other than 0 means that the dialing preferences are used.
    if (p.step.GetExternalID() != 0) Add(p, StringId::kStepUseDialingPreferences);
}

void Speak(P& p) {
    Calc(p, Slot::kMain, StringId::kStepTextToSpeak);
    // The slot number is the same as for the spoken text above, but the voice is fetched as plain
    // text data, not as a calculation. The two getters are what keeps them apart.
    Add(p, p.step.GetTextData(p.list, Slot::kMain), StringId::kStepVoice, true);
    if (p.step.GetNumericData<bool>(p.list, Slot::Speak::kWaitForCompletion)) {
        Below(p, StringId::kStepWaitForSpeech);
    }
}

void PerformAppleScript(P& p) {
    // Both forms of the script use slot kMain: a native script is stored there as text, a
    // calculated one as a calculation. The choice must be tested first to pick the matching
    // getter.
    if (p.step.GetExternalID() != StepChoice::AppleScript::kCalculated) {
        Add(p, p.step.GetTextData(p.list, Slot::kMain), StringId::kStepNativeAppleScript);
    } else {
        Calc(p, Slot::kMain, StringId::kStepCalculatedAppleScript);
    }
}

void InsertFromDevice(P& p) {
    // The field, the flags and the device options are appended to the same string in this order
    // and added as one piece.
    unistring piece;
    (void)p.step.AppendFieldName(p.list, piece, u';');
    p.step.AppendFlags(piece, true, nullptr);
    p.step.AppendDeviceOptions(p.list, piece, true);
    Add(p, piece);
}

void PerformWebScript(P& p) {
    namespace Web = Slot::PerformWebScript;
    if (!p.step.HasDataKey()) return;
    Calc(p, Web::kObjectName, StringId::kStepObjectName);
    // Brackets that are still empty after the Calc above mean that no object name was printed, so
    // the label is written with the active object instead. This works only while the object name
    // is the first thing the step prints; any output placed before it would suppress the fallback.
    if (p.brackets.empty()) {
        Unchanged(p, StringId::kStepObjectName);
        Unchanged(p, StringId::kStepActiveObject);
    }
    Calc(p, Web::kFunctionName, StringId::kStepFunctionName);
    // A count from a file or pasted XML is not trusted beyond the slots that can exist.
    const int32_t count =
        std::clamp(p.step.GetNumericData<int32_t>(p.list, Web::kParameterCount), 0, Web::kMaxParameters);
    // Rows count from 1 for the reader, while the slots start at kFirstParameter: row 1 reads
    // kFirstParameter and row 3 reads kFirstParameter + 2. A negative count has been clamped to 0
    // and gives no rows.
    for (int32_t row = 1; row <= count; ++row) {
        if (!p.brackets.empty()) Unchanged(p, u";");
        // The head is written before the calculation and independently of it, so a parameter
        // without a calculation still keeps its numbered line. For row 2 it is the break, three
        // spaces, the label and " 2: ".
        unistring head(1, kParagraphBreak);
        head += u"   " + Localized(StringId::kStepWebScriptParameter) + u" " + unistring::NumToString(row) + u": ";
        Unchanged(p, head);
        // The labels are empty because the head already names the parameter.
        Calc(p, static_cast<int16_t>(Web::kFirstParameter + row - 1), {}, {}, 0);
    }
}

// An option of the media steps: the flag tells whether the step stores it, the slot where its
// value lies. An option without its flag is skipped rather than printed with a default. The table
// of calculations below uses the same type.
struct OnOffOption {
    uint32_t flag;
    int16_t slot;
    ResourceId label;
};
// These slots are read as list values and print as yes or no. The order of the rows is the order
// in the printed line.
constexpr OnOffOption kPlayerSwitches[] = {
    {StepFlag::AVPlayer::kDisableInteraction, Slot::AVPlayer::kDisableInteraction, StringId::kStepDisableInteraction},
    {StepFlag::AVPlayer::kHideControls, Slot::AVPlayer::kHideControls, StringId::kStepHideControls},
    {StepFlag::AVPlayer::kDisableExternalControls, Slot::AVPlayer::kDisableExternalControls,
     StringId::kStepDisableExternalControls},
    {StepFlag::AVPlayer::kPauseInBackground, Slot::AVPlayer::kPauseInBackground, StringId::kStepPauseInBackground},
};
// These slots hold calculations, so they go through LabelledCalc instead of being reduced to yes
// or no.
constexpr OnOffOption kPlayerCalculations[] = {
    {StepFlag::AVPlayer::kPosition, Slot::AVPlayer::kPosition, StringId::kStepPlaybackPosition},
    {StepFlag::AVPlayer::kStartOffset, Slot::AVPlayer::kStartOffset, StringId::kStepStartOffset},
    {StepFlag::AVPlayer::kEndOffset, Slot::AVPlayer::kEndOffset, StringId::kStepEndOffset},
    {StepFlag::AVPlayer::kVolume, Slot::AVPlayer::kVolume, StringId::kStepVolume},
};

/// The presentations by their stored number.
constexpr ResourceId kPresentations[] = {StringId::kStepStartFullScreen, StringId::kStepStartEmbedded,
                                         StringId::kStepFullScreenOnly, StringId::kStepAudioOnly,
                                         StringId::kStepEmbeddedOnly};

/// AV Player Play and AV Player Set Options.
void MediaPlayer(P& p) {
    namespace Flag = StepFlag::AVPlayer;
    namespace Player = Slot::AVPlayer;
    // Everything below is gathered in this one string and added once at the end.
    unistring piece;
    // Only AV Player Play names a source. AV Player Set Options skips this block and prints just
    // the options.
    if (p.step.Id() == StepId::kAVPlayerPlay) {
        unistring source;
        switch (p.step.GetExternalID()) {
            case StepChoice::MediaSource::kObject:
                p.step.AppendCalcString(p.list, source, StringId::kStepObjectName, Player::kObjectName,
                                        ScriptStep::kMaxCalcLength, false);
                // An empty text means that no object name was appended, so the head and the active
                // object are written in its place. The repetition below is appended in both cases.
                if (source.empty()) {
                    ScriptStep::AppendString(source, Localized(StringId::kStepObjectNameHead));
                    ScriptStep::AppendString(source, Localized(StringId::kStepActiveObject), {}, u':');
                }
                {
                    unistring repetition;
                    p.step.GetRepetitionString(p.list, repetition, Player::kRepetition);
                    ScriptStep::AppendString(source, repetition);
                }
                ScriptStep::AppendString(piece, source);
                break;
            case StepChoice::MediaSource::kField:
                (void)p.step.AppendFieldName(p.list, source, u';');
                Labelled(piece, source, StringId::kStepMediaField);
                break;
            case StepChoice::MediaSource::kURL:
                p.step.AppendCalcString(p.list, source, StringId::kStepURL, Player::kURL, ScriptStep::kMaxCalcLength,
                                        false);
                ScriptStep::AppendString(piece, source);
                break;
            default: break;
        }
    }
    if (p.step.Has(Flag::kPresentation)) {
        int32_t presentation = 0;
        // A false result from GetListValue is taken as success. The old slot is therefore read
        // only when the current one yields nothing, and a step that has neither prints no
        // presentation.
        if (!p.step.GetListValue(p.list, Player::kPresentation, presentation) ||
            !p.step.GetListValue(p.list, Player::kOldPresentation, presentation)) {
            // The number indexes the table directly, so it has to be checked first. With five
            // entries, 0 to 4 print a text, while -1 or 5 prints nothing.
            if (presentation >= 0 && presentation < static_cast<int32_t>(std::size(kPresentations))) {
                Labelled(piece, Localized(kPresentations[presentation]), StringId::kStepPresentation);
            }
        }
    }
    for (const OnOffOption& option : kPlayerSwitches) {
        int32_t value = 0;
        // A switch prints only if its flag is set and its value could be read; a missing value is
        // not shown as no.
        if (!p.step.Has(option.flag) || p.step.GetListValue(p.list, option.slot, value)) continue;
        // 0 is no, and any other number is yes.
        Labelled(piece, Localized(value == 0 ? StringId::kStepNo : StringId::kStepYes), option.label);
    }
    for (const OnOffOption& option : kPlayerCalculations) {
        if (p.step.Has(option.flag)) LabelledCalc(p, piece, option.slot, option.label);
    }
    // Zoom and sequence share this variable. Each use is guarded by its own read, so the zoom
    // value is not printed as a sequence.
    int32_t value = 0;
    if (p.step.Has(Flag::kZoom) && !p.step.GetListValue(p.list, Player::kZoom, value)) {
        // The last two numbers are the bounds of the stored value: 0 to 5 for the zoom here, 0 to
        // 2 for the sequence below.
        Labelled(piece, RunText(StringId::kStepMediaFit, value, 0, 5), StringId::kStepMediaZoom);
    }
    if (p.step.Has(Flag::kSequence) && !p.step.GetListValue(p.list, Player::kSequence, value)) {
        Labelled(piece, RunText(StringId::kStepSequenceNone, value, 0, 2), StringId::kStepSequence);
    }
    Add(p, piece);
}

void SetPlaybackState(P& p) {
    Add(p, RunText(StringId::kStepPlaybackStopped, p.step.GetExternalID(), StepChoice::Playback::kStopped,
                   StepChoice::Playback::kPlaying));
}

// A calculation that is printed under its label when the flag is set. Each step below keeps its
// own table of these, in printing order.
struct LabelledSlot {
    uint32_t flag;
    int16_t slot;
    ResourceId label;
};

/// The mode, the script and the options of the steps that wait for something of the device.
struct DeviceWait {
    unistring mode;
    unistring script;
    unistring options;

    DeviceWait(const P& p) {
        // The script text starts with the name and is extended by the script's parameter from slot
        // kMain. This happens on construction, so the steps below only have to fill in the mode
        // and the options.
        script = ScriptName(p);
        p.step.AppendCalcString(p.list, script, {}, Slot::kMain, ScriptStep::kMaxCalcLength, false);
    }
    void Options(const P& p, std::span<const LabelledSlot> slots) {
        // Options are appended to whatever is already there, in the order of the table. Callers
        // that print a name put it in first, so it leads the list.
        for (const LabelledSlot& option : slots) {
            if (p.step.Has(option.flag)) LabelledCalc(p, options, option.slot, option.label);
        }
    }
    void Finish(P& p, ResourceId modeLabel) const {
        unistring piece;
        // Nothing reaches the printed step until this method runs, so it must be called last and
        // once. The mode and the script form one piece, the options a second one.
        Labelled(piece, mode, modeLabel);
        Labelled(piece, script, StringId::kFrameScript);
        Add(p, piece);
        Add(p, options);
    }
};

// Stands in for a stored action that no case knows, so that the step still prints a mode. It is
// not localized.
constexpr char16_t kUnknownMode[] = u"<unknown>";

void InstallRegionMonitor(P& p) {
    namespace Flag = StepFlag::RegionMonitor;
    namespace Region = Slot::RegionMonitor;
    static constexpr LabelledSlot kBeacon[] = {
        {Flag::kBeaconUUID, Region::kBeaconUUID, StringId::kStepBeaconUUID},
        {Flag::kBeaconMajor, Region::kBeaconMajor, StringId::kStepBeaconMajor},
        {Flag::kBeaconMinor, Region::kBeaconMinor, StringId::kStepBeaconMinor},
    };
    static constexpr LabelledSlot kGeofence[] = {
        {Flag::kLatitude, Region::kLatitude, StringId::kStepLatitude},
        {Flag::kLongitude, Region::kLongitude, StringId::kStepLongitude},
        {Flag::kRadius, Region::kRadius, StringId::kStepRadius},
    };
    DeviceWait wait(p);
    // The name is appended before the action is looked at, so it is printed for every action,
    // including the clearing one.
    if (p.step.Has(Flag::kName)) LabelledCalc(p, wait.options, Region::kName, StringId::kStepRegionName);
    // The action picks the mode and the table together. Flags that belong to the other kind of
    // region are not consulted: a geofence prints no beacon identifiers even if their flags are
    // still set.
    switch (ListValue(p, Region::kAction, StepChoice::Region::kBeacon)) {
        case StepChoice::Region::kBeacon:
            wait.mode = Localized(StringId::kStepMonitorBeacon);
            wait.Options(p, kBeacon);
            break;
        case StepChoice::Region::kGeofence:
            wait.mode = Localized(StringId::kStepMonitorGeofence);
            wait.Options(p, kGeofence);
            break;
        // Clearing takes no table, so the region's name is the only option that can appear.
        case StepChoice::Region::kClear: wait.mode = Localized(StringId::kStepMonitorClear); break;
        default: wait.mode = kUnknownMode; break;
    }
    wait.Finish(p, StringId::kStepMonitor);
}

void ConfigureLocalNotification(P& p) {
    namespace Flag = StepFlag::LocalNotification;
    namespace Note = Slot::LocalNotification;
    // These options belong to queueing alone. When a notification is cleared, none of them is
    // printed, though the step may still store them.
    static constexpr LabelledSlot kQueue[] = {
        {Flag::kDelay, Note::kDelay, StringId::kStepNotificationDelay},
        {Flag::kTitle, Note::kTitle, StringId::kStepNotificationTitle},
        {Flag::kBody, Note::kBody, StringId::kStepNotificationBody},
        {Flag::kButton1Label, Note::kButton1Label, StringId::kStepButton1Label},
        {Flag::kButton2Label, Note::kButton2Label, StringId::kStepButton2Label},
        {Flag::kButton3Label, Note::kButton3Label, StringId::kStepButton3Label},
        {Flag::kButton1Foreground, Note::kButton1Foreground, StringId::kStepButton1Foreground},
        {Flag::kButton2Foreground, Note::kButton2Foreground, StringId::kStepButton2Foreground},
        {Flag::kButton3Foreground, Note::kButton3Foreground, StringId::kStepButton3Foreground},
        {Flag::kShowInForeground, Note::kShowInForeground, StringId::kStepShowInForeground},
    };
    DeviceWait wait(p);
    if (p.step.Has(Flag::kName)) LabelledCalc(p, wait.options, Note::kName, StringId::kStepNotificationName);
    switch (ListValue(p, Note::kAction, StepChoice::Notification::kQueue)) {
        case StepChoice::Notification::kQueue:
            wait.mode = Localized(StringId::kStepNotificationQueue);
            wait.Options(p, kQueue);
            break;
        // The text is shared with InstallRegionMonitor, so a change to this resource shows in both
        // steps.
        case StepChoice::Notification::kClear: wait.mode = Localized(StringId::kStepMonitorClear); break;
        default: wait.mode = kUnknownMode; break;
    }
    wait.Finish(p, StringId::kStepNotificationAction);
}

void ConfigureNFCReading(P& p) {
    namespace Flag = StepFlag::NFCReading;
    namespace NFC = Slot::NFCReading;
    static constexpr LabelledSlot kRead[] = {
        {Flag::kTimeout, NFC::kTimeout, StringId::kStepNFCTimeout},
        {Flag::kReadMultiple, NFC::kReadMultiple, StringId::kStepNFCReadMultiple},
        {Flag::kJSONOutput, NFC::kJSONOutput, StringId::kStepNFCJSONOutput},
    };
    DeviceWait wait(p);
    // This step has no name to print, so the options stay empty for every action other than
    // reading.
    switch (ListValue(p, NFC::kAction, StepChoice::NFC::kRead)) {
        case StepChoice::NFC::kRead:
            wait.mode = Localized(StringId::kStepNFCRead);
            wait.Options(p, kRead);
            break;
        case StepChoice::NFC::kCancel: wait.mode = Localized(StringId::kStepNFCCancel); break;
        default: wait.mode = kUnknownMode; break;
    }
    wait.Finish(p, StringId::kStepNFCAction);
}

void PlugIn(P& p) {
    unistring description;
    // The description is built by the step itself, since a plug-in's options have no fixed slots
    // that this function could list.
    p.step.AppendExternalStepInfo(p.list, description, true);
    Add(p, description);
}

void ExecuteURL(P& p) {
    FlagsBelow(p);
    Calc(p, Slot::InsertFromURL::kURL);
    const HBAbstractKey script = p.step.GetReferenceKey();
    // The completion script is optional. The catalog is created only when the step refers to a
    // script, and the name is looked up by key, so it is the one the catalog holds at the time of
    // printing.
    if (!script.empty()) {
        TFScriptCatalog catalog(p.list.GetFileUser());
        Add(p, Localized(StringId::kStepOnCompletionScript) +
                   ParameterListFactory::WrapInLocalizedSmartQuotes(catalog.GetMemberName(script)));
    }
    Calc(p, Slot::InsertFromURL::kCURLOptions, StringId::kStepCURLOptions);
}

/// The steps that are described well by their line in the editor.
void AsInTheEditor(P& p) { EditorLine(p); }

// MediaPlayer is entered for two steps and tells them apart by the step's ID, so both rows are
// needed.
constexpr Entry kSteps[] = {
    {StepId::kSendEvent, SendEvent},
    {StepId::kSendMail, SendMail},
    {StepId::kSendDDEExecute, SendDDEExecute},
    {StepId::kDialPhone, DialPhone},
    {StepId::kSpeak, Speak},
    {StepId::kPerformAppleScript, PerformAppleScript},
    {StepId::kInsertFromDevice, InsertFromDevice},
    {StepId::kPerformWebScript, PerformWebScript},
    {StepId::kAVPlayerPlay, MediaPlayer},
    {StepId::kAVPlayerSetPlaybackState, SetPlaybackState},
    {StepId::kAVPlayerSetOptions, MediaPlayer},
    {StepId::kInstallRegionMonitor, InstallRegionMonitor},
    {StepId::kPlugIn, PlugIn},
    {StepId::kConfigureLocalNotification, ConfigureLocalNotification},
    {StepId::kConfigureNFCReading, ConfigureNFCReading},
    {StepId::kConfigureCoreMLModel, AsInTheEditor},
    {StepId::kTriggerConnection, AsInTheEditor},
    {StepId::kExecuteURL, ExecuteURL},
};

}  // namespace

// The span refers to a table with static storage and can be kept by the caller.
std::span<const Entry> DeviceSteps() { return kSteps; }

}  // namespace Zelto::PrintTexts
