#include "engine/foundation/xml/libxml/TF_XML_Libxml_ElementEvents.h"

#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/foundation/xml/libxml/ExternalEntityBlock.h"
#include "engine/foundation/xml/libxml/Libxml.h"

namespace Zelto {

namespace {

/// As much as one call hands the parser; the reading by node hands it less, which changes nothing it reports.
constexpr int kChunkSize = 1 << 16;
/// What libxml2 looks at to tell the encoding.
constexpr int kEncodingBytes = 4;
constexpr std::string_view kAmpersandReference = "&#38;";

using InputBuffer = LibxmlPtr<xmlParserInputBuffer, xmlFreeParserInputBuffer>;

enum { kLocalName, kPrefix, kURI, kValue, kValueEnd, kFieldsPerAttribute };

std::string_view Bytes(const xmlChar* text, int length) { return {AsChars(text), static_cast<size_t>(length)}; }

/// The value of an attribute. While it does not substitute entities, libxml2 hands an ampersand over as a reference.
std::string_view AttributeValue(const xmlChar** fields, std::string& scratch) {
    std::string_view text(AsChars(fields[kValue]), AsChars(fields[kValueEnd]));
    if (text.empty() || !std::memchr(text.data(), '&', text.size())) return text;
    scratch.clear();
    for (size_t at; (at = text.find(kAmpersandReference)) != std::string_view::npos;) {
        scratch.append(text.substr(0, at)) += '&';
        text.remove_prefix(at + kAmpersandReference.size());
    }
    return scratch.append(text);
}

/// An attribute keeps its prefix in its name.
std::string_view AttributeName(const xmlChar** fields, std::string& scratch) {
    if (!fields[kPrefix]) return AsView(fields[kLocalName]);
    scratch.assign(AsView(fields[kPrefix])) += ':';
    return scratch.append(AsView(fields[kLocalName]));
}

}  // namespace

TF_XML_Libxml_ElementEvents::Outcome TF_XML_Libxml_ElementEvents::Read(const std::string& fileName, int options) {
    const InputBuffer input(xmlParserInputBufferCreateFilename(fileName.c_str(), XML_CHAR_ENCODING_NONE));
    if (!input || !input->readcallback) return Outcome::kNeedsNodes;

    xmlSAXHandler table{};
    table.initialized = XML_SAX2_MAGIC;
    table.startDocument = [](void* userData) { Of(userData).mStarted = true; };
    table.startElementNs = [](void* userData, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri, int,
                              const xmlChar**, int attributeCount, int, const xmlChar** attributes) {
        Of(userData).StartElement(localName, prefix, uri, attributeCount, attributes);
    };
    table.endElementNs = [](void* userData, const xmlChar*, const xmlChar*, const xmlChar*) {
        Of(userData).EndElement();
    };
    // With the same callback for both, libxml2 leaves all white space to be text, as it does when blanks are kept.
    table.characters = [](void* userData, const xmlChar* text, int length) { Of(userData).Characters(text, length); };
    table.ignorableWhitespace = table.characters;
    table.cdataBlock = [](void* userData, const xmlChar* text, int length) { Of(userData).CDATA(text, length); };
    table.comment = [](void* userData, const xmlChar* text) { Of(userData).Comment(text); };
    table.processingInstruction = [](void* userData, const xmlChar*, const xmlChar*) { Of(userData).Instruction(); };
    table.internalSubset = [](void* userData, const xmlChar*, const xmlChar*, const xmlChar*) {
        Of(userData).NeedsNodesOrFail();
    };
    table.reference = [](void* userData, const xmlChar*) { Of(userData).NeedsNodesOrFail(); };
    // Errors fail the reading, as they do that by node; warnings do not.
    table.serror = [](void* userData, xmlError* error) {
        if (error && (error->level == XML_ERR_ERROR || error->level == XML_ERR_FATAL)) Of(userData).Fail();
    };

    std::vector<char> chunk(kChunkSize);
    int read = input->readcallback(input->context, chunk.data(), kChunkSize);
    const int first = std::clamp(read, 0, kEncodingBytes);
    const LibxmlContext context(xmlCreatePushParserCtxt(&table, this, chunk.data(), first, fileName.c_str()));
    if (!context) return Outcome::kFailed;
    mContext = context.get();
    (void)xmlCtxtUseOptions(mContext, options);

    const ExternalEntityBlock block(ExternalEntityBlock::Allow::kNothing);
    const auto going = [this] { return !mFailed && !mNeedsNodes && mContext->wellFormed; };
    if (read > first) (void)xmlParseChunk(mContext, chunk.data() + first, read - first, 0);
    while (read > 0 && going()) {
        read = input->readcallback(input->context, chunk.data(), kChunkSize);
        if (read > 0) (void)xmlParseChunk(mContext, chunk.data(), read, 0);
    }
    if (read == 0 && going()) (void)xmlParseChunk(mContext, nullptr, 0, 1);
    const bool wellFormed = read == 0 && mStarted && mContext->wellFormed;
    mContext = nullptr;

    if (mNeedsNodes) return Outcome::kNeedsNodes;
    return wellFormed && !mFailed && mOpen.empty() && mRecording == 0 ? Outcome::kRead : Outcome::kFailed;
}

// Entities and their budget need libxml2's nodes; a DTD comes before any element.
void TF_XML_Libxml_ElementEvents::NeedsNodesOrFail() {
    if (mHeardAny) return Fail();
    mNeedsNodes = true;
    mContext->disableSAX = 1;
}

void TF_XML_Libxml_ElementEvents::Fail() {
    mFailed = true;
    if (mContext) mContext->disableSAX = 1;
}

bool TF_XML_Libxml_ElementEvents::Heard() {
    // The stream is asked before each node whether it has stopped.
    if (mHeardAny && mStream.Stopped()) Fail();
    return !mFailed && !mNeedsNodes;
}

bool TF_XML_Libxml_ElementEvents::CheckIdentifier(std::string_view value) {
    // libxml2 refuses an identifier that is no name, or that an earlier element gave.
    const std::string identifier(value);
    return xmlValidateNCName(reinterpret_cast<const xmlChar*>(identifier.c_str()), 1) == 0 &&
           mIdentifiers.insert(identifier).second;
}

void TF_XML_Libxml_ElementEvents::StartElement(const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                                               int attributeCount, const xmlChar** attributes) {
    if (mFailed || mNeedsNodes) return;
    mTextLength = 0;
    // libxml2 bounds the depth as it builds its nodes, which these events do not.
    if (mOpen.size() + mRecording > xmlParserMaxDepth && !(mContext->options & XML_PARSE_HUGE)) return Fail();
    // An element keeps a prefix that no namespace declares as part of its name.
    std::string_view name = AsView(localName);
    if (prefix && !uri) {
        mName.assign(AsView(prefix)) += ':';
        name = mName.append(name);
    }
    const xmlChar** const end = attributes + static_cast<ptrdiff_t>(attributeCount) * kFieldsPerAttribute;
    const auto isIdentifier = [](const xmlChar** fields) {
        return fields[kPrefix] && AsView(fields[kPrefix]) == "xml" && AsView(fields[kLocalName]) == "id";
    };

    if (mRecording > 0) {
        ++mRecording;
        mRecord.Start(name);
        for (const xmlChar** fields = attributes; fields != end; fields += kFieldsPerAttribute) {
            const std::string_view value = AttributeValue(fields, mValue);
            if (isIdentifier(fields) && !CheckIdentifier(value)) return Fail();
            mRecord.Attribute(AttributeName(fields, mAttributeName), value);
        }
        return;
    }
    for (const xmlChar** fields = attributes; fields != end; fields += kFieldsPerAttribute) {
        if (isIdentifier(fields) && !CheckIdentifier(AttributeValue(fields, mValue))) return Fail();
    }
    if (!Heard()) return;
    mHeardAny = true;
    TF_XML_Result* parent = mOpen.empty() ? nullptr : mOpen.back();
    mWideName.clear();
    mWideName.AppendUTF8(name);
    if (mStream.IsContainer(mTree, parent, mWideName.view())) {
        TF_XML_Result* container = mTree.AppendChild(mWideName.view(), {}, parent, nullptr, true);
        for (const xmlChar** fields = attributes; fields != end; fields += kFieldsPerAttribute) {
            mWideName.clear();
            mWideName.AppendUTF8(AttributeName(fields, mAttributeName));
            mTree.SetAttribute(mWideName.view(), {}, container)->value.AppendUTF8(AttributeValue(fields, mValue));
        }
        mOpen.push_back(container);
        return;
    }
    mRecord.Clear();
    mRecord.Start(name);
    for (const xmlChar** fields = attributes; fields != end; fields += kFieldsPerAttribute) {
        mRecord.Attribute(AttributeName(fields, mAttributeName), AttributeValue(fields, mValue));
    }
    mRecording = 1;
}

void TF_XML_Libxml_ElementEvents::EndElement() {
    if (mFailed || mNeedsNodes) return;
    mTextLength = 0;
    if (mRecording > 0) {
        mRecord.End();
        if (--mRecording > 0) return;
        TF_XML_Result* container = mOpen.empty() ? nullptr : mOpen.back();
        if (mStream.TakeRecord(mTree, container, mRecord)) return;
        const TF_XML_Results::Mark mark = mTree.GetMark();
        TF_XML_Result* made = mRecord.Build(mTree, container);
        if (made && mStream.TakeElement(mTree, made)) mTree.DiscardElementSince(mark);
        return;
    }
    if (!Heard()) return;
    if (mOpen.empty()) return Fail();
    TF_XML_Result* container = mOpen.back();
    mOpen.pop_back();
    mStream.EndContainer(mTree, container);
}

void TF_XML_Libxml_ElementEvents::Characters(const xmlChar* text, int length) {
    if (mFailed || mNeedsNodes) return;
    const size_t before = mRecording > 0 ? mRecord.TextLength() : mTextLength;
    // libxml2 gives up on a text that grows beyond its limit, as if memory had run out.
    if (before > 0 && before + static_cast<size_t>(length) > XML_MAX_TEXT_LENGTH &&
        !(mContext->options & XML_PARSE_HUGE))
        return Fail();
    if (mRecording > 0) return mRecord.Text(Bytes(text, length));
    if (!Heard()) return;
    if (!mOpen.empty()) mTextLength = before + static_cast<size_t>(length);
}

void TF_XML_Libxml_ElementEvents::CDATA(const xmlChar* text, int length) {
    if (mFailed || mNeedsNodes) return;
    mTextLength = 0;
    if (mRecording > 0) return mRecord.CDATA(Bytes(text, length));
    (void)Heard();
}

void TF_XML_Libxml_ElementEvents::Comment(const xmlChar* text) {
    if (mFailed || mNeedsNodes) return;
    mTextLength = 0;
    if (mRecording > 0) return mRecord.Comment(AsView(text));
    (void)Heard();
}

void TF_XML_Libxml_ElementEvents::Instruction() {
    if (mFailed || mNeedsNodes) return;
    mTextLength = 0;
    if (mRecording > 0) return mRecord.Instruction();
    (void)Heard();
}

}  // namespace Zelto
