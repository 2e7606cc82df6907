/*
 * Opens a workbook package and hands out parsers for its sheets and named ranges. Construction
 * takes the lock, then reads the shared strings, the styles and the workbook part, in that order,
 * because the workbook's sheets are built with the other two. The workbook part gives the date
 * system, the sheets, found through the relationships part, and the named ranges, which point to
 * sheets by index. A sheet's cells are loaded only when a selection needs them. The first part
 * that could not be read is remembered per thread, apart from the exceptions, until it is
 * forgotten.
 */
#include "engine/impexp/spreadsheet/xlsxread/ExcelParser.h"

#include <new>

#include "engine/impexp/spreadsheet/xlsxread/SharedStringsReader.h"
#include "engine/impexp/spreadsheet/xlsxread/WorksheetReader.h"
#include "engine/impexp/spreadsheet/xlsxwrite/PackageParts.h"
#include "engine/impexp/spreadsheet/xlsxwrite/StyleRegistry.h"
#include "engine/impexp/spreadsheet/xmlparse/XMLParserNode.h"

namespace Zelto::ooxml {

namespace {

// Also the folder from which relative relationship targets are resolved.
constexpr char kWorkbookFolder[] = "xl";
constexpr char kSharedStringsPart[] = "sharedStrings.xml";
constexpr char kStylesPart[] = "styles.xml";
constexpr char kWorkbookPart[] = "workbook.xml";
constexpr char kRelationshipsFolder[] = "_rels";
constexpr char kWorkbookRelationshipsPart[] = "workbook.xml.rels";

// The comparison is exact, so an empty value or "TRUE" counts as false.
bool IsTrueFlag(const std::string& value) { return value == "1" || value == "on" || value == "true"; }

/// The sheet name of a reference's text before its "!": a quoted name loses its quotes, and a doubled quote inside
/// it stands for one.
std::string SheetNameOf(const std::string& text, size_t bang) {
    const std::string before = text.substr(0, bang);
    // A quoted name needs at least one character between its quotes, so a bare pair of quotes is
    // returned as it stands.
    if (before.size() < 3 || before.front() != '\'' || before.back() != '\'') return before;
    std::string name;
    for (size_t i = 1; i + 1 < before.size(); ++i) {
        name.push_back(before[i]);
        // Skips the second quote of a pair: 'It''s' gives It's. The loop bound leaves out the
        // closing quote.
        if (before[i] == '\'' && before[i + 1] == '\'') ++i;
    }
    return name;
}

// Keeps empty components, which `resolveTarget` drops: "a//b" gives "a", "" and "b", and an empty
// path gives one empty component.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        // Without a further slash `find` gives npos, which the minimum turns into the end of the
        // path; `start` then moves one past the end and the loop stops.
        const size_t slash = std::min(path.find('/', start), path.size());
        parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// Per thread, so that imports on different threads do not see each other's failures. It outlives
// the parser, so a value from an earlier import stays until `ForgetUnreadablePart`.
thread_local std::optional<parser::UnreadablePart> sUnreadablePart;

}  // namespace

namespace parser {

void NoteUnreadablePart(const fs::File& part) {
    // The first part noted wins, as later failures may merely follow from it. `readError` opens
    // the file again, which happens only for that first one.
    if (!sUnreadablePart) sUnreadablePart = UnreadablePart{part.name(), part.readError()};
}

const std::optional<UnreadablePart>& LastUnreadablePart() { return sUnreadablePart; }

void ForgetUnreadablePart() { sUnreadablePart.reset(); }

}  // namespace parser

// The registry

namespace xl::reader {

SheetRegistry::SheetRegistry() = default;
SheetRegistry::~SheetRegistry() = default;

void SheetRegistry::addSheet(const std::string& name, std::unique_ptr<Sheet> sheet) {
    // A repeated name replaces the sheet but still adds an entry to `mNames`: after A, B, A there
    // are three indexes, 0 and 2 both give the later sheet, and `indexForSheetNamed` gives 0 for
    // A.
    mSheets[name] = std::move(sheet);
    mFirstIndexes.try_emplace(name, mNames.size());
    mNames.push_back(name);
}

Sheet* SheetRegistry::sheetWithName(const std::string& name) const {
    const auto found = mSheets.find(name);
    return found != mSheets.end() ? found->second.get() : nullptr;
}

Sheet* SheetRegistry::sheetAtIndex(size_t index) const {
    // Goes through the name, so the pointer is the registry's own and is null for an index past
    // the end.
    return index < mNames.size() ? sheetWithName(mNames[index]) : nullptr;
}

size_t SheetRegistry::indexForSheetNamed(const std::string& name) const {
    const auto found = mFirstIndexes.find(name);
    // An unknown name gives the number of names, an index for which `sheetAtIndex` answers null.
    return found != mFirstIndexes.end() ? found->second : mNames.size();
}

}  // namespace xl::reader

// The workbook part

namespace parser {

Workbook::Workbook(const fs::Dir& packageRoot, const std::string& folder, const fs::File& file, const Strings& strings,
                   const Styles& styles, OOXMLParserFactory& factory, OOXMLParseActivityMonitor* monitor)
    : mParser(std::make_unique<xmlparser::Parser>(factory, file.getTFFSPath(), monitor)) {
    const xmlparser::Node root = mParser->getDocumentRootNode();
    readDateSystem(root);
    initSheetFiles(root, packageRoot, folder, strings, styles, factory, monitor);
    // Must follow `initSheetFiles`, since each range looks its sheet's index up in `mSheets`.
    initNamedRanges(root);
}

Workbook::~Workbook() = default;

// The setting is optional: anything thrown while it is looked up, except running out of memory,
// leaves the 1904 date system off.
void Workbook::readDateSystem(const xmlparser::Node& root) {
    try {
        const xmlparser::Node properties = root.getNamedElement("workbookPr");
        mEpoch1904 = IsTrueFlag(getAttributeFromNode(properties, "date1904"));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        mEpoch1904 = false;
    }
}

Workbook::RelationshipTable Workbook::readRelationships(const fs::Dir& folder, OOXMLParserFactory& factory) {
    RelationshipTable table;
    const fs::File part = folder.getSubdir(kRelationshipsFolder).getFile(kWorkbookRelationshipsPart);
    try {
        const xmlparser::Parser parser(factory, part.getTFFSPath(), nullptr);
        const xmlparser::Node root = parser.getDocumentRootNode();
        // Without its relationships the workbook has no sheets, and the import names the part.
        if (root.isNull()) parser::NoteUnreadablePart(part);
        // The loop has no bound of its own: it is left by the exception that comes when there is
        // no further element, and the handler below takes that as the end of the list.
        for (size_t i = 0;; ++i) {
            xmlparser::Node relationship = root.getNamedElement("Relationship", i);
            if (!relationship.hasAttribute("Id") || !relationship.hasAttribute("Type") ||
                !relationship.hasAttribute("Target")) {
                continue;
            }
            // For a repeated Id the first relationship stands.
            table.try_emplace(
                getAttributeFromNode(relationship, "Id"),
                Relationship{getAttributeFromNode(relationship, "Type"), getAttributeFromNode(relationship, "Target")});
        }
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        // The end of the list, or a part that cannot be read: what was read stands.
    }
    return table;
}

// Turns a relationship's target into a file of the package. With the folder "xl", both
// "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml" give xl/worksheets/sheet1.xml, and
// "../data/s.xml" gives data/s.xml.
fs::File Workbook::resolveTarget(const fs::Dir& packageRoot, const std::string& folder, const std::string& target) {
    std::vector<std::string> path;
    std::string relative = target;
    if (!target.empty() && target.front() == '/') {
        relative = target.substr(1);
    } else {
        path.push_back(folder);
    }
    for (std::string& part : SplitPath(relative)) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // A ".." above the package root is ignored, so the result cannot climb out of the
            // archive's root.
            if (!path.empty()) path.pop_back();
            continue;
        }
        path.push_back(std::move(part));
    }
    // A target such as ".." leaves no component, and `path.back()` below needs one.
    if (path.empty()) return packageRoot.getFile({});
    fs::Dir dir = packageRoot;
    // Every component but the last is a folder.
    for (size_t i = 0; i + 1 < path.size(); ++i) dir = dir.getSubdir(path[i]);
    return dir.getFile(path.back());
}

void Workbook::initSheetFiles(const xmlparser::Node& root, const fs::Dir& packageRoot, const std::string& folder,
                              const Strings& strings, const Styles& styles, OOXMLParserFactory& factory,
                              OOXMLParseActivityMonitor* monitor) {
    const RelationshipTable relationships = readRelationships(packageRoot.getSubdir(folder), factory);
    const xmlparser::Node sheets = root.getNamedElement("sheets");
    const size_t count = sheets.getChildNodeCount();
    for (size_t i = 0; i < count; ++i) {
        const xmlparser::Node sheet = sheets.getChildNodeAtIndex(i);
        const auto found = relationships.find(getAttributeFromNode(sheet, "r:id"));
        // Entries without a worksheet relationship, such as chart sheets, are passed over and take
        // no index, so sheet indexes count only the sheets added here.
        if (found == relationships.end() || found->second.type != uri::kWorksheetRelation) continue;
        fs::File file = resolveTarget(packageRoot, folder, found->second.target);
        const std::string name = getAttributeFromNode(sheet, "name");
        // The cells are not asked for here; `SelectSheet` and `SelectNamedRange` load them when
        // needed.
        mSheets.addSheet(name, std::make_unique<xl::reader::Sheet>(std::move(file), strings, styles, factory, monitor));
    }
}

void Workbook::initNamedRanges(const xmlparser::Node& root) {
    try {
        const xmlparser::Node names = root.getNamedElement("definedNames");
        const size_t count = names.getChildNodeCount();
        for (size_t i = 0; i < count; ++i) {
            const xmlparser::Node defined = names.getChildNodeAtIndex(i);
            if (defined.hasAttribute("hidden") && getAttributeFromNode(defined, "hidden") == "1") continue;
            const std::string text = getNodeValue(defined.getChildNodeAtIndex(0));
            if (text.empty()) return;
            // Other workbooks, error references, unions of areas and single cells are not ranges to import.
            if (text.find_first_of("[#,") != std::string::npos || text.find(':') == std::string::npos) continue;

            const size_t bang = text.find('!');
            xl::CellRange range;
            range.setRangeWithString(bang == std::string::npos ? text : text.substr(bang + 1));
            // Ranges whose end lies before their start are dropped, as are those still equal to an
            // empty `CellRange`.
            if (range.first.row > range.last.row || range.first.column > range.last.column) continue;
            if (range == xl::CellRange{}) continue;
            range.clipToSheetLimits();

            // Without a "!" the whole text serves as the name. If no sheet bears it, the index
            // stored is the number of sheets, and `SelectNamedRange` throws `InvalidFile` for the
            // range.
            const std::string sheetName = SheetNameOf(text, bang == std::string::npos ? text.size() : bang);
            const size_t sheetIndex = mSheets.indexForSheetNamed(sheetName);
            mNamedRanges.push_back({getAttributeFromNode(defined, "name"), static_cast<int32_t>(sheetIndex), range});
        }
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        // The ranges collected so far stand.
    }
}

}  // namespace parser

// The reader

struct ExcelParser::Impl {
    Impl(const std::string& path, OOXMLParserFactory& parserFactory, OOXMLParseActivityMonitor* monitor)
        : packagePath(path), factory(parserFactory) {
        {
            // The folder's path keeps the archive open once the file system object is gone.
            const fs::FileSystem fileSystem(path, false);
            root = fileSystem.getRoot();
        }
        xl = root.getSubdir(kWorkbookFolder);
        // Built directly and not through `Read`, so a throw from here is not noted at this level.
        strings = std::make_unique<parser::Strings>(xl.getFile(kSharedStringsPart), factory, monitor);
        styles = Read<parser::Styles>(xl.getFile(kStylesPart), xl.getFile(kStylesPart), factory, monitor);
        // Comes last because it takes references to the strings and styles made above.
        workbook = Read<parser::Workbook>(xl.getFile(kWorkbookPart), root, kWorkbookFolder, xl.getFile(kWorkbookPart),
                                          *strings, *styles, factory, monitor);
    }

    /// Reads a part, noting it when it cannot be read.
    template <typename Part, typename... Arguments>
    static std::unique_ptr<Part> Read(const fs::File& part, Arguments&&... arguments) {
        // Running out of memory and a cancelled parse say nothing about the part, so both pass on
        // without a note. Their handlers must stand before the general one, which would otherwise
        // note the part as unreadable.
        try {
            return std::make_unique<Part>(std::forward<Arguments>(arguments)...);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const xmlparser::ParserCanceled&) {
            throw;
        } catch (...) {
            parser::NoteUnreadablePart(part);
            throw;
        }
    }

    std::string packagePath;
    fs::Dir root;
    fs::Dir xl;
    std::unique_ptr<parser::Strings> strings;
    std::unique_ptr<parser::Styles> styles;
    // Declared after the strings and styles, so that it is destroyed before them.
    std::unique_ptr<parser::Workbook> workbook;
    // Not owned: the factory must live as long as this object.
    OOXMLParserFactory& factory;
};

ExcelParser::ExcelParser(const std::string& packagePath, const std::string& workbookName, OOXMLParserFactory& factory,
                         OOXMLParseActivityMonitor* monitor)
    : mWorkbookName(workbookName) {
    // Taken before any part is read, and held in `mLock` beyond the constructor.
    Style::GrabExcelMutex(mLock);
    try {
        mImpl = std::make_unique<Impl>(packagePath, factory, monitor);
    } catch (const parser::Error&) {
        // Only parser errors become `InvalidFile`; others, such as the `FileSystemException` from
        // opening the package, reach the caller unchanged.
        throw InvalidFile();
    }
}

ExcelParser::~ExcelParser() {
    // The workbook and its sheets go before the lock is let go.
    mImpl.reset();
}

// A name's position in this list is the index that `SelectSheet` takes.
std::vector<std::string> ExcelParser::GetWorksheetRecords() const { return mImpl->workbook->sheets().names(); }

std::vector<ExcelParser::NamedRangeInfo> ExcelParser::GetNamedRanges() const { return mImpl->workbook->namedRanges(); }

bool ExcelParser::isEpoch1904() const { return mImpl->workbook->isEpoch1904(); }

std::unique_ptr<RangeParser> ExcelParser::SelectSheet(int index) {
    xl::reader::Sheet* sheet = index < 0 ? nullptr : mImpl->workbook->sheets().sheetAtIndex(static_cast<size_t>(index));
    // A negative index and one past the last sheet both end here.
    if (!sheet) throw InvalidFile();
    if (!sheet->isLoaded()) sheet->initializeSheetFromDOM();
    const bool empty = !sheet->hasCells() && (sheet->numberOfRecords() == 0 || sheet->numberOfFields() == 0);
    // The empty range ends before it starts, from 1 to 0 both ways, so it spans 0 - 1 + 1 = 0 rows
    // and as many columns.
    const xl::CellRange range = empty ? xl::CellRange{{1, 1}, {0, 0}} : sheet->usedDimension();
    return std::make_unique<xl::reader::SheetParser>(sheet, range);
}

// The index is a position in the list that `GetNamedRanges` returns, not a sheet index.
std::unique_ptr<RangeParser> ExcelParser::SelectNamedRange(int index) {
    const auto& ranges = mImpl->workbook->namedRanges();
    if (index < 0 || static_cast<size_t>(index) >= ranges.size()) throw InvalidFile();
    const NamedRangeInfo& info = ranges[static_cast<size_t>(index)];
    xl::reader::Sheet* sheet =
        info.sheetIndex < 0 ? nullptr : mImpl->workbook->sheets().sheetAtIndex(static_cast<size_t>(info.sheetIndex));
    if (!sheet) throw InvalidFile();

    xl::CellRange range = info.range;
    const bool noRows = range.first.row == 0 && range.last.row == 0;
    const bool noColumns = range.first.column == 0 && range.last.column == 0;
    // Zeros at both ends mean that the range does not limit that direction, so the sheet's used
    // area fills it in, and only then must the sheet be loaded here. Columns 1 to 3 with rows 0 to
    // 0, on a sheet used from row 2 to 50, become rows 2 to 50 of columns 1 to 3.
    if (noRows || noColumns) {
        if (!sheet->isLoaded()) sheet->initializeSheetFromDOM();
        const xl::CellRange used = sheet->usedDimension();
        if (noRows) {
            range.first.row = used.first.row;
            range.last.row = used.last.row;
        }
        if (noColumns) {
            range.first.column = used.first.column;
            range.last.column = used.last.column;
        }
    }
    return std::make_unique<xl::reader::SheetParser>(sheet, range);
}

}  // namespace Zelto::ooxml
