/*
 * Turns the outcomes of an import into log lines and keeps count of renamed items, errors and
 * formulas kept as comments. SetItemName and PopItemName maintain a stack of paths and hand the
 * current one to the base logger, so lines are attributed to the path set last. The overloads that
 * take an item name push it, log and pop, which leaves the caller's path as it was. Only some
 * calls move a counter, so the counts can be lower than the number of lines.
 */
#include "engine/xml/classic/ItemImportEventLogger.h"

#include "basekit/text/Unicode.h"
#include "datacore/calc/DBCalcParse.h"
#include "datacore/resource/ErrorMessages.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "strings/common.h"
#include "strings/logs.h"
#include "strings/transfer.h"

namespace Zelto {
namespace {

// LogItemImportedAs and LogMessage take bare message numbers, which count within this table.
constexpr uint16_t kStringTable = 129;

/// The message of an error code, and the one for formulas where `variant` picks another.
struct ErrorMessage {
    Error::Code code;
    ResourceId message;
    ResourceId formulaMessage;
};

// Where a code has no separate wording for formulas, both columns hold the same message and
// `variant` makes no difference. The two calculation codes carry the formula wording in both
// columns.
constexpr ErrorMessage kErrorMessages[] = {
    {Error::kDataMissing, StringId::kImportDataMissing, StringId::kImportDataMissing},
    {Error::kInvalidName, StringId::kImportInvalid, StringId::kImportInvalid},
    {Error::kFieldMissing, StringId::kImportFieldMissing, StringId::kImportFormulaFieldMissing},
    {Error::kRelationshipMissing, StringId::kImportRelationshipMissing, StringId::kImportFormulaRelationshipMissing},
    {Error::kScriptMissing, StringId::kImportScriptMissing, StringId::kImportScriptMissing},
    {Error::kLayoutMissing, StringId::kImportLayoutMissing, StringId::kImportLayoutMissing},
    {Error::kTableMissing, StringId::kImportTableMissing, StringId::kImportFormulaTableMissing},
    {Error::kValueListMissing, StringId::kImportValueListMissing, StringId::kImportValueListMissing},
    {Error::kPrivilegeSetMissing, StringId::kImportPrivilegeSetMissing, StringId::kImportPrivilegeSetMissing},
    {Error::kFunctionMissing, StringId::kImportFunctionMissing, StringId::kImportFormulaFunctionMissing},
    {Error::kFileReferenceMissing, StringId::kImportFileReferenceMissing, StringId::kImportFileReferenceMissing},
    {Error::kMenuSetMissing, StringId::kImportMenuSetMissing, StringId::kImportMenuSetMissing},
    {Error::kWrongDataType, StringId::kImportInvalid, StringId::kImportInvalid},
    {Error::kWrongFieldType, StringId::kImportInvalid, StringId::kImportInvalid},
    {Error::kCalcOperandExpected, StringId::kImportFormulaFieldMissing, StringId::kImportFormulaFieldMissing},
    {Error::kCalcFunctionNotFound, StringId::kImportFormulaFunctionMissing, StringId::kImportFormulaFunctionMissing},
    {Error::kFunctionParameterInvalid, StringId::kImportParameterInvalid, StringId::kImportParameterInvalid},
    {Error::kNameAwkwardInFormulas, StringId::kImportNameAwkward, StringId::kImportNameAwkward},
};

ResourceId GetErrorMessage(Error::Code code, bool variant) {
    for (const ErrorMessage& entry : kErrorMessages) {
        if (entry.code == code) return variant ? entry.formulaMessage : entry.message;
    }
    // A code without a row is still logged, with the general failure message.
    return StringId::kImportFailed;
}

}  // namespace

ItemImportEventLogger::ItemImportEventLogger(const DBFileUser& file)
    : DBLogger(file, StringId::kImportLogFileName, false) {}

void ItemImportEventLogger::SetItemName(const unistring& name, bool push) {
    // The old path is saved before it changes, and the depth test below already counts it. From an
    // empty path, pushing "Customers" leaves one saved path and sets "Customers"; pushing "City"
    // then leaves two and gives "Customers::City". One pop brings back "Customers".
    if (push) mItemNames.push_back(mItemName);
    // With one saved path the name still replaces the whole path, so a name set without a push
    // before the first push never becomes a prefix.
    if (mItemNames.size() < 2) {
        mItemName = name;
    } else {
        mItemName += Localized(StringId::kQualifierSeparator);
        mItemName += name;
    }
    SetCurrentItem(mItemName);
}

void ItemImportEventLogger::PopItemName() {
    // A pop without a matching push leaves the current path standing instead of clearing it.
    if (mItemNames.empty()) return;
    mItemName = mItemNames.back();
    SetCurrentItem(mItemName);
    mItemNames.pop_back();
}

void ItemImportEventLogger::LogItemImportedAs(uint32_t id, const unistring& sourceName, const unistring& finalName) {
    const unistring& pattern = DBResource::GetResourceString(kStringTable, id, 1);
    // The pattern gets the source name as its first and third parameters and the final name as its
    // second.
    LogRenamed(Unicode::ParamText(pattern, sourceName, finalName, sourceName, {}));
    // Counted here and not in LogRenamed, so an override that writes nothing still leaves the
    // count right.
    ++mRenamedCount;
}

void ItemImportEventLogger::LogSwitchWordNotTaken(const unistring& element, const unistring& word,
                                                  const unistring& readAs) {
    // The message takes the value read before the word found, the reverse of this method's own
    // parameter order.
    Log(StringId::kImportSwitchWordNotTaken, 0, element, readAs, Unicode::QuotedInPart(word));
}

void ItemImportEventLogger::LogMessage(uint32_t id, const unistring& text) {
    Log(ResourceId{kStringTable, id}, 0, text);
}

void ItemImportEventLogger::LogError(const DBError& error, const unistring& param, bool variant) {
    // The tests below run from the most specific to the general. Each special case returns, so an
    // error gives one line and moves at most one counter.
    if (error.IsOK()) return;
    // The entry names the item that holds the formula rather than the formula, which may be very long.
    if (DBCalcParse::ExceedsLimits(error)) {
        const unistring& item = GetCurrentItem();
        Log(StringId::kTransferFormulaCommentedOut, static_cast<int16_t>(error.GetNumber()),
            item.empty() ? Localized(StringId::kMissingItem) : item, Zelto::GetErrorMessage(error));
        ++mCommentedOutCount;
        return;
    }
    // A refusal of the account's rights says in its own words what it refused.
    if (error.GetCode() == Error::kNoPrivilege && error.GetExtendedError()) {
        LogString(error.GetExtendedError()->GetText(), static_cast<int16_t>(error.GetNumber()));
        ++mErrorCount;
        return;
    }
    const unistring& parameter = param.empty() ? Localized(StringId::kMissingItem) : param;
    Log(GetErrorMessage(error.GetCode(), variant), static_cast<int16_t>(error.GetNumber()), parameter);
    // The awkward name has been logged like the rest by now; only the count leaves it out.
    if (error != Error::kNameAwkwardInFormulas) ++mErrorCount;
}

void ItemImportEventLogger::LogError(const unistring& itemName, const DBError& error, const unistring& param) {
    SetItemName(itemName, true);
    // The formula wording is not available by this route; a caller that needs it pushes the name
    // itself and calls the other overload.
    LogError(error, param, false);
    PopItemName();
}

void ItemImportEventLogger::LogWordNotTaken(const unistring& itemName, const DBError& error, const unistring& word,
                                            std::span<const std::u16string_view> words) {
    SetItemName(itemName, true);
    Log(StringId::kImportWordNotTaken, static_cast<int16_t>(error.GetNumber()), word,
        ObjectTransferUtility::ListWords(words));
    // Unlike LogSwitchWordNotTaken, this counts as an error.
    ++mErrorCount;
    PopItemName();
}

}  // namespace Zelto
