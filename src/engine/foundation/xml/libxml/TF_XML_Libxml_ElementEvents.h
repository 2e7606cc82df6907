#pragma once

#include <libxml/parser.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/foundation/xml/TF_XML_ElementRecord.h"
#include "engine/foundation/xml/TF_XML_Parser.h"

namespace Zelto {

/// Reads a file for an element stream from the events of libxml2's push parser, as reading it node by node would,
/// without libxml2's nodes: a container is built from its start tag, and every other element is recorded, offered to
/// the stream as its record and else built from it. A document that declares a DTD is left to the reading by node,
/// which knows its entities and their budget; so is a file that is not there.
class TF_XML_Libxml_ElementEvents {
public:
    enum class Outcome {
        kRead,
        kFailed,     ///< Ill-formed, cut short, or stopped by the stream, which heard of all before.
        kNeedsNodes  ///< The stream has heard nothing.
    };

    TF_XML_Libxml_ElementEvents(TF_XML_Results& tree, TF_XML_Parser::ElementStream& stream)
        : mTree(tree), mStream(stream) {}

    /// `options` must not drop blanks or validate.
    Outcome Read(const std::string& fileName, int options);

private:
    static TF_XML_Libxml_ElementEvents& Of(void* userData) {
        return *static_cast<TF_XML_Libxml_ElementEvents*>(userData);
    }

    void StartElement(const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri, int attributeCount,
                      const xmlChar** attributes);
    void EndElement();
    void Characters(const xmlChar* text, int length);
    void CDATA(const xmlChar* text, int length);
    void Comment(const xmlChar* text);
    void Instruction();
    /// Whether the element's identifiers hold, as libxml2 checks them when it builds its nodes.
    bool CheckIdentifier(std::string_view value);
    void NeedsNodesOrFail();
    void Fail();
    bool Heard();

    TF_XML_Results& mTree;
    TF_XML_Parser::ElementStream& mStream;
    xmlParserCtxt* mContext = nullptr;
    std::vector<TF_XML_Result*> mOpen;
    TF_XML_ElementRecord mRecord;
    /// How deep inside the element being recorded the parse is; 0 between elements.
    size_t mRecording = 0;
    /// The length of the text that the parse is in between elements.
    size_t mTextLength = 0;
    bool mStarted = false;
    bool mFailed = false;
    bool mNeedsNodes = false;
    bool mHeardAny = false;
    std::unordered_set<std::string> mIdentifiers;
    std::string mName;
    std::string mValue;
    std::string mAttributeName;
    unistring mWideName;
};

}  // namespace Zelto
