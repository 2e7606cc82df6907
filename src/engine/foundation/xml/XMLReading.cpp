#include "engine/foundation/xml/XMLReading.h"

#include <algorithm>
#include <optional>

#include "basekit/core/ByteBuffer.h"
#include "basekit/io/File.h"
#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "basekit/text/Text.h"
#include "basekit/text/Unicode.h"
#include "datacore/calc/DBCalcParse.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBTableAliasCatalog.h"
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

/// A byte order mark or the first characters of a document that tell its encoding, as XML's own rules of detection
/// list them.
struct EncodingSign {
    std::string_view start;
    Unicode::Encoding encoding;
    std::string_view name;
    bool isMark;
};

constexpr EncodingSign kEncodingSigns[] = {
    {{"\x00\x00\xFE\xFF", 4}, Unicode::Encoding::kUTF32BE, "UTF-32BE", true},
    {{"\xFF\xFE\x00\x00", 4}, Unicode::Encoding::kUTF32LE, "UTF-32LE", true},
    {"\xEF\xBB\xBF", Unicode::Encoding::kUTF8, "UTF-8", true},
    {"\xFE\xFF", Unicode::Encoding::kUTF16BE, "UTF-16BE", true},
    {"\xFF\xFE", Unicode::Encoding::kUTF16LE, "UTF-16LE", true},
    {{"\x00\x00\x00<", 4}, Unicode::Encoding::kUTF32BE, "UTF-32BE", false},
    {{"<\x00\x00\x00", 4}, Unicode::Encoding::kUTF32LE, "UTF-32LE", false},
    {{"\x00<\x00?", 4}, Unicode::Encoding::kUTF16BE, "UTF-16BE", false},
    {{"<\x00?\x00", 4}, Unicode::Encoding::kUTF16LE, "UTF-16LE", false},
};

/// The encoding that the XML declaration at the start names; empty without one.
std::string DeclaredEncoding(std::string_view bytes) {
    if (!bytes.starts_with("<?xml")) return {};
    const std::string_view declaration = bytes.substr(0, bytes.find("?>"));
    const size_t word = declaration.find("encoding");
    if (word == std::string_view::npos) return {};
    size_t at = declaration.find_first_not_of(" \t\r\n", word + std::string_view("encoding").size());
    if (at == std::string_view::npos || declaration[at] != '=') return {};
    at = declaration.find_first_not_of(" \t\r\n", at + 1);
    if (at == std::string_view::npos || (declaration[at] != '"' && declaration[at] != '\'')) return {};
    const size_t end = declaration.find(declaration[at], at + 1);
    if (end == std::string_view::npos) return {};
    return std::string(declaration.substr(at + 1, end - at - 1));
}

bool IsUTF8Name(std::string_view name) { return unistring(name).CaseInsensitiveEqual(u"UTF-8"); }

/// Whether the name is one of UTF-16's, which bytes that read as ASCII cannot be in: such a document was turned into
/// 8-bit text and kept its old declaration.
bool IsUTF16Name(std::string_view name) { return unistring(name).CaseInsensitiveStartsWith(u"UTF-16"); }

}  // namespace

Error DecodeXMLDocument(std::string_view bytes, unistring& text, std::string& encoding) {
    using Unicode::Encoding;
    Encoding chosen = Encoding::kUTF8;
    encoding.clear();
    const EncodingSign* sign = nullptr;
    for (const EncodingSign& each : kEncodingSigns) {
        if (bytes.starts_with(each.start)) {
            sign = &each;
            break;
        }
    }
    if (sign) {
        chosen = sign->encoding;
        encoding = sign->name;
        if (sign->isMark) bytes.remove_prefix(sign->start.size());
    } else if (std::string declared = DeclaredEncoding(bytes); !declared.empty()) {
        encoding = std::move(declared);
        if (IsUTF16Name(encoding)) {
            encoding.clear();
        } else if (!IsUTF8Name(encoding)) {
            chosen = Unicode::GetEncodingFromName(encoding);
            if (chosen == Encoding::kNone) return Error::kNotSupported;
        }
    }
    const size_t unit = chosen == Encoding::kUTF32BE || chosen == Encoding::kUTF32LE   ? 4
                        : chosen == Encoding::kUTF16BE || chosen == Encoding::kUTF16LE ? 2
                                                                                       : 1;
    if (bytes.size() % unit != 0) return Error::kInvalidEncoding;
    if (chosen == Encoding::kUTF8 && !Unicode::IsValidUTF8(bytes)) return Error::kInvalidEncoding;
    unistring decoded;
    if (decoded.ConvertFromStdString(bytes, chosen)) return Error::kInvalidEncoding;
    text = std::move(decoded);
    return {};
}

namespace {

/// The bytes after a mark of UTF-8, when the document starts as a plain one does: with no mark or first characters of
/// another encoding, and a declaration, if any, that names UTF-8 or no encoding.
std::optional<std::string_view> PlainUTF8Start(std::string_view bytes) {
    constexpr std::string_view kUTF8Mark = "\xEF\xBB\xBF";
    const auto startsWith = [&](const EncodingSign& sign) { return bytes.starts_with(sign.start); };
    if (bytes.starts_with(kUTF8Mark)) {
        bytes.remove_prefix(kUTF8Mark.size());
    } else if (std::ranges::any_of(kEncodingSigns, startsWith)) {
        return std::nullopt;
    }
    // The decoder passes over a declaration of another encoding behind a mark of UTF-8, and a parser of the bytes would
    // not: such a document is not plain.
    const std::string declared = DeclaredEncoding(bytes);
    if (!declared.empty() && !IsUTF8Name(declared)) return std::nullopt;
    return bytes;
}

}  // namespace

std::string_view PlainUTF8Document(std::string_view bytes) {
    const std::optional<std::string_view> body = PlainUTF8Start(bytes);
    return body && Unicode::IsValidUTF8(*body) ? *body : std::string_view();
}

namespace {

/// How much of a document file is looked at at once.
constexpr size_t kPieceSize = size_t{1} << 20;

/// Where the last character that starts in the bytes starts, when its bytes run past their end; else their size.
size_t StartOfCutCharacter(std::string_view bytes) {
    constexpr size_t kLongestCharacter = 4;
    for (size_t back = 1; back <= std::min(kLongestCharacter, bytes.size()); ++back) {
        const auto lead = static_cast<uint8_t>(bytes[bytes.size() - back]);
        if ((lead & 0xC0) == 0x80) continue;
        const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        return length > back ? bytes.size() - back : bytes.size();
    }
    return bytes.size();
}

}  // namespace

Error IsPlainUTF8DocumentFile(const UniversalPath& path, bool& plain) {
    plain = false;
    File file(path);
    if (Error error = file.Open(File::Permission::kSharedRead)) return error;
    std::string piece;
    size_t carried = 0;
    for (bool first = true;; first = false) {
        piece.resize(carried + kPieceSize);
        size_t filled = carried;
        bool ended = false;
        while (!ended && filled < piece.size()) {
            size_t length = piece.size() - filled;
            const Error error = file.Read(piece.data() + filled, length);
            if (error && error != Error::kEndOfFile) return error;
            filled += length;
            ended = error == Error::kEndOfFile || length == 0;
        }
        piece.resize(filled);
        std::string_view bytes = piece;
        if (first) {
            // A declaration that the first piece does not hold whole is looked at in the whole document.
            if (!ended && bytes.starts_with("<?xml") && bytes.find("?>") == std::string_view::npos) {
                std::string whole;
                if (Error error = File::ReadAll(path, whole)) return error;
                plain = !PlainUTF8Document(whole).empty();
                return {};
            }
            const std::optional<std::string_view> body = PlainUTF8Start(bytes);
            if (!body || (ended && body->empty())) return {};
            bytes = *body;
        }
        if (ended) {
            plain = Unicode::IsValidUTF8(bytes);
            return {};
        }
        // A piece ends before a character that the next one ends.
        const size_t cut = StartOfCutCharacter(bytes);
        if (!Unicode::IsValidUTF8(bytes.substr(0, cut))) return {};
        carried = bytes.size() - cut;
        piece.erase(0, piece.size() - carried);
    }
}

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
                     const DBTableFieldNameRemap* remap, unistring* unresolved) {
    XMLInternalizeLineEndings(calculation);
    XMLStripCDATASectionTags(calculation);

    DBCalcParse parser(tableOccurrences.GetFileUser().GetLocale(), tableOccurrences);
    // The remap goes to a copy of the scanner: the names that are parsed have been renamed already.
    if (remap) RemapNames(calculation, parser, tableOccurrenceKey, *remap);
    const Error error = parser.DoParse(calculation, tableOccurrenceKey);
    if (unresolved) *unresolved = parser.GetUnresolvedName(calculation);
    if (error && commentOutOnError) calculation = u"/*" + calculation + u"*/";
    return error;
}

Error XMLReadDocumentCalc(unistring& calculation, const DBTableAliasCatalog& tableOccurrences,
                          const HBSerialKey<5>& tableOccurrenceKey, const DBTableFieldNameRemap* remap, bool noteUnread,
                          unistring& asWritten) {
    asWritten = calculation;
    const Error error = XMLGetCalcData(calculation, tableOccurrences, tableOccurrenceKey, true, false, remap);
    if (!error || !(noteUnread || DBCalcParse::ExceedsLimits(error))) return {};
    unistring unresolved;
    (void)XMLGetCalcData(asWritten, tableOccurrences, tableOccurrenceKey, false, false, remap, &unresolved);
    if (!unresolved.empty()) asWritten = unresolved;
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
