#pragma once

#include <memory>

#include "basekit/geometry/CoordSize.h"
#include "basekit/io/FileCopies.h"
#include "basekit/io/UniversalPath.h"
#include "engine/addon/IXMLPackageCreator.h"
#include "engine/addon/XarArchive.h"

namespace Zelto {

class DBBinaryData;
class DynamicTemplateXML_Director;
class TempAddonStorage;

/// The steps that every package shares: the file's UUIDs, the folder, the template document, the information files
/// and, on request, the placeholders of the further languages and the images. One object serves one `CreatePackage`.
class XMLPackageCreator_Base : public IXMLPackageCreator {
public:
    XMLPackageCreator_Base(DynamicTemplateXML_DirectorInterface* director, bool placeholders, bool uuidFlag);

    /// kCommandUnavailable without the concrete director or when the file cannot be prepared; else the error of the
    /// template document or of the package's content.
    Error CreatePackage(TFFileUser& file, UniversalPath& path);

    virtual UniversalPath GetUserContentDirectory() const { return {}; }
    virtual unistring GetTemplateXMLFilename() const { return unistring(kXMLPC_template_xml_Filename); }
    virtual unistring GetPlaceholderCategory() const { return u"___...___"; }
    virtual void PrepTemplateDirector() {}
    virtual void CleanupTemplateDirector() {}
    virtual Error CreatePackage_INTERNAL(const UniversalPath& /*folder*/) { return Error::kCommandUnknown; }
    /// Begins the copies of the record data for the further languages, which go on while the package is archived;
    /// `EndCopies` gives their error.
    virtual Error CreateLocalizedXMLPlaceholders_Records(const UniversalPath& /*folder*/) { return {}; }
    /// The files of the package that were made as copies, with the file that they were copied from, and the copies
    /// still being made.
    const XarSameFiles& GetSameFiles() const { return mSameFiles; }
    /// Waits until the copies still being made have ended, first stopping them when `stop` is set. The error of the
    /// first copy that failed of itself; kUserCanceled when the task stopped them.
    Error EndCopies(Task* task, bool stop);

    Error PrepFileAndPath(TFFileUser& file, UniversalPath& path);
    Error CreatePackage_TemplateXML(const UniversalPath& folder);
    unistring GetPropertyValue(std::u16string_view key) const;
    unistring GetPropertyLocalizedValue(std::u16string_view key, unsigned languageIndex) const;
    void GetProperyImage(std::u16string_view key, CoordSize size, DBBinaryData& image) const;
    Error CreateImageFile(const UniversalPath& path, const DBBinaryData& image) const;
    Error CreateInfoJSON(const UniversalPath& folder, bool utf8) const;
    unistring CreateLocalizedInfoJSONContent(unsigned languageIndex) const;
    void CreateLocalizedInfoJSONPlaceholders(const UniversalPath& folder, bool utf8) const;
    /// The copies of the main language's texts for the further languages; the error of the first copy that fails.
    Error CreateLocalizedXMLPlaceholders(const UniversalPath& folder) const;
    void CreateImagePlaceholders(const UniversalPath& folder) const;

    /// For the add-on metadata that the host typed: the process-wide record.
    void SetMetadataSource(IXMLTemplateMetadata* metadata) { mMetadata = metadata; }

protected:
    DynamicTemplateXML_Director* ConcreteDirector() const;
    /// Opens the director's processing session for a package of `processingMode`.
    void OpenSession(uint32_t processingMode);
    void CloseSession();
    /// A copy that fails is its error: the package would otherwise carry a file cut short.
    Error WriteInfoFilesAndPlaceholders(const UniversalPath& folder, bool withRecords);

    bool mPlaceholders;
    bool mUUIDFlag;
    TFFileUser* mFile = nullptr;
    unistring mPackageName;
    unistring mFileUUID;
    TempAddonStorage* mAddonStorage;
    XarSameFiles mSameFiles;
    std::unique_ptr<FileCopies> mCopies;
};

/// A starter database that the user creates new files from; it stays a folder.
class XMLPackageCreator_DynamicTemplate : public XMLPackageCreator_Base {
public:
    using XMLPackageCreator_Base::XMLPackageCreator_Base;

    UniversalPath GetUserContentDirectory() const override;
    unistring GetPlaceholderCategory() const override { return u"Basic"; }
    void PrepTemplateDirector() override;
    void CleanupTemplateDirector() override { CloseSession(); }
    Error CreatePackage_INTERNAL(const UniversalPath& folder) override;
};

/// An add-on, whose folder also carries copies of its record data for the further languages.
class XMLPackageCreator_Addon : public XMLPackageCreator_Base {
public:
    using XMLPackageCreator_Base::XMLPackageCreator_Base;

    UniversalPath GetUserContentDirectory() const override;
    void PrepTemplateDirector() override;
    void CleanupTemplateDirector() override { CloseSession(); }
    Error CreatePackage_INTERNAL(const UniversalPath& folder) override;
    Error CreateLocalizedXMLPlaceholders_Records(const UniversalPath& folder) override;
};

}  // namespace Zelto
