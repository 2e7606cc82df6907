#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/impexp/spreadsheet/xmlparse/OOXMLParser.h"

// The parser interfaces over libxml2 directly: a push parser fed in chunks from the virtual file system, and the
// libxml2 document tree. Only UTF-8 tokens (kind 0), which borrow libxml2's strings wherever they can. Nothing here
// throws; libxml2's warnings and errors are passed on to the handler.

struct _xmlParserCtxt;
struct _xmlSAXHandler;
struct _xmlDoc;
struct _xmlNode;

namespace Zelto {

namespace libxmlAdapt {

class TokenService;

/// C text as libxml2's string type.
const unsigned char* AsLibxmlText(const char* text);

/// The token behind `OpaqueTextToken`: UTF-8 bytes, borrowed or owned (then freed with libxml2's allocator).
class TextTokenData {
public:
    static constexpr uint32_t kZeroTerminated = 0xFFFFFFFF;

    /// Points at the text with `noCopy`; else copies it (exactly `length` bytes and a zero, or up to the zero for -1).
    TextTokenData(const TokenService* service, const unsigned char* text, int length, bool noCopy, bool disposable);
    /// Always copies.
    TextTokenData(const TokenService* service, const char* text, int length, bool disposable);
    TextTokenData(const TextTokenData&) = delete;
    TextTokenData& operator=(const TextTokenData&) = delete;
    ~TextTokenData();

    const TokenService* service() const { return mService; }
    bool isDisposable() const { return mDisposable; }
    /// Byte length, with a zero-terminated length resolved by counting; 0 for no text.
    size_t byteLength() const;

    /// Exact comparison of the bytes; tokens of different services are never equal.
    bool operator==(const TextTokenData& other) const;
    /// Zero-terminated; a borrowed text with an explicit length is first copied. Lives as long as the token.
    const char* GetUTF8CStr();
    /// With no buffer or a size of 0: the byte length + 2. Otherwise copies min(length, size - 1) bytes and a zero and
    /// answers the bytes written, the zero included.
    size_t CopyTextAsUTF8(void* buffer, size_t size) const;

private:
    const TokenService* mService;
    bool mDisposable;
    const unsigned char* mText;
    uint32_t mLength;
    bool mOwnsText;
};

/// The list behind `OpaqueTextTokenList`: libxml2's null-terminated attribute array (name, value, ...), not owned.
class TextTokenListData {
public:
    TextTokenListData(const TokenService* service, const unsigned char** attributes);

    const TokenService* service() const { return mService; }
    size_t count() const { return mCount; }
    /// Null at or beyond the count.
    const unsigned char* GetLibXmlStringAtIndex(size_t index) const;
    const char* GetUTF8CStrAtIndex(size_t index) const;
    /// A disposable token that points at the item without copying it; null beyond the count.
    TextTokenData* CreateTokenFromItemAtIndex(size_t index) const;
    bool EqualTokenAtIndex(size_t index, const TextTokenData& token) const;

private:
    const TokenService* mService;
    const unsigned char** mAttributes;
    size_t mCount;
};

/// UTF-8 only. Its address is what its tokens and lists record.
class TokenService final : public OOXMLTokenService {
public:
    OOXMLTokenKind PreferredInputKind() override { return kOOXMLTokenUTF8; }
    OOXMLTokenKind PreferredOutputKind() override { return kOOXMLTokenUTF8; }
    bool CanCreateFrom(OOXMLTokenKind kind) override { return kind == kOOXMLTokenUTF8; }
    bool CanConvertTo(OOXMLTokenKind kind) override { return kind == kOOXMLTokenUTF8; }
    OpaqueTextToken* CreateToken(OOXMLTokenKind kind, const void* text, int length, bool noCopy) override;
    bool DisposeToken(OpaqueTextToken* token) override;
    bool EqualToken(OpaqueTextToken* a, OpaqueTextToken* b) override;
    size_t CopyText(OpaqueTextToken* token, OOXMLTokenKind kind, void* buffer, size_t sizeInBytes) override;
    const char* GetUTF8CStr(OpaqueTextToken* token) override;
    size_t CountItemsInList(OpaqueTextTokenList* list) override;
    OpaqueTextToken* CreateTokenFromItemAtIndex(OpaqueTextTokenList* list, size_t index) override;
    bool EqualTokenAtIndex(OpaqueTextTokenList* list, size_t index, OpaqueTextToken* token) override;
    const char* GetUTF8CStrFromItemAtIndex(OpaqueTextTokenList* list, size_t index) override;

private:
    TextTokenData* Own(OpaqueTextToken* token) const;
    TextTokenListData* Own(OpaqueTextTokenList* list) const;
};

/// Turns libxml2's SAX1 callbacks into handler events. Element names arrive as written (prefix included), and
/// namespace declarations as ordinary attributes. No entity is resolved.
class SaxParserBase {
public:
    SaxParserBase() = default;
    SaxParserBase(const SaxParserBase&) = delete;
    SaxParserBase& operator=(const SaxParserBase&) = delete;
    /// Frees a remaining context without telling the handler.
    virtual ~SaxParserBase();

    /// Binds the handler, calls its `startParsing` and makes a push context on the first chunk. False for a null
    /// handler, and (after `endParsing`) when no context can be made.
    bool ParseFirst(OOXMLEventHandler* handler, const char* chunk, int size);
    /// Feeds a chunk. True to go on: libxml2 accepted it and this was not the last. Otherwise the handler gets
    /// `endParsing` and the context is freed.
    bool ParseNext(const char* chunk, int size, int terminate);
    void ParseEnd();
    /// A whole-document parse on a context that the caller made with `sSaxHandlers` and this object as its user data,
    /// and keeps. True without a context; false with one but no handler; otherwise whether libxml2 found no error.
    bool Parse(OOXMLEventHandler* handler, _xmlParserCtxt* context);

    OOXMLEventHandler* handler() const { return mHandler; }
    TokenService& tokenService() { return mTokenService; }
    /// Whether the last push parse ended at an error rather than at the end of its document.
    bool failed() const { return mFailed; }

    /// The SAX1 table that every context of this class is made with.
    static _xmlSAXHandler sSaxHandlers;

private:
    void Unbind();
    void FreeContext();

    TokenService mTokenService;
    OOXMLEventHandler* mHandler = nullptr;
    _xmlParserCtxt* mContext = nullptr;
    bool mFailed = false;
};

}  // namespace libxmlAdapt

namespace TFFSlibxmlAdapt {

/// An event parser that reads its part in 4,096-byte chunks. It serves one pass: the stream is never rewound.
class XMLEventParser final : public OOXMLEventParser {
public:
    static constexpr size_t kChunkSize = 4096;

    /// Opens the part for reading; a null path or a failed open leaves no stream.
    explicit XMLEventParser(TFFS_PRIVATE_PATH* path);
    /// Takes a reference of its own on the stream.
    explicit XMLEventParser(TFFS_PRIVATE_STRM* stream);
    XMLEventParser(const XMLEventParser&) = delete;
    XMLEventParser& operator=(const XMLEventParser&) = delete;
    ~XMLEventParser() override;

    /// True for a parse that started and ended without error.
    bool Parse(OOXMLEventHandler* handler) override;
    /// False for a null handler, without a stream, or for an empty part (then the handler hears nothing).
    bool ParseFirst(OOXMLEventHandler* handler) override;
    /// A read that yields nothing before the end of the stream ends the parse.
    bool ParseNext() override;
    void ParseEnd() override;

private:
    void FreeBuffer();

    libxmlAdapt::SaxParserBase mSax;
    TFFS_PRIVATE_STRM* mStream = nullptr;
    char* mBuffer = nullptr;
    bool mFailed = false;
};

/// What a node handle of the tree parser points at: a libxml2 node or attribute, not owned, with caches of its
/// children and attributes made on first use.
class TNodeWrapper {
public:
    explicit TNodeWrapper(void* node) : mNode(node) {}

    void* node() const { return mNode; }
    const std::vector<_xmlNode*>& children();
    const std::multimap<std::string, void*>& attributes();
    /// Attributes in document order.
    const std::vector<void*>& attributeList();

private:
    void* mNode;
    bool mChildrenCached = false;
    bool mAttributesCached = false;
    std::vector<_xmlNode*> mChildren;
    std::vector<void*> mAttributeList;
    std::multimap<std::string, void*> mAttributes;
};

/// A part parsed with libxml2's default options, so white-space text and comments are nodes too. Names are the local
/// names, matched byte for byte. An element's value is empty; its text is the value of its child text node. Cannot be
/// cancelled.
class XMLDOMParser final : public OOXMLDOMParser {
public:
    XMLDOMParser(TFFS_PRIVATE_PATH* path, OOXMLParseActivityMonitor* monitor);
    XMLDOMParser(const XMLDOMParser&) = delete;
    XMLDOMParser& operator=(const XMLDOMParser&) = delete;
    ~XMLDOMParser() override;

    Node GetDocumentRootNode() override;
    size_t CopyNodeName(Node node, char* buffer, size_t size) override;
    size_t CopyNodeValue(Node node, char* buffer, size_t size) override;
    size_t GetChildNodeCount(Node node) override;
    Node AcquireChildNodeAtIndex(Node node, size_t index) override;
    size_t GetAttributeCount(Node node) override;
    Node AcquireAttributeWithName(Node node, const char* name) override;
    bool HasAttributeWithName(Node node, const char* name) override;
    Node AcquireNthElementWithName(Node node, const char* name, size_t n) override;
    void ReleaseNode(Node node) override;

private:
    _xmlDoc* mDocument = nullptr;
    TNodeWrapper* mRoot = nullptr;
    libxmlAdapt::TokenService mTokenService;
};

}  // namespace TFFSlibxmlAdapt

}  // namespace Zelto
