/*
 * Stores and restores where an XML import finds its document and its stylesheet, and builds the
 * names that describe them. The document's fields are handled here, while XSLSource handles those
 * of the stylesheet. A binary body or an XML element gives the kinds and locations. A script step
 * adds the formulas, which the body leaves out. Writers store the setting of the chosen kind, so
 * the others last no longer than the object.
 */
#include "engine/impexp/spec/TFXMLImportProfile.h"

#include <algorithm>

#include "basekit/stream/SwapOStream.h"
#include "engine/impexp/spec/ProfileStorage.h"
#include "engine/script/ScriptStep.h"
#include "strings/import.h"

namespace Zelto {

using namespace ProfileStorage;
using enum XMLSourceKind;

namespace {

// Indexed by XMLSourceKind, so the order must follow the enum's numbers.
constexpr View kKindNames[] = {u"NoXML", u"XMLFile", u"XMLHttp", u"XMLCalculation"};

// A failed read leaves the kind as it was; a number that is no kind gives kNone.
void ReadKind(SwapIStream& in, XMLSourceKind& kind) {
    if (uint8_t number; ReadFields(in, number)) kind = ToXMLSourceKind(number);
}

}  // namespace

unistring TFXMLImportProfile::GetXMLTypeValue() const { return kKindNames[size_t(mXMLKind)]; }

// The position of the name is the kind: XMLHttp is found at 2, which is kHTTP. An unknown name
// gives the end position, 4, which is out of range and so becomes kNone.
XMLSourceKind TFXMLImportProfile::GetXMLTypeFromValue(const unistring& value) {
    return ToXMLSourceKind(std::ranges::find(kKindNames, value.view()) - kKindNames);
}

void TFXMLImportProfile::GetSecondaryError(int16_t kind, int32_t& value) const {
    // The kinds count from 1 and the array from 0: kErrorLine uses element 0 and kErrorColumn
    // element 1. Another kind leaves the caller's value alone.
    if (kind == kErrorLine || kind == kErrorColumn) value = mSecondaryErrors[kind - kErrorLine];
}

void TFXMLImportProfile::SetSecondaryError(int16_t kind, int32_t value) {
    if (kind == kErrorLine || kind == kErrorColumn) mSecondaryErrors[kind - kErrorLine] = value;
}

bool TFXMLImportProfile::Read(SwapIStream& in) {
    if (!TFTranslationProfile::Read(in)) return false;
    ReadKind(in, mXMLKind);
    // At most one of these two fields is in the body, by the kind just read. For kNone and
    // kCalculation the stylesheet's kind follows at once.
    if (mXMLKind == kHTTP) ReadFields(in, mXMLRequest);
    if (mXMLKind == kFile) ReadFields(in, mXMLFileName);
    ReadKind(in, mStylesheet.kind);
    mStylesheet.ReadLocation(in);
    // The body holds the stylesheet's paths but no separate name, so the name is taken from the
    // first path. After a failed read the earlier name stays.
    if (mStylesheet.kind == kFile && in) mXSLFileName = mStylesheet.GetFileName();
    return in.IsGood();
}

void TFXMLImportProfile::Write(SwapOStream& out) const {
    TFTranslationProfile::Write(out);
    out << mXMLKind;
    if (mXMLKind == kHTTP) out << mXMLRequest;
    if (mXMLKind == kFile) out << mXMLFileName;
    // The kind goes out before WriteLocation runs, in the order in which Read takes them.
    mStylesheet.WriteLocation(out << mStylesheet.kind);
}

bool TFXMLImportProfile::Read(const XMLResults& results, const TF_XML_Result* node, const DBCatalogItemList& items,
                              const ScriptStep& step) {
    TFTranslationProfile::Read(results, node, items, step);
    if (unistring kind; ReadAttribute(results, node, u"XMLType", kind)) mXMLKind = GetXMLTypeFromValue(kind);
    // The children are read whatever the kind is, so an element that carries settings of other
    // kinds has them kept as well.
    ReadChildText(results, node, u"XMLFile", mXMLFileName);
    ReadChildText(results, node, u"XMLHttp", mXMLRequest);
    ReadCalculation(results, results->GetNextChildByName(u"XMLCalc", node), items, mXMLCalculation, UnkeptFormulas());
    mStylesheet.Read(results, node, items, UnkeptFormulas());
    // Without paths the earlier name stays, rather than being replaced by an empty one.
    if (!mStylesheet.paths.empty()) mXSLFileName = mStylesheet.GetFileName();
    return true;
}

void TFXMLImportProfile::Write(const XMLResults& results, TF_XML_Result* node) const {
    TFTranslationProfile::Write(results, node);
    results->SetAttribute(u"XMLType", GetXMLTypeValue(), node);
    if (mXMLKind == kFile) results->AppendChild(u"XMLFile", mXMLFileName, node);
    if (mXMLKind == kHTTP) results->AppendChild(u"XMLHttp", mXMLRequest, node);
    if (mXMLKind == kCalculation) WriteCalculation(results, node, u"XMLCalc", mXMLCalculation);
    mStylesheet.Write(results, node);
}

void TFXMLImportProfile::Read(const DBCatalogItemList& items, const ScriptStep& step) {
    TFTranslationProfile::Read(items, step);
    static_cast<void>(step.GetCalculationString(items, mXMLCalculation, kXMLSlot));
    static_cast<void>(step.GetCalculationString(items, mStylesheet.calculation, kXSLSlot));
    // Set even when the step has neither calculation: it tells that a step was read, not that a
    // formula was found.
    mCalculationsLoaded = true;
}

void TFXMLImportProfile::Write(DBCatalogItemList& items, ScriptStep& step) const {
    TFTranslationProfile::Write(items, step);
    // For another kind an empty text is passed, so that a formula still held in memory is not
    // stored as if it were chosen.
    StoreCalculation(items, step, kXMLSlot, mXMLKind == kCalculation ? mXMLCalculation : unistring());
    StoreCalculation(items, step, kXSLSlot, mStylesheet.GetChosenCalculation());
}

void TFXMLImportProfile::GetDisplayNamePrompt(unistring& out, DisplayVariant variant) const {
    if (variant != DisplayVariant::kPrint || mXMLKind == kNone) return;
    // Relies on consecutive prompts in the order of the enum, with kFile at offset 0 and
    // kCalculation at offset 2.
    out = Localized(StringId::kXMLSourcePrompt + (int(mXMLKind) - int(kFile)));
}

// The order of the tests matters: a file shows its name in each variant, while a request or a
// calculation has the short name XML. For kSourceKind a request shows a general text instead of
// its URL, but a calculation shows its formula.
void TFXMLImportProfile::GetDisplayName(unistring& out, DisplayVariant variant) const {
    if (mXMLKind == kNone) {
        out.clear();
    } else if (mXMLKind == kFile) {
        out = mXMLFileName;
    } else if (variant == DisplayVariant::kShortName) {
        out = u"XML";
    } else if (mXMLKind == kCalculation) {
        out = mXMLCalculation;
    } else {
        out = variant == DisplayVariant::kSourceKind ? Localized(StringId::kXMLRequestPrompt) : mXMLRequest;
    }
}

void TFXMLImportProfile::GetDisplayNamePromptSecondary(unistring& out, DisplayVariant variant) const {
    out.clear();
    if (variant != DisplayVariant::kPrint || mStylesheet.kind == kNone) return;
    out = Localized(StringId::kXSLSourcePrompt + (int(mStylesheet.kind) - int(kFile)));
}

void TFXMLImportProfile::GetDisplayNameSecondary(unistring& out, DisplayVariant) const {
    switch (mStylesheet.kind) {
        // Shows the separate name, which SetXSLFileName can change without touching the paths.
        case kFile: out = mXSLFileName; break;
        case kHTTP: out = mStylesheet.request; break;
        default: out = mStylesheet.GetChosenCalculation();
    }
}

}  // namespace Zelto
