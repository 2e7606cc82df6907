#include "engine/foundation/xml/TF_XSL.h"

#include <libexslt/exslt.h>
#include <libxslt/documents.h>
#include <libxslt/transform.h>
#include <libxslt/xsltutils.h>

#include <cstdio>

#include "engine/foundation/xml/libxml/EntityBudget.h"
#include "engine/foundation/xml/libxml/ExternalEntityBlock.h"
#include "engine/foundation/xml/libxml/Libxml.h"

namespace Zelto {

namespace {

using Stylesheet = LibxmlPtr<xsltStylesheet, xsltFreeStylesheet>;
using TransformContext = LibxmlPtr<xsltTransformContext, xsltFreeTransformContext>;

/// Routes libxslt's two process-wide hooks through one transform for as long as it runs, and then gives back those
/// that were set before, an application's own among them.
class TransformHooks {
public:
    explicit TransformHooks(TF_XSL& transform)
        : mOuterMessages(xsltGenericError), mOuterMessagesContext(xsltGenericErrorContext) {
        sLoadDocument = xsltDocDefaultLoader;
        xsltSetLoaderFunc(LoadWithoutEntities);
        xsltSetGenericErrorFunc(&transform, TF_XSL::errorHandlerFunc);
    }
    TransformHooks(const TransformHooks&) = delete;
    TransformHooks& operator=(const TransformHooks&) = delete;
    ~TransformHooks() {
        xsltSetGenericErrorFunc(mOuterMessagesContext, mOuterMessages);
        xsltSetLoaderFunc(sLoadDocument);
    }

private:
    // Stylesheets, their imports and the targets of document() all come through here.
    static xmlDoc* LoadWithoutEntities(const xmlChar* uri, xmlDict* names, int options, void* context,
                                       xsltLoadType type) {
        const ExternalEntityBlock block(ExternalEntityBlock::Allow::kTheDocument);
        return sLoadDocument(uri, names, options, context, type);
    }

    static inline xsltDocLoaderFunc sLoadDocument = nullptr;
    const xmlGenericErrorFunc mOuterMessages;
    void* const mOuterMessagesContext;
};

unistring LastLibxmlMessage() {
    const xmlError* error = xmlGetLastError();
    return error && error->message ? unistring::FromUTF8(error->message) : unistring();
}

// The file is opened here because libxslt would take its path for a URI and undo what looks like escapes.
bool Save(xmlDoc& result, xsltStylesheet& stylesheet, const unistring& path) {
    FILE* file = std::fopen(path.ToUTF8().c_str(), "wb");
    if (!file) return false;
    const bool written = xsltSaveResultToFile(file, &result, &stylesheet) >= 0 && !std::ferror(file);
    return std::fclose(file) == 0 && written;
}

}  // namespace

bool TF_XSL::transform(const unistring& xmlPath, const unistring& xslPath, const unistring& outputPath) {
    const MutexHolder oneAtATime(mLock);
    const QuietLibxml quiet;
    const ExternalEntityBlock block(ExternalEntityBlock::Allow::kTheDocument);

    xmlResetLastError();
    const LibxmlDocument document(xmlReadFile(xmlPath.ToUTF8().c_str(), nullptr, 0));
    if (!document) {
        errorText = LastLibxmlMessage();
        return false;
    }
    if (!EntityBudget().Spend(*document)) {
        errorText = unistring::FromUTF8(EntityBudget::kExhaustedMessage);
        return false;
    }

    exsltRegisterAll();
    const TransformHooks hooks(*this);
    xmlResetLastError();
    const Stylesheet stylesheet(xsltParseStylesheetFile(BAD_CAST xslPath.ToUTF8().c_str()));
    if (!stylesheet) {
        if (xmlGetLastError()) errorText += u'\r' + LastLibxmlMessage();
        return false;
    }

    const TransformContext context(xsltNewTransformContext(stylesheet.get(), document.get()));
    if (!context) return false;
    errorText.clear();
    xsltSetTransformErrorFunc(context.get(), this, errorHandlerFunc);
    const LibxmlDocument result(
        xsltApplyStylesheetUser(stylesheet.get(), document.get(), nullptr, nullptr, nullptr, context.get()));
    return result && Save(*result, *stylesheet, outputPath);
}

bool TF_XSL::initXSL() {
    const MutexHolder lock(mLock);
    ++initCount;
    return true;
}

bool TF_XSL::terminateXSL() {
    const MutexHolder lock(mLock);
    --initCount;
    return true;
}

void TF_XSL::errorHandlerFunc(void* context, const char* format, ...) {
    if (!context) return;
    va_list arguments;
    va_start(arguments, format);
    static_cast<TF_XSL*>(context)->errorText.AppendUTF8(FormatLibxmlMessage(format, arguments));
    va_end(arguments);
}

}  // namespace Zelto
