/*
 * Prints the fixed parts of the package and places each in its folder. Small parts are built as an
 * xml::Document or sent through an xml::Emitter, and PackageContents creates the file, lets the
 * part print itself and reports the result of closing it. SheetWriter handles the worksheet
 * separately, keeping it open while rows arrive. The parts refer to each other by literal names
 * and relation ids, so the content types, the two relation lists, the workbook and the file names
 * used by PackageContents have to change together.
 */
#include "engine/impexp/spreadsheet/xlsxwrite/PackageParts.h"

#include <cstdio>

#include "engine/impexp/spreadsheet/xlsxwrite/StyleRegistry.h"

namespace Zelto::tools {

// Time 0 gives 1970-01-01T00:00:00Z: `tm_year` is 70 and counts from 1900, `tm_mon` is 0 and
// counts from January, hence the two additions.
std::string formatTimeISO8601(std::time_t seconds) {
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

}  // namespace Zelto::tools

namespace Zelto::ooxml {

namespace {

// The application properties name this system as the one that wrote the package.
constexpr char kApplicationName[] = "Tessaform";
constexpr char kApplicationVersion[] = "12.0000";
// Value of the `xsi:type` attribute that the package format requires on the created and modified
// dates.
constexpr char kDateTimeType[] = "dcterms:W3CDTF";

// One row of the content types part: `element` is Default for a rule by file extension or Override
// for a single part, and `keyName` is the attribute that carries `key`.
struct ContentType {
    const char* element;
    const char* keyName;
    const char* key;
    const char* type;
};

// Has to list the parts that PackageContents writes. A part without an Override falls back to the
// rule for its extension: "/xl/styles.xml" would become plain "application/xml" and no longer be
// recognised as styles. The two relation parts need no row of their own because the "rels"
// extension covers them.
constexpr ContentType kContentTypes[] = {
    {"Default", "Extension", "rels", "application/vnd.openxmlformats-package.relationships+xml"},
    {"Default", "Extension", "xml", "application/xml"},
    {"Override", "PartName", "/xl/workbook.xml",
     "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"},
    {"Override", "PartName", "/docProps/app.xml",
     "application/vnd.openxmlformats-officedocument.extended-properties+xml"},
    {"Override", "PartName", "/xl/worksheets/sheet1.xml",
     "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"},
    {"Override", "PartName", "/xl/sharedStrings.xml",
     "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"},
    {"Override", "PartName", "/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml"},
    {"Override", "PartName", "/xl/styles.xml",
     "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"},
};

// Emits an element that holds only text. With `typeAttribute` given, an enclosing element must
// have declared the `xsi` prefix, as CoreProps::print does; with null the attribute is left out.
void EmitTextElement(xml::Emitter& emitter, const std::string& name, const std::string& text,
                     const char* typeAttribute = nullptr) {
    emitter.OpenElement(name);
    if (typeAttribute) emitter.EmitAttribute("xsi:type", typeAttribute);
    // Attributes belong to the start tag, so they have to be emitted before this call.
    emitter.EmitChildrenNow();
    emitter.EmitText(text);
    emitter.CloseElement(name);
}

// A value placed directly in the vector, for vectors whose entries share one type, such as a
// vt:lpstr holding "Sheet1".
class SimpleValue final : public Value {
public:
    SimpleValue(std::string element, std::string text) : mElement(std::move(element)), mText(std::move(text)) {}
    void addToElement(xml::Element& element) const override { element.addSubElement(mElement).addText(mText); }

private:
    std::string mElement;
    std::string mText;
};

// A value wrapped in its own vt:variant, which lets one vector mix types: the heading pairs hold a
// string followed by a number.
class VariantValue final : public Value {
public:
    VariantValue(std::string element, std::string text) : mElement(std::move(element)), mText(std::move(text)) {}
    void addToElement(xml::Element& element) const override {
        element.addSubElement("vt:variant").addSubElement(mElement).addText(mText);
    }

private:
    std::string mElement;
    std::string mText;
};

}  // namespace

// Relationships

void Relations::AddRelation(const std::string& id, const std::string& type, const std::string& target) {
    mRelations.push_back({id, type, target});
}

// Ids are written as given and not checked for duplicates; the derived classes keep them unique
// within their own part.
void Relations::print(std::ostream& stream) const {
    xml::Emitter emitter(stream);
    emitter.EmitXMLHeader();
    emitter.OpenElement("Relationships");
    emitter.EmitAttribute("xmlns", uri::kPackageRelationships);
    emitter.EmitChildrenNow();
    for (const Relation& relation : mRelations) {
        emitter.OpenElement("Relationship");
        emitter.EmitAttribute("Id", relation.id);
        emitter.EmitAttribute("Type", relation.type);
        emitter.EmitAttribute("Target", relation.target);
        emitter.CloseElement("Relationship");
    }
    emitter.CloseElement("Relationships");
}

// Targets are relative to the package root, where the "_rels" folder of this part lies.
PackageRelations::PackageRelations() {
    AddRelation("rId1", uri::kOfficeDocumentRelation, "xl/workbook.xml");
    AddRelation("rId2", uri::kCorePropertiesRelation, "docProps/core.xml");
    AddRelation("rId3", uri::kExtendedPropertiesRelation, "docProps/app.xml");
}

// Targets are relative to the "xl" folder, so the worksheet is "worksheets/sheet1.xml" without a
// leading "xl/". Workbook::print refers to the sheet as "rId1", so that id has to stay with the
// worksheet.
WorkbookRelations::WorkbookRelations() {
    AddRelation("rId1", uri::kWorksheetRelation, "worksheets/sheet1.xml");
    AddRelation("rId2", uri::kSharedStringsRelation, "sharedStrings.xml");
    AddRelation("rId3", uri::kStylesRelation, "styles.xml");
}

void ContentTypes::print(std::ostream& stream) const {
    xml::Document document("Types");
    document.setAttribute("xmlns", uri::kContentTypes);
    for (const ContentType& type : kContentTypes) {
        document.addSubElement(type.element)
            .setAttribute(type.keyName, type.key)
            .setAttribute("ContentType", type.type);
    }
    document.print(stream);
}

// Properties

CoreProps::CoreProps() : mCreated(std::time(nullptr)) {}

void CoreProps::print(std::ostream& stream) const {
    xml::Emitter emitter(stream);
    // Formatted once and used for both dates, so created and modified are the same text.
    const std::string created = tools::formatTimeISO8601(mCreated);
    emitter.EmitXMLHeader();
    emitter.OpenElement("cp:coreProperties");
    // The prefixes used by the elements below have to be declared here on the root.
    emitter.EmitAttribute("xmlns:cp", uri::kCoreProperties);
    emitter.EmitAttribute("xmlns:dc", uri::kDublinCore);
    emitter.EmitAttribute("xmlns:dcterms", uri::kDublinCoreTerms);
    emitter.EmitAttribute("xmlns:dcmitype", uri::kDublinCoreTypes);
    emitter.EmitAttribute("xmlns:xsi", uri::kSchemaInstance);
    emitter.EmitChildrenNow();
    EmitTextElement(emitter, "dc:creator", mCreator);
    EmitTextElement(emitter, "dc:title", mTitle);
    EmitTextElement(emitter, "dc:subject", mSubject);
    EmitTextElement(emitter, "dcterms:created", created, kDateTimeType);
    EmitTextElement(emitter, "dcterms:modified", created, kDateTimeType);
    emitter.CloseElement("cp:coreProperties");
}

void Vector::addString(const std::string& text) { mValues.push_back(std::make_unique<SimpleValue>("vt:lpstr", text)); }

void Vector::addInt(const std::string& text) { mValues.push_back(std::make_unique<SimpleValue>("vt:i4", text)); }

void Vector::addVariant(const std::string& elementName, const std::string& text) {
    mValues.push_back(std::make_unique<VariantValue>(elementName, text));
}

// Appends the whole vector under `element`, as its values stand at the time of the call; values
// added later do not appear.
void Vector::addToElement(xml::Element& element) const {
    xml::Element& vector = element.addSubElement("vt:vector");
    // The size is taken from the list itself and so matches the children written next: the two
    // heading variants give size 2 with base type "variant".
    vector.setAttribute("baseType", mBaseType).setAttribute("size", std::to_string(mValues.size()));
    for (const auto& value : mValues) value->addToElement(vector);
}

void AppProps::print(std::ostream& stream) const {
    xml::Document document("Properties");
    document.setAttribute("xmlns", uri::kExtendedProperties).setAttribute("xmlns:vt", uri::kPropertyTypes);
    document.addSubElement("Application").addText(kApplicationName);
    document.addSubElement("DocSecurity").addText("0");
    document.addSubElement("ScaleCrop").addText("false");

    // A heading pair is a group's name followed by its number of parts, here "Worksheets" and 1;
    // the names themselves follow in TitlesOfParts.
    Vector headings("variant");
    headings.addVariant("vt:lpstr", "Worksheets");
    headings.addVariant("vt:i4", "1");
    headings.addToElement(document.addSubElement("HeadingPairs"));

    Vector titles("lpstr");
    for (const std::string& title : mTitles) titles.addString(title);
    titles.addToElement(document.addSubElement("TitlesOfParts"));

    for (const char* flag : {"LinksUpToDate", "SharedDoc", "HyperlinksChanged"}) {
        document.addSubElement(flag).addText("false");
    }
    document.addSubElement("AppVersion").addText(kApplicationVersion);
    document.print(stream);
}

// The workbook

Sheet& Workbook::getSheet(size_t) { return mSheet; }

void Workbook::print(std::ostream& stream) const {
    xml::Emitter emitter(stream);
    emitter.EmitXMLHeader();
    emitter.OpenElement("workbook");
    emitter.EmitAttribute("xmlns", uri::kSpreadsheetMain);
    emitter.EmitAttribute("xmlns:r", uri::kRelationships);
    emitter.EmitChildrenNow();
    emitter.OpenElement("workbookPr");
    // Zero selects the 1900 date system, so date cells have to hold serial numbers counted on that
    // basis.
    emitter.EmitAttribute("date1904", "0");
    emitter.CloseElement("workbookPr");
    emitter.OpenElement("sheets");
    emitter.EmitChildrenNow();
    emitter.OpenElement("sheet");
    emitter.EmitAttribute("name", mWorksheetName);
    emitter.EmitAttribute("sheetId", "1");
    // Resolved through WorkbookRelations, where "rId1" leads to "worksheets/sheet1.xml".
    emitter.EmitAttribute("r:id", "rId1");
    emitter.CloseElement("sheet");
    emitter.CloseElement("sheets");
    emitter.CloseElement("workbook");
}

// The package's folders

PackageContents::PackageContents(const std::string& path)
    : mFileSystem(path, true),
      mRoot(mFileSystem.getRoot()),
      mDocProps(mRoot.createSubdir("docProps", true)),
      mXL(mRoot.createSubdir("xl", true)) {}

// Index 1 gives "sheet1.xml". The file is returned still unwritten; the caller opens its stream
// and has to close it.
fs::File PackageContents::CreateWorksheetFile(uint64_t index) {
    return mXL.createSubdir("worksheets", true).createFile("sheet" + std::to_string(index) + ".xml");
}

// Printing returns nothing, so the result of closing the stream is what tells whether the part was
// written whole.
bool PackageContents::WritePart(fs::File file, const tools::Printable& part) {
    part.print(file.getOStream());
    return file.closeOStream();
}

bool PackageContents::WritePackageRels() {
    return WritePart(mRoot.createSubdir("_rels", true).createFile(".rels"), PackageRelations());
}

bool PackageContents::WriteWorkbookRels() {
    return WritePart(mXL.createSubdir("_rels", true).createFile("workbook.xml.rels"), WorkbookRelations());
}

// The package format fixes this name, brackets included, and its place in the root.
bool PackageContents::WriteContentTypes() { return WritePart(mRoot.createFile("[Content_Types].xml"), ContentTypes()); }

bool PackageContents::WriteStyles() { return WritePart(mXL.createFile("styles.xml"), Styles()); }

bool PackageContents::WriteSharedStrings(const Workbook& workbook) {
    return WritePart(mXL.createFile("sharedStrings.xml"), workbook.getSharedStrings());
}

bool PackageContents::WriteCoreProps(const CoreProps& properties) {
    return WritePart(mDocProps.createFile("core.xml"), properties);
}

bool PackageContents::WriteAppProps(const AppProps& properties) {
    return WritePart(mDocProps.createFile("app.xml"), properties);
}

bool PackageContents::WriteWorkbook(const Workbook& workbook) {
    return WritePart(mXL.createFile("workbook.xml"), workbook);
}

// The worksheet

SheetWriter::SheetWriter(Workbook& workbook, fs::File file)
    : mWorkbook(workbook), mFile(std::move(file)), mEmitter(mFile.getOStream()) {
    // Uses the emitter built over `mFile`, not over the parameter, which has been moved from by
    // then. No row is open after this.
    mWorkbook.getSheet().BeginWorksheet(mEmitter);
}

SheetWriter::~SheetWriter() {
    try {
        End();
    } catch (...) {
        // A destructor reports nothing; `End` called before tells.
    }
}

// A row is ended only when the next one begins or the worksheet ends. Two calls and then End
// produce BeginRow, EndRow, BeginRow, EndRow, EndWorksheet.
void SheetWriter::AddRow() {
    if (mRowOpen) {
        mWorkbook.getSheet().EndRow(mEmitter);
    } else {
        mRowOpen = true;
    }
    mWorkbook.getSheet().BeginRow(mEmitter);
}

// The row has to be ended before the worksheet that encloses it. A repeated call returns true
// whatever the first one returned, so the first result is the one to keep.
bool SheetWriter::End() {
    if (mEnded) return true;
    // Set before anything is written, so that if a step below throws, the destructor's call does
    // not end the worksheet a second time.
    mEnded = true;
    if (mRowOpen) mWorkbook.getSheet().EndRow(mEmitter);
    mWorkbook.getSheet().EndWorksheet(mEmitter);
    return mFile.closeOStream();
}

}  // namespace Zelto::ooxml
