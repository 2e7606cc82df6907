#pragma once

#include <string>

#include "engine/foundation/xml/TF_XML_InputSource.h"
#include "engine/foundation/xml/libxml/Libxml.h"

namespace Zelto {

/// An input source that knows how to have libxml2 read it.
class TF_XML_Libxml_InputSource final : public TF_XML_InputSource {
public:
    enum class Kind { kNone, kURL, kFile, kFileSystemPath, kBuffer };

    Error SetToTFFS(TFFS_PRIVATE_PATH* path) override;
    Error SetToFile(const UniversalPath& path) override;
    Error SetToURL(const unistring& url) override;
    Error SetToBuffer(const char16_t* text, size_t count) override;
    Error SetToBuffer(const char* bytes, size_t size, Unicode::Encoding encoding) override;

    size_t GetDataSizeInBytes() const override { return mKind == Kind::kBuffer ? mBytes.size() : 0; }
    bool IsValid() const override { return mKind != Kind::kNone; }
    const void* GetNative() const override;

    Kind GetKind() const { return mKind; }
    /// The name of a file source, as libxml2 opens it.
    const std::string& GetFileName() const { return mBytes; }
    TFFS_PRIVATE_PATH* GetFileSystemPath() const { return mFileSystemPath; }

    /// Parses the whole source with the context and its callbacks. Loads nothing but the source itself. What the parse
    /// reports goes to the context's own handler, `QuietLibxml::Hear` where it has none.
    LibxmlDocument Read(xmlParserCtxt& context, int options) const;
    /// A pull reader, which this source must outlive, whose errors go to `QuietLibxml::Hear` until it is given a
    /// handler of its own. Null for a URL and when the source cannot be opened.
    LibxmlReader OpenReader(int options) const;
    /// The bytes of a file source, undecoded, for a parse that is pushed them a stretch at a time. Null for other
    /// sources and when the file cannot be opened.
    LibxmlInputBuffer OpenInputBuffer() const;
    /// The text of a buffer source, in its encoding.
    std::string_view GetBufferBytes() const { return mKind == Kind::kBuffer ? std::string_view(mBytes) : ""; }
    /// The encoding that a parse of the source is to assume, or null for the document's own word.
    const char* EncodingName() const;
    /// The options of a parse of the source.
    int WithEncodingOption(int options) const;
    /// Whether the source is a file whose root element starts with no document type declared before it, which is
    /// read up to that start tag within libxml2's limits. False for any other source and for a file that does not
    /// read so far.
    bool StartsWithoutDTD() const;

    static xmlCharEncoding ConvertTFEncodingToLibxmlEncoding(Unicode::Encoding encoding);

private:
    Error Set(Kind kind, std::string bytes, TFFS_PRIVATE_PATH* path = nullptr);
    LibxmlReader MakeReader(int options) const;

    Kind mKind = Kind::kNone;
    std::string mBytes;  ///< The URL, the file's path or the buffer's text.
    TFFS_PRIVATE_PATH* mFileSystemPath = nullptr;
    xmlCharEncoding mEncoding = XML_CHAR_ENCODING_NONE;
    bool mIgnoreDeclaredEncoding = false;
};

}  // namespace Zelto
