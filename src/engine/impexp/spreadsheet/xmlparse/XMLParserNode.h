#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

#include "engine/impexp/spreadsheet/xmlparse/OOXMLParser.h"

namespace Zelto {

/// The root of a part was asked for, and no tree parser exists for it.
class OOXMLDOMParseError : public std::runtime_error {
public:
    OOXMLDOMParseError() : std::runtime_error("Error occured during parsing") {}
};

namespace xmlparser {

/// A child, named element or attribute does not exist.
class NotFound : public std::runtime_error {
public:
    NotFound() : std::runtime_error("Node not found") {}
};

/// No tree parser was made, and the monitor reports cancellation.
class ParserCanceled : public std::runtime_error {
public:
    ParserCanceled() : std::runtime_error("Parsing was canceled or interrupted") {}
};

class Node;

/// A part parsed as a tree. Owns its tree parser and gives it back to the factory when destroyed. Not copyable.
class Parser {
public:
    /// Acquires a tree parser on the part. When the factory makes none and the monitor reports cancellation, throws
    /// `ParserCanceled`; any other missing parser shows only when the root is asked for.
    Parser(OOXMLParserFactory& factory, TFFS_PRIVATE_PATH* path, OOXMLParseActivityMonitor* monitor);
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;
    ~Parser();

    /// Throws `OOXMLDOMParseError` without a tree parser. The node may still be null (an unreadable part); every
    /// lookup from a null node throws `NotFound`.
    Node getDocumentRootNode() const;

private:
    OOXMLParserFactory& mFactory;
    OOXMLDOMParser* mDOMParser;
};

/// A node of a parsed part. A node obtained from an Acquire operation is given back when the Node is destroyed; it
/// must not outlive its parser. Movable, not copyable.
class Node {
public:
    using Member = size_t (Node::*)(char* buffer, size_t size) const;

    Node(OOXMLDOMParser* parser, OOXMLDOMParser::Node handle, bool acquired);
    Node(Node&& other) noexcept;
    Node& operator=(Node&& other) noexcept;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node();

    bool isNull() const { return mHandle == nullptr; }
    OOXMLDOMParser* domParser() const { return mParser; }
    OOXMLDOMParser::Node handle() const { return mHandle; }

    /// The n-th child element of that name; throws `NotFound`.
    Node getNamedElement(const std::string& name, size_t n = 0) const;
    /// Throws `NotFound`.
    Node getChildNodeAtIndex(size_t index) const;
    /// Throws `NotFound`.
    Node getAttributeWithName(const std::string& name) const;
    /// 0 for a null node.
    size_t getChildNodeCount() const;
    size_t getAttributeCount() const;
    bool hasAttribute(const std::string& name) const;

    /// `CopyNodeName` and `CopyNodeValue` on the node.
    size_t getNodeName(char* buffer, size_t size) const;
    size_t getNodeValue(char* buffer, size_t size) const;

private:
    void release();

    OOXMLDOMParser* mParser;
    OOXMLDOMParser::Node mHandle;
    bool mAcquired;
};

}  // namespace xmlparser

namespace ooxml::parser {

/// A node's name or value, read through `xmlparser::Node::getNodeName` or `getNodeValue`. Empty for a null node or
/// when no memory can be had for a long text.
std::string getString(const xmlparser::Node* node, xmlparser::Node::Member member);
/// The value of the named attribute; throws `xmlparser::NotFound` when it is absent.
std::string getAttributeFromNode(const xmlparser::Node& node, const char* name);
/// The name and the value of a node.
inline std::string getNodeName(const xmlparser::Node& node) { return getString(&node, &xmlparser::Node::getNodeName); }
inline std::string getNodeValue(const xmlparser::Node& node) {
    return getString(&node, &xmlparser::Node::getNodeValue);
}

}  // namespace ooxml::parser

}  // namespace Zelto
