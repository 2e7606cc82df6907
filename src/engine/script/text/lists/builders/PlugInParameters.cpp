// The parameters of a plug-in's step, as the plug-in describes them.

#include <charconv>
#include <optional>
#include <string>

#include "datacore/plugin/DBPlugIn.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/store/DBError.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/foundation/xml/TF_XML_Errors.h"
#include "engine/foundation/xml/TF_XML_Settings.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "strings/step_labels.h"

namespace Zelto {

namespace {

namespace Flag = StepFlag::PlugIn;
using Kind = ScriptStep::ExternalInfo::ParameterKind;
using Importance = Declare::Importance;
using Results = RefCountedObjPtr<TF_XML_Results>;

// Turns the XML description that a plug-in registered for its step into parameters of the list.
// The description is fetched, parsed into a tree and walked element by element; a target sets
// flags of the step, while calculations, booleans and lists are filed under their id. That id
// serves as index into the recorded kinds, as slot and as shift of the parameter's flag, so it
// must stay below the count here. What was learned is written back to the step at the end, or on
// an early exit once the step's information has been read.
constexpr int kParameterCount = 10;

/// A whole decimal integer, sign allowed; nothing else counts.
std::optional<int> ParseDecimal(const unistring& text) {
    std::string digits;
    for (const char16_t unit : text.view()) {
        // Must come before the cast, which keeps only the low byte: U+0131 would otherwise turn
        // into the digit 1.
        if (unit > 0x7F) return std::nullopt;
        digits += static_cast<char>(unit);
    }
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Text left over, an empty string or a number too large for int all give nothing. "-3" yields
    // -3, while "7x" stops at the x and is refused.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
    return value;
}

// Keywords of the description match in upper or lower case alike.
bool Is(const unistring& text, std::u16string_view keyword) { return text.CaseInsensitiveEqual(keyword); }

// Text is the fallback and has no entry in the table, so a missing or unknown type name also gives
// a text result.
DBDataType ResultTypeOf(const unistring& name) {
    constexpr struct {
        std::u16string_view name;
        DBDataType type;
    } kTypes[] = {
        {kXMLEngine_Number_Value, DBDataType::kNumber},       {kXMLEngine_Date_Value, DBDataType::kDate},
        {kXMLEngine_Time_Value, DBDataType::kTime},           {kXMLEngine_Timestamp_Value, DBDataType::kTimeStamp},
        {kXMLEngine_Container_Value, DBDataType::kContainer},
    };
    for (const auto& entry : kTypes) {
        if (Is(name, entry.name)) return entry.type;
    }
    return DBDataType::kText;
}

/// The parser's messages, after the text of the error that it returned.
unistring DescribeParseFailure(const Error& error, const TF_XML_Errors& errors) {
    // Without a returned error the message starts empty, and the first parser message gets no
    // separator. An error text A with messages B and C reads "A; B; C".
    unistring message = error ? DBError(error).GetErrorString() : unistring();
    for (size_t i = 0; i < errors.GetCount(); ++i) {
        if (!message.empty()) message += u"; ";
        message += errors.GetErrorTextIfAny(i);
    }
    return message;
}

}  // namespace

void ParameterListFactory::AppendExternalPluginScriptStepOptions() {
    // Without XML support the step is left exactly as it is, and nothing is stored.
    TF_XML* const xml = sXMLSupport.load();
    if (!xml) return;
    ScriptStep::ExternalInfo info = mStep->GetExternalInfo(*mList);
    // The id is taken afresh from the step, so even an early exit stores the current one beside
    // the older parameter kinds.
    info.plugInID = mStep->GetPlugInID();
    // The step keeps what it knew of the plug-in's parameters until a description replaces it: a plug-in that is
    // missing, or whose description is damaged, must not cost the step its parameters.
    const auto storeInfo = [&] { mStep->SetExternalInfo(*mList, info); };

    DBPlugIn::ScriptStepInfo registered;
    // The selection tells which of the plug-in's steps is meant. The outcome is judged by the
    // definition alone: if it is empty, there is nothing to parse.
    DBPlugIn::GetRegisterScriptStep(info.plugInID, Selection(), registered);
    const unistring& description = registered.definition;
    if (description.empty()) return storeInfo();

    const auto parser = xml->GetParser(TF_XML_Parser::kDOM);
    if (!parser) return storeInfo();
    const auto settings = parser->GetSettings();
    // The option has to be set before Initialize, which takes the settings.
    settings->SetOption(TF_XML_Settings::kNoDTDValidation, true);
    parser->Initialize(settings);
    const Results results = MakeRefCounted<TF_XML_Results>();
    const auto errors = MakeRefCounted<TF_XML_Errors>();
    const Error parseError =
        parser->GetResults(parser->GetInputSource(description.data(), description.size()), results, errors);
    // Recorded messages count as failure even if the parser returned no error. The user then sees
    // them as a label in place of the parameters.
    if (parseError || errors->GetCount() > 0) {
        AppendParameter(std::make_shared<LabelParameter>(DescribeParseFailure(parseError, *errors)));
        return storeInfo();
    }
    const TF_XML_Result* root = results->GetNextPeerByName(kXMLEngine_PlugInStep_Tag);
    if (!root) return storeInfo();

    // The old kinds are dropped only now that a usable root exists. The flags are cleared with
    // them, so that the loop sets them from this description alone: a plug-in that gave up its
    // last calculation loses kCalculation here.
    info.parameterKinds.fill(Kind::kNone);
    mStep->SetFlag(StepFlag::kCalculation | Flag::kHasTarget, false);
    // Advances with every numbered parameter that is appended, not just with calculations: a
    // boolean followed by a calculation gives that calculation the argument 3.
    uint32_t dialogArgument = 2;
    for (const TF_XML_Result* element = results->GetNextChildByName(kXMLEngine_Parameter_Tag, root); element;
         element = results->GetNextChildByName(kXMLEngine_Parameter_Tag, root, element)) {
        const unistring type = results->GetAttribute(kXMLEngine_type_Attribute, element);
        const unistring label = results->GetAttribute(kXMLEngine_Label_Value, element);
        // Only the first target counts, since it sets the flag tested here. It needs no id and
        // leaves the dialog argument alone.
        if (!Has(Flag::kHasTarget) && Is(type, kXMLEngine_Target_Value)) {
            AppendSelectAllSwitch();
            AppendTargetPickerDialog_GotoTargetCheckbox(
                {.label = label.empty() ? Declare::Label(StringId::kStepTarget) : Declare::Label(label)});
            mStep->SetFlag(Flag::kHasTarget, true);
            if (mStep->GetFieldSpec().GetRepetition() == DBFieldSpec::kAnyRepetition) {
                mStep->SetFlag(StepFlag::kCalculation, true);
            }
            continue;
        }
        // A missing or malformed id becomes 100, which the range check on the next line rejects.
        const int id = ParseDecimal(results->GetAttribute(kXMLEngine_id_Attribute, element)).value_or(100);
        // The first parameter with an id wins and later duplicates are skipped. The range is
        // tested first because the id then indexes the array and shifts the flag.
        if (id < 0 || id >= kParameterCount || info.parameterKinds[static_cast<size_t>(id)] != Kind::kNone) continue;
        const uint32_t flag = Flag::kFirstParameter << id;

        std::shared_ptr<ScriptStepParameter> parameter;
        Kind kind = Kind::kNone;
        if (Is(type, kXMLEngine_Calc_Value)) {
            auto dialog = std::make_shared<DialogParameter>(
                label, ScriptStepParameter::ParameterDialogType::kCalculation, 0, Importance::kOptional);
            dialog->SetDialogArgument(dialogArgument);
            dialog->SetSlot(static_cast<int16_t>(id));
            dialog->SetResultType(ResultTypeOf(results->GetAttribute(kXMLEngine_datatype_Attribute, element)));
            mStep->SetFlag(StepFlag::kCalculation, true);
            parameter = std::move(dialog);
            kind = Kind::kCalculation;
        } else if (Is(type, kXMLEngine_Bool_Value)) {
            // The plug-in's defaults apply once; after that the user's choices stand.
            if (!Has(Flag::kDefaultsApplied)) {
                // Any value other than true, a missing attribute included, clears the flag.
                mStep->SetFlag(flag,
                               Is(results->GetAttribute(kXMLEngine_default_Attribute, element), kXMLEngine_True_Value));
            }
            // A boolean has no slot; the flag itself is its value.
            parameter = std::make_shared<BoolParameter>(label, false, flag, Importance::kOptional,
                                                        BoolParameter::DisplayValueStyles::kOnOff);
            kind = Kind::kBoolean;
        } else if (Is(type, kXMLEngine_List_Value)) {
            auto list =
                std::make_shared<ListParameter>(label, static_cast<int16_t>(id), flag, 0, Importance::kOptional, false);
            list->Init(mList, mStep);
            list->SetDefaultValue(
                ParseDecimal(results->GetAttribute(kXMLEngine_default_Attribute, element)).value_or(0));
            int value = 0;
            for (const TF_XML_Result* choice = results->GetNextChildByName(kXMLEngine_value_Attribute, element); choice;
                 choice = results->GetNextChildByName(kXMLEngine_value_Attribute, element, choice)) {
                // A choice without an id follows on from the one before. Choices with no id, the
                // id 5 and no id again get 0, 5 and 6.
                value = ParseDecimal(results->GetAttribute(kXMLEngine_id_Attribute, choice)).value_or(value);
                list->AddParameter(std::make_shared<LabelParameter>(choice->value, static_cast<uint16_t>(value)));
                ++value;
            }
            parameter = std::move(list);
            kind = Kind::kList;
        }
        // An unknown type ends here, before its id is marked as used, so a later element may still
        // take that id.
        if (!parameter) continue;
        const unistring showInline = results->GetAttribute(kXMLEngine_showInline_Attribute, element);
        // Hidden unless the description asks for showing: a missing attribute hides the parameter
        // just as false does.
        parameter->Hide(showInline.empty() || Is(showInline, kXMLEngine_False_Value));
        AppendParameter(parameter);
        ++dialogArgument;
        info.parameterKinds[static_cast<size_t>(id)] = kind;
    }
    // Set after the loop, because setting it at the first boolean would deny the later ones their
    // defaults.
    mStep->SetFlag(Flag::kDefaultsApplied, true);
    storeInfo();
}

}  // namespace Zelto
