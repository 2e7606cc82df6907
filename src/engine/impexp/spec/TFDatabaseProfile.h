#pragma once

#include <vector>

#include "engine/impexp/spec/TFTranslationProfile.h"

namespace Zelto {

/// An import from a table occurrence of another database file, or an export to a new file.
class TFDatabaseProfile : public TFTranslationProfile {
public:
    TFDatabaseProfile() : TFTranslationProfile(TFTranslationData::FTTFPro) {}

    /// KUnknown until one is chosen.
    const HBAbstractKey& GetTableKey() const { return mTable; }
    void SetTableKey(const HBAbstractKey& occurrence) { mTable = occurrence; }

    using TFTranslationProfile::Read;
    using TFTranslationProfile::Write;
    bool Read(SwapIStream& in) override;
    void Write(SwapOStream& out) const override;
    bool Read(const XMLResults& results, const TF_XML_Result* node, const DBCatalogItemList& items,
              const ScriptStep& step) override;
    void Write(const XMLResults& results, TF_XML_Result* node) const override;

private:
    HBAbstractKey mTable = KUnknown;
};

/// Also knows which field each source column was, so that a stored field map outlives changes to the source table.
class TFDatabaseProfile_Explicit : public TFDatabaseProfile {
public:
    bool IsExplicit() const { return mExplicit; }
    const HBAbstractKey& GetBaseTableKey() const { return mBaseTable; }
    const std::vector<HBAbstractKey>& GetSourceFields() const { return mSourceFields; }
    /// The profile is explicit when there are any fields.
    void SetExplicitInfo(const HBAbstractKey& baseTable, std::vector<HBAbstractKey> fields);
    /// Takes the fields that the occurrence has now.
    void ResolveExplicitInfo(const DBFileUser& source, const HBSerialKey<>& occurrence);

    using TFTranslationProfile::Read;
    using TFTranslationProfile::Write;
    bool Read(SwapIStream& in) override;
    void Write(SwapOStream& out) const override;
    bool Read(const XMLResults& results, const TF_XML_Result* node, const DBCatalogItemList& items,
              const ScriptStep& step) override;
    void Write(const XMLResults& results, TF_XML_Result* node) const override;

private:
    void ReadExplicitInfo(SwapIStream& in);

    bool mExplicit = false;
    HBAbstractKey mBaseTable = KUnknown;
    std::vector<HBAbstractKey> mSourceFields;
};

}  // namespace Zelto
