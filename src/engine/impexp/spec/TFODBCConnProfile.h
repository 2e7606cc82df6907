#pragma once

#include "engine/impexp/spec/TFTranslationProfile.h"

namespace Zelto {

/// An ODBC data source, the credentials for it and the query of an import or of Execute SQL.
class TFODBCConnProfile : public TFTranslationProfile {
public:
    enum class QueryType : uint8_t { kText = 0, kCalculation = 1 };

    // The step's calculations.
    static constexpr int16_t kQuerySlot = 0;
    static constexpr int16_t kUserNameSlot = 1;
    static constexpr int16_t kPasswordSlot = 2;

    TFODBCConnProfile() : TFTranslationProfile(TFTranslationData::FTODBC, 0) {}

    /// The data source as it is shown.
    unistring GetDsn() const;
    void SetDsn(const unistring& source) { mDSN = source; }
    /// The data source as it is stored.
    const unistring& GetConnectString() const { return mDSN; }
    bool IsFileDSN() const { return mDSN.starts_with(u"FILEDSN"); }
    /// Under kHasODBCAuthCalc these are the texts of calculations.
    const unistring& GetUserName() const { return mUserName; }
    const unistring& GetPassword() const { return mPassword; }
    void SetUserName(const unistring& name) { mUserName = name; }
    void SetPassword(const unistring& password) { mPassword = password; }
    /// Whether the file's own calculations give the credentials; see SolveODBCAuthCalc. Not stored.
    bool& HasAuthCalc() { return mHasAuthCalc; }
    bool HasAuthCalc() const { return mHasAuthCalc; }

    QueryType GetQueryType() const { return mQueryType; }
    void SetQueryType(QueryType type) { mQueryType = type; }
    unistring GetQueryTypeValue() const;
    static QueryType GetQueryTypeFromValue(const unistring& value);
    const unistring& GetQuery() const { return mQuery; }
    const unistring& GetRuntimeQuery() const { return mQuery; }
    const unistring& GetQueryForDialog() const { return mQuery; }
    void SetQuery(const unistring& query) { mQuery = query; }
    const unistring& GetODBCCalcString() const { return mQueryCalculation; }
    void SetODBCCalcString(const unistring& calculation) { mQueryCalculation = calculation; }
    /// Whether the calculation was read from a step.
    bool IsCalculationLoaded() const { return mCalculationLoaded; }

    /// What the reader last had to say of a failure.
    const unistring& GetError() const { return mError; }
    void SetError(const unistring& text) { mError = text; }

    using TFTranslationProfile::Read;
    using TFTranslationProfile::Write;
    bool Read(SwapIStream& in) override;
    void Write(SwapOStream& out) const override;
    bool Read(const XMLResults& results, const TF_XML_Result* node, const DBCatalogItemList& items,
              const ScriptStep& step) override;
    void Write(const XMLResults& results, TF_XML_Result* node) const override;
    void Read(const DBCatalogItemList& items, const ScriptStep& step) override;
    void Write(DBCatalogItemList& items, ScriptStep& step) const override;

    void GetDisplayNamePrompt(unistring& out, DisplayVariant variant) const override;
    void GetDisplayName(unistring& out, DisplayVariant variant) const override;
    void GetDisplayNamePromptSecondary(unistring& out, DisplayVariant variant) const override;
    void GetDisplayNameSecondary(unistring& out, DisplayVariant variant) const override;
    void GetPrintString(unistring& out) const override;
    /// 0 is the data source and 3 the query. The credentials between them are never shown.
    bool GetScriptString(unsigned index, unistring& out) const override;
    void SetScriptString(unsigned index, const unistring& text) override;

private:
    bool IsCalculated() const { return mQueryType == QueryType::kCalculation; }

    QueryType mQueryType = QueryType::kText;
    unistring mDSN;
    unistring mUserName;
    unistring mPassword;
    unistring mQuery;
    unistring mQueryCalculation;
    bool mCalculationLoaded = false;
    unistring mError;
    bool mHasAuthCalc = false;
};

}  // namespace Zelto
