/*
 * Defines the members of ExcelPackage and of the style classes so that callers link, with nearly
 * every body printing a message that names the operation and then aborting the process. Nothing is
 * written to a package here. ExcelPackage.cpp defines the same ExcelPackage members, so a program
 * can link only one of the two.
 */
#include <cstdio>
#include <cstdlib>

#include "engine/impexp/spreadsheet/xlsxwrite/ExcelPackage.h"
#include "engine/impexp/spreadsheet/xlsxwrite/StyleRegistry.h"

namespace Zelto::ooxml {

namespace {
// Being `[[noreturn]]` lets the functions below that return values or references have no return
// statement.
[[noreturn]] void Pending(const char* what) {
    std::fprintf(stderr, "TODO(impexp/spreadsheet): %s\n", what);
    // Ends the process without unwinding, so no destructor runs and no caller can catch this.
    std::abort();
}
}  // namespace

// TODO(impexp/spreadsheet): the package writer and the style registries.
struct ExcelPackage::Impl {};
// Never completes, so no ExcelPackage object comes into being and the other members are reached
// only through one that does not exist.
ExcelPackage::ExcelPackage(const std::string&, const std::string&, const std::string&, const std::string&,
                           const std::string&) {
    Pending("ExcelPackage");
}
// Defaulted here and not in the header because destroying the `unique_ptr` needs Impl to be a
// complete type.
ExcelPackage::~ExcelPackage() = default;
void ExcelPackage::setWorksheetName(const std::string&) { Pending("setWorksheetName"); }
void ExcelPackage::setTitle(const std::string&) { Pending("setTitle"); }
void ExcelPackage::setSubject(const std::string&) { Pending("setSubject"); }
void ExcelPackage::setAuthor(const std::string&) { Pending("setAuthor"); }
void ExcelPackage::BeginWorksheet() { Pending("BeginWorksheet"); }
void ExcelPackage::AddRow() { Pending("AddRow"); }
void ExcelPackage::AddColumn(const std::string&) { Pending("AddColumn"); }
void ExcelPackage::WriteStringCell(const std::string&, const Style&) { Pending("WriteStringCell"); }
void ExcelPackage::WriteCell(const std::string&, const Style&) { Pending("WriteCell"); }
void ExcelPackage::SkipCell() { Pending("SkipCell"); }
void ExcelPackage::EndWorksheet() { Pending("EndWorksheet"); }
void ExcelPackage::WriteSupportingFiles() { Pending("WriteSupportingFiles"); }
Error ExcelPackage::Close() { Pending("Close"); }

// A real object, since a static data member needs one definition; GrabExcelMutex below aborts
// without locking it.
std::recursive_mutex Style::sExcelMutex;
Style::Style(const Font&, const Alignment&, const Format&, bool, bool, bool) { Pending("Style"); }
Style::Style(std::unique_ptr<Format>, const Alignment&) { Pending("Style"); }
Style::~Style() = default;
std::string Style::getStyleId() const { Pending("getStyleId"); }
const Style& Style::NormalStyle() { Pending("NormalStyle"); }
const Style& Style::columnName() { Pending("columnName"); }
const Style& Style::text() { Pending("text"); }
const Style& Style::general() { Pending("general"); }
const Style& Style::date() { Pending("date"); }
const Style& Style::time() { Pending("time"); }
void Style::GrabExcelMutex(std::unique_lock<std::recursive_mutex>&) { Pending("GrabExcelMutex"); }
void Style::Startup() { Pending("Startup"); }
uint32_t NumFmt::getId() const { Pending("getId"); }
void NumFmt::print(xml::Element&) const { Pending("NumFmt::print"); }
// The accessors of Format, Alignment and Font report only their class, so the message does not
// tell which one was called.
const Format& Format::general() { Pending("Format"); }
const Format& Format::text() { Pending("Format"); }
const Format& Format::date() { Pending("Format"); }
const Format& Format::time() { Pending("Format"); }
const Format& Format::timestamp() { Pending("Format"); }
const Format& Format::boolean() { Pending("Format"); }
const Alignment& Alignment::general() { Pending("Alignment"); }
const Alignment& Alignment::left() { Pending("Alignment"); }
const Alignment& Alignment::right() { Pending("Alignment"); }
const Alignment& Alignment::center() { Pending("Alignment"); }
const Font& Font::normal() { Pending("Font"); }
const Font& Font::bold() { Pending("Font"); }

}  // namespace Zelto::ooxml
