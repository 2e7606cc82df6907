#pragma once

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "engine/impexp/spreadsheet/package/PackageFileSystem.h"
#include "engine/impexp/spreadsheet/xlsxwrite/Printable.h"
#include "engine/impexp/spreadsheet/xlsxwrite/WorksheetWriter.h"
#include "engine/impexp/spreadsheet/xlsxwrite/XMLEmitter.h"

// The parts of a package other than the worksheet and the shared strings, each an object that prints its part.

namespace Zelto::tools {
/// The UTC time as 2026-12-19T12:28:36Z; the year has as many digits as it needs.
std::string formatTimeISO8601(std::time_t seconds);
}  // namespace Zelto::tools

namespace Zelto::ooxml {

inline constexpr char DEFAULT_SHEET_NAME[] = "Sheet1";

/// The namespaces and relationship types that the parts name.
namespace uri {
inline constexpr char kSpreadsheetMain[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr char kRelationships[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr char kPackageRelationships[] = "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr char kContentTypes[] = "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr char kCoreProperties[] = "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
inline constexpr char kDublinCore[] = "http://purl.org/dc/elements/1.1/";
inline constexpr char kDublinCoreTerms[] = "http://purl.org/dc/terms/";
inline constexpr char kDublinCoreTypes[] = "http://purl.org/dc/dcmitype/";
inline constexpr char kSchemaInstance[] = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr char kExtendedProperties[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties";
inline constexpr char kPropertyTypes[] = "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";
inline constexpr char kOfficeDocumentRelation[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr char kCorePropertiesRelation[] =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
inline constexpr char kExtendedPropertiesRelation[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";
inline constexpr char kWorksheetRelation[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
inline constexpr char kSharedStringsRelation[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
inline constexpr char kStylesRelation[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
}  // namespace uri

/// A relationships part: its relations in the order added.
class Relations : public tools::Printable, tools::non_copyable {
public:
    struct Relation {
        std::string id;
        std::string type;
        std::string target;
    };

    void AddRelation(const std::string& id, const std::string& type, const std::string& target);
    void print(std::ostream& stream) const override;

private:
    std::vector<Relation> mRelations;
};

/// "_rels/.rels": the workbook and the two property parts.
class PackageRelations final : public Relations {
public:
    PackageRelations();
};

/// "xl/_rels/workbook.xml.rels": the worksheet, the shared strings and the styles.
class WorkbookRelations final : public Relations {
public:
    WorkbookRelations();
};

class ContentTypes final : public tools::Printable, tools::non_copyable {
public:
    void print(std::ostream& stream) const override;
};

/// The core properties. Created and modified are both the moment the object was made.
class CoreProps final : public tools::Printable, tools::non_copyable {
public:
    CoreProps();

    void setCreator(const std::string& creator) { mCreator = creator; }
    void setLastModifiedBy(const std::string& name) { mLastModifiedBy = name; }
    void setTitle(const std::string& title) { mTitle = title; }
    void setSubject(const std::string& subject) { mSubject = subject; }
    void setCreated(std::time_t created) { mCreated = created; }
    void print(std::ostream& stream) const override;

private:
    std::string mCreator;
    std::string mLastModifiedBy;
    std::string mTitle;
    std::string mSubject;
    std::time_t mCreated;
};

/// One value of a property vector.
class Value {
public:
    virtual ~Value() = default;
    virtual void addToElement(xml::Element& element) const = 0;
};

/// "vt:vector" with its base type, its size and its values.
class Vector {
public:
    explicit Vector(std::string baseType) : mBaseType(std::move(baseType)) {}
    void addString(const std::string& text);
    void addInt(const std::string& text);
    void addVariant(const std::string& elementName, const std::string& text);
    void addToElement(xml::Element& element) const;

private:
    std::string mBaseType;
    std::vector<std::unique_ptr<Value>> mValues;
};

/// The application properties; one title of parts per worksheet name set.
class AppProps final : public tools::Printable {
public:
    void addTitle(const std::string& title) { mTitles.push_back(title); }
    void print(std::ostream& stream) const override;

private:
    std::vector<std::string> mTitles;
};

/// The workbook part, which also holds the one sheet and the shared strings.
class Workbook final : public tools::Printable, tools::non_copyable {
public:
    void setWorksheetName(const std::string& name) { mWorksheetName = name; }
    const std::string& worksheetName() const { return mWorksheetName; }
    SharedStrings& getSharedStrings() { return mSharedStrings; }
    const SharedStrings& getSharedStrings() const { return mSharedStrings; }
    /// There is one sheet: the index is ignored.
    Sheet& getSheet(size_t index = 0);
    void print(std::ostream& stream) const override;

private:
    std::string mWorksheetName;
    SharedStrings mSharedStrings;
    Sheet mSheet;
};

/// The folders and file names of a package open for writing.
class PackageContents : tools::non_copyable {
public:
    /// Makes the package file and its "docProps" and "xl" folders. Throws `fs::FileSystemException`.
    explicit PackageContents(const std::string& path);

    /// "xl/worksheets/sheet<index>.xml".
    fs::File CreateWorksheetFile(uint64_t index);
    /// These answer false when the part could not be written whole.
    bool WritePackageRels();
    bool WriteWorkbookRels();
    bool WriteContentTypes();
    bool WriteStyles();
    bool WriteSharedStrings(const Workbook& workbook);
    bool WriteCoreProps(const CoreProps& properties);
    bool WriteAppProps(const AppProps& properties);
    bool WriteWorkbook(const Workbook& workbook);

    /// The package file's stream, retained for the caller.
    TFFS_PRIVATE_STRM* retainPackageStream() const { return mFileSystem.retainPackageStream(); }

private:
    bool WritePart(fs::File file, const tools::Printable& part);

    fs::FileSystem mFileSystem;
    fs::Dir mRoot;
    fs::Dir mDocProps;
    fs::Dir mXL;
};

/// Writes one worksheet part row by row.
class SheetWriter : tools::non_copyable {
public:
    /// Opens the file's output stream and begins the worksheet.
    SheetWriter(Workbook& workbook, fs::File file);
    /// Ends the worksheet if `End` has not; never throws.
    ~SheetWriter();

    void AddRow();
    /// Ends the open row and the worksheet and closes the part. False when any write to it failed.
    bool End();
    xml::Emitter& emitter() { return mEmitter; }

private:
    Workbook& mWorkbook;
    fs::File mFile;
    xml::Emitter mEmitter;
    bool mRowOpen = false;
    bool mEnded = false;
};

}  // namespace Zelto::ooxml
