#include "engine/foundation/xml/libxml/TF_XML_Libxml_Results_Stream.h"

#include <libxml/parserInternals.h>

#include <string_view>
#include <utility>

#include "engine/foundation/xml/libxml/TF_XML_Libxml_InputSource.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;

constexpr std::u16string_view kCommentName = u"comment";
constexpr std::string_view kAmpersandReference = "&#38;";

/// What a stand-in's children are taken for: text, or anything else.
xmlNode MakeChild(xmlElementType type) {
    xmlNode node{};
    node.type = type;
    return node;
}
xmlNode sTextChild = MakeChild(XML_TEXT_NODE);
xmlNode sOtherChild = MakeChild(XML_ELEMENT_NODE);

std::string_view Bytes(const xmlChar* text, int length) { return {AsChars(text), static_cast<size_t>(length)}; }

/// Gives the context back its own callbacks, which the stream replaces for one parse.
class CallbackSwap {
public:
    CallbackSwap(xmlParserCtxt& context, void* userData)
        : mContext(context), mCallbacks(*context.sax), mUserData(context.userData) {
        context.userData = userData;
    }
    CallbackSwap(const CallbackSwap&) = delete;
    CallbackSwap& operator=(const CallbackSwap&) = delete;
    ~CallbackSwap() {
        *mContext.sax = mCallbacks;
        mContext.userData = mUserData;
        mContext.node = nullptr;
    }

private:
    xmlParserCtxt& mContext;
    const xmlSAXHandler mCallbacks;
    void* const mUserData;
};

}  // namespace

TF_XML_Libxml_Results_Stream::Outcome TF_XML_Libxml_Results_Stream::Read(const TF_XML_Libxml_InputSource& source,
                                                                         xmlParserCtxt& context, int options,
                                                                         int32_t& nativeCode) {
    if (!source.GetNative()) return Outcome::kFailed;
    const TF_XML_Results::Mark mark = mResults.GetMark();
    mContext = &context;
    bool started = false;
    {
        const CallbackSwap swap(context, this);
        xmlSAXHandler& table = *context.sax = {};
        table.initialized = XML_SAX2_MAGIC;
        table.startDocument = [](void* userData) { Of(userData).mStarted = true; };
        table.startElementNs = OnStartElement;
        table.endElementNs = OnEndElement;
        table.characters = OnCharacters;
        // Only when the same callback takes both does libxml2 leave all white space to be text, as it does for a
        // document when blanks are kept.
        table.ignorableWhitespace = (options & XML_PARSE_NOBLANKS) ? OnBlanks : OnCharacters;
        table.cdataBlock = OnCDATA;
        // A tree of elements only hears of no comment or instruction, which then do not part the text around them.
        table.comment = mKeepElementsOnly ? nullptr : OnComment;
        table.processingInstruction = mKeepElementsOnly ? nullptr : OnProcessingInstruction;
        table.internalSubset = [](void* userData, const xmlChar*, const xmlChar*, const xmlChar*) {
            OnNeedsTree(userData);
        };
        table.reference = [](void* userData, const xmlChar*) { OnNeedsTree(userData); };
        const LibxmlDocument none = source.Read(context, WithLongTexts(options));
        started = std::exchange(mStarted, false);
    }
    mFrames.clear();
    mContext = nullptr;

    if (mCheck.HasStopped()) {
        mResults.DiscardSince(mark);
        return Outcome::kStopped;
    }
    if (mNeedsTree) {
        mResults.DiscardSince(mark);
        return Outcome::kNeedsTree;
    }
    // As for the document that libxml2 would have handed over: one that is well-formed, yet invalid or cut short.
    const bool wellFormed = started && context.wellFormed;
    if (wellFormed && (!context.valid || context.errNo == XML_ERR_NO_MEMORY)) nativeCode = context.errNo;
    if (!wellFormed || nativeCode != 0) {
        mResults.DiscardSince(mark);
        return Outcome::kFailed;
    }
    return Outcome::kBuilt;
}

void TF_XML_Libxml_Results_Stream::OnStartElement(void* userData, const xmlChar* localName, const xmlChar* prefix,
                                                  const xmlChar* uri, int, const xmlChar**, int attributeCount, int,
                                                  const xmlChar** attributes) {
    Of(userData).StartElement(localName, prefix, uri, attributeCount, attributes);
}

void TF_XML_Libxml_Results_Stream::OnEndElement(void* userData, const xmlChar*, const xmlChar*, const xmlChar*) {
    Of(userData).EndElement();
}

void TF_XML_Libxml_Results_Stream::OnCharacters(void* userData, const xmlChar* text, int length) {
    Of(userData).Characters(text, length);
}

// Blanks between elements make no node.
void TF_XML_Libxml_Results_Stream::OnBlanks(void*, const xmlChar*, int) {}

void TF_XML_Libxml_Results_Stream::OnCDATA(void* userData, const xmlChar* text, int length) {
    Of(userData).CDATA(text, length);
}

void TF_XML_Libxml_Results_Stream::OnComment(void* userData, const xmlChar* text) { Of(userData).Comment(text); }

void TF_XML_Libxml_Results_Stream::OnProcessingInstruction(void* userData, const xmlChar*, const xmlChar*) {
    TF_XML_Libxml_Results_Stream& stream = Of(userData);
    if (stream.Stopped()) return;
    if (!stream.mFrames.empty()) stream.AddChildNode(stream.mFrames.back(), false);
}

void TF_XML_Libxml_Results_Stream::OnNeedsTree(void* userData) { Of(userData).NeedsTree(); }

void TF_XML_Libxml_Results_Stream::NeedsTree() {
    mNeedsTree = true;
    KeepLimitsFromHere(*mContext);
    // The parser runs on to the end unheard: stopping it would free the input under the code that called.
    mContext->disableSAX = 1;
}

// As libxml2 stops at an element too deep: the document is not well-formed, and nothing after it is read.
void TF_XML_Libxml_Results_Stream::Stop() {
    if (mContext->errNo == XML_ERR_OK) {
        mContext->errNo = XML_ERR_INTERNAL_ERROR;
        mContext->wellFormed = 0;
    }
    mContext->instate = XML_PARSER_EOF;
    mContext->disableSAX = 1;
}

bool TF_XML_Libxml_Results_Stream::Stopped() {
    if (mCheck.HasStopped()) return true;
    if (!mCheck.Stopped()) return false;
    HaltAsStopped(*mContext);
    return true;
}

void TF_XML_Libxml_Results_Stream::ShowTopFrame() {
    mContext->node = mFrames.empty() ? nullptr : &mFrames.back().standIn;
}

void TF_XML_Libxml_Results_Stream::AddChildNode(Frame& frame, bool isText) {
    xmlNode* child = isText ? &sTextChild : &sOtherChild;
    if (!frame.standIn.children) frame.standIn.children = child;
    frame.standIn.last = child;
    if (!isText) frame.inText = false;
}

void TF_XML_Libxml_Results_Stream::StartElement(const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                                                int attributeCount, const xmlChar** attributes) {
    if (Stopped() || mNeedsTree) return;
    if (IsTooDeep(mFrames.size())) return Stop();
    // An element keeps a prefix that no namespace declares as part of its name; an attribute always keeps its own.
    mName.clear();
    if (prefix && !uri) mName.AppendUTF8(AsView(prefix)) += u':';
    mName.AppendUTF8(AsView(localName));
    Node* node = nullptr;
    if (mFrames.empty()) {
        node = mLastTopLevel = mResults.AddPeerAfter(mName, {}, nullptr);
    } else {
        Frame& parent = mFrames.back();
        AddChildNode(parent, false);
        node = parent.lastChild = mResults.AppendChild(mName, {}, parent.node, parent.lastChild);
        parent.childTextSet = false;
    }

    const TF_XML_Results::Mark contents = mResults.GetMark();
    enum { kLocalName, kPrefix, kURI, kValue, kValueEnd, kFieldsPerAttribute };
    std::string value;
    for (const xmlChar** fields = attributes; attributeCount > 0; --attributeCount, fields += kFieldsPerAttribute) {
        const std::string_view attributePrefix = AsView(fields[kPrefix]), name = AsView(fields[kLocalName]);
        // An identifier is checked against the whole document.
        if (attributePrefix == "xml" && name == "id") return NeedsTree();
        mName.clear();
        if (fields[kPrefix]) mName.AppendUTF8(attributePrefix) += u':';
        mName.AppendUTF8(name);
        // While it does not substitute entities, libxml2 hands an ampersand over as a reference.
        std::string_view text(AsChars(fields[kValue]), AsChars(fields[kValueEnd]));
        if (text.find(kAmpersandReference) != std::string_view::npos) {
            value.clear();
            for (size_t at; (at = text.find(kAmpersandReference)) != std::string_view::npos;) {
                value.append(text.substr(0, at)) += '&';
                text.remove_prefix(at + kAmpersandReference.size());
            }
            text = value.append(text);
        }
        mResults.SetAttribute(mName, {}, node)->value.AppendUTF8(text);
    }

    mFrames.push_back({.node = node, .contents = contents});
    mFrames.back().standIn.type = XML_ELEMENT_NODE;
    ShowTopFrame();
}

void TF_XML_Libxml_Results_Stream::EndElement() {
    if (Stopped() || mNeedsTree || mFrames.empty()) return;
    if (const TF_XML_Results::ElementDone& done = mResults.GetElementDone())
        done(mResults, mFrames.back().node, mFrames.back().contents);
    mFrames.pop_back();
    if (mFrames.empty()) mRootEnded = true;
    ShowTopFrame();
}

void TF_XML_Libxml_Results_Stream::Characters(const xmlChar* text, int length) {
    if (Stopped() || mNeedsTree || mFrames.empty()) return;
    Frame& frame = mFrames.back();
    if (!frame.inText) {
        // The first text of an element that has no value yet becomes it.
        AddChildNode(frame, true);
        frame.inText = true;
        frame.textLength = 0;
        frame.textTaken = frame.node->value.empty();
        if (frame.textTaken) frame.childTextSet = true;
    } else if (frame.textLength + length > XML_MAX_TEXT_LENGTH && !(mContext->options & XML_PARSE_HUGE)) {
        // libxml2 gives up on a text that grows beyond its limit, as if memory had run out, and reads no further.
        mContext->errNo = XML_ERR_NO_MEMORY;
        return Stop();
    }
    frame.textLength += length;
    if (frame.textTaken) frame.node->value.AppendUTF8(Bytes(text, length));
}

// Text directly before a section is taken for indentation.
void TF_XML_Libxml_Results_Stream::CDATA(const xmlChar* text, int length) {
    if (Stopped() || mNeedsTree || mFrames.empty()) return;
    Frame& frame = mFrames.back();
    AddChildNode(frame, false);
    if (std::exchange(frame.childTextSet, false)) frame.node->value.clear();
    frame.node->value.AppendUTF8(Bytes(text, length));
}

void TF_XML_Libxml_Results_Stream::Comment(const xmlChar* text) {
    if (Stopped() || mNeedsTree) return;
    if (mFrames.empty()) {
        // Of the top level, only what follows the root element.
        if (!mRootEnded) return;
        mLastTopLevel = mResults.AddPeerAfter(kCommentName, {}, mLinkPeers ? mLastTopLevel : nullptr);
        mLastTopLevel->value.AppendUTF8(AsView(text));
        return;
    }
    Frame& frame = mFrames.back();
    AddChildNode(frame, false);
    frame.lastChild = mResults.AppendChild(kCommentName, {}, frame.node, frame.lastChild);
    frame.lastChild->value.AppendUTF8(AsView(text));
    frame.childTextSet = false;
}

}  // namespace Zelto
