#pragma once

#include "engine/foundation/xml/TF_XML_ParseError.h"

namespace Zelto {

/// Receives what the event parser reads. Texts are UTF-8 and last only as long as the call.
class TF_XML_SAX_Handler {
public:
    virtual ~TF_XML_SAX_Handler() = default;

    virtual void startDocument() {}
    virtual void endDocument() {}
    /// Not called by the parser.
    virtual void resetDocument() {}

    /// Asked at each start tag: whether to hear of it at all, and then whether to hear of its attributes too.
    virtual bool needProcessStartElement() { return false; }
    virtual bool needProcessStartElementExt() { return false; }
    /// A start tag without its attributes.
    virtual void processStartElementCount(const char* /*name*/) {}
    /// A start tag, followed by one call for each attribute and a last one with two nulls. The pull parse gives the
    /// qualified name for both names, here and in `endElement`, and no URI. A parse by stretches keeps the texts of
    /// every attribute of the tag until the call with two nulls has returned.
    virtual void processStartElement(const char* /*localName*/, const char* /*qualifiedName*/) {}
    virtual void processStartElementSub(const char* /*name*/, const char* /*value*/) {}
    virtual void endElement(const char* /*uri*/, const char* /*localName*/, const char* /*qualifiedName*/) {}
    /// Text, CDATA and significant white space; not terminated, and perhaps in several pieces.
    virtual void characters(const char* /*text*/, int /*length*/) {}

    /// Only the whole-document parse reports these three.
    virtual void ignorableWhitespace(const char* /*text*/, int /*length*/) {}
    virtual void processingInstruction(const char* /*target*/, const char* /*data*/) {}
    virtual void resolveEntity(const char* /*publicId*/, const char* /*systemId*/) {}

    virtual void warning(const TF_XML_ParseError& /*problem*/) {}
    /// An error of the whole-document parse, or any message of the pull parse.
    virtual void error(const TF_XML_ParseError& /*problem*/) {}
    /// A fatal error of the whole-document parse.
    virtual void error(const unistring& /*message*/) {}
    /// Not called by the parser.
    virtual void fatalError(const TF_XML_ParseError& /*problem*/) {}
};

}  // namespace Zelto
