/*
 * Wraps an abstract tree parser in objects that give back what they acquire and turn missing items
 * into exceptions. Parser gets the tree parser from a factory and hands out the root, and each
 * Node leads to further nodes through that same tree parser. The factory must therefore outlive
 * the Parser, and the Parser its nodes. The string helpers at the end read a name or value in two
 * calls, first the size and then the text.
 */
#include "engine/impexp/spreadsheet/xmlparse/XMLParserNode.h"

#include <memory>
#include <new>

namespace Zelto {

namespace xmlparser {

Parser::Parser(OOXMLParserFactory& factory, TFFS_PRIVATE_PATH* path, OOXMLParseActivityMonitor* monitor)
    : mFactory(factory), mDOMParser(factory.AcquireDOMParser(path, monitor)) {
    // Throwing here skips the destructor, which loses nothing because there is no tree parser to
    // give back.
    if (!mDOMParser && monitor && monitor->HasCanceled()) throw ParserCanceled();
}

Parser::~Parser() { mFactory.ReleaseDOMParser(mDOMParser); }

Node Parser::getDocumentRootNode() const {
    if (!mDOMParser) throw OOXMLDOMParseError();
    // The root belongs to the parser and is never given back.
    return Node(mDOMParser, mDOMParser->GetDocumentRootNode(), false);
}

// A null handle never counts as acquired, so release() gives nothing back for it.
Node::Node(OOXMLDOMParser* parser, OOXMLDOMParser::Node handle, bool acquired)
    : mParser(parser), mHandle(handle), mAcquired(acquired && handle) {}

Node::Node(Node&& other) noexcept : mParser(other.mParser), mHandle(other.mHandle), mAcquired(other.mAcquired) {
    other.mHandle = nullptr;
    other.mAcquired = false;
}

Node& Node::operator=(Node&& other) noexcept {
    if (this == &other) return *this;
    // The old handle goes back first, while mParser and mHandle still refer to it.
    release();
    mParser = other.mParser;
    mHandle = other.mHandle;
    mAcquired = other.mAcquired;
    other.mHandle = nullptr;
    other.mAcquired = false;
    return *this;
}

Node::~Node() { release(); }

void Node::release() {
    if (mAcquired && mParser) mParser->ReleaseNode(mHandle);
    mAcquired = false;
}

Node Node::getNamedElement(const std::string& name, size_t n) const {
    if (!mHandle) throw NotFound();
    OOXMLDOMParser::Node found = mParser->AcquireNthElementWithName(mHandle, name.c_str(), n);
    if (!found) throw NotFound();
    return Node(mParser, found, true);
}

Node Node::getChildNodeAtIndex(size_t index) const {
    if (!mHandle) throw NotFound();
    OOXMLDOMParser::Node found = mParser->AcquireChildNodeAtIndex(mHandle, index);
    if (!found) throw NotFound();
    return Node(mParser, found, true);
}

Node Node::getAttributeWithName(const std::string& name) const {
    if (!mHandle) throw NotFound();
    OOXMLDOMParser::Node found = mParser->AcquireAttributeWithName(mHandle, name.c_str());
    if (!found) throw NotFound();
    return Node(mParser, found, true);
}

size_t Node::getChildNodeCount() const { return mHandle ? mParser->GetChildNodeCount(mHandle) : 0; }

size_t Node::getAttributeCount() const { return mHandle ? mParser->GetAttributeCount(mHandle) : 0; }

bool Node::hasAttribute(const std::string& name) const {
    return mHandle && mParser->HasAttributeWithName(mHandle, name.c_str());
}

size_t Node::getNodeName(char* buffer, size_t size) const {
    return mHandle ? mParser->CopyNodeName(mHandle, buffer, size) : 0;
}

size_t Node::getNodeValue(char* buffer, size_t size) const {
    return mHandle ? mParser->CopyNodeValue(mHandle, buffer, size) : 0;
}

}  // namespace xmlparser

namespace ooxml::parser {

std::string getString(const xmlparser::Node* node, xmlparser::Node::Member member) {
    constexpr size_t kSmallText = 32;
    if (!node) return {};
    // Without a buffer the member only reports the size, which must count the closing zero: a size
    // of 33 gets exactly 33 heap bytes, and the string is built up to the first zero. Sizes 1 to
    // 32 use the stack buffer.
    const size_t size = (node->*member)(nullptr, 0);
    if (size == 0) return {};
    if (size <= kSmallText) {
        char buffer[kSmallText] = {};
        (node->*member)(buffer, size);
        return std::string(buffer);
    }
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size]());
    if (!buffer) return {};
    (node->*member)(buffer.get(), size);
    return std::string(buffer.get());
}

std::string getAttributeFromNode(const xmlparser::Node& node, const char* name) {
    // Held in a local so that the attribute is given back only after its value has been copied.
    const xmlparser::Node attribute = node.getAttributeWithName(name);
    return getNodeValue(attribute);
}

}  // namespace ooxml::parser

}  // namespace Zelto
