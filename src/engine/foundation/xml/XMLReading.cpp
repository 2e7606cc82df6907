#include "engine/foundation/xml/XMLReading.h"

#include <algorithm>

#include "basekit/core/ByteBuffer.h"
#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "basekit/text/Text.h"
#include "basekit/text/Unicode.h"
#include "datacore/calc/DBCalcParse.h"
#include "engine/foundation/xml/XMLDataEncoder.h"

namespace Zelto {

namespace {

/// A text that cannot be scanned stays as it is; parsing it then tells what is wrong.
void RemapNames(unistring& calculation, DBCalcScan scanner, const HBSerialKey<5>& context,
                const DBTableFieldNameRemap& remap) {
    scanner.SetNameRemap(&remap);
    scanner.SetFunctionRemap(remap.GetFunctionRemap());
    SwapOStream written;
    if (scanner.Tokenize(written, calculation, context)) return;
    SwapIStream tokens(written.TakeBytes());
    Text text;
    if (scanner.UnTokenize(tokens, text).IsOK()) calculation = text.GetString();
}

}  // namespace

bool XMLGetNodeAttribute(const RefCountedObjPtr<TF_XML_Results>& results, const TF_XML_Result* node,
                         std::u16string_view name, unistring& value, bool acceptEmpty) {
    const TF_XML_Result* attribute = results ? results->FindAttribute(name, node) : nullptr;
    if (!attribute || (attribute->value.empty() && !acceptEmpty)) return false;
    value = attribute->value;
    return true;
}

bool XMLGetNodeAttribute(const RefCountedObjPtr<TF_XML_Results>& results, const TF_XML_Result* node, const char* name,
                         unistring& value, bool acceptEmpty) {
    return XMLGetNodeAttribute(results, node, unistring::FromUTF8(name), value, acceptEmpty);
}

void XMLStripCDATASectionTags(unistring& text) {
    using Unicode::kTFXML_BeginCDATA, Unicode::kTFXML_EndCDATA;
    const size_t marker = text.view().substr(0, 1 + kTFXML_BeginCDATA.size()).find(kTFXML_BeginCDATA);
    if (marker == unistring::npos) return;
    // Only a whole section is unwrapped: a text that merely begins like one (a quoted "<![CDATA[" in a formula)
    // keeps every character.
    const size_t contentStart = marker + kTFXML_BeginCDATA.size();
    if (text.size() < contentStart + kTFXML_EndCDATA.size() || !text.ends_with(kTFXML_EndCDATA)) return;
    text = text.substr(contentStart, text.size() - contentStart - kTFXML_EndCDATA.size());
}

void XMLInternalizeLineEndings(unistring& text) {
    const auto isBreak = [](char16_t c) { return c == Unicode::kReturn || c == Unicode::kLineFeed; };
    size_t length = 0;
    for (size_t position = 0; position < text.size();) {
        const char16_t c = text[position++];
        if (isBreak(c) && position < text.size() && isBreak(text[position]) && text[position] != c) ++position;
        text[length++] = isBreak(c) ? Unicode::kReturn : c;
    }
    text.resize(length);
}

Error XMLGetCalcData(unistring& calculation, const DBTableAliasCatalog& tableOccurrences,
                     const HBSerialKey<5>& tableOccurrenceKey, bool commentOutOnError, bool /*tableBound*/,
                     const DBTableFieldNameRemap* remap) {
    XMLInternalizeLineEndings(calculation);
    XMLStripCDATASectionTags(calculation);

    DBCalcParse parser(Locale(LocaleType::kSystem), tableOccurrences);
    // The remap goes to a copy of the scanner: the names that are parsed have been renamed already.
    if (remap) RemapNames(calculation, parser, tableOccurrenceKey, *remap);
    const Error error = parser.DoParse(calculation, tableOccurrenceKey);
    if (error && commentOutOnError) calculation = u"/*" + calculation + u"*/";
    return error;
}

std::unique_ptr<uint8_t[]> XMLGetDecodedNodeData(const RefCountedObjPtr<TF_XML_Results>&, const TF_XML_Result* node,
                                                 uint32_t& size) {
    size = 0;
    if (!node) return nullptr;
    unistring digits = node->value;
    XMLStripCDATASectionTags(digits);
    if (digits.empty()) return nullptr;

    ByteBuffer bytes;
    bytes.reserve(digits.size() / 2);
    XMLDataEncoder::HexUnistringToBytes(digits, bytes);
    size = static_cast<uint32_t>(bytes.size());
    auto data = std::make_unique_for_overwrite<uint8_t[]>(size);
    std::ranges::copy(bytes, data.get());
    return data;
}

}  // namespace Zelto
