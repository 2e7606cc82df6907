#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/foundation/xml/TF_XML_ElementRecord.h"
#include "engine/foundation/xml/TF_XML_Parser.h"
#include "engine/foundation/xml/libxml/Libxml.h"

namespace Zelto {

/// Reads a file for an element stream from the events of libxml2's push parser, as reading it node by node would,
/// without libxml2's nodes: a container is built from its start tag, and every other element is recorded, offered to
/// the stream as its record and else built from it. A document that declares a DTD is left to the reading by node,
/// which knows its entities and their budget; so is a file that is not there. Texts may be of any length that the
/// file holds, while elements nest no deeper than libxml2 allows. libxml2 parses on a thread of its own,
/// which hears of nothing but the text; the stream hears of everything on the calling thread, in order.
class TF_XML_Libxml_ElementEvents {
public:
    enum class Outcome {
        kRead,
        kFailed,      ///< Ill-formed, cut short, or stopped by the stream, which heard of all before.
        kNeedsNodes,  ///< The stream has heard nothing.
        kNoThread     ///< The parse could not have its thread, and the stream has heard nothing.
    };

    TF_XML_Libxml_ElementEvents(TF_XML_Results& tree, TF_XML_Parser::ElementStream& stream)
        : mTree(tree), mStream(stream) {}

    /// `options` must not drop blanks or validate.
    Outcome Read(const std::string& fileName, int options);
    /// Why the file could not be read to its end, after a read that failed for that; empty otherwise.
    const std::string& GetFileFailure() const { return mFileFailure; }
    /// What libxml2 found wrong with the document, after a read that failed for it.
    const LibxmlProblem& GetProblem() const { return mProblem; }

private:
    struct Attribute {
        std::string_view name;
        std::string_view value;
    };

    /// The start of an element with the attributes in `mAttributes`.
    void StartElement(std::string_view name);
    void EndElement();
    void Characters(std::string_view text);
    void CDATA(std::string_view text);
    void Comment(std::string_view text);
    void Instruction();
    /// Whether the element's identifiers hold, as libxml2 checks them when it builds its nodes.
    bool CheckIdentifier(std::string_view value);
    void NeedsNodesOrFail();
    void Fail();
    /// Whether the element being recorded can take `bytes` more; the reading fails where not.
    bool Records(size_t bytes);
    bool Heard();

    TF_XML_Results& mTree;
    TF_XML_Parser::ElementStream& mStream;
    std::vector<TF_XML_Result*> mOpen;
    std::vector<Attribute> mAttributes;
    TF_XML_ElementRecord mRecord;
    /// How deep inside the element being recorded the parse is; 0 between elements.
    size_t mRecording = 0;
    bool mStarted = false;
    bool mFailed = false;
    bool mNeedsNodes = false;
    bool mHeardAny = false;
    std::unordered_set<std::string> mIdentifiers;
    unistring mWideName;
    std::string mFileFailure;
    LibxmlProblem mProblem;
};

}  // namespace Zelto
