#include "engine/foundation/xml/libxml/TF_XML_Libxml_DOM_Parser.h"

#include <libxml/SAX2.h>

#include "engine/foundation/fs/TFFSXML.h"
#include "engine/foundation/xml/libxml/EntityBudget.h"
#include "engine/foundation/xml/libxml/TF_XML_Libxml_Results_Builder.h"
#include "engine/foundation/xml/libxml/TF_XML_Libxml_Results_Stream.h"

namespace Zelto {

namespace {

/// Files and buffers are read again when their tree must be built from a whole document; validation needs one.
bool CanStream(const TF_XML_Libxml_InputSource& source, int options) {
    using Kind = TF_XML_Libxml_InputSource::Kind;
    return (source.GetKind() == Kind::kFile || source.GetKind() == Kind::kBuffer) && !(options & XML_PARSE_DTDVALID);
}

}  // namespace

Error TF_XML_Libxml_DOM_Parser::Initialize(const RefCountedObjPtr<TF_XML_Settings>& settings) {
    if (!mContext && !mInitialised) mContext.reset(xmlNewParserCtxt());
    if (!mContext || !settings) return Error::kUnknown;
    ApplySettings(*settings, settings->HasOption(TF_XML_Settings::kValidateDTD));
    return {};
}

LibxmlDocument TF_XML_Libxml_DOM_Parser::ReadDocument(const Source& source, int32_t& nativeCode) {
    const QuietLibxml quiet;
    // A tree of elements only is not given the comments and instructions that it would drop, which would otherwise
    // take memory for each one until the whole document is read.
    mContext->sax->comment = mKeepElementsOnly ? nullptr : xmlSAX2Comment;
    mContext->sax->processingInstruction = mKeepElementsOnly ? nullptr : xmlSAX2ProcessingInstruction;
    LibxmlDocument document;
    if (source.GetKind() == Source::Kind::kFileSystemPath) {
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
    return document;
}

Error TF_XML_Libxml_DOM_Parser::GetResults(const Input& input, const RefCountedObjPtr<TF_XML_Results>& results,
                                           const RefCountedObjPtr<TF_XML_Errors>& errors) {
    if (!IsValid()) return Error::kCommandInvalid;
    const Source* source = SourceOf(input);
    if (!source) return Error::kEmptyResult;

    int32_t nativeCode = 0;
    const auto failed = [&] {
        if (errors) errors->AddError({.nativeCode = nativeCode, .error = Error::kXMLParseFailed});
        return Error::kXMLParseFailed;
    };
    if (results && CanStream(*source, mLibxmlOptions)) {
        const QuietLibxml quiet;
        using Outcome = TF_XML_Libxml_Results_Stream::Outcome;
        TF_XML_Libxml_Results_Stream stream(*results, mKeepElementsOnly, mLinkTopLevelNodes);
        switch (stream.Read(*source, *mContext, mLibxmlOptions, nativeCode)) {
            case Outcome::kBuilt: return {};
            case Outcome::kFailed: return failed();
            case Outcome::kNeedsTree: break;
        }
    }
    const LibxmlDocument document = ReadDocument(*source, nativeCode);
    if (!document) return failed();
    if (results) {
        TF_XML_Libxml_Results_Builder builder(results, mKeepElementsOnly);
        builder.AddNodes(xmlDocGetRootElement(document.get()), mLinkTopLevelNodes);
    }
    return {};
}

}  // namespace Zelto
