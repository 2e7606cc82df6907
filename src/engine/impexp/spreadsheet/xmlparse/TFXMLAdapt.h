#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "basekit/core/RefCountedObj.h"
#include "engine/foundation/xml/TF_XML_SAX_Handler.h"
#include "engine/impexp/spreadsheet/xmlparse/OOXMLParser.h"

// The parser interfaces over the engine's own XML toolkit: the parsers that the xlsx reader uses.

namespace Zelto {

class TF_XML;
class TF_XML_Parser;
class TF_XML_InputSource;
class TF_XML_Results;
struct TF_XML_Result;

namespace TFXMLAdapt {

class TokenService;

/// The token. Its text is kept as UTF-8, the form that the toolkit reads and the readers ask for; UTF-16 text is
/// converted when the token is made and when it is copied out. Event tokens borrow the toolkit's text and are not
/// disposable; tokens from `CreateToken` own theirs and are.
struct TextTokenData {
    const TokenService* service = nullptr;
    bool disposable = false;
    std::string owned;
    std::string_view text;  ///< UTF-8; into `owned` when the token owns its text.
    mutable std::string terminated;
    mutable bool hasTerminated = false;

    /// The text, zero-terminated, made on first request for a borrowed one.
    const char* UTF8() const;
};

/// The attributes of an element: a vector of zero-terminated UTF-8 texts, name and value alternating, not owned.
struct TextTokenListData {
    const TokenService* service = nullptr;
    const std::vector<std::string_view>* items = nullptr;
    size_t count = 0;

    size_t Count() const { return count; }
    /// Null at or beyond the end.
    const char* ItemAt(size_t index) const;
};

/// Reads UTF-8 (kind 0) and UTF-16 (kind 1); prefers to take UTF-16 and to give UTF-8. Comparison is exact.
class TokenService final : public OOXMLTokenService {
public:
    OOXMLTokenKind PreferredInputKind() override { return kOOXMLTokenUTF16; }
    OOXMLTokenKind PreferredOutputKind() override { return kOOXMLTokenUTF8; }
    bool CanCreateFrom(OOXMLTokenKind kind) override;
    bool CanConvertTo(OOXMLTokenKind kind) override;
    OpaqueTextToken* CreateToken(OOXMLTokenKind kind, const void* text, int length, bool noCopy) override;
    bool DisposeToken(OpaqueTextToken* token) override;
    bool EqualToken(OpaqueTextToken* a, OpaqueTextToken* b) override;
    size_t CopyText(OpaqueTextToken* token, OOXMLTokenKind kind, void* buffer, size_t sizeInBytes) override;
    const char* GetUTF8CStr(OpaqueTextToken* token) override;
    size_t CountItemsInList(OpaqueTextTokenList* list) override;
    OpaqueTextToken* CreateTokenFromItemAtIndex(OpaqueTextTokenList* list, size_t index) override;
    bool EqualTokenAtIndex(OpaqueTextTokenList* list, size_t index, OpaqueTextToken* token) override;
    const char* GetUTF8CStrFromItemAtIndex(OpaqueTextTokenList* list, size_t index) override;

    /// A non-disposable token of this service on UTF-8 text, for the parser's own events.
    void InitEventToken(TextTokenData& token, std::string_view utf8) const;

private:
    TextTokenData* Own(OpaqueTextToken* token) const;
    TextTokenListData* Own(OpaqueTextTokenList* list) const;
};

/// An event parser on one part over the engine toolkit's pull parser. Element names are the qualified names as
/// written (prefix included). External entities are never resolved.
/// Why the first part that failed to read on this thread since `ForgetPartFailure` failed, where the XML layer says
/// so in words of its own (a use of an entity that none is read for, above all); empty otherwise.
const std::string& PartFailure();
void ForgetPartFailure();

class XMLEventParser final : public TF_XML_SAX_Handler, public OOXMLEventParser {
public:
    /// The path is not retained and must outlive the parser.
    explicit XMLEventParser(TFFS_PRIVATE_PATH* path);
    ~XMLEventParser() override;

    bool Parse(OOXMLEventHandler* handler) override;
    bool ParseFirst(OOXMLEventHandler* handler) override;
    bool ParseNext() override;
    void ParseEnd() override;

    // Events from the toolkit.
    void startDocument() override;
    void endDocument() override;
    bool needProcessStartElement() override { return true; }
    bool needProcessStartElementExt() override { return true; }
    void processStartElement(const char* localName, const char* qualifiedName) override;
    void processStartElementSub(const char* name, const char* value) override;
    void endElement(const char* uri, const char* localName, const char* qualifiedName) override;
    void characters(const char* text, int length) override;
    void error(const TF_XML_ParseError& problem) override;

private:
    void Unbind();

    std::unique_ptr<TF_XML> mToolkit;
    RefCountedObjPtr<TF_XML_Parser> mParser;
    RefCountedObjPtr<TF_XML_InputSource> mInput;
    TokenService mTokenService;
    OOXMLEventHandler* mHandler = nullptr;
    /// The attributes of the element being started, as the toolkit's parse by stretches keeps them for the whole tag.
    std::vector<std::string_view> mAttributes;
    std::string mElementName;
};

/// A part parsed into the engine toolkit's node tree. An element's text is its value: an element without child
/// elements has one child, itself, when its text is not empty. Names are matched without regard to case.
class XMLDOMParser final : public OOXMLDOMParser {
public:
    explicit XMLDOMParser(TFFS_PRIVATE_PATH* path);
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
    void ReleaseNode(Node) override {}

    /// How many children the look-ups and counts have stepped over so far: the work that they did.
    size_t GetSteps() const { return mSteps; }

private:
    /// Where the last look-up among a node's children stopped. A walk by ascending index or number then costs a step
    /// for each child, rather than a walk from the first child for each.
    struct Cursor {
        size_t index = 0;
        TF_XML_Result* child = nullptr;
    };
    struct NameCursor {
        const TF_XML_Result* parent = nullptr;
        std::string name;
        Cursor at;
    };

    std::unique_ptr<TF_XML> mToolkit;
    RefCountedObjPtr<TF_XML_Results> mTree;
    TF_XML_Result* mRoot = nullptr;
    std::unordered_map<const TF_XML_Result*, Cursor> mChildCursors;
    NameCursor mNameCursor;
    size_t mSteps = 0;
};

}  // namespace TFXMLAdapt

namespace ooxml_parser_imp {

/// The factory of the xlsx import: parsers over the engine's XML toolkit, never null.
class XMLParserFactory final : public OOXMLParserFactory {
public:
    OOXMLDOMParser* AcquireDOMParser(TFFS_PRIVATE_PATH* path, OOXMLParseActivityMonitor* monitor) override;
    void ReleaseDOMParser(OOXMLDOMParser* parser) override;
    OOXMLEventParser* AcquireEventParser(TFFS_PRIVATE_PATH* path) override;
    void ReleaseEventParser(OOXMLEventParser* parser) override;
};

}  // namespace ooxml_parser_imp

}  // namespace Zelto
