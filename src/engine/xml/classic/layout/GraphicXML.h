#pragma once

#include "basekit/core/QuadChar.h"
#include "basekit/text/unistring.h"

namespace Zelto {

class DBBinaryData;
class DBFileUser;

/// Stores a pasted button icon in the file's library, where an identical one keeps its count; a new icon is marked as
/// one and counted once more unless it is a default glyph. The icon then carries its key. Failures are not reported.
void SaveButtonIconToFile(DBBinaryData& icon, const DBFileUser& file);

/// The characters of a four-character code that XML can carry: each non-zero byte as the character of that code.
unistring StreamTypeText(QuadChar type);
/// The first four characters of a text, each cut to eight bits; missing ones are zero.
QuadChar StreamTypeFromText(const unistring& text);

}  // namespace Zelto
