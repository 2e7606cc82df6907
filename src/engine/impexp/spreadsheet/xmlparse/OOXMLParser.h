#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "engine/foundation/fs/tffs.h"

// The interfaces through which the xlsx reader reads every XML part of a package, whatever XML library stands behind
// them: a factory hands out tree (DOM) parsers and event parsers; names, attributes and text travel as opaque tokens
// that only the token service which made them can read; a monitor lets the caller stop a long parse.

/// One piece of text. Only the service that made it can read it.
struct OpaqueTextToken;
/// An ordered list of texts: the attributes of an element as name, value, name, value, ...
struct OpaqueTextTokenList;

namespace Zelto {

class OOXMLTokenService;

/// The forms in which a token service takes and gives text.
enum OOXMLTokenKind : int32_t {
    kOOXMLTokenUTF8 = 0,
    kOOXMLTokenUTF16 = 1,
};

/// Receives the events of one parse. Tokens belong to the parser and live only for the call; a handler that needs
/// the text copies it.
class OOXMLEventHandler {
public:
    virtual ~OOXMLEventHandler() = default;

    /// The service stays valid until `endParsing`.
    virtual void startParsing(OOXMLTokenService* service) = 0;
    /// Sent when parsing ends: normally, by an error, or because the caller stopped.
    virtual void endParsing() = 0;
    virtual void startDocument() = 0;
    /// Sent only when the end of the document was reached.
    virtual void endDocument() = 0;
    /// The list holds the attributes as name and value pairs. An empty element is followed at once by `endElement`.
    virtual void startElement(OpaqueTextToken* name, OpaqueTextTokenList* attributes) = 0;
    virtual void endElement(OpaqueTextToken* name) = 0;
    virtual void reference(OpaqueTextToken* name) = 0;
    /// Text or CDATA content, perhaps in several pieces.
    virtual void characters(OpaqueTextToken* text) = 0;
    virtual void ignorableWhitespace(OpaqueTextToken* text) = 0;
    virtual void cdataBlock(OpaqueTextToken* text) = 0;
    virtual void processingInstruction(OpaqueTextToken* target, OpaqueTextToken* data) = 0;
    virtual void comment(OpaqueTextToken* text) = 0;
    virtual void warning(const char* format, va_list arguments) = 0;
    virtual void error(const char* format, va_list arguments) = 0;
    virtual void fatalError(const char* format, va_list arguments) = 0;
    /// False ends the parse after the current step, unfinished, as a handler that has had enough of the part asks.
    virtual bool wantsMore() const { return true; }
};

/// A handler that keeps the token service of the current parse and ignores every event. Readers derive from it.
class OOXMLDefaultEventHandler : public OOXMLEventHandler {
public:
    void startParsing(OOXMLTokenService* service) override { mTokenService = service; }
    void endParsing() override { mTokenService = nullptr; }
    void startDocument() override {}
    void endDocument() override {}
    void startElement(OpaqueTextToken*, OpaqueTextTokenList*) override {}
    void endElement(OpaqueTextToken*) override {}
    void reference(OpaqueTextToken*) override {}
    void characters(OpaqueTextToken*) override {}
    void ignorableWhitespace(OpaqueTextToken*) override {}
    void cdataBlock(OpaqueTextToken*) override {}
    void processingInstruction(OpaqueTextToken*, OpaqueTextToken*) override {}
    void comment(OpaqueTextToken*) override {}
    void warning(const char*, va_list) override {}
    void error(const char*, va_list) override {}
    void fatalError(const char*, va_list) override {}

protected:
    /// Null outside a parse.
    OOXMLTokenService* mTokenService = nullptr;
};

/// A streaming parser bound to one part. Used by one thread.
class OOXMLEventParser {
public:
    virtual ~OOXMLEventParser() = default;

    /// `ParseFirst`, then `ParseNext` until it answers false, then `ParseEnd`. False when `ParseFirst` fails; true
    /// once a parse has started.
    virtual bool Parse(OOXMLEventHandler* handler) = 0;
    /// Binds the handler, calls its `startParsing` and starts the document. False, after `endParsing`, when the part
    /// cannot be read (and false at once for a null handler).
    virtual bool ParseFirst(OOXMLEventHandler* handler) = 0;
    /// Advances by one step and delivers its events. False at the end of the document, at a parse error, or when no
    /// handler is bound; on false the handler gets `endParsing` and is unbound.
    virtual bool ParseNext() = 0;
    /// Unbinds the handler, calling its `endParsing` if it is still bound. For a caller that stops early.
    virtual void ParseEnd() = 0;
};

/// A parsed part held as a tree. Nodes are opaque handles, null meaning none; they die with the parser.
class OOXMLDOMParser {
public:
    using Node = void*;

    virtual ~OOXMLDOMParser() = default;

    /// The root element; null when the part cannot be parsed. Never given to `ReleaseNode`.
    virtual Node GetDocumentRootNode() = 0;
    /// The node's name as UTF-8. With no buffer or a size of 0, a buffer size large enough for the text and its
    /// terminating zero; otherwise copies at most size - 1 bytes and a zero. 0 for a null node or an empty name.
    virtual size_t CopyNodeName(Node node, char* buffer, size_t size) = 0;
    /// The same for the node's value: an attribute's value, an element's text.
    virtual size_t CopyNodeValue(Node node, char* buffer, size_t size) = 0;
    virtual size_t GetChildNodeCount(Node node) = 0;
    /// The child at a 0-based index, or null. The handle goes back through `ReleaseNode`.
    virtual Node AcquireChildNodeAtIndex(Node node, size_t index) = 0;
    virtual size_t GetAttributeCount(Node node) = 0;
    virtual Node AcquireAttributeWithName(Node node, const char* name) = 0;
    virtual bool HasAttributeWithName(Node node, const char* name) = 0;
    /// The n-th (0-based) child element of that name, or null.
    virtual Node AcquireNthElementWithName(Node node, const char* name, size_t n) = 0;
    /// Gives back a node from an Acquire operation; null is allowed.
    virtual void ReleaseNode(Node node) = 0;
};

/// Polled during long parses; implemented by the caller.
class OOXMLParseActivityMonitor {
public:
    virtual ~OOXMLParseActivityMonitor() = default;

    /// False asks the parse to stop.
    virtual bool Continue() = 0;
    /// True once a `Continue` has answered false.
    virtual bool HasCanceled() = 0;
};

/// Hands out parsers on parts of the virtual file system. The parts' paths must outlive the parsers.
class OOXMLParserFactory {
public:
    virtual ~OOXMLParserFactory() = default;

    /// The part parsed as a tree; null when no parser could be made. The caller gives it back.
    virtual OOXMLDOMParser* AcquireDOMParser(TFFS_PRIVATE_PATH* path, OOXMLParseActivityMonitor* monitor) = 0;
    /// Destroys the parser; null is allowed.
    virtual void ReleaseDOMParser(OOXMLDOMParser* parser) = 0;
    /// An event parser on the part; null when none could be made.
    virtual OOXMLEventParser* AcquireEventParser(TFFS_PRIVATE_PATH* path) = 0;
    virtual void ReleaseEventParser(OOXMLEventParser* parser) = 0;
};

/// Runs an event parse of the part with the handler, asking the monitor (if any) every few steps and the handler after
/// each whether it wants more. False when no event parser could be had or the monitor stopped the parse; `canceled`
/// tells the latter. The handler must outlive the
/// call, as the parser may still call it when it is let go.
bool RunEventParse(OOXMLParserFactory& factory, TFFS_PRIVATE_PATH* path, OOXMLParseActivityMonitor* monitor,
                   OOXMLEventHandler& handler, bool& canceled);

/// Makes, reads and compares tokens. Operations on a null token, or on one that another service made, answer false, 0
/// or null and never touch it.
class OOXMLTokenService {
public:
    virtual ~OOXMLTokenService() = default;

    virtual OOXMLTokenKind PreferredInputKind() = 0;
    virtual OOXMLTokenKind PreferredOutputKind() = 0;
    virtual bool CanCreateFrom(OOXMLTokenKind kind) = 0;
    virtual bool CanConvertTo(OOXMLTokenKind kind) = 0;
    /// A new token owned by the caller, to be given back with `DisposeToken`. A length of -1 means zero-terminated
    /// (in units of the kind). With `noCopy` the token may point at the caller's text, which must then outlive it.
    /// Null for a kind the service cannot create from.
    virtual OpaqueTextToken* CreateToken(OOXMLTokenKind kind, const void* text, int length, bool noCopy) = 0;
    /// False for null or a foreign token.
    virtual bool DisposeToken(OpaqueTextToken* token) = 0;
    /// Whether both hold the same text, exactly and case-sensitively.
    virtual bool EqualToken(OpaqueTextToken* a, OpaqueTextToken* b) = 0;
    /// Copies the text out in the kind, terminated; with no buffer or a size of 0, answers the size needed.
    virtual size_t CopyText(OpaqueTextToken* token, OOXMLTokenKind kind, void* buffer, size_t sizeInBytes) = 0;
    /// The text as zero-terminated UTF-8, owned by the token.
    virtual const char* GetUTF8CStr(OpaqueTextToken* token) = 0;
    virtual size_t CountItemsInList(OpaqueTextTokenList* list) = 0;
    /// A new token on one item, to be given back with `DisposeToken`; null beyond the end.
    virtual OpaqueTextToken* CreateTokenFromItemAtIndex(OpaqueTextTokenList* list, size_t index) = 0;
    virtual bool EqualTokenAtIndex(OpaqueTextTokenList* list, size_t index, OpaqueTextToken* token) = 0;
    /// One item as UTF-8, owned by the list; null beyond the end.
    virtual const char* GetUTF8CStrFromItemAtIndex(OpaqueTextTokenList* list, size_t index) = 0;
};

/// The attributes of an element being started, read by name.
struct OOXMLAttrList {
    OOXMLTokenService* service = nullptr;
    OpaqueTextTokenList* list = nullptr;

    /// The index of the attribute name equal to `name`, looking only at the names (even indexes); -1 when absent.
    int GetEffectiveIndexForAttributeNamed(OpaqueTextToken* name) const;
    /// The value of the attribute as UTF-8, owned by the list; null when the attribute is absent.
    const char* GetValueAsUTF8CStrForName(OpaqueTextToken* name) const;
};

}  // namespace Zelto
