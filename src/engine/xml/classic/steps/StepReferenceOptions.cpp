// What steps name in their file, by name and id so that a paste into another file finds the same items there. A
// reference that cannot be resolved is still stored, as KUnknown or KNull, so that the pasted step shows a missing item
// instead of pointing at another one.

#include "engine/xml/classic/steps/StepReferenceOptions.h"

#include <algorithm>
#include <array>
#include <memory>

#include "basekit/crypto/UUniqueID.h"
#include "basekit/locale/Locale.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/catalog/M_DBNameList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/find/DBFindCriterion.h"
#include "datacore/records/sets/DBRequestSet.h"
#include "datacore/records/storage/DBMetaTree.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/schema/DBSortSpec.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "datacore/security/DBPrivileges.h"
#include "datacore/security/DBPrivilegesCatalog.h"
#include "engine/impexp/spec/TFImportOptions.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/script/LayoutTransitionAnimations.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/script/menus/TFCustomMenu.h"
#include "engine/script/menus/TFCustomMenuSet.h"
#include "engine/script/menus/TFCustomMenuSetCatalog.h"
#include "engine/session/TFFileUser.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/XMLCustomMenu.h"
#include "engine/xml/classic/XMLField.h"
#include "engine/xml/classic/XMLPrivileges.h"
#include "engine/xml/classic/XMLSortSpec.h"
#include "engine/xml/classic/steps/StepVocabulary.h"
#include "engine/xml/classic/steps/XMLIScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptUtils.h"

namespace Zelto {

namespace {

using S = StepId;
using Word = std::u16string_view;
using Order = DBCatalog::OrderingID;

constexpr Word kLayout = u"Layout";
constexpr Word kAnimation = u"Animation";
constexpr Word kScriptReference = u"ScriptReference";
constexpr Word kCalculated = u"Calculated";
constexpr Word kScripts = u"Scripts";
constexpr Word kScriptName = u"ScriptName";
constexpr Word kQuery = u"Query";
constexpr Word kRequestRow = u"RequestRow";
constexpr Word kCriteria = u"Criteria";
constexpr Word kOperation = u"operation";
constexpr Word kInclude = u"Include";
constexpr Word kExclude = u"Exclude";
constexpr Word kInputFields = u"InputFields";
constexpr Word kInputField = u"InputField";
constexpr Word kUsePasswordCharacter = u"UsePasswordCharacter";
constexpr Word kLabel = u"Label";
constexpr Word kUUID = u"UUID";
// Optional on a field element; when present it replaces the table that the caller of GetField
// passed in.
constexpr Word kTableAttr = u"table";

/// The tree's output flag that asks for the older "Script" element in place of "ScriptReference".
constexpr uint32_t kClassicScriptElementFlag = 0x10;

/// Member flags of the markers that open and close a script folder, which never match a reference by name.
constexpr uint64_t kFolderMarkers = DBCatalogMember::kFolderMarker;

/// Perform Script and its server forms name their script by calculation while this flag is set.
constexpr uint32_t kScriptByCalculation = StepFlag::PerformScript::kByName;
/// The flag and the calculation slot that hold a callback script.
constexpr uint32_t kCallbackScriptFlag = StepFlag::PerformScript::kCallbackScript;
constexpr int16_t kCallbackScriptSlot = StepSlot::PerformScript::kCallbackScript;

/// Go to Related Record takes its layout from the file of its table occurrence's base table while this flag is set.
constexpr uint32_t kExternalLayouts = StepFlag::GoToRelatedRecord::kUseExternalLayouts;
/// The steps that show a layout miss one only when they name it.
constexpr int16_t kLayoutByName = StepChoice::Layout::kSelected;

/// A retrieval space names a field only while it adds from a container field, or for any action but removing.
constexpr int16_t kRAGFieldSources[] = {StepChoice::RAGSource::kContainer, StepChoice::RAGSource::kContainerAsync};

/// Show Custom Dialog keeps input field i as field reference i, its variable name as text 32 + i, whether it masks
/// its entry as number i and its label as calculation 2 + i.
constexpr int16_t kInputFieldCount =
    StepSlot::CustomDialog::kLastInputField - StepSlot::CustomDialog::kFirstInputField + 1;
constexpr int16_t kFirstInputLabelSlot = 2;

/// Where Validate Script keeps the scripts that it checks.
constexpr int16_t kScriptListSlot = StepSlot::ValidateScript::kScripts;

struct AnimationWord {
    Word word;
    int32_t value;
};

using A = LayoutTransitionAnimations;
// Looked up in both directions by GetAnimationWord and GetAnimationValue, so one row serves
// writing and reading, and both words and values must stay unique here for a round trip.
constexpr std::array kAnimationWords = {
    AnimationWord{u"SlideFromLeft", A::kSlideFromLeft},
    AnimationWord{u"SlideFromRight", A::kSlideFromRight},
    AnimationWord{u"SlideFromBottom", A::kSlideFromBottom},
    AnimationWord{u"SlideToLeft", A::kSlideToLeft},
    AnimationWord{u"SlideToRight", A::kSlideToRight},
    AnimationWord{u"SlideToBottom", A::kSlideToBottom},
    AnimationWord{u"FlipFromLeft", A::kFlipFromLeft},
    AnimationWord{u"FlipFromRight", A::kFlipFromRight},
    AnimationWord{u"ZoomIn", A::kZoomIn},
    AnimationWord{u"ZoomOut", A::kZoomOut},
    AnimationWord{u"CrossDissolve", A::kCrossDissolve},
};

bool IsOneOf(StepId id, std::initializer_list<StepId> ids) { return std::ranges::find(ids, id) != ids.end(); }

/// The file's own writers and readers are those of the application, which keeps scripts, layouts and menu sets.
TFFileUser* AsApplicationFile(DBFileUser* file) { return dynamic_cast<TFFileUser*>(file); }
// The cast drops const because the catalogs are reached through a mutable file; the result is null
// for a file that is not a TFFileUser.
TFFileUser* AsApplicationFile(const DBFileUser& file) { return AsApplicationFile(const_cast<DBFileUser*>(&file)); }

/// An attribute that counts as present even when its value is empty.
bool GetRawAttribute(const XMLIScriptStep& reader, const TF_XML_Result* element, Word name, unistring& value) {
    // Keeps an empty attribute apart from a missing one. The name lookups need this: a missing
    // name makes them fail, while an empty name lets them succeed with the key untouched.
    const TF_XML_Result* attribute = reader.GetResults()->FindAttribute(name, element);
    if (!attribute) return false;
    value = attribute->value;
    return true;
}

/// A key from its decimal serial; 0, a negative number or no number at all is KUnknown.
HBAbstractKey KeyFromSerialText(const unistring& text) {
    // The sign is tested before the cast to unsigned, as -3 would otherwise turn into a huge
    // serial. The text 7 gives a key with serial 7, and 0 gives KUnknown.
    const int64_t serial = text.StringToNum();
    if (serial <= 0) return KUnknown;
    HBAbstractKey key = KNull;
    key.SetSerialKeyValue(static_cast<uint64_t>(serial));
    return key;
}

unistring SerialText(const HBAbstractKey& key) { return XMLScriptUtils::GetAttribAsUnistring(key.GetSerialKeyValue()); }

/// Reads "id". A missing one is error 10, except, without `alwaysReport`, where the element's text names a variable.
bool ReadMemberId(XMLIScriptStep& reader, const TF_XML_Result* element, HBAbstractKey& key, bool alwaysReport) {
    // The key is written only when the attribute is found, and an id of 0 still returns true with
    // KUnknown, so the result and the key say different things. The scratch string is static and
    // is overwritten by the next read into it, which is why text needed later is copied out.
    if (reader.GetAttribute(element, StepXML::kId, XMLIScriptStep::smScratchUnistring2)) {
        key = KeyFromSerialText(XMLIScriptStep::smScratchUnistring2);
        return true;
    }
    // Element text such as $total without an id is a variable, not a broken reference, so it stays
    // unreported unless the caller insists.
    if (alwaysReport || element->value.view().find(u'$') == std::u16string_view::npos) {
        reader.LogError(element->name, DBError(Error::kDataMissing), unistring(StepXML::kId));
    }
    return false;
}

/// Name-and-id resolution in a layout or script catalog: the first member of that name, or a later one of that name
/// whose key is also the id. False without "name" or "id"; `key` is left as it is when nothing matches.
bool GetStepLayoutOrScriptKey(XMLIScriptStep& reader, const TF_XML_Result* element, DBCatalog& catalog,
                              HBAbstractKey& key, unistring* nameOut) {
    // The result tells whether the attributes were there, not whether a member was found: an
    // unmatched or empty name returns true with the key unchanged. Callers start with KUnknown and
    // test for it afterwards.
    unistring name;
    if (!GetRawAttribute(reader, element, StepXML::kName, name)) return false;
    // Passed out before the id is read, so that the caller has the name for its error even when
    // the id is missing.
    if (nameOut) *nameOut = name;
    HBAbstractKey id = KUnknown;
    if (!ReadMemberId(reader, element, id, true)) return false;
    if (name.empty()) return true;

    // The member of that name whose key is the id is the one that the walk below would end on.
    if (id != KUnknown && catalog.MemberExists(id)) {
        const std::unique_ptr<DBCatalogMember> member = catalog.MakeMember(id);
        // The id counts only together with the name. For the name Total and id 12, a member 12
        // called Total is taken at once; if member 12 is called Other, the walk looks for a Total
        // under another key.
        if (!(member->GetMemberFlags() & kFolderMarkers) && member->GetName() == name) {
            key = id;
            return true;
        }
    }
    bool found = false;
    for (const std::unique_ptr<DBMemberIterator> members = catalog.MakeIterator(Order::kKey);
         members && members->Next();) {
        DBCatalogMember& member = members->GetCurrentMember();
        if (member.GetMemberFlags() & kFolderMarkers) continue;
        if (member.GetName() != name) continue;
        // The first member of the name in iteration order is kept unless a later one has the id.
        // With Total under 5 and 8 and an id of 30, the result is 5.
        if (!found || member.GetKey() == id) key = member.GetKey();
        found = true;
        if (member.GetKey() == id) break;
    }
    return true;
}

/// The scripts of the file that holds the step's scripts; null when that file is not open.
TFScriptCatalog* StepScriptCatalog(const std::shared_ptr<DBFileUser>& file) {
    // The returned catalog belongs to the file, so the file must stay alive while it is used. A
    // null file gives null, as the cast of a null pointer does.
    TFFileUser* application = AsApplicationFile(file.get());
    return application ? &application->GetScriptCatalog() : nullptr;
}

/// As GetStepLayoutOrScriptKey, through the paste's remapping list while the scripts are those of the reader's file.
bool GetStepScriptKey(XMLIScriptStep& reader, const TF_XML_Result* element, TFScriptCatalog& catalog,
                      HBAbstractKey& key) {
    const XMLIScriptStep::ScriptRemappings* remappings = reader.GetRemappings();
    TFFileUser* own = AsApplicationFile(reader.GetItems().GetFileUser());
    // The remapping list speaks of scripts in the reader's own file, so it is passed over when the
    // script belongs to another file; comparing the catalogs' addresses tells the two cases apart.
    if (remappings && !remappings->empty() && own && &own->GetScriptCatalog() == &catalog) {
        unistring name;
        if (!GetRawAttribute(reader, element, StepXML::kName, name)) return false;
        HBAbstractKey id = KUnknown;
        // Returning here keeps a missing id from being reported a second time by the fallback,
        // which reads the same attributes again.
        if (!ReadMemberId(reader, element, id, true)) return false;
        if (name.empty()) return true;
        // The list is keyed by the element's name and serial together, so two scripts with the
        // same name can lead to different destinations. A pair that is not listed goes on to the
        // ordinary lookup.
        if (const auto hit = remappings->find({name, id.GetSerialKeyValue()}); hit != remappings->end()) {
            key = hit->second.destinationKey;
            return true;
        }
    }
    return GetStepLayoutOrScriptKey(reader, element, catalog, key, nullptr);
}

/// A script named by "name" and "id" in `catalog`: by name when there is one, else the id while the catalog has that
/// script, else KNull. Without a catalog (the file is not open) the id stays as read. KUnknown is logged.
HBAbstractKey ResolveScript(XMLIScriptStep& reader, const TF_XML_Result* element, TFScriptCatalog* catalog) {
    unistring name;
    const bool hasName = GetRawAttribute(reader, element, StepXML::kName, name);
    HBAbstractKey id = KUnknown;
    const bool hasId = reader.GetAttribute(element, StepXML::kId, XMLIScriptStep::smScratchUnistring2);
    if (hasId) id = KeyFromSerialText(XMLIScriptStep::smScratchUnistring2);

    HBAbstractKey key = KUnknown;
    // With the file closed nothing can be checked, so id 12 stays 12. With a catalog and a name,
    // the lookup also demands an id attribute: a name alone logs the missing id and ends as
    // KUnknown.
    if (!catalog) {
        key = id;
    } else if (hasName) {
        GetStepScriptKey(reader, element, *catalog, key);
    } else {
        // Without a name, an id that the catalog lacks becomes KNull, which passes the test below
        // and is not logged.
        key = catalog->MemberExists(id) ? id : KNull;
    }
    if (key == KUnknown) reader.LogError(DBError(Error::kScriptMissing), name, false);
    return key;
}

/// The first child of that name, or null.
const TF_XML_Result* FindChild(const XMLIScriptStep& reader, const TF_XML_Result* element, Word name) {
    for (const TF_XML_Result* child = reader.GetResults()->GetFirstChild(element); child;
         child = reader.GetResults()->GetNextPeer(child)) {
        if (IsNamed(child, name)) return child;
    }
    return nullptr;
}

/// Find criteria travel in one fixed locale, so that numbers and dates mean the same in a file of another language.
const Locale& CriteriaLocale() {
    static const Locale locale(LocaleType::kUnicode);
    return locale;
}

/// Numbers, dates and times are searched as such; anything else as text.
DBDataType CriterionType(const DBFileUser& file, const DBFieldSpec& field) {
    // The type comes from the field in the given file: the source's field when writing, the
    // destination's when reading.
    const DBDataType type = DBField(file, field).GetFieldDefinition().dataType;
    return DBMetaTree::IsQuantity(type) ? type : DBDataType::kText;
}

/// Index 0 is the inline reference.
DBFieldSpec StepFieldAt(const XMLScriptStep& writer, int16_t index) {
    return index == 0 ? writer.GetStep().GetFieldSpec() : writer.GetStep().GetFieldSpec(writer.GetItems(), index);
}

// Counterpart of StepFieldAt. Both must split at index 0 in the same way, or the first field of a
// dialog would be written from one place and read into another.
void SetStepFieldAt(XMLIScriptStep& reader, int16_t index, const DBFieldSpec& spec) {
    if (index == 0) {
        reader.GetStep().SetFieldSpec(spec);
    } else {
        reader.GetStep().SetFieldSpec(reader.GetItems(), spec, index);
    }
}

}  // namespace

// Gives callers elsewhere the same id reading as the references here. The key is left unchanged
// when it returns false.
bool StepReferenceOptions::GetCatalogMemberKey(XMLIScriptStep& reader, const TF_XML_Result* element, HBAbstractKey& key,
                                               bool alwaysReport) {
    return ReadMemberId(reader, element, key, alwaysReport);
}

// An unknown value gives an empty word rather than an error; GenerateStepLayout then sets the
// attribute from that empty word.
Word StepReferenceOptions::GetAnimationWord(int32_t value) {
    const auto* found = std::ranges::find(kAnimationWords, value, &AnimationWord::value);
    return found == kAnimationWords.end() ? Word() : found->word;
}

bool StepReferenceOptions::GetAnimationValue(Word word, int32_t& value) {
    const auto* found = std::ranges::find(kAnimationWords, word, &AnimationWord::word);
    if (found == kAnimationWords.end()) return false;
    value = found->value;
    return true;
}

// Fields

TF_XML_Result* StepReferenceOptions::GenerateField(XMLScriptStep& writer, TF_XML_Result* parent,
                                                   const DBFieldSpec& spec, bool withRepetition, int16_t textSlot) {
    TF_XML_Result* element = nullptr;
    // A variable keeps its name as step text in textSlot and its repetition in the spec, so
    // textSlot must be the slot that GetFieldOrVariable filled for the same field.
    if (ScriptStep::IsVariable(spec)) {
        element = writer.CreateTextNodeWithRepetition(parent, textSlot, StepXML::kField, false, spec.GetRepetition());
    } else {
        const DBFileUser& file = writer.GetItems().GetFileUser();
        const DBTableAlias occurrence(file, spec.GetTableKey());
        element = XMLField(writer.GetResults(), DBField(file, spec))
                      .GetNode(parent, occurrence, true, spec.GetRepetition(), true, false);
    }
    // The repetition calculation goes next to the field element, under parent, not inside it. It
    // comes from one fixed slot, so a caller that writes several fields passes false.
    if (withRepetition && element) {
        writer.CreateCalcNode(parent, ScriptStep::kTargetRepetitionSlot, StepXML::kRepetition, false);
    }
    return element;
}

TF_XML_Result* StepReferenceOptions::GenerateStepField(XMLScriptStep& writer, TF_XML_Result* step) {
    const ScriptStep& source = writer.GetStep();
    if (!source.Has(StepFlag::kField)) return nullptr;
    // A custom dialog writes its fields through GenerateStepCustomDialogInputFields; writing one
    // here would repeat input field 0, which uses the same inline reference.
    if (IsOneOf(writer.GetStepId(), {S::kShowCustomDialog, S::kAVPlayerPlay, S::kConfigureCoreMLModel})) return nullptr;
    if (writer.IsStep(S::kRAGSpace)) {
        using StepSlot::RAGSpace::kAction;
        using StepSlot::RAGSpace::kDataSource;
        const int32_t action = source.GetListValueOr(writer.GetItems(), kAction, 0);
        if (action == StepChoice::RAGAction::kRemove) return nullptr;
        const int32_t from = source.GetListValueOr(writer.GetItems(), kDataSource, 0);
        // The source matters only for adding; a prompt action has its field written whatever the
        // source is.
        if (action == StepChoice::RAGAction::kAdd &&
            std::ranges::find(kRAGFieldSources, from) == std::end(kRAGFieldSources)) {
            return nullptr;
        }
    }
    return GenerateField(writer, step, source.GetFieldSpec(), true, ScriptStep::kTargetVariableSlot);
}

// Finds the table first, then the field in it by name, then by id. Returns false only when a name
// attribute is needed and missing, and spec is then untouched. A field that cannot be found still
// returns true, with KUnknown as its field.
bool StepReferenceOptions::GetField(XMLIScriptStep& reader, const TF_XML_Result* element, DBFieldSpec& spec,
                                    const HBAbstractKey* table, bool quietWithoutId) {
    const DBFileUser& file = reader.GetItems().GetFileUser();
    HBAbstractKey occurrence = table ? *table : KUnknown;
    // An explicit table name replaces the caller's table, whatever the lookup of that name yields.
    if (reader.GetAttribute(element, kTableAttr, XMLIScriptStep::smScratchUnistring2)) {
        occurrence = file.GetTableAliasCatalog().GetKeyByName(XMLIScriptStep::smScratchUnistring2);
    }
    HBAbstractKey id = KUnknown;
    const bool hasId = ReadMemberId(reader, element, id, false);

    HBAbstractKey field = KUnknown;
    // No lookup is made for KNewTable: the id is taken as read, and a missing name does not make
    // the call fail.
    if (reader.IsStep(S::kImportRecords) && occurrence == TFImportOptions::KNewTable) {
        field = id;
    } else {
        unistring name;
        if (!GetRawAttribute(reader, element, StepXML::kName, name)) return false;
        HBAbstractKey named = KUnknown;
        // The name wins, as ids can differ between files: for Price with id 4, a file where Price
        // is field 9 gives 9. Only when there is no Price is field 4 considered.
        if (!name.empty() && file.GetFieldCatalog(occurrence).GetKeyByName(name, named) && named != KUnknown) {
            field = named;
        } else {
            const bool usableId = hasId && id != KUnknown;
            if (usableId) {
                const DBField byId(file, occurrence, id);
                // The id serves only if that field exists and can be reached without an access
                // error. The name is logged as missing even then, because field 4 may be a
                // different field here.
                if (byId.Exists() && !byId.GetAccessError()) field = id;
            }
            // Silent only when the caller asked for it and there is no usable id; custom dialog
            // rows use this for input fields that hold no field.
            if (!(quietWithoutId && !usableId)) reader.LogError(DBError(Error::kFieldMissing), name, false);
        }
    }
    spec = DBFieldSpec(occurrence, field, 1);
    if (reader.GetAttribute(element, StepXML::kRepetitionAttr, XMLIScriptStep::smScratchUnistring2)) {
        // Clamped before narrowing, since a plain cast would wrap: 70000 becomes 32767 instead of
        // 4464. Without the attribute the repetition stays 1.
        spec.SetRepetition(static_cast<int16_t>(
            std::clamp<int64_t>(XMLIScriptStep::smScratchUnistring2.StringToNum(), INT16_MIN, INT16_MAX)));
    }
    return true;
}

bool StepReferenceOptions::GetFieldOrVariable(XMLIScriptStep& reader, const TF_XML_Result* element, int16_t textSlot,
                                              bool quietWithoutId, DBFieldSpec& spec) {
    // A name attribute decides for a field. When the field cannot be read, the element's text is
    // taken as a variable name, and with neither name nor text the call returns false and leaves
    // the step unchanged.
    if (GetField(reader, element, spec, nullptr, quietWithoutId)) return true;
    if (element->value.empty()) return false;
    // The text and the Variable marker belong together: GenerateField sees the marker and then
    // reads the name from this slot.
    reader.GetStep().SetTextData(reader.GetItems(), element->value, textSlot);
    spec = DBFieldSpec::Variable();
    if (reader.GetAttribute(element, StepXML::kRepetitionAttr, XMLIScriptStep::smScratchUnistring2)) {
        spec.SetRepetition(static_cast<int16_t>(
            std::clamp<int64_t>(XMLIScriptStep::smScratchUnistring2.StringToNum(), INT16_MIN, INT16_MAX)));
    }
    return true;
}

// Layouts

TF_XML_Result* StepReferenceOptions::GenerateStepLayout(XMLScriptStep& writer, TF_XML_Result* step) {
    const ScriptStep& source = writer.GetStep();
    DBCatalogItemList& items = writer.GetItems();
    // A calculation makes the Layout element; a chosen layout adds its name and id to that
    // element, or makes one if there was no calculation. With neither, no Layout is written.
    TF_XML_Result* layout = writer.CreateCalcNode(step, StepSlot::Layout::kCalculation, kLayout, false);
    if (source.Has(StepFlag::kLayout) && !source.GetReferenceKey().empty()) {
        DBFileUser* file = &items.GetFileUser();
        if (source.Has(kExternalLayouts)) {
            file =
                DBTableAlias(items.GetFileUser(), source.GetTableAliasKey(items, StepSlot::kMain)).GetBaseTableFile();
        }
        if (!layout) layout = writer.AppendElement(step, kLayout);
        // The name needs the application's catalog, the id does not, so a layout in a file that
        // cannot be reached is still written by its id alone.
        if (TFFileUser* application = AsApplicationFile(file)) {
            writer.SetAttribute(layout, StepXML::kName,
                                application->GetLayoutCatalog().GetMemberName(source.GetReferenceKey()));
        }
        writer.SetAttribute(layout, StepXML::kId, SerialText(source.GetReferenceKey()));
    }
    if (writer.IsStep(S::kNewWindow)) return layout;
    int32_t animation = 0;
    // A true result from GetListValue counts as failure, so the element is written only for a
    // value that was read and is not 0. The animation element is then returned in place of the
    // layout.
    if (!source.GetListValue(items, ScriptStep::kAnimationSlot, animation) && animation != 0) {
        TF_XML_Result* element = writer.AppendElement(step, kAnimation);
        writer.SetAttribute(element, StepXML::kValue, GetAnimationWord(animation));
        return element;
    }
    return layout;
}

void StepReferenceOptions::GetStepLayout(XMLIScriptStep& reader, const TF_XML_Result* element) {
    ScriptStep& step = reader.GetStep();
    DBCatalogItemList& items = reader.GetItems();
    DBFileUser* file = &items.GetFileUser();
    // The flag and the table occurrence must already be on the step when its layout is read;
    // otherwise the name would be looked up among the layouts of the reader's own file.
    if (reader.IsStep(S::kGoToRelatedRecord) && step.Has(kExternalLayouts)) {
        file = DBTableAlias(items.GetFileUser(), step.GetTableAliasKey(items, StepSlot::kMain)).GetBaseTableFile();
    }
    HBAbstractKey key = KUnknown;
    unistring name;
    bool resolved = false;
    if (TFFileUser* application = AsApplicationFile(file)) {
        resolved = GetStepLayoutOrScriptKey(reader, element, application->GetLayoutCatalog(), key, &name);
    } else {
        GetRawAttribute(reader, element, StepXML::kName, name);
    }
    // The lookup can succeed while the key is still KUnknown, as for a name that no layout has, so
    // both are tested.
    if (!resolved || key == KUnknown) {
        // A step that chooses its layout by a calculation, or shows the current one, names none.
        const bool reported = !IsOneOf(static_cast<StepId>(reader.GetStepId()),
                                       {S::kGoToLayout, S::kGoToRelatedRecord, S::kNewWindow, S::kGoToRecordList}) ||
                              step.GetExternalID() == kLayoutByName;
        // The choice must be on the step by now: a Go to Layout whose choice is not yet kSelected
        // would drop this message.
        if (reported) reader.LogError(DBError(Error::kLayoutMissing), name, false);
    }
    step.SetLayoutKey(key);
    // The same element can also carry the calculation, so it is read whether or not the key was
    // found.
    reader.GetStepDetailCalc(element, StepSlot::Layout::kCalculation, DBDataType::kText);
}

// Scripts

TF_XML_Result* StepReferenceOptions::GenerateStepScript(XMLScriptStep& writer, TF_XML_Result* parent,
                                                        bool openReferencedFile) {
    const ScriptStep& source = writer.GetStep();
    // The flag is looked at only for these three steps. A plain reference and a calculated name
    // exclude each other, as a step by calculation skips the reference branch.
    const bool byCalculation = IsOneOf(writer.GetStepId(), {S::kPerformScript, S::kPerformScriptOnServer,
                                                            S::kPerformScriptOnServerWithCallback}) &&
                               source.Has(kScriptByCalculation);
    // The callback of Execute URL is written inside its own option element.
    if (writer.IsStep(S::kExecuteURL) && parent && parent->name == StepXML::kStep) return nullptr;

    const std::shared_ptr<DBFileUser> file =
        XMLScriptUtils::GetStepFileUser(writer.GetItems(), source, openReferencedFile);
    if (source.Has(StepFlag::kScript) && !IsOneOf(writer.GetStepId(), {S::kAVPlayerPlay, S::kAVPlayerSetOptions}) &&
        !byCalculation) {
        const HBAbstractKey key = source.GetReferenceKey();
        if (key.empty()) return nullptr;
        // The classic form differs in the element's name and has no UUID; name and id are the same
        // in both.
        const bool classic = (writer.GetResults()->GetXMLOutputFlags() & kClassicScriptElementFlag) != 0;
        TF_XML_Result* element = writer.AppendElement(parent, classic ? StepXML::kScript : kScriptReference);
        // When the script's file is not open, UUID and name are left out and the id alone is
        // written.
        if (TFScriptCatalog* catalog = StepScriptCatalog(file)) {
            if (!classic) {
                const std::unique_ptr<DBCatalogMember> script = catalog->MakeMember(key);
                writer.SetAttribute(element, kUUID, script->GetUUID().ConvertToHex());
            }
            writer.SetAttribute(element, StepXML::kName, catalog->GetMemberName(key));
        }
        writer.SetAttribute(element, StepXML::kId, SerialText(key));
        return element;
    }
    if (!byCalculation || !file) return nullptr;
    unistring formula;
    // A true result means that the formula could not be had; leaving first avoids an empty
    // Calculated element.
    if (source.GetCalculationString(writer.GetItems(), formula, StepSlot::PerformScript::kName)) return nullptr;
    TF_XML_Result* calculated = writer.AppendElement(parent, kCalculated);
    writer.CreateCalcNode(calculated, StepSlot::PerformScript::kName, {}, false);
    return calculated;
}

void StepReferenceOptions::GetStepScript(XMLIScriptStep& reader, const TF_XML_Result* element) {
    ScriptStep& step = reader.GetStep();
    DBCatalogItemList& items = reader.GetItems();
    unistring name;
    const bool hasName = GetRawAttribute(reader, element, StepXML::kName, name);
    // A missing id is reported once, where the name is resolved.
    const bool hasId = reader.GetAttribute(element, StepXML::kId, XMLIScriptStep::smScratchUnistring2);

    HBAbstractKey key = KUnknown;
    if (hasName || hasId) {
        // The temporary file pointer lives until the whole call has ended, which keeps the catalog
        // usable inside ResolveScript.
        key = ResolveScript(reader, element, StepScriptCatalog(XMLScriptUtils::GetStepFileUser(items, step, false)));
    } else {
        // The older form names the script and its file in children.
        if (const TF_XML_Result* script = FindChild(reader, element, StepXML::kScript)) {
            ReadMemberId(reader, script, key, true);
        }
        if (const TF_XML_Result* reference = FindChild(reader, element, StepXML::kFileReference)) {
            if (reader.GetAttribute(reference, StepXML::kId, XMLIScriptStep::smScratchUnistring2)) {
                step.SetFileReferenceKey(items, KeyFromSerialText(XMLIScriptStep::smScratchUnistring2));
            }
        }
    }
    // Runs last, after the file reference, and stores KUnknown too if nothing was found.
    step.SetScriptKey(key);
}

TF_XML_Result* StepReferenceOptions::GenerateStepScripts(XMLScriptStep& writer, TF_XML_Result* parent) {
    const ScriptStep& source = writer.GetStep();
    // The Scripts element is written and returned even when the step holds no list, so an empty
    // one is normal.
    TF_XML_Result* scripts = writer.AppendElement(parent, kScripts);
    if (!source.Has(StepFlag::ValidateScript::kScripts)) return scripts;
    TFFileUser* application = AsApplicationFile(writer.GetItems().GetFileUser());
    for (const HBAbstractKey& key : source.GetScriptsKey(writer.GetItems(), kScriptListSlot)) {
        if (key.empty()) continue;
        TF_XML_Result* script = writer.AppendElement(scripts, StepXML::kScript);
        if (application)
            writer.SetAttribute(script, StepXML::kName, application->GetScriptCatalog().GetMemberName(key));
        writer.SetAttribute(script, StepXML::kId, SerialText(key));
    }
    return scripts;
}

void StepReferenceOptions::GetStepScripts(XMLIScriptStep& reader, const TF_XML_Result* element) {
    ScriptStep& step = reader.GetStep();
    TFScriptCatalog* catalog = StepScriptCatalog(reader.GetItems().GetFileUser().GetSharedPtr());
    std::vector<HBAbstractKey> keys;
    for (const TF_XML_Result* child = reader.GetResults()->GetFirstChild(element); child;
         child = reader.GetResults()->GetNextPeer(child)) {
        // Only the "Script" that the writer writes names one; any other child is passed over, and so named as skipped.
        if (!IsNamed(child, StepXML::kScript)) continue;
        if (!reader.GetResults()->FindAttribute(StepXML::kName, child) &&
            !reader.GetResults()->FindAttribute(StepXML::kId, child)) {
            continue;
        }
        const HBAbstractKey key = ResolveScript(reader, child, catalog);
        // KUnknown is dropped, having been logged, but KNull is kept: a script given only by an id
        // that the catalog lacks still takes its place in the list.
        if (key != KUnknown) keys.push_back(key);
    }
    // An element without a usable script leaves the step as it was, flag included.
    if (keys.empty()) return;
    step.SetScriptsKey(reader.GetItems(), keys, kScriptListSlot);
    step.SetFlag(StepFlag::ValidateScript::kScripts, true);
}

TF_XML_Result* StepReferenceOptions::GenerateStepCallBackScript(XMLScriptStep& writer, TF_XML_Result* parent,
                                                                int16_t slot, bool openReferencedFile) {
    const ScriptStep& source = writer.GetStep();
    // The key is looked up by flag and slot together; with no callback stored, no element is
    // written at all.
    const HBAbstractKey key = source.GetScriptKeyWithStorePosition(writer.GetItems(), kCallbackScriptFlag, slot);
    if (key.empty()) return nullptr;
    TF_XML_Result* element = writer.AppendElement(parent, kScriptName);
    const std::shared_ptr<DBFileUser> file =
        XMLScriptUtils::GetStepCallBackScriptFileUser(writer.GetItems(), source, openReferencedFile);
    if (TFScriptCatalog* catalog = StepScriptCatalog(file)) {
        writer.SetAttribute(element, StepXML::kName, catalog->GetMemberName(key));
    }
    writer.SetAttribute(element, StepXML::kId, SerialText(key));
    return element;
}

void StepReferenceOptions::GetStepCallBackScript(XMLIScriptStep& reader, const TF_XML_Result* element) {
    ScriptStep& step = reader.GetStep();
    DBCatalogItemList& items = reader.GetItems();
    HBAbstractKey key = KUnknown;
    // Without name and id there is nothing to resolve or report, and KUnknown is stored silently.
    if (reader.GetResults()->FindAttribute(StepXML::kName, element) ||
        reader.GetResults()->FindAttribute(StepXML::kId, element)) {
        key = ResolveScript(reader, element,
                            StepScriptCatalog(XMLScriptUtils::GetStepCallBackScriptFileUser(items, step, false)));
    }
    step.SetScriptKeyWithStorePosition(items, kCallbackScriptFlag, kCallbackScriptSlot, key);
}

// Privilege sets and menu sets

TF_XML_Result* StepReferenceOptions::GenerateStepPrivileges(XMLScriptStep& writer, TF_XML_Result* step) {
    const DBPrivileges privileges(writer.GetItems().GetFileUser().GetPrivilegesCatalog(),
                                  writer.GetStep().GetReferenceKey());
    return XMLPrivileges(writer.GetResults(), privileges).GetNode(step, true, true, false);
}

void StepReferenceOptions::GetStepPrivileges(XMLIScriptStep& reader, const TF_XML_Result* element) {
    HBAbstractKey id = KUnknown;
    const bool hasId = reader.GetAttribute(element, StepXML::kId, XMLIScriptStep::smScratchUnistring2);
    if (hasId) id = KeyFromSerialText(XMLIScriptStep::smScratchUnistring2);
    // Only the built-in sets are the same in every file.
    HBAbstractKey key = KUnknown;
    // For one of these three keys the id is enough and the name is not read. Another id, say 57,
    // is ignored and the set is found by name, because 57 may be a different set here.
    if (hasId && (id == KIndex || id == KType || id == KCatalog)) {
        key = id;
    } else if (!reader.GetAttribute(element, StepXML::kName, XMLIScriptStep::smScratchUnistring2)) {
        reader.LogError(element->name, DBError(Error::kDataMissing), unistring(StepXML::kName));
    } else {
        // Copied, since the scratch string is shared and the name is still needed for the error.
        const unistring name = XMLIScriptStep::smScratchUnistring2;
        const M_DBNameList* names = reader.GetItems().GetFileUser().GetPrivilegesCatalog().GetNameList();
        // No name list, no such name and a name that yields KUnknown are treated alike; the key is
        // reset so that nothing the lookup left in it is stored.
        if (!names || !names->GetKeyByName(name, key) || key == KUnknown) {
            key = KUnknown;
            reader.LogError(DBError(Error::kPrivilegeSetMissing), name, false);
        }
    }
    reader.GetStep().SetPrivilegeKey(key);
}

TF_XML_Result* StepReferenceOptions::GenerateStepMenuSet(XMLScriptStep& writer, TF_XML_Result* step) {
    // The kLayout flag tells here that the reference key names a menu set.
    if (!writer.GetStep().Has(StepFlag::kLayout)) return nullptr;
    TFFileUser* application = AsApplicationFile(writer.GetItems().GetFileUser());
    if (!application) return nullptr;
    const TFCustomMenuSet set(application->GetMenuSetCatalog(), writer.GetStep().GetReferenceKey());
    return XMLCustomMenuSet(writer.GetResults(), set).GetNode(step, true);
}

void StepReferenceOptions::GetStepCustomMenuSet(XMLIScriptStep& reader, const TF_XML_Result* element) {
    TFFileUser* application = AsApplicationFile(reader.GetItems().GetFileUser());
    HBAbstractKey key = KUnknown;
    bool decided = false;
    if (reader.GetAttribute(element, StepXML::kId, XMLIScriptStep::smScratchUnistring2)) {
        const HBAbstractKey id = KeyFromSerialText(XMLIScriptStep::smScratchUnistring2);
        // The application's own menus are the same in every file.
        if (id == KStandardMenuSet || id == KUnknown) {
            // An id of 0 or one that is no number also ends here as KUnknown, so its name is not
            // looked up and nothing is logged.
            key = application ? id : KUnknown;
            decided = true;
        }
    }
    if (!decided) {
        if (!reader.GetAttribute(element, StepXML::kName, XMLIScriptStep::smScratchUnistring2)) {
            reader.LogError(element->name, DBError(Error::kDataMissing), unistring(StepXML::kName));
        } else {
            const unistring name = XMLIScriptStep::smScratchUnistring2;
            if (!application || !application->GetMenuSetCatalog().GetKeyByName(name, key) || key == KUnknown) {
                reader.LogError(DBError(Error::kMenuSetMissing), name, false);
                // A set that the file lacks becomes KNull, which differs from the KUnknown kept
                // when the name attribute itself is missing.
                key = application ? KNull : KUnknown;
            }
        }
    }
    reader.GetStep().SetMenuSetKey(key);
}

// Find requests

namespace {

Word GetRequestRowOperation(const DBRequest& request) { return request.omit ? kExclude : kInclude; }

/// One request, with a "Criteria" for each field that has a criterion.
TF_XML_Result* GenerateRequestRow(XMLScriptStep& writer, TF_XML_Result* query, const DBRequest& request) {
    const DBFileUser& file = writer.GetItems().GetFileUser();
    TF_XML_Result* row = writer.AppendElement(query, kRequestRow);
    writer.SetAttribute(row, kOperation, GetRequestRowOperation(request));
    for (const auto& [field, criterion] : request.criteria) {
        if (criterion.empty()) continue;
        TF_XML_Result* criteria = writer.AppendElement(row, kCriteria);
        XMLField(writer.GetResults(), DBField(file, field))
            .GetNode(criteria, DBTableAlias(file, field.GetTableKey()), true, field.GetRepetition(), true, false);
        // Translated from the file's locale to the fixed one; the reader calls Translate with the
        // two locales swapped.
        writer.AppendElement(
            criteria, StepXML::kText,
            DBFindCriterion::Translate(criterion, CriterionType(file, field), file.GetLocale(), CriteriaLocale()));
    }
    return row;
}

/// The last field that resolves and the text; nothing is set without both.
void GetStepRequestRowCriteria(XMLIScriptStep& reader, const TF_XML_Result* criteria, DBRequest& request) {
    const auto& results = reader.GetResults();
    DBFieldSpec field(KUnknown, KUnknown, 1);
    bool resolved = false;
    unistring text;
    for (const TF_XML_Result* part = results->GetFirstChild(criteria); part; part = results->GetNextPeer(part)) {
        if (IsNamed(part, StepXML::kField)) {
            // The writer puts the field before the text, so stopping at an unreadable field there
            // leaves the text unread and the criterion unset.
            if (!StepReferenceOptions::GetField(reader, part, field, nullptr, false)) break;
            resolved = true;
        } else if (IsNamed(part, StepXML::kText)) {
            text = part->value;
        } else {
            reader.LogUnknownElement(kCriteria, part);
        }
    }
    if (!resolved || text.empty()) return;
    const DBFileUser& file = reader.GetItems().GetFileUser();
    // Criteria are keyed by field: a second Criteria for the same field in one request replaces
    // the first.
    request.criteria[field] =
        DBFindCriterion::Translate(text, CriterionType(file, field), CriteriaLocale(), file.GetLocale());
}

DBRequest GetStepRequestRow(XMLIScriptStep& reader, const TF_XML_Result* row) {
    DBRequest request;
    // Only a reference to the shared scratch string, so it has to be judged before the criteria
    // are read, because GetField overwrites it.
    unistring& operation = XMLIScriptStep::smScratchUnistring2;
    if (!reader.GetAttribute(row, kOperation, operation)) {
        // A missing or unknown operation is logged, and the request keeps its default omit value
        // and still takes its criteria.
        reader.LogError(row->name, DBError(Error::kDataMissing), unistring(kOperation));
    } else if (operation == kExclude) {
        request.omit = true;
    } else if (operation != kInclude) {
        reader.LogError(unistring(kOperation), DBError(Error::kInvalidName), operation);
    }
    const auto& results = reader.GetResults();
    for (const TF_XML_Result* criteria = results->GetFirstChild(row); criteria;
         criteria = results->GetNextPeer(criteria)) {
        if (IsNamed(criteria, kCriteria)) {
            GetStepRequestRowCriteria(reader, criteria, request);
        } else {
            reader.LogUnknownElement(row->name, criteria);
        }
    }
    return request;
}

}  // namespace

TF_XML_Result* StepReferenceOptions::GenerateStepRequest(XMLScriptStep& writer, TF_XML_Result* step) {
    const ScriptStep& source = writer.GetStep();
    if (!source.Has(StepFlag::kSpecification)) return nullptr;
    const std::shared_ptr<DBRequestSet> requests = DBRequestSet::Create(writer.GetItems().GetFileUser());
    if (!requests) return nullptr;
    source.GetFindRequestSet(writer.GetItems(), *requests);
    const std::vector<DBRequest> rows = requests->GetRequests();
    // Leaving before the append keeps an empty Query element out of the step.
    if (rows.empty()) return nullptr;
    TF_XML_Result* query = writer.AppendElement(step, kQuery);
    for (const DBRequest& request : rows) GenerateRequestRow(writer, query, request);
    return query;
}

void StepReferenceOptions::GetStepRequest(XMLIScriptStep& reader, const TF_XML_Result* element) {
    const std::shared_ptr<DBRequestSet> requests = DBRequestSet::Create(reader.GetItems().GetFileUser());
    if (!requests) return;
    const auto& results = reader.GetResults();
    for (const TF_XML_Result* row = results->GetFirstChild(element); row; row = results->GetNextPeer(row)) {
        if (IsNamed(row, kRequestRow)) {
            requests->AddRequest(GetStepRequestRow(reader, row));
        } else {
            reader.LogUnknownElement(kQuery, row);
        }
    }
    // Hands the whole set to the step at once, after the rows were added in document order; a
    // Query without rows hands over a set with none added.
    reader.GetStep().SetFindRequestSet(reader.GetItems(), *requests);
}

// Sort orders

TF_XML_Result* StepReferenceOptions::GenerateStepSort(XMLScriptStep& writer, TF_XML_Result* step) {
    const ScriptStep& source = writer.GetStep();
    if (!source.Has(StepFlag::kSpecification)) return nullptr;
    // The flag alone decides: with kSpecification set, even an order without fields is handed on
    // to GenerateSort.
    DBSortSpec order;
    source.GetSortSpec(writer.GetItems(), order);
    return XMLSortSpec::GenerateSort(writer.GetResults(), step, writer.GetItems().GetFileUser(), order, true, false);
}

void StepReferenceOptions::GetStepSort(XMLIScriptStep& reader, const TF_XML_Result* element) {
    DBSortSpec order;
    reader.GetSortSpec(element, order);
    reader.GetStep().SetSortSpec(reader.GetItems(), order);
}

bool StepReferenceOptions::GetSortEntryFieldSpec(XMLIScriptStep& reader, const TF_XML_Result* node,
                                                 DBFieldSpec& field) {
    // The first Field child is the one that counts. Without one, field stays as the caller set it.
    const TF_XML_Result* element = FindChild(reader, node, StepXML::kField);
    return element && GetField(reader, element, field, nullptr, false);
}

bool StepReferenceOptions::GetSortEntryValueListKey(XMLIScriptStep& reader, const TF_XML_Result* node,
                                                    HBAbstractKey& key) {
    // False means only that the name attribute is missing. A name without a value list is logged
    // but returns true, so the caller must set key beforehand and test it afterwards.
    if (!reader.GetAttribute(node, StepXML::kName, XMLIScriptStep::smScratchUnistring2)) {
        reader.LogError(node->name, DBError(Error::kDataMissing), unistring(StepXML::kName));
        return false;
    }
    const unistring name = XMLIScriptStep::smScratchUnistring2;
    if (!reader.GetItems().GetFileUser().GetValueListCatalog().GetKeyByName(name, key)) {
        reader.LogError(DBError(Error::kValueListMissing), name, false);
    }
    return true;
}

// The input fields of a custom dialog

TF_XML_Result* StepReferenceOptions::GenerateStepCustomDialogInputFields(XMLScriptStep& writer, TF_XML_Result* step) {
    const ScriptStep& source = writer.GetStep();
    // Either sign is enough to go on, as field 0 is the inline reference and the later fields come
    // from the item list.
    if (!source.Has(StepFlag::kField) && !source.HasDataKey()) return nullptr;
    std::array<DBFieldSpec, kInputFieldCount> fields;
    bool anyField = false;
    // Collected before anything is appended, so a dialog whose fields are all empty leaves no
    // InputFields element behind.
    for (int16_t i = 0; i < kInputFieldCount; ++i) {
        fields[i] = StepFieldAt(writer, i);
        anyField = anyField || !fields[i].IsEmpty();
    }
    if (!anyField) return nullptr;
    TF_XML_Result* inputFields = writer.AppendElement(step, kInputFields);
    // Empty fields get an InputField as well, because the reader numbers them by position: if only
    // field 1 is used, the element for field 0 must still come first.
    for (int16_t i = 0; i < kInputFieldCount; ++i) {
        TF_XML_Result* inputField = writer.AppendElement(inputFields, kInputField);
        writer.SetBoolAttribFromStepNumericData(inputField, kUsePasswordCharacter, i);
        // Field 1 has its variable name in text 33 and its label in calculation 3, following the
        // offsets above.
        GenerateField(writer, inputField, fields[i], false, static_cast<int16_t>(ScriptStep::kTargetVariableSlot + i));
        writer.CreateCalcNode(inputField, static_cast<int16_t>(kFirstInputLabelSlot + i), kLabel, false);
    }
    return inputFields;
}

namespace {

/// Input field `index`: whether it masks its entry, its field or variable and its label in `labelSlot`.
void GetStepCustomDialogInputField(XMLIScriptStep& reader, const TF_XML_Result* inputField, int16_t index,
                                   int16_t labelSlot) {
    const auto& results = reader.GetResults();
    const TF_XML_Result* attribute = results->FindAttribute(kUsePasswordCharacter, inputField);
    // An empty or missing attribute leaves the stored setting alone; a value other than
    // StepXML::kTrue stores false.
    if (attribute && !attribute->value.empty()) {
        reader.GetStep().SetNumericData<bool>(reader.GetItems(), attribute->value == StepXML::kTrue, index);
    }
    // An InputField without children still sets its position to an unknown field, so no earlier
    // field at that index remains.
    if (!results->GetFirstChild(inputField)) SetStepFieldAt(reader, index, DBFieldSpec(KUnknown, KUnknown, 1));
    for (const TF_XML_Result* part = results->GetFirstChild(inputField); part; part = results->GetNextPeer(part)) {
        if (IsNamed(part, StepXML::kField)) {
            DBFieldSpec spec(KUnknown, KUnknown, 1);
            const auto textSlot = static_cast<int16_t>(ScriptStep::kTargetVariableSlot + index);
            // Quiet without an id, since rows for unused input fields are written too and should
            // not be reported as missing fields.
            if (StepReferenceOptions::GetFieldOrVariable(reader, part, textSlot, true, spec)) {
                SetStepFieldAt(reader, index, spec);
            }
        } else if (IsNamed(part, kLabel)) {
            reader.GetStepDetailCalc(part, labelSlot, DBDataType::kText);
        } else {
            reader.LogUnknownElement(inputField->name, part);
        }
    }
}

}  // namespace

// The position among InputField children is the index. Other children are logged and do not count,
// so they cannot shift later fields; an InputField past the last index is logged too instead of
// running into the slots that follow.
void StepReferenceOptions::GetStepCustomDialogInputFields(XMLIScriptStep& reader, const TF_XML_Result* element) {
    const auto& results = reader.GetResults();
    int16_t index = 0;
    for (const TF_XML_Result* child = results->GetFirstChild(element); child; child = results->GetNextPeer(child)) {
        if (!IsNamed(child, kInputField) || index >= kInputFieldCount) {
            reader.LogUnknownElement(kInputFields, child);
            continue;
        }
        GetStepCustomDialogInputField(reader, child, index, static_cast<int16_t>(kFirstInputLabelSlot + index));
        ++index;
    }
}

}  // namespace Zelto
