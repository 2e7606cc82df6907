/*
 * Moves an XML export's grammar and stylesheet between memory and three stores: a binary body, an
 * XML element and a script step. Each reader and writer lets the base class do its part first and
 * then handles its own fields in the matching order. Of the fields here, the step holds just the
 * stylesheet's calculation; the body holds the grammar, the kind and the location, so a complete
 * profile needs both.
 */
#include "engine/impexp/spec/TFXMLExportProfile.h"

#include "basekit/stream/SwapOStream.h"
#include "engine/impexp/spec/ProfileStorage.h"
#include "engine/script/ScriptStep.h"
#include "strings/import.h"

namespace Zelto {

using namespace ProfileStorage;

unistring TFXMLExportProfile::GetGrammarValue() const {
    return mGrammar == Grammar::kDSOResult ? u"TFPDSORESULT" : u"TFPXMLRESULT";
}

// Text other than TFPDSORESULT, even empty, gives kXMLResult, which is also the grammar of a new
// profile.
TFXMLExportProfile::Grammar TFXMLExportProfile::GetGrammarFromValue(const unistring& value) {
    return value == u"TFPDSORESULT" ? Grammar::kDSOResult : Grammar::kXMLResult;
}

bool TFXMLExportProfile::Read(SwapIStream& in) {
    uint16_t kind = 0;
    // The kind goes through a 16-bit local because Write stores it that wide, while the enum
    // itself has 8 bits. A number above 3, say 7, becomes kNone, and ReadLocation then reads
    // nothing.
    if (!TFTranslationProfile::Read(in) || !ReadFields(in, mGrammar, kind)) return false;
    mStylesheet.kind = ToXMLSourceKind(kind);
    mStylesheet.ReadLocation(in);
    return in.IsGood();
}

void TFXMLExportProfile::Write(SwapOStream& out) const {
    TFTranslationProfile::Write(out);
    // The kind has to precede the location, since ReadLocation decides by it whether paths, a
    // request or nothing follows. The import profile stores its kinds without this widening, so
    // the two bodies differ in layout.
    out << mGrammar << static_cast<uint16_t>(mStylesheet.kind);
    mStylesheet.WriteLocation(out);
}

bool TFXMLExportProfile::Read(const XMLResults& results, const TF_XML_Result* node, const DBCatalogItemList& items,
                              const ScriptStep& step) {
    TFTranslationProfile::Read(results, node, items, step);
    // Without the attribute the grammar stays as it was.
    if (unistring grammar; ReadAttribute(results, node, u"grammar", grammar)) mGrammar = GetGrammarFromValue(grammar);
    mStylesheet.Read(results, node, items, UnkeptFormulas());
    return true;
}

void TFXMLExportProfile::Write(const XMLResults& results, TF_XML_Result* node) const {
    TFTranslationProfile::Write(results, node);
    results->SetAttribute(u"grammar", GetGrammarValue(), node);
    mStylesheet.Write(results, node);
}

void TFXMLExportProfile::Read(const DBCatalogItemList& items, const ScriptStep& step) {
    TFTranslationProfile::Read(items, step);
    // The kind is not touched here: it comes from the body or the XML element.
    static_cast<void>(step.GetCalculationString(items, mStylesheet.calculation, kXSLSlot));
}

void TFXMLExportProfile::Write(DBCatalogItemList& items, ScriptStep& step) const {
    TFTranslationProfile::Write(items, step);
    StoreCalculation(items, step, kXSLSlot, mStylesheet.GetChosenCalculation());
}

void TFXMLExportProfile::GetDisplayNamePromptSecondary(unistring& out, DisplayVariant variant) const {
    out = variant == DisplayVariant::kPrint ? Localized(StringId::kXMLGrammarPrompt) : unistring();
}

void TFXMLExportProfile::GetDisplayNameSecondary(unistring& out, DisplayVariant) const {
    out = Quoted(Localized(mGrammar == Grammar::kDSOResult ? StringId::kDSOGrammarName : StringId::kResultGrammarName));
}

void TFXMLExportProfile::GetDisplayNamePromptTertiary(unistring& out, DisplayVariant variant) const {
    out.clear();
    if (variant != DisplayVariant::kPrint || mStylesheet.kind == XMLSourceKind::kNone) return;
    // The three prompts must stay consecutive and in the order of the enum: kFile adds 0, kHTTP 1
    // and kCalculation 2.
    out = Localized(StringId::kExportXSLSourcePrompt + (int(mStylesheet.kind) - int(XMLSourceKind::kFile)));
}

void TFXMLExportProfile::GetDisplayNameTertiary(unistring& out, DisplayVariant) const {
    switch (mStylesheet.kind) {
        case XMLSourceKind::kFile: out = Quoted(mStylesheet.GetFileName()); break;
        case XMLSourceKind::kHTTP: out = Quoted(mStylesheet.request); break;
        // Covers kNone too, for which the chosen calculation is empty and so is the name.
        default: out = mStylesheet.GetChosenCalculation();
    }
}

}  // namespace Zelto
