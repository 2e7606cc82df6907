/*
 * Reads XML through libxml2 in two ways: as events sent to an `OOXMLEventHandler`, and as a tree
 * walked through node wrappers. For events, `XMLEventParser` reads a stream chunk by chunk and
 * feeds `SaxParserBase`, whose push context calls the functions of one shared SAX table. These
 * wrap libxml2's text in tokens on the stack and pass them to the handler, which gets the
 * `TokenService` for reading them in `startParsing`. A run lasts from `startParsing` to
 * `endParsing`, and a null `mHandler` means that none is under way. `XMLDOMParser` owns a parsed
 * document and gives out wrappers that point into it, so they can be used only while the parser
 * lives.
 */
#include "engine/impexp/spreadsheet/xmlparse/LibxmlAdapt.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "engine/foundation/fs/TFFSXML.h"
#include "engine/foundation/xml/libxml/ExternalEntityBlock.h"

namespace Zelto {

namespace libxmlAdapt {

namespace {

const unsigned char kEmpty[] = "";

}  // namespace

const unsigned char* AsLibxmlText(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

// Tokens

TextTokenData::TextTokenData(const TokenService* service, const unsigned char* text, int length, bool noCopy,
                             bool disposable)
    : mService(service),
      mDisposable(disposable),
      mText(text),
      mLength(static_cast<uint32_t>(length)),
      mOwnsText(false) {
    // With `noCopy` the token borrows the caller's pointer, which must stay valid as long as the
    // token is read. Otherwise it takes a copy, zero-terminated even when a length is given. If
    // that allocation fails, the text is null and the token reads as empty.
    if (noCopy || !text) return;
    mText = length < 0 ? xmlStrdup(text) : xmlStrndup(text, length);
    mOwnsText = mText != nullptr;
}

TextTokenData::TextTokenData(const TokenService* service, const char* text, int length, bool disposable)
    : mService(service),
      mDisposable(disposable),
      mText(nullptr),
      mLength(static_cast<uint32_t>(length)),
      mOwnsText(false) {
    // This overload has no `noCopy`: the text is copied, so the caller may drop its own at once.
    if (!text) return;
    mText = length < 0 ? xmlCharStrdup(text) : xmlCharStrndup(text, length);
    mOwnsText = mText != nullptr;
}

TextTokenData::~TextTokenData() {
    // Borrowed text is left alone. Copies came from libxml2's allocator and have to go back
    // through `xmlFree`.
    if (mOwnsText) xmlFree(const_cast<unsigned char*>(mText));
}

size_t TextTokenData::byteLength() const {
    // Null is tested before the length, because a token made from null still keeps the length it
    // was given.
    if (!mText) return 0;
    return mLength == kZeroTerminated ? std::strlen(reinterpret_cast<const char*>(mText)) : mLength;
}

bool TextTokenData::operator==(const TextTokenData& other) const {
    if (this == &other) return true;
    if (mService != other.mService) return false;
    // Null text stands for empty text, so the two compare equal and the library calls below get a
    // real pointer.
    const unsigned char* a = mText ? mText : kEmpty;
    const unsigned char* b = other.mText ? other.mText : kEmpty;
    if (mLength == other.mLength) {
        if (a == b || mLength == 0) return true;
        if (mLength == kZeroTerminated) return xmlStrEqual(a, b) != 0;
        return xmlStrncmp(a, b, static_cast<int>(mLength)) == 0;
    }
    // One side is counted and the other zero-terminated, or the counts differ. A count of 3 on
    // `abcdef` equals a terminated `abc`: both lengths are 3 and three bytes are compared. Testing
    // the lengths first keeps `memcmp` inside the shorter text.
    const size_t length = byteLength();
    return length == other.byteLength() && std::memcmp(a, b, length) == 0;
}

const char* TextTokenData::GetUTF8CStr() {
    if (!mText) return reinterpret_cast<const char*>(kEmpty);
    // Counted text that is borrowed may run on into other bytes with no terminator after it. The
    // first call swaps it for a terminated copy, so later calls return the same pointer, which is
    // valid as long as the token. `mLength` stays as it was, so comparisons give the same result
    // as before.
    if (mLength != kZeroTerminated && !mOwnsText) {
        mText = xmlStrndup(mText, static_cast<int>(mLength));
        mOwnsText = mText != nullptr;
        if (!mText) return reinterpret_cast<const char*>(kEmpty);
    }
    return reinterpret_cast<const char*>(mText);
}

size_t TextTokenData::CopyTextAsUTF8(void* buffer, size_t size) const {
    const size_t length = byteLength();
    if (!buffer || size == 0) return length + 2;
    // One byte is kept for the terminator; `size` is at least 1 here, so the subtraction cannot
    // wrap. Copying `sheet` into 4 bytes takes min(5, 3) = 3 bytes, stores `she` and a zero, and
    // returns 4.
    const size_t copied = std::min(length, size - 1);
    if (copied > 0) std::memcpy(buffer, mText, copied);
    static_cast<char*>(buffer)[copied] = 0;
    return copied + 1;
}

TextTokenListData::TextTokenListData(const TokenService* service, const unsigned char** attributes)
    : mService(service), mAttributes(attributes), mCount(0) {
    // libxml2 passes null for an element without attributes. Otherwise the array alternates names
    // and values and ends with a null: two attributes give a count of 4, with names at 0 and 2 and
    // values at 1 and 3.
    if (!attributes) return;
    while (attributes[mCount]) ++mCount;
}

const unsigned char* TextTokenListData::GetLibXmlStringAtIndex(size_t index) const {
    return index < mCount ? mAttributes[index] : nullptr;
}

const char* TextTokenListData::GetUTF8CStrAtIndex(size_t index) const {
    return reinterpret_cast<const char*>(GetLibXmlStringAtIndex(index));
}

TextTokenData* TextTokenListData::CreateTokenFromItemAtIndex(size_t index) const {
    const unsigned char* item = GetLibXmlStringAtIndex(index);
    // The token is allocated but its text is borrowed from the array, so it must not be read after
    // the handler call that brought the list. It is disposable: whoever asked for it gives it to
    // `DisposeToken`.
    return item ? new TextTokenData(mService, item, -1, true, true) : nullptr;
}

bool TextTokenListData::EqualTokenAtIndex(size_t index, const TextTokenData& token) const {
    const unsigned char* item = GetLibXmlStringAtIndex(index);
    if (!item) return false;
    // A borrowed token on the stack lets the comparison above do the work without copying the
    // item.
    const TextTokenData temporary(mService, item, -1, true, false);
    return temporary == token;
}

TextTokenData* TokenService::Own(OpaqueTextToken* token) const {
    auto* data = reinterpret_cast<TextTokenData*>(token);
    // The opaque pointers are these objects under another type. A null pointer or a token of
    // another service gives null, which the callers turn into false, 0 or null.
    return data && data->service() == this ? data : nullptr;
}

TextTokenListData* TokenService::Own(OpaqueTextTokenList* list) const {
    auto* data = reinterpret_cast<TextTokenListData*>(list);
    return data && data->service() == this ? data : nullptr;
}

OpaqueTextToken* TokenService::CreateToken(OOXMLTokenKind kind, const void* text, int length, bool noCopy) {
    if (kind != kOOXMLTokenUTF8) return nullptr;
    // Created as disposable, so it lives until `DisposeToken`. With `noCopy` the caller's text has
    // to last that long too.
    return reinterpret_cast<OpaqueTextToken*>(
        new TextTokenData(this, static_cast<const unsigned char*>(text), length, noCopy, true));
}

bool TokenService::DisposeToken(OpaqueTextToken* token) {
    TextTokenData* data = Own(token);
    if (!data) return false;
    // Event tokens sit on a callback's stack and must not be deleted. For them the call does
    // nothing and still returns true, so a handler can dispose of any token of this service in the
    // same way.
    if (data->isDisposable()) delete data;
    return true;
}

bool TokenService::EqualToken(OpaqueTextToken* a, OpaqueTextToken* b) {
    // Identity comes before the ownership test, so two null tokens are equal while a null and a
    // real one are not.
    if (a == b) return true;
    const TextTokenData* first = Own(a);
    const TextTokenData* second = Own(b);
    return first && second && *first == *second;
}

size_t TokenService::CopyText(OpaqueTextToken* token, OOXMLTokenKind kind, void* buffer, size_t sizeInBytes) {
    const TextTokenData* data = Own(token);
    return data && kind == kOOXMLTokenUTF8 ? data->CopyTextAsUTF8(buffer, sizeInBytes) : 0;
}

const char* TokenService::GetUTF8CStr(OpaqueTextToken* token) {
    TextTokenData* data = Own(token);
    return data ? data->GetUTF8CStr() : nullptr;
}

size_t TokenService::CountItemsInList(OpaqueTextTokenList* list) {
    const TextTokenListData* data = Own(list);
    return data ? data->count() : 0;
}

OpaqueTextToken* TokenService::CreateTokenFromItemAtIndex(OpaqueTextTokenList* list, size_t index) {
    const TextTokenListData* data = Own(list);
    return data ? reinterpret_cast<OpaqueTextToken*>(data->CreateTokenFromItemAtIndex(index)) : nullptr;
}

bool TokenService::EqualTokenAtIndex(OpaqueTextTokenList* list, size_t index, OpaqueTextToken* token) {
    const TextTokenListData* data = Own(list);
    const TextTokenData* other = Own(token);
    return data && other && data->EqualTokenAtIndex(index, *other);
}

const char* TokenService::GetUTF8CStrFromItemAtIndex(OpaqueTextTokenList* list, size_t index) {
    const TextTokenListData* data = Own(list);
    // Returns the string in libxml2's array itself, without making a token; it is valid no longer
    // than the list.
    return data ? data->GetUTF8CStrAtIndex(index) : nullptr;
}

// SAX callbacks

namespace {

// libxml2 hands each callback the user data of its context. `ParseFirst` sets that to the
// `SaxParserBase`, and a context given to `Parse` must carry the same, or this cast is wrong.
SaxParserBase& Base(void* context) { return *static_cast<SaxParserBase*>(context); }

/// The handler of a running parse, or null.
OOXMLEventHandler* HandlerOf(void* context) { return Base(context).handler(); }

/// An event token on libxml2's text, valid for the handler call.
class EventToken {
public:
    // Nothing is copied, so a handler that needs the text later has to copy it. The token is
    // marked as not disposable because it ends with the callback. The default length of -1 fits
    // names, which are zero-terminated.
    EventToken(void* context, const xmlChar* text, int length = -1)
        : mToken(&Base(context).tokenService(), text, length, true, false) {}
    OpaqueTextToken* get() { return reinterpret_cast<OpaqueTextToken*>(&mToken); }

private:
    TextTokenData mToken;
};

// No lookup finds an entity, so entities that a document declares do not expand into text.
xmlEntityPtr NoEntity(void*, const xmlChar*) { return nullptr; }
xmlParserInputPtr NoInput(void*, const xmlChar*, const xmlChar*) { return nullptr; }

void OnStartDocument(void* context) {
    if (OOXMLEventHandler* handler = HandlerOf(context)) handler->startDocument();
}

void OnEndDocument(void* context) {
    if (OOXMLEventHandler* handler = HandlerOf(context)) handler->endDocument();
}

void OnStartElement(void* context, const xmlChar* name, const xmlChar** attributes) {
    OOXMLEventHandler* handler = HandlerOf(context);
    if (!handler) return;
    EventToken token(context, name);
    // The list borrows libxml2's array and ends with this callback, like the name token.
    TextTokenListData list(&Base(context).tokenService(), attributes);
    handler->startElement(token.get(), reinterpret_cast<OpaqueTextTokenList*>(&list));
}

void OnEndElement(void* context, const xmlChar* name) {
    OOXMLEventHandler* handler = HandlerOf(context);
    if (!handler) return;
    EventToken token(context, name);
    handler->endElement(token.get());
}

void OnReference(void* context, const xmlChar* name) {
    OOXMLEventHandler* handler = HandlerOf(context);
    if (!handler) return;
    EventToken token(context, name);
    handler->reference(token.get());
}

void OnCharacters(void* context, const xmlChar* text, int length) {
    OOXMLEventHandler* handler = HandlerOf(context);
    if (!handler) return;
    // The text points into the parser's buffer without a terminator, so its length must go along.
    // One run of text may arrive in several calls, and the handler has to join them.
    EventToken token(context, text, length);
    handler->characters(token.get());
}

void OnIgnorableWhitespace(void* context, const xmlChar* text, int length) {
    OOXMLEventHandler* handler = HandlerOf(context);
    if (!handler) return;
    EventToken token(context, text, length);
    handler->ignorableWhitespace(token.get());
}

void OnCDATA(void* context, const xmlChar* text, int length) {
    OOXMLEventHandler* handler = HandlerOf(context);
    if (!handler) return;
    EventToken token(context, text, length);
    handler->cdataBlock(token.get());
}

void OnProcessingInstruction(void* context, const xmlChar* target, const xmlChar* data) {
    OOXMLEventHandler* handler = HandlerOf(context);
    if (!handler) return;
    EventToken targetToken(context, target);
    // An instruction without data comes with a null pointer, which the token reads as empty text.
    EventToken dataToken(context, data);
    handler->processingInstruction(targetToken.get(), dataToken.get());
}

void OnComment(void* context, const xmlChar* text) {
    OOXMLEventHandler* handler = HandlerOf(context);
    if (!handler) return;
    EventToken token(context, text);
    handler->comment(token.get());
}

void OnWarning(void* context, const char* format, ...) {
    OOXMLEventHandler* handler = HandlerOf(context);
    if (!handler) return;
    va_list arguments;
    va_start(arguments, format);
    // The arguments go on unformatted. The handler must use them before it returns, since `va_end`
    // follows.
    handler->warning(format, arguments);
    va_end(arguments);
}

void OnError(void* context, const char* format, ...) {
    OOXMLEventHandler* handler = HandlerOf(context);
    if (!handler) return;
    va_list arguments;
    va_start(arguments, format);
    handler->error(format, arguments);
    va_end(arguments);
}

void OnFatalError(void* context, const char* format, ...) {
    OOXMLEventHandler* handler = HandlerOf(context);
    if (!handler) return;
    va_list arguments;
    va_start(arguments, format);
    handler->fatalError(format, arguments);
    va_end(arguments);
}

/// A SAX1 table: `initialized` stays 0 and the namespace-aware and structured-error entries stay null, so names
/// arrive as written and namespace declarations as attributes. The parses run inside the library's blocks, whose
/// handlers of the thread pass each error on to these (`ExternalEntityBlock`).
xmlSAXHandler MakeSaxHandlers() {
    xmlSAXHandler table;
    std::memset(&table, 0, sizeof table);
    table.resolveEntity = NoInput;
    table.getEntity = NoEntity;
    table.getParameterEntity = NoEntity;
    // This and the other empty callbacks accept declarations and drop them.
    table.entityDecl = [](void*, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {};
    table.notationDecl = [](void*, const xmlChar*, const xmlChar*, const xmlChar*) {};
    table.attributeDecl = [](void*, const xmlChar*, const xmlChar*, int, int, const xmlChar*, xmlEnumerationPtr tree) {
        xmlFreeEnumeration(tree);  // The callback owns the list it is given.
    };
    table.elementDecl = [](void*, const xmlChar*, int, xmlElementContentPtr) {};
    table.unparsedEntityDecl = [](void*, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*) {};
    table.setDocumentLocator = [](void*, xmlSAXLocatorPtr) {};
    table.startDocument = OnStartDocument;
    table.endDocument = OnEndDocument;
    table.startElement = OnStartElement;
    table.endElement = OnEndElement;
    table.reference = OnReference;
    table.characters = OnCharacters;
    table.ignorableWhitespace = OnIgnorableWhitespace;
    table.processingInstruction = OnProcessingInstruction;
    table.comment = OnComment;
    table.warning = OnWarning;
    table.error = OnError;
    table.fatalError = OnFatalError;
    table.cdataBlock = OnCDATA;
    return table;
}

}  // namespace

// One table serves all parsers: it holds no state of a run, which the callbacks reach through
// their context pointer.
xmlSAXHandler SaxParserBase::sSaxHandlers = MakeSaxHandlers();

SaxParserBase::~SaxParserBase() { FreeContext(); }

void SaxParserBase::Unbind() {
    OOXMLEventHandler* handler = mHandler;
    // Cleared before the call, so `endParsing` comes once per run however often this is called:
    // after `ParseNext` has ended a run, `ParseEnd` finds no handler. A handler that calls
    // `ParseNext` from inside `endParsing` gets false.
    mHandler = nullptr;
    if (handler) handler->endParsing();
}

void SaxParserBase::FreeContext() {
    if (!mContext) return;
    // libxml2 makes a document of its own to keep the entities a document type declares; the context does not free it.
    if (mContext->myDoc) xmlFreeDoc(mContext->myDoc);
    // Cleared so that the context holds no pointer to the freed document while it is freed itself.
    mContext->myDoc = nullptr;
    xmlFreeParserCtxt(mContext);
    mContext = nullptr;
}

bool SaxParserBase::ParseFirst(OOXMLEventHandler* handler, const char* chunk, int size) {
    if (!handler) return false;
    // Drops the context of a run that was left unfinished, so the same object can parse again.
    FreeContext();
    mFailed = false;
    mHandler = handler;
    // Comes before the context exists, so the handler has the token service before the first event
    // can reach it.
    mHandler->startParsing(&mTokenService);
    const ExternalEntityBlock block(ExternalEntityBlock::Allow::kNothing);
    // The first chunk is only taken in here; events start with the first `xmlParseChunk`. `this`
    // becomes the user data that `Base` casts back.
    mContext = xmlCreatePushParserCtxt(&sSaxHandlers, this, chunk, size, nullptr);
    if (!mContext) {
        // `startParsing` has already been called, so a failure here must still bring `endParsing`.
        Unbind();
        return false;
    }
    return true;
}

bool SaxParserBase::ParseNext(const char* chunk, int size, int terminate) {
    if (!mHandler || !mContext) return false;
    int result = 0;
    {
        // The inner scope ends this block before `Unbind` runs the handler's `endParsing`.
        const ExternalEntityBlock block(ExternalEntityBlock::Allow::kNothing);
        result = xmlParseChunk(mContext, chunk, size, terminate);
    }
    // False means that the run is over, not that it failed: the last chunk gives false even for a
    // good document. `failed()` tells the two apart.
    if (result == 0 && terminate == 0) return true;
    // Read before `FreeContext`, which destroys the flag.
    mFailed = result != 0 || !mContext->wellFormed;
    Unbind();
    FreeContext();
    return false;
}

void SaxParserBase::ParseEnd() {
    Unbind();
    FreeContext();
}

// Parses a whole document in one call on a context made by the caller, who keeps it: it is neither
// stored in `mContext` nor freed here.
bool SaxParserBase::Parse(OOXMLEventHandler* handler, _xmlParserCtxt* context) {
    if (!context) return true;
    if (!handler) return false;
    mHandler = handler;
    mHandler->startParsing(&mTokenService);
    int result = 0;
    {
        const ExternalEntityBlock block(ExternalEntityBlock::Allow::kNothing);
        result = xmlParseDocument(context);
    }
    // Taken before `endParsing`, so nothing the handler does there can change the result.
    const bool wellFormed = result == 0 && context->wellFormed;
    Unbind();
    return wellFormed;
}

}  // namespace libxmlAdapt

namespace TFFSlibxmlAdapt {

// Event parsing

XMLEventParser::XMLEventParser(TFFS_PRIVATE_PATH* path) : mStream(path ? tffs_fopen(path, "r") : nullptr) {}

// The caller keeps its own reference. This extra one is what the destructor releases; a stream
// opened from a path is released there the same way.
XMLEventParser::XMLEventParser(TFFS_PRIVATE_STRM* stream) : mStream(stream) { tffs_retain(mStream); }

XMLEventParser::~XMLEventParser() {
    tffs_release(mStream);
    FreeBuffer();
}

void XMLEventParser::FreeBuffer() {
    std::free(mBuffer);
    mBuffer = nullptr;
}

bool XMLEventParser::Parse(OOXMLEventHandler* handler) {
    if (!ParseFirst(handler)) return false;
    // The loop ends in the same way at the end of the document and on an error, so the result
    // comes from `mFailed`. By then `ParseNext` has already ended the run and freed the buffer,
    // and `ParseEnd` has nothing left to do.
    while (ParseNext()) {
    }
    ParseEnd();
    return !mFailed;
}

bool XMLEventParser::ParseFirst(OOXMLEventHandler* handler) {
    if (!handler || !mStream) return false;
    FreeBuffer();
    mFailed = false;
    mBuffer = static_cast<char*>(std::calloc(kChunkSize, 1));
    if (!mBuffer) return false;
    const size_t read = tffs_fread(mBuffer, 1, kChunkSize, mStream);
    // An empty stream fails here, before the handler hears of it: neither `startParsing` nor
    // `endParsing` is called.
    if (read == 0) {
        FreeBuffer();
        return false;
    }
    if (!mSax.ParseFirst(handler, mBuffer, static_cast<int>(read))) {
        FreeBuffer();
        return false;
    }
    return true;
}

bool XMLEventParser::ParseNext() {
    if (!mStream || !mBuffer) return false;
    const size_t read = tffs_fread(mBuffer, 1, kChunkSize, mStream);
    // A file smaller than one chunk is used up by the read in `ParseFirst`. This read then gives 0
    // with the end reached, and an empty chunk with `terminate` set makes libxml2 finish and check
    // that the document is complete.
    const bool atEnd = tffs_feof(mStream) != 0;
    if (read == 0 && !atEnd) {
        // A read error: passing empty chunks on would never end.
        mFailed = true;
        mSax.ParseEnd();
        FreeBuffer();
        return false;
    }
    // libxml2 copies each chunk into its own input, so the next read may overwrite `mBuffer`.
    const bool goOn = mSax.ParseNext(mBuffer, static_cast<int>(read), atEnd ? 1 : 0);
    if (!goOn) {
        mFailed = mSax.failed();
        FreeBuffer();
    }
    return goOn;
}

void XMLEventParser::ParseEnd() {
    mSax.ParseEnd();
    FreeBuffer();
}

// Tree nodes

const std::vector<_xmlNode*>& TNodeWrapper::children() {
    // The siblings are walked once and kept, so access by index need not follow the chain again.
    // Changes made to the tree after the first call are not seen.
    if (mChildrenCached) return mChildren;
    mChildrenCached = true;
    // Attribute nodes come through here too. `xmlAttr` starts with the same fields as `xmlNode`,
    // among them `type`, `name`, `children` and `next`, so the cast works for both.
    xmlNode* first = static_cast<xmlNode*>(mNode)->children;
    for (xmlNode* child = first; child; child = child->next) {
        mChildren.push_back(child);
        // Also stops on a chain that leads back to its first node.
        if (child->next == first) break;
    }
    return mChildren;
}

const std::vector<void*>& TNodeWrapper::attributeList() {
    if (mAttributesCached) return mAttributeList;
    mAttributesCached = true;
    auto* node = static_cast<xmlNode*>(mNode);
    // `properties` lies beyond the fields that all node types share, so other types must leave
    // here with an empty list.
    if (node->type != XML_ELEMENT_NODE) return mAttributeList;
    xmlAttr* first = node->properties;
    for (xmlAttr* attribute = first; attribute; attribute = attribute->next) {
        mAttributeList.push_back(attribute);
        // The key is the name without its namespace prefix, so `id` and `r:id` can both be stored
        // under `id`; a plain map would keep one of them.
        mAttributes.emplace(reinterpret_cast<const char*>(attribute->name), attribute);
        if (attribute->next == first) break;
    }
    return mAttributeList;
}

const std::multimap<std::string, void*>& TNodeWrapper::attributes() {
    // Fills the map together with the list on the first call.
    attributeList();
    return mAttributes;
}

// Tree parsing

namespace {

TNodeWrapper* Wrapper(OOXMLDOMParser::Node node) { return static_cast<TNodeWrapper*>(node); }

xmlNode* NodeOf(OOXMLDOMParser::Node node) { return static_cast<xmlNode*>(Wrapper(node)->node()); }

size_t CopyBytes(libxmlAdapt::TokenService& service, const xmlChar* text, char* buffer, size_t size) {
    // A borrowed token gives null and overlong text the same treatment as `CopyTextAsUTF8`.
    const libxmlAdapt::TextTokenData token(&service, text, -1, true, false);
    return token.CopyTextAsUTF8(buffer, size);
}

/// The first attribute of that name, in document order.
xmlAttr* FindAttribute(TNodeWrapper& wrapper, const char* name) {
    for (void* attribute : wrapper.attributeList()) {
        if (xmlStrEqual(static_cast<xmlAttr*>(attribute)->name, libxmlAdapt::AsLibxmlText(name))) {
            return static_cast<xmlAttr*>(attribute);
        }
    }
    return nullptr;
}

}  // namespace

XMLDOMParser::XMLDOMParser(TFFS_PRIVATE_PATH* path, OOXMLParseActivityMonitor*)
    : mDocument(path ? TFFSCreateXMLDocWithPath(path) : nullptr) {
    // Without a path, a document or a root element, `mRoot` stays null. The node methods answer a
    // null node with 0, false or null, so callers can go on without a separate test.
    xmlNode* root = mDocument ? xmlDocGetRootElement(mDocument) : nullptr;
    if (root) mRoot = new TNodeWrapper(root);
}

XMLDOMParser::~XMLDOMParser() {
    delete mRoot;
    // Frees the nodes that acquired wrappers point to, so no wrapper may be read after this.
    if (mDocument) xmlFreeDoc(mDocument);
}

OOXMLDOMParser::Node XMLDOMParser::GetDocumentRootNode() { return mRoot; }

size_t XMLDOMParser::CopyNodeName(Node node, char* buffer, size_t size) {
    if (!node) return 0;
    return CopyBytes(mTokenService, NodeOf(node)->name, buffer, size);
}

size_t XMLDOMParser::CopyNodeValue(Node node, char* buffer, size_t size) {
    if (!node) return 0;
    xmlNode* target = NodeOf(node);
    switch (target->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE: return CopyBytes(mTokenService, target->content, buffer, size);
        case XML_ATTRIBUTE_NODE: {
            // An attribute keeps its value in text nodes of its own.
            xmlChar* value = xmlNodeGetContent(target);
            const size_t copied = CopyBytes(mTokenService, value, buffer, size);
            // `xmlNodeGetContent` returns a new string, which is freed once its bytes are in the
            // caller's buffer.
            xmlFree(value);
            return copied;
        }
        // An element has no value of its own, and the texts below it are not gathered: the buffer
        // receives a lone terminator and the result is 1. A null node gives 0 instead.
        default: return CopyBytes(mTokenService, nullptr, buffer, size);
    }
}

size_t XMLDOMParser::GetChildNodeCount(Node node) { return node ? Wrapper(node)->children().size() : 0; }

OOXMLDOMParser::Node XMLDOMParser::AcquireChildNodeAtIndex(Node node, size_t index) {
    if (!node) return nullptr;
    const auto& children = Wrapper(node)->children();
    // The caller owns the new wrapper and returns it through `ReleaseNode`. Asking twice for one
    // index gives two wrappers on the same node, so comparing their pointers does not compare
    // nodes.
    return index < children.size() ? new TNodeWrapper(children[index]) : nullptr;
}

size_t XMLDOMParser::GetAttributeCount(Node node) { return node ? Wrapper(node)->attributeList().size() : 0; }

OOXMLDOMParser::Node XMLDOMParser::AcquireAttributeWithName(Node node, const char* name) {
    if (!node || !name) return nullptr;
    // When prefixes differ but the name is the same, the attribute written first in the document
    // is taken.
    xmlAttr* attribute = FindAttribute(*Wrapper(node), name);
    return attribute ? new TNodeWrapper(attribute) : nullptr;
}

bool XMLDOMParser::HasAttributeWithName(Node node, const char* name) {
    return node && name && FindAttribute(*Wrapper(node), name);
}

OOXMLDOMParser::Node XMLDOMParser::AcquireNthElementWithName(Node node, const char* name, size_t n) {
    if (!node || !name) return nullptr;
    for (xmlNode* child : Wrapper(node)->children()) {
        if (!xmlStrEqual(child->name, libxmlAdapt::AsLibxmlText(name))) continue;
        // `n` counts matches from 0. Among children `b`, `a`, `b`, asking for `b` with `n` = 1
        // passes the first, lowers `n` to 0, skips `a` and returns the third child.
        if (n == 0) return new TNodeWrapper(child);
        --n;
    }
    return nullptr;
}

void XMLDOMParser::ReleaseNode(Node node) {
    // The root wrapper belongs to the parser and is deleted in its destructor, so releasing it
    // does nothing. For the others only the wrapper and its cached lists go; the node stays in the
    // document.
    if (node && node != mRoot) delete Wrapper(node);
}

}  // namespace TFFSlibxmlAdapt

}  // namespace Zelto
