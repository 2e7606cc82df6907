#include "engine/foundation/xml/libxml/TF_XML_Libxml_DOM_Parser.h"

#include "engine/foundation/xml/libxml/ExternalEntityBlock.h"

#include <libxml/SAX2.h>

#include "basekit/core/ErrorString.h"
#include "engine/foundation/fs/TFFSXML.h"
#include "engine/foundation/xml/libxml/EntityBudget.h"
#include "engine/foundation/xml/libxml/LibxmlFile.h"
#include "engine/foundation/xml/libxml/TF_XML_Libxml_Results_Builder.h"
#include "engine/foundation/xml/libxml/TF_XML_Libxml_Results_Stream.h"

namespace Zelto {

namespace {

/// Files and buffers are read again when their tree must be built from a whole document; validation needs one.
bool CanStream(const TF_XML_Libxml_InputSource& source, int options) {
    using Kind = TF_XML_Libxml_InputSource::Kind;
    return (source.GetKind() == Kind::kFile || source.GetKind() == Kind::kBuffer) && !(options & XML_PARSE_DTDVALID);
}

/// For as long as it lives, the handlers that build libxml2's document ask the check whether the parse goes on, after
/// each element, end tag and text, and halt it when it says stop. Without a task the handlers stay as they are.
class CheckedHandlers {
public:
    CheckedHandlers(xmlParserCtxt& context, TaskCheck& check) : mContext(context), mHandlers(*context.sax) {
        if (!check.HasTask()) return;
        // The handlers are given the context itself (userData), and the check goes where the context keeps its user's
        // data.
        context._private = &check;
        xmlSAXHandler& table = *context.sax;
        table.startElementNs = [](void* userData, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                                  int namespaceCount, const xmlChar** namespaces, int attributeCount,
                                  int defaultedCount, const xmlChar** attributes) {
            xmlSAX2StartElementNs(userData, localName, prefix, uri, namespaceCount, namespaces, attributeCount,
                                  defaultedCount, attributes);
            Check(userData);
        };
        table.endElementNs = [](void* userData, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri) {
            xmlSAX2EndElementNs(userData, localName, prefix, uri);
            Check(userData);
        };
        // libxml2 tells blanks from text only when the two handlers differ.
        const bool blanksAreText = table.ignorableWhitespace == table.characters;
        table.characters = [](void* userData, const xmlChar* text, int length) {
            xmlSAX2Characters(userData, text, length);
            Check(userData);
        };
        if (blanksAreText) table.ignorableWhitespace = table.characters;
        table.cdataBlock = [](void* userData, const xmlChar* text, int length) {
            xmlSAX2CDataBlock(userData, text, length);
            Check(userData);
        };
    }
    CheckedHandlers(const CheckedHandlers&) = delete;
    CheckedHandlers& operator=(const CheckedHandlers&) = delete;
    ~CheckedHandlers() {
        *mContext.sax = mHandlers;
        mContext._private = nullptr;
    }

private:
    static void Check(void* userData) {
        auto& context = *static_cast<xmlParserCtxt*>(userData);
        if (auto* check = static_cast<TaskCheck*>(context._private); check && !check->HasStopped() && check->Stopped())
            HaltAsStopped(context);
    }

    xmlParserCtxt& mContext;
    const xmlSAXHandler mHandlers;
};

}  // namespace

Error TF_XML_Libxml_DOM_Parser::Initialize(const RefCountedObjPtr<TF_XML_Settings>& settings) {
    if (!mContext && !mInitialised) mContext.reset(xmlNewParserCtxt());
    if (!mContext || !settings) return Error::kUnknown;
    ApplySettings(*settings, settings->HasOption(TF_XML_Settings::kValidateDTD));
    return {};
}

LibxmlDocument TF_XML_Libxml_DOM_Parser::ReadDocument(const Source& source, TaskCheck& check, int32_t& nativeCode,
                                                      std::string& reason) {
    const QuietLibxml quiet;
    // A tree of elements only is not given the comments and instructions that it would drop, which would otherwise
    // take memory for each one until the whole document is read.
    mContext->sax->comment = mKeepElementsOnly ? nullptr : xmlSAX2Comment;
    mContext->sax->processingInstruction = mKeepElementsOnly ? nullptr : xmlSAX2ProcessingInstruction;
    const CheckedHandlers checked(*mContext, check);
    LibxmlDocument document;
    if (source.GetKind() == Source::Kind::kFileSystemPath) {
        const ExternalEntityBlock block(ExternalEntityBlock::Allow::kNothing);
        HearErrorsOf(*mContext);
        document.reset(TFFSParsePathWithCtxt(source.GetFileSystemPath(), mContext.get(), 0));
    } else {
        document = source.Read(*mContext, mLibxmlOptions);
        // Out of memory, or at a text beyond its limit, libxml2 may stop and hand back what it has so far.
        if (document && (!mContext->valid || mContext->errNo == XML_ERR_NO_MEMORY)) {
            nativeCode = mContext->errNo;
            return nullptr;
        }
    }
    if (document && !EntityBudget().Spend(*document)) {
        nativeCode = XML_ERR_ENTITY_LOOP;
        return nullptr;
    }
    if (const xmlChar* entity = document ? EntityBudget::FirstReference(document->children) : nullptr) {
        nativeCode = XML_ERR_UNDECLARED_ENTITY;
        reason = EntityBudget::UsesEntityMessage(AsView(entity));
        return nullptr;
    }
    return document;
}

Error TF_XML_Libxml_DOM_Parser::GetResults(const Input& input, const RefCountedObjPtr<TF_XML_Results>& results,
                                           const RefCountedObjPtr<TF_XML_Errors>& errors) {
    if (!IsValid()) return Error::kCommandInvalid;
    const Source* source = SourceOf(input);
    if (!source) return Error::kEmptyResult;

    const LibxmlFile::Watch files;
    const TF_XML_Results::Mark mark = results ? results->GetMark() : TF_XML_Results::Mark{};
    int32_t nativeCode = 0;
    // The first error that libxml2 reports says what is wrong with the document, and where.
    LibxmlProblem problem;
    const QuietLibxml quiet(&problem);
    std::string reason;
    const Error error = Build(*source, results, nativeCode, reason);
    // libxml2 reads a file that fails as one that ends, and may find the document whole before that.
    if (error == Error::kUserCanceled || (!error && !files.Failed())) return error;
    if (results) results->DiscardSince(mark);
    if (!files.Failed() && reason.empty() && problem.IsSet()) {
        if (errors) errors->AddError(problem.AsParseError(nativeCode));
        return ErrorString(Error::kXMLParseFailed, problem.Describe());
    }
    if (files.Failed()) reason = files.GetFailure();
    const Error failed = files.Failed() ? files.ParseError() : LibxmlFile::Watch::ParseError(reason);
    if (errors) {
        errors->AddError({.nativeCode = nativeCode, .text = unistring::FromUTF8(reason), .error = failed.GetCode()});
    }
    return failed;
}

Error TF_XML_Libxml_DOM_Parser::Build(const Source& source, const RefCountedObjPtr<TF_XML_Results>& results,
                                      int32_t& nativeCode, std::string& reason) {
    if (results && CanStream(source, mLibxmlOptions)) {
        const QuietLibxml quiet;
        using Outcome = TF_XML_Libxml_Results_Stream::Outcome;
        TF_XML_Libxml_Results_Stream stream(*results, mKeepElementsOnly, mLinkTopLevelNodes, mTask);
        switch (stream.Read(source, *mContext, mLibxmlOptions, nativeCode)) {
            case Outcome::kBuilt: return {};
            case Outcome::kFailed: return Error::kXMLParseFailed;
            case Outcome::kStopped: return Error::kUserCanceled;
            case Outcome::kNeedsTree: break;
        }
    }
    TaskCheck check(mTask);
    const LibxmlDocument document = ReadDocument(source, check, nativeCode, reason);
    if (check.HasStopped()) return Error::kUserCanceled;
    if (!document) return Error::kXMLParseFailed;
    if (results) {
        const TF_XML_Results::Mark mark = results->GetMark();
        TF_XML_Libxml_Results_Builder builder(results, mKeepElementsOnly, &check);
        builder.AddNodes(xmlDocGetRootElement(document.get()), mLinkTopLevelNodes);
        if (check.HasStopped()) {
            results->DiscardSince(mark);
            return Error::kUserCanceled;
        }
    }
    return {};
}

}  // namespace Zelto
