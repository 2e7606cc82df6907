/*
 * Carries the options of a mail step between the step's numbered slots and the XML of the V1 form.
 * Tables that pair a tag with a slot drive both directions, so writer and reader agree on where
 * each calculation lives. The SMTP and OAuth attributes of the Send element decide which account
 * blocks are written and read, and the flag for one mail per record decides whether addresses may
 * be collected. Attachments and the dialog switch sit beside Send, directly under the step's
 * element.
 */
#include "datacore/catalog/DBCatalogItemList.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/options/TFMailOptions.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/steps/V1_ScriptStepXML.h"
#include "strings/step_labels.h"
#include "strings/step_text.h"
#include "strings/step_xml.h"

namespace Zelto {
namespace {

using Mail = TFMailOptions;
const unistring kCalculationName{kXMLEngine_Calculation_Tag};

/// An element that holds one calculation of the mail options.
struct MailCalculation {
    // Tag of the element that wraps the calculation.
    std::u16string_view name;
    // Place of the calculation in the step's item list. HoldsAddresses and CollectSlot also
    // recognise the address rows by it.
    int16_t slot;
};

// In the order of writing, which the document reverses.
constexpr MailCalculation kSendCalculations[] = {{kXMLEngine_Message_Tag, Mail::kMessage},
                                                 {kXMLEngine_Subject_Tag, Mail::kSubject},
                                                 {kXMLEngine_BCC_Tag, Mail::kBCC},
                                                 {kXMLEngine_CC_Tag, Mail::kCC},
                                                 {kXMLEngine_To_Tag, Mail::kTo}};
// Kept apart from the server rows because a server without login has neither element.
constexpr MailCalculation kSMTPLogin[] = {{kXMLEngine_Password_Tag, Mail::kSMTPPassword},
                                          {kXMLEngine_UserName_Tag, Mail::kSMTPUserName}};
// Reversed in the document, these rows read name, email, reply address, server and port.
constexpr MailCalculation kSMTPServer[] = {{kXMLEngine_Port_Tag, Mail::kSMTPPort},
                                           {kXMLEngine_Server_Tag, Mail::kSMTPServer},
                                           {kXMLEngine_ReplyTo_Tag, Mail::kReplyTo},
                                           {kXMLEngine_Email_Tag, Mail::kSenderAddress},
                                           {kXMLEngine_Name_Tag, Mail::kSenderName}};
// Stands for each provider other than Google, in the writer as in the reader.
constexpr MailCalculation kMicrosoftAccount[] = {{kXMLEngine_MPrincipalName_Tag, Mail::kMicrosoftPrincipalName},
                                                 {kXMLEngine_MTenantID_Tag, Mail::kMicrosoftTenantID},
                                                 {kXMLEngine_MClientID_Tag, Mail::kMicrosoftClientID},
                                                 {kXMLEngine_MClientSecret_Tag, Mail::kMicrosoftClientSecret}};
constexpr MailCalculation kGoogleAccount[] = {{kXMLEngine_GServiceAccount_Tag, Mail::kGoogleServiceAccount},
                                              {kXMLEngine_GUserID_Tag, Mail::kGoogleUserID},
                                              {kXMLEngine_GPrivateKey_Tag, Mail::kGooglePrivateKey}};

/// Whether To, CC and BCC collect the addresses of the found set, by the slot of their calculation.
constexpr int16_t CollectSlot(int16_t calculation) {
    // A slot that is neither To nor CC falls through to the BCC switch, so callers must ask
    // HoldsAddresses first. Both do: kSubject would otherwise yield kCollectBCCSlot.
    return calculation == Mail::kTo   ? Mail::kCollectToSlot
           : calculation == Mail::kCC ? Mail::kCollectCCSlot
                                      : Mail::kCollectBCCSlot;
}
constexpr bool HoldsAddresses(int16_t calculation) {
    return calculation == Mail::kTo || calculation == Mail::kCC || calculation == Mail::kBCC;
}

// The slots hold plain numbers, so the enum values are converted once here for the comparisons
// below.
constexpr uint16_t kWithoutLogin = static_cast<uint16_t>(Mail::Authentication::kNone);
constexpr uint16_t kGoogle = static_cast<uint16_t>(Mail::OAuthProvider::kGoogle);

unistring EncryptionLabel(int32_t encryption) {
    constexpr int32_t kSSL = static_cast<int32_t>(Mail::Encryption::kSSL);
    constexpr int32_t kStartTLS = static_cast<int32_t>(Mail::Encryption::kStartTLS);
    // The labels follow each other from the one for no encryption: kSSL takes the next one,
    // kStartTLS the one after. The mapping is spelled out, so it does not depend on the enum's own
    // numbers. An unknown value gets the label for no encryption, while the value attribute still
    // carries the number itself.
    const int64_t offset = encryption == kSSL ? 1 : encryption == kStartTLS ? 2 : 0;
    return ScriptStepXML::Label(StringId::kStepXMLNoEncryption.id + offset);
}

}  // namespace

ScriptStepXML::Node* V1_ScriptStepXML::SerializeSendMail(Node* element) {
    if (!element || !mXML) return nullptr;
    SerializeFileNames(element, Mail::kAttachmentsSlot);
    const bool viaSMTP = mStep.GetNumericData<bool>(mList, Mail::kViaSMTPSlot);
    const bool viaOAuth = mStep.GetNumericData<bool>(mList, Mail::kViaOAuthSlot);
    const bool perRecord = mStep.GetNumericData<bool>(mList, Mail::kMailPerRecordSlot);

    // Send is added before the SMTP, OAuth and dialog elements, which by the reversed order puts
    // it behind them in the document.
    Node* send = mXML->AddChild(kXMLEngine_Send_Tag, {}, element);
    SetAttribute(kXMLEngine_OAuth_Attribute, TrueFalse(viaOAuth), send);
    SetAttribute(kXMLEngine_SMTP_Attribute, TrueFalse(viaSMTP), send);
    // Adds the holder element before its calculation and keeps it whatever SerializeCalculation
    // returns, so an element can stand in the document without a calculation.
    const auto writeAll = [&](Node* parent, std::span<const MailCalculation> calculations) {
        for (const MailCalculation& calculation : calculations) {
            Node* holder = mXML->AddChild(calculation.name, {}, parent);
            SerializeCalculation(holder, DBDataType::kText, calculation.slot, kCalculationName);
            // Only the address rows of Send carry a collect switch, and only when one mail serves
            // the whole found set. Without perRecord, To gets its calculation and a
            // CollectAddresses child, while Subject gets its calculation alone. With perRecord,
            // neither has the child.
            if (parent == send && !perRecord && HoldsAddresses(calculation.slot)) {
                SetAttribute(kXMLEngine_value_Attribute,
                             TrueFalse(mStep.GetNumericData<bool>(mList, CollectSlot(calculation.slot))),
                             mXML->AddChild(kXMLEngine_CollectAddresses_Tag, {}, holder));
            }
        }
    };
    writeAll(send, kSendCalculations);
    SetAttribute(kXMLEngine_value_Attribute, TrueFalse(perRecord), mXML->AddChild(kXMLEngine_Multiple_Tag, {}, send));

    if (viaSMTP) {
        // The same word names the attribute of Send and this element. The reader wants both: the
        // attribute true and the element present.
        Node* smtp = mXML->AddChild(kXMLEngine_SMTP_Attribute, {}, element);
        const auto login = mStep.GetNumericData<uint16_t>(mList, Mail::kAuthenticationSlot);
        if (login != kWithoutLogin) writeAll(smtp, kSMTPLogin);
        Node* authentication = mXML->AddChild(kXMLEngine_Authentication_Tag, {}, smtp);
        // The label is found by adding the number to the first identifier, so the label strings
        // must run in the order of the enum: login 0 gives kStepSMTPPassword itself, login 2 the
        // second one after it. The reader goes by the value attribute and ignores the name.
        SetAttribute(kXMLEngine_name_Attribute, Label(StringId::kStepSMTPPassword.id + login), authentication);
        SetNumberAttribute(kXMLEngine_value_Attribute, login, authentication);
        const auto encryption = mStep.GetNumericData<int8_t>(mList, Mail::kEncryptionSlot);
        Node* encryptionElement = mXML->AddChild(kXMLEngine_Encryption_Tag, {}, smtp);
        SetAttribute(kXMLEngine_name_Attribute, EncryptionLabel(encryption), encryptionElement);
        SetNumberAttribute(kXMLEngine_value_Attribute, encryption, encryptionElement);
        writeAll(smtp, kSMTPServer);
    }
    if (viaOAuth) {
        Node* oauth = mXML->AddChild(kXMLEngine_OAuth_Attribute, {}, element);
        const auto provider = mStep.GetNumericData<uint16_t>(mList, Mail::kOAuthProviderSlot);
        writeAll(oauth, provider == kGoogle ? std::span<const MailCalculation>(kGoogleAccount)
                                            : std::span<const MailCalculation>(kMicrosoftAccount));
        Node* providerElement = mXML->AddChild(kXMLEngine_OAuthProvider_Tag, {}, oauth);
        // Same scheme as for the authentication label, counted from kStepClientSecret by the
        // provider's number.
        SetAttribute(kXMLEngine_name_Attribute, Label(StringId::kStepClientSecret.id + provider), providerElement);
        SetNumberAttribute(kXMLEngine_value_Attribute, provider, providerElement);
        // One table, written in slices so that the middle row can be left out. Google gets reply
        // address, sender address and name; another provider gets the first and the last.
        const MailCalculation sender[] = {{kXMLEngine_OAuthReplyTo_Tag, Mail::kOAuthReplyTo},
                                          {kXMLEngine_OAuthEmail_Tag, Mail::kOAuthSenderAddress},
                                          {kXMLEngine_OAuthName_Tag, Mail::kOAuthSenderName}};
        writeAll(oauth, std::span<const MailCalculation>(sender).subspan(0, 1));
        if (provider == kGoogle) writeAll(oauth, std::span<const MailCalculation>(sender).subspan(1, 1));
        writeAll(oauth, std::span<const MailCalculation>(sender).subspan(2, 1));
    }

    if (viaSMTP || viaOAuth) {
        Node* dialog = mXML->AddChild(kXMLEngine_Boolean_Value, {}, element);
        SetAttribute(kXMLEngine_type_Attribute, Label(StringId::kStepWithoutDialog.id), dialog);
        SetAttribute(kXMLEngine_value_Attribute, kXMLEngine_True_Value, dialog);
    } else {
        SerializeBoolean(element, StringId::kStepWithDialog.id, StepFlag::kNoInteract);
    }
    return element;
}

void V1_ScriptStepXML::DeserializeSendMail(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    const auto readAll = [&](Node* parent, std::span<const MailCalculation> calculations) {
        for (const MailCalculation& calculation : calculations) {
            // An element that is absent leaves its slot as it was.
            if (Node* holder = mXML->GetNextChildByName(calculation.name, parent)) {
                DeserializeCalculation(holder, calculation.slot, kCalculationName);
            }
        }
    };
    if (Node* send = mXML->GetNextChildByName(kXMLEngine_Send_Tag, element)) {
        const bool viaSMTP = IsTrue(kXMLEngine_SMTP_Attribute, send);
        const bool viaOAuth = IsTrue(kXMLEngine_OAuth_Attribute, send);
        // Both switches are stored even when false, so that a transport the step used before does
        // not linger.
        mStep.SetNumericData<bool>(mList, viaSMTP, Mail::kViaSMTPSlot);
        mStep.SetNumericData<bool>(mList, viaOAuth, Mail::kViaOAuthSlot);

        Node* smtp = mXML->GetNextChildByName(kXMLEngine_SMTP_Attribute, element);
        // An SMTP element under a switch that is off is ignored, and a switch that is on without
        // the element changes nothing more than the switch. OAuth follows the same rule.
        if (viaSMTP && smtp) {
            readAll(smtp, kSMTPServer);
            if (const Node* encryption = mXML->GetNextChildByName(kXMLEngine_Encryption_Tag, smtp)) {
                mStep.SetNumericData<int8_t>(
                    mList, static_cast<int8_t>(AttributeNumber(kXMLEngine_value_Attribute, encryption)),
                    Mail::kEncryptionSlot);
            }
            const Node* authentication = mXML->GetNextChildByName(kXMLEngine_Authentication_Tag, smtp);
            const auto login = static_cast<uint16_t>(AttributeNumber(kXMLEngine_value_Attribute, authentication));
            if (authentication) mStep.SetNumericData<uint16_t>(mList, login, Mail::kAuthenticationSlot);
            // A document without an Authentication element does not say that login is off, so user
            // name and password are still looked for. They are skipped only when the element is
            // there and states kNone.
            if (!authentication || login != kWithoutLogin) readAll(smtp, kSMTPLogin);
        }
        Node* oauth = mXML->GetNextChildByName(kXMLEngine_OAuth_Attribute, element);
        if (viaOAuth && oauth) {
            // Without a provider element this 0 picks the tables below, and the provider slot
            // keeps its earlier value.
            uint16_t provider = 0;
            if (const Node* providerElement = mXML->GetNextChildByName(kXMLEngine_OAuthProvider_Tag, oauth)) {
                provider = static_cast<uint16_t>(AttributeNumber(kXMLEngine_value_Attribute, providerElement));
                mStep.SetNumericData<uint16_t>(mList, provider, Mail::kOAuthProviderSlot);
            }
            // Three tables of one row each, so that the sender address can be read for Google
            // alone, matching the writer.
            const MailCalculation name[] = {{kXMLEngine_OAuthName_Tag, Mail::kOAuthSenderName}};
            const MailCalculation address[] = {{kXMLEngine_OAuthEmail_Tag, Mail::kOAuthSenderAddress}};
            const MailCalculation replyTo[] = {{kXMLEngine_OAuthReplyTo_Tag, Mail::kOAuthReplyTo}};
            readAll(oauth, name);
            if (provider == kGoogle) readAll(oauth, address);
            readAll(oauth, replyTo);
            readAll(oauth, provider == kGoogle ? std::span<const MailCalculation>(kGoogleAccount)
                                               : std::span<const MailCalculation>(kMicrosoftAccount));
        }
        if (viaSMTP || viaOAuth) {
            // A mail sent through a server or an account never shows a dialog, and the writer says so with a fixed
            // "True": that tells nothing of the step's dialog switch, which its flags carry. Anything else switches
            // the dialog off.
            const Node* dialog = mXML->GetNextChildByName(kXMLEngine_Boolean_Value, element);
            if (!IsTrue(kXMLEngine_value_Attribute, dialog)) mStep.SetFlag(StepFlag::kNoInteract, true);
            MarkModified();
        } else {
            DeserializeBoolean(element, StringId::kStepWithDialog.id, StepFlag::kNoInteract);
        }

        // Has to be known before the loop below, which uses it to decide on the collect switches.
        const bool perRecord =
            IsTrue(kXMLEngine_value_Attribute, mXML->GetNextChildByName(kXMLEngine_Multiple_Tag, send));
        mStep.SetNumericData<bool>(mList, perRecord, Mail::kMailPerRecordSlot);
        // Walks the table backwards, from To to Message, which is the order the document has after
        // the writer's reversal.
        for (auto it = std::rbegin(kSendCalculations); it != std::rend(kSendCalculations); ++it) {
            Node* holder = mXML->GetNextChildByName(it->name, send);
            if (!holder) continue;
            DeserializeCalculation(holder, it->slot, kCalculationName);
            const Node* collect = mXML->GetNextChildByName(kXMLEngine_CollectAddresses_Tag, holder);
            // With one mail per record, or without the CollectAddresses element, the collect slots
            // are left untouched.
            if (!perRecord && collect && HoldsAddresses(it->slot)) {
                mStep.SetNumericData<bool>(mList, IsTrue(kXMLEngine_value_Attribute, collect), CollectSlot(it->slot));
            }
        }
    }
    // Stands outside the Send block because attachments hang on the step's element. They are read
    // even when there is no Send.
    DeserializeFileNames(element, Mail::kAttachmentsSlot);
}

}  // namespace Zelto
