/*
 * Turns picture files into glyphs and recognises a picture as a default glyph by its checksum.
 * ProcessGlyph fills mGlyphs and mChecksums side by side, so one index serves both. DefaultGlyphs
 * and IsDefaultGlyph go through LoadDefaultGlyphs before they touch either vector, and neither
 * vector changes once that load is done.
 */
#include "engine/theme/GlyphFileMgr.h"

#include <algorithm>
#include <string>

#include "engine/theme/AlphaNumericSort.h"

namespace Zelto {
namespace {

constexpr std::string_view kGlyphMarker = "\x01";
constexpr std::string_view kGroupStart = "\r\n<g class=\"tf_fill\">";
constexpr std::string_view kGroupEnd = "</g>\r\n";

}  // namespace

GlyphFileMgr& GlyphFileMgr::sharedInstance() {
    static GlyphFileMgr sManager;
    return sManager;
}

void GlyphFileMgr::GetDefaultGlyphsDirectory(Directory& directory) {
    directory = Directory::GetDirectory(DirectoryType::kLocalization).GetParent().GetChild(u"DefaultGlyphs");
}

const std::vector<DBBinaryData>& GlyphFileMgr::DefaultGlyphs() {
    LoadDefaultGlyphs();
    return mGlyphs;
}

void GlyphFileMgr::LoadDefaultGlyphs() {
    std::call_once(mLoaded, [this] {
        Directory folder;
        GetDefaultGlyphsDirectory(folder);
        UniversalPathList files;
        // A folder that cannot be read still completes the call_once, so the list stays empty and
        // no later call tries again.
        if (folder.EnumerateContents(files, ForEachFileFunctor::FilterType::kFiles)) return;
        // The sorted position is the index that IsDefaultGlyph answers. Names that differ only in
        // case keep the order in which the folder listed them.
        std::ranges::stable_sort(files, AlphaNumericSort::alphanum_less);
        for (const UniversalPath& file : files) ProcessGlyph(file);
    });
}

void GlyphFileMgr::ProcessGlyph(const UniversalPath& file) {
    DBBinaryData glyph;
    // A file that fails adds to neither vector, which keeps them in step.
    if (LoadGlyph(glyph, file)) return;
    mChecksums.push_back(glyph.GetCRC());
    mGlyphs.push_back(std::move(glyph));
}

bool GlyphFileMgr::IsDefaultGlyph(const DBBinaryData& picture, std::int32_t& index) {
    LoadDefaultGlyphs();
    const auto match = std::ranges::find(mChecksums, picture.GetCRC());
    if (match == mChecksums.end()) return false;
    index = static_cast<std::int32_t>(match - mChecksums.begin());
    return true;
}

Error GlyphFileMgr::LoadGlyph(DBBinaryData& glyph, const UniversalPath& file) {
    if (!QuadChar::GetTypeFromFileExtension(file.GetExtension()).IsGlyphType()) return Error::kNotAGlyph;
    if (Error error = glyph.LoadImageFromFile(file)) return error;
    InsertCustomSVGGroup(glyph);
    glyph.InsertStream(QuadChar::kType_GLYPH, kGlyphMarker);

    unistring name = file.GetName();
    name.ReplaceAll(u';', u'_');
    glyph.GenerateFNAM({file.GetType(), file.GetDirectoryPart(), name}, UniversalPath::kType_Image);
    return {};
}

bool InsertCustomSVGGroup(DBBinaryData& picture) {
    const BlobProxy bytes = picture.GetData(QuadChar::kType_SVG);
    std::string svg(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const size_t openingEnd = svg.find('>', svg.find("<svg"));
    const size_t closing = svg.rfind("</svg");
    if (openingEnd == svg.npos || closing == svg.npos || closing < openingEnd) return false;
    // The later insertion goes first, because inserting moves everything behind it. In
    // "<svg><path/></svg>" the end goes in at 12, and 5 is still right for the start.
    svg.insert(closing, kGroupEnd);
    svg.insert(openingEnd + 1, kGroupStart);
    return picture.InsertStream(QuadChar::kType_SVG, svg).IsOK();
}

}  // namespace Zelto
