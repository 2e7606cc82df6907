#pragma once

namespace Zelto {

class DBBinaryData;
class DBFileUser;

/// Stores a pasted button icon in the file's library, where an identical one keeps its count; a new icon is marked as
/// one and counted once more unless it is a default glyph. The icon then carries its key. Failures are not reported.
void SaveButtonIconToFile(DBBinaryData& icon, const DBFileUser& file);

}  // namespace Zelto
