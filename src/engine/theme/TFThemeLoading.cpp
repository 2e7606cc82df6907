// Filling a theme from its folder or from CSS text.

#include <algorithm>
#include <limits>

#include "basekit/io/Directory.h"
#include "basekit/io/File.h"
#include "basekit/process/Debug.h"
#include "datacore/store/DBFileError.h"
#include "engine/style/css/CSSParser.h"
#include "engine/style/store/ThemeDef.h"
#include "engine/theme/TFTheme.h"
#include "engine/theme/ThemeManifestModel.h"

namespace Zelto {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

// A built-in theme is replaced as a whole, whereas a custom one keeps its own content and has the
// updates of its base theme merged in.
Error TFTheme::LoadFromDirectory(const UniversalPath& folder, TF_XML& xml, bool localReload) {
    return IsCustom() ? LoadPartials(folder, xml, localReload) : LoadBuiltinTheme(folder, xml, localReload);
}

Error TFTheme::LoadBuiltinTheme(const UniversalPath& folder, TF_XML& xml, bool localReload) {
    ThemeManifestModel manifest;
    // The manifest is read before the first setter, so a failure here leaves the theme as it was.
    if (Error error = manifest.ParseDirectory(&xml, folder, localReload ? unistring() : GetLocale())) return error;
    // A folder that is no theme reads as an empty manifest, which would wipe this one.
    const UniversalPath manifestPath = ThemeManifestModel::MakePath(folder);
    if (manifest.mID.empty() && !File::Exists(manifestPath)) return DBFileError(Error::kFileMissing, manifestPath);

    SetName(manifest.mID);
    SetDisplayName(manifest.mName);
    SetOriginalVersion(manifest.mVersion);
    SetDescription(manifest.mDescription);
    SetLocale(manifest.mLocale);
    SetMetadata(manifest.mMetadata);
    SetGroup(manifest.mGroup);
    SetPlatform(LookupPlatform(manifest.mPlatform));
    SetPreviewPicture(MakePicturePreviewPath(folder, manifest.mPreview));

    std::string css;
    // The error is held back until the styles are set. One missing CSS file therefore does not
    // stop the others from being loaded, but the caller still learns of it and can abort.
    const Error error = LoadCSSFiles(folder, manifest.mCSSFiles, css);
    ThemeDef styles(GetFileUser());
    ParseCSS(css, folder, styles);
    SetStyles(styles);
    return error;
}

Error TFTheme::LoadPartials(const UniversalPath& folder, TF_XML& xml, bool localReload) {
    // Read once before the loop, so a partial that changes the theme's locale does not affect how
    // the later ones of this run are read.
    const unistring locale = localReload ? unistring() : GetLocale();
    const Directory partials = Directory(folder).GetChild(kPartialFolderName);
    // Folders are tried by consecutive number and the first gap ends the search. With base version
    // 3 and folders 4, 5 and 7, the loop applies 4 and 5, finds no 6 and stops. The bound keeps
    // the increment from overflowing.
    for (int version = GetBaseThemeVersion(); version < std::numeric_limits<int>::max();) {
        const Directory update = partials.GetChild(unistring::NumToString(++version));
        if (!update.Exists()) break;
        // The version goes by value, so a different number in the partial's manifest does not move
        // the counter. Partials merged before a failure stay in the open theme until the caller
        // aborts.
        if (Error error = LoadPartial(folder, update, version, xml, locale)) return error;
    }
    return {};
}

// The manifest and the CSS come from the version's folder, but pictures are resolved against the
// theme's main folder. Both are read before the first change, and here a missing CSS file ends the
// load.
Error TFTheme::LoadPartial(const UniversalPath& themeFolder, const UniversalPath& versionFolder, int version,
                           TF_XML& xml, const unistring& locale) {
    ThemeManifestModel manifest;
    if (Error error = manifest.ParseDirectory(&xml, versionFolder, locale)) return error;
    std::string css;
    if (Error error = LoadCSSFiles(versionFolder, manifest.mCSSFiles, css)) return error;
    ThemeDef styles(GetFileUser());
    ParseCSS(css, themeFolder, styles);
    MergeStyles(styles);

    // The folder's number stands in when the manifest gives no version.
    if (manifest.mVersion != ThemeManifestModel::kNoVersion) version = manifest.mVersion;
    SetOriginalVersion(version);
    // The next LoadPartials starts counting from this value, so it must be stored along with the
    // styles or the same partial would be merged again.
    SetBaseThemeVersion(version);
    // From here on a field that the manifest leaves empty keeps the theme's present value.
    if (!manifest.mName.empty()) SetDisplayName(manifest.mName);
    if (!manifest.mGroup.empty()) SetGroup(manifest.mGroup);
    if (!manifest.mDescription.empty()) SetDescription(manifest.mDescription);
    if (!manifest.mLocale.empty()) SetLocale(manifest.mLocale);
    if (!manifest.mMetadata.IsEmpty()) MergeMetaData(manifest.mMetadata, styles);
    if (!manifest.mPlatform.empty()) SetPlatform(LookupPlatform(manifest.mPlatform));
    if (!manifest.mPreview.empty()) SetPreviewPicture(MakePicturePreviewPath(themeFolder, manifest.mPreview));
    return {};
}

void TFTheme::LoadFromCSS(std::string_view css) {
    ThemeDef styles(GetFileUser());
    // Without a folder there is no base for relative picture paths. On a theme that is not open,
    // ParseCSS leaves the styles empty and SetStyles ignores them.
    ParseCSS(css, {}, styles);
    SetStyles(styles);
}

void TFTheme::ParseCSS(std::string_view css, const UniversalPath& baseFolder, ThemeDef& styles) {
    // Parsing stores pictures, which only a commit or an abort settles.
    if (IsOpen()) CSSParser(GetFileUser(), mImageManager, nullptr, baseFolder).PopulateThemeFromCSS(styles, css);
}

Error TFTheme::LoadCSSFiles(const UniversalPath& folder, const std::vector<unistring>& fileNames, std::string& css) {
    Error result;
    for (const unistring& name : fileNames) {
        const UniversalPath path = Directory(folder).MakeUniversalPath(name);
        std::string text;
        if (File::ReadAll(path, text)) {
            Debug::Print(Debug::kDiagnostics) << "TFTheme::LoadCSSFiles - file wasn't open "
                                              << path.GetUserEntryFormat().ToUTF8() << " - kFileMissing";
            // Each failure overwrites the one before, so with two missing files the second is the
            // one returned.
            result = DBFileError(Error::kFileMissing, path);
            continue;
        }
        // The mark belongs only at the start of a text; left in, it would end up in the middle of
        // the joined CSS.
        if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
        std::erase(text, '\n');
        css += text;
    }
    return result;
}

UniversalPath TFTheme::MakePicturePreviewPath(const UniversalPath& folder, const unistring& relativePath) {
    const std::vector<unistring> parts = relativePath.Tokenize(u"/\\");
    // A theme from elsewhere must not copy other pictures of this machine into the file.
    if (std::ranges::count(parts, unistring(UniversalPath::kParentFolder)) > 0) return {};
    UniversalPath path = folder;
    // Every part but the last is a folder: "images\small/a.png" gives images, then small, then the
    // name a.png. Writing i + 1 avoids the wrap-around of size() - 1 when there are no parts, in
    // which case the folder itself is returned.
    for (size_t i = 0; i + 1 < parts.size(); ++i) path.SetToChild(parts[i]);
    if (!parts.empty()) path.SetName(parts.back());
    return path;
}

}  // namespace Zelto
