/*
 * Defines the members of ExcelParser and XMLParserFactory declared in the headers so that each,
 * apart from the defaulted destructor, passes its own name to one helper that prints it to
 * standard error and ends the process. None of them returns a value or throws, so callers cannot
 * recover through an exception handler. The first of them to be called is therefore the last thing
 * the program does.
 */
#include <cstdio>
#include <cstdlib>

#include "engine/impexp/spreadsheet/xlsxread/ExcelParser.h"
#include "engine/impexp/spreadsheet/xlsxread/SharedStringsReader.h"
#include "engine/impexp/spreadsheet/xlsxread/WorksheetReader.h"
#include "engine/impexp/spreadsheet/xlsxwrite/PackageParts.h"
#include "engine/impexp/spreadsheet/xmlparse/LexicalCast.h"
#include "engine/impexp/spreadsheet/xmlparse/LibxmlAdapt.h"
#include "engine/impexp/spreadsheet/xmlparse/TFXMLAdapt.h"
#include "engine/impexp/spreadsheet/xmlparse/XMLParserNode.h"

namespace Zelto {

namespace {
// Being [[noreturn]] is what lets the non-void functions below have no return statement. The abort
// runs no destructors and flushes no other streams.
[[noreturn]] void Pending(const char* what) {
    std::fprintf(stderr, "TODO(impexp/spreadsheet): %s\n", what);
    std::abort();
}
}  // namespace

// TODO(impexp/spreadsheet): the workbook reader and the engine XML adapter.
namespace ooxml {
// The type must be complete before the destructor below, because destroying the unique_ptr<Impl>
// member deletes an Impl.
struct ExcelParser::Impl {};
ExcelParser::ExcelParser(const std::string&, const std::string&, OOXMLParserFactory&, OOXMLParseActivityMonitor*) {
    Pending("ExcelParser");
}
ExcelParser::~ExcelParser() = default;
std::vector<std::string> ExcelParser::GetWorksheetRecords() const { Pending("GetWorksheetRecords"); }
std::vector<ExcelParser::NamedRangeInfo> ExcelParser::GetNamedRanges() const { Pending("GetNamedRanges"); }
bool ExcelParser::isEpoch1904() const { Pending("isEpoch1904"); }
std::unique_ptr<RangeParser> ExcelParser::SelectSheet(int) { Pending("SelectSheet"); }
std::unique_ptr<RangeParser> ExcelParser::SelectNamedRange(int) { Pending("SelectNamedRange"); }
}  // namespace ooxml

namespace ooxml_parser_imp {
OOXMLDOMParser* XMLParserFactory::AcquireDOMParser(TFFS_PRIVATE_PATH*, OOXMLParseActivityMonitor*) {
    Pending("AcquireDOMParser");
}
void XMLParserFactory::ReleaseDOMParser(OOXMLDOMParser*) { Pending("ReleaseDOMParser"); }
OOXMLEventParser* XMLParserFactory::AcquireEventParser(TFFS_PRIVATE_PATH*) { Pending("AcquireEventParser"); }
void XMLParserFactory::ReleaseEventParser(OOXMLEventParser*) { Pending("ReleaseEventParser"); }
}  // namespace ooxml_parser_imp

}  // namespace Zelto
