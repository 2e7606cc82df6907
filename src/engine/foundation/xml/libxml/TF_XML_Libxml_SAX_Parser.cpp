/*
 * Reads XML through libxml2 in three ways. `Parse` runs a whole document through `mBridge` to the
 * handler. `ParseFirst` and `ParseNext` pull it bit by bit, either from the nodes of `mReader` or
 * by pushing bytes into `mPushContext`, and `ParseReset` drops the state of both. `ParseElements`
 * fills a tree and hands finished elements to a stream. Wherever a file may be read, a
 * `LibxmlFile::Watch` is made before the read and asked before libxml2's own result is believed,
 * as a broken file can look like a complete one.
 */
#include "engine/foundation/xml/libxml/TF_XML_Libxml_SAX_Parser.h"

#include "basekit/core/ErrorString.h"

#include <algorithm>
#include <vector>

#include "engine/foundation/xml/libxml/ExternalEntityBlock.h"
#include "engine/foundation/xml/libxml/TF_XML_Libxml_ElementEvents.h"
#include "engine/foundation/xml/libxml/TF_XML_Libxml_Results_Builder.h"

namespace Zelto {

namespace {

// What `xmlTextReaderRead` returns. It gives -1 for an error, which equals neither constant, so an
// error ends a loop on `kReadNode` without passing for the end.
constexpr int kReadNode = 1;
constexpr int kReadEnd = 0;
constexpr std::string_view kTooDeepMessage = "Elements are nested too deeply";

/// The first entity that the element's attributes refer to; null for none.
const xmlChar* FirstEntityOfAttributes(const xmlNode& element) {
    // An attribute's value is a list of child nodes, in which an entity that was not substituted
    // stands as a reference node.
    for (const xmlAttr* attribute = element.properties; attribute; attribute = attribute->next) {
        if (const xmlChar* entity = EntityBudget::FirstReference(attribute->children)) return entity;
    }
    return nullptr;
}

// The block lasts for this one libxml2 call, so handler calls made after it returns run outside
// the block.
int ReadReaderNode(xmlTextReader* reader) {
    const ExternalEntityBlock block(ExternalEntityBlock::Allow::kNothing);
    return xmlTextReaderRead(reader);
}

/// Past the current node's subtree.
int SkipNode(xmlTextReader* reader) {
    // Skipping still parses whatever part of the subtree has not been read, so it needs the block
    // as much as a read does.
    const ExternalEntityBlock block(ExternalEntityBlock::Allow::kNothing);
    return xmlTextReaderNext(reader);
}

// Reads the rest of the element's subtree into memory. The nodes belong to the reader and last
// until its next read, so they must be used before `SkipNode`.
xmlNode* ExpandNode(xmlTextReader* reader) {
    const ExternalEntityBlock block(ExternalEntityBlock::Allow::kNothing);
    return xmlTextReaderExpand(reader);
}

}  // namespace

Error TF_XML_Libxml_SAX_Parser::Initialize(const RefCountedObjPtr<TF_XML_Settings>& settings) {
    if (!settings) return Error::kUnknown;
    // The option is a negative one, hence the inversion: settings that do not carry it pass true.
    ApplySettings(*settings, !settings->HasOption(TF_XML_Settings::kNoDTDValidation));
    return {};
}

void TF_XML_Libxml_SAX_Parser::Shutdown() {
    // Without `mContext`, `IsValid` is false until the next `Parse` makes a new one. The handler
    // stays set.
    mContext.reset();
    ParseReset();
}

void TF_XML_Libxml_SAX_Parser::SetSAXHandler(TF_XML_SAX_Handler* handler) {
    // `mBridge` learns of the handler at once, while `mPushBridge` gets it in `OpenPush`. A pull
    // parse by stretches therefore keeps the handler it was opened with, whereas one by nodes asks
    // `mHandler` at each step.
    mHandler = handler;
    mBridge.setTFSaxHandler(handler);
}

Error TF_XML_Libxml_SAX_Parser::Parse(const Input& input, const RefCountedObjPtr<TF_XML_Errors>&) {
    if (!mInitialised) return Error::kUnknown;
    // The context is made on first use and kept for later parses.
    if (!mContext) mContext.reset(xmlNewParserCtxt());
    if (!mContext) return Error::kUnknown;
    const Source* source = SourceOf(input);
    if (!source) return Error::kXMLParseFailed;

    // Attaching holds for one parse, so it is repeated before each read of the reused context.
    mBridge.Attach(*mContext);
    const LibxmlFile::Watch files;
    source->Read(*mContext, mLibxmlOptions);
    // libxml2 reads a file that fails as one that ends, and may find the document whole before that.
    if (files.Failed()) {
        if (mHandler) mHandler->error(MakeCallbackError(files.GetFailure()));
        return files.ParseError();
    }
    // The bridge must have heard of some content and of no error. libxml2 starts `valid` at 1 and
    // clears it when validation fails, so a parse that does not validate passes that test.
    return mBridge.Succeeded() && mContext->wellFormed && mContext->valid ? Error::kNone : Error::kXMLParseFailed;
}

void TF_XML_Libxml_SAX_Parser::StopParse() {
    // Acts on the context of `Parse` alone; a pull parse has its own state and is ended with
    // `ParseReset`.
    if (mContext) xmlStopParser(mContext.get());
}

bool TF_XML_Libxml_SAX_Parser::ParseFirst(const Input& input) {
    // These checks come before the reset, so a refused call leaves an earlier pull parse as it
    // was.
    const Source* source = SourceOf(input);
    if (!source || !mInitialised || !mHandler) return false;
    ParseReset();
    // A file of ours holds texts of any length, and declares no document type: one that does is read within
    // libxml2's limits on texts and entities.
    mLongTexts = source->StartsWithoutDTD();
    // Validation needs libxml2's nodes.
    const bool byStretches = mPullByStretches && !(mLibxmlOptions & XML_PARSE_DTDVALID);
    const bool started = byStretches ? OpenPush(*source) : OpenReader(*source);
    if (!started) {
        ParseReset();
        return false;
    }
    // Set after opening, since `ParseReset` clears it. It keeps the input's bytes alive for the
    // `ParseNext` calls to come.
    mPullInput = input;
    return true;
}

bool TF_XML_Libxml_SAX_Parser::ParseNext() {
    // At most one of the two is open. After a reset neither is, and the answer is false.
    if (mReader) return ReadNode();
    return mPushContext && PushStretch();
}

// Pulling from libxml2's nodes

bool TF_XML_Libxml_SAX_Parser::OpenReader(const Source& source) {
    // The reader reads the first bytes as it is made.
    const LibxmlFile::Watch files;
    mReader = source.OpenReader(mLongTexts ? WithLongTexts(mLibxmlOptions) : mLibxmlOptions);
    // Asked before the null check, so that the handler hears why the file could not be read
    // instead of getting a bare false.
    if (files.Failed()) return FailRead(files);
    if (!mReader) return false;
    // The budget counts over a whole document, so each new one starts afresh.
    mEntityBudget = {};
    xmlTextReaderSetStructuredErrorHandler(mReader.get(), OnReaderMessage, this);
    mHandler->startDocument();
    return true;
}

void TF_XML_Libxml_SAX_Parser::OnReaderMessage(void* parser, xmlError* error) {
    TF_XML_SAX_Handler* handler = static_cast<TF_XML_Libxml_SAX_Parser*>(parser)->mHandler;
    // libxml2 calls this from within a read, while the block of `ReadReaderNode` is in force; the
    // turn covers the call into the handler's own code.
    const ExternalEntityBlock::ApplicationTurn turn;
    if (handler && error) handler->error(MakeLocatedCallbackError(error->message ? error->message : ""));
}

bool TF_XML_Libxml_SAX_Parser::ReadNode() {
    const LibxmlFile::Watch files;
    const int result = ReadReaderNode(mReader.get());
    // Comes before the test for `kReadEnd`: a file that breaks off may be reported as ended, and
    // the handler would then hear `endDocument` for it.
    if (files.Failed()) return FailRead(files);
    // The handler can be taken away between two calls; the nodes are then read on without being
    // reported.
    if (!mHandler) return result == kReadNode;
    if (result == kReadEnd) mHandler->endDocument();
    return result == kReadNode && ReportNode();
}

// Returns whether the pull parse may go on. Comments, instructions, the document type and other
// kinds fall to the default: they are not reported, but do not end the parse.
bool TF_XML_Libxml_SAX_Parser::ReportNode() {
    switch (xmlTextReaderNodeType(mReader.get())) {
        case XML_READER_TYPE_ELEMENT: return ReportElement();
        case XML_READER_TYPE_END_ELEMENT: {
            const char* name = AsChars(xmlTextReaderConstName(mReader.get()));
            mHandler->endElement(nullptr, name, name);
            return true;
        }
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE: {
            const std::string_view text = AsView(xmlTextReaderConstValue(mReader.get()));
            mHandler->characters(text.data(), static_cast<int>(text.size()));
            return true;
        }
        case XML_READER_TYPE_ENTITY_REFERENCE: return FailOnEntity(AsChars(xmlTextReaderConstName(mReader.get())));
        default: return true;
    }
}

bool TF_XML_Libxml_SAX_Parser::FailOnEntity(const char* name) {
    // The name is the reader's, which the reset frees.
    const std::string message = EntityBudget::UsesEntityMessage(name ? name : "");
    ParseReset();
    mHandler->error(MakeCallbackError(message));
    return false;
}

bool TF_XML_Libxml_SAX_Parser::ReportElement() {
    xmlTextReader* reader = mReader.get();
    // libxml2 leaves the depth of elements unbounded for a reader of long texts: it is bounded here as without.
    if (mLongTexts && IsTooDeep(static_cast<size_t>(std::max(xmlTextReaderDepth(reader), 0)))) {
        ParseReset();
        mHandler->error(MakeCallbackError(kTooDeepMessage));
        return false;
    }
    // This and the entity check precede the first call about the element, so a rejected one is
    // never half reported.
    if (!mEntityBudget.SpendOnAttributes(*xmlTextReaderCurrentNode(reader))) {
        ParseReset();
        mHandler->error(MakeCallbackError(EntityBudget::kExhaustedMessage));
        return false;
    }
    if (const xmlChar* entity = FirstEntityOfAttributes(*xmlTextReaderCurrentNode(reader)))
        return FailOnEntity(AsChars(entity));

    const char* name = AsChars(xmlTextReaderConstName(reader));
    // Asked while the reader still stands on the element. Once it has moved to an attribute,
    // libxml2 answers for the attribute and says 0 here.
    const bool isEmpty = xmlTextReaderIsEmptyElement(reader) == 1;
    // In the long form `<a b="1"/>` gives `processStartElement("a", "a")`,
    // `processStartElementSub("b", "1")`, the closing pair of nulls, and then `endElement`. The
    // short form gives the name alone. A handler that wants no start tags still hears of the ends.
    if (mHandler->needProcessStartElement()) {
        if (mHandler->needProcessStartElementExt()) {
            mHandler->processStartElement(name, name);
            while (xmlTextReaderMoveToNextAttribute(reader) == 1) {
                mHandler->processStartElementSub(AsChars(xmlTextReaderConstName(reader)),
                                                 AsView(xmlTextReaderConstValue(reader)).data());
            }
            mHandler->processStartElementSub(nullptr, nullptr);
        } else {
            mHandler->processStartElementCount(name);
        }
    }
    // The reader has no end node for `<a/>`, though it has one for `<a></a>`, so the end is told
    // here.
    if (isEmpty) mHandler->endElement(nullptr, name, name);
    return true;
}

// Pushing the document a stretch at a time

bool TF_XML_Libxml_SAX_Parser::OpenPush(const Source& source) {
    // A buffer is viewed, not copied, and relies on `mPullInput` to stay alive. A file is read
    // later through its callback, so one without a callback cannot be opened.
    if (source.GetKind() == Source::Kind::kBuffer) {
        mPushBytes = source.GetBufferBytes();
    } else {
        mPushFile = source.OpenInputBuffer();
        if (!mPushFile || !mPushFile->readcallback) return false;
    }
    mPushContext.reset(xmlCreatePushParserCtxt(nullptr, nullptr, nullptr, 0, nullptr));
    // The reset gives the new context the source's encoding. The options follow, and the bridge is
    // attached last, because `xmlCtxtUseOptions` may change the context's callbacks.
    if (!mPushContext || xmlCtxtResetPush(mPushContext.get(), nullptr, 0, nullptr, source.EncodingName()) != 0) {
        return false;
    }
    const int options = source.WithEncodingOption(mLibxmlOptions);
    (void)xmlCtxtUseOptions(mPushContext.get(), mLongTexts ? WithLongTexts(options) : options);
    mPushBridge.setTFSaxHandler(mHandler);
    // Either libxml2's limits are lifted for long texts or the bridge bounds the texts, never
    // both.
    mPushBridge.Attach(*mPushContext, {.asNodes = true, .boundTexts = !mLongTexts});
    mPushedAny = false;
    // The handler hears of the document's start with its first stretch.
    return true;
}

// A buffer of 10000 bytes comes out as 4096, 4096 and 1808 bytes and then 0 for the end. A file's
// result is passed on as it is, negative for a failure.
int TF_XML_Libxml_SAX_Parser::ReadPushedBytes(char* chunk, int size) {
    if (mPushFile) return mPushFile->readcallback(mPushFile->context, chunk, size);
    const auto read = static_cast<int>(std::min(mPushBytes.size(), static_cast<size_t>(size)));
    std::copy_n(mPushBytes.data(), read, chunk);
    mPushBytes.remove_prefix(static_cast<size_t>(read));
    return read;
}

bool TF_XML_Libxml_SAX_Parser::FailRead(const LibxmlFile::Watch& files) {
    // The handler is called with the pull state already gone. `files` belongs to the caller, so
    // its failure text outlives the reset.
    ParseReset();
    if (mHandler) mHandler->error(MakeCallbackError(files.GetFailure()));
    return false;
}

bool TF_XML_Libxml_SAX_Parser::PushStretch() {
    constexpr int kStretch = 4096;
    char chunk[kStretch];
    const LibxmlFile::Watch files;
    const int read = ReadPushedBytes(chunk, kStretch);
    if (files.Failed()) return FailRead(files);
    // An empty source, like one that cannot be read, is no document and has nothing to tell.
    if (read < 0 || (read == 0 && !mPushedAny)) {
        ParseReset();
        return false;
    }
    mPushedAny = true;
    // The end is found by a read of nothing, which tells libxml2 to finish. A document of 5000
    // bytes takes three calls, of 4096, 904 and 0 bytes, and the last returns false even when all
    // went well; the handler tells success by `endDocument`.
    const bool atEnd = read == 0;
    {
        const ExternalEntityBlock block(ExternalEntityBlock::Allow::kNothing);
        (void)xmlParseChunk(mPushContext.get(), chunk, read, atEnd ? 1 : 0);
    }
    // libxml2 goes no further once it finds the document malformed, and the bridge tells of no end then.
    return !atEnd && !mPushBridge.Failed() && mPushContext->wellFormed && mPushContext->instate != XML_PARSER_EOF;
}

void TF_XML_Libxml_SAX_Parser::OnStreamMessage(void* failed, xmlError* error) {
    // Warnings do not count. The flag is set and never cleared here, so one error fails the whole
    // read.
    if (error && error->level >= XML_ERR_ERROR) *static_cast<bool*>(failed) = true;
}

Error TF_XML_Libxml_SAX_Parser::ParseElements(const Input& input, const RefCountedObjPtr<TF_XML_Results>& tree,
                                              ElementStream& stream) {
    if (!mInitialised) return Error::kUnknown;
    const Source* source = SourceOf(input);
    if (!source || !tree) return Error::kXMLParseFailed;
    // A file is read from the parser's events; other sources, and a parse that drops blanks or validates, by node.
    constexpr int kNeedsNodes = XML_PARSE_NOBLANKS | XML_PARSE_DTDVALID;
    if (source->GetKind() == Source::Kind::kFile && !(mLibxmlOptions & kNeedsNodes)) {
        TF_XML_Libxml_ElementEvents events(*tree, stream);
        switch (events.Read(source->GetFileName(), mLibxmlOptions)) {
            case TF_XML_Libxml_ElementEvents::Outcome::kRead: return {};
            case TF_XML_Libxml_ElementEvents::Outcome::kFailed:
                // A failed file, or a failure with no problem on record, is answered with the
                // file's error; otherwise the problem found in the XML is described.
                if (!events.GetFileFailure().empty() || !events.GetProblem().IsSet())
                    return LibxmlFile::Watch::ParseError(events.GetFileFailure());
                return ErrorString(Error::kXMLParseFailed, events.GetProblem().Describe());
            case TF_XML_Libxml_ElementEvents::Outcome::kNoThread: return Error::kCannotStartThread;
            // Leaves the switch for `ParseElementsByNode`, which opens the source anew.
            case TF_XML_Libxml_ElementEvents::Outcome::kNeedsNodes: break;
        }
    }
    return ParseElementsByNode(*source, tree, stream);
}

Error TF_XML_Libxml_SAX_Parser::ParseElementsByNode(const Source& source, const RefCountedObjPtr<TF_XML_Results>& tree,
                                                    ElementStream& stream) const {
    const LibxmlFile::Watch files;
    const LibxmlReader reader = source.OpenReader(mLibxmlOptions);
    if (!reader) return files.Failed() ? files.ParseError() : Error::kXMLParseFailed;
    bool failed = false;
    std::string entity;
    xmlTextReaderSetStructuredErrorHandler(reader.get(), OnStreamMessage, &failed);
    EntityBudget budget;
    TF_XML_Libxml_Results_Builder builder(tree, false);
    // The containers whose end tags are still to come, outermost first. Other elements are skipped
    // whole and empty containers are never pushed, so an end node closes the last entry.
    std::vector<TF_XML_Result*> open;

    int result = ReadReaderNode(reader.get());
    // Leaving the loop early keeps `result` at `kReadNode`, which the final return counts as a
    // failure. That also holds for a stream that stops before the end.
    while (result == kReadNode && !failed && !stream.Stopped()) {
        const int type = xmlTextReaderNodeType(reader.get());
        if (type == XML_READER_TYPE_END_ELEMENT) {
            if (open.empty()) break;
            TF_XML_Result* container = open.back();
            open.pop_back();
            stream.EndContainer(*tree, container);
            result = ReadReaderNode(reader.get());
            continue;
        }
        if (type == XML_READER_TYPE_ENTITY_REFERENCE) {
            entity = AsView(xmlTextReaderConstName(reader.get()));
            break;
        }
        // Text and comments directly inside a container are passed over; of the container itself,
        // the name and attributes are kept.
        if (type != XML_READER_TYPE_ELEMENT) {
            result = ReadReaderNode(reader.get());
            continue;
        }
        const xmlNode* element = xmlTextReaderCurrentNode(reader.get());
        if (!element || !budget.SpendOnAttributes(*element)) {
            failed = true;
            break;
        }
        if (const xmlChar* name = FirstEntityOfAttributes(*element)) {
            entity = AsChars(name);
            break;
        }
        TF_XML_Result* parent = open.empty() ? nullptr : open.back();
        unistring name;
        name.AppendUTF8(AsView(element->name));
        // A container joins the tree before its children are read, so that they can be added under
        // it.
        if (stream.IsContainer(*tree, parent, name.view())) {
            TF_XML_Result* container = tree->AppendChild(name.view(), {}, parent, nullptr, true);
            builder.SetAttributes(element->properties, container);
            if (xmlTextReaderIsEmptyElement(reader.get()) == 1) {
                stream.EndContainer(*tree, container);
            } else {
                open.push_back(container);
            }
            result = ReadReaderNode(reader.get());
            continue;
        }
        // Expanding parses the whole subtree, and an error in it sets `failed` through the
        // callback, hence the second look at the flag. The budget is spent before the builder
        // copies anything.
        const xmlNode* whole = ExpandNode(reader.get());
        if (!whole || failed || !budget.SpendOnElement(*whole)) {
            failed = true;
            break;
        }
        if (const xmlChar* name = EntityBudget::FirstReference(whole->children)) {
            entity = AsChars(name);
            break;
        }
        // Taken before the element is added, so that one which the stream takes can be removed
        // again and the tree does not grow with it.
        const TF_XML_Results::Mark mark = tree->GetMark();
        TF_XML_Result* made = builder.AddNodeAsChild(whole, parent);
        if (made && stream.TakeElement(*tree, made)) tree->DiscardElementSince(mark);
        // The children were built with their element; a plain read would step into them and treat
        // them as elements of their own.
        result = SkipNode(reader.get());
    }
    // The causes go from the most to the least telling: the file, an entity by name, then the bare
    // parse error.
    if (files.Failed()) return files.ParseError();
    if (!entity.empty())
        return ErrorString(Error::kXMLParseFailed, unistring::FromUTF8(EntityBudget::UsesEntityMessage(entity)));
    return result == kReadEnd && !failed && open.empty() ? Error() : Error(Error::kXMLParseFailed);
}

void TF_XML_Libxml_SAX_Parser::ParseReset() {
    // The reader goes before `mPullInput`, whose bytes it may still be reading. What is not
    // cleared here is set again when the next pull parse opens.
    mReader.reset();
    mPushContext.reset();
    mPushFile.reset();
    mPushBytes = {};
    mPullInput = nullptr;
}

}  // namespace Zelto
