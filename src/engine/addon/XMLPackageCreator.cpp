/*
 * Builds a package folder from a database file and, for an add-on, archives it. The kind picks a
 * creator object, which settles the folder, opens a session on the template director, writes the
 * template document and the main language's texts, and adds information files and optional
 * placeholders before closing the session. The folder travels back through the caller's `path`,
 * where the archive step finds it. Record copies may still be running when archiving begins, so
 * the creator must outlive that step and `EndCopies` must follow it.
 */
#include "engine/addon/XMLPackageCreator.h"

#include "basekit/core/QuadChar.h"
#include "basekit/crypto/UUniqueID.h"
#include "basekit/io/Directory.h"
#include "basekit/io/File.h"
#include "basekit/text/DotStringsManager.h"
#include "basekit/thread/Task.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/security/DBAuthFileCatalog.h"
#include "engine/addon/IXMLTemplateMetadata.h"
#include "engine/addon/TempAddonStorage.h"
#include "engine/session/TFFileUser.h"
#include "engine/template/DynamicTemplateXML_Director.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"

namespace Zelto {

namespace {

using Component = DynamicTemplateXML_DirectorInterface::Component;

using P = IXMLPackageCreator;

constexpr std::u16string_view kIconProperty = u"icon";
constexpr std::u16string_view kPreviewProperty = u"preview";

struct ImagePlaceholder {
    std::u16string_view file;
    std::u16string_view property;
    CoordSize size;
};
// The two icon entries share one property, so the icon is fetched once for each of them and scaled
// separately to 192 and 288 pixels.
const ImagePlaceholder kImagePlaceholders[] = {
    {P::s_preview_png_Filename, kPreviewProperty, {600, 400}},
    {P::s_icon_png_Filename, kIconProperty, {192, 192}},
    {P::s_icon2x_png_Filename, kIconProperty, {288, 288}},
};

/// Templates and add-ons carry neither records nor the security catalogs.
constexpr DynamicTemplateXML_DirectorInterface::DatabaseComponentFlags kPackageComponents =
    Component::kAllButRecordsAndSecurity;

unistring MainLanguage() { return unistring(IXMLPackageCreator::kXMLPC_language_codes_for_filenames.front()); }

template <class Visit>
void ForEachFurtherLanguage(Visit&& visit) {
    // Starts at 1 because entry 0 is the main language, whose files are the source of the copies.
    // The first empty code ends the list: with the codes en, de, fr and then an empty one, only de
    // and fr are visited.
    for (size_t i = 1; i < IXMLPackageCreator::kXMLPC_language_codes_for_filenames.size(); ++i) {
        const std::u16string_view code = IXMLPackageCreator::kXMLPC_language_codes_for_filenames[i];
        if (code.empty()) break;
        visit(unistring(code));
    }
}

}  // namespace

// Runs the whole job for one package. An unknown kind is refused before the file or the path is
// touched. On success `path` names the package folder, not the archive made from it.
Error IXMLPackageCreator::CreatePackage(uint64_t kind, TFFileUser& file, UniversalPath& path, bool createPlaceholders,
                                        bool uuidFlag) const {
    std::unique_ptr<XMLPackageCreator_Base> creator;
    if (kind == kAddonPackage) {
        creator = std::make_unique<XMLPackageCreator_Addon>(mDirector, createPlaceholders, uuidFlag);
    } else if (kind == kDynamicTemplatePackage) {
        creator = std::make_unique<XMLPackageCreator_DynamicTemplate>(mDirector, createPlaceholders, uuidFlag);
    } else {
        return Error::kCommandUnknown;
    }
    // The inner creator is a new object that knows neither the metadata source nor the task of
    // this one. Both must be handed over before it runs, since it reads property values and checks
    // for cancellation along the way.
    creator->SetMetadataSource(mMetadata);
    creator->SetTask(mTask);
    if (Error error = creator->CreatePackage(file, path)) return error;
    // A dynamic template never begins record copies, so this returns at once without an error.
    if (kind != kAddonPackage) return creator->EndCopies(mTask, false);
    const Error archived =
        CompressFolderAsPackage(path, QuadChar::kType_TFAOP.GetFileExtension(), mTask, &creator->GetSameFiles());
    // A copy that failed fails the package with its own error, as if the archive had never been begun.
    if (Error copied = creator->EndCopies(mTask, static_cast<bool>(archived));
        copied && copied != Error::kUserCanceled) {
        return copied;
    }
    return archived;
}

// Ends the background copies and gives up their owner. Without copies, or on a second call, it
// does nothing and reports no error.
Error XMLPackageCreator_Base::EndCopies(Task* task, bool stop) {
    if (!mCopies) return {};
    if (stop) mCopies->Stop();
    const Error error = mCopies->WaitForAll(task);
    // `mSameFiles` only borrows the copies, so its pointer is cleared before the object that it
    // points to is destroyed.
    mSameFiles.copies = nullptr;
    mCopies.reset();
    return error;
}

XMLPackageCreator_Base::XMLPackageCreator_Base(DynamicTemplateXML_DirectorInterface* director, bool placeholders,
                                               bool uuidFlag)
    : IXMLPackageCreator(director),
      mPlaceholders(placeholders),
      mUUIDFlag(uuidFlag),
      mAddonStorage(TempAddonStorage::getInstance()) {}

// Null when there is no director or when it is another implementation of the interface. Callers
// test for this before they use the functions that only the concrete class has.
DynamicTemplateXML_Director* XMLPackageCreator_Base::ConcreteDirector() const {
    return dynamic_cast<DynamicTemplateXML_Director*>(mDirector);
}

// Runs the steps in a fixed order: the folder and package name first, then the director's session,
// then the template document, then the remaining content. After the session is opened there is no
// early return, so `CleanupTemplateDirector` closes it on failure and cancellation too.
Error XMLPackageCreator_Base::CreatePackage(TFFileUser& file, UniversalPath& path) {
    if (!ConcreteDirector()) return Error::kCommandUnavailable;
    // Whatever goes wrong in the preparation, including a folder that cannot be created, reaches
    // the caller as this one code.
    if (PrepFileAndPath(file, path)) return Error::kCommandUnavailable;
    // Borrowed for the length of this call only. The steps below reach the file through this
    // member, and it is cleared again before returning so that no pointer to the caller's object
    // stays behind.
    mFile = &file;
    PrepTemplateDirector();
    Error error = CreatePackage_TemplateXML(path);
    // A stopped task cuts the template document short, so the package goes no further.
    if (!error && mTask && mTask->IsAborted()) error = Error::kUserCanceled;
    if (!error) error = CreatePackage_INTERNAL(path);
    if (!error && mTask && mTask->IsAborted()) error = Error::kUserCanceled;
    CleanupTemplateDirector();
    mFile = nullptr;
    return error;
}

// Settles the package name and folder, and turns `path` from the parent location into the package
// folder itself. An empty `path` means the user's own location for this kind of package. The
// file's UUIDs are updated first, so a failure there leaves `path` as it was.
Error XMLPackageCreator_Base::PrepFileAndPath(TFFileUser& file, UniversalPath& path) {
    mPackageName.clear();
    mFileUUID.clear();
    DynamicTemplateXML_Director* director = ConcreteDirector();
    if (!director) return Error::kCommandUnavailable;
    uint64_t count = 0;
    if (!director->UpdateUUIDsInFileUser(file, mUUIDFlag, count)) return Error::kCommandUnavailable;
    if (path.IsEmpty()) path = GetUserContentDirectory();

    mPackageName = mAddonStorage->getFileSystemName();
    // The title typed by the user wins. The file's base name steps in when there is no title or
    // when nothing of it is left after filtering.
    if (mPackageName.empty()) mPackageName = file.GetPath().GetBasename();
    mPackageName.CleanupString(unistring::Cleanup::kLabel);
    unistring folderName = mPackageName;
    // Only the copy used for the folder is changed. `mPackageName` keeps its own form, because it
    // later serves as the default title in the localized information files.
    folderName.ReplaceAll(s_SpaceStr, s_UnderlineStr);
    const Directory folder = Directory(path).GetChild(folderName);
    path = folder;
    return folder.CreateIfNotExists(true);
}

// Needs the file and the package name that the earlier steps set, and an open director session. It
// writes the template document first, then the main language's texts if the director has a strings
// manager.
Error XMLPackageCreator_Base::CreatePackage_TemplateXML(const UniversalPath& folder) {
    DynamicTemplateXML_Director* director = ConcreteDirector();
    if (!director || !mFile || mPackageName.empty()) return Error::kCommandUnavailable;
    UniversalPath templatePath = Directory(folder).MakeUniversalPath(GetTemplateXMLFilename());
    if (Error error = director->CreateTemplateFile(mFile, templatePath, false, true, false)) return error;
    const UUniqueID uuid = mFile->GetAuthFileCatalog().GetUUID();
    // With a null UUID `mFileUUID` stays empty, and so does the GUID property when no metadata
    // source is set.
    if (!uuid.IsNull()) mFileUUID = uuid.ConvertToHex(true);
    if (const DotStringsManagerPtr strings = director->GetDotStringsManager()) {
        // The package holds the texts in its main language, and is no package without them.
        strings->SetFilePath(
            Directory(folder).MakeUniversalPath(MainLanguage() + unistring(kXMLPC_languagefile_Extension)));
        if (Error error = strings->WriteFile(DotStringsManager::FileForm::kXML)) return error;
    }
    return {};
}

UniversalPath XMLPackageCreator_DynamicTemplate::GetUserContentDirectory() const {
    return XMLPackage_GetDynamicTemplateUserOverrideLocation();
}

UniversalPath XMLPackageCreator_Addon::GetUserContentDirectory() const {
    return XMLPackage_GetAddonUserOverrideLocation();
}

// Fills a blank record from the director before setting the fields that matter here, so the
// remaining fields hold the director's own blank state. Each call needs a matching `CloseSession`,
// which the derived classes make in `CleanupTemplateDirector`.
void XMLPackageCreator_Base::OpenSession(uint32_t processingMode) {
    DynamicTemplateXML_DirectorInterface::DTXMLDIR_STATE_INIT_t record;
    mDirector->BlankSetupState(record);
    record.processingInfo.processingMode = processingMode;
    record.creatingTFITemplates = true;
    record.task = mTask;
    // The same set goes into the mask and into the override mode, so the two must be changed
    // together.
    record.componentMask = kPackageComponents;
    record.componentOverrideMode = kPackageComponents;
    mDirector->SETUP_State(record);
}

void XMLPackageCreator_Base::CloseSession() {
    DynamicTemplateXML_DirectorInterface::DTXMLDIR_STATE_RESULT_t result{};
    mDirector->RELEASE_State(&result);
}

void XMLPackageCreator_DynamicTemplate::PrepTemplateDirector() {
    OpenSession(ObjectTransferProcessingMode::kDynamicTemplate);
}

void XMLPackageCreator_Addon::PrepTemplateDirector() { OpenSession(ObjectTransferProcessingMode::kAddon); }

// Only the copies of texts and records can fail the package. A failure to write an information
// file or an image is ignored. Without placeholders, the general information file is the only
// thing written here.
Error XMLPackageCreator_Base::WriteInfoFilesAndPlaceholders(const UniversalPath& folder, bool withRecords) {
    (void)CreateInfoJSON(folder, true);
    if (!mPlaceholders) return {};
    CreateLocalizedInfoJSONPlaceholders(folder, true);
    if (Error error = CreateLocalizedXMLPlaceholders(folder)) return error;
    if (withRecords) {
        if (Error error = CreateLocalizedXMLPlaceholders_Records(folder)) return error;
    }
    CreateImagePlaceholders(folder);
    return {};
}

Error XMLPackageCreator_DynamicTemplate::CreatePackage_INTERNAL(const UniversalPath& folder) {
    if (!ConcreteDirector()) return Error::kCommandUnavailable;
    return WriteInfoFilesAndPlaceholders(folder, false);
}

Error XMLPackageCreator_Addon::CreatePackage_INTERNAL(const UniversalPath& folder) {
    if (!ConcreteDirector()) return Error::kCommandUnavailable;
    // Asks for the record copies, which a dynamic template does without.
    const Error error = WriteInfoFilesAndPlaceholders(folder, true);
    // Clears the typed texts whether or not the writing succeeded, so they do not leak into the
    // next package made on this thread. It has to come after the localized information files,
    // which read them.
    mAddonStorage->reset();
    return error;
}

// Values

unistring XMLPackageCreator_Base::GetPropertyValue(std::u16string_view key) const {
    const unistring name(key);
    unistring value;
    // A metadata source replaces the built-in values altogether: the attribution, URL, icon colour
    // and build defaults below apply only when no source is set.
    if (mMetadata) {
        value = mMetadata->GetValue(name);
        // A missing GUID is generated anew on each call and not stored, so two calls can return
        // different values.
        if (value.empty() && name.CaseInsensitiveEqual(kXMLPC_Property_GUID)) value = UUniqueID::GenerateAsHex();
    } else if (name.CaseInsensitiveEqual(kXMLPC_Property_GUID)) {
        value = mFileUUID;
    } else if (name.CaseInsensitiveEqual(kXMLPC_Property_Attribution)) {
        value = unistring(kDefaultAttribution);
    } else if (name.CaseInsensitiveEqual(kXMLPC_Property_URL)) {
        value = unistring(kDefaultURL);
    } else if (name.CaseInsensitiveEqual(kXMLPC_Property_Icon_Color)) {
        value = unistring(kDefaultIconColor);
    } else if (name.CaseInsensitiveEqual(kXMLPC_Property_Creation_BuildID)) {
        value = unistring(kCreationBuildID);
    }
    // Clients and version are filled in after both branches, so they get their defaults even when
    // a metadata source is set but has no value for them.
    if (value.empty() && name.CaseInsensitiveEqual(kXMLPC_Property_Clients)) value = unistring(kDefaultClients);
    if (value.empty() && name.CaseInsensitiveEqual(kXMLPC_Property_Version)) value = unistring(kDefaultVersion);
    return value;
}

// The language index is ignored: every language receives the same typed text or default, as a
// starting point for translation. An unknown key gives an empty text.
unistring XMLPackageCreator_Base::GetPropertyLocalizedValue(std::u16string_view key, unsigned /*languageIndex*/) const {
    const unistring name(key);
    if (name.CaseInsensitiveEqual(kXMLPC_Property_Description)) {
        return mAddonStorage->getOrDefaultDescription(unistring(kDefaultDescription));
    }
    if (name.CaseInsensitiveEqual(kXMLPC_Property_Title)) return mAddonStorage->getOrDefaultTitle(mPackageName);
    if (name.CaseInsensitiveEqual(kXMLPC_Property_Category))
        return mAddonStorage->getOrDefaultCategory(GetPlaceholderCategory());
    if (name.CaseInsensitiveEqual(kXMLPC_Property_Features)) return mAddonStorage->getOrDefaultFeatures({});
    if (name.CaseInsensitiveEqual(kXMLPC_Property_Optimized))
        return mAddonStorage->getOrDefaultOptimized(unistring(kDefaultOptimized));
    return {};
}

// Files

Error XMLPackageCreator_Base::CreateInfoJSON(const UniversalPath& folder, bool utf8) const {
    InfoValues values;
    values.guid = GetPropertyValue(kXMLPC_Property_GUID);
    values.clients = GetPropertyValue(kXMLPC_Property_Clients);
    values.attribution = GetPropertyValue(kXMLPC_Property_Attribution);
    values.url = GetPropertyValue(kXMLPC_Property_URL);
    values.iconColor = GetPropertyValue(kXMLPC_Property_Icon_Color);
    values.version = GetPropertyValue(kXMLPC_Property_Version);
    values.creationBuildId = GetPropertyValue(kXMLPC_Property_Creation_BuildID);
    return CreateUTFFile(Directory(folder).MakeUniversalPath(unistring(s_info_json_filename) + s_info_json_ext),
                         CreateInfoJSONContent(values), utf8);
}

unistring XMLPackageCreator_Base::CreateLocalizedInfoJSONContent(unsigned languageIndex) const {
    LocalizedInfoValues values;
    values.title = GetPropertyLocalizedValue(kXMLPC_Property_Title, languageIndex);
    values.description = GetPropertyLocalizedValue(kXMLPC_Property_Description, languageIndex);
    values.category = GetPropertyLocalizedValue(kXMLPC_Property_Category, languageIndex);
    values.features = GetPropertyLocalizedValue(kXMLPC_Property_Features, languageIndex);
    values.optimized = GetPropertyLocalizedValue(kXMLPC_Property_Optimized, languageIndex);
    return IXMLPackageCreator::CreateLocalizedInfoJSONContent(values);
}

void XMLPackageCreator_Base::CreateLocalizedInfoJSONPlaceholders(const UniversalPath& folder, bool utf8) const {
    const Directory directory(folder);
    unsigned index = 0;
    for (std::u16string_view code : kXMLPC_language_codes_for_filenames) {
        // An empty code ends the list, as in `ForEachFurtherLanguage`, but this loop includes the
        // main language.
        if (code.empty()) break;
        const unistring name = unistring(s_info_xx_filename) + unistring(code) + s_info_json_ext;
        (void)CreateUTFFile(directory.MakeUniversalPath(name), CreateLocalizedInfoJSONContent(index++), utf8);
    }
}

Error XMLPackageCreator_Base::CreateLocalizedXMLPlaceholders(const UniversalPath& folder) const {
    const Directory directory(folder);
    const UniversalPath main = directory.MakeUniversalPath(MainLanguage() + kXMLPC_languagefile_Extension);
    // The texts exist only if the director supplied a strings manager, so their absence means
    // there is nothing to copy and is not an error.
    if (!File::Exists(main)) return {};
    Error error;
    ForEachFurtherLanguage([&](const unistring& code) {
        // Once a copy has failed, the visits that remain do nothing, which keeps the first error
        // from being overwritten.
        if (!error) error = File::Copy(main, directory.MakeUniversalPath(code + kXMLPC_languagefile_Extension));
    });
    return error;
}

// Queues one copy of the record data for each further language and returns while they are being
// made. A file without record data is no error and starts no copies. The result therefore says
// nothing about the copies themselves.
Error XMLPackageCreator_Addon::CreateLocalizedXMLPlaceholders_Records(const UniversalPath& folder) {
    if (!mFile) return {};
    const Directory directory(folder);
    const unistring recordsName = ObjectTransferUtility::DetermineRecordsXMLFilename(*mFile, directory, true);
    if (recordsName.empty()) return {};
    const UniversalPath records = directory.MakeUniversalPath(recordsName);
    if (!File::Exists(records)) return {};
    std::vector<UniversalPath> copies;
    ForEachFurtherLanguage([&](const unistring& code) {
        // The target name comes from the general pattern with the language code put in place of
        // the wildcard, not from the name of the source file.
        unistring name(kXMLPC_records_xml_Filename);
        name.ReplaceAll(kXMLPC_records_xml_langCodeWildcard, code);
        copies.push_back(directory.MakeUniversalPath(name));
    });
    // The last point at which a cancelled task can stop the copies from being started at all.
    if (mTask && mTask->IsAborted()) return Error::kUserCanceled;
    // The copies share the records' bytes on the disk where the file system lets them, and are made otherwise while the
    // rest of the package is written and archived; the archive waits for each before it adds it, and need not read it
    // again: it holds the bytes of the records as long as neither has changed.
    mCopies = std::make_unique<FileCopies>(records, std::move(copies));
    const File::Identity original = mCopies->GetSourceIdentity();
    // Opens a group with the source file as its first member and records the same identity as the
    // one copied from, so the archiver can recognise the copies as holding the same bytes.
    mSameFiles.groups.push_back({original});
    mSameFiles.copies = mCopies.get();
    mSameFiles.copied = original;
    return {};
}

// Looks for the image in the metadata source first and in the file second. `image` is emptied at
// the start and stays empty when neither has one, which callers must expect.
void XMLPackageCreator_Base::GetProperyImage(std::u16string_view key, CoordSize size, DBBinaryData& image) const {
    image = DBBinaryData();
    DynamicTemplateXML_Director* director = ConcreteDirector();
    if (!director || !mFile) return;
    const unistring property(key);
    if (!mMetadata || !mMetadata->GetImageValue(property, image) || image.GetMasterType() == QuadChar::kType_None) {
        (void)director->GetIconPreviewDataFromFile(mFile, property.CaseInsensitiveEqual(kPreviewProperty), image);
    }
    if (image.GetMasterType() == QuadChar::kType_None) return;
    DBBinaryData thumbnail;
    // An error converts to true, so the thumbnail replaces the image only when scaling succeeded.
    // Otherwise the image is kept at its own size.
    if (!image.GetExactThumbnailData(thumbnail, size.width.AsInt(), size.height.AsInt())) {
        image = std::move(thumbnail);
    }
}

Error XMLPackageCreator_Base::CreateImageFile(const UniversalPath& path, const DBBinaryData& image) const {
    // A missing image still produces a file, of zero length, so the package has a placeholder
    // under the expected name.
    if (image.IsEmpty()) return File::WriteAll(path, {});
    return image.WriteStreamToFile(image.GetMasterType(), path);
}

void XMLPackageCreator_Base::CreateImagePlaceholders(const UniversalPath& folder) const {
    if (!ConcreteDirector() || !mFile) return;
    const Directory directory(folder);
    for (const ImagePlaceholder& placeholder : kImagePlaceholders) {
        DBBinaryData image;
        GetProperyImage(placeholder.property, placeholder.size, image);
        (void)CreateImageFile(directory.MakeUniversalPath(unistring(placeholder.file)), image);
    }
}

}  // namespace Zelto
