#pragma once

#include <libxml/tree.h>

#include <vector>

#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/foundation/xml/libxml/Libxml.h"

namespace Zelto {

class TF_XML_Libxml_InputSource;

/// Builds a tree from the events of one parse, as `TF_XML_Libxml_Results_Builder` would build it from the document
/// that libxml2 makes of the same text, without that document ever being made.
///
/// A document that declares a DTD, or that gives an `xml:id`, is left to the document builder: entities, defaulted
/// attributes and identifiers need the whole document, which is read within libxml2's own limits. The stream itself
/// takes texts of any length that the input holds, and bounds the depth of elements as libxml2 does. The context
/// gets its own callbacks back afterwards.
class TF_XML_Libxml_Results_Stream {
public:
    using Node = TF_XML_Result;

    enum class Outcome {
        kBuilt,
        kFailed,     ///< The document is not sound; the tree is as it was.
        kNeedsTree,  ///< Nothing was built; the document builder must read it.
        kStopped,    ///< The task said stop; the tree is as it was.
    };

    /// The parse asks the task, if there is one, whether it goes on (`TaskCheck`).
    TF_XML_Libxml_Results_Stream(TF_XML_Results& results, bool keepElementsOnly, bool linkPeers, Task* task = nullptr)
        : mResults(results), mKeepElementsOnly(keepElementsOnly), mLinkPeers(linkPeers), mCheck(task) {}

    /// `nativeCode` tells, for a failure, what was wrong with a document that was well-formed.
    Outcome Read(const TF_XML_Libxml_InputSource& source, xmlParserCtxt& context, int options, int32_t& nativeCode);

private:
    /// What the document would hold below one open element, as far as its value and the parser's guesses at blanks
    /// need it.
    struct Frame {
        Node* node;
        /// Taken just after the element was made, before its attributes and children.
        TF_XML_Results::Mark contents{};
        Node* lastChild = nullptr;
        /// Stands for the element in the context while it is open: libxml2 looks at its children to tell blanks
        /// between elements from text.
        xmlNode standIn{};
        /// Its text came from the latest text child, and a section that follows takes its place.
        bool childTextSet = false;
        /// The latest child is text, which more characters continue.
        bool inText = false;
        /// Whether that text became the value.
        bool textTaken = false;
        size_t textLength = 0;
    };

    static TF_XML_Libxml_Results_Stream& Of(void* userData) {
        return *static_cast<TF_XML_Libxml_Results_Stream*>(userData);
    }

    static void OnStartElement(void* userData, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                               int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaultedCount,
                               const xmlChar** attributes);
    static void OnEndElement(void* userData, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri);
    static void OnCharacters(void* userData, const xmlChar* text, int length);
    static void OnBlanks(void* userData, const xmlChar* text, int length);
    static void OnCDATA(void* userData, const xmlChar* text, int length);
    static void OnComment(void* userData, const xmlChar* text);
    static void OnProcessingInstruction(void* userData, const xmlChar* target, const xmlChar* data);
    static void OnNeedsTree(void* userData);

    void StartElement(const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri, int attributeCount,
                      const xmlChar** attributes);
    void EndElement();
    void Characters(const xmlChar* text, int length);
    void CDATA(const xmlChar* text, int length);
    void Comment(const xmlChar* text);
    /// A child that is no text ends the text before it.
    void AddChildNode(Frame& frame, bool isText);
    void NeedsTree();
    void ShowTopFrame();
    /// Fails the parse where it stands; a failure without its own code is one of a document that is not well-formed.
    void Stop();
    /// Counts a callback, and halts the parse when the task says stop. True when the callback goes unheard for that.
    bool Stopped();

    TF_XML_Results& mResults;
    const bool mKeepElementsOnly;
    const bool mLinkPeers;
    TaskCheck mCheck;
    xmlParserCtxt* mContext = nullptr;
    std::vector<Frame> mFrames;
    Node* mLastTopLevel = nullptr;
    bool mStarted = false;
    bool mRootEnded = false;
    bool mNeedsTree = false;
    unistring mName;  ///< Kept for its storage.
};

}  // namespace Zelto
