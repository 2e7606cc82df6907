#pragma once

#include <cstdint>
#include <string_view>

#include "datacore/store/Keys.h"
#include "engine/foundation/xml/TF_XML_Result.h"

namespace Zelto {

class DBFieldSpec;
class XMLIScriptStep;
class XMLScriptStep;

/// What steps name in their file: fields, layouts, scripts, privilege sets, menu sets, find requests, sort orders and
/// the input fields of a custom dialog. Names are resolved in the destination; what is missing there is logged.
struct StepReferenceOptions {
    /// The word of a layout transition in "Animation"; empty for a value that has none.
    static std::u16string_view GetAnimationWord(int32_t value);
    /// False, leaving `value` alone, for a word that names no transition.
    static bool GetAnimationValue(std::u16string_view word, int32_t& value);

    static TF_XML_Result* GenerateStepCustomDialogInputFields(XMLScriptStep& writer, TF_XML_Result* step);
    static TF_XML_Result* GenerateStepField(XMLScriptStep& writer, TF_XML_Result* step);
    /// "Layout" and "Animation".
    static TF_XML_Result* GenerateStepLayout(XMLScriptStep& writer, TF_XML_Result* step);
    /// "Script" or "ScriptReference". `openReferencedFile` lets the writer open the file that holds the script.
    static TF_XML_Result* GenerateStepScript(XMLScriptStep& writer, TF_XML_Result* parent, bool openReferencedFile);
    /// A "Field" below `parent`: the field and its occurrence, or for a variable the name in text value `textSlot`;
    /// then, with `withRepetition`, the "Repetition" calculation. Returns the "Field" element, or null.
    static TF_XML_Result* GenerateField(XMLScriptStep& writer, TF_XML_Result* parent, const DBFieldSpec& spec,
                                        bool withRepetition, int16_t textSlot);
    /// "Scripts": the scripts of the stored list, listed while its flag is set.
    static TF_XML_Result* GenerateStepScripts(XMLScriptStep& writer, TF_XML_Result* parent);
    /// "ScriptName": the callback script kept in calculation `slot`. `openReferencedFile` as for GenerateStepScript.
    static TF_XML_Result* GenerateStepCallBackScript(XMLScriptStep& writer, TF_XML_Result* parent, int16_t slot,
                                                     bool openReferencedFile);
    static TF_XML_Result* GenerateStepPrivileges(XMLScriptStep& writer, TF_XML_Result* step);
    static TF_XML_Result* GenerateStepMenuSet(XMLScriptStep& writer, TF_XML_Result* step);
    /// "Query".
    static TF_XML_Result* GenerateStepRequest(XMLScriptStep& writer, TF_XML_Result* step);
    /// "SortList".
    static TF_XML_Result* GenerateStepSort(XMLScriptStep& writer, TF_XML_Result* step);

    /// Reads "id" into `key`; 0 or no number is KUnknown. A missing id is error 10, except, without `alwaysReport`,
    /// where the element's text names a variable.
    static bool GetCatalogMemberKey(XMLIScriptStep& reader, const TF_XML_Result* element, HBAbstractKey& key,
                                    bool alwaysReport);
    /// Resolves a field element into `spec`, in `table` when that is given. False, leaving `spec` alone, only when the
    /// element has no "name" (it then names a variable).
    static bool GetField(XMLIScriptStep& reader, const TF_XML_Result* element, DBFieldSpec& spec,
                         const HBSerialKey<>* table, bool quietWithoutId);
    /// The field that a "Field" element names or, without "name", the variable of its text, whose name goes to text
    /// value `textSlot`. False, changing nothing, when it is neither.
    static bool GetFieldOrVariable(XMLIScriptStep& reader, const TF_XML_Result* element, int16_t textSlot,
                                   bool quietWithoutId, DBFieldSpec& spec);
    static void GetStepLayout(XMLIScriptStep& reader, const TF_XML_Result* element);
    /// "Script" and "ScriptReference".
    static void GetStepScript(XMLIScriptStep& reader, const TF_XML_Result* element);
    /// "Scripts", into the stored list: each "Script" child that names one.
    static void GetStepScripts(XMLIScriptStep& reader, const TF_XML_Result* element);
    /// "ScriptName" of a callback.
    static void GetStepCallBackScript(XMLIScriptStep& reader, const TF_XML_Result* element);
    static void GetStepRequest(XMLIScriptStep& reader, const TF_XML_Result* element);
    static void GetStepSort(XMLIScriptStep& reader, const TF_XML_Result* element);
    static void GetStepPrivileges(XMLIScriptStep& reader, const TF_XML_Result* element);
    static void GetStepCustomMenuSet(XMLIScriptStep& reader, const TF_XML_Result* element);
    static void GetStepCustomDialogInputFields(XMLIScriptStep& reader, const TF_XML_Result* element);
    /// What the sort reader asks of the step reader for the entries of "SortList".
    static bool GetSortEntryFieldSpec(XMLIScriptStep& reader, const TF_XML_Result* node, DBFieldSpec& field);
    static bool GetSortEntryValueListKey(XMLIScriptStep& reader, const TF_XML_Result* node, HBAbstractKey& key);
};

}  // namespace Zelto
