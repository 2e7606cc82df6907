/*
 * Holds one XML source, which is a URL, a file, a file-system path or a text buffer, and hands it
 * to libxml2 as a parsed document, a pull reader or raw bytes. A setter stores the kind and its
 * data in place of what an earlier setter left, and the parsing methods then branch on that kind.
 * The two buffer setters also settle the encoding fields, from which buffer parses take their
 * encoding name and an extra option. Setting a source does not check that it can be read; that
 * shows later as a null or false result.
 */
#include "engine/foundation/xml/libxml/TF_XML_Libxml_InputSource.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "basekit/io/UniversalPath.h"
#include "basekit/text/Unicode.h"
#include "engine/foundation/fs/TFFSXML.h"
#include "engine/foundation/xml/libxml/ExternalEntityBlock.h"
#include "engine/foundation/xml/libxml/LibxmlFile.h"

namespace Zelto {

namespace {

using Unicode::Encoding;

// An encoding that is not listed here ends up as XML_CHAR_ENCODING_NONE, for which libxml2 has no
// name, so none is forced on the parse.
constexpr std::pair<Encoding, xmlCharEncoding> kEncodings[] = {
    {Encoding::kNative, XML_CHAR_ENCODING_UTF8},        {Encoding::kUTF8, XML_CHAR_ENCODING_UTF8},
    {Encoding::kDOS, XML_CHAR_ENCODING_ASCII},          {Encoding::kWindows1252, XML_CHAR_ENCODING_ASCII},
    {Encoding::kMacRoman, XML_CHAR_ENCODING_ASCII},     {Encoding::kISO8859_1, XML_CHAR_ENCODING_8859_1},
    {Encoding::kShiftJIS, XML_CHAR_ENCODING_SHIFT_JIS}, {Encoding::kShiftJISWindows, XML_CHAR_ENCODING_SHIFT_JIS},
    {Encoding::kISO8859_5, XML_CHAR_ENCODING_8859_5},   {Encoding::kISO8859_2, XML_CHAR_ENCODING_8859_2},
    {Encoding::kISO8859_3, XML_CHAR_ENCODING_8859_3},   {Encoding::kISO8859_4, XML_CHAR_ENCODING_8859_4},
    {Encoding::kISO8859_6, XML_CHAR_ENCODING_8859_6},   {Encoding::kISO8859_7, XML_CHAR_ENCODING_8859_7},
    {Encoding::kISO8859_8, XML_CHAR_ENCODING_8859_8},   {Encoding::kISO8859_9, XML_CHAR_ENCODING_8859_9},
    {Encoding::kUTF16LE, XML_CHAR_ENCODING_UTF16LE},
};

/// Clipboard text still declares UTF-16 after it has been turned into UTF-8.
bool FalselyDeclaresUTF16(std::string_view bytes) {
    constexpr size_t kLongestDeclaration = 100;
    const std::string_view start = bytes.substr(0, kLongestDeclaration);
    // The search stops at the first '>', so a mention of UTF-16 further on in the text does not
    // count: a declaration of 39 characters is searched up to its 38th. Without a '>' in the first
    // 100 bytes, all of them are searched.
    const unistring declaration(start.substr(0, start.find('>')));
    return declaration.contains(u"<?xml") && declaration.CaseInsensitiveContains(u"utf-16");
}

}  // namespace

xmlCharEncoding TF_XML_Libxml_InputSource::ConvertTFEncodingToLibxmlEncoding(Encoding encoding) {
    for (const auto& [ours, theirs] : kEncodings) {
        if (ours == encoding) return theirs;
    }
    return XML_CHAR_ENCODING_NONE;
}

// The default path argument clears the pointer of an earlier file-system source, which GetNative()
// would otherwise still return for a buffer or a URL. The path is kept as a bare pointer, so its
// target must live as long as this source uses it.
Error TF_XML_Libxml_InputSource::Set(Kind kind, std::string bytes, TFFS_PRIVATE_PATH* path) {
    mKind = kind;
    mBytes = std::move(bytes);
    mFileSystemPath = path;
    return {};
}

Error TF_XML_Libxml_InputSource::SetToTFFS(TFFS_PRIVATE_PATH* path) { return Set(Kind::kFileSystemPath, {}, path); }

Error TF_XML_Libxml_InputSource::SetToFile(const UniversalPath& path) {
    return Set(Kind::kFile, path.GetOSCommandLineFormat());
}

Error TF_XML_Libxml_InputSource::SetToURL(const unistring& url) { return Set(Kind::kURL, url.ToUTF8()); }

Error TF_XML_Libxml_InputSource::SetToBuffer(const char16_t* text, size_t count) {
    mEncoding = XML_CHAR_ENCODING_UTF8;
    // The text is stored as UTF-8 whatever its declaration says, so the declaration must not be
    // followed.
    mIgnoreDeclaredEncoding = true;
    return Set(Kind::kBuffer, Unicode::ToUTF8({text, count}));
}

Error TF_XML_Libxml_InputSource::SetToBuffer(const char* bytes, size_t size, Encoding encoding) {
    mEncoding = ConvertTFEncodingToLibxmlEncoding(encoding);
    // EncodingName() reads mEncoding, so that must be set first. With kISO8859_5 the caller's word
    // overrides the document's; with kNative the name is null, and the declaration counts unless
    // it claims UTF-16.
    mIgnoreDeclaredEncoding = EncodingName() || FalselyDeclaresUTF16({bytes, size});
    return Set(Kind::kBuffer, std::string(std::string_view(bytes, size)));
}

// Read() and MakeReader() take null to mean that there is nothing to read, and their casts of the
// buffer size to int rely on this check. An empty buffer is turned away here although IsValid() is
// true for it.
const void* TF_XML_Libxml_InputSource::GetNative() const {
    if (mFileSystemPath) return mFileSystemPath;
    // libxml2 counts a buffer's bytes in an int.
    return mBytes.empty() || mBytes.size() > INT_MAX ? nullptr : mBytes.c_str();
}

// UTF-8 is what libxml2 assumes; naming it would only put a needless conversion in the way.
const char* TF_XML_Libxml_InputSource::EncodingName() const {
    return mEncoding == XML_CHAR_ENCODING_UTF8 ? nullptr : xmlGetCharEncodingName(mEncoding);
}

int TF_XML_Libxml_InputSource::WithEncodingOption(int options) const {
    return mIgnoreDeclaredEncoding ? options | XML_PARSE_IGNORE_ENC : options;
}

LibxmlDocument TF_XML_Libxml_InputSource::Read(xmlParserCtxt& context, int options) const {
    using Allow = ExternalEntityBlock::Allow;
    if (!GetNative()) return nullptr;
    context.options = 0;  // A context that is used again would keep the options of its last input.
    HearErrorsOf(context);
    // A file is read through a descriptor of the library's, not loaded as an entity, so that no entity may load. A URL
    // is loaded as one, which fetches a document on a server through the library's URL layer.
    const ExternalEntityBlock block(mKind == Kind::kURL ? Allow::kTheDocument : Allow::kNothing);
    switch (mKind) {
        case Kind::kFileSystemPath: return LibxmlDocument(TFFSParsePathWithCtxt(mFileSystemPath, &context, options));
        case Kind::kBuffer:
            return LibxmlDocument(xmlCtxtReadMemory(&context, mBytes.data(), static_cast<int>(mBytes.size()), nullptr,
                                                    EncodingName(), WithEncodingOption(options)));
        case Kind::kFile: {
            void* file = LibxmlFile::Open(mBytes);
            if (!file) return nullptr;
            // libxml2 closes the file through LibxmlFile::Close when it is done with it, so it
            // must not be closed here as well. The null encoding leaves the choice to the file
            // itself.
            return LibxmlDocument(
                xmlCtxtReadIO(&context, &LibxmlFile::Read, &LibxmlFile::Close, file, mBytes.c_str(), nullptr, options));
        }
        // Only a URL gets here, since a source that was never set has no bytes and was turned away
        // by GetNative().
        default: return LibxmlDocument(xmlCtxtReadFile(&context, mBytes.c_str(), nullptr, options));
    }
}

LibxmlReader TF_XML_Libxml_InputSource::OpenReader(int options) const {
    LibxmlReader reader = MakeReader(options);
    if (reader) xmlTextReaderSetStructuredErrorHandler(reader.get(), QuietLibxml::Hear, nullptr);
    return reader;
}

LibxmlReader TF_XML_Libxml_InputSource::MakeReader(int options) const {
    if (!GetNative()) return nullptr;
    switch (mKind) {
        case Kind::kFile: {
            void* file = LibxmlFile::Open(mBytes);
            if (!file) return nullptr;
            return LibxmlReader(
                xmlReaderForIO(&LibxmlFile::Read, &LibxmlFile::Close, file, mBytes.c_str(), nullptr, options));
        }
        case Kind::kFileSystemPath: return LibxmlReader(TFFSCreateXMLReaderWithPath(mFileSystemPath));
        case Kind::kBuffer:
            return LibxmlReader(xmlReaderForMemory(mBytes.data(), static_cast<int>(mBytes.size()), nullptr,
                                                   EncodingName(), WithEncodingOption(options)));
        // A URL gets no reader, though Read() can load one.
        default: return nullptr;
    }
}

LibxmlInputBuffer TF_XML_Libxml_InputSource::OpenInputBuffer() const {
    switch (mKind) {
        case Kind::kFile: return LibxmlFile::OpenBuffer(mBytes);
        case Kind::kFileSystemPath:
            return LibxmlInputBuffer(TFFSCreateXMLInputBufferWithPath(mFileSystemPath, XML_CHAR_ENCODING_NONE));
        default: return nullptr;
    }
}

bool TF_XML_Libxml_InputSource::StartsWithoutDTD() const {
    enum class Seen { kNothing, kRoot, kOther };
    if (mKind != Kind::kFile || mBytes.empty()) return false;
    const LibxmlInputBuffer input = LibxmlFile::OpenBuffer(mBytes);
    if (!input || !input->readcallback) return false;

    // Whatever comes first ends the reading: the root's start, a document type or an error.
    xmlSAXHandler table{};
    // libxml2 calls startElementNs and serror only in a table marked like this; without the mark
    // no root would be seen and the answer would always be false.
    table.initialized = XML_SAX2_MAGIC;
    table.startElementNs = [](void* seen, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int,
                              int, const xmlChar**) {
        // A root that follows a document type in the same chunk must leave kOther standing.
        if (*static_cast<Seen*>(seen) == Seen::kNothing) *static_cast<Seen*>(seen) = Seen::kRoot;
    };
    table.internalSubset = [](void* seen, const xmlChar*, const xmlChar*, const xmlChar*) {
        *static_cast<Seen*>(seen) = Seen::kOther;
    };
    table.serror = [](void* seen, xmlError* error) {
        // Warnings leave the state alone, so a file with nothing worse can still reach its root.
        if (error && (error->level == XML_ERR_ERROR || error->level == XML_ERR_FATAL))
            *static_cast<Seen*>(seen) = Seen::kOther;
    };
    constexpr int kChunkSize = 4096;
    constexpr int kEncodingBytes = 4;
    const ExternalEntityBlock block(ExternalEntityBlock::Allow::kNothing);
    // The context keeps this address as its user data, so the variable is declared first and
    // outlives it.
    Seen seen = Seen::kNothing;
    std::vector<char> chunk(kChunkSize);
    int read = input->readcallback(input->context, chunk.data(), kChunkSize);
    // The parser is created with up to four bytes, from which libxml2 detects the encoding, and
    // gets the rest next: 4096 bytes go in as 4 and 4092, 3 bytes as 3 and none. A failed read of
    // -1 is clamped to 0, and neither the push below nor the loop then runs.
    const int first = std::clamp(read, 0, kEncodingBytes);
    const LibxmlEventContext context(xmlCreatePushParserCtxt(&table, &seen, chunk.data(), first, mBytes.c_str()));
    if (!context) return false;
    (void)xmlCtxtUseOptions(context.get(), XML_PARSE_NONET);
    if (read > first) (void)xmlParseChunk(context.get(), chunk.data() + first, read - first, 0);
    // If the root tag lies about 9000 bytes into a file of 10000 and each read fills the chunk,
    // 4096, 4096 and 1808 bytes are pushed, and the third push sets kRoot. The end of the file or
    // a failed read also ends the loop, with no root seen.
    while (read > 0 && seen == Seen::kNothing && context->wellFormed) {
        read = input->readcallback(input->context, chunk.data(), kChunkSize);
        if (read > 0) (void)xmlParseChunk(context.get(), chunk.data(), read, 0);
    }
    // The handlers stop hearing of the rest of a chunk read past the root's start.
    context->disableSAX = 1;
    return seen == Seen::kRoot;
}

}  // namespace Zelto
