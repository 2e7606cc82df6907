#pragma once

#include <array>
#include <cstdint>

#include "basekit/io/UniversalPath.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcFormula.h"

namespace Zelto {

class DBCatalogItemList;
class ScriptStep;

/// The options of sending mail, as a Send Mail step or a file keeps them. Its texts are calculations, which the sender
/// evaluates for each record.
struct TFMailOptions {
    enum class Authentication : uint16_t { kNone = 1, kPassword = 2, kCramMD5 = 3 };
    enum class Encryption : int8_t { kNone = 0, kSSL = 1, kStartTLS = 2 };
    enum class OAuthProvider : uint16_t { kGoogle = 1, kMicrosoft = 2 };

    // Where the options are kept.
    enum CalculationSlot : int16_t {
        kTo,
        kCC,
        kBCC,
        kSubject,
        kMessage,
        kSenderName,
        kSenderAddress,
        kReplyTo,
        kSMTPServer,
        kSMTPPort,
        kSMTPUserName,
        kSMTPPassword,
        kOAuthSenderName,
        kOAuthSenderAddress,
        kOAuthReplyTo,
        kGoogleUserID,
        kGoogleServiceAccount,
        kGooglePrivateKey,
        kMicrosoftPrincipalName,
        kMicrosoftTenantID,
        kMicrosoftClientID,
        kMicrosoftClientSecret,
        kCalculationCount,
    };
    enum NumberSlot : int16_t {
        kCollectToSlot,
        kCollectCCSlot,
        kCollectBCCSlot,
        kMailPerRecordSlot,
        kViaSMTPSlot,
        kEncryptionSlot,
        kAuthenticationSlot,
        kViaOAuthSlot,
        kOAuthProviderSlot,
    };
    static constexpr int16_t kAttachmentsSlot = 0;

    struct Calculation {
        Text text;
        HBAbstractKey table = KUnknown;  ///< The table occurrence in which it is evaluated.
        DBCalcFormulaPtr formula;        ///< May be null. Loaded, but not saved: saving compiles `text`.
    };

    /// Resets the choices, the table occurrences and the formulas; the texts and the attachments stay.
    void Clear();
    void AdoptCalcFormula(DBCalcFormulaPtr formula, CalculationSlot slot) {
        calculations[slot].formula = std::move(formula);
    }

    /// Corrects an unknown authentication or provider. With one mail per record, no addresses are collected.
    void LoadSettings(const ScriptStep& step, const DBCatalogItemList& list);
    /// Stops, answering false, at the first calculation that cannot be stored.
    bool SaveSettings(ScriptStep& step, DBCatalogItemList& list) const;

    /// The settings that a file keeps below `key`, exactly as they are stored.
    void LoadSettings(const DBFileUser& file, const HBAbstractKey& key);
    /// Stores all that it can, and answers false when anything could not be stored.
    bool SaveSettings(DBFileUser& file, const HBAbstractKey& key) const;

    // Whether the addresses are collected across the found set.
    bool collectTo = false;
    bool collectCC = false;
    bool collectBCC = false;
    bool mailPerRecord = false;
    bool viaSMTP = false;
    bool viaOAuth = false;
    Authentication authentication = Authentication::kNone;
    Encryption encryption = Encryption::kNone;
    OAuthProvider oauthProvider = OAuthProvider::kGoogle;
    UniversalPathList attachments;
    std::array<Calculation, kCalculationCount> calculations;
    /// In which the texts of the calculations are written.
    Locale locale;
    bool loaded = false;
};

}  // namespace Zelto
