// The page format of Print Setup and the print settings of Print and Print PDF, with the records of other platforms
// carried unchanged, and where Print PDF takes its print options from and saves them to.

#include "engine/xml/classic/steps/PrintStepOptions.h"

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "basekit/geometry/Coord.h"
#include "basekit/locale/Locale.h"
#include "basekit/number/FixPt.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/schema/DBFieldSpec.h"
#include "engine/foundation/xml/XMLReading.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/options/PageFormatScripting.h"
#include "engine/script/options/PrintSettingsScripting.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/steps/StepReferenceOptions.h"
#include "engine/xml/classic/steps/StepVocabulary.h"
#include "engine/xml/classic/steps/XMLIScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptUtils.h"

namespace Zelto {

namespace {

using S = StepId;
using Word = std::u16string_view;
using PDFFlag = uint32_t;
namespace Slot = StepSlot::PrintPDF;

// Writes and reads the page format of Print Setup and the print settings of Print and Print PDF.
// The two public functions choose the element by the kind of step; private pairs then move the
// values between attributes and a PageFormatScripting or PrintSettingsScripting object, which is
// fetched from the step before writing and stored in it after reading. Both elements share the
// handling of platform records, kept as encoded children with a type. Print PDF adds children of
// its own for the save type, the password and the two print option targets, and these are read
// only after the common settings have been stored.
constexpr Word kPageFormat = u"PageFormat";
constexpr Word kPrintSettings = u"PrintSettings";
constexpr Word kPlatformData = u"PlatformData";
constexpr Word kPlatformType = u"PlatformType";
constexpr Word kPaperTop = u"PaperTop";
constexpr Word kPaperLeft = u"PaperLeft";
constexpr Word kPaperBottom = u"PaperBottom";
constexpr Word kPaperRight = u"PaperRight";
constexpr Word kPrintableWidth = u"PrintableWidth";
constexpr Word kPrintableHeight = u"PrintableHeight";
constexpr Word kScaleFactor = u"ScaleFactor";
constexpr Word kPageOrientation = u"PageOrientation";
constexpr Word kPrintType = u"PrintType";
constexpr Word kNumCopies = u"NumCopies";
constexpr Word kCollated = u"collated";
constexpr Word kAllPages = u"AllPages";
constexpr Word kFromPage = u"FromPage";
constexpr Word kToPage = u"ToPage";
constexpr Word kPrintToFile = u"PrintToFile";
constexpr Word kPageNumberingOffset = u"PageNumberingOffset";
constexpr Word kSavePrintOptionsTo = u"SavePrintOptionsTo";
constexpr Word kUsePrintOptionsFrom = u"UsePrintOptionsFrom";
constexpr Word kPassword = u"Password";
constexpr Word kSaveType = u"SaveType";
constexpr Word kFile = u"File";
constexpr Word kSource = u"Source";

/// Print PDF's save type: its print options go to a file, or come from a source.
constexpr int32_t kSaveToFile = 1;
constexpr int32_t kSaveToSource = 2;

/// Print PDF writes its settings while any of these is set, even without a stored record.
constexpr PDFFlag kPrintPDFOptions = StepFlag::kSpecification | StepFlag::PDFFile::kSavePrintOptionsTo |
                                     StepFlag::PDFFile::kUsePrintOptionsFrom | StepFlag::PDFFile::kPassword;

/// The children of "PrintSettings" that belong to Print PDF.
constexpr Word kPrintPDFChildren[] = {kSaveType, kPassword, kUsePrintOptionsFrom, kSavePrintOptionsTo};

// One row of a two-way table between a stored code and its word in the XML. The first row doubles
// as the fallback in both directions, so the order of a table matters and a table must not be
// empty.
struct CodeWord {
    int32_t code;
    Word word;
};

constexpr CodeWord kPrintTypes[] = {
    {1, u"BrowsedRecords"}, {2, u"CurrentRecord"},   {3, u"BlankAsFormatted"},
    {4, u"BlankBoxed"},     {5, u"BlankUnderscore"}, {6, u"BlankWithPlaceholder"},
};
constexpr int32_t kDefaultPrintType = 1;

constexpr CodeWord kOrientations[] = {
    {PageFormatCommon::kPortrait, u"Portrait"},
    {PageFormatCommon::kReversePortrait, u"ReversePortrait"},
    {PageFormatCommon::kLandscape, u"Landscape"},
    {PageFormatCommon::kReverseLandscape, u"ReverseLandscape"},
};

// An unknown code is written as the table's first word without an error: print type 9 comes out as
// "BrowsedRecords", an unlisted orientation as "Portrait".
Word WordOf(std::span<const CodeWord> table, int32_t code) {
    const auto found = std::ranges::find(table, code, &CodeWord::code);
    return found == table.end() ? table.front().word : found->word;
}

/// The code of the word; any other is error 11 naming the attribute and the word, and gives the table's first code.
int32_t CodeOf(XMLIScriptStep& reader, std::span<const CodeWord> table, const unistring& word, Word attribute) {
    // The comparison is exact, so "landscape" in lower case is not found; it is logged and read as
    // portrait, the first row.
    const auto found = std::ranges::find(table, word.view(), &CodeWord::word);
    if (found != table.end()) return found->code;
    reader.LogError(unistring(attribute), DBError(Error::kInvalidName), word);
    return table.front().code;
}

Word GetPrintTypeValue(uint16_t type) { return WordOf(kPrintTypes, type); }
Word GetPageOrientationValue(PageFormatCommon::PageOrientation orientation) {
    return WordOf(kOrientations, orientation);
}
uint16_t GetPrintType(XMLIScriptStep& reader, const unistring& word) {
    return static_cast<uint16_t>(CodeOf(reader, kPrintTypes, word, kPrintType));
}
PageFormatCommon::PageOrientation GetPageOrientation(XMLIScriptStep& reader, const unistring& word) {
    return PageFormatCommon::PageOrientation(CodeOf(reader, kOrientations, word, kPageOrientation));
}

/// Measures are written in one fixed locale, so that any file reads them back the same.
const Locale& MeasureLocale() {
    // Built on the first call and shared by all later ones, so writing and reading measures use
    // the same number format whatever the user's locale is.
    static const Locale locale(LocaleType::kEnglish);
    return locale;
}

unistring MeasureText(Coord value) {
    unistring text;
    FixPt(value.AsDouble()).GetText(text, MeasureLocale());
    return text;
}

// The counterpart of MeasureText. The number is given its precision before the text is parsed into
// it.
double MeasureValue(const unistring& text) {
    FixPt number;
    number.Initialize(FixPt::kDefaultPrecision);
    number.Set(text, MeasureLocale());
    return number.AsFloat();
}

/// The low 16 bits of the text's number.
int16_t ShortValue(const unistring& text) { return static_cast<int16_t>(static_cast<uint16_t>(text.StringToNum())); }

void GeneratePlatformData(XMLScriptStep& writer, TF_XML_Result* parent, const std::vector<OpaqueTaggedData>& records) {
    for (const OpaqueTaggedData& record : records) {
        // An empty record gets no element. The reader drops records without bytes as well, so both
        // directions agree that such a record does not exist.
        if (record.bytes.empty()) continue;
        TF_XML_Result* element = writer.GenerateEncodedNodeData(parent, kPlatformData, record.bytes.data(),
                                                                static_cast<uint32_t>(record.bytes.size()));
        if (element) writer.SetAttribute(element, kPlatformType, XMLScriptUtils::GetAttribAsUnistring(record.tag));
    }
}

// Collects the records in document order and also checks the other children, so it reports unknown
// elements for its callers. A record that cannot be used is skipped and the rest are still read.
std::vector<OpaqueTaggedData> GetPlatformData(XMLIScriptStep& reader, const TF_XML_Result* element) {
    std::vector<OpaqueTaggedData> records;
    const auto& tree = reader.GetResults();
    unistring type;
    for (const TF_XML_Result* child = tree->GetFirstChild(element); child; child = tree->GetNextPeer(child)) {
        if (!IsNamed(child, kPlatformData)) {
            // Print PDF's own children are passed over here because GetPrintSettings looks them up
            // afterwards. The exception holds for that step alone: a Password child under Print is
            // logged as unknown.
            const bool printPDFChild =
                reader.IsStep(S::kPrintPDF) && std::ranges::any_of(kPrintPDFChildren, [&](Word name) {
                    return child->name.CaseInsensitiveEqual(name);
                });
            if (!printPDFChild) reader.LogUnknownElement(element->name, child);
            continue;
        }
        // Without a type the bytes could not be given a tag, so the record is reported and left
        // out.
        if (!reader.GetAttribute(child, kPlatformType, type)) {
            reader.LogError(child->name, DBError(Error::kDataMissing), unistring(kPlatformType));
            continue;
        }
        uint32_t size = 0;
        const std::unique_ptr<uint8_t[]> bytes = XMLGetDecodedNodeData(tree, child, size);
        if (!bytes || size == 0) continue;
        records.push_back({XMLScriptUtils::GetAsQuadChar(type), ByteBuffer(bytes.get(), size)});
    }
    return records;
}

TF_XML_Result* GeneratePageFormat(XMLScriptStep& writer, TF_XML_Result* step) {
    TF_XML_Result* element = writer.AppendElement(step, kPageFormat);
    PageFormatScripting format;
    writer.GetStep().GetPageFormatSpec(writer.GetItems(), format);
    // The format holds an origin and a size, while the XML holds four edges, so the bottom and
    // right edges are sums. A left of 18 and a width of 576 are written as a right edge of 594,
    // and GetPageFormat subtracts 18 again to get 576.
    const CoordRect& paper = format.GetUnadjustedPaperRect();
    writer.SetAttribute(element, kPaperTop, MeasureText(paper.top));
    writer.SetAttribute(element, kPaperLeft, MeasureText(paper.left));
    writer.SetAttribute(element, kPaperBottom, MeasureText(paper.top + paper.height));
    writer.SetAttribute(element, kPaperRight, MeasureText(paper.left + paper.width));
    writer.SetAttribute(element, kPrintableWidth, MeasureText(format.GetPrintableWidth()));
    writer.SetAttribute(element, kPrintableHeight, MeasureText(format.GetPrintableHeight()));
    writer.SetAttribute(element, kScaleFactor, MeasureText(format.GetScaling()));
    writer.SetAttribute(element, kPageOrientation, GetPageOrientationValue(format.GetPageOrientation()));
    GeneratePlatformData(writer, element, format.GetOpaqueTaggedData());
    return element;
}

/// Where Print PDF saves or takes its print options: a variable that has a name, or a field.
void GeneratePrintOptionsTarget(XMLScriptStep& writer, TF_XML_Result* parent, Word name, int16_t slot) {
    const ScriptStep& step = writer.GetStep();
    const DBFieldSpec target = step.GetFieldSpec(writer.GetItems(), slot);
    // A variable is identified by the name kept as text in the same slot, so one with an empty
    // name does not count as named.
    const bool namedVariable = ScriptStep::IsVariable(target) && !step.GetTextData(writer.GetItems(), slot).empty();
    // Without a named variable, both the table and the field must be known. Otherwise the function
    // leaves before the parent element is appended, so no empty target element appears.
    if (!namedVariable && (target.GetTableKey() == KUnknown || target.GetFieldKey() == KUnknown)) return;
    StepReferenceOptions::GenerateField(writer, writer.AppendElement(parent, name), target, true, slot);
}

// Serves both Print and Print PDF: the attributes and platform records are common, and the
// children after them are for Print PDF alone.
TF_XML_Result* GeneratePrintSettings(XMLScriptStep& writer, TF_XML_Result* step) {
    const ScriptStep& source = writer.GetStep();
    TF_XML_Result* element = writer.AppendElement(step, kPrintSettings);
    PrintSettingsScripting settings;
    source.GetPrintSpec(writer.GetItems(), settings);
    writer.SetAttribute(element, kPrintType, GetPrintTypeValue(source.GetDocPrintType()));
    writer.SetAttribute(element, kNumCopies, XMLScriptUtils::GetAttribAsUnistring(settings.GetNumberOfCopies()));
    writer.SetAttribute(element, kCollated, StepXML::StateWord(settings.GetCollate()));
    writer.SetAttribute(element, kAllPages, StepXML::StateWord(settings.GetPrintAllPages()));
    // The page range is written only when it applies. GetPrintSettings matches this by not
    // reporting a missing range when all pages are printed.
    if (!settings.GetPrintAllPages()) {
        writer.SetAttribute(element, kFromPage, XMLScriptUtils::GetAttribAsUnistring(settings.GetFirstPage()));
        writer.SetAttribute(element, kToPage, XMLScriptUtils::GetAttribAsUnistring(settings.GetLastPage()));
    }
    writer.SetAttribute(element, kPrintToFile, StepXML::StateWord(settings.GetPrintToFile()));
    writer.SetAttribute(element, kPageNumberingOffset,
                        XMLScriptUtils::GetAttribAsUnistring(settings.GetPageNumberingOffset()));
    GeneratePlatformData(writer, element, settings.GetOpaqueTaggedData());
    if (!writer.IsStep(S::kPrintPDF)) return element;

    // The stored list value wins; the flag decides only when the slot has no value. Below, 1 is
    // written as "File" and any other value as "Source".
    const int32_t saveType = source.GetListValueOr(
        writer.GetItems(), Slot::kSource, source.Has(StepFlag::PDFFile::kSaveTypeFile) ? kSaveToFile : kSaveToSource);
    // The flag is tested before the slot, so a target left in the slot is not written once its
    // option is off.
    if (source.Has(StepFlag::PDFFile::kSavePrintOptionsTo)) {
        GeneratePrintOptionsTarget(writer, element, kSavePrintOptionsTo, Slot::kSavePrintOptionsTo);
    }
    if (source.Has(StepFlag::PDFFile::kUsePrintOptionsFrom)) {
        GeneratePrintOptionsTarget(writer, element, kUsePrintOptionsFrom, Slot::kUsePrintOptionsFrom);
    }
    writer.CreateCalcNode(element, Slot::kPassword, kPassword, source.Has(StepFlag::PDFFile::kPassword));
    writer.AppendElement(element, kSaveType, saveType == kSaveToFile ? kFile : kSource);
    return element;
}

/// The first child of that name, whatever its case.
const TF_XML_Result* FindChildAnyCase(const XMLIScriptStep& reader, const TF_XML_Result* element, Word name) {
    const auto& tree = reader.GetResults();
    for (const TF_XML_Result* child = tree->GetFirstChild(element); child; child = tree->GetNextPeer(child)) {
        if (!child->name.CaseInsensitiveEqual(name)) continue;
        // Only the child that is returned is marked as read; a second one of the same name stays
        // unmarked.
        child->MarkRead();
        return child;
    }
    return nullptr;
}

void GetPrintOptionsTarget(XMLIScriptStep& reader, const TF_XML_Result* element, int16_t slot) {
    // The target is wrapped: the option's element holds a field element, and siblings before it
    // are skipped. Without one, the slot keeps what it had.
    const TF_XML_Result* field = reader.GetResults()->GetFirstChild(element);
    while (field && !IsNamed(field, StepXML::kField)) field = reader.GetResults()->GetNextPeer(field);
    if (!field) return;
    // Starts as an unknown field and is stored only when GetFieldOrVariable succeeds, so a
    // reference that cannot be resolved does not overwrite the slot.
    DBFieldSpec target(KUnknown, KUnknown, 1);
    if (StepReferenceOptions::GetFieldOrVariable(reader, field, slot, false, target)) {
        reader.GetStep().SetFieldSpec(reader.GetItems(), target, slot);
    }
}

void GetPageFormat(XMLIScriptStep& reader, const TF_XML_Result* element) {
    PageFormatScripting format;
    unistring left, top, right, bottom, width, height, value;
    // Reports a missing attribute without stopping, so a single read can log several gaps.
    const auto missing = [&](Word name) {
        reader.LogError(element->name, DBError(Error::kDataMissing), unistring(name));
    };
    // All four edges are needed, since the size is the difference of two of them. If one is
    // absent, the format keeps its initial paper rectangle and a single error under PaperLeft
    // stands for the group.
    if (reader.GetAttribute(element, kPaperLeft, left) && reader.GetAttribute(element, kPaperTop, top) &&
        reader.GetAttribute(element, kPaperRight, right) && reader.GetAttribute(element, kPaperBottom, bottom)) {
        const double x = MeasureValue(left);
        const double y = MeasureValue(top);
        format.SetUnadjustedPaperRect({x, y, MeasureValue(right) - x, MeasureValue(bottom) - y});
    } else {
        missing(kPaperLeft);
    }
    // Width and height are set together or not at all, with PrintableWidth as the name in the
    // error for the pair.
    if (reader.GetAttribute(element, kPrintableWidth, width) &&
        reader.GetAttribute(element, kPrintableHeight, height)) {
        format.SetPrintableDimensions({MeasureValue(width), MeasureValue(height)});
    } else {
        missing(kPrintableWidth);
    }
    if (reader.GetAttribute(element, kScaleFactor, value)) {
        format.SetScaling(MeasureValue(value));
    } else {
        missing(kScaleFactor);
    }
    if (reader.GetAttribute(element, kPageOrientation, value)) {
        format.SetPageOrientation(GetPageOrientation(reader, value));
    } else {
        missing(kPageOrientation);
    }
    format.SetOpaqueTaggedData(GetPlatformData(reader, element));
    // The format is stored even after errors were logged; attributes that were missing keep the
    // values of a new PageFormatScripting.
    reader.GetStep().SetPageFormatSpec(reader.GetItems(), format);
}

void GetPrintSettings(XMLIScriptStep& reader, const TF_XML_Result* element) {
    ScriptStep& step = reader.GetStep();
    PrintSettingsScripting settings;
    unistring value;
    // Each successful read puts its text in the shared value, so the setter on the same line has
    // to use it before the next read replaces it. With report false, a missing attribute goes
    // unlogged.
    const auto read = [&](Word name, bool report = true) {
        if (reader.GetAttribute(element, name, value)) return true;
        if (report) reader.LogError(element->name, DBError(Error::kDataMissing), unistring(name));
        return false;
    };
    if (read(kPrintType)) step.SetDocPrintType(GetPrintType(reader, value));
    // The number is cut to its low 16 bits and taken as signed, as are the pages and the offset
    // below: 65535 is read as -1.
    if (read(kNumCopies)) settings.SetNumberOfCopies(ShortValue(value));
    // Only the exact word for true switches this on; a word in other case, or any other text, is
    // read as off.
    if (read(kCollated)) settings.SetCollate(value == StepXML::kTrue);
    // Has to come before the page range, because the two reads that follow ask the settings
    // whether all pages are printed to decide if a gap is an error.
    if (read(kAllPages)) settings.SetPrintAllPages(value == StepXML::kTrue);
    // A range that is present is taken even when all pages are printed; only the error for a
    // missing one depends on that setting.
    if (read(kFromPage, !settings.GetPrintAllPages())) settings.SetFirstPage(ShortValue(value));
    if (read(kToPage, !settings.GetPrintAllPages())) settings.SetLastPage(ShortValue(value));
    if (read(kPrintToFile)) settings.SetPrintToFile(value == StepXML::kTrue);
    if (read(kPageNumberingOffset)) settings.SetPageNumberingOffset(ShortValue(value));
    settings.SetOpaqueTaggedData(GetPlatformData(reader, element));
    step.SetPrintSpec(reader.GetItems(), settings);
    // The common settings are already stored at this point, so for Print nothing is left to do.
    if (!reader.IsStep(S::kPrintPDF)) return;

    // Without this element the list value is not touched, and a later write falls back on the
    // step's save type flag. Any text other than exactly "File" is taken as a source.
    if (const TF_XML_Result* saveType = FindChildAnyCase(reader, element, kSaveType)) {
        step.SetListValue(reader.GetItems(), Slot::kSource, saveType->value == kFile ? kSaveToFile : kSaveToSource);
    }
    if (const TF_XML_Result* password = FindChildAnyCase(reader, element, kPassword)) {
        reader.GetStepDetailCalc(password, Slot::kPassword, DBDataType::kText);
    }
    if (const TF_XML_Result* from = FindChildAnyCase(reader, element, kUsePrintOptionsFrom)) {
        GetPrintOptionsTarget(reader, from, Slot::kUsePrintOptionsFrom);
    }
    if (const TF_XML_Result* to = FindChildAnyCase(reader, element, kSavePrintOptionsTo)) {
        GetPrintOptionsTarget(reader, to, Slot::kSavePrintOptionsTo);
    }
}

}  // namespace

TF_XML_Result* PrintStepOptions::GenerateStepPrintData(XMLScriptStep& writer, TF_XML_Result* step) {
    const ScriptStep& source = writer.GetStep();
    // Print PDF is handled before the general test because it can have settings to write without
    // the specification flag. With only its password flag set it still writes them, while Print in
    // that state writes nothing.
    if (writer.IsStep(S::kPrintPDF)) {
        return source.Has(kPrintPDFOptions) ? GeneratePrintSettings(writer, step) : nullptr;
    }
    // For the other steps the specification flag is required, and null tells the caller that no
    // element was added.
    if (!source.Has(StepFlag::kSpecification)) return nullptr;
    if (writer.IsStep(S::kPageSetup)) return GeneratePageFormat(writer, step);
    if (writer.IsStep(S::kPrint)) return GeneratePrintSettings(writer, step);
    return nullptr;
}

// The step and the element name must match as a pair. A PageFormat element under Print, or either
// element under some other step, is ignored here without an error.
void PrintStepOptions::GetStepPrintData(XMLIScriptStep& reader, const TF_XML_Result* element) {
    if (reader.IsStep(S::kPageSetup) && IsNamed(element, kPageFormat)) {
        GetPageFormat(reader, element);
    } else if ((reader.IsStep(S::kPrint) || reader.IsStep(S::kPrintPDF)) && IsNamed(element, kPrintSettings)) {
        GetPrintSettings(reader, element);
    }
}

}  // namespace Zelto
