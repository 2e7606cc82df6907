/*
 * Turns calculation text into XML, as a single calculation node, as a display node split into
 * typed chunks, or as UTF-8 bytes, and hands the reverse direction to a shared reader. For
 * display, the text is tokenized and the tokens are replayed into a functor. The functor gathers
 * plain text until a function or field reference arrives, writes the gathered text as one chunk
 * and then the reference as its own. Its destructor writes what is left, so the chunks keep the
 * order of the calculation.
 */
#include "engine/xml/classic/XMLCalc.h"

#include "basekit/core/ByteBuffer.h"
#include "basekit/locale/Locale.h"
#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcScan.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/foundation/xml/XMLReading.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/Vocabulary.h"
#include "engine/xml/classic/XMLField.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "strings/common.h"

namespace Zelto {
namespace {

/// The tokens that a display calculation shows as plain text: operators, literals, separators, comments and
/// variables. Every other token but a custom function names a built-in function.
struct TokenRange {
    uint16_t first;
    uint16_t last;
};
// Both ends of a range are included, and a single code is written with equal ends. Code 12 lies in
// {11, 13} and is plain text, while 14 lies in no range. The functor tests this table first, so a
// code listed here never becomes a function chunk.
constexpr TokenRange kPlainTextTokens[] = {
    {3, 7}, {11, 13}, {16, 17}, {19, 19}, {26, 26}, {36, 41}, {44, 44}, {65, 73}, {80, 80}, {156, 156},
};

bool IsPlainTextToken(DBOpcode token) {
    const auto code = static_cast<uint16_t>(token);
    for (const TokenRange& range : kPlainTextTokens) {
        if (code >= range.first && code <= range.last) return true;
    }
    return false;
}

/// The scanner gives a custom function that is missing, or that the user may not see, one of these names; such a
/// call is shown as a built-in function.
bool IsPlaceholderFunctionName(const unistring& text) {
    // The match is on the localized name alone, so a custom function that really bears one of
    // these names is also shown as built-in.
    return text == Localized(StringId::kMissingFunction) || text == Localized(StringId::kPrivateFunction);
}

void AppendUTF8(const unistring& text, ByteBuffer& out) { static_cast<void>(out.Append(BlobProxy(text.ToUTF8()))); }

}  // namespace

TF_XML_Result* XMLCalc::GetNode(const Text& calc, TF_XML_Result* parent, bool always) const {
    // With always set, an empty calculation still gets a node, with empty text that skips the
    // CDATA wrapping.
    if (calc.size() == 0 && !always) return nullptr;
    // Nothing parses the item exchange's tree, so returns are safe in its CDATA sections and nothing is escaped.
    const unistring text =
        calc.size() == 0 ? unistring() : unistring::WrapWithCDATAIfSafe(calc.view(), sDDR1Processing);
    return TF_XML_Translation::AppendChild(mResults, parent, sCalculationElem, text);
}

TF_XML_Result* XMLCalc::GetChunkNodes(const Text& calc, const HBSerialKey<5>& tableOccurrence,
                                      TF_XML_Result* parent) const {
    // Appended before the empty test, so an empty calculation yields a display node without chunks
    // rather than null.
    TF_XML_Result* display = TF_XML_Translation::AppendChild(mResults, parent, sDisplayElem, {});
    if (!display || calc.size() == 0) return display;
    // Text after the last reference is written only when this functor is destroyed on return, so
    // the node is complete once the caller receives it.
    TF_XML_Calc_Functor functor(mFile, mResults, display);
    const DBCalcScan scanner(mFile.GetLocale(), mFile.GetTableAliasCatalog());
    SwapOStream written;
    // A zero result means success here; on any other value the display node is returned without
    // chunks.
    if (!scanner.Tokenize(written, calc.view(), tableOccurrence)) {
        SwapIStream tokens(written.TakeBytes());
        static_cast<void>(scanner.UnTokenizeToFunctor(tokens, functor));
    }
    return display;
}

TF_XML_Result* XMLCalc::GetXMLNode(const Text& calc, TF_XML_Result* parent, const ObjectTransferXMLVersion& version,
                                   bool always, const unistring& extra) const {
    // The results pointer is tested here because it is dereferenced for the embedding call below.
    if ((calc.size() == 0 && !always) || !mResults) return nullptr;
    // Owned by this call alone: the embedding gets a bare pointer, and the object is destroyed on
    // return.
    const std::unique_ptr<ObjectTransferBase> transfer =
        ObjectTransferServicesBase::CREATE(kObjectTransferType_Layouts, version, nullptr);
    return ObjectTransferUtility::EmbedCalculation(transfer.get(), *mResults, parent, calc, KUnknown, mFile,
                                                   kXMLEngine_Calculation_Tag, extra);
}

void XMLCalc::TranslateFromXML(unistring& calc, DBTableAliasCatalog& occurrences, const HBSerialKey<5>& tableOccurrence,
                               bool commentOut, bool tableBound, const DBTableFieldNameRemap* remap) {
    static_cast<void>(XMLGetCalcData(calc, occurrences, tableOccurrence, commentOut, tableBound, remap));
}

void XMLCalc::TranslateFromXML(unistring& calc, const HBSerialKey<5>& tableOccurrence, bool commentOut,
                               bool tableBound) const {
    // Supplies the file's own table occurrences and this object's field name remap to the static
    // overload.
    TranslateFromXML(calc, mFile.GetTableAliasCatalog(), tableOccurrence, commentOut, tableBound, mRemap);
}

void XMLCalc::TranslateToXML(const Text& calc, ByteBuffer& out, const short* index) {
    unistring markup = u"<";
    markup += kTFXML_Calculation;
    // The index is a pointer so that absence differs from zero: null omits the attribute, while a
    // pointer to 0 writes it with the value 0.
    if (index) {
        markup += u" ";
        markup += kTFXML_IndexAttr;
        markup += u"=\"";
        markup += unistring::NumToString(*index);
        markup += u"\"";
    }
    markup += u">";
    markup += unistring::ConvertToXMLEntities(unistring::WrapWithCDATAIfSafe(calc.view(), false));
    markup += u"</";
    markup += kTFXML_Calculation;
    markup += u">";
    AppendUTF8(markup, out);
}

void XMLCalc::TranslateToDDRDisplayXML(const TF_XML* xml, const Text& calc, ByteBuffer& out) const {
    // Renders into a private tree, so the results this object was built with are not touched.
    RefCountedObjPtr<TF_XML_Results> tree = MakeRefCounted<TF_XML_Results>(0);
    const XMLCalc display(mFile, tree);
    // The output buffer stays as it was if there is no display node or no writer.
    if (!display.GetChunkNodes(calc, KUnknown, nullptr) || !xml) return;
    Text rendered;
    static_cast<void>(xml->WriteBuffer(tree, rendered, {}));
    const std::string bytes = rendered.GetString().ToUTF8();
    if (bytes.empty()) return;
    // The size counts UTF-8 bytes, not characters: a calculation containing é needs two bytes for
    // that letter.
    static_cast<void>(out.SetWindowSize(bytes.size()));
    static_cast<void>(out.Append(BlobProxy(bytes)));
}

TF_XML_Calc_Functor::TF_XML_Calc_Functor(const DBFileUser& file, RefCountedObjPtr<TF_XML_Results>& results,
                                         TF_XML_Result* display)
    : mFile(file), mResults(results), mDisplay(display), mTableOccurrence(file.GetTableAliasCatalog(), KUnknown) {}

// A calculation that ends in plain text has no later reference to trigger the flush, so its last
// chunk is written here.
TF_XML_Calc_Functor::~TF_XML_Calc_Functor() { FlushPendingText(); }

void TF_XML_Calc_Functor::operator()(DBOpcode token, const unistring& text, const DBCalc*) {
    if (IsPlainTextToken(token)) {
        // Neighbouring plain tokens merge into one chunk. For "1", " + " and then the function
        // "Abs", the first two wait here and come out as the chunk "1 + " just before the one for
        // "Abs".
        mPendingText += text;
    } else if (token == DBOpcode::kCustomFunction && !IsPlaceholderFunctionName(text)) {
        MakeChunk(XMLCalc::kCustomFunctionRef, text);
    } else {
        MakeChunk(XMLCalc::kFunctionRef, text);
    }
}

void TF_XML_Calc_Functor::operator()(DBOpcode, const unistring&, const DBFieldSpec& field) { MakeChunk(field); }

TF_XML_Result* TF_XML_Calc_Functor::CreateChunk(std::u16string_view type, const unistring& text, bool force) {
    // A field chunk passes force because it has no text of its own; its content is the field node
    // added beneath it.
    if (text.empty() && !force) return nullptr;
    TF_XML_Result* chunk = TF_XML_Translation::AppendChild(mResults, mDisplay, sChunkElem, text);
    TF_XML_Translation::SetAttribute(mResults, chunk, sTypeAttr, type);
    return chunk;
}

void TF_XML_Calc_Functor::MakeChunk(XMLCalc::ChunkType type, const unistring& text) {
    // Other types return before the flush, so gathered text stays pending and is not split.
    if (type != XMLCalc::kFunctionRef && type != XMLCalc::kCustomFunctionRef) return;
    FlushPendingText();
    CreateChunk(type == XMLCalc::kFunctionRef ? sFunctionRefVal : sCustomFunctionVal, text, false);
}

void TF_XML_Calc_Functor::MakeChunk(const DBFieldSpec& field) {
    // Must come before the field's chunk is created, or the text preceding the field would appear
    // after it.
    FlushPendingText();
    TF_XML_Result* chunk = CreateChunk(sFieldRefVal, {}, true);
    mTableOccurrenceKey = field.GetTableKey();
    // The one occurrence object is pointed at each field's table in turn, and the same key selects
    // the catalog in which the field is looked up.
    mTableOccurrence.SetKey(mTableOccurrenceKey);
    const DBField referenced(mFile.GetFieldCatalog(mTableOccurrenceKey), field.GetFieldKey());
    XMLField(mResults, referenced).GetNode(chunk, mTableOccurrence, true, field.GetRepetition(), true, false);
}

void TF_XML_Calc_Functor::FlushPendingText() {
    if (mPendingText.empty()) return;
    CreateChunk(sNoRefVal, mPendingText, false);
    // Without clearing, the next flush or the destructor would write the same text again.
    mPendingText.clear();
}

}  // namespace Zelto
