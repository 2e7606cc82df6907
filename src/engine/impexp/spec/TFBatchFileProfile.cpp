/*
 * Keeps the settings of a folder import, carries them to and from a binary stream and XML, and
 * words them for display. Both stored forms put the base profile's part first, then the folder's
 * name and three flags. Reading leaves mLocation as it was, so SetFolderLocation has to supply the
 * path before GetFolderLocation can find the folder.
 */
#include "engine/impexp/spec/TFBatchFileProfile.h"

#include "basekit/io/Directory.h"
#include "basekit/stream/SwapOStream.h"
#include "engine/impexp/spec/ProfileStorage.h"
#include "strings/import.h"

namespace Zelto {

using namespace ProfileStorage;

// `path` is set even when the result is false. An invalid path is not looked up on disk.
bool TFBatchFileProfile::GetFolderLocation(UniversalPath& path) const {
    path = mLocation;
    return path.IsValid() && Directory(path).Exists();
}

void TFBatchFileProfile::SetFolderLocation(const UniversalPath& path) {
    mLocation = path;
    mFolderName = GetFolderDisplayName(path);
}

// A path that ends in a name gives that name. Otherwise the last folder counts: folders "a" and
// "b" give "b", a last "." gives "./", and a last ".." gives the whole directory part, since ".."
// alone would not tell which folder is meant.
unistring TFBatchFileProfile::GetFolderDisplayName(const UniversalPath& path) {
    if (!path.GetName().empty()) return path.GetName();
    const std::vector<unistring> folders = path.GetFolders();
    if (folders.empty()) return {};
    if (folders.back() == u".") return u"./";
    return folders.back() == View(UniversalPath::kParentFolder) ? path.GetDirectoryPart() : folders.back();
}

bool TFBatchFileProfile::Read(SwapIStream& in) {
    // The fields have to come in the order in which Write puts them. When the base part fails, the
    // members here stay as they are.
    return TFTranslationProfile::Read(in) &&
           ReadFields(in, mFolderName, mIncludeEnclosedFolders, mPictureAndMovieImport, mImportByReference);
}

void TFBatchFileProfile::Write(SwapOStream& out) const {
    TFTranslationProfile::Write(out);
    out << mFolderName << mIncludeEnclosedFolders << mPictureAndMovieImport << mImportByReference;
}

bool TFBatchFileProfile::Read(const XMLResults& results, const TF_XML_Result* node, const DBCatalogItemList& items,
                              const ScriptStep& step) {
    TFTranslationProfile::Read(results, node, items, step);
    ReadChildText(results, node, u"FolderName", mFolderName);
    ReadAttribute(results, node, u"IncludeEnclosedFolders", mIncludeEnclosedFolders);
    ReadAttribute(results, node, u"PictureAndMovieImport", mPictureAndMovieImport);
    ReadAttribute(results, node, u"ImportByReference", mImportByReference);
    return true;
}

void TFBatchFileProfile::Write(const XMLResults& results, TF_XML_Result* node) const {
    TFTranslationProfile::Write(results, node);
    results->AppendChild(u"FolderName", mFolderName, node);
    // False is written out as well: a reader keeps its own value when the attribute is missing,
    // and two of these flags start as true.
    const auto writeFlag = [&](View name, bool on) { results->SetAttribute(name, on ? u"True" : u"False", node); };
    writeFlag(u"IncludeEnclosedFolders", mIncludeEnclosedFolders);
    writeFlag(u"PictureAndMovieImport", mPictureAndMovieImport);
    writeFlag(u"ImportByReference", mImportByReference);
}

void TFBatchFileProfile::GetDisplayNamePrompt(unistring& out, DisplayVariant variant) const {
    out = variant == DisplayVariant::kPrint ? Localized(StringId::kFolderNamePrompt) : unistring();
}

void TFBatchFileProfile::GetDisplayName(unistring& out, DisplayVariant variant) const {
    out = IsStepText(variant) ? mFolderName : unistring();
}

void TFBatchFileProfile::GetDisplayNamePromptSecondary(unistring& out, DisplayVariant variant) const {
    out = variant == DisplayVariant::kPrint ? u" " : u"";
}

void TFBatchFileProfile::GetDisplayNameSecondary(unistring& out, DisplayVariant variant) const {
    out.clear();
    if (!IsStepText(variant)) return;
    if (mIncludeEnclosedFolders) out += Localized(StringId::kIncludeEnclosedFolders) + u"; ";
    if (variant == DisplayVariant::kPrint) out += Localized(StringId::kFileTypePrompt);
    out += Localized(mPictureAndMovieImport ? StringId::kPictureAndMovieFiles : StringId::kTextFiles);
    // Import by reference is mentioned for pictures and movies only; for text files the flag is
    // still stored but does not show.
    if (mPictureAndMovieImport && mImportByReference) out += u"; " + Localized(StringId::kImportByReference);
}

}  // namespace Zelto
