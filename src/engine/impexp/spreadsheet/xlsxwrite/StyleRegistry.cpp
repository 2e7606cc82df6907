/*
 * Builds the cell styles of a spreadsheet export and prints them as the styles part of the
 * package. Number formats, fonts, fills, borders and cell formats register themselves on
 * construction; a cell format keeps pointers to its parts and turns them into numeric ids only
 * when it prints. A style hands its cell format's position to the cells, so the ids already
 * written agree with the printed part only while no earlier cell format leaves the registry in
 * between. Startup should run before other formats are made, because several ids count on the
 * presets holding the first positions. Only Startup and GrabExcelMutex take the mutex here, so
 * printing relies on the caller holding it.
 */
#include "engine/impexp/spreadsheet/xlsxwrite/StyleRegistry.h"

#include "basekit/locale/Locale.h"
#include "datacore/hosting/DataCoreController.h"
#include "engine/impexp/spreadsheet/xlsxwrite/PackageParts.h"
#include "engine/impexp/spreadsheet/xmlparse/LexicalCast.h"

namespace Zelto::ooxml {

namespace {

constexpr int32_t kDefaultFontSize = 10;
constexpr int32_t kDefaultThemeColor = 1;
constexpr int32_t kDefaultFontFamily = 2;
constexpr char kDefaultFontName[] = "Verdana";
constexpr char kDefaultFontScheme[] = "minor";

struct LanguageFont {
    LocaleType language;
    const char* name;
    int32_t size;
};

// A language that is not listed keeps the default face and size.
constexpr LanguageFont kLanguageFonts[] = {
    {LocaleType::kJapanese, "MS PGothic", 11},
    {LocaleType::kSimplifiedChinese, "SimSun", 11},
    {LocaleType::kTraditionalChinese, "PMingLiU", 11},
    {LocaleType::kKorean, "Tahoma", 11},
};

std::string Decimal(uint64_t value) { return tools::lexical_cast<std::string>(value); }

void AddValElement(xml::Element& parent, const char* name, const std::string& value) {
    parent.addSubElement(name).setAttribute("val", value);
}

/// Both fonts are made together, normal first, so that their ids are 0 and 1 whichever is asked for first.
struct FontPair {
    FontInstance normal{false};
    FontInstance bold{true};
};

FontPair& Fonts() {
    static FontPair fonts;
    return fonts;
}

// Members are built in declaration order, so swapping these two lines would swap the ids of the
// fills.
struct FillPair {
    Fill none{"none"};
    Fill gray{"gray125"};
};

FillPair& Fills() {
    static FillPair fills;
    return fills;
}

// Prints in registry order, so the child at place n is the object whose registryId is n, which is
// what the cell formats refer to. The count is the registry's size, so this suits only kinds whose
// print adds exactly one child per object; number formats may add none and are handled separately.
template <typename T>
void PrintSection(xml::Element& root, const char* name) {
    const auto& entries = Registered<T>::Entries::getInstance();
    xml::Element& section = root.addSubElement(name);
    section.setAttribute("count", Decimal(entries.size()));
    for (const Registered<T>* object : entries.objects()) object->print(section);
}

}  // namespace

// Number formats

uint32_t NumFmt::getId() const {
    // The position is looked up on each call, so the id drops by one when an earlier format is
    // destroyed. Position 2 gives 164 + 2 = 166. The comparison is case-sensitive: the preset code
    // "General" does not match it and gets id 0 by being registered first.
    const uint32_t position = registryId();
    if (position == 0 || mCode == "GENERAL") return 0;
    return kFirstCustomId + position;
}

void NumFmt::print(xml::Element& parent) const {
    const uint32_t id = getId();
    if (id == 0) return;
    parent.addSubElement("numFmt").setAttribute("formatCode", mCode).setAttribute("numFmtId", Decimal(id));
}

const Format& Format::general() {
    static const Format format("General");
    return format;
}
const Format& Format::text() {
    static const Format format("@");
    return format;
}
const Format& Format::date() {
    static const Format format("mm/dd/yyyy");
    return format;
}
const Format& Format::time() {
    static const Format format("[hh]:mm:ss");
    return format;
}
// Startup does not make this one or the boolean format, so their positions, and with them their
// ids, depend on when they are first asked for.
const Format& Format::timestamp() {
    static const Format format("mm/dd/yyyy hh:mm:ss");
    return format;
}
const Format& Format::boolean() {
    static const Format format("\"Yes\";\"Yes\";\"No\"");
    return format;
}

// Fonts

Font::Font(bool bold, int32_t size, int32_t themeColor, std::string name, int32_t family, std::string scheme)
    : mBold(bold ? 1 : 0),
      mSize(size),
      mThemeColor(themeColor),
      mName(std::move(name)),
      mFamily(family),
      mScheme(std::move(scheme)) {}

const Font& Font::normal() { return FontInstance::GetFont(false); }
const Font& Font::bold() { return FontInstance::GetFont(true); }

// Changes the font in place, so its registry position and the pointers held by cell formats stay
// valid. Colour, family and scheme are kept.
void Font::setNameAndSize(const std::string& name, int32_t size) {
    mName = name;
    mSize = size;
}

void Font::print(xml::Element& parent) const {
    xml::Element& font = parent.addSubElement("font");
    // Weight is shown by the presence of an empty "b" element; a normal font has none.
    if (mBold == 1) font.addSubElement("b");
    AddValElement(font, "sz", std::to_string(mSize));
    font.addSubElement("color").setAttribute("theme", std::to_string(mThemeColor));
    AddValElement(font, "name", mName);
    AddValElement(font, "family", std::to_string(mFamily));
    AddValElement(font, "scheme", mScheme);
}

// Starts with the default face and size; GetFont replaces them for the system's language before it
// first hands a font out.
FontInstance::FontInstance(bool bold)
    : Font(bold, kDefaultFontSize, kDefaultThemeColor, kDefaultFontName, kDefaultFontFamily, kDefaultFontScheme) {}

// Gives the font without applying the language, unlike GetFont. SetFontForLanguage depends on
// this: it runs inside the initializer of a static in GetFont, which must not be entered again
// from there.
FontInstance& FontInstance::sNormalFont() { return Fonts().normal; }
FontInstance& FontInstance::sBoldFont() { return Fonts().bold; }

const Font& FontInstance::GetFont(bool bold) {
    // The static's initializer runs once, even with several threads, so the language is read a
    // single time and later calls only pick a font.
    static const bool languageSet = [] {
        SetFontForLanguage(Locale(LocaleType::kSystem).GetType());
        return true;
    }();
    (void)languageSet;
    return bold ? static_cast<const Font&>(sBoldFont()) : sNormalFont();
}

void FontInstance::SetFontForLanguage(LocaleType language) {
    const char* name = kDefaultFontName;
    int32_t size = kDefaultFontSize;
    // Each language is listed once, so at most one entry applies: Korean gives Tahoma at 11, an
    // unlisted language leaves Verdana at 10.
    for (const LanguageFont& entry : kLanguageFonts) {
        if (entry.language != language) continue;
        name = entry.name;
        size = entry.size;
    }
    sNormalFont().setNameAndSize(name, size);
    sBoldFont().setNameAndSize(name, size);
}

// Fills, borders, alignments

const Fill& Fill::none() { return Fills().none; }
const Fill& Fill::gray() { return Fills().gray; }

void Fill::print(xml::Element& parent) const {
    parent.addSubElement("fill").addSubElement("patternFill").setAttribute("patternType", mPatternType);
}

// Every cell format uses this border, so it is registered by the time the first cell format is.
const Border& Border::none() {
    static const Border border;
    return border;
}

void Border::print(xml::Element& parent) const {
    xml::Element& border = parent.addSubElement("border");
    for (const char* side : {"left", "right", "top", "bottom", "diagonal"}) border.addSubElement(side);
}

// Goes inside the "xf" of a cell format. Alignments are registered, but they have no section of
// their own in the styles part and their ids are not printed.
void AlignmentImpl::print(xml::Element& parent) const {
    parent.addSubElement("alignment").setAttribute("horizontal", mHorizontal).setAttribute("vertical", "top");
}

// The alignment keeps a pointer to impl, so impl is declared first; statics are destroyed in
// reverse order, and the pointer's target outlives it.
const Alignment& Alignment::general() {
    static const AlignmentImpl impl("general");
    static const Alignment alignment(impl);
    return alignment;
}
const Alignment& Alignment::left() {
    static const AlignmentImpl impl("left");
    static const Alignment alignment(impl);
    return alignment;
}
const Alignment& Alignment::right() {
    static const AlignmentImpl impl("right");
    static const Alignment alignment(impl);
    return alignment;
}
const Alignment& Alignment::center() {
    static const AlignmentImpl impl("center");
    static const Alignment alignment(impl);
    return alignment;
}

// Cell formats

CellXfs::CellXfs(const NumFmt& format, const Font& font, const AlignmentImpl& alignment, bool applyAlignment,
                 bool applyNumberFormat, bool applyFont)
    : mNumFmt(&format),
      mFont(&font),
      mFill(&Fill::none()),
      mBorder(&Border::none()),
      mAlignment(&alignment),
      mApplyAlignment(applyAlignment),
      mApplyNumberFormat(applyNumberFormat),
      mApplyFont(applyFont) {}

// Ids are resolved here, at printing time, so they match the sections printed in the same pass.
// The number format goes through getId, as its id is not its plain position. After Startup on
// empty registries, the date preset prints numFmtId 166 and 0 for fontId, fillId, borderId and
// xfId.
void CellXfs::print(xml::Element& parent) const {
    xml::Element& xf = parent.addSubElement("xf");
    xf.setAttribute("numFmtId", Decimal(mNumFmt->getId()));
    xf.setAttribute("fontId", Decimal(mFont->registryId()));
    xf.setAttribute("fillId", Decimal(mFill->registryId()));
    xf.setAttribute("borderId", Decimal(mBorder->registryId()));
    xf.setAttribute("xfId", Decimal(mFormatId));
    // Without the flag the alignment is left out altogether, not just marked as unapplied.
    if (mApplyAlignment) {
        xf.setAttribute("applyAlignment", "1");
        mAlignment->print(xf);
    }
    if (mApplyNumberFormat) xf.setAttribute("applyNumberFormat", "1");
    if (mApplyFont) xf.setAttribute("applyFont", "1");
}

// Styles

std::recursive_mutex Style::sExcelMutex;

// The font, alignment and format are kept by address through the cell format, so they must outlive
// this style.
Style::Style(const Font& font, const Alignment& alignment, const Format& format, bool applyAlignment,
             bool applyNumberFormat, bool applyFont)
    : mCellXfs(std::make_unique<CellXfs>(format.numFmt(), font, alignment.impl(), applyAlignment, applyNumberFormat,
                                         applyFont)) {}

// The cell format is built from the member, since the parameter is already empty after the move.
// This works because mFormat is declared before mCellXfs and so is initialized first. The format
// must not be null.
Style::Style(std::unique_ptr<Format> format, const Alignment& alignment)
    : mFormat(std::move(format)),
      mCellXfs(std::make_unique<CellXfs>(mFormat->numFmt(), Font::normal(), alignment.impl(), true, true, true)) {}

Style::~Style() {
    // The cell format points at the number format, so it leaves its registry first.
    mCellXfs.reset();
    mFormat.reset();
}

// Computed anew each time: destroying an earlier style lowers this id by one, so a string obtained
// before that no longer names this style.
std::string Style::getStyleId() const { return Decimal(mCellXfs->registryId()); }

const Style& Style::NormalStyle() {
    static const Style style(Font::normal(), Alignment::general(), Format::general(), false, false, false);
    return style;
}
const Style& Style::columnName() {
    static const Style style(Font::bold(), Alignment::center(), Format::general(), true, true, true);
    return style;
}
const Style& Style::text() {
    static const Style style(Font::normal(), Alignment::left(), Format::text(), true, true, true);
    return style;
}
// Built from the same values as NormalStyle, yet it has its own id, because the registry keeps
// equal cell formats apart.
const Style& Style::general() {
    static const Style style(Font::normal(), Alignment::general(), Format::general(), false, false, false);
    return style;
}
const Style& Style::date() {
    static const Style style(Font::normal(), Alignment::right(), Format::date(), true, true, true);
    return style;
}
const Style& Style::time() {
    static const Style style(Font::normal(), Alignment::right(), Format::time(), true, true, true);
    return style;
}

// The new lock is taken before the old one is released, so a caller whose lock already holds this
// mutex locks it twice for a moment. That works only because the mutex is recursive.
void Style::GrabExcelMutex(std::unique_lock<std::recursive_mutex>& lock) {
    if (!DataCoreController::sEngineController->LocksSharedTables()) return;
    lock = std::unique_lock<std::recursive_mutex>(sExcelMutex);
}

void Style::Startup() {
    // Taken before the static below is reached, so no thread can wait for the mutex inside the
    // initializer while the mutex's holder waits for that initializer.
    std::lock_guard<std::recursive_mutex> guard(sExcelMutex);
    static const bool made = [] {
        // The order fixes the ids. On empty registries the cell formats get 0 to 5, and the number
        // formats General, text, date and time get positions 0 to 3.
        for (const auto preset : {&NormalStyle, &columnName, &text, &general, &date, &time}) preset();
        return true;
    }();
    (void)made;
}

const CellStyle& CellStyle::normal() {
    static const CellStyle style{"Normal", 0, 0};
    return style;
}

// The zeros are positions, so they mean whatever was registered first of each kind.
const CellStyleXfs& CellStyleXfs::normal() {
    static const CellStyleXfs format{0, 0, 0, 0};
    return format;
}

// The whole tree is built first and reaches the stream only in the last call, which is why a count
// can be set after its children. Sections follow the order that the spreadsheet schema sets for a
// style sheet. With just the presets of Startup, numFmts holds three formats, 165 to 167, out of
// four registered.
void Styles::print(std::ostream& stream) const {
    xml::Document document("styleSheet");
    xml::Element& root = document.rootElement();
    root.setAttribute("xmlns", uri::kSpreadsheetMain);

    xml::Element& numFmts = root.addSubElement("numFmts");
    for (const Registered<NumFmt>* format : Registered<NumFmt>::Entries::getInstance().objects())
        format->print(numFmts);
    // Formats with id 0 print nothing, so the count is of what was printed.
    numFmts.setAttribute("count", Decimal(numFmts.childCount()));

    PrintSection<Font>(root, "fonts");
    PrintSection<Fill>(root, "fills");
    PrintSection<Border>(root, "borders");
    // Every cell format names style format 0, so the part holds it, and the cell style that stands on it.
    const CellStyleXfs& styleFormat = CellStyleXfs::normal();
    root.addSubElement("cellStyleXfs")
        .setAttribute("count", "1")
        .addSubElement("xf")
        .setAttribute("numFmtId", Decimal(styleFormat.numFmtId))
        .setAttribute("fontId", Decimal(styleFormat.fontId))
        .setAttribute("fillId", Decimal(styleFormat.fillId))
        .setAttribute("borderId", Decimal(styleFormat.borderId));
    PrintSection<CellXfs>(root, "cellXfs");
    const CellStyle& style = CellStyle::normal();
    root.addSubElement("cellStyles")
        .setAttribute("count", "1")
        .addSubElement("cellStyle")
        .setAttribute("name", style.name)
        .setAttribute("xfId", Decimal(style.formatId))
        .setAttribute("builtinId", Decimal(style.builtinId));
    document.print(stream);
}

}  // namespace Zelto::ooxml
