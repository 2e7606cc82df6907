#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/impexp/spreadsheet/package/PackageFileSystem.h"
#include "engine/impexp/spreadsheet/xlsxread/RangeParser.h"
#include "engine/impexp/spreadsheet/xlsxwrite/CellReference.h"
#include "engine/impexp/spreadsheet/xmlparse/OOXMLParser.h"

// The xlsx reader: the workbook part, its sheets and defined names, and range parsers over a chosen sheet or named
// range.

namespace Zelto::xmlparser {
class Parser;
class Node;
}  // namespace Zelto::xmlparser

namespace Zelto::ooxml {

namespace parser {
class Strings;
class Styles;

/// A part of the workbook that could not be read, and why: `fs::File::readError`'s answer, or 0 for a part that opens
/// but does not read as XML that holds what it must.
struct UnreadablePart {
    std::string name;
    int32_t cause = 0;
};
/// Keeps the first part that could not be read on this thread since `ForgetUnreadablePart`, for the error that the
/// import ends in.
void NoteUnreadablePart(const fs::File& part);
const std::optional<UnreadablePart>& LastUnreadablePart();
void ForgetUnreadablePart();

/// The base of the reader's own failures inside the package.
class Error : public std::runtime_error {
public:
    Error() : std::runtime_error("The workbook is damaged") {}
    using std::runtime_error::runtime_error;
};
}  // namespace parser

namespace xl::reader {

class Sheet;

/// The worksheets of a workbook by name, and their names in workbook order.
class SheetRegistry {
public:
    SheetRegistry();
    ~SheetRegistry();
    SheetRegistry(const SheetRegistry&) = delete;
    SheetRegistry& operator=(const SheetRegistry&) = delete;

    /// Maps the name to the sheet (a repeated name replaces the mapping and destroys the sheet it mapped before) and
    /// always appends the name.
    void addSheet(const std::string& name, std::unique_ptr<Sheet> sheet);
    Sheet* sheetWithName(const std::string& name) const;
    /// Null when the index is not below the number of names.
    Sheet* sheetAtIndex(size_t index) const;
    /// The position of the first equal name (case-sensitive), or the number of names when none is equal.
    size_t indexForSheetNamed(const std::string& name) const;
    const std::vector<std::string>& names() const { return mNames; }

private:
    std::map<std::string, std::unique_ptr<Sheet>> mSheets;
    std::vector<std::string> mNames;
    /// The position of each name's first appearance.
    std::map<std::string, size_t> mFirstIndexes;
};

}  // namespace xl::reader

/// Reads an xlsx package: the workbook, its relationships, sheet list, defined names and styles when it is made;
/// worksheets and shared strings on first use. Holds the style registries' lock for its whole life. Used by one
/// thread.
class ExcelParser {
public:
    class InvalidFile : public std::runtime_error {
    public:
        InvalidFile() : std::runtime_error("Invalid workbook") {}
    };

    struct NamedRangeInfo {
        std::string name;
        int32_t sheetIndex = 0;  ///< The number of sheets when its sheet is not in the workbook.
        xl::CellRange range;     ///< Row-only or column-only ranges have 0 on the other axis.
    };

    /// Opens and reads the workbook. A workbook without a styles part shows every cell as it stands. Throws
    /// `InvalidFile` for the reader's own failures; `fs::FileSystemException`, `fs::UnsupportedFileException`,
    /// `xmlparser::NotFound` (a styles part that does not read, no workbook part, no sheet list), noting the part,
    /// `xmlparser::ParserCanceled` and `OOXMLDOMParseError` pass through. The factory and the monitor (which may be
    /// null) must outlive the parser.
    ExcelParser(const std::string& packagePath, const std::string& workbookName, OOXMLParserFactory& factory,
                OOXMLParseActivityMonitor* monitor);
    ExcelParser(const ExcelParser&) = delete;
    ExcelParser& operator=(const ExcelParser&) = delete;
    ~ExcelParser();

    std::vector<std::string> GetWorksheetRecords() const;
    std::vector<NamedRangeInfo> GetNamedRanges() const;
    std::string GetWorkbookName() const { return mWorkbookName; }
    bool isEpoch1904() const;

    /// A range parser over the used area of the sheet at the position, reading the sheet if needed (which may throw
    /// what `xl::reader::Sheet::initializeSheetFromDOM` throws). Throws `InvalidFile` for an index beyond the list.
    std::unique_ptr<RangeParser> SelectSheet(int index);
    /// A range parser over the named range at the position; row-only and column-only ranges are completed from the
    /// sheet's dimension. Throws `InvalidFile` for an index beyond the list or a range whose sheet is not in the
    /// workbook.
    std::unique_ptr<RangeParser> SelectNamedRange(int index);

    struct Impl;

private:
    std::unique_ptr<Impl> mImpl;
    std::string mWorkbookName;
    std::unique_lock<std::recursive_mutex> mLock;
};

namespace parser {

/// The workbook part, kept parsed as a tree for the workbook's life.
class Workbook {
public:
    /// Reads the date system, the sheets (through "_rels/workbook.xml.rels" beside the part) and the defined names.
    /// `folder` names the part's folder below the package root. Throws `xmlparser::NotFound` when the part has no
    /// sheet list or a sheet lacks its id or name.
    Workbook(const fs::Dir& packageRoot, const std::string& folder, const fs::File& file, const Strings& strings,
             const Styles& styles, OOXMLParserFactory& factory, OOXMLParseActivityMonitor* monitor);
    ~Workbook();

    const std::vector<ExcelParser::NamedRangeInfo>& namedRanges() const { return mNamedRanges; }
    xl::reader::SheetRegistry& sheets() { return mSheets; }
    const xl::reader::SheetRegistry& sheets() const { return mSheets; }
    bool isEpoch1904() const { return mEpoch1904; }

private:
    struct Relationship {
        std::string type;
        std::string target;
    };
    using RelationshipTable = std::map<std::string, Relationship>;

    void readDateSystem(const xmlparser::Node& root);
    void initSheetFiles(const xmlparser::Node& root, const fs::Dir& packageRoot, const std::string& folder,
                        const Strings& strings, const Styles& styles, OOXMLParserFactory& factory,
                        OOXMLParseActivityMonitor* monitor);
    void initNamedRanges(const xmlparser::Node& root);
    static RelationshipTable readRelationships(const fs::Dir& folder, OOXMLParserFactory& factory);
    /// The file that a relationship's target names: from the package root when it begins with "/", else from the
    /// workbook's folder; "." and ".." steps are followed.
    static fs::File resolveTarget(const fs::Dir& packageRoot, const std::string& folder, const std::string& target);

    std::unique_ptr<xmlparser::Parser> mParser;
    std::vector<ExcelParser::NamedRangeInfo> mNamedRanges;
    xl::reader::SheetRegistry mSheets;
    bool mEpoch1904 = false;
};

}  // namespace parser

}  // namespace Zelto::ooxml
