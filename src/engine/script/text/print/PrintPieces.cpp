// What the printed texts of the steps share.

#include "engine/script/text/lists/ScriptStepParameterStringBuilder.h"
#include "engine/script/text/print/PrintFamilies.h"

namespace Zelto::PrintTexts {

// The formula is fetched only to learn whether there is one, and it stays in a local variable;
// what reaches the brackets is the mask.
void Secret(P& p, int16_t slot, ResourceId label) {
    if (!p.step.Has(StepFlag::kCalculation)) return;
    unistring formula;
    // A true result means that the calculation could not be read. Then, as with an empty formula,
    // not even the label prints.
    if (p.step.GetCalculationString(p.list, formula, slot) || formula.empty()) return;
    Add(p, StringId::kStepPasswordMask, label);
}

unistring FlagsText(const P& p, bool withCatalog) {
    unistring text;
    // The list is handed on only when asked for; otherwise AppendFlags gets null and has to work
    // from the flags alone.
    p.step.AppendFlags(text, true, withCatalog ? &p.list : nullptr);
    return text;
}

unistring ScriptName(const P& p) {
    unistring name;
    (void)p.step.AppendScriptName(p.list, name, false, true);
    return name;
}

void PerformedScript(P& p) {
    namespace Flag = StepFlag::PerformScript;
    // A script given by name prints a fixed text followed by the calculation of the name;
    // otherwise the reference from the list is resolved. The parameter comes last in both forms.
    if (p.step.Has(Flag::kByName)) {
        Unchanged(p, StringId::kStepScriptByName);
        Calc(p, Slot::PerformScript::kName);
    } else {
        Add(p, ScriptName(p));
    }
    Calc(p, Slot::PerformScript::kParameter, StringId::kFrameParameter);
}

unistring PlainFieldName(const P& p, char16_t separator, const unistring& prefix) {
    unistring name = prefix;
    (void)p.step.AppendFieldName(p.list, name, separator);
    return name;
}

unistring IndexFieldName(const P& p, int16_t slot, char16_t separator, const unistring& prefix) {
    unistring name = prefix;
    (void)p.step.AppendIndexFieldName(p.list, name, slot, separator);
    return name;
}

unistring LayoutName(const P& p) {
    unistring name;
    (void)p.step.AppendLayoutName(p.list, name, nullptr);
    return name;
}

unistring AnimationName(const P& p, bool withNote) {
    unistring name;
    (void)p.step.AppendAnimationName(p.list, name, withNote, true);
    return name;
}

unistring TableName(const P& p) {
    unistring name;
    p.step.AppendTableName(p.list, name);
    return name;
}

void EditorLine(P& p) { Plain(p, ScriptStepParameterStringBuilder::GetStepString(&p.step, &p.list, 0, true)); }

void Choice(P& p, ResourceId label, ResourceId text) { Choice(p, label, Localized(text)); }

// For the names a, an empty one and b, the result is the head followed by "[ a; b ]".
unistring NameList(const unistring& head, char16_t openSeparator, const std::vector<unistring>& names) {
    unistring line = head;
    ScriptStep::AppendString(line, u"[", {}, openSeparator);
    bool first = true;
    for (const unistring& name : names) {
        if (name.empty()) continue;
        // The first name that is not empty follows the bracket without a semicolon, even if empty
        // ones came before it.
        ScriptStep::AppendString(line, name, {}, first ? char16_t{0} : u';');
        first = false;
    }
    // `first` is still true only if no name was joined; the space then keeps the two brackets
    // apart.
    ScriptStep::AppendString(line, u"]", {}, first ? u' ' : char16_t{0});
    return line;
}

}  // namespace Zelto::PrintTexts
