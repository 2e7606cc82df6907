#pragma once

// The text and byte forms of a list of paths. Every reader replaces the list it is given.

#include "basekit/io/UniversalPath.h"

namespace Zelto {

class ByteBuffer;
class SwapIStream;
class SwapOStream;

/// Joins the user-entry forms.
void UniversalPathListToUnistring(const UniversalPathList& list, unistring& text, char16_t separator);
/// Splits at the separator; empty pieces are dropped.
void UnistringToUniversalPathList(const unistring& text, UniversalPathList& list, char16_t separator);
/// Splits what a user typed at line breaks of any kind, and drops the blanks around each path.
void TextToUniversalPathList(const unistring& text, UniversalPathList& list);

/// The form of a container's file-name stream. Replaces the buffer's bytes.
Error UniversalPathListToByteBuffer(const UniversalPathList& list, ByteBuffer& buffer);
Error ByteBufferToUniversalPathList(const ByteBuffer& buffer, UniversalPathList& list);

/// The same form inside a stream; a cut or damaged list fails the stream.
void UniversalPathListToStream(const UniversalPathList& list, SwapOStream& stream);
void StreamToUniversalPathList(SwapIStream& stream, UniversalPathList& list);

}  // namespace Zelto
