#pragma once

#include "basekit/io/UniversalPath.h"
#include "engine/impexp/spec/TFTranslationProfile.h"

namespace Zelto {

/// An import of the files in a folder. Its reader is the application's.
class TFBatchFileProfile : public TFTranslationProfile {
public:
    TFBatchFileProfile() : TFTranslationProfile(TFTranslationData::FTBatchFile) {}

    const unistring& GetFolderName() const { return mFolderName; }
    void SetFolderName(const unistring& name) { mFolderName = name; }
    bool IsIncludeEnclosedFolders() const { return mIncludeEnclosedFolders; }
    void SetIncludeEnclosedFolders(bool include) { mIncludeEnclosedFolders = include; }
    /// Otherwise text files are imported.
    bool IsPictureAndMovieImport() const { return mPictureAndMovieImport; }
    void SetPictureAndMovieImport(bool media) { mPictureAndMovieImport = media; }
    bool IsImportByReference() const { return mImportByReference; }
    void SetImportByReference(bool byReference) { mImportByReference = byReference; }

    /// Tells whether the folder exists. The location is not stored.
    bool GetFolderLocation(UniversalPath& path) const;
    /// Also sets the folder's name.
    void SetFolderLocation(const UniversalPath& path);
    /// The name under which a folder is shown, also one that is given as "." or "..".
    static unistring GetFolderDisplayName(const UniversalPath& path);

    using TFTranslationProfile::Read;
    using TFTranslationProfile::Write;
    bool Read(SwapIStream& in) override;
    void Write(SwapOStream& out) const override;
    bool Read(const XMLResults& results, const TF_XML_Result* node, const DBCatalogItemList& items,
              const ScriptStep& step) override;
    void Write(const XMLResults& results, TF_XML_Result* node) const override;

    void GetDisplayNamePrompt(unistring& out, DisplayVariant variant) const override;
    void GetDisplayName(unistring& out, DisplayVariant variant) const override;
    void GetDisplayNamePromptSecondary(unistring& out, DisplayVariant variant) const override;
    void GetDisplayNameSecondary(unistring& out, DisplayVariant variant) const override;

private:
    unistring mFolderName;
    bool mIncludeEnclosedFolders = false;
    bool mPictureAndMovieImport = true;
    bool mImportByReference = true;
    UniversalPath mLocation;
};

}  // namespace Zelto
