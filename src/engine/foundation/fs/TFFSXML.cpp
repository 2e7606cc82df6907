/*
 * Connects libxml2 to streams through read, write and close callbacks. The path variants open a
 * stream and mostly pass it to the stream variants, which give libxml2 a reference that
 * `TFFSxmlIOclose` later drops. What differs between the functions is when that reference is
 * taken, because libxml2 does not treat a failed call the same way everywhere.
 */
#include "engine/foundation/fs/TFFSXML.h"

#include "engine/foundation/fs/IFileStream.h"
#include "engine/foundation/fs/Retained.h"
#include "engine/foundation/xml/libxml/Libxml.h"

using namespace tffs_imp;

namespace {

constexpr const char* kNoURL = "";

// The holder owns the opened stream's first reference. As a temporary it lasts until the end of
// the calling expression, so the stream outlives the call it is passed to.
Retained<IFileStream> Open(IPath* path, const char* mode = "r") { return Adopt(tffs_fopen(path, mode)); }

int CallbackResult(size_t moved, IFileStream* stream) {
    // Moving 0 bytes without an error is the normal end of the data. Bytes that did move are
    // reported even when an error is recorded, so libxml2 gets them first.
    return moved == 0 && stream->GetLastError() != 0 ? -1 : static_cast<int>(moved);
}

}  // namespace

int TFFSxmlIOread(void* context, char* buffer, int length) {
    auto* stream = static_cast<IFileStream*>(context);
    return stream ? CallbackResult(stream->Read(buffer, 1, length), stream) : -1;
}

int TFFSxmlIOwrite(void* context, const char* buffer, int length) {
    auto* stream = static_cast<IFileStream*>(context);
    return stream ? CallbackResult(stream->Write(buffer, 1, length), stream) : 0;
}

int TFFSxmlIOclose(void* context) {
    tffs_release(context);
    return context ? 0 : -1;
}

xmlDocPtr TFFSCreateXMLDocWithStream(IFileStream* stream) {
    if (!stream) return nullptr;
    const Zelto::LibxmlContext context(xmlNewParserCtxt());
    // Must come before the `Retain` below: without a parser context nothing would call the close
    // callback to drop that reference.
    if (!context) return nullptr;
    Zelto::HearErrorsOf(*context);
    return xmlCtxtReadIO(context.get(), TFFSxmlIOread, TFFSxmlIOclose, stream->Retain(), kNoURL, nullptr, 0);
}

xmlDocPtr TFFSCreateXMLDocWithPath(IPath* path) { return TFFSCreateXMLDocWithStream(Open(path).Get()); }

xmlParserCtxtPtr TFFSCreateXMLParserCtxtWithStream(IFileStream* stream, xmlSAXHandlerPtr handler, void* userData,
                                                   xmlCharEncoding encoding) {
    if (!stream) return nullptr;
    // Nothing is parsed yet. The caller runs the parse later, and the reference keeps the stream
    // alive until the context is done with it.
    return xmlCreateIOParserCtxt(handler, userData, TFFSxmlIOread, TFFSxmlIOclose, stream->Retain(), encoding);
}

xmlParserCtxtPtr TFFSCreateXMLParserCtxtWithPath(IPath* path, xmlSAXHandlerPtr handler, void* userData,
                                                 xmlCharEncoding encoding) {
    return TFFSCreateXMLParserCtxtWithStream(Open(path).Get(), handler, userData, encoding);
}

xmlDocPtr TFFSParsePathWithCtxt(IPath* path, xmlParserCtxtPtr context, int options) {
    // `Detach` passes the opening reference straight to libxml2, so no further `Retain` is needed.
    // With a null context no stream is opened, since nobody would close it.
    IFileStream* stream = context ? Open(path).Detach() : nullptr;
    return stream ? xmlCtxtReadIO(context, TFFSxmlIOread, TFFSxmlIOclose, stream, kNoURL, nullptr, options) : nullptr;
}

// libxml2's two buffer constructors do not call the close callback when they fail, so these retain only on success.
xmlParserInputBufferPtr TFFSCreateXMLInputBufferWithStream(IFileStream* stream, xmlCharEncoding encoding) {
    if (!stream) return nullptr;
    xmlParserInputBufferPtr buffer = xmlParserInputBufferCreateIO(TFFSxmlIOread, TFFSxmlIOclose, stream, encoding);
    if (buffer) stream->Retain();
    return buffer;
}

xmlParserInputBufferPtr TFFSCreateXMLInputBufferWithPath(IPath* path, xmlCharEncoding encoding) {
    // The temporary holder keeps the stream alive until the buffer has its own reference. If no
    // buffer is made, the holder's release closes the matter.
    return TFFSCreateXMLInputBufferWithStream(Open(path).Get(), encoding);
}

xmlOutputBufferPtr TFFSCreateXMLOutputBufferWithStream(IFileStream* stream, xmlCharEncodingHandlerPtr encoder) {
    if (!stream) return nullptr;
    // libxml2 collects output in memory, so the last bytes reach the stream only when the caller
    // flushes or closes the buffer.
    xmlOutputBufferPtr buffer = xmlOutputBufferCreateIO(TFFSxmlIOwrite, TFFSxmlIOclose, stream, encoder);
    if (buffer) stream->Retain();
    return buffer;
}

xmlOutputBufferPtr TFFSCreateXMLOutputBufferWithPath(IPath* path, xmlCharEncodingHandlerPtr encoder) {
    return TFFSCreateXMLOutputBufferWithStream(Open(path, "w").Get(), encoder);
}

xmlTextReaderPtr TFFSCreateXMLReaderWithStream(IFileStream* stream) {
    // The reader pulls its input as it advances, so the stream's position moves with it; another
    // user of the same stream would disturb the parse.
    return stream ? xmlReaderForIO(TFFSxmlIOread, TFFSxmlIOclose, stream->Retain(), kNoURL, nullptr, 0) : nullptr;
}

xmlTextReaderPtr TFFSCreateXMLReaderWithPath(IPath* path) { return TFFSCreateXMLReaderWithStream(Open(path).Get()); }

bool TFFSXMLReaderNewPath(IPath* path, xmlTextReaderPtr reader) {
    IFileStream* stream = reader ? Open(path).Detach() : nullptr;
    // libxml2 reports success as 0. The reader now owns the opening reference and drops it through
    // the close callback.
    return stream && xmlReaderNewIO(reader, TFFSxmlIOread, TFFSxmlIOclose, stream, kNoURL, nullptr, 0) == 0;
}
