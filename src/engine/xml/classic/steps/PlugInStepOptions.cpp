// A plug-in's step: its plug-in and step number as attributes of the step, its target field, and the value of each
// parameter that its description lists. The plug-in's own definition of the step is copied in for other readers.

#include "engine/xml/classic/steps/PlugInStepOptions.h"

#include <algorithm>

#include "datacore/calc/DBDataType.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/plugin/DBPlugIn.h"
#include "datacore/schema/DBFieldSpec.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/xml/classic/steps/StepReferenceOptions.h"
#include "engine/xml/classic/steps/StepVocabulary.h"
#include "engine/xml/classic/steps/XMLIScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptUtils.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"

namespace Zelto {

namespace {

using Word = std::u16string_view;
using Info = ScriptStep::ExternalInfo;
using Kind = Info::ParameterKind;

// Turns a plug-in's script step into XML and back. Writing takes the plug-in, the step number and
// the parameter kinds from the step, adds a numbered Object for each parameter that yields a
// value, then copies in the registered definition. Reading starts from a fresh description, fills
// in its kinds from the Object elements while storing calculations, list values and flags in the
// step, and hands the description over last. In both directions a parameter's position is its
// calculation or list slot and the shift of its flag, so the index attribute holds the parts
// together.
constexpr Word kSource = u"Source";
constexpr Word kIndex = u"index";
constexpr Word kParameterValues = u"ParameterValues";
constexpr Word kObject = u"Object";

/// The flag that a switch parameter, or a list parameter that holds a value, sets.
constexpr uint32_t kParameterFlagBit = StepFlag::PlugIn::kFirstParameter;
/// The field that the step sets, once it has been chosen.
constexpr uint32_t kTargetChosen = StepFlag::kField;

/// The words of the kinds of parameters, in the order of the kinds.
struct KindWord {
    Kind kind;
    Word word;
};
// Kind::kNone has no entry: a lookup by kind then gives an empty word, and a lookup by word gives
// kNone for whatever is not listed.
constexpr KindWord kKindWords[] = {
    {Kind::kCalculation, u"Calc"},
    {Kind::kBoolean, u"Bool"},
    {Kind::kList, u"List"},
};

Word WordOfKind(Kind kind) {
    const auto found = std::ranges::find(kKindWords, kind, &KindWord::kind);
    return found == std::end(kKindWords) ? Word() : found->word;
}

// Case is ignored, so "calc" and "Calc" both give kCalculation. A missing or unknown word gives
// kNone, which makes the reader pass over that parameter.
Kind KindOfWord(const unistring& word) {
    for (const KindWord& entry : kKindWords) {
        if (word.CaseInsensitiveEqual(entry.word)) return entry.kind;
    }
    return Kind::kNone;
}

// Each parameter has its own bit, counted up from the first: index 0 gives kFirstParameter itself,
// index 3 gives it shifted left by three. Writer and reader must both go through here to agree on
// the bit.
uint32_t ParameterFlag(size_t index) { return kParameterFlagBit << index; }

/// The element of one parameter; null when it has none, as for a list value that cannot be read.
TF_XML_Result* WriteParameter(XMLScriptStep& writer, TF_XML_Result* values, Kind kind, int16_t index) {
    const ScriptStep& step = writer.GetStep();
    switch (kind) {
        case Kind::kCalculation: return writer.CreateCalcNode(values, index, kObject, true);
        case Kind::kBoolean:
            return writer.AppendElement(values, kObject, StepXML::StateWord(step.Has(ParameterFlag(index))));
        case Kind::kList: {
            int32_t value = 0;
            // A nonzero result is an error, so the parameter is left out rather than written with
            // the placeholder 0.
            if (step.GetListValue(writer.GetItems(), index, value)) return nullptr;
            return writer.AppendElement(values, kObject, unistring::NumToString(value));
        }
        case Kind::kNone: break;
    }
    return nullptr;
}

/// The plug-in's definition of the step, copied as the first child of the step. Nothing when the plug-in gives none,
/// when it does not parse cleanly, or without the toolkit of the transfer services.
void CopyRegisteredDefinition(XMLScriptStep& writer, TF_XML_Result* step, const Info& info) {
    DBPlugIn::ScriptStepInfo registered;
    (void)DBPlugIn::GetRegisterScriptStep(info.plugInID, writer.GetStep().GetExternalID(), registered);
    // The call's own result is ignored; an empty definition is what ends the copy here.
    if (registered.definition.empty()) return;
    TF_XML* support = ObjectTransferServicesBase::GetXMLSupport();
    if (!support) return;
    const RefCountedObjPtr<TF_XML_Parser> parser = support->GetParser(TF_XML_Parser::kDOM);
    if (!parser) return;
    RefCountedObjPtr<TF_XML_Settings> settings = parser->GetSettings();
    settings->SetOption(TF_XML_Settings::kNoDTDValidation, true);
    if (parser->Initialize(settings)) return;
    const TF_XML_Parser::Input input =
        parser->GetInputSource(registered.definition.data(), registered.definition.size());
    if (!input) return;
    auto document = MakeRefCounted<TF_XML_Results>(0);
    auto errors = MakeRefCounted<TF_XML_Errors>();
    // Both tests are needed: a parse can succeed as a whole and still have collected errors, and
    // such a definition is not copied.
    if (!parser->GetResults(input, document, errors).IsOK() || !errors->IsEmpty()) return;
    if (const TF_XML_Result* definition = document->GetNextPeer(nullptr)) {
        writer.GetResults()->DuplicateNode(definition, step, nullptr);
    }
}

}  // namespace

TF_XML_Result* PlugInStepOptions::GenerateExternalStepXML(XMLScriptStep& writer, TF_XML_Result* step) {
    const ScriptStep& options = writer.GetStep();
    const Info info = options.GetExternalInfo(writer.GetItems());
    writer.SetAttribute(step, kSource, info.plugInID.GetQuadAsText());
    writer.SetAttribute(step, kIndex, XMLScriptUtils::GetAttribAsUnistring(options.GetExternalID()));
    if (options.Has(StepFlag::kSelectAll)) writer.GenerateStepFlag(step, StepFlag::kSelectAll);
    if (options.Has(StepFlag::PlugIn::kHasTarget)) {
        // A step that has a target but no chosen field still gets an empty field element, which
        // keeps it distinct from a step without a target.
        if (options.Has(kTargetChosen)) {
            StepReferenceOptions::GenerateField(writer, step, options.GetFieldSpec(), true,
                                                ScriptStep::kTargetVariableSlot);
        } else {
            writer.AppendElement(step, StepXML::kField);
        }
    }

    TF_XML_Result* values = writer.AppendElement(step, kParameterValues);
    for (size_t i = 0; i < info.parameterKinds.size(); ++i) {
        const Kind kind = info.parameterKinds[i];
        const auto index = static_cast<int16_t>(i);
        // The index written is the position in the list, not a count of elements, because a
        // parameter can be skipped. Kinds of calculation, none and switch give two elements, with
        // indexes 0 and 2.
        if (TF_XML_Result* parameter = WriteParameter(writer, values, kind, index)) {
            writer.SetAttribute(parameter, StepXML::kType, WordOfKind(kind));
            writer.SetAttribute(parameter, kIndex, XMLScriptUtils::GetAttribAsUnistring(index));
        }
    }
    CopyRegisteredDefinition(writer, step, info);
    return values;
}

void PlugInStepOptions::GetExternalStepOptions(XMLIScriptStep& reader, const TF_XML_Result* step,
                                               const TF_XML_Result* parameterValues) {
    ScriptStep& options = reader.GetStep();
    DBCatalogItemList& items = reader.GetItems();
    unistring text;
    // The plug-in ID is four characters. Any other length ends the read before the step has been
    // changed.
    if (!reader.GetAttribute(step, kSource, text) || text.size() != 4) return;

    Info info;
    info.plugInID = QuadChar(static_cast<char>(text[0] & 0xFF), static_cast<char>(text[1] & 0xFF),
                             static_cast<char>(text[2] & 0xFF), static_cast<char>(text[3] & 0xFF));
    options.SetPlugInID(info.plugInID);
    const int64_t number = reader.GetAttribute(step, kIndex, text) ? text.StringToNum() : 0;
    // Keeps the low 16 bits as a signed number, so 65535 becomes -1 and 65539 becomes 3.
    options.SetExternalID(static_cast<int16_t>(static_cast<uint16_t>(number & 0xFFFF)));

    bool sawSwitch = false;
    for (const TF_XML_Result* child = reader.GetResults()->GetFirstChild(parameterValues); child;
         child = reader.GetResults()->GetNextPeer(child)) {
        if (!child->name.CaseInsensitiveEqual(kObject)) continue;
        const int64_t index = reader.GetResults()->GetAttribute(kIndex, child).StringToNum();
        // The index comes from the file and selects an entry of parameterKinds below, so a value
        // outside the list must be dropped first.
        if (index < 0 || index >= static_cast<int64_t>(info.parameterKinds.size())) continue;
        const auto slot = static_cast<int16_t>(index);
        switch (KindOfWord(reader.GetResults()->GetAttribute(StepXML::kType, child))) {
            case Kind::kBoolean:
                info.parameterKinds[slot] = Kind::kBoolean;
                sawSwitch = true;
                if (child->value.CaseInsensitiveEqual(StepXML::kTrue)) options.SetFlag(ParameterFlag(slot), true);
                break;
            case Kind::kCalculation:
                info.parameterKinds[slot] = Kind::kCalculation;
                reader.GetStepCalc(reader.GetResults()->GetFirstChild(child), slot, DBDataType::kText);
                break;
            case Kind::kList:
                // An empty list value leaves kind, value and flag alone, so the slot stays as if
                // the element were absent. Other numbers are clamped to 32 bits: 3000000000 is
                // stored as 2147483647.
                if (child->value.empty()) break;
                info.parameterKinds[slot] = Kind::kList;
                options.SetListValue(
                    items, slot,
                    static_cast<int32_t>(std::clamp<int64_t>(child->value.StringToNum(), INT32_MIN, INT32_MAX)));
                options.SetFlag(ParameterFlag(slot), true);
                break;
            case Kind::kNone: break;
        }
    }
    // Depends on a switch having been read, not on its state: a step whose switches are all off
    // gets this flag too.
    if (sawSwitch) options.SetFlag(StepFlag::PlugIn::kDefaultsApplied, true);
    // Must follow the loop, which fills in the kinds that are stored here.
    options.SetExternalInfo(items, info);
}

}  // namespace Zelto
