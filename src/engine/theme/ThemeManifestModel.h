#pragma once

#include <cstdint>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/core/RefCountedObj.h"
#include "basekit/io/UniversalPath.h"
#include "engine/theme/ThemeMetadata.h"

namespace Zelto {

class TF_XML;
class TF_XML_Parser;
class TF_XML_Results;
class TFTheme;

/// What a theme folder says about its theme: "manifest.xml", overlaid by the manifest of one language.
class ThemeManifestModel {
public:
    using Parser = RefCountedObjPtr<TF_XML_Parser>;

    static constexpr std::int32_t kNoVersion = -1;

    ThemeManifestModel() = default;
    /// Takes the id, the display name and the group.
    explicit ThemeManifestModel(const TFTheme& theme);

    void Reset() { *this = {}; }

    /// The folder's manifest for a locale suffix or, without one, its main manifest.
    static UniversalPath MakePath(const UniversalPath& folder, const unistring& locale = {});

    // A file that is missing is no error, and one that is malformed adds nothing. A null `xml` is kUnknown.

    /// Starts afresh. An empty `locale` stands for the application's.
    Error ParseDirectory(const Parser& parser, const UniversalPath& folder, const unistring& locale);
    Error ParseDirectory(TF_XML* xml, const UniversalPath& folder, const unistring& locale);
    /// These read over what the model holds.
    Error ParseFile(const Parser& parser, const UniversalPath& file);
    Error ParseFile(TF_XML* xml, const UniversalPath& file);
    Error ParseXML(const TF_XML_Results& tree);

    /// What `other` says differently, apart from its description and locale.
    ThemeManifestModel Diff(const ThemeManifestModel& other) const;
    Error Write(const TF_XML& xml, const UniversalPath& file) const;

    bool operator==(const ThemeManifestModel&) const = default;

    /// Whether a folder was read without an error, or the model was made from a theme.
    bool mValid = false;
    unistring mID;
    unistring mName;
    unistring mGroup;
    unistring mFirstGroup;  ///< The group before any translation replaced it.
    std::int32_t mVersion = kNoVersion;
    unistring mDescription;
    unistring mLocale;  ///< The suffix that the folder was read with.
    unistring mPreview;
    std::vector<unistring> mCSSFiles;
    ThemeMetadata mMetadata;
    unistring mPlatform;
};

/// The suffix of the manifests in the application's language; empty for a language that has none.
unistring GetLocaleSuffix();

}  // namespace Zelto
