/*
 * Implements the parser interfaces over the TF_XML layer: an event parser that turns its callbacks
 * into handler events, a tree parser that answers queries on the parsed nodes, and the token
 * service that reads text for both the handler and the attribute lists. Event tokens sit on the
 * stack and borrow their text, so they end with the callback, while tokens made on request own a
 * copy. `ParseFirst` binds the handler, `ParseNext` advances, and unbinding sends `endParsing`
 * once. Both parsers note certain failure reasons in a string per thread, which stays until
 * `ForgetPartFailure`.
 */
#include "engine/impexp/spreadsheet/xmlparse/TFXMLAdapt.h"

#include <libxml/xmlerror.h>

#include <algorithm>
#include <cstring>

#include "basekit/text/unistring.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/foundation/xml/TF_XML_Errors.h"

namespace Zelto {

namespace TFXMLAdapt {

namespace {

thread_local std::string sPartFailure;

void NotePartFailure(const unistring& reason) {
    // The first reason wins; later ones are dropped until the string is cleared, so a reader must
    // clear it before a new part or it will see the old reason.
    if (sPartFailure.empty()) sPartFailure = reason.ToUTF8();
}

/// UTF-16 units of a zero-terminated text.
size_t CountUnits(const char16_t* text) {
    size_t count = 0;
    while (text[count] != 0) ++count;
    return count;
}

/// Copies the text and a zero into the buffer as far as it goes: the smaller of what is needed (units + 1) and what is
/// given, less one, then the zero. Answers that smaller number, or what is needed when there is no buffer.
template <typename Unit>
size_t CopyTerminated(const Unit* text, size_t units, void* buffer, size_t capacity) {
    const size_t needed = units + 1;
    if (!buffer || capacity == 0) return needed;
    // For 5 units and a capacity of 4, needed is 6 and fits is 4: three units and a zero are
    // written, and 4 is answered. Capacity counts units here, not bytes.
    const size_t fits = std::min(needed, capacity);
    Unit* out = static_cast<Unit*>(buffer);
    std::memcpy(out, text, (fits - 1) * sizeof(Unit));
    out[fits - 1] = 0;
    return fits;
}

}  // namespace

const char* TextTokenData::UTF8() const {
    // `text` is a view with a length and perhaps no zero after it, so the first call makes a
    // terminated copy and later calls reuse it. The pointer lasts only as long as the token.
    if (!hasTerminated) {
        terminated.assign(text);
        hasTerminated = true;
    }
    return terminated.c_str();
}

const char* TextTokenListData::ItemAt(size_t index) const {
    // Items are stored from zero-terminated texts, so the bare data pointer can serve as a C
    // string.
    return items && index < count ? (*items)[index].data() : nullptr;
}

TextTokenData* TokenService::Own(OpaqueTextToken* token) const {
    auto* data = reinterpret_cast<TextTokenData*>(token);
    // Compares the address of the service, so a token of another service object is refused even if
    // that object has the same class. Null and foreign tokens both come out as null, which the
    // callers turn into false, 0 or null.
    return data && data->service == this ? data : nullptr;
}

TextTokenListData* TokenService::Own(OpaqueTextTokenList* list) const {
    auto* data = reinterpret_cast<TextTokenListData*>(list);
    return data && data->service == this ? data : nullptr;
}

bool TokenService::CanCreateFrom(OOXMLTokenKind kind) { return kind == kOOXMLTokenUTF8 || kind == kOOXMLTokenUTF16; }

bool TokenService::CanConvertTo(OOXMLTokenKind kind) { return CanCreateFrom(kind); }

void TokenService::InitEventToken(TextTokenData& token, std::string_view utf8) const {
    token.service = this;
    // Borrows the bytes without copying. Not disposable, because the callers keep these tokens on
    // the stack and `DisposeToken` must not delete them.
    token.disposable = false;
    token.text = utf8;
}

// The no-copy wish is ignored: the token always owns UTF-8 bytes, so the caller's text may go away
// at once. A null text gives an empty token, not null.
OpaqueTextToken* TokenService::CreateToken(OOXMLTokenKind kind, const void* text, int length, bool) {
    if (!CanCreateFrom(kind)) return nullptr;
    auto token = std::make_unique<TextTokenData>();
    token->service = this;
    token->disposable = true;
    if (text && kind == kOOXMLTokenUTF8) {
        const char* bytes = static_cast<const char*>(text);
        token->owned.assign(bytes, length < 0 ? std::strlen(bytes) : static_cast<size_t>(length));
    } else if (text) {
        const auto* units = static_cast<const char16_t*>(text);
        const size_t count = length < 0 ? CountUnits(units) : static_cast<size_t>(length);
        token->owned = unistring(units, count).ToUTF8();
    }
    // Set last, since assigning to `owned` may move the bytes that the view points at.
    token->text = token->owned;
    return reinterpret_cast<OpaqueTextToken*>(token.release());
}

bool TokenService::DisposeToken(OpaqueTextToken* token) {
    TextTokenData* data = Own(token);
    if (!data) return false;
    // An event token also answers true but is left alone, as it ends with the callback that made
    // it.
    if (data->disposable) delete data;
    return true;
}

bool TokenService::EqualToken(OpaqueTextToken* a, OpaqueTextToken* b) {
    if (a == b && a) return true;
    const TextTokenData* first = Own(a);
    const TextTokenData* second = Own(b);
    return first && second && first->text == second->text;
}

size_t TokenService::CopyText(OpaqueTextToken* token, OOXMLTokenKind kind, void* buffer, size_t sizeInBytes) {
    const TextTokenData* data = Own(token);
    if (!data) return 0;
    if (kind == kOOXMLTokenUTF8) return CopyTerminated(data->text.data(), data->text.size(), buffer, sizeInBytes);
    if (kind != kOOXMLTokenUTF16) return 0;
    const unistring units = unistring::FromUTF8(data->text);
    // The buffer size arrives in bytes and is halved to units: 10 bytes hold four units and the
    // zero.
    return CopyTerminated(units.data(), units.size(), buffer, sizeInBytes / sizeof(char16_t));
}

const char* TokenService::GetUTF8CStr(OpaqueTextToken* token) {
    const TextTokenData* data = Own(token);
    return data ? data->UTF8() : nullptr;
}

size_t TokenService::CountItemsInList(OpaqueTextTokenList* list) {
    const TextTokenListData* data = Own(list);
    return data ? data->Count() : 0;
}

OpaqueTextToken* TokenService::CreateTokenFromItemAtIndex(OpaqueTextTokenList* list, size_t index) {
    const TextTokenListData* data = Own(list);
    const char* item = data ? data->ItemAt(index) : nullptr;
    // The item is copied, so the token may outlive the list and must be disposed of by the caller.
    return item ? CreateToken(kOOXMLTokenUTF8, item, -1, false) : nullptr;
}

bool TokenService::EqualTokenAtIndex(OpaqueTextTokenList* list, size_t index, OpaqueTextToken* token) {
    const TextTokenListData* data = Own(list);
    const TextTokenData* other = Own(token);
    if (!data || !other || index >= data->Count()) return false;
    // Compares in place, so looking for a name through a whole list makes no tokens.
    return (*data->items)[index] == other->text;
}

const char* TokenService::GetUTF8CStrFromItemAtIndex(OpaqueTextTokenList* list, size_t index) {
    const TextTokenListData* data = Own(list);
    return data ? data->ItemAt(index) : nullptr;
}

// Event parsing

XMLEventParser::XMLEventParser(TFFS_PRIVATE_PATH* path) : mToolkit(std::make_unique<TF_XML>()) {
    static_cast<void>(TF_XML::Startup());
    mParser = mToolkit->GetParser(TF_XML_Parser::kSAX);
    const auto settings = mParser->GetSettings();
    // A part is read by stretches, so that nothing that is not reported, a long run of comments above all, piles up,
    // and so that the texts of a start tag's attributes last until the handler hears of the tag.
    settings->SetOption(TF_XML_Settings::kNoDTDValidation | TF_XML_Settings::kPullByStretches, true);
    mParser->SetSAXHandler(this);
    mInput = mParser->GetInputSource(path);
    static_cast<void>(mParser->Initialize(settings));
}

XMLEventParser::~XMLEventParser() {
    // A handler that is still bound gets its `endParsing` here and so must still be alive. The
    // parser and its input are let go before the `Shutdown` that pairs with the constructor's
    // `Startup`.
    ParseEnd();
    mInput = nullptr;
    mParser = nullptr;
    static_cast<void>(TF_XML::Shutdown());
}

bool XMLEventParser::Parse(OOXMLEventHandler* handler) {
    if (!ParseFirst(handler)) return false;
    while (ParseNext()) {
    }
    ParseEnd();
    return true;
}

bool XMLEventParser::ParseFirst(OOXMLEventHandler* handler) {
    if (!handler) return false;
    mHandler = handler;
    // The handler gets the token service before the parser starts, so it is ready for the first
    // event. If the start fails, `Unbind` still balances this call with `endParsing`.
    mHandler->startParsing(&mTokenService);
    if (!mParser->ParseFirst(mInput)) {
        Unbind();
        return false;
    }
    return true;
}

bool XMLEventParser::ParseNext() {
    if (!mHandler) return false;
    if (mParser->ParseNext()) return true;
    // Unbinding comes before the reset, so an event raised by the reset would find no handler and
    // be dropped.
    Unbind();
    mParser->ParseReset();
    return false;
}

void XMLEventParser::ParseEnd() {
    // Does nothing once `ParseNext` has answered false, so callers may end a finished parse again.
    if (!mHandler) return;
    Unbind();
    mParser->ParseReset();
}

void XMLEventParser::Unbind() {
    OOXMLEventHandler* handler = mHandler;
    // Cleared before the call, so that a `ParseEnd` made from within `endParsing` returns at once
    // and the handler hears it only once.
    mHandler = nullptr;
    if (handler) handler->endParsing();
}

void XMLEventParser::startDocument() {
    if (mHandler) mHandler->startDocument();
}

void XMLEventParser::endDocument() {
    if (mHandler) mHandler->endDocument();
}

void XMLEventParser::processStartElement(const char*, const char* qualifiedName) {
    // The name is copied because the handler hears of the element only later, at the closing call
    // of `processStartElementSub`.
    mElementName.assign(qualifiedName ? qualifiedName : "");
    mAttributes.clear();
}

// Called once for each attribute and then with a null name, which closes the tag and sends
// `startElement`. For a tag with r="A1" and s="3" the list is r, A1, s, 3 with a count of 4.
void XMLEventParser::processStartElementSub(const char* name, const char* value) {
    if (name) {
        // The texts last until the tag's last call, which hands them on.
        mAttributes.emplace_back(name);
        // A missing value is stored as empty text, so that names stay at even indexes.
        mAttributes.emplace_back(value ? value : "");
        return;
    }
    if (!mHandler) return;
    TextTokenData element;
    mTokenService.InitEventToken(element, mElementName);
    TextTokenListData list{&mTokenService, &mAttributes, mAttributes.size()};
    mHandler->startElement(reinterpret_cast<OpaqueTextToken*>(&element), reinterpret_cast<OpaqueTextTokenList*>(&list));
}

void XMLEventParser::endElement(const char*, const char*, const char* qualifiedName) {
    if (!mHandler) return;
    TextTokenData element;
    // Uses the qualified name, as the start of the element does, so that a handler can match both
    // with the same token.
    mTokenService.InitEventToken(element, qualifiedName ? qualifiedName : "");
    mHandler->endElement(reinterpret_cast<OpaqueTextToken*>(&element));
}

// What the layer stops a read for itself comes in its own words.
void XMLEventParser::error(const TF_XML_ParseError& problem) {
    // Other problems are neither noted nor passed on to the handler.
    if (problem.nativeCode == TF_XML_ParseError::kFromCallback) NotePartFailure(problem.text);
}

void XMLEventParser::characters(const char* text, int length) {
    if (!mHandler || length < 0) return;
    TextTokenData token;
    // The length bounds the text, so a handler that needs a terminated string must ask the service
    // for one.
    mTokenService.InitEventToken(token, std::string_view(text, static_cast<size_t>(length)));
    mHandler->characters(reinterpret_cast<OpaqueTextToken*>(&token));
}

// Tree parsing

namespace {

using ResultNode = TF_XML_Result;

ResultNode* AsResult(OOXMLDOMParser::Node node) { return static_cast<ResultNode*>(node); }

/// The UTF-16 text of a name given as UTF-8.
unistring Name(const char* name) { return unistring::FromUTF8(name ? name : ""); }

size_t CopyAsUTF8(const unistring& text, char* buffer, size_t size) {
    // Four bytes for each unit and a little more hold any UTF-8 form of the text.
    if (!buffer || size == 0) return text.empty() ? 0 : text.size() * 4 + 4;
    const std::string bytes = text.ToUTF8();
    // With "Sheet1" and a size of 4, three bytes and a zero are written but 6 is answered. An
    // answer of `size` or more thus means that the text was cut, unlike in `CopyTerminated`, which
    // answers what it wrote.
    const size_t copied = std::min(bytes.size(), size - 1);
    std::memcpy(buffer, bytes.data(), copied);
    buffer[copied] = 0;
    return bytes.size();
}

}  // namespace

XMLDOMParser::XMLDOMParser(TFFS_PRIVATE_PATH* path)
    : mToolkit(std::make_unique<TF_XML>()), mTree(MakeRefCounted<TF_XML_Results>()) {
    static_cast<void>(TF_XML::Startup());
    const auto parser = mToolkit->GetParser(TF_XML_Parser::kDOM);
    const auto settings = parser->GetSettings();
    settings->SetOption(
        TF_XML_Settings::kElementsOnly | TF_XML_Settings::kDropBlanks | TF_XML_Settings::kLinkTopLevelNodes, true);
    // Here and in `GetResults` a nonzero answer means failure, and the constructor returns before
    // a root is set. Only an undeclared entity leaves a reason for `PartFailure`.
    if (parser->Initialize(settings)) return;
    const auto errors = MakeRefCounted<TF_XML_Errors>();
    if (parser->GetResults(parser->GetInputSource(path), mTree, errors)) {
        if (errors->GetNativeErrorCode(0) == XML_ERR_UNDECLARED_ENTITY) NotePartFailure(errors->GetErrorTextIfAny(0));
        return;
    }
    // Asking for the peer after null gives the first top-level node.
    mRoot = mTree->GetNextPeer(nullptr);
}

XMLDOMParser::~XMLDOMParser() {
    mRoot = nullptr;
    mTree = nullptr;
    static_cast<void>(TF_XML::Shutdown());
}

OOXMLDOMParser::Node XMLDOMParser::GetDocumentRootNode() { return mRoot; }

size_t XMLDOMParser::CopyNodeName(Node node, char* buffer, size_t size) {
    return node ? CopyAsUTF8(AsResult(node)->name, buffer, size) : 0;
}

size_t XMLDOMParser::CopyNodeValue(Node node, char* buffer, size_t size) {
    return node ? CopyAsUTF8(AsResult(node)->value, buffer, size) : 0;
}

size_t XMLDOMParser::GetChildNodeCount(Node node) {
    if (!node) return 0;
    size_t count = 0;
    for (const ResultNode* child = mTree->GetFirstChild(AsResult(node)); child; child = child->next) ++count;
    mSteps += count;
    // The text of an element without child elements stands as its one child: the element itself.
    if (count == 0) return AsResult(node)->value.empty() ? 0 : 1;
    return count;
}

OOXMLDOMParser::Node XMLDOMParser::AcquireChildNodeAtIndex(Node node, size_t index) {
    if (!node) return nullptr;
    ResultNode* first = mTree->GetFirstChild(AsResult(node));
    if (!first) return index == 0 ? node : nullptr;
    // Each parent keeps its own cursor, so reading children in order follows one link per call
    // instead of starting over, and nested walks do not disturb one another.
    Cursor& cursor = mChildCursors[AsResult(node)];
    // The chain is followed forwards only, so a smaller index restarts at the first child. From a
    // cursor at 3, index 5 takes two steps, while index 2 starts again from 0.
    if (!cursor.child || cursor.index > index) cursor = {0, first};
    while (cursor.child && cursor.index < index) {
        cursor.child = cursor.child->next;
        ++cursor.index;
        ++mSteps;
    }
    // Taken out before the cursor is reset; past the end, the reset makes the next call start from
    // the first child.
    ResultNode* child = cursor.child;
    if (!child) cursor = {};
    return child;
}

size_t XMLDOMParser::GetAttributeCount(Node node) {
    size_t count = 0;
    if (!node) return 0;
    for (const ResultNode* attribute = mTree->GetFirstAttribute(AsResult(node)); attribute;
         attribute = attribute->next) {
        ++count;
    }
    return count;
}

OOXMLDOMParser::Node XMLDOMParser::AcquireAttributeWithName(Node node, const char* name) {
    return node && name ? mTree->FindAttribute(Name(name), AsResult(node)) : nullptr;
}

bool XMLDOMParser::HasAttributeWithName(Node node, const char* name) {
    return AcquireAttributeWithName(node, name) != nullptr;
}

OOXMLDOMParser::Node XMLDOMParser::AcquireNthElementWithName(Node node, const char* name, size_t n) {
    if (!node || !name) return nullptr;
    const unistring wanted = Name(name);
    Cursor& at = mNameCursor.at;
    // There is one cursor for all name lookups, so changing the parent or the name restarts the
    // search. Asking for n = 0, 1, 2 in turn with both unchanged needs one search step each.
    if (mNameCursor.parent != node || mNameCursor.name != name || !at.child || at.index > n) {
        mNameCursor = {AsResult(node), name, {0, mTree->GetNextChildByName(wanted, AsResult(node))}};
        ++mSteps;
    }
    while (at.child && at.index < n) {
        at.child = mTree->GetNextChildByName(wanted, AsResult(node), at.child);
        ++at.index;
        ++mSteps;
    }
    // Saved first, because `at` is part of `mNameCursor` and the reset below would clear it.
    ResultNode* found = at.child;
    if (!found) mNameCursor = {};
    return found;
}

const std::string& PartFailure() { return sPartFailure; }

void ForgetPartFailure() { sPartFailure.clear(); }

}  // namespace TFXMLAdapt

namespace ooxml_parser_imp {

OOXMLDOMParser* XMLParserFactory::AcquireDOMParser(TFFS_PRIVATE_PATH* path, OOXMLParseActivityMonitor*) {
    // The whole part is parsed in the constructor, and the monitor is not asked. The parser is
    // returned even when parsing failed, so the caller must check the root node.
    return new TFXMLAdapt::XMLDOMParser(path);
}

void XMLParserFactory::ReleaseDOMParser(OOXMLDOMParser* parser) { delete parser; }

OOXMLEventParser* XMLParserFactory::AcquireEventParser(TFFS_PRIVATE_PATH* path) {
    return new TFXMLAdapt::XMLEventParser(path);
}

void XMLParserFactory::ReleaseEventParser(OOXMLEventParser* parser) { delete parser; }

}  // namespace ooxml_parser_imp

}  // namespace Zelto
