#include "engine/impexp/spec/TFODBCConnProfile.h"

#include "basekit/stream/SwapOStream.h"
#include "engine/impexp/spec/ProfileStorage.h"
#include "engine/script/ScriptStep.h"
#include "strings/import.h"

namespace Zelto {

using namespace ProfileStorage;

namespace {

constexpr unsigned kSourceString = 0;
constexpr unsigned kQueryString = 3;

// Stored profiles are kept in the clear, so a typed password is written only when the user chose to save it.
unistring StoredPassword(const TFODBCConnProfile& profile) {
    const bool keeps = profile.HasFlag(TFTranslationProfile::kSaveCredentials) ||
                       profile.HasFlag(TFTranslationProfile::kHasODBCAuthCalc);
    return keeps ? profile.GetPassword() : unistring();
}

}  // namespace

unistring TFODBCConnProfile::GetDsn() const {
    const size_t colon = mDSN.find(u':');
    return IsFileDSN() && colon != unistring::npos ? mDSN.substr(0, colon - 1) : mDSN;
}

unistring TFODBCConnProfile::GetQueryTypeValue() const { return IsCalculated() ? u"Calculation" : u"Query"; }

TFODBCConnProfile::QueryType TFODBCConnProfile::GetQueryTypeFromValue(const unistring& value) {
    return value == u"Calculation" ? QueryType::kCalculation : QueryType::kText;
}

bool TFODBCConnProfile::Read(SwapIStream& in) {
    if (!TFTranslationProfile::Read(in)) {
        mDSN = mUserName = mPassword = mQuery = unistring();
        return false;
    }
    uint16_t flags = GetFlags();
    ReadFields(in, mDSN, mUserName, mPassword, flags, mQueryType);
    SetFlags(flags);
    if (mQueryType == QueryType::kText) ReadFields(in, mQuery);
    return in.IsGood();
}

void TFODBCConnProfile::Write(SwapOStream& out) const {
    TFTranslationProfile::Write(out);
    out << mDSN << mUserName << StoredPassword(*this) << GetFlags() << mQueryType;
    if (mQueryType == QueryType::kText) out << mQuery;
}

bool TFODBCConnProfile::Read(const XMLResults& results, const TF_XML_Result* node, const DBCatalogItemList& items,
                             const ScriptStep& step) {
    TFTranslationProfile::Read(results, node, items, step);
    ReadAttribute(results, node, u"dsn", mDSN);
    ReadAttribute(results, node, u"UserName", mUserName);
    ReadAttribute(results, node, u"password", mPassword);
    if (uint16_t flags; ReadAttribute(results, node, u"flags", flags)) SetFlags(flags);
    mQueryType = GetQueryTypeFromValue(results->GetAttribute(u"QueryType", node));
    ReadCalculation(results, results->GetFirstChild(node), items, mQueryCalculation, UnkeptFormulas());
    ReadChildText(results, node, u"Query", mQuery);
    return true;
}

void TFODBCConnProfile::Write(const XMLResults& results, TF_XML_Result* node) const {
    TFTranslationProfile::Write(results, node);
    results->SetAttribute(u"dsn", mDSN, node);
    results->SetAttribute(u"UserName", mUserName, node);
    results->SetAttribute(u"password", StoredPassword(*this), node);
    results->SetAttribute(u"flags", unistring::NumToString(GetFlags()), node);
    results->SetAttribute(u"QueryType", GetQueryTypeValue(), node);
    if (IsCalculated()) {
        WriteCalculation(results, node, u"QueryCalc", mQueryCalculation);
    } else if (!mQuery.empty()) {
        results->AppendChild(u"Query", mQuery, node);
    }
}

void TFODBCConnProfile::Read(const DBCatalogItemList& items, const ScriptStep& step) {
    TFTranslationProfile::Read(items, step);
    static_cast<void>(step.GetCalculationString(items, mQueryCalculation, kQuerySlot));
    mCalculationLoaded = true;
}

void TFODBCConnProfile::Write(DBCatalogItemList& items, ScriptStep& step) const {
    TFTranslationProfile::Write(items, step);
    StoreCalculation(items, step, kQuerySlot, IsCalculated() ? mQueryCalculation : unistring());
    if (!HasFlag(kHasODBCAuthCalc)) return;
    StoreCalculation(items, step, kUserNameSlot, mUserName);
    StoreCalculation(items, step, kPasswordSlot, mPassword);
}

void TFODBCConnProfile::GetDisplayNamePrompt(unistring& out, DisplayVariant variant) const {
    if (variant == DisplayVariant::kDisplay) out = Localized(StringId::kDSNPrompt);
    if (variant == DisplayVariant::kPrint) out = Localized(StringId::kODBCSourcePrint) + GetDsn();
}

void TFODBCConnProfile::GetDisplayName(unistring& out, DisplayVariant) const { out = GetDsn(); }

void TFODBCConnProfile::GetDisplayNamePromptSecondary(unistring& out, DisplayVariant variant) const {
    if (IsStepText(variant))
        out = Localized(IsCalculated() ? StringId::kSQLCalculationPrompt : StringId::kSQLTextPrompt);
}

void TFODBCConnProfile::GetDisplayNameSecondary(unistring& out, DisplayVariant variant) const {
    if (IsStepText(variant)) out = IsCalculated() ? mQueryCalculation : mQuery;
}

void TFODBCConnProfile::GetPrintString(unistring& out) const {
    unistring source, prompt, query;
    GetDisplayNamePrompt(source, DisplayVariant::kPrint);
    GetDisplayNamePromptSecondary(prompt, DisplayVariant::kPrint);
    GetDisplayNameSecondary(query, DisplayVariant::kPrint);
    AppendString(out, source, {});
    AppendString(out, query, prompt);
}

bool TFODBCConnProfile::GetScriptString(unsigned index, unistring& out) const {
    if (index > kQueryString) return false;
    out = index == kSourceString ? mDSN : index == kQueryString ? mQuery : unistring();
    return true;
}

void TFODBCConnProfile::SetScriptString(unsigned index, const unistring& text) {
    if (index == kSourceString) mDSN = text;
    if (index == kQueryString) mQuery = text;
}

}  // namespace Zelto
