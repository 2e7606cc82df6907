/*
 * Carries two stored specifications of a step to XML and back: the field order of an export and a
 * set of find requests. An export passes through a TFExportOptions, which the writer fills from
 * the step and the reader builds up completely before storing it once. Find requests pass through
 * a DBRequestSet, whose XML form is left to ObjectTransferUtility. Both writers depend on step
 * flags that the matching readers set, and both remove the parameter they have added when there is
 * nothing to write.
 */
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/sets/DBRequestSet.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/impexp/spec/TFExportOptions.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepSlots.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/session/TFFileUser.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"
#include "strings/step_labels.h"

namespace Zelto {
namespace {

/// A step with its specification; stored find requests also need the specification flag.
constexpr uint32_t kHasSpecification = StepFlag::kRestore;
constexpr uint32_t kHasFindRequests = StepFlag::kRestore | StepFlag::kSpecification;

/// The label of an export's character set; none for the file type's own one and beyond the list.
unistring CharacterSetLabel(uint8_t set) {
    constexpr uint8_t kFileTypeDefault = TFExportOptions::TExportOptions::kDefaultCharacterSet;
    constexpr uint8_t kLastLabelled = 10;
    // Sets 0 to 10 have labels, apart from the file type's own; an empty label leaves the number
    // as the sole statement of the set.
    if (set == kFileTypeDefault || set > kLastLabelled) return {};
    // The list skips the file type's own set.
    const int64_t offset = set < kFileTypeDefault ? set : set - 1;
    // The labels must have consecutive ids from the Windows ANSI one. Were the file type's own set
    // 3, set 2 would take offset 2 and set 4 offset 3, leaving no hole.
    return ScriptStepXML::Label(StringId::kStepExportWindowsANSI.id + offset);
}

// Two key values stand for "no field", and a test against one of them would let the other through.
bool IsKnownKey(const HBAbstractKey& key) { return key != KUnknown && key != KNull; }

}  // namespace

// The fields that Export Records writes, in order, and the fields it groups by

ScriptStepXML::Node* V2_ScriptStepXML::SerializeSpecifyFieldOrderForExport(Node* element) {
    if (!element || !mXML) return nullptr;
    Node* base = AddParameterIfTopLevel(element, kXMLEngine_Export_Tag);
    if (!mStep.Has(kHasSpecification)) {
        // The parameter was added before the flag was tested, so it is taken out again; when base
        // is the element itself, it belongs to the caller and stays.
        if (base != element) mXML->DeleteChild(element, base);
        return nullptr;
    }
    TFExportOptions options;
    mStep.GetExportSpec(mList, options);
    Node* exported = mXML->AddChild(kXMLEngine_Export_Tag, {}, base);
    DBFileUser& file = mList.GetFileUser();
    const auto transfer = MakeTransferObject(kObjectTransferType_Fields, nullptr);
    const auto embed = [&](Node* parent, const DBFieldSpec& field, bool withDataSource) {
        // The fields may belong to different tables, so the shared transfer object is given the
        // catalog of the field's own table before each reference is embedded.
        transfer->SetCatalogs(&file.GetFieldCatalog(field.GetTableKey()), nullptr);
        ObjectTransferUtility::EmbedFieldReference(transfer.get(), *mXML, parent, field, file, true, withDataSource);
    };

    Node* fields = mXML->AddChild(kXMLEngine_Order_Tag, {}, exported);
    SetAttribute(kXMLEngine_type_Attribute, kXMLEngine_Field_Tag, fields);
    // Runs from the last entry to the first, so three entries are added with the values 3, 2, 1.
    // The reader compares each value with the element's place among its siblings, so the direction
    // of this loop has to suit where AddChild puts a new child. An empty list ends at the first
    // test.
    for (size_t i = options.entries.size(); i-- > 0;) {
        const TFExportOptions::Entry& entry = options.entries[i];
        Node* field = mXML->AddChild(kXMLEngine_Field_Tag, {}, fields);
        SetNumberAttribute(kXMLEngine_value_Attribute, static_cast<int64_t>(i + 1), field);
        // An entry without a summary field holds a key that names no field, and then no
        // "SummaryField" is written.
        if (IsKnownKey(entry.summaryBy.GetFieldKey())) {
            embed(mXML->AddChild(kXMLEngine_SummaryField_Tag, {}, field), entry.summaryBy, false);
        }
        embed(field, entry.field, true);
    }
    // The groups use a second "Order" element, told from the first by its type attribute alone.
    Node* groups = mXML->AddChild(kXMLEngine_Order_Tag, {}, exported);
    SetAttribute(kXMLEngine_type_Attribute, kXMLEngine_Group_Tag, groups);
    for (size_t i = options.groupBy.size(); i-- > 0;) {
        Node* group = mXML->AddChild(kXMLEngine_Group_Tag, {}, groups);
        SetNumberAttribute(kXMLEngine_value_Attribute, static_cast<int64_t>(i + 1), group);
        embed(group, options.groupBy[i].field, false);
    }
    Node* settings = mXML->AddChild(kXMLEngine_Options_Tag, {}, exported);
    // The name is there for people: the reader takes the set from the numeric value.
    SetAttribute(kXMLEngine_name_Attribute, CharacterSetLabel(options.options.characterSet), settings);
    SetNumberAttribute(kXMLEngine_value_Attribute, options.options.characterSet, settings);
    SetAttribute(kXMLEngine_Formatting_Tag, TrueFalse(options.options.formatUsingLayout), settings);
    // A workbook is headed by the field names unless the step says otherwise, which is written only then.
    if (mStep.GetNumericData<uint16_t>(mList, StepSlot::SaveRecordsAsExcel::kUseFieldNames) != 0) {
        SetAttribute(kXMLEngine_useFieldNames_Attribute, TrueFalse(false), settings);
    }
    return exported;
}

void V2_ScriptStepXML::DeserializeSpecifyFieldOrderForExport(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    Node* exported =
        mXML->GetNextChildByName(kXMLEngine_Export_Tag, FindParameterOrSelf(element, kXMLEngine_Export_Tag));
    // Without an "Export" element the step keeps its flags and its specification.
    if (!exported) return;
    mStep.SetFlag(kHasSpecification, true);
    MarkModified();

    TFExportOptions options;
    if (const Node* settings = mXML->GetNextChildByName(kXMLEngine_Options_Tag, exported)) {
        // A missing or unreadable formatting attribute counts as false.
        options.options.formatUsingLayout = ReadBooleanAsWritten(kXMLEngine_Formatting_Tag, settings).value_or(false);
        options.options.characterSet = static_cast<uint8_t>(AttributeNumber(kXMLEngine_value_Attribute, settings));
        // The slot holds the opposite of the attribute: useFieldNames false is stored as true,
        // which the writer finds non-zero and writes as false again. With no attribute the slot is
        // left alone.
        if (const std::optional<bool> names = ReadBooleanAsWritten(kXMLEngine_useFieldNames_Attribute, settings)) {
            mStep.SetNumericData<bool>(mList, !*names, StepSlot::SaveRecordsAsExcel::kUseFieldNames);
        }
    }
    DBFileUser& file = mList.GetFileUser();
    const auto transfer = MakeOccurrenceTransferObject();
    const auto extract = [&](const Node* parent) {
        return ObjectTransferUtility::ExtractFieldReference(transfer.get(), *mXML, parent, file.GetTableAliasCatalog(),
                                                            {});
    };
    // Each element must stand at the position it gives; a gap ends what can be read of the order.
    const auto walk = [&](const Node* order, View name, const auto& take) {
        int64_t position = 1;
        for (const Node* node = mXML->GetNextChildByName(name, order); node; node = node->next, ++position) {
            // A mismatched element is skipped but still uses up a place. Values 1, 3, 4 yield only
            // the first element, since 3 and 4 stand at places 2 and 3; values 1, 5, 3 yield the
            // first and the third.
            if (AttributeNumber(kXMLEngine_value_Attribute, node) != position) continue;
            const DBFieldSpec field = extract(node);
            // Reported for resolved and unresolved references alike, with the outcome as the
            // second argument.
            Older().NameUnresolved(mXML->GetNextChildByName(kXMLEngine_FieldReference_Tag, node),
                                   IsKnownKey(field.GetFieldKey()));
            // An unresolved field is dropped and later ones move up: with the second of three
            // unresolved, two entries are stored and the third becomes the second.
            if (IsKnownKey(field.GetFieldKey())) take(node, field);
        }
    };
    for (const Node* order = mXML->GetNextChildByName(kXMLEngine_Order_Tag, exported); order; order = order->next) {
        // Stepping through next visits siblings of other names too, so the name is tested again.
        if (!order->name.CaseInsensitiveEqual(kXMLEngine_Order_Tag)) continue;
        const unistring type = Attribute(kXMLEngine_type_Attribute, order);
        if (type.CaseInsensitiveEqual(kXMLEngine_Field_Tag)) {
            walk(order, kXMLEngine_Field_Tag, [&](const Node* node, const DBFieldSpec& field) {
                // Starts with unknown keys for the summary, which IsKnownKey rejects, so the
                // writer leaves it out unless one is found below.
                TFExportOptions::Entry entry{field, DBFieldSpec(KUnknown, KUnknown)};
                if (const Node* summary = mXML->GetNextChildByName(kXMLEngine_SummaryField_Tag, node)) {
                    const DBFieldSpec by = extract(summary);
                    if (IsKnownKey(by.GetFieldKey())) entry.summaryBy = by;
                }
                options.entries.push_back(entry);
            });
        } else if (type.CaseInsensitiveEqual(kXMLEngine_Group_Tag)) {
            walk(order, kXMLEngine_Group_Tag, [&](const Node*, const DBFieldSpec& field) {
                options.groupBy.push_back({field, true});
            });
        }
    }
    // Stored even when no field could be read; the specification then has empty lists.
    mStep.SetExportSpec(mList, options);
}

// Stored find requests

ScriptStepXML::Node* V2_ScriptStepXML::SerializeSpecifyFindRequests(Node* element) {
    if (!element || !mXML) return nullptr;
    Node* base = AddParameterIfTopLevel(element, kXMLEngine_FindRequest_Tag);
    TFFileUser* file = GetTFFileUser();
    const auto giveUp = [&]() -> Node* {
        if (base != element) mXML->DeleteChild(element, base);
        return nullptr;
    };
    // The mask has two bits, so the result is compared with the whole mask; a test for non-zero
    // would pass with just one of them set.
    if ((mStep.GetFlags() & kHasFindRequests) != kHasFindRequests || !file) return giveUp();
    const std::shared_ptr<DBRequestSet> requests = DBRequestSet::Create(*file, KUnknown, KNull);
    if (!requests) return giveUp();
    mStep.GetFindRequestSet(mList, *requests);
    const auto transfer = MakeTransferObject(kObjectTransferType_ScriptSteps, &file->GetScriptCatalog());
    Node* written = ObjectTransferUtility::EmbedFindRequest(transfer.get(), *mXML, base, requests);
    // Only removes the added parameter; written is already null and is returned as such.
    if (!written) giveUp();
    return written;
}

void V2_ScriptStepXML::DeserializeSpecifyFindRequests(Node* element) {
    TFFileUser* file = GetTFFileUser();
    if (!element || !mStep.IsStepIDValid() || !file) return;
    Node* set = mXML->GetNextChildByName(kXMLEngine_FindRequestList_Tag,
                                         FindParameterOrSelf(element, kXMLEngine_FindRequest_Tag));
    if (!set) return;
    const auto transfer = MakeTransferObject(kObjectTransferType_ScriptSteps, &file->GetScriptCatalog());
    const std::shared_ptr<DBRequestSet> requests =
        ObjectTransferUtility::ExtractFindRequest(transfer.get(), *mXML, set, *file, {});
    // The flags are set after this test, so requests that can't be extracted leave the step
    // unchanged.
    if (!requests) return;
    // Sets both bits, as SerializeSpecifyFindRequests demands both.
    mStep.SetFlag(kHasFindRequests, true);
    MarkModified();
    mStep.SetFindRequestSet(mList, *requests);
}

}  // namespace Zelto
