/*
 * Holds what an import from a workbook needs to find its data: a selection number, the name of the
 * sheet or range, and the file's name. One number carries both the index and the kind of
 * selection, and it is stored whole. The xlsx variant differs in nothing but the file type it
 * passes to the base, so both share storage and display.
 */
#pragma once

#include "engine/impexp/spec/TFTranslationProfile.h"

namespace Zelto {

/// The worksheet or named range of a legacy workbook that an import reads.
class TFExcelProfile : public TFTranslationProfile {
public:
    /// The bit of the worksheet index that tells a named range from a worksheet.
    static constexpr uint32_t kNamedRange = 0x1000;

    TFExcelProfile() : TFTranslationProfile(TFTranslationData::FTExcel2003) {}

    // Gives the low 16 bits as a signed number, with kNamedRange still in them: a selection of
    // 0x1002 gives 4098, not 2.
    int GetWorksheetIndex() const { return static_cast<int16_t>(mSelection); }
    void SetWorksheetIndex(uint32_t selection) { mSelection = selection; }
    const unistring& GetWorksheetName() const { return mWorksheetName; }
    void SetWorksheetName(const unistring& name) { mWorksheetName = name; }
    const unistring& GetFileName() const { return mFileName; }
    void SetFileName(const unistring& name) { mFileName = name; }

    using TFTranslationProfile::Read;
    using TFTranslationProfile::Write;
    bool Read(SwapIStream& in) override;
    void Write(SwapOStream& out) const override;
    bool Read(const XMLResults& results, const TF_XML_Result* node, const DBCatalogItemList& items,
              const ScriptStep& step) override;
    void Write(const XMLResults& results, TF_XML_Result* node) const override;

    void GetDisplayNamePrompt(unistring& out, DisplayVariant variant) const override;
    void GetDisplayName(unistring& out, DisplayVariant variant) const override;
    void GetDisplayNamePromptSecondary(unistring& out, DisplayVariant variant) const override;
    void GetDisplayNameSecondary(unistring& out, DisplayVariant variant) const override;

protected:
    // For derived profiles, which have the same members under another file type.
    explicit TFExcelProfile(QuadChar type) : TFTranslationProfile(type) {}

private:
    uint32_t mSelection = 0;
    unistring mWorksheetName;
    unistring mFileName;
};

/// The same for an xlsx workbook.
class TFExcel2007Profile : public TFExcelProfile {
public:
    TFExcel2007Profile() : TFExcelProfile(TFTranslationData::FTExcel2007) {}
};

}  // namespace Zelto
