// The printed descriptions of the option records that a step keeps: sort order, find requests, PDF options, the
// dialog of Insert File, Perform Find/Replace and Show Custom Dialog.

#include "basekit/locale/Locale.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/sets/DBRequestSet.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/schema/DBSortSpec.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "engine/impexp/spec/TFTranslationData.h"
#include "engine/impexp/spec/TFTranslationProfile.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/StepTextStyles.h"
#include "engine/script/options/FileFilterSpec.h"
#include "engine/script/options/PDFSettings.h"
#include "engine/script/text/StepTextResources.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "engine/script/text/print/StepPrintText.h"
#include "strings/common.h"
#include "strings/scripts.h"
#include "strings/step_labels.h"
#include "strings/step_text.h"

namespace Zelto {

namespace {

// Separates paragraphs inside a Text; sort entries, find requests and bracketed sections are each
// parted by it.
constexpr char16_t kParagraphBreak = u'\r';

// Shortens the calls to ScriptStep::AppendString in this namespace. An empty piece adds nothing,
// its label included, so callers can pass the result of a lookup without testing it. They pass 0
// as separator where the piece directly follows a section header or is the first of its section.
void Add(Text& text, const unistring& piece, ResourceId label = {}, bool quoted = false, char16_t separator = u';') {
    ScriptStep::AppendString(text, piece, label, quoted, separator);
}

/// Closes the bracket in which the text stands and opens another on a line of its own.
void SectionBreak(Text& text) {
    (void)text.Append(csPlain, u" ]");
    (void)text.Append(kParagraphBreak);
    (void)text.Append(csPlain, u"[ ");
}

// Leaves the new bracket open: the next SectionBreak closes it, or whoever closes the text as a
// whole. The text must therefore already stand inside an open bracket when this is called.
void Section(Text& text, ResourceId header) {
    SectionBreak(text);
    (void)text.Append(csItalic, Localized(header));
}

/// The name of a language among those of the string table, by the name that does not depend on the user's language.
unistring LanguageName(LocaleType language) {
    // Column 2 of the string table holds the name that serves as key, column 1 the one to show.
    // The search is linear over all ids and stops at the first match.
    const unistring key = Locale::GetNonLocalizedName(language);
    for (int id : DBResource::GetStringIds(StringTable::kLanguages)) {
        if (DBResource::GetResourceString(StringTable::kLanguages, id, 2) == key) {
            return DBResource::GetResourceString(StringTable::kLanguages, id, 1);
        }
    }
    // A language that the table lacks gives an empty name, and AppendSortSpec then prints neither
    // the name nor its label.
    return {};
}

/// A stored choice among `count` texts from `first`; a value out of range shows nothing.
unistring Choice(ResourceId first, uint16_t value, uint16_t count) {
    // The value is unsigned, so the upper bound is the only test needed. With a count of 3, value
    // 2 gives the text at first + 2, while 3 gives an empty string, which Add drops together with
    // its label.
    return value < count ? Localized(first + value) : unistring();
}

}  // namespace

// Prints the options of the whole order first, then the sorted fields, one to a paragraph, as a
// single labelled piece. Without the restore flag nothing is read or printed.
void ScriptStep::AppendSortSpec(const DBCatalogItemList& list, Text& text) const {
    if (!Has(StepFlag::kRestore)) return;
    DBSortSpec order;
    GetSortSpec(list, order);
    // An order without entries prints nothing at all, not even the two options below.
    if (order.GetEntries().empty()) return;
    if (order.GetMaintain()) Add(text, Localized(StringId::kStepTextKeepSorted));
    if (order.GetBlanksLast()) Add(text, Localized(StringId::kStepTextBlanksLast));

    const DBFileUser& file = list.GetFileUser();
    // The entries are collected apart from `text`, so that emptiness tells whether an entry is the
    // first, and so that the label of the sort order is put once before all of them.
    Text entries;
    for (const auto& entry : order.GetEntries()) {
        if (!entries.empty()) (void)entries.Append(kParagraphBreak);
        AppendFieldName(list, entries, entry.field);
        // A value list takes the place of the direction: an entry prints either the quoted name of
        // its list or ascending/descending, not both.
        if (entry.HasValueList()) {
            Add(entries, file.GetValueListCatalog().GetMemberName(entry.valueList), StringId::kStepTextByValueList,
                true);
        } else {
            Add(entries,
                Localized(entry.IsDescending() ? StringId::kStepTextDescending : StringId::kStepTextAscending));
        }
        // The summary field is optional; an unknown field key means that the entry has none.
        if (entry.summaryField.GetFieldKey() != KUnknown) {
            AppendFieldName(list, entries, entry.summaryField, StringId::kStepTextBySummaryField);
        }
        // An entry without a language of its own leaves this piece out.
        if (entry.language != LocaleType::kNone) {
            Add(entries, LanguageName(entry.language), StringId::kStepTextSortLanguage, true);
        }
    }
    AppendText(text, entries, StringId::kStepTextSortOrder, false, u';');
}

// Loads the stored requests into a request set made for this purpose, then prints each as its kind
// (find or omit) followed by its criteria. Does nothing without the restore flag or when the set
// can't be created.
void ScriptStep::AppendFindRequests(const DBCatalogItemList& list, Text& text) const {
    if (!Has(StepFlag::kRestore)) return;
    const auto requests = DBRequestSet::Create(list.GetFileUser(), KUnknown, KNull);
    if (!requests) return;
    GetFindRequestSet(list, *requests);
    Text all;
    // Add names no style for its pieces, so the collected text gets plain as its default.
    all.SetDefaultStyle(csPlain);
    for (const DBRequest& request : requests->GetRequests()) {
        if (request.criteria.empty()) break;
        // Built anew for each request, so the test for emptiness below puts the joining word
        // between the criteria of one request and not before the first.
        Text criteria;
        for (const auto& [field, criterion] : request.criteria) {
            if (!criteria.empty()) (void)criteria.Append(csPlain, Localized(StringId::kStepTextAnd));
            // No label and no separator: the joining word already parts this field from the
            // criterion before it. The criterion follows after a colon, in the quotation marks of
            // the user's language.
            AppendFieldName(list, criteria, field, {}, 0);
            (void)criteria.Append(csPlain, u": ");
            (void)criteria.Append(csPlain, ParameterListFactory::WrapInLocalizedSmartQuotes(criterion));
        }
        if (!all.empty()) (void)all.Append(kParagraphBreak);
        Add(all, Localized(request.omit ? StringId::kStepTextOmitRequest : StringId::kStepTextFindRequest));
        AppendText(all, criteria, StringId::kStepTextCriteria, false, u';');
    }
    AppendText(text, all, StringId::kStepTextFindRequests, false, u';');
}

// Prints one of two sets: the stored options with the restore flag, or fixed starting options when
// only the path flag is set. With neither flag the text stays as it was. Calculations and numeric
// data are numbered separately: calculation 1 is the subject, while numeric slot 1 tells whether
// all pages are saved.
void ScriptStep::AppendPDFSpec(const DBCatalogItemList& list, Text& text, bool withPageRange) const {
    const auto number = [&](int16_t slot) { return GetNumericData<uint16_t>(list, slot); };
    const auto flag = [&](int16_t slot) { return GetNumericData<bool>(list, slot); };
    // Tells whether the calculation printed anything, which decides the separator of the pieces
    // after it.
    const auto calc = [&](int16_t slot, ResourceId label, bool separated) {
        return AppendCalcText(list, text, label, slot, separated ? u';' : 0);
    };
    if (Has(StepFlag::kRestore)) {
        if (withPageRange) {
            // The external ID of the step holds the choice of records. Within the known range its
            // distance from kCurrent picks the text, so kCurrent itself gives the first of the
            // run; any other value prints as the browsed records.
            const int16_t records = GetExternalID();
            Add(text, Localized(records >= StepChoice::Records::kCurrent &&
                                        records <= StepChoice::Records::kBlankWithPlaceholders
                                    ? StepTextRun::kPrintRange + (records - StepChoice::Records::kCurrent)
                                    : ResourceId(StringId::kStepPrintBrowsedRecords)));
        }
        Section(text, StringId::kStepTextPDFDocument);
        // `any` records whether the section already holds a piece, so the first one printed has no
        // separator. With an empty title and a subject present, the subject is joined without one
        // and the author then gets a semicolon.
        bool any = calc(0, StringId::kStepTextPDFTitle, false);
        // The call has to stand to the left of ||. With `any` first, a printed title would
        // short-circuit the expression and the subject would never be appended.
        any = calc(1, StringId::kStepTextPDFSubject, any) || any;
        any = calc(2, StringId::kStepTextPDFAuthor, any) || any;
        calc(3, StringId::kStepTextPDFKeywords, any);

        // Opens the bracket for whichever section comes next: the pages when `withPageRange` is
        // set, otherwise security. That is why the header is appended separately here instead of
        // through Section.
        SectionBreak(text);
        if (withPageRange) {
            (void)text.Append(csItalic, Localized(StringId::kStepTextPDFPages));
            calc(4, StringId::kStepTextPDFNumberPagesFrom, false);
            // The two page limits print only when the flag for all pages is off; limits that are
            // still stored are ignored while it is on.
            if (!flag(1)) {
                Add(text, Localized(StringId::kStepTextPDFSomePages), StringId::kStepTextPDFPageRange);
                calc(5, StringId::kStepTextPDFFromPage, true);
                calc(6, StringId::kStepTextPDFToPage, true);
            } else {
                Add(text, Localized(StringId::kStepTextPDFAllPages), StringId::kStepTextPDFPageRange);
            }
            SectionBreak(text);
        }
        (void)text.Append(csItalic, Localized(StringId::kStepTextPDFSecurity));
        // The two password entries are fixed texts chosen by flags; the passwords themselves are
        // not read here.
        const bool openPassword = flag(2);
        if (openPassword) Add(text, Localized(StringId::kStepTextPDFOpenPassword), {}, false, 0);
        const bool permissionsPassword = flag(3);
        if (permissionsPassword) {
            Add(text, Localized(StringId::kStepTextPDFPermissionsPassword), {}, false, openPassword ? u';' : 0);
        }
        // The separator depends on whether either password text came before. With only the
        // permissions password set, that text follows the header directly and the printing choice
        // gets the semicolon.
        Add(text, Choice(StepTextRun::kPDFPrinting, number(4), 3), StringId::kStepTextPDFPrinting, false,
            openPassword || permissionsPassword ? u';' : 0);
        Add(text, Choice(StepTextRun::kPDFEditing, number(5), 5), StringId::kStepTextPDFEditing);
        if (flag(6)) Add(text, Localized(StringId::kStepTextPDFCopying));
        if (flag(7)) Add(text, Localized(StringId::kStepTextPDFScreenReaders));

        // The last section reads numeric slots 8 to 10. The counts passed to Choice must match the
        // number of texts in each run: with 13 magnifications, the stored values 0 to 12 are
        // shown.
        Section(text, StringId::kStepTextPDFInitialView);
        Add(text, Choice(StepTextRun::kPDFShow, number(8), 3), StringId::kStepTextPDFShow, false, 0);
        Add(text, Choice(StepTextRun::kPDFPageLayout, number(9), 5), StringId::kStepTextPDFPageLayout);
        Add(text, Choice(StepTextRun::kPDFMagnification, number(10), 13), StringId::kStepTextPDFMagnification);
        // Keeps the starting options below from being printed after the stored ones.
        return;
    }
    if (!Has(StepFlag::kPath)) return;
    // The options with which a new step starts.
    Add(text, Localized(StringId::kStepPrintBrowsedRecords));
    Section(text, StringId::kStepTextPDFDocument);
    // One text stands for the title, subject, author and keywords, as there are no stored
    // calculations to show.
    Add(text, Localized(StringId::kStepTextPDFDefaultInfo), StringId::kStepTextPDFDocumentInfo, false, 0);
    Section(text, StringId::kStepTextPDFPages);
    (void)text.Append(u'1');
    Add(text, Localized(StringId::kStepTextPDFAllPages), StringId::kStepTextPDFPageRange);
    Section(text, StringId::kStepTextPDFSecurity);
    // The PDFSettings constants are added to the start of a run just as Choice adds a stored
    // value, so the order of the texts has to agree with the numbering of the constants. The same
    // holds for editing and for the three choices of the initial view.
    Add(text, Localized(StepTextRun::kPDFPrinting + PDFSettings::kHighResolution), StringId::kStepTextPDFPrinting,
        false, 0);
    Add(text, Localized(StepTextRun::kPDFEditing + PDFSettings::kAnyButExtracting), StringId::kStepTextPDFEditing);
    Add(text, Localized(StringId::kStepTextPDFCopying));
    Add(text, Localized(StringId::kStepTextPDFScreenReaders));
    Section(text, StringId::kStepTextPDFInitialView);
    Add(text, Localized(StepTextRun::kPDFShow + PDFSettings::kPagesAndPage), StringId::kStepTextPDFShow, false, 0);
    Add(text, Localized(StepTextRun::kPDFPageLayout + PDFSettings::kSinglePage), StringId::kStepTextPDFPageLayout);
    Add(text, Localized(StepTextRun::kPDFMagnification + PDFSettings::k100Percent),
        StringId::kStepTextPDFMagnification);
}

// Title and filters each get a section only if there is something to show, whereas storage,
// display and compression always get one once the dialog options are on.
void ScriptStep::AppendFileFilterSpec(const DBCatalogItemList& list, Text& text) const {
    if (!Has(StepFlag::InsertFile::kDialogOptions)) return;
    const FileFilterSpec filter(*this, list);
    if (!filter.GetDialogTitle().empty()) {
        Section(text, StringId::kStepTextFilterDialogTitle);
        (void)text.Append(csPlain, filter.GetDialogTitle());
    }
    if (filter.GetFilterListSize() != 0) {
        Section(text, StringId::kStepFilters);
        // Each filter closes the bracket before it, the first one that of the header, and opens
        // its own, indented by two more spaces. A filter named Images with the extensions *.png
        // ends up as "[ Images: ( *.png )" on its own line.
        for (size_t position = 0; position < filter.GetFilterListSize(); ++position) {
            (void)text.Append(csPlain, u" ]");
            (void)text.Append(kParagraphBreak);
            (void)text.Append(csPlain, u"  [ ");
            unistring name = filter.GetFilterName(position);
            name += u':';
            (void)text.Append(csItalic, name);
            unistring extensions = u" ( ";
            extensions += filter.GetFilterExtensions(position);
            extensions += u" )";
            (void)text.Append(csPlain, extensions);
        }
    }
    Section(text, StringId::kStepTextStorage);
    // There is no default case: a setting outside the three values leaves the header alone in its
    // section. The same goes for compression below.
    switch (filter.GetStorageSetting()) {
        case FileFilterSpec::Storage::kUserChoice:
            (void)text.Append(csPlain, Localized(StringId::kStepTextStorageUserChoice));
            break;
        case FileFilterSpec::Storage::kReference:
            (void)text.Append(csPlain, Localized(StringId::kStepStorageReference));
            break;
        case FileFilterSpec::Storage::kInsert:
            (void)text.Append(csPlain, Localized(StringId::kStepStorageInsert));
            break;
    }
    // Here the header itself names the choice and no text follows it. Anything but kContent counts
    // as the icon.
    Section(text, filter.GetDisplaySetting() == FileFilterSpec::Display::kContent ? StringId::kStepDisplayContent
                                                                                  : StringId::kStepTextDisplayIcon);
    Section(text, StringId::kStepTextCompression);
    switch (filter.GetCompressSetting()) {
        case FileFilterSpec::Compress::kUserChoice:
            (void)text.Append(csPlain, Localized(StringId::kStepTextCompressionUserChoice));
            break;
        case FileFilterSpec::Compress::kNever:
            (void)text.Append(csPlain, Localized(StringId::kStepNeverCompress));
            break;
        case FileFilterSpec::Compress::kAlways: (void)text.Append(csPlain, Localized(StringId::kStepCompress)); break;
    }
}

// Splits the step over two outputs: the options that flags stand for go to the second line,
// everything kept in the step's data goes into the brackets.
void ScriptStep::GetPrintFindReplace(const DBCatalogItemList& list, Text& brackets, Text& secondLine) const {
    unistring flags;
    AppendFlags(flags, true, nullptr);
    Add(secondLine, flags);
    // A step without a data key has no stored calculations or choices, so only its flags are
    // printed.
    if (!HasDataKey()) return;
    AppendCalcText(list, brackets, StringId::kStepTextFindWhat, StepSlot::FindReplace::kFind);
    AppendCalcText(list, brackets, StringId::kStepTextReplaceWith, StepSlot::FindReplace::kReplace);
    const auto number = [&](int16_t slot) { return GetNumericData<int32_t>(list, slot); };
    const int32_t operation = number(0);
    // Values 1 to 3 pick the text that many places after the first of the run; 0 and anything out
    // of range take the first. So 2 gives the third text, and 7 gives the same text as 0.
    Add(brackets,
        Localized(operation >= 1 && operation <= 3 ? StepTextRun::kFindReplaceOperation + operation
                                                   : StepTextRun::kFindReplaceOperation),
        StringId::kStepTextOperation);
    const int32_t direction = number(1);
    // Only 1 and 2 name a single direction; any other value, 0 included, means both.
    Add(brackets,
        Localized(direction == 1   ? StringId::kStepTextForward
                  : direction == 2 ? StringId::kStepTextBackward
                                   : StringId::kStepTextAllDirections),
        StringId::kStepTextDirection);
    // The two matching options carry no label and are joined with a comma, so they read as a
    // continuation of the direction before them.
    if (GetNumericData<bool>(list, 4)) Add(brackets, Localized(StringId::kStepTextMatchCase), {}, false, u',');
    if (GetNumericData<bool>(list, 5)) Add(brackets, Localized(StringId::kStepTextWholeWords), {}, false, u',');
    // For this choice and the next, any value other than 0 restricts the search to the current
    // record or field.
    Add(brackets, Localized(number(2) != 0 ? StringId::kStepTextCurrentRecordOnly : StringId::kStepTextAllRecords),
        StringId::kStepTextSearchAcross);
    Add(brackets, Localized(number(3) != 0 ? StringId::kStepTextCurrentFieldOnly : StringId::kStepTextAllFields),
        StringId::kStepTextSearchWithin);
}

// Prints title and message, then the buttons, the size and position of the dialog, and last the
// input fields. Buttons and inputs find their data by adding their own number to a fixed offset,
// so changing an offset changes which stored data is read.
void ScriptStep::GetPrintShowCustomDialog(const DBCatalogItemList& list, Text& text) const {
    using namespace StepSlot::CustomDialog;
    if (!HasDataKey()) return;
    AppendCalcText(list, text, StringId::kStepTextDialogTitle, kTitle);
    AppendCalcText(list, text, StringId::kStepTextDialogMessage, kMessage);
    // A button keeps its fixed text in the text slot of its own number, its formula 5 further on
    // among the calculations, and its commit flag 3 further on among the numeric data. For the
    // last button, number 2, these are text 2, calculation 7 and numeric slot 5.
    constexpr int16_t kButtonCount = 3;
    constexpr int16_t kButtonCalculations = 5;
    constexpr int16_t kButtonCommits = 3;
    constexpr int16_t kInputCalculations = 2;
    for (int16_t button = 0; button < kButtonCount; ++button) {
        const ResourceId label = StepTextRun::kCustomDialogButton + button;
        const unistring stored = GetTextData(list, button);
        bool shown = false;
        // A single space counts as no text, so such a button falls through to its formula.
        if (!stored.empty() && stored != u" ") {
            Add(text, stored, label, true);
            shown = true;
        } else {
            // Read only to learn whether a formula exists; AppendCalcText fetches it again by slot
            // and reports whether it printed.
            unistring formula;
            (void)GetCalculationString(list, formula, static_cast<int16_t>(button + kButtonCalculations));
            if (!formula.empty()) {
                shown = AppendCalcText(list, text, label, static_cast<int16_t>(button + kButtonCalculations), u',');
            }
        }
        // The commit choice belongs to a label that was printed; a button with neither text nor
        // formula leaves out both.
        if (shown) {
            const bool commits = GetNumericData<bool>(list, static_cast<int16_t>(button + kButtonCommits));
            Add(text, Localized(commits ? StringId::kYes : StringId::kNo), StringId::kStepTextCommitData, true, u',');
        }
    }
    AppendCalcText(list, text, StringId::kStepHeight, kHeight);
    AppendCalcText(list, text, StringId::kStepWidth, kWidth);
    AppendCalcText(list, text, StringId::kStepTop, kTop);
    AppendCalcText(list, text, StringId::kStepLeft, kLeft);
    for (int16_t input = kFirstInputField; input <= kLastInputField; ++input) {
        const DBFieldSpec field = GetFieldSpec(list, input);
        // Has to be known before the keys are tested: a variable is accepted as target even where
        // the table or field key is unknown.
        const bool isVariable = IsVariable(field);
        // An input without a target is left out entirely, along with its password option and its
        // calculation.
        if (!isVariable && (field.GetTableKey() == KUnknown || field.GetFieldKey() == KUnknown)) continue;
        const ResourceId label = StepTextRun::kCustomDialogInput + input;
        if (isVariable) {
            // The name of a variable is kept as text, in a slot found by adding the input's number
            // to kTargetVariableSlot; the repetition comes from the field reference.
            unistring name = GetTextData(list, static_cast<int16_t>(kTargetVariableSlot + input));
            AppendRepetition(list, field, name);
            Add(text, name, label);
        } else {
            AppendFieldName(list, text, field, label);
        }
        // The input's own number is its slot for the password option, while its calculation lies 2
        // slots further on. Both are joined with commas, as details of the target just printed.
        if (GetNumericData<bool>(list, input)) Add(text, Localized(StringId::kStepOpenPassword), {}, false, u',');
        AppendCalcText(list, text, {}, static_cast<int16_t>(input + kInputCalculations), u',');
    }
}

// For the printed texts of import, export and Print to PDF

unistring MissingProfileString(const DBCatalogItemList& list, const HBAbstractKey& dataKey) {
    // The file type is looked up in the profile, whose key lies below the data key of the step.
    const QuadChar type = TFTranslationProfile::GetFileType(list.GetDataPos(), dataKey + KProfile);
    // This type names no particular format, so there is nothing to say about it and the caller
    // gets an empty string.
    if (type == TFTranslationData::FTAllAvailable) return {};
    unistring text = Localized(StringId::kStepOfFileType);
    text += u' ';
    text += type.GetQuadAsText();
    return text;
}

// Prefers the stored source and falls back on the path flag. `list` may be null, in which case the
// flag alone decides.
int16_t GetPrintContainerPDFSourceType(const ScriptStep& step, const DBCatalogItemList* list) {
    int32_t source = 0;
    // GetListValue returns true when it finds no value, hence the negation. A stored number that
    // is neither of the two sources is treated like a missing one.
    if (list && !step.GetListValue(*list, StepSlot::PrintPDF::kSource, source) &&
        (source == StepChoice::PrintPDFSource::kFile || source == StepChoice::PrintPDFSource::kContainer)) {
        return static_cast<int16_t>(source);
    }
    return step.Has(StepFlag::kPath) ? StepChoice::PrintPDFSource::kFile : StepChoice::PrintPDFSource::kContainer;
}

// The text is looked up on the first call and kept from then on, so the returned reference stays
// valid for callers that hold it.
const unistring& GetPrintContainerPDFFileLabel() {
    static const unistring label = Localized(StringId::kFrameFile);
    return label;
}

// Kept after the first lookup in the same way as the file label.
const unistring& GetPrintContainerPDFSourceLabel() {
    static const unistring label = Localized(StringId::kStepPDFContainer);
    return label;
}

}  // namespace Zelto
