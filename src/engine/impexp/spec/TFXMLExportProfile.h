/*
 * Adds a grammar and an optional stylesheet to the plain translation profile, for the XML export
 * type. Callers set the fields through the accessors, and the overridden Read and Write pairs
 * carry them to and from a body, an XML element or a script step. The stylesheet's kind decides
 * which of its settings is stored and shown.
 */
#pragma once

#include "engine/impexp/spec/TFTranslationProfile.h"
#include "engine/impexp/spec/XMLSource.h"

namespace Zelto {

/// The grammar that an XML export writes, and the stylesheet that it then applies.
class TFXMLExportProfile : public TFTranslationProfile {
public:
    // The numbers go into the stored body as they are, so existing ones must keep their meaning.
    enum class Grammar : uint16_t { kXMLResult = 1, kDSOResult = 2 };

    /// The step's calculation for the stylesheet.
    static constexpr int16_t kXSLSlot = 0;

    TFXMLExportProfile() : TFTranslationProfile(TFTranslationData::FTXMLExport) {}

    Grammar GetGrammar() const { return mGrammar; }
    void SetGrammar(Grammar grammar) { mGrammar = grammar; }
    unistring GetGrammarValue() const;
    static Grammar GetGrammarFromValue(const unistring& value);

    const XSLSource& GetStylesheet() const { return mStylesheet; }
    XSLSource& GetStylesheet() { return mStylesheet; }
    /// Neither changes the kind of the stylesheet's source.
    void SetHTTPRequest(const unistring& request) { mStylesheet.request = request; }
    // Has no effect on what a step stores until the kind is kCalculation.
    void SetCalcFormula(const unistring& calculation) { mStylesheet.calculation = calculation; }
    unistring GetXSLTypeValue() const { return mStylesheet.GetTypeValue(); }
    static XMLSourceKind GetXSLTypeFromValue(const unistring& value) { return XSLSource::GetTypeFromValue(value); }

    using TFTranslationProfile::Read;
    using TFTranslationProfile::Write;
    // The using declarations above keep the base overloads visible, such as Write(position, key),
    // which the overrides would otherwise hide.
    bool Read(SwapIStream& in) override;
    void Write(SwapOStream& out) const override;
    bool Read(const XMLResults& results, const TF_XML_Result* node, const DBCatalogItemList& items,
              const ScriptStep& step) override;
    void Write(const XMLResults& results, TF_XML_Result* node) const override;
    void Read(const DBCatalogItemList& items, const ScriptStep& step) override;
    void Write(DBCatalogItemList& items, ScriptStep& step) const override;

    void GetDisplayNamePromptSecondary(unistring& out, DisplayVariant variant) const override;
    void GetDisplayNameSecondary(unistring& out, DisplayVariant variant) const override;
    void GetDisplayNamePromptTertiary(unistring& out, DisplayVariant variant) const override;
    void GetDisplayNameTertiary(unistring& out, DisplayVariant variant) const override;

private:
    Grammar mGrammar = Grammar::kXMLResult;
    XSLSource mStylesheet;
};

}  // namespace Zelto
