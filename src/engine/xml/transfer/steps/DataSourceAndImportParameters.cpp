/*
 * Moves the data source of an import or export step, and the options of an import, between the
 * step and XML. A translation profile, kept by the step, says what kind of source it is and so
 * which nested part is written or read: XML and XSL options, an SQL query, a folder or plain file
 * names. Import steps that have no profile yet take a separate, shorter path. Writers and readers
 * mirror each other, and readers must store the profile in the step before they run nested readers
 * that fetch it again.
 */
#include <algorithm>
#include <optional>

#include "basekit/text/Unicode.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/impexp/spec/TFBatchFileProfile.h"
#include "engine/impexp/spec/TFImportOptions.h"
#include "engine/impexp/spec/TFTranslationData.h"
#include "engine/impexp/spec/TFTranslationProfile.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepChoices.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/session/TFFileUser.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"
#include "strings/import.h"
#include "strings/step_labels.h"
#include "strings/step_text.h"

namespace Zelto {
namespace {

// Both bits are needed: the writer compares the masked flags with the whole mask, so a step with
// only one of them has no import options to write, and the reader sets the two together.
constexpr uint32_t kHasImportOptions = StepFlag::kRestore | StepFlag::kSpecification;
/// The field-names row that "firstrow" "True" stands for.
constexpr int kAllBitsRow = -1;

// Lets the field map reader ignore a reference that didn't resolve, so that the entry keeps its
// initial field key.
bool IsKnownKey(const HBAbstractKey& key) { return key != KUnknown && key != KNull; }

/// The option switches of an import, as "Options" names them.
struct ImportSwitch {
    std::u16string_view name;
    TImportFlags flag;
};
// One table drives both directions, so a row added here is written and read without further code.
constexpr ImportSwitch kImportSwitches[] = {{kXMLEngine_splitRepetitions_Attribute, TImportFlags::kSplitRepetitions},
                                            {kXMLEngine_doAutoEntry_Attribute, TImportFlags::kAutoEnter},
                                            {kXMLEngine_matchFieldNames_Attribute, TImportFlags::kMatchFieldNames},
                                            {kXMLEngine_copyContainersAsIs_Attribute, TImportFlags::kPreserveContainer},
                                            {kXMLEngine_keepOriginalData_Attribute, TImportFlags::kKeepOriginalData}};

/// The delimiter of a profile as documents write it: its text, and whether it is one of the predefined ones.
void WriteDelimiter(TF_XML_Results& xml, TF_XML_Result* element, const TFTranslationProfile& profile) {
    int choice = 0;
    unistring text;
    // Any choice other than 0 counts as predefined. When the profile has no delimiter, the
    // attributes become False and an empty text, and ReadDelimiter then leaves the profile alone
    // because the text is empty.
    const bool has = profile.GetFieldDelimiter(choice, text);
    xml.SetAttribute(kXMLEngine_isPredefined_Attribute,
                     has && choice != 0 ? kXMLEngine_True_Value : kXMLEngine_False_Value, element);
    xml.SetAttribute(kXMLEngine_delimiter_Attribute, has ? text : unistring(), element);
}

void ReadDelimiter(const TF_XML_Results& xml, const TF_XML_Result* element, TFTranslationProfile& profile) {
    const unistring predefined = xml.GetAttribute(kXMLEngine_isPredefined_Attribute, element);
    const unistring text = xml.GetAttribute(kXMLEngine_delimiter_Attribute, element);
    // Both attributes must be there. If either is missing or empty, the profile keeps the
    // delimiter it already had.
    if (predefined.empty() || text.empty()) return;
    // A word that is neither True nor False keeps the delimiter's text, as one that is not predefined.
    const bool isPredefined =
        ObjectTransferUtility::ReadBoolean(xml, element, kXMLEngine_isPredefined_Attribute).value_or(false);
    // The document carries only whether the delimiter is predefined, not its choice number, so
    // True is stored as choice 1 and anything else as 0.
    profile.SetFieldDelimiter(isPredefined ? 1 : 0, text);
}

void ReadFirstRow(const TF_XML_Results& xml, const TF_XML_Result* element, TFTranslationProfile& profile) {
    // A missing attribute leaves the row as it was; "True" stores -1 and "False" stores 0.
    if (const std::optional<bool> first =
            ObjectTransferUtility::ReadBoolean(xml, element, kXMLEngine_firstrow_Attribute))
        profile.SetFieldNameRow(*first ? kAllBitsRow : 0);
}

// Action labels have consecutive string ids, so action 2 uses the id of kImportAction plus 2.
// Newlines are removed because the text goes into an attribute. An action past kUpdateOnMatch
// gives an empty label; the reader goes by the number beside it, not by this text.
unistring ActionLabel(uint8_t action) {
    constexpr uint8_t kLastAction = static_cast<uint8_t>(TImportAction::kUpdateOnMatch);
    if (action > kLastAction) return {};
    unistring label = ScriptStepXML::Label(StringId::kImportAction.id + action);
    label.DeleteChar(u'\n');
    return label;
}

// Sets 0 to 9 have labels with consecutive ids. A higher set gets an empty name, but its number is
// still written, and that is what the reader uses.
unistring CharacterSetLabel(uint8_t set) {
    constexpr uint8_t kLastLabelled = 9;
    return set <= kLastLabelled ? ScriptStepXML::Label(StringId::kImportCharacterSet.id + set) : unistring();
}

}  // namespace

// The source of an import or an export

ScriptStepXML::Node* V2_ScriptStepXML::SerializeSpecifyDataSource(Node* element) {
    if (!element || !mXML) return nullptr;
    Node* base = AddParameterIfTopLevel(element, kXMLEngine_DataSourceReference_Tag);
    // A profile is asked for only when the step has its path flag; without the flag, or when no
    // profile comes back, the source takes the form that has no file type.
    const std::unique_ptr<TFTranslationProfile> profile =
        mStep.Has(StepFlag::kPath) ? mStep.GetProfile(mList) : nullptr;
    if (!profile) return SerializeSourceWithoutProfile(element, base);
    Node* source = mXML->AddChild(kXMLEngine_DataSourceReference_Tag, {}, base);
    SetAttribute(kXMLEngine_fileType_Attribute, profile->GetFileType().GetQuadAsText(), source);
    WriteDelimiter(*mXML, source, *profile);
    // The id is signed in the step but written unsigned: -2 goes out as 65534, and the reader's
    // cast to int16_t turns it back into -2.
    SetNumberAttribute(kXMLEngine_value_Attribute, static_cast<uint16_t>(mStep.GetExternalID()), source);

    InnerForm inner(*this);
    const QuadChar type = profile->GetFileType();
    // The file type alone picks the nested part, and the reader's chain must test the same types.
    // Step identity matters only in the last branch, which covers file types not named here.
    if (type == TFTranslationData::FTXML) {
        SerializeSpecifyXSLOptions(source);
        SerializeSpecifyXMLOptions(source);
    } else if (type == TFTranslationData::FTXMLExport) {
        SerializeSpecifyXSLOptions(source);
    } else if (type == TFTranslationData::FTODBC) {
        SerializeSpecifySQLQuery(source);
    } else if (type == TFTranslationData::FTBatchFile) {
        SerializeFolders(source);
    } else if (mStep.Id() != StepId::kExportRecords) {
        // An export writes its file names beside the source, and keeps its file type and delimiter here.
        SerializeFileNames(source, 0);
    }
    return source;
}

void V2_ScriptStepXML::DeserializeSpecifyDataSource(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    // Accepts the source either inside a parameter wrapper or directly under the given element,
    // matching the two places that AddParameterIfTopLevel can make the writer use.
    Node* source = mXML->GetNextChildByName(kXMLEngine_DataSourceReference_Tag,
                                            FindParameterOrSelf(element, kXMLEngine_DataSourceReference_Tag));
    if (!source) return;
    const unistring typeText = Attribute(kXMLEngine_fileType_Attribute, source);
    // An absent file type is the mark of a source written without a profile, so this test must
    // come before a profile is created from the type.
    if (typeText.empty()) return DeserializeSourceWithoutProfile(source);
    const QuadChar type = QuadChar::FromText(typeText);
    const std::unique_ptr<TFTranslationProfile> profile = TFTranslationProfile::Create(type);
    // A file type for which no profile can be created leaves the step untouched, since its flag,
    // id and profile are set only after this point.
    if (!profile) return;
    mStep.SetFlag(StepFlag::kPath, true);
    MarkModified();
    ReadFirstRow(*mXML, source, *profile);
    ReadDelimiter(*mXML, source, *profile);
    mStep.SetExternalID(static_cast<int16_t>(AttributeNumber(kXMLEngine_value_Attribute, source)));
    MarkModified();
    // Must come before the nested readers: DeserializeFolders fetches the profile from the step
    // and would not see the row and delimiter read above.
    mStep.SetProfile(mList, *profile);

    InnerForm inner(*this);
    if (type == TFTranslationData::FTXML) {
        DeserializeSpecifyXMLOptions(source);
        DeserializeSpecifyXSLOptions(source);
    } else if (type == TFTranslationData::FTXMLExport) {
        DeserializeSpecifyXSLOptions(source);
    } else if (type == TFTranslationData::FTODBC) {
        DeserializeSpecifySQLQuery(source);
    } else if (type == TFTranslationData::FTBatchFile) {
        DeserializeFolders(source);
    } else {
        DeserializeFileNames(source, 0);
    }
}

// An import step that names its kind of source or its files before any import order is chosen, as a snippet
// of schema items gives them, keeps no profile; its source is written without a file type, so that it comes back.
ScriptStepXML::Node* V2_ScriptStepXML::SerializeSourceWithoutProfile(Node* element, Node* base) {
    const bool import = mStep.Id() == StepId::kImportRecords || mStep.Id() == StepId::kConvertFile;
    if (!import || !(mStep.Has(StepFlag::kPath) || mStep.Has(StepFlag::kChoice))) {
        // The base is a wrapper made by this call unless it is the caller's own element. An unused
        // wrapper is taken out again, but the caller's element must stay.
        if (base != element) mXML->DeleteChild(element, base);
        return nullptr;
    }
    Node* source = mXML->AddChild(kXMLEngine_DataSourceReference_Tag, {}, base);
    // A step that chose no kind imports a file, as a classic snippet says of it.
    const int16_t kind = mStep.Has(StepFlag::kChoice) ? mStep.GetExternalID() : int16_t{StepChoice::DataSource::kFile};
    SetNumberAttribute(kXMLEngine_value_Attribute, static_cast<uint16_t>(kind), source);
    InnerForm inner(*this);
    if (mStep.Has(StepFlag::kPath)) SerializeFileNames(source, 0);
    return source;
}

void V2_ScriptStepXML::DeserializeSourceWithoutProfile(Node* source) {
    if (mStep.Id() != StepId::kImportRecords && mStep.Id() != StepId::kConvertFile) return;
    // Kind and files are independent here: a value alone sets the choice flag, a path list alone
    // sets the path flag, and a source may bring both or neither.
    if (!Attribute(kXMLEngine_value_Attribute, source).empty()) {
        mStep.SetExternalID(static_cast<int16_t>(AttributeNumber(kXMLEngine_value_Attribute, source)));
        mStep.SetFlag(StepFlag::kChoice, true);
        MarkModified();
    }
    if (!mXML->GetNextChildByName(kXMLEngine_UniversalPathList_Tag, source)) return;
    InnerForm inner(*this);
    DeserializeFileNames(source, 0);
    // The path flag is set with no profile stored. The writer copes with that state, as a null
    // profile sends it to SerializeSourceWithoutProfile.
    mStep.SetFlag(StepFlag::kPath, true);
    MarkModified();
}

// A folder import

ScriptStepXML::Node* V2_ScriptStepXML::SerializeFolders(Node* element) {
    if (!element || !mXML) return nullptr;
    Node* base = AddParameterIfTopLevel(element, kXMLEngine_Folder_Tag);
    const std::unique_ptr<TFTranslationProfile> profile =
        mStep.Has(StepFlag::kPath) ? mStep.GetProfile(mList) : nullptr;
    // The cast gives null both for a missing profile and for one of another type; in either case
    // nothing is written and an added wrapper is removed.
    const auto* folders = dynamic_cast<const TFBatchFileProfile*>(profile.get());
    if (!folders) {
        if (base != element) mXML->DeleteChild(element, base);
        return nullptr;
    }
    Node* folder = mXML->AddChild(kXMLEngine_Folder_Tag, {}, base);
    SetAttribute(kXMLEngine_name_Attribute, folders->GetFolderName(), folder);
    SetAttribute(kXMLEngine_Include_Tag, TrueFalse(folders->IsIncludeEnclosedFolders()), folder);
    // Stored the other way round: "True" here means that the import is not one of pictures and
    // movies. DeserializeFolders negates it again.
    SetAttribute(kXMLEngine_Text_Tag, TrueFalse(!folders->IsPictureAndMovieImport()), folder);
    SetAttribute(kXMLEngine_FileReference_Tag, TrueFalse(folders->IsImportByReference()), folder);
    InnerForm inner(*this);
    SerializeFileNames(folder, 0);
    return folder;
}

void V2_ScriptStepXML::DeserializeFolders(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    Node* folder = mXML->GetNextChildByName(kXMLEngine_Folder_Tag, FindParameterOrSelf(element, kXMLEngine_Folder_Tag));
    if (!folder) return;
    std::unique_ptr<TFTranslationProfile> profile = mStep.GetProfile(mList);
    // A folder profile already in the step is kept, so settings that this element doesn't mention
    // survive. Any other profile, or none, is replaced by a new one.
    if (!dynamic_cast<TFBatchFileProfile*>(profile.get()))
        profile = TFTranslationProfile::Create(TFTranslationData::FTBatchFile);
    auto* folders = dynamic_cast<TFBatchFileProfile*>(profile.get());
    if (!folders) return;
    mStep.SetFlag(StepFlag::kPath, true);
    MarkModified();
    folders->SetFolderName(Attribute(kXMLEngine_name_Attribute, folder));
    folders->SetIncludeEnclosedFolders(ReadBooleanAsWritten(kXMLEngine_Include_Tag, folder).value_or(false));
    // The negation comes after the default, so a missing attribute turns picture and movie import
    // on, whereas the attributes for enclosed folders and references fall back to off.
    folders->SetPictureAndMovieImport(!ReadBooleanAsWritten(kXMLEngine_Text_Tag, folder).value_or(false));
    folders->SetImportByReference(ReadBooleanAsWritten(kXMLEngine_FileReference_Tag, folder).value_or(false));
    InnerForm inner(*this);
    DeserializeFileNames(folder, 0);
    // The changes above were made to a profile held by this method, so they reach the step only
    // through this call.
    mStep.SetProfile(mList, *profile);
}

// The options of an import: its action, character set, target table and field map

ScriptStepXML::Node* V2_ScriptStepXML::SerializeSpecifyImportField(Node* element) {
    if (!element || !mXML) return nullptr;
    Node* base = AddParameterIfTopLevel(element, kXMLEngine_ImportField_Tag);
    // Import options need both flags of the mask; otherwise an added wrapper is removed and the
    // caller gets null.
    if ((mStep.GetFlags() & kHasImportOptions) != kHasImportOptions) {
        if (base != element) mXML->DeleteChild(element, base);
        return nullptr;
    }
    DBFileUser& file = mList.GetFileUser();
    TFImportOptions options(file);
    mStep.GetImportSpec(mList, options);
    Node* import = mXML->AddChild(kXMLEngine_ImportField_Tag, {}, base);
    if (const std::unique_ptr<TFTranslationProfile> profile = mStep.GetProfile(mList)) {
        WriteDelimiter(*mXML, import, *profile);
        // The row is written as a signed 16-bit number, which can hold the special row -1 as well
        // as an ordinary row, and the reader narrows it to the same width.
        SetNumberAttribute(kXMLEngine_fieldNameRow_Attribute, static_cast<int16_t>(profile->GetFieldNameRow()), import);
    }
    SetAttribute(kXMLEngine_addasnew_Attribute, TrueFalse(options.HasFlag(TImportFlags::kAddRemainingRecords)), import);

    const auto action = static_cast<uint8_t>(options.GetAction());
    Node* actionElement = mXML->AddChild(kXMLEngine_action_Attribute, {}, import);
    SetAttribute(kXMLEngine_name_Attribute, ActionLabel(action), actionElement);
    SetNumberAttribute(kXMLEngine_value_Attribute, action, actionElement);
    const auto set = static_cast<uint8_t>(options.GetCharacterSet());
    Node* setElement = mXML->AddChild(kXMLEngine_CharacterSet_Tag, {}, import);
    SetAttribute(kXMLEngine_name_Attribute, CharacterSetLabel(set), setElement);
    SetNumberAttribute(kXMLEngine_value_Attribute, set, setElement);

    InnerForm inner(*this);
    TFFileUser* own = GetTFFileUser();
    // Without a file user there is no transfer object. The map entries are then still written, but
    // without field references, and the target gets a table reference only if the import goes to a
    // new table.
    const auto transfer = own ? MakeTransferObject(kObjectTransferType_ScriptSteps, &own->GetScriptCatalog()) : nullptr;
    const bool newTable = options.GetTable() == TFImportOptions::KNewTable;
    Node* fields = mXML->AddChild(kXMLEngine_Field_Tag, {}, import);
    const TFImportOptions::FieldMap& map = options.GetFieldMap();
    int64_t written = 0;
    // Walks the map from its end, as ClassicStepDispatch does with its rows, because the reader
    // appends entries in document order. The test before the decrement makes an empty map write no
    // entries.
    for (size_t i = map.size(); i-- > 0;) {
        const TFImportFieldMapEntry& entry = map[i];
        const auto kind = static_cast<uint8_t>(entry.mapping);
        // Mapping kinds above kMatch are left out altogether, which is why the member count comes
        // from a separate counter and not from the map's size.
        if (kind > static_cast<uint8_t>(TFImportFieldMapEntry::MappingOption::kMatch)) continue;
        Node* mapElement = mXML->AddChild(kXMLEngine_Map_Tag, {}, fields);
        // Positions count from 1 and come from the map, not from the entries written: the entry at
        // index 0 gets "1", even though it is written last.
        const unistring position = unistring::NumToString(static_cast<int64_t>(i + 1));
        if (newTable) {
            SetAttribute(kXMLEngine_New_Tag, kXMLEngine_True_Value, mapElement);
        } else {
            // Fields of an existing table are identified by an embedded reference. Those of a new
            // table have no such reference, and the reader takes them from the id attribute
            // instead.
            SetAttribute(kXMLEngine_New_Tag, kXMLEngine_False_Value, mapElement);
            if (transfer) {
                ObjectTransferUtility::EmbedFieldReference(transfer.get(), *mXML, mapElement,
                                                           DBFieldSpec(options.GetTable(), entry.field, 1), file, true,
                                                           false);
            }
        }
        SetAttribute(kXMLEngine_name_Attribute, Unicode::ParamText(Label(StringId::kStepMapImport.id + kind), position),
                     mapElement);
        SetAttribute(kXMLEngine_index_Attribute, position, mapElement);
        SetNumberAttribute(kXMLEngine_id_Attribute, static_cast<int64_t>(entry.field.GetSerialKeyValue()), mapElement);
        SetNumberAttribute(kXMLEngine_kind_Attribute, kind, mapElement);
        SetNumberAttribute(kXMLEngine_Options_Tag, entry.options, mapElement);
        ++written;
    }
    SetNumberAttribute(kXMLEngine_membercount_Attribute, written, fields);

    Node* target = mXML->AddChild(kXMLEngine_Target_Value, {}, import);
    if (newTable) {
        // The name New tells the reader that the import creates its table. The id is written too,
        // but the reader doesn't look at it.
        SetAttribute(kXMLEngine_name_Attribute, kXMLEngine_New_Tag, target);
        SetNumberAttribute(kXMLEngine_id_Attribute, static_cast<int64_t>(options.GetTable().GetSerialKeyValue()),
                           target);
    } else if (own) {
        // A local copy, since the call below takes the key by address.
        const HBAbstractKey table = options.GetTable();
        ObjectTransferUtility::EmbedTableAliasReference(transfer.get(), *mXML, target, file.GetTableAliasCatalog(),
                                                        &table, false);
    }
    Node* switches = mXML->AddChild(kXMLEngine_Options_Tag, {}, import);
    for (const ImportSwitch& entry : kImportSwitches) {
        SetAttribute(entry.name, TrueFalse(options.HasFlag(entry.flag)), switches);
    }
    return import;
}

void V2_ScriptStepXML::DeserializeSpecifyImportField(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    Node* import =
        mXML->GetNextChildByName(kXMLEngine_ImportField_Tag, FindParameterOrSelf(element, kXMLEngine_ImportField_Tag));
    if (!import) return;
    mStep.SetFlag(kHasImportOptions, true);
    MarkModified();
    // A step without a profile skips the row and delimiter; this reader doesn't create a profile
    // for them.
    if (std::unique_ptr<TFTranslationProfile> profile = mStep.GetProfile(mList)) {
        ReadFirstRow(*mXML, import, *profile);
        const unistring row = Attribute(kXMLEngine_fieldNameRow_Attribute, import);
        // Read after "firstrow", so an explicit row number wins: with firstrow "True" and
        // fieldNameRow "3", the row ends up as 3.
        if (!row.empty()) profile->SetFieldNameRow(static_cast<int16_t>(row.StringToNum()));
        ReadDelimiter(*mXML, import, *profile);
        mStep.SetProfile(mList, *profile);
    }

    DBFileUser& file = mList.GetFileUser();
    TFImportOptions options(file);
    // Starts from what the step already holds, so parts that the element lacks, such as the
    // character set or action, keep their values.
    mStep.GetImportSpec(mList, options);
    options.SetFlag(TImportFlags::kAddRemainingRecords,
                    ReadBooleanAsWritten(kXMLEngine_addasnew_Attribute, import).value_or(false));
    if (const Node* switches = mXML->GetNextChildByName(kXMLEngine_Options_Tag, import)) {
        // Once the options element exists, a switch it doesn't mention is cleared; with no such
        // element the switches stay as they are.
        for (const ImportSwitch& entry : kImportSwitches) {
            options.SetFlag(entry.flag, ReadBooleanAsWritten(entry.name, switches).value_or(false));
        }
    }
    if (const Node* set = mXML->GetNextChildByName(kXMLEngine_CharacterSet_Tag, import)) {
        options.SetCharacterSet(static_cast<TCharacterSet>(AttributeNumber(kXMLEngine_value_Attribute, set)));
    }
    if (const Node* action = mXML->GetNextChildByName(kXMLEngine_action_Attribute, import)) {
        options.SetAction(static_cast<TImportAction>(AttributeNumber(kXMLEngine_value_Attribute, action)));
    }

    InnerForm inner(*this);
    TFFileUser* own = GetTFFileUser();
    const auto transfer = own ? MakeTransferObject(kObjectTransferType_ScriptSteps, &own->GetScriptCatalog()) : nullptr;
    HBAbstractKey table;
    if (Node* target = mXML->GetNextChildByName(kXMLEngine_Target_Value, import)) {
        // The name is compared without regard to case, and it is tested first because a new table
        // has no reference to resolve.
        if (Attribute(kXMLEngine_name_Attribute, target).CaseInsensitiveEqual(kXMLEngine_New_Tag)) {
            table = TFImportOptions::KNewTable;
        } else if (own) {
            table = ObjectTransferUtility::ExtractTableAliasReference(transfer.get(), *mXML, target,
                                                                      file.GetTableAliasCatalog(), {});
        }
    }
    // Runs even when no target was found, so the table held before is then replaced by a default
    // key.
    options.SetTableKey(table);

    TFImportOptions::FieldMap& map = options.GetFieldMap();
    // The map is edited in place through the reference. Without this call the entries loaded from
    // the step would stay in front of those read below.
    map.clear();
    const Node* fields = mXML->GetNextChildByName(kXMLEngine_Field_Tag, import);
    for (const Node* node = fields ? mXML->GetFirstChild(fields) : nullptr; node; node = node->next) {
        // Children with other names are skipped, and the entries kept take their place from
        // document order; their index attribute isn't consulted.
        if (!node->name.CaseInsensitiveEqual(kXMLEngine_Map_Tag)) continue;
        TFImportFieldMapEntry entry;
        entry.mapping =
            static_cast<TFImportFieldMapEntry::MappingOption>(AttributeNumber(kXMLEngine_kind_Attribute, node));
        entry.options = static_cast<uint8_t>(AttributeNumber(kXMLEngine_Options_Tag, node));
        if (ReadBooleanAsWritten(kXMLEngine_New_Tag, node).value_or(false)) {
            const int64_t serial = AttributeNumber(kXMLEngine_id_Attribute, node);
            // A missing or non-positive id leaves the field key at its initial value, but the
            // entry is still added, so later entries keep their positions.
            if (serial > 0) entry.field = HBAbstractKey::FromSerial(static_cast<uint64_t>(serial));
        } else if (own) {
            const DBFieldSpec field = ObjectTransferUtility::ExtractFieldReference(transfer.get(), *mXML, node,
                                                                                   file.GetTableAliasCatalog(), {});
            if (IsKnownKey(field.GetFieldKey())) entry.field = field.GetFieldKey();
        }
        map.push_back(entry);
    }
    // Stored last, once the flags, table and field map are complete, because options is a local
    // object until this call.
    mStep.SetImportSpec(mList, options);
}

}  // namespace Zelto
