// The PDF options of Save Records as PDF and Create PDF File: document information and page numbering, passwords and
// permissions, and how a viewer first shows the document; and the options of the steps that append to, open and close
// a PDF file. Passwords are calculations of the step, carried like every other calculation.

#include "engine/xml/classic/steps/PDFStepOptions.h"

#include <algorithm>
#include <span>

#include "datacore/calc/DBDataType.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/options/PDFSettings.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/steps/StepVocabulary.h"
#include "engine/xml/classic/steps/XMLIScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptStep.h"

namespace Zelto {

namespace {

using S = StepId;
using Word = std::u16string_view;
using P = PDFSettings;

constexpr Word kPDFOptions = u"PDFOptions";
constexpr Word kCreatePDFFile = u"CreatePDFFile";
constexpr Word kAppendPDFFile = u"AppendPDFFile";
constexpr Word kOpenPDFFile = u"OpenPDFFile";
constexpr Word kClosePDFFile = u"ClosePDFFile";
constexpr Word kPDFSaveType = u"PDFSaveType";
constexpr Word kSourceAttr = u"source";
constexpr Word kAppearance = u"appearance";
constexpr Word kDocument = u"Document";
constexpr Word kPages = u"Pages";
constexpr Word kPageRange = u"PageRange";
constexpr Word kNumberFrom = u"NumberFrom";
constexpr Word kAllPages = u"AllPages";
constexpr Word kFrom = u"From";
constexpr Word kTo = u"To";
constexpr Word kSecurity = u"Security";
constexpr Word kView = u"View";
constexpr Word kOpenPassword = u"OpenPassword";
constexpr Word kControlPassword = u"ControlPassword";
constexpr Word kPDFName = u"PDFName";
constexpr Word kTarget = u"Target";
constexpr Word kFileWord = u"File";
constexpr Word kAppend = u"Append";

/// Where the PDF goes: a file, a target field or variable, or appended to an existing file (Save Records as PDF only).
constexpr int32_t kSaveToFile = 0;
constexpr int32_t kSaveToTarget = 1;
constexpr int32_t kSaveAppend = 2;
// Save Records as PDF and the steps that append to, open and close a PDF file keep their save type
// in this same list value; Create PDF File neither writes nor reads it.
constexpr int16_t kSaveTypeSlot = StepSlot::PDFFile::kSaveType;
constexpr int16_t kFileNameSlot = StepSlot::PDFFile::kFileName;

// Pairs the number kept in the step with the word that stands for it in the XML. Lookups in both
// directions take the first match, so codes and words must each be unique within a table.
struct CodeWord {
    uint16_t code;
    Word word;
};

/// The records of Save Records as PDF, in its document print type: the browsed records, the current one, or a blank
/// record in one of four appearances.
constexpr uint16_t kBrowsedRecords = 1;
constexpr uint16_t kCurrentRecord = 2;
// Doubles as the code of the first appearance: 3 is both "BlankRecord" in kSources and
// "AsFormatted" in kAppearances. A blank record read without an "appearance" therefore counts as
// "AsFormatted".
constexpr uint16_t kBlankRecord = 3;
constexpr uint16_t kLastBlankRecord = 6;
constexpr CodeWord kSources[] = {
    {kBrowsedRecords, u"RecordsBeingBrowsed"}, {kCurrentRecord, u"CurrentRecord"}, {kBlankRecord, u"BlankRecord"}};
// The codes must fill the range from kBlankRecord to kLastBlankRecord, since SetPDFOptionsSource
// recognizes a blank record by that range and SetPDFOptionsAppearance by this table.
constexpr CodeWord kAppearances[] = {
    {3, u"AsFormatted"}, {4, u"WithBoxes"}, {5, u"WithUnderlines"}, {6, u"WithPlaceholderText"}};

// The words of this and the following tables are part of the XML format. Changing one makes XML
// written earlier log an error and read as the fallback of its attribute.
constexpr CodeWord kPrinting[] = {
    {P::kNoPrinting, u"NotPermitted"}, {P::kLowResolution, u"LowResolution"}, {P::kHighResolution, u"HighResolution"}};
constexpr CodeWord kEditing[] = {
    {P::kNoEditing, u"NotPermitted"},
    {P::kAssemblePages, u"InsertingDeletingRotatingPages"},
    {P::kFillForms, u"FillingInForms"},
    {P::kComment, u"Commenting"},
    {P::kAnyButExtracting, u"AnyExceptExtractingPages"},
};
constexpr CodeWord kShow[] = {{P::kPageOnly, u"PageOnly"},
                              {P::kBookmarksAndPage, u"BookmarksPanelAndPage"},
                              {P::kPagesAndPage, u"PagesPanelAndPage"}};
constexpr CodeWord kPageLayouts[] = {
    {P::kDefaultLayout, u"Default"},
    {P::kSinglePage, u"SinglePage"},
    {P::kContinuous, u"Continuous"},
    {P::kFacing, u"Facing"},
    {P::kContinuousFacing, u"ContinuousFacing"},
};
constexpr CodeWord kMagnifications[] = {
    {P::kDefaultMagnification, u"Default"},
    {P::kFitPage, u"FitPage"},
    {P::kFitWidth, u"FitWidth"},
    {P::kFitVisible, u"FitVisible"},
    {P::k25Percent, u"25"},
    {P::k50Percent, u"50"},
    {P::k75Percent, u"75"},
    {P::k100Percent, u"100"},
    {P::k125Percent, u"125"},
    {P::k150Percent, u"150"},
    {P::k200Percent, u"200"},
    {P::k400Percent, u"400"},
    {P::k800Percent, u"800"},
};

/// One attribute that keeps a choice from a table in a 16-bit number; `fallback` is written for a number outside the
/// table and read for a word outside it.
struct ChoiceAttribute {
    Word name;
    int16_t slot;
    std::span<const CodeWord> table;
    // Must be a code of `table`: SetChoiceAttribute looks up its word and dereferences the result
    // without a check.
    uint16_t fallback;
};

constexpr ChoiceAttribute kControlPrinting{u"controlPrinting", P::kPrintingSlot, kPrinting, P::kHighResolution};
constexpr ChoiceAttribute kControlEditing{u"controlEditing", P::kEditingSlot, kEditing, P::kAnyButExtracting};
constexpr ChoiceAttribute kViewShow{u"show", P::kInitialViewSlot, kShow, P::kPagesAndPage};
// The fallback is not the "Default" row: an unknown layout is written as "SinglePage", and an
// unknown magnification, below, as "100".
constexpr ChoiceAttribute kViewPageLayout{u"pageLayout", P::kPageLayoutSlot, kPageLayouts, P::kSinglePage};
constexpr ChoiceAttribute kViewMagnification{u"magnification", P::kMagnificationSlot, kMagnifications, P::k100Percent};

// An attribute that keeps a yes-or-no option in a numeric slot. The writer and the reader share
// these constants, so name and slot cannot drift apart.
struct BoolAttribute {
    Word name;
    int16_t slot;
};

constexpr BoolAttribute kRequireOpenPassword{u"requireOpenPassword", P::kRequireOpenPasswordSlot};
constexpr BoolAttribute kRequireControlEditPassword{u"requireControlEditPassword", P::kRequirePermissionsPasswordSlot};
constexpr BoolAttribute kEnableCopying{u"enableCopying", P::kEnableCopyingSlot};
constexpr BoolAttribute kAllowScreenReader{u"allowScreenReader", P::kAllowScreenReaderSlot};

// Returns null for a code outside the table; callers either supply a fallback or write nothing.
const CodeWord* Find(std::span<const CodeWord> table, uint16_t code) {
    const auto found = std::ranges::find(table, code, &CodeWord::code);
    return found == table.end() ? nullptr : &*found;
}

/// The code of the word; another word is error 11 naming the attribute and the word, and gives `fallback`.
uint16_t CodeOf(XMLIScriptStep& reader, std::span<const CodeWord> table, const unistring& word, Word attribute,
                uint16_t fallback) {
    // The comparison is exact, including case: "currentrecord" does not match "CurrentRecord" and
    // ends in the error below.
    const auto found = std::ranges::find(table, word.view(), &CodeWord::word);
    if (found != table.end()) return found->code;
    reader.LogError(unistring(attribute), DBError(Error::kInvalidName), word);
    return fallback;
}

/// Nothing, and null, while the step has no stored options.
TF_XML_Result* SetChoiceAttribute(XMLScriptStep& writer, TF_XML_Result* element, const ChoiceAttribute& attribute) {
    uint16_t code = 0;
    // Leaving the attribute out here is different from an unknown number, which is still written,
    // as the word of the fallback.
    if (!writer.GetStep().GetNumericData(writer.GetItems(), code, attribute.slot)) return nullptr;
    const CodeWord* found = Find(attribute.table, code);
    writer.SetAttribute(element, attribute.name, found ? found->word : Find(attribute.table, attribute.fallback)->word);
    return element;
}

// A missing attribute and an unknown word are treated differently. The first logs an error and
// leaves the slot as it was; the second logs an error in CodeOf and stores the fallback.
void GetChoiceAttribute(XMLIScriptStep& reader, const TF_XML_Result* element, const ChoiceAttribute& attribute) {
    unistring word;
    if (!reader.GetAttribute(element, attribute.name, word)) {
        reader.LogError(element->name, DBError(Error::kDataMissing), unistring(attribute.name));
        return;
    }
    const uint16_t code = CodeOf(reader, attribute.table, word, attribute.name, attribute.fallback);
    // The explicit type keeps the stored number 16 bits wide, the width that SetChoiceAttribute
    // asks for when it reads the slot back.
    reader.GetStep().SetNumericData<uint16_t>(reader.GetItems(), code, attribute.slot);
}

TF_XML_Result* SetPDFSecurityControlPrinting(XMLScriptStep& writer, TF_XML_Result* security) {
    return SetChoiceAttribute(writer, security, kControlPrinting);
}
TF_XML_Result* SetPDFSecurityControlEditing(XMLScriptStep& writer, TF_XML_Result* security) {
    return SetChoiceAttribute(writer, security, kControlEditing);
}
TF_XML_Result* SetPDFViewShow(XMLScriptStep& writer, TF_XML_Result* view) {
    return SetChoiceAttribute(writer, view, kViewShow);
}
TF_XML_Result* SetPDFViewPageLayout(XMLScriptStep& writer, TF_XML_Result* view) {
    return SetChoiceAttribute(writer, view, kViewPageLayout);
}
TF_XML_Result* SetPDFViewPageMagnification(XMLScriptStep& writer, TF_XML_Result* view) {
    return SetChoiceAttribute(writer, view, kViewMagnification);
}
void GetPDFSecurityControlPrinting(XMLIScriptStep& reader, const TF_XML_Result* security) {
    GetChoiceAttribute(reader, security, kControlPrinting);
}
void GetPDFSecurityControlEditing(XMLIScriptStep& reader, const TF_XML_Result* security) {
    GetChoiceAttribute(reader, security, kControlEditing);
}
void GetPDFViewShow(XMLIScriptStep& reader, const TF_XML_Result* view) { GetChoiceAttribute(reader, view, kViewShow); }
void GetPDFViewPageLayout(XMLIScriptStep& reader, const TF_XML_Result* view) {
    GetChoiceAttribute(reader, view, kViewPageLayout);
}
void GetPDFViewMagnification(XMLIScriptStep& reader, const TF_XML_Result* view) {
    GetChoiceAttribute(reader, view, kViewMagnification);
}

/// "source" always; "appearance" only for a blank record.
void SetPDFOptionsSource(XMLScriptStep& writer, TF_XML_Result* options, uint16_t printType) {
    // The print type packs source and appearance into one number. Type 5 gives "BlankRecord" here
    // and "WithUnderlines" in SetPDFOptionsAppearance; type 2 gives "CurrentRecord" and no
    // appearance; a number outside 1 to 6 gives "RecordsBeingBrowsed".
    const bool blank = printType >= kBlankRecord && printType <= kLastBlankRecord;
    const uint16_t source = blank ? kBlankRecord : printType == kCurrentRecord ? kCurrentRecord : kBrowsedRecords;
    // The lookup cannot fail, because `source` has been reduced to one of the three codes that
    // kSources lists.
    writer.SetAttribute(options, kSourceAttr, Find(kSources, source)->word);
}
void SetPDFOptionsAppearance(XMLScriptStep& writer, TF_XML_Result* options, uint16_t printType) {
    // Browsed and current records, 1 and 2, are not in the table, so the lookup itself keeps the
    // attribute away from them.
    if (const CodeWord* appearance = Find(kAppearances, printType)) {
        writer.SetAttribute(options, kAppearance, appearance->word);
    }
}

/// Only Save Records as PDF appends to an existing file.
Word SaveTypeWord(int32_t saveType, bool mayAppend) {
    // A save type that does not fit the step gives an empty word. SaveTypeOf reads an empty text
    // as kSaveToFile, so a stored 2 under Open PDF File comes back as 0.
    switch (saveType) {
        case kSaveToFile: return kFileWord;
        case kSaveToTarget: return kTarget;
        case kSaveAppend: return mayAppend ? kAppend : Word();
        default: return {};
    }
}

// Unlike the choice attributes, an unknown text logs no error and quietly means a file. That
// includes "Append" when `mayAppend` is false. `mayAppend` must agree with the value that the
// writer of the same step uses.
int32_t SaveTypeOf(const unistring& text, bool mayAppend) {
    if (text == kTarget) return kSaveToTarget;
    if (mayAppend && text == kAppend) return kSaveAppend;
    return kSaveToFile;
}

void GenerateSaveType(XMLScriptStep& writer, TF_XML_Result* parent, bool mayAppend) {
    // A step that holds no save type is written as "File", the same choice that the reader gives
    // an unknown text.
    const int32_t saveType = writer.GetStep().GetListValueOr(writer.GetItems(), kSaveTypeSlot, kSaveToFile);
    writer.AppendElement(parent, kPDFSaveType, SaveTypeWord(saveType, mayAppend));
}

// "AllPages" and "PageRange" are written independently of each other: a stored range is kept in
// the XML even when all pages are chosen.
TF_XML_Result* GeneratePDFDocumentPageOptions(XMLScriptStep& writer, TF_XML_Result* document) {
    TF_XML_Result* pages = writer.AppendElement(document, kPages);
    writer.CreateCalcNode(pages, P::kNumberPagesFromSlot, kNumberFrom, false);
    writer.SetBoolAttribFromStepNumericData(pages, kAllPages, P::kAllPagesSlot);
    // The range element has to exist before its bounds can be created in it, so it is added first
    // and taken out again when a bound is missing. With a first page but no last page, "From"
    // disappears together with the range.
    TF_XML_Result* range = writer.AppendElement(pages, kPageRange);
    const bool from = writer.CreateCalcNode(range, P::kFirstPageSlot, kFrom, false) != nullptr;
    const bool to = writer.CreateCalcNode(range, P::kLastPageSlot, kTo, false) != nullptr;
    // A range needs both its bounds.
    if (!from || !to) writer.GetResults()->DeleteChild(pages, range);
    return pages;
}

// The element names must match the table in GetPDFDocumentOptions and the order is the order in
// the XML. "Pages" is added even when none of the four calculations is present.
TF_XML_Result* GeneratePDFDocumentOptions(XMLScriptStep& writer, TF_XML_Result* parent) {
    TF_XML_Result* document = writer.AppendElement(parent, kDocument);
    writer.CreateCalcNode(document, P::kTitleSlot, u"Title", false);
    writer.CreateCalcNode(document, P::kSubjectSlot, u"Subject", false);
    writer.CreateCalcNode(document, P::kAuthorSlot, u"Author", false);
    writer.CreateCalcNode(document, P::kKeywordsSlot, u"Keywords", false);
    GeneratePDFDocumentPageOptions(writer, document);
    return document;
}

TF_XML_Result* GeneratePDFSecurityOptions(XMLScriptStep& writer, TF_XML_Result* parent) {
    TF_XML_Result* security = writer.AppendElement(parent, kSecurity);
    // The two loops around the choice attributes only fix the order in which the attributes are
    // set: the password requirements, then printing and editing, then copying and screen readers.
    for (const BoolAttribute& flag : {kRequireOpenPassword, kRequireControlEditPassword}) {
        writer.SetBoolAttribFromStepNumericData(security, flag.name, flag.slot);
    }
    SetPDFSecurityControlPrinting(writer, security);
    SetPDFSecurityControlEditing(writer, security);
    for (const BoolAttribute& flag : {kEnableCopying, kAllowScreenReader}) {
        writer.SetBoolAttribFromStepNumericData(security, flag.name, flag.slot);
    }
    // The password calculations do not depend on the two requirement attributes above; each is
    // carried on its own, so switching a requirement off does not by itself drop the calculation
    // from the XML.
    writer.CreateCalcNode(security, P::kOpenPasswordSlot, kOpenPassword, false);
    writer.CreateCalcNode(security, P::kPermissionsPasswordSlot, kControlPassword, false);
    return security;
}

// Each of the three setters adds its attribute to the same element and skips it when its number is
// not stored, so the view element can end up without attributes.
TF_XML_Result* GeneratePDFViewOptions(XMLScriptStep& writer, TF_XML_Result* parent) {
    TF_XML_Result* view = writer.AppendElement(parent, kView);
    SetPDFViewShow(writer, view);
    SetPDFViewPageLayout(writer, view);
    SetPDFViewPageMagnification(writer, view);
    return view;
}

/// "Document", "Security" and "View", while the step has stored options. Returns the last.
TF_XML_Result* GeneratePDFOptionGroups(XMLScriptStep& writer, TF_XML_Result* parent) {
    // Without this test a step with no stored options would still get the three group elements,
    // and reading them back would log an error for each choice attribute that is missing.
    if (!writer.GetStep().HasDataKey()) return nullptr;
    GeneratePDFDocumentOptions(writer, parent);
    GeneratePDFSecurityOptions(writer, parent);
    return GeneratePDFViewOptions(writer, parent);
}

/// Append PDF File and Open PDF File: the save type and, while its flag is set, the open password.
void GenerateFileWithPassword(XMLScriptStep& writer, TF_XML_Result* step, Word name) {
    TF_XML_Result* element = writer.AppendElement(step, name);
    GenerateSaveType(writer, element, false);
    // The password shares its slot with the open password of the "Security" group. The flag
    // decides whether it is written here, whereas the group writes it without asking for a flag.
    if (writer.GetStep().Has(StepFlag::PDFFile::kPassword)) {
        writer.CreateCalcNode(element, P::kOpenPasswordSlot, kOpenPassword, false);
    }
}

// Reading

void GetPDFDocumentPageRange(XMLIScriptStep& reader, const TF_XML_Result* range) {
    const auto& tree = reader.GetResults();
    // "From" and "To" may come in either order and are stored separately. That both are needed is
    // enforced when writing, not here.
    for (const TF_XML_Result* child = tree->GetFirstChild(range); child; child = tree->GetNextPeer(child)) {
        if (IsNamed(child, kFrom)) {
            reader.GetStepDetailCalc(child, P::kFirstPageSlot, DBDataType::kText);
        } else if (IsNamed(child, kTo)) {
            reader.GetStepDetailCalc(child, P::kLastPageSlot, DBDataType::kText);
        } else {
            // An unknown child is reported with the name of its parent, and the loop goes on with
            // the next one, so one stray element does not stop the rest from being read.
            reader.LogUnknownElement(range->name, child);
        }
    }
}

// The attribute is read before the children, and both forms of "AllPages" go to the same slot, so
// the element form is applied after the attribute.
void GetPDFDocumentPageOptions(XMLIScriptStep& reader, const TF_XML_Result* pages) {
    reader.GetStepNumericDataFromBoolAttrib(pages, kAllPages, P::kAllPagesSlot);
    const auto& tree = reader.GetResults();
    for (const TF_XML_Result* child = tree->GetFirstChild(pages); child; child = tree->GetNextPeer(child)) {
        if (IsNamed(child, kNumberFrom)) {
            reader.GetStepDetailCalc(child, P::kNumberPagesFromSlot, DBDataType::kText);
        } else if (IsNamed(child, kAllPages)) {
            // The same option, given as an element.
            reader.GetStepNumericDataFromBoolAttrib(child, StepXML::kState, P::kAllPagesSlot);
        } else if (IsNamed(child, kPageRange)) {
            // The range is read whatever "AllPages" says, which matches the writer keeping both.
            GetPDFDocumentPageRange(reader, child);
        } else {
            reader.LogUnknownElement(pages->name, child);
        }
    }
}

void GetPDFDocumentOptions(XMLIScriptStep& reader, const TF_XML_Result* document) {
    struct Named {
        Word name;
        int16_t slot;
    };
    // Static because `information` points into this array. The four names must stay in step with
    // those that GeneratePDFDocumentOptions writes.
    static constexpr Named kInformation[] = {{u"Title", P::kTitleSlot},
                                             {u"Subject", P::kSubjectSlot},
                                             {u"Author", P::kAuthorSlot},
                                             {u"Keywords", P::kKeywordsSlot}};
    const auto& tree = reader.GetResults();
    for (const TF_XML_Result* child = tree->GetFirstChild(document); child; child = tree->GetNextPeer(child)) {
        // Over an array the search returns a plain pointer, and the end of the array means that
        // the child is none of the four; "Pages" is tried next.
        const auto* information = std::ranges::find(kInformation, child->name.view(), &Named::name);
        if (information != std::end(kInformation)) {
            reader.GetStepDetailCalc(child, information->slot, DBDataType::kText);
        } else if (IsNamed(child, kPages)) {
            GetPDFDocumentPageOptions(reader, child);
        } else {
            reader.LogUnknownElement(document->name, child);
        }
    }
}

void GetPDFSecurityOptions(XMLIScriptStep& reader, const TF_XML_Result* security) {
    // The requirements come from the attributes alone: a password child found further down does
    // not switch its requirement on.
    for (const BoolAttribute& flag : {kRequireOpenPassword, kRequireControlEditPassword}) {
        reader.GetStepNumericDataFromBoolAttrib(security, flag.name, flag.slot);
    }
    GetPDFSecurityControlPrinting(reader, security);
    GetPDFSecurityControlEditing(reader, security);
    for (const BoolAttribute& flag : {kEnableCopying, kAllowScreenReader}) {
        reader.GetStepNumericDataFromBoolAttrib(security, flag.name, flag.slot);
    }
    const auto& tree = reader.GetResults();
    // The passwords are child elements because they are calculations; the other security options
    // are plain attributes of the element and have been read by now.
    for (const TF_XML_Result* child = tree->GetFirstChild(security); child; child = tree->GetNextPeer(child)) {
        if (IsNamed(child, kOpenPassword)) {
            reader.GetStepDetailCalc(child, P::kOpenPasswordSlot, DBDataType::kText);
        } else if (IsNamed(child, kControlPassword)) {
            reader.GetStepDetailCalc(child, P::kPermissionsPasswordSlot, DBDataType::kText);
        } else {
            reader.LogUnknownElement(security->name, child);
        }
    }
}

/// The children of "View" are not read.
void GetPDFViewOptions(XMLIScriptStep& reader, const TF_XML_Result* view) {
    // A "View" that lacks one of these attributes logs an error for it, leaves that slot alone and
    // still has the other two read.
    GetPDFViewShow(reader, view);
    GetPDFViewPageLayout(reader, view);
    GetPDFViewMagnification(reader, view);
}

/// "Document", "Security" and "View"; false for any other child.
bool GetPDFOptionGroup(XMLIScriptStep& reader, const TF_XML_Result* child) {
    // Returning false without logging leaves the decision to the caller: GetStepPDFOptions goes on
    // to try the save type, while GetCreatePDFFileOptions reports the child as unknown.
    if (IsNamed(child, kDocument)) {
        GetPDFDocumentOptions(reader, child);
    } else if (IsNamed(child, kSecurity)) {
        GetPDFSecurityOptions(reader, child);
    } else if (IsNamed(child, kView)) {
        GetPDFViewOptions(reader, child);
    } else {
        return false;
    }
    return true;
}

void GetPDFOptionsSource(XMLIScriptStep& reader, const TF_XML_Result* element) {
    ScriptStep& step = reader.GetStep();
    unistring word;
    if (!reader.GetAttribute(element, kSourceAttr, word)) {
        // The print type stays what it was before. GetPDFOptionsAppearance, which runs next, then
        // tests that older value.
        reader.LogError(element->name, DBError(Error::kDataMissing), unistring(kSourceAttr));
    } else {
        // "BlankRecord" stores 3, which the appearance may refine afterwards; an unknown word is
        // logged and counts as the browsed records.
        step.SetDocPrintType(CodeOf(reader, kSources, word, kSourceAttr, kBrowsedRecords));
    }
}

/// Read after "source": the appearance belongs to a blank record only.
void GetPDFOptionsAppearance(XMLIScriptStep& reader, const TF_XML_Result* element) {
    unistring word;
    if (!reader.GetAttribute(element, kAppearance, word)) return;
    // The word is translated before the print type is tested, so a misspelled appearance is logged
    // even where the appearance is then dropped. An unknown one counts as 3, "AsFormatted".
    const uint16_t appearance = CodeOf(reader, kAppearances, word, kAppearance, kBlankRecord);
    // With source "BlankRecord" and appearance "WithBoxes" the print type goes from 3 to 4. With
    // "CurrentRecord" it is 2 and stays 2, because an appearance stored over it would turn the
    // source into a blank record.
    if (reader.GetStep().GetDocPrintType() == kBlankRecord) reader.GetStep().SetDocPrintType(appearance);
}

/// The children of the steps that append to, open and close a PDF file: the save type and one calculation that
/// `calculation` names, kept in `slot`; `flag` is set when the calculation is read.
void GetPDFFileOptions(XMLIScriptStep& reader, const TF_XML_Result* element, Word calculation, int16_t slot,
                       uint32_t flag) {
    const auto& tree = reader.GetResults();
    for (const TF_XML_Result* child = tree->GetFirstChild(element); child; child = tree->GetNextPeer(child)) {
        if (IsNamed(child, kPDFSaveType)) {
            // None of these steps can append in the sense of the save type, hence false, the same
            // value that their writers pass.
            reader.GetStep().SetListValue(reader.GetItems(), kSaveTypeSlot, SaveTypeOf(child->value, false));
        } else if (IsNamed(child, calculation)) {
            // GetStepCalc is given the first element inside the named child, whereas
            // GetStepDetailCalc elsewhere is given the named child itself.
            reader.GetStepCalc(tree->GetFirstChild(child), slot, DBDataType::kText);
            // Finding the element is what sets the flag. GenerateFileWithPassword writes the
            // password only under that flag, so without this line a password that was read would
            // be lost on the next write. Zero means that the calculation has no flag.
            if (flag) reader.GetStep().SetFlag(flag, true);
        } else {
            reader.LogUnknownElement(element->name, child);
        }
    }
}

}  // namespace

// Any other step gets null and no element. The save type and the source are written even when the
// step has no stored options; only the groups depend on those.
TF_XML_Result* PDFStepOptions::GenerateStepPDFOptions(XMLScriptStep& writer, TF_XML_Result* step) {
    if (!writer.IsStep(S::kSaveRecordsAsPDF)) return nullptr;
    TF_XML_Result* options = writer.AppendElement(step, kPDFOptions);
    GenerateSaveType(writer, options, true);
    SetPDFOptionsSource(writer, options, writer.GetStep().GetDocPrintType());
    // Source and appearance are derived from the same print type, so they cannot contradict each
    // other in the XML.
    SetPDFOptionsAppearance(writer, options, writer.GetStep().GetDocPrintType());
    GeneratePDFOptionGroups(writer, options);
    return options;
}

// The element is added even when there are no stored options, and then stays empty. Unlike the
// append, open and close writers, this one returns the new element.
TF_XML_Result* PDFStepOptions::GenerateCreatePDFFileOptions(XMLScriptStep& writer, TF_XML_Result* step) {
    TF_XML_Result* create = writer.AppendElement(step, kCreatePDFFile);
    GeneratePDFOptionGroups(writer, create);
    return create;
}

TF_XML_Result* PDFStepOptions::GenerateAppendPDFFileOptions(XMLScriptStep& writer, TF_XML_Result* step) {
    GenerateFileWithPassword(writer, step, kAppendPDFFile);
    // The result is the step element that was passed in, not the "AppendPDFFile" element added
    // below it.
    return step;
}

TF_XML_Result* PDFStepOptions::GenerateOpenPDFFileOptions(XMLScriptStep& writer, TF_XML_Result* step) {
    GenerateFileWithPassword(writer, step, kOpenPDFFile);
    return step;
}

TF_XML_Result* PDFStepOptions::GenerateClosePDFFileOptions(XMLScriptStep& writer, TF_XML_Result* step) {
    TF_XML_Result* element = writer.AppendElement(step, kClosePDFFile);
    GenerateSaveType(writer, element, false);
    // The name is written only when the PDF is in a target; a step without a stored save type
    // counts as a file and gets none. The reader does not repeat this test and takes "PDFName"
    // under either save type.
    if (writer.GetStep().GetListValueOr(writer.GetItems(), kSaveTypeSlot, kSaveToFile) == kSaveToTarget) {
        writer.CreateCalcNode(element, kFileNameSlot, kPDFName, false);
    }
    return step;
}

void PDFStepOptions::GetStepPDFOptions(XMLIScriptStep& reader, const TF_XML_Result* element) {
    // This must come before the appearance, which is accepted only once the source has set the
    // print type to 3.
    GetPDFOptionsSource(reader, element);
    GetPDFOptionsAppearance(reader, element);
    const auto& tree = reader.GetResults();
    for (const TF_XML_Result* child = tree->GetFirstChild(element); child; child = tree->GetNextPeer(child)) {
        // The three groups are consumed first; only a child that is none of them is compared with
        // the save type and, failing that, logged. The order of the children in the XML does not
        // matter.
        if (GetPDFOptionGroup(reader, child)) continue;
        if (IsNamed(child, kPDFSaveType)) {
            // True here as in GenerateStepPDFOptions; with false, "Append" would be read as "File"
            // and a step that appends would change its meaning.
            reader.GetStep().SetListValue(reader.GetItems(), kSaveTypeSlot, SaveTypeOf(child->value, true));
        } else {
            reader.LogUnknownElement(element->name, child);
        }
    }
}

// Only the three groups are known here, so a "PDFSaveType" child is logged as unknown, in keeping
// with the writer, which never adds one.
void PDFStepOptions::GetCreatePDFFileOptions(XMLIScriptStep& reader, const TF_XML_Result* element) {
    const auto& tree = reader.GetResults();
    for (const TF_XML_Result* child = tree->GetFirstChild(element); child; child = tree->GetNextPeer(child)) {
        if (!GetPDFOptionGroup(reader, child)) reader.LogUnknownElement(element->name, child);
    }
}

void PDFStepOptions::GetAppendPDFFileOptions(XMLIScriptStep& reader, const TF_XML_Result* element) {
    // Append and open read the same content, an optional open password with its flag; only the
    // name of the element that holds it differs between the two steps.
    GetPDFFileOptions(reader, element, kOpenPassword, P::kOpenPasswordSlot, StepFlag::PDFFile::kPassword);
}

void PDFStepOptions::GetOpenPDFFileOptions(XMLIScriptStep& reader, const TF_XML_Result* element) {
    GetPDFFileOptions(reader, element, kOpenPassword, P::kOpenPasswordSlot, StepFlag::PDFFile::kPassword);
}

void PDFStepOptions::GetClosePDFFileOptions(XMLIScriptStep& reader, const TF_XML_Result* element) {
    // No flag goes with the name: whether it is written again depends on the save type alone, as
    // GenerateClosePDFFileOptions decides.
    GetPDFFileOptions(reader, element, kPDFName, kFileNameSlot, 0);
}

}  // namespace Zelto
