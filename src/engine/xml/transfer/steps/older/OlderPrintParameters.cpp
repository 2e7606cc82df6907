/*
 * Carries three sets of step options through the V1 form of the XML: page setup, print settings,
 * and the dialog options of a step that inserts a file. A writer asks the step's flags first, and
 * without them it leaves its block out. A reader raises those flags when it finds the block, fills
 * a fresh settings object from it and stores that object in the step's list. Labels are written
 * for people beside the numbers; the readers use the numbers. Sizes and scales are converted
 * between points or factors and the hundredths that documents use.
 */
#include <cmath>

#include "basekit/text/DotStringsManager.h"
#include "basekit/text/Text.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/options/FileFilterSpec.h"
#include "engine/script/options/PageFormatScripting.h"
#include "engine/script/options/PrintSettingsScripting.h"
#include "engine/session/TFFileUser.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/steps/V1_ScriptStepXML.h"
#include "strings/step_labels.h"
#include "strings/step_text.h"

namespace Zelto {
namespace {

const unistring kCalculationName{kXMLEngine_Calculation_Tag};
// Both bits together mean that the step holds print options of its own.
constexpr uint32_t kKeepsPrintOptions = StepFlag::kRestore | StepFlag::kSpecification;
constexpr uint32_t kHasDialogOptions = StepFlag::InsertFile::kDialogOptions;
// Paper sizes are held in points, and the document counts hundredths of an inch.
constexpr double kPointsPerInch = 72;
// Serves twice: it turns a scaling factor into percent and inches into hundredths of an inch.
constexpr double kPercent = 100;

// Compares with the whole mask, since a plain test for non-zero would accept a step with just one
// of the two flags.
bool KeepsPrintOptions(const ScriptStep& step) { return (step.GetFlags() & kKeepsPrintOptions) == kKeepsPrintOptions; }

/// Sizes and scales as documents write them: to hundredths, with "." for the point and without trailing zeros, so that
/// the reader gets back what it reads.
unistring HundredthsText(double value) {
    // A height of 841.89 points comes in as about 1169.2917 and leaves as 1169.29.
    const double rounded = std::round(value * 100) / 100;
    // A whole result goes through an integer and so has no decimal part: 850.004 rounds to 850 and
    // is written as "850".
    if (rounded == std::trunc(rounded)) return unistring::NumToString(static_cast<int64_t>(rounded));
    return unistring::NumToString(rounded);
}

double NumberOf(const unistring& text) {
    // Text that does not convert to a double falls back on StringToNum instead of being refused.
    if (const std::optional<double> number = text.ToDouble()) return *number;
    return static_cast<double>(text.StringToNum());
}

unistring OrientationLabel(int32_t orientation) {
    // The range check keeps a foreign number from picking some unrelated string. The labels must
    // follow the order of the orientation values, from portrait to kReverseLandscape.
    if (orientation < 0 || orientation > PageFormatCommon::kReverseLandscape) return {};
    return ScriptStepXML::Label(StringId::kStepOrientationPortrait.id + orientation);
}

/// The label of what a print step prints: records being browsed unless one of the other kinds.
unistring PrintTypeLabel(uint16_t type) {
    constexpr uint16_t kFirstOtherType = 2;
    constexpr uint16_t kLastOtherType = 6;
    // Types 2 to 6 map onto consecutive labels: 2 gives kStepPrintCurrentRecord, 4 the second one
    // after it. Types 0, 1 and 7 all get the label for browsed records.
    if (type < kFirstOtherType || type > kLastOtherType)
        return ScriptStepXML::Label(StringId::kStepPrintBrowsedRecords.id);
    return ScriptStepXML::Label(StringId::kStepPrintCurrentRecord.id + (type - kFirstOtherType));
}

// The table size comes from the argument, so each table carries its own limit. The value is
// unsigned, which makes a negative setting a huge number that fails the check. Compress setting 2
// gives kStepCompress; 0 and 3 give an empty label.
template <size_t N>
unistring SettingLabel(const int64_t (&labels)[N], uint32_t value) {
    return value < N && labels[value] != 0 ? ScriptStepXML::Label(labels[value]) : unistring();
}
// The index is the setting's value, and an entry of 0 marks a value that has no label.
constexpr int64_t kStorageLabels[] = {0, StringId::kStepStorageReference.id, StringId::kStepStorageInsert.id};
constexpr int64_t kCompressLabels[] = {0, StringId::kStepNeverCompress.id, StringId::kStepCompress.id};
constexpr int64_t kDisplayLabels[] = {0, StringId::kStepDisplayContent.id};

}  // namespace

// Page setup

ScriptStepXML::Node* V1_ScriptStepXML::SerializePageSetup(Node* element, bool useStepFormat) {
    if (!element || !mXML) return nullptr;
    // A step without print options is no failure: the element comes back unchanged, while null is
    // kept for a missing element or document.
    if (!KeepsPrintOptions(mStep)) return element;
    Node* setup = mXML->AddChild(kXMLEngine_PageSetup_Tag, {}, element);
    PageFormatScripting format;
    TFFileUser* file = GetTFFileUser();
    // The file's page format is used when the caller does not ask for the step's own. Without a
    // file user the step's format stands in.
    if (!useStepFormat && file) {
        // Assigns the common base part alone; whatever PageFormatScripting adds to it keeps its
        // default.
        static_cast<PageFormatCommon&>(format) = file->GetPageFormatCommon();
    } else {
        mStep.GetPageFormatSpec(mList, format);
    }
    const CoordRect paper = format.GetUnadjustedPaperRect();
    // A factor of 0.75 is written as 75.
    SetAttribute(kXMLEngine_value_Attribute, HundredthsText(format.GetScaling().AsDouble() * kPercent),
                 mXML->AddChild(kXMLEngine_scale_Attribute, {}, setup));
    Node* size = mXML->AddChild(kXMLEngine_size_Attribute, {}, setup);
    // Points become hundredths of an inch: 792 / 72 * 100 gives 1100, and a width of 612 gives
    // 850.
    SetAttribute(kXMLEngine_height_Attribute, HundredthsText(paper.height.AsDouble() / kPointsPerInch * kPercent),
                 size);
    SetAttribute(kXMLEngine_width_Attribute, HundredthsText(paper.width.AsDouble() / kPointsPerInch * kPercent), size);
    Node* orientation = mXML->AddChild(kXMLEngine_Orientation_Tag, {}, setup);
    SetAttribute(kXMLEngine_name_Attribute, OrientationLabel(format.GetPageOrientation()), orientation);
    SetNumberAttribute(kXMLEngine_value_Attribute, format.GetPageOrientation(), orientation);
    return element;
}

void V1_ScriptStepXML::DeserializePageSetup(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    Node* setup = mXML->GetNextChildByName(kXMLEngine_PageSetup_Tag, element);
    if (!setup) return;
    // Raises both flags, because SerializePageSetup would otherwise leave the setup out when the
    // step is written again.
    mStep.SetFlag(kKeepsPrintOptions, true);
    MarkModified();
    // Starts from the defaults and not from the step's present format, which the call at the end
    // replaces.
    PageFormatScripting format;
    const Node* orientation = mXML->GetNextChildByName(kXMLEngine_Orientation_Tag, setup);
    format.SetPageOrientation(
        static_cast<PageFormatCommon::PageOrientation>(AttributeNumber(kXMLEngine_value_Attribute, orientation)));
    const Node* size = mXML->GetNextChildByName(kXMLEngine_size_Attribute, setup);
    // The reverse of the writer's sum, with width ahead of height: 850 / 100 * 72 gives 612
    // points.
    format.SetUnadjustedPaperRect(
        CoordRect(0, 0, NumberOf(Attribute(kXMLEngine_width_Attribute, size)) / kPercent * kPointsPerInch,
                  NumberOf(Attribute(kXMLEngine_height_Attribute, size)) / kPercent * kPointsPerInch));
    const Node* scale = mXML->GetNextChildByName(kXMLEngine_scale_Attribute, setup);
    format.SetScaling(NumberOf(Attribute(kXMLEngine_value_Attribute, scale)) / kPercent);
    mStep.SetPageFormatSpec(mList, format);
}

// Print

ScriptStepXML::Node* V1_ScriptStepXML::SerializePrint(Node* element) {
    if (!element || !mXML) return nullptr;
    PrintSettingsScripting settings;
    mStep.GetPrintSpec(mList, settings);
    if (!KeepsPrintOptions(mStep)) return element;
    Node* print = mXML->AddChild(kXMLEngine_Print_Tag, {}, element);
    SetAttribute(kXMLEngine_name_Attribute, PrintTypeLabel(mStep.GetDocPrintType()), print);
    SetNumberAttribute(kXMLEngine_type_Attribute, mStep.GetDocPrintType(), print);
    SetAttribute(kXMLEngine_toFile_Attribute, TrueFalse(settings.GetPrintToFile()), print);

    Node* copies = mXML->AddChild(kXMLEngine_Copies_Tag, {}, print);
    // Collating means nothing for a single copy, so the attribute is left out then.
    if (settings.GetNumberOfCopies() != 1) {
        SetAttribute(kXMLEngine_collate_Attribute, TrueFalse(settings.GetCollate()), copies);
    }
    SetNumberAttribute(kXMLEngine_value_Attribute, settings.GetNumberOfCopies(), copies);

    Node* pages = mXML->AddChild(kXMLEngine_Pages_Tag, {}, print);
    // The settings count the offset from 0 and the document gives the first page number: an offset
    // of 4 is written as 5. An offset of 0 gets no attribute.
    if (settings.GetPageNumberingOffset() != 0) {
        SetNumberAttribute(kXMLEngine_offset_Attribute, settings.GetPageNumberingOffset() + 1, pages);
    }
    // The page range is written only when it limits the print. The All attribute below is written
    // in both cases and tells the reader whether to look for it.
    if (!settings.GetPrintAllPages()) {
        SetNumberAttribute(kXMLEngine_to_Attribute, settings.GetLastPage(), pages);
        SetNumberAttribute(kXMLEngine_from_Attribute, settings.GetFirstPage(), pages);
    }
    SetAttribute(kXMLEngine_All_Value, TrueFalse(settings.GetPrintAllPages()), pages);
    return element;
}

void V1_ScriptStepXML::DeserializePrint(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    // Stays at its defaults when there is no Print element, and is stored all the same.
    PrintSettingsScripting settings;
    Node* print = mXML->GetNextChildByName(kXMLEngine_Print_Tag, element);
    if (print) {
        mStep.SetFlag(kKeepsPrintOptions, true);
        MarkModified();
        settings.SetPrintToFile(IsTrue(kXMLEngine_toFile_Attribute, print));
        mStep.SetDocPrintType(static_cast<uint16_t>(AttributeNumber(kXMLEngine_type_Attribute, print)));
        if (const Node* pages = mXML->GetNextChildByName(kXMLEngine_Pages_Tag, print)) {
            const unistring offset = Attribute(kXMLEngine_offset_Attribute, pages);
            // Undoes the writer's shift, so "5" gives 4. A missing attribute has to be caught
            // first, because it stands for no offset.
            if (!offset.empty()) settings.SetPageNumberingOffset(static_cast<int16_t>(offset.StringToNum() - 1));
            // Set before the range is read, since the next test asks the settings for it.
            settings.SetPrintAllPages(IsTrue(kXMLEngine_All_Value, pages));
            if (!settings.GetPrintAllPages()) {
                settings.SetFirstPage(static_cast<int16_t>(AttributeNumber(kXMLEngine_from_Attribute, pages)));
                settings.SetLastPage(static_cast<int16_t>(AttributeNumber(kXMLEngine_to_Attribute, pages)));
            }
        }
        const Node* copies = mXML->GetNextChildByName(kXMLEngine_Copies_Tag, print);
        settings.SetNumberOfCopies(static_cast<int16_t>(AttributeNumber(kXMLEngine_value_Attribute, copies)));
        // The writer leaves collate out for one copy, and its absence must not be taken for
        // "false". The setting then keeps its default.
        if (const std::optional<bool> collate = ReadBoolean(kXMLEngine_collate_Attribute, copies))
            settings.SetCollate(*collate);
    }
    // A step written without print options keeps the default settings, and its options word as it was written.
    const bool specified = mStep.Has(StepFlag::kSpecification);
    // The flag is noted before this call and put back after it, so that storing the settings
    // cannot change it. With a Print element it is true, having been raised above; without one it
    // is what the step had.
    mStep.SetPrintSpec(mList, settings);
    mStep.SetFlag(StepFlag::kSpecification, specified);
}

// Insert File: the options of its dialog

ScriptStepXML::Node* V1_ScriptStepXML::SerializeInsertFileOptions(Node* element) {
    // Unlike the two writers above, this one returns null when the step lacks the option flag.
    if (!element || !mXML || !mStep.Has(kHasDialogOptions)) return nullptr;
    Node* options = mXML->AddChild(kXMLEngine_Options_Tag, {}, element);
    FileFilterSpec spec;
    mStep.GetFileFilterSpec(mList, spec);

    // Each setting becomes an element with a label and a number. A value without a label still
    // travels by its number.
    const auto writeSetting = [&](View name, uint32_t value, const unistring& label) {
        Node* setting = mXML->AddChild(name, {}, options);
        SetAttribute(kXMLEngine_name_Attribute, label, setting);
        SetNumberAttribute(kXMLEngine_value_Attribute, value, setting);
    };
    const auto compress = static_cast<uint32_t>(spec.GetCompressSetting());
    const auto display = static_cast<uint32_t>(spec.GetDisplaySetting());
    const auto storage = static_cast<uint32_t>(spec.GetStorageSetting());
    writeSetting(kXMLEngine_Compress_Tag, compress, SettingLabel(kCompressLabels, compress));
    writeSetting(kXMLEngine_Display_Tag, display, SettingLabel(kDisplayLabels, display));
    writeSetting(kXMLEngine_Storage_Tag, storage, SettingLabel(kStorageLabels, storage));

    Node* filters = mXML->AddChild(kXMLEngine_Filters_Tag, {}, options);
    // The reader looks at this count before it looks for filters, and 0 makes it skip them.
    SetNumberAttribute(kXMLEngine_size_Attribute, static_cast<int64_t>(spec.GetFilterListSize()), filters);
    const DBFileUser& file = mList.GetFileUser();
    // Counts down because the document reverses the order of writing; the reader appends in
    // document order and so gets the list as it was. The test comes before the decrement, so three
    // filters visit 2, 1, 0 and an empty list visits none, without the unsigned index wrapping
    // inside the loop.
    for (size_t i = spec.GetFilterListSize(); i-- > 0;) {
        Node* filter = mXML->AddChild(kXMLEngine_Filter_Tag, {}, filters);
        SetAttribute(kXMLEngine_extension_Attribute, spec.GetFilterExtensions(i), filter);
        unistring name = spec.GetFilterName(i);
        // A filter without a name keeps its element and its extensions, and just has no
        // calculation.
        if (name.empty()) continue;
        const auto transfer = MakeOccurrenceTransferObject();
        // Noted before the localisation below, which may replace the name with text that has no
        // quotes.
        const bool quoted = name.front() == u'"';
        // Numbers and names that are already quoted are kept as they stand; other names may be
        // replaced by localised text.
        if (!name.ToInteger() && !IsQuoted(name)) {
            name = ObjectTransferUtility::GetLocalizedTextIfNeeded(transfer.get(), name, kDotStringsScriptStep,
                                                                   kDotStringsText);
        }
        // Gives the quotes back only to a name that began with one, so an unquoted expression does
        // not become a literal.
        if (quoted && !IsQuoted(name)) name = ObjectTransferUtility::WrapInQuotes(name);
        ObjectTransferUtility::EmbedCalculation(transfer.get(), *mXML, filter, Text(name), spec.GetContext(), file,
                                                kXMLEngine_Calculation_Tag, {});
    }

    Node* title = mXML->AddChild(kXMLEngine_Title_Tag, {}, options);
    // When no title calculation is written, the word for default marks the title, and the reader
    // then leaves the title unset.
    if (!SerializeCalculation(title, DBDataType::kText, FileFilterSpec::kDialogTitleSlot, kCalculationName)) {
        SetAttribute(kXMLEngine_name_Attribute, kXMLEngine_default_Attribute, title);
    }
    return element;
}

void V1_ScriptStepXML::DeserializeInsertFileOptions(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    Node* options = mXML->GetNextChildByName(kXMLEngine_Options_Tag, element);
    if (!options) return;
    mStep.SetFlag(kHasDialogOptions, true);
    MarkModified();
    DBFileUser& file = mList.GetFileUser();
    const auto transfer = MakeOccurrenceTransferObject();
    // A fresh spec, so the filters found below are not added to those the step already has.
    FileFilterSpec spec;

    const Node* title = mXML->GetNextChildByName(kXMLEngine_Title_Tag, options);
    const Node* titleCalculation = title ? mXML->GetNextChildByName(kXMLEngine_Calculation_Tag, title) : nullptr;
    if (titleCalculation &&
        !Attribute(kXMLEngine_name_Attribute, title).CaseInsensitiveEqual(kXMLEngine_default_Attribute)) {
        Text text;
        HBAbstractKey context = KUnknown;
        if (ObjectTransferUtility::ExtractCalculation(transfer.get(), *mXML, titleCalculation, text, context,
                                                      file.GetTableAliasCatalog(), file, kXMLEngine_Calculation_Tag)) {
            (void)spec.SetDialogTitleCalcText(text.GetString());
        }
    }
    Node* filters = mXML->GetNextChildByName(kXMLEngine_Filters_Tag, options);
    if (filters && AttributeNumber(kXMLEngine_size_Attribute, filters) != 0) {
        // Handing in the current filter makes the search go on behind it, and a null result ends
        // the loop.
        for (Node* filter = mXML->GetNextChildByName(kXMLEngine_Filter_Tag, filters); filter;
             filter = mXML->GetNextChildByName(kXMLEngine_Filter_Tag, filters, filter)) {
            Text name;
            HBAbstractKey context = KUnknown;
            // The result is not checked, so that a filter written without a name is still appended
            // with its extensions.
            ObjectTransferUtility::ExtractCalculation(transfer.get(), *mXML, filter, name, context,
                                                      file.GetTableAliasCatalog(), file, kXMLEngine_Calculation_Tag);
            spec.AppendFilter(Text(UncommentFilterName(name.GetString())),
                              Attribute(kXMLEngine_extension_Attribute, filter));
        }
    }
    // Looks up one setting by its tag under Options and takes its number; the label beside it is
    // ignored.
    const auto setting = [&](View name) {
        return static_cast<uint32_t>(
            AttributeNumber(kXMLEngine_value_Attribute, mXML->GetNextChildByName(name, options)));
    };
    spec.SetStorageSetting(static_cast<FileFilterSpec::Storage>(setting(kXMLEngine_Storage_Tag)));
    spec.SetDisplaySetting(static_cast<FileFilterSpec::Display>(setting(kXMLEngine_Display_Tag)));
    spec.SetCompressSetting(static_cast<FileFilterSpec::Compress>(setting(kXMLEngine_Compress_Tag)));
    // Title, filters and settings reach the step together here.
    mStep.SetFileFilterSpec(mList, spec);
}

}  // namespace Zelto
