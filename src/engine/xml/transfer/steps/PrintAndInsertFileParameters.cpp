/*
 * Moves the Page Setup, Print and Insert File parameters between a script step and XML. For Page
 * Setup and Print the content is left to the object from Older(), inside a parameter of its own.
 * Insert File uses one parameter with a typed "Options" element for each of compression, display,
 * storage, filters and title. Writing loads a FileFilterSpec from the step and passes it to one
 * helper per element; reading fills a fresh spec through the matching helpers and stores it once
 * at the end. The dialog options flag must be set for anything to be written, and reading sets it
 * once the parameter is found.
 */
#include "basekit/text/DotStringsManager.h"
#include "basekit/text/Text.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/options/FileFilterSpec.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"
#include "strings/step_labels.h"
#include "strings/step_text.h"
#include "strings/step_xml.h"

namespace Zelto {
namespace {

const unistring kCalculationName{kXMLEngine_Calculation_Tag};
// Each Insert File writer checks this flag for itself, so a helper called on its own also writes
// nothing while it is clear.
constexpr uint32_t kHasOptions = StepFlag::InsertFile::kDialogOptions;

/// The labels of the values of one setting; a value past the end has none.
template <size_t N>
unistring SettingLabel(const ResourceId (&labels)[N], uint32_t value) {
    // The value is the index into the array. For example, 2 gives the insert label in
    // kStorageLabels but an empty string in kDisplayLabels, which has two entries. A negative
    // setting cast to uint32_t becomes very large and also ends up empty.
    return value < N ? ScriptStepXML::Label(labels[value].id) : unistring();
}

// The order of the entries in these arrays must follow the numeric values of the FileFilterSpec
// settings, because nothing else links a label to its value.
constexpr ResourceId kStorageLabels[] = {StringId::kStepTextStorageUserChoice, StringId::kStepStorageReference,
                                         StringId::kStepStorageInsert};
constexpr ResourceId kCompressLabels[] = {StringId::kStepTextCompressionUserChoice, StringId::kStepNeverCompress,
                                          StringId::kStepCompress};
constexpr ResourceId kDisplayLabels[] = {StringId::kStepTextDisplayIcon, StringId::kStepDisplayContent};

/// The name of a filter as the dialog's calculation takes it: a number or a literal stays, other text becomes a key
/// of the strings manager when there is one, and a literal that lacks its closing quote gets quotes around it.
unistring PrepareFilterName(IObjectTransfer* transfer, const unistring& name) {
    if (name.ToInteger() || ScriptStepXML::IsQuoted(name)) return name;
    unistring prepared =
        ObjectTransferUtility::GetLocalizedTextIfNeeded(transfer, name, kDotStringsScriptStep, kDotStringsText);
    // The empty test must come first, since front and back need at least one character. A result
    // such as "Images with only the opening quote is wrapped, and "Images" is left alone. A single
    // quote character is its own front and back, so it is not wrapped.
    if (!prepared.empty() && prepared.front() == u'"' && prepared.back() != u'"') {
        prepared = ObjectTransferUtility::WrapInQuotes(prepared);
    }
    return prepared;
}

}  // namespace

// Page setup and print: the older elements in a "Parameter" of their own

void V2_ScriptStepXML::DeserializePageSetup(Node* element) {
    // The lambda works on the node that the wrapper passes in, not on element, so the older reader
    // sees its own element without the "Parameter" around it.
    UnwrapOlderAlways(element, kXMLEngine_PageSetup_Tag, [&](Node* node) { Older().DeserializePageSetup(node); });
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializePageSetup(Node* element, bool useStepFormat) {
    // useStepFormat is passed on unchanged; the choice of format is made by the older writer.
    return WrapOlderAlways(element, kXMLEngine_PageSetup_Tag,
                           [&](Node* node) { return Older().SerializePageSetup(node, useStepFormat); });
}

void V2_ScriptStepXML::DeserializePrint(Node* element) {
    UnwrapOlderAlways(element, kXMLEngine_Print_Tag, [&](Node* node) { Older().DeserializePrint(node); });
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializePrint(Node* element) {
    return WrapOlderAlways(element, kXMLEngine_Print_Tag, [&](Node* node) { return Older().SerializePrint(node); });
}

// Insert File: the title and filters of its dialog, and how the file is kept

ScriptStepXML::Node* V2_ScriptStepXML::SerializeInsertFileOptions(Node* element) {
    // A null result here means that nothing was added to element, so a step without dialog options
    // has no "Options" parameter at all.
    if (!element || !mXML || !mStep.Has(kHasOptions)) return nullptr;
    Node* parameter = AddParameter(element, kXMLEngine_Options_Tag);
    FileFilterSpec spec;
    // The spec is loaded once and shared by the helpers, which take it as const.
    mStep.GetFileFilterSpec(mList, spec);
    // The order of these five calls is the order in which the typed elements are added. The reader
    // dispatches on the type and does not rely on it.
    SerializeInsertFileOptions_Compress(parameter, spec);
    SerializeInsertFileOptions_Display(parameter, spec);
    SerializeInsertFileOptions_Storage(parameter, spec);
    SerializeInsertFileOptions_Filters(parameter, spec);
    SerializeInsertFileOptions_Title(parameter, spec);
    return element;
}

namespace {

/// An "Options" element of that type, holding one element of that name with the value and its label.
TF_XML_Result* WriteSetting(TF_XML_Results& xml, TF_XML_Result* parameter, std::u16string_view type, uint32_t value,
                            const unistring& label) {
    // The type is used twice, as the attribute of the outer element and as the name of the inner
    // one. The reader picks its helper by the attribute and then looks for an inner element of the
    // same name, so the two must agree.
    TF_XML_Result* options = xml.AddChild(kXMLEngine_Options_Tag, {}, parameter);
    xml.SetAttribute(kXMLEngine_type_Attribute, type, options);
    TF_XML_Result* setting = xml.AddChild(type, {}, options);
    xml.SetAttribute(kXMLEngine_name_Attribute, label, setting);
    xml.SetAttribute(kXMLEngine_value_Attribute, unistring::NumToString(value), setting);
    // The outer element is returned, not the setting inside it.
    return options;
}

}  // namespace

ScriptStepXML::Node* V2_ScriptStepXML::SerializeInsertFileOptions_Compress(Node* element, const FileFilterSpec& spec) {
    if (!element || !mXML || !mStep.Has(kHasOptions)) return nullptr;
    const auto value = static_cast<uint32_t>(spec.GetCompressSetting());
    return WriteSetting(*mXML, element, kXMLEngine_Compress_Tag, value, SettingLabel(kCompressLabels, value));
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeInsertFileOptions_Display(Node* element, const FileFilterSpec& spec) {
    if (!element || !mXML || !mStep.Has(kHasOptions)) return nullptr;
    const auto value = static_cast<uint32_t>(spec.GetDisplaySetting());
    return WriteSetting(*mXML, element, kXMLEngine_Display_Tag, value, SettingLabel(kDisplayLabels, value));
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeInsertFileOptions_Storage(Node* element, const FileFilterSpec& spec) {
    if (!element || !mXML || !mStep.Has(kHasOptions)) return nullptr;
    const auto value = static_cast<uint32_t>(spec.GetStorageSetting());
    return WriteSetting(*mXML, element, kXMLEngine_Storage_Tag, value, SettingLabel(kStorageLabels, value));
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeInsertFileOptions_Filters(Node* element, const FileFilterSpec& spec) {
    if (!element || !mXML || !mStep.Has(kHasOptions)) return nullptr;
    Node* options = mXML->AddChild(kXMLEngine_Options_Tag, {}, element);
    SetAttribute(kXMLEngine_type_Attribute, kXMLEngine_Filters_Tag, options);
    Node* filters = mXML->AddChild(kXMLEngine_Filters_Tag, {}, options);
    const DBFileUser& file = mList.GetFileUser();
    const auto transfer = MakeOccurrenceTransferObject();
    // The stem joins the step's UUID text and the filter tag with underscores, and the number
    // added later tells the filters of one step apart.
    const unistring keyStem = GetStepUUIDText() + u"_" + unistring(kXMLEngine_Filter_Tag) + u"_";

    const size_t count = spec.GetFilterListSize();
    if (count == 0) {
        // A dialog without filters offers all files.
        SetAttribute(kXMLEngine_size_Attribute, u"1", filters);
        Node* filter = mXML->AddChild(kXMLEngine_Filter_Tag, {}, filters);
        // This stand-alone filter is written with a size of 1, so the reader does not stop at its
        // check for zero but appends it like any other filter. Its label is wrapped in quotes
        // because the name is embedded as a calculation and has to be a text literal there.
        SetAttribute(kXMLEngine_extension_Attribute, u"*", filter);
        ObjectTransferUtility::EmbedCalculation(
            transfer.get(), *mXML, filter,
            Text(ObjectTransferUtility::WrapInQuotes(Label(StringId::kStepXMLAllFilesFilter.id))), KUnknown, file,
            kXMLEngine_Calculation_Tag, keyStem + u"1");
        return options;
    }
    SetNumberAttribute(kXMLEngine_size_Attribute, static_cast<int64_t>(count), filters);
    // Filters are added from the last to the first. With three filters the index runs 2, 1, 0, and
    // the same index ends the key of each name.
    for (size_t i = count; i-- > 0;) {
        Node* filter = mXML->AddChild(kXMLEngine_Filter_Tag, {}, filters);
        SetAttribute(kXMLEngine_extension_Attribute, spec.GetFilterExtensions(i), filter);
        Text name;
        // A filter without a name keeps its element and its extensions and only lacks the
        // calculation. It still counts in the size attribute.
        if (!spec.GetFilterName(i, name) || name.GetString().empty()) continue;
        ObjectTransferUtility::EmbedCalculation(
            transfer.get(), *mXML, filter, Text(PrepareFilterName(transfer.get(), name.GetString())), spec.GetContext(),
            file, kXMLEngine_Calculation_Tag, keyStem + unistring::NumToString(i));
    }
    return options;
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeInsertFileOptions_Title(Node* element, const FileFilterSpec&) {
    if (!element || !mXML || !mStep.Has(kHasOptions)) return nullptr;
    Node* options = mXML->AddChild(kXMLEngine_Options_Tag, {}, element);
    SetAttribute(kXMLEngine_type_Attribute, kXMLEngine_Title_Tag, options);
    Node* title = mXML->AddChild(kXMLEngine_Title_Tag, {}, options);
    InnerForm inner(*this);
    // The title comes from its slot in the step list, which is why the spec parameter has no name.
    // A result that is not null means the step had a title calculation and the default below is
    // not needed.
    if (SerializeCalculation(title, DBDataType::kText, FileFilterSpec::kDialogTitleSlot, kCalculationName)) {
        return options;
    }
    // Without a title of its own the dialog takes the default one.
    Node* calculation = mXML->AddChild(kXMLEngine_Calculation_Tag, {}, title);
    SetAttribute(kXMLEngine_datatype_Attribute, u"1", calculation);
    SetAttribute(kXMLEngine_position_Attribute, u"0", calculation);
    const auto transfer = MakeOccurrenceTransferObject();
    // The default text is embedded inside the "Calculation" made just above, not directly in the
    // title. The reader finds that same outer element and extracts from it, so this nesting has to
    // be kept.
    ObjectTransferUtility::EmbedCalculation(transfer.get(), *mXML, calculation,
                                            Text(Label(StringId::kStepXMLDefaultDialogTitle.id)), KUnknown,
                                            mList.GetFileUser(), kXMLEngine_Calculation_Tag, GetStepUUIDText() + u"_0");
    return options;
}

void V2_ScriptStepXML::DeserializeInsertFileOptions(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    Node* parameter = FindParameter(element, kXMLEngine_Options_Tag);
    if (!parameter) return;
    // The flag is set as soon as the parameter exists, even if it turns out to hold no typed
    // elements. Without the parameter the function has already returned and the flag keeps its
    // state.
    mStep.SetFlag(kHasOptions, true);
    MarkModified();

    // Starting from a new spec means that a setting missing from the XML gets the default of
    // FileFilterSpec, not the value that the step had before.
    FileFilterSpec spec;
    // The typed elements are expected side by side: the loop ends at the first sibling with
    // another name, and later "Options" elements would not be reached.
    for (Node* options = mXML->GetNextChildByName(kXMLEngine_Options_Tag, parameter);
         options && options->name.CaseInsensitiveEqual(kXMLEngine_Options_Tag); options = options->next) {
        const unistring type = Attribute(kXMLEngine_type_Attribute, options);
        if (type.CaseInsensitiveEqual(kXMLEngine_Title_Tag)) {
            DeserializeInsertFileOptions_Title(options, spec);
        } else if (type.CaseInsensitiveEqual(kXMLEngine_Filters_Tag)) {
            DeserializeInsertFileOptions_Filters(options, spec);
        } else if (type.CaseInsensitiveEqual(kXMLEngine_Storage_Tag)) {
            DeserializeInsertFileOptions_Storage(options, spec);
        } else if (type.CaseInsensitiveEqual(kXMLEngine_Display_Tag)) {
            DeserializeInsertFileOptions_Display(options, spec);
        } else if (type.CaseInsensitiveEqual(kXMLEngine_Compress_Tag)) {
            DeserializeInsertFileOptions_Compress(options, spec);
        }
    }
    // The spec is stored only after all elements are read, because the helpers change this local
    // copy and not the step.
    mStep.SetFileFilterSpec(mList, spec);
}

void V2_ScriptStepXML::DeserializeInsertFileOptions_Compress(Node* element, FileFilterSpec& spec) {
    if (!element || !mStep.IsStepIDValid()) return;
    // When the inner element is missing the spec keeps its current setting. Only the number is
    // used, so the label beside it may be in any language. Display and storage are read in the
    // same way.
    if (Node* setting = mXML->GetNextChildByName(kXMLEngine_Compress_Tag, element)) {
        spec.SetCompressSetting(
            static_cast<FileFilterSpec::Compress>(AttributeNumber(kXMLEngine_value_Attribute, setting)));
    }
}

void V2_ScriptStepXML::DeserializeInsertFileOptions_Display(Node* element, FileFilterSpec& spec) {
    if (!element || !mStep.IsStepIDValid()) return;
    if (Node* setting = mXML->GetNextChildByName(kXMLEngine_Display_Tag, element)) {
        spec.SetDisplaySetting(
            static_cast<FileFilterSpec::Display>(AttributeNumber(kXMLEngine_value_Attribute, setting)));
    }
}

void V2_ScriptStepXML::DeserializeInsertFileOptions_Storage(Node* element, FileFilterSpec& spec) {
    if (!element || !mStep.IsStepIDValid()) return;
    if (Node* setting = mXML->GetNextChildByName(kXMLEngine_Storage_Tag, element)) {
        spec.SetStorageSetting(
            static_cast<FileFilterSpec::Storage>(AttributeNumber(kXMLEngine_value_Attribute, setting)));
    }
}

void V2_ScriptStepXML::DeserializeInsertFileOptions_Filters(Node* element, FileFilterSpec& spec) {
    if (!element || !mStep.IsStepIDValid()) return;
    Node* filters = mXML->GetNextChildByName(kXMLEngine_Filters_Tag, element);
    // The size serves only as a test for zero. The loop below goes by the elements themselves, so
    // a size of 5 with two "Filter" elements gives two filters.
    if (!filters || AttributeNumber(kXMLEngine_size_Attribute, filters) == 0) return;
    DBFileUser& file = mList.GetFileUser();
    const auto transfer = MakeOccurrenceTransferObject();
    // Passing the current filter as the last argument continues the search after it, which steps
    // over siblings with other names.
    for (Node* filter = mXML->GetNextChildByName(kXMLEngine_Filter_Tag, filters); filter;
         filter = mXML->GetNextChildByName(kXMLEngine_Filter_Tag, filters, filter)) {
        Text name;
        HBAbstractKey context = KUnknown;
        // The result is not checked on purpose of the loop: a filter written without a name has no
        // calculation, and it still has to be appended with its extensions. The context is
        // received but not used here.
        ObjectTransferUtility::ExtractCalculation(transfer.get(), *mXML, filter, name, context,
                                                  file.GetTableAliasCatalog(), file, kXMLEngine_Calculation_Tag);
        spec.AppendFilter(Text(UncommentFilterName(name.GetString())),
                          Attribute(kXMLEngine_extension_Attribute, filter));
    }
}

void V2_ScriptStepXML::DeserializeInsertFileOptions_Title(Node* element, FileFilterSpec& spec) {
    if (!element || !mStep.IsStepIDValid()) return;
    Node* title = mXML->GetNextChildByName(kXMLEngine_Title_Tag, element);
    // A title marked as default by its name attribute is not read, so the spec keeps no title of
    // its own and the calculation inside is ignored.
    if (!title || Attribute(kXMLEngine_name_Attribute, title).CaseInsensitiveEqual(kXMLEngine_default_Attribute))
        return;
    Node* calculation = mXML->GetNextChildByName(kXMLEngine_Calculation_Tag, title);
    if (!calculation) return;
    DBFileUser& file = mList.GetFileUser();
    const auto transfer = MakeOccurrenceTransferObject();
    Text text;
    HBAbstractKey context = KUnknown;
    // The title is set only when the extraction succeeds; otherwise the spec stays as it was. As
    // with the filters, the extracted context goes no further.
    if (ObjectTransferUtility::ExtractCalculation(transfer.get(), *mXML, calculation, text, context,
                                                  file.GetTableAliasCatalog(), file, kXMLEngine_Calculation_Tag)) {
        spec.SetDialogTitleCalcText(text.GetString());
    }
}

}  // namespace Zelto
