/*
 * Moves the options of a mail between memory and two stores: the slots of a script step, and the
 * entries that a file keeps below a key. Both directions go through one list that pairs each
 * numeric option with its slot, then walk the calculations by index, so an index in the array is
 * also the stored slot. Loading from a step takes the locale from the list and corrects some
 * values; the file variants use whatever `locale` already holds.
 */
#include "engine/script/options/TFMailOptions.h"

#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "engine/script/ScriptStep.h"

namespace Zelto {
namespace {

/// Calls `visit` with each option that is kept as a number, and its slot.
template <class Options, class Visitor>
void ForEachNumber(Options& options, Visitor visit) {
    // Loading passes a mutable object and saving a const one. With one list for both, an option
    // cannot be read from one slot and written to another. A new numeric option needs its line
    // here, or neither store carries it.
    visit(options.collectTo, TFMailOptions::kCollectToSlot);
    visit(options.collectCC, TFMailOptions::kCollectCCSlot);
    visit(options.collectBCC, TFMailOptions::kCollectBCCSlot);
    visit(options.mailPerRecord, TFMailOptions::kMailPerRecordSlot);
    visit(options.viaSMTP, TFMailOptions::kViaSMTPSlot);
    visit(options.encryption, TFMailOptions::kEncryptionSlot);
    visit(options.authentication, TFMailOptions::kAuthenticationSlot);
    visit(options.viaOAuth, TFMailOptions::kViaOAuthSlot);
    visit(options.oauthProvider, TFMailOptions::kOAuthProviderSlot);
}

HBPosition GetSettingsNode(const DBFileUser& file, const HBAbstractKey& key) {
    return file.GetMainFilePos().At(key + KMailOptions);
}

}  // namespace

// `locale` and `loaded` keep their values as well.
void TFMailOptions::Clear() {
    collectTo = collectCC = collectBCC = mailPerRecord = viaSMTP = viaOAuth = false;
    authentication = Authentication::kNone;
    encryption = Encryption::kNone;
    oauthProvider = OAuthProvider::kGoogle;
    for (Calculation& calculation : calculations) {
        calculation.table = KUnknown;
        calculation.formula = nullptr;
    }
}

void TFMailOptions::LoadSettings(const ScriptStep& step, const DBCatalogItemList& list) {
    locale = list.GetLocale();
    ForEachNumber(*this, [&](auto& option, int16_t slot) { step.GetNumericData(list, option, slot); });
    // Must follow the loading of the numbers: a step that holds both collectTo and mailPerRecord
    // as true ends with collectTo false.
    if (mailPerRecord) collectTo = collectCC = collectBCC = false;
    // Whatever is not 2 or 3 becomes kNone, so a stored 0 or 9 ends as 1.
    if (authentication != Authentication::kPassword && authentication != Authentication::kCramMD5) {
        authentication = Authentication::kNone;
    }
    if (oauthProvider != OAuthProvider::kMicrosoft) oauthProvider = OAuthProvider::kGoogle;

    step.GetUniversalPathList(list, attachments, kAttachmentsSlot, false);
    for (int16_t slot = 0; slot < kCalculationCount; ++slot) {
        Calculation& calculation = calculations[slot];
        step.GetCalculationText(list, calculation.table, calculation.text, slot);
        calculation.formula = step.GetCalculation(list, slot);
    }
    loaded = true;
}

bool TFMailOptions::SaveSettings(ScriptStep& step, DBCatalogItemList& list) const {
    ForEachNumber(*this, [&](auto option, int16_t slot) { step.SetNumericData(list, option, slot); });
    step.SetUniversalPathList(list, attachments, kAttachmentsSlot);
    for (int16_t slot = 0; slot < kCalculationCount; ++slot) {
        const Calculation& calculation = calculations[slot];
        // A true result means failure. The numbers, the attachments and the earlier calculations
        // have been set in the step by then and stay there.
        if (step.SetCalculation(list, calculation.table, calculation.text, DBDataType::kText, slot)) return false;
    }
    return true;
}

void TFMailOptions::LoadSettings(const DBFileUser& file, const HBAbstractKey& key) {
    const HBPosition node = GetSettingsNode(file, key);
    // The suffix keeps apart entries that share a slot number: collectBCC and the BCC calculation
    // both use slot 2, one with KUnique, the other with KFormula.
    ForEachNumber(*this, [&](auto& option, int16_t slot) { node.GetSwapped(HBInt16Key(slot) + KUnique, option); });
    DBFileReference::ReadUniversalPathList(node, KPathString, attachments);
    for (int16_t slot = 0; slot < kCalculationCount; ++slot) {
        Calculation& calculation = calculations[slot];
        const HBAbstractKey formula = HBInt16Key(slot) + KFormula;
        DBCalcFormula::Get(node, formula, calculation.text, calculation.table, file.GetTableAliasCatalog(), locale);
        calculation.formula = DBCalcFormula::GetAlways(file, node, formula);
    }
    loaded = true;
}

bool TFMailOptions::SaveSettings(DBFileUser& file, const HBAbstractKey& key) const {
    HBPosition node = GetSettingsNode(file, key);
    Error error = DBFileReference::WriteUniversalPathList(node, KPathString, attachments);
    ForEachNumber(*this, [&](auto option, int16_t slot) {
        // A failure does not end the loop; the first error is the one that decides the result.
        error.KeepFirst(node.PutSwapped(HBInt16Key(slot) + KUnique, option));
    });
    for (int16_t slot = 0; slot < kCalculationCount; ++slot) {
        const Calculation& calculation = calculations[slot];
        error.KeepFirst(DBCalcFormula::Set(node, HBInt16Key(slot) + KFormula, calculation.text, calculation.table,
                                           file.GetTableAliasCatalog(), locale, DBCalcOption::kAnyResult));
    }
    return error.IsOK();
}

}  // namespace Zelto
