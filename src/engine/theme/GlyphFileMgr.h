#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "basekit/crypto/CRCContext.h"
#include "basekit/io/Directory.h"
#include "datacore/library/DBBinaryData.h"

namespace Zelto {

/// The button icons that come with the application. Their folder is read once, on first use. Thread-safe.
///
/// Files recognise these glyphs by their checksums, so a glyph that has been released never changes.
class GlyphFileMgr {
public:
    static GlyphFileMgr& sharedInstance();
    static void GetDefaultGlyphsDirectory(Directory& directory);

    /// In the natural order of their file names; empty when the folder cannot be read.
    const std::vector<DBBinaryData>& DefaultGlyphs();
    void LoadDefaultGlyphs();
    /// Sets `index` only when the answer is true.
    bool IsDefaultGlyph(const DBBinaryData& picture, std::int32_t& index);

    /// Loads a picture file and marks it as a glyph. kNotAGlyph for a file whose type cannot be one.
    static Error LoadGlyph(DBBinaryData& glyph, const UniversalPath& file);

private:
    void ProcessGlyph(const UniversalPath& file);

    std::once_flag mLoaded;
    std::vector<DBBinaryData> mGlyphs;
    std::vector<CRC> mChecksums;  ///< One for each glyph.
};

/// Wraps the content of an SVG picture in a group of the class "tf_fill", which takes an icon's colour. False, changing
/// nothing, for any other picture.
bool InsertCustomSVGGroup(DBBinaryData& picture);

}  // namespace Zelto
