#pragma once

#include <span>

#include "basekit/text/Text.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/schema/DBFieldSpec.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/StepTextStyles.h"
#include "engine/script/text/StepTextResources.h"
#include "engine/script/text/print/StepPrintText.h"
#include "strings/common.h"
#include "strings/scripts.h"
#include "strings/step_labels.h"
#include "strings/step_text.h"

/// The printed texts of the steps, one table for each family of steps. An id appears in one table at most; the ids that
/// appear in none take the option-driven path.
namespace Zelto::PrintTexts {

struct Entry {
    StepId id;
    PrintCase print;
};

std::span<const Entry> ControlSteps();
std::span<const Entry> NavigationSteps();
std::span<const Entry> RecordSteps();
std::span<const Entry> WindowSteps();
std::span<const Entry> AccountSteps();
std::span<const Entry> FileSteps();
std::span<const Entry> PrintingSteps();
std::span<const Entry> DeviceSteps();
std::span<const Entry> LanguageModelSteps();

namespace Slot = StepSlot;
using P = StepPrintText;

// The pieces that the printed texts share. "Add" joins a piece to the brackets with "; ", "Below" to the second line;
// an empty piece adds nothing.

inline void Add(P& p, const unistring& value, ResourceId label = {}, bool quoted = false, char16_t separator = u';') {
    ScriptStep::AppendString(p.brackets, value, label, quoted, separator);
}
inline void Add(P& p, ResourceId value, ResourceId label = {}) { Add(p, Localized(value), label); }
/// With a label that is a text rather than a string id.
inline void AddLabelled(P& p, const unistring& value, const unistring& label, char16_t separator = u';') {
    ScriptStep::AppendString(p.brackets, value, label, false, separator);
}
inline void Below(P& p, const unistring& value, ResourceId label = {}) {
    ScriptStep::AppendString(p.secondLine, value, label);
}
inline void Below(P& p, ResourceId value) { Below(p, Localized(value)); }

/// The calculation of the slot under its label; tells whether it printed anything.
inline bool Calc(P& p, int16_t slot, ResourceId label = {}, const unistring& labelSuffix = {},
                 char16_t separator = u';') {
    return p.step.AppendCalcText(p.list, p.brackets, label, slot, separator, labelSuffix);
}
/// Where a calculation holds a password, key or secret: the mask under the same label, in place of the formula.
void Secret(P& p, int16_t slot, ResourceId label);

/// Appended as it stands, in the face at the end of the brackets, with nothing before it.
inline void Unchanged(P& p, const unistring& value) { p.brackets += value; }
inline void Unchanged(P& p, ResourceId value) { p.brackets += Localized(value); }
/// Appended as it stands, in plain characters.
inline void Plain(P& p, const unistring& value) { (void)p.brackets.Append(csPlain, value); }

/// The options that the flags stand for.
unistring FlagsText(const P& p, bool withCatalog = false);
inline void FlagsInBrackets(P& p, bool withCatalog = false) { Add(p, FlagsText(p, withCatalog)); }
inline void FlagsBelow(P& p, bool withCatalog = false) { Below(p, FlagsText(p, withCatalog)); }

/// "Yes" or "No" by a flag.
inline void YesNo(P& p, uint32_t flag, ResourceId label) {
    Add(p, p.step.Has(flag) ? StringId::kYes : StringId::kNo, label);
}

/// The step's own script, by name or from the list.
unistring ScriptName(const P& p);
/// Perform Script and its forms on the server: the script by name or from the list, then its parameter.
void PerformedScript(P& p);
/// The file or files of the main path list, in full.
inline void FileName(P& p, ResourceId label = {}) {
    p.step.AppendFileName(p.list, p.brackets, label, Slot::kMain, false);
}
/// The inline field, underlined.
inline void OwnField(P& p, ResourceId label = {}) { p.step.AppendFieldName(p.list, p.brackets, DBFieldSpec(), label); }
/// The inline field in plain characters, after `prefix`.
unistring PlainFieldName(const P& p, char16_t separator, const unistring& prefix = {});
/// The field reference kept in a slot, in plain characters, after `prefix`.
unistring IndexFieldName(const P& p, int16_t slot, char16_t separator, const unistring& prefix = {});
/// The layout's name, and the layout transition.
unistring LayoutName(const P& p);
unistring AnimationName(const P& p, bool withNote);
unistring TableName(const P& p);
/// The step's line in the editor, in plain characters.
void EditorLine(P& p);

/// Joins "label: value" to a plain line.
inline void Labelled(unistring& line, const unistring& value, ResourceId label) {
    ScriptStep::AppendStringAndLabel(line, value, label, u';', u':');
}
/// The formula of a slot, cut to the usual length, joined as "label: value".
inline void LabelledCalc(const P& p, unistring& line, int16_t slot, ResourceId label) {
    Labelled(line, p.step.GetCalcString(p.list, slot), label);
}
/// "label: text" as one piece.
void Choice(P& p, ResourceId label, ResourceId text);
inline void Choice(P& p, ResourceId label, const unistring& text) { Add(p, Localized(label) + u": " + text); }
inline int32_t ListValue(const P& p, int16_t slot, int32_t fallback = 0) {
    return p.step.GetListValueOr(p.list, slot, fallback);
}
inline bool HasListValue(const P& p, int16_t slot) {
    int32_t value = 0;
    return !p.step.GetListValue(p.list, slot, value);
}
/// `head`, then "[ a; b ]" over the names given, the empty ones left out; "[  ]" for none.
unistring NameList(const unistring& head, char16_t openSeparator, const std::vector<unistring>& names);
/// The choice of a run of texts, for a stored value from `first` to `last`; empty for any other value.
inline unistring RunText(ResourceId base, int64_t value, int64_t first, int64_t last) {
    return value >= first && value <= last ? Localized(base + value) : unistring();
}

}  // namespace Zelto::PrintTexts
