/* Lets libxml2 read and write through the virtual file system.
 *
 * libxml2 gets a reference of its own to each stream and drops it when it is done. The results belong to the caller,
 * who frees them with libxml2's functions. A null path or stream gives null, and so does a path that cannot be opened,
 * whose last error then says why. */
#pragma once

#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include "engine/foundation/fs/tffs.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The callbacks; their context is a stream. When no byte moves and the stream has a last error they give -1. */
int TFFSxmlIOread(void* context, char* buffer, int length);
int TFFSxmlIOwrite(void* context, const char* buffer, int length);
int TFFSxmlIOclose(void* context);

xmlDocPtr TFFSCreateXMLDocWithStream(TFFS_PRIVATE_STRM* stream);
xmlDocPtr TFFSCreateXMLDocWithPath(TFFS_PRIVATE_PATH* path);

xmlParserCtxtPtr TFFSCreateXMLParserCtxtWithStream(TFFS_PRIVATE_STRM* stream, xmlSAXHandlerPtr handler, void* userData,
                                                   xmlCharEncoding encoding);
xmlParserCtxtPtr TFFSCreateXMLParserCtxtWithPath(TFFS_PRIVATE_PATH* path, xmlSAXHandlerPtr handler, void* userData,
                                                 xmlCharEncoding encoding);
xmlDocPtr TFFSParsePathWithCtxt(TFFS_PRIVATE_PATH* path, xmlParserCtxtPtr context, int options);

xmlParserInputBufferPtr TFFSCreateXMLInputBufferWithStream(TFFS_PRIVATE_STRM* stream, xmlCharEncoding encoding);
xmlParserInputBufferPtr TFFSCreateXMLInputBufferWithPath(TFFS_PRIVATE_PATH* path, xmlCharEncoding encoding);

xmlOutputBufferPtr TFFSCreateXMLOutputBufferWithStream(TFFS_PRIVATE_STRM* stream, xmlCharEncodingHandlerPtr encoder);
/* Replaces the file's content. */
xmlOutputBufferPtr TFFSCreateXMLOutputBufferWithPath(TFFS_PRIVATE_PATH* path, xmlCharEncodingHandlerPtr encoder);

xmlTextReaderPtr TFFSCreateXMLReaderWithStream(TFFS_PRIVATE_STRM* stream);
xmlTextReaderPtr TFFSCreateXMLReaderWithPath(TFFS_PRIVATE_PATH* path);
/* Points an existing reader at the path. */
bool TFFSXMLReaderNewPath(TFFS_PRIVATE_PATH* path, xmlTextReaderPtr reader);

#ifdef __cplusplus
}
#endif
