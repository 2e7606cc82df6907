#pragma once

#include <cstdint>

#include "basekit/text/Text.h"
#include "basekit/text/unistring.h"
#include "engine/script/StepId.h"

namespace Zelto {

class DBCatalogItemList;
class HBAbstractKey;
class ScriptStep;

/// The printed text of one step while it is being built, for ScriptStep::GetPrintText. That makes one, hands it to the
/// printed text of the step's id (FindPrintCase), or takes the option-driven path when the id has none, and then
/// assembles the result:
///
///     [marker] Name [ brackets ]
///         [ second line ]
///
/// The marker is "//  " for a disabled step and the obsolete note for an obsolete one; the name is bold. A comment step
/// prints "#" and its text in italics, and nothing of the two working texts. The brackets are printed when `brackets`
/// holds something or the step's options meet `bracketMask`; the second line, indented, only when it holds something.
///
/// A printed text of a step adds its pieces to `brackets` and `secondLine` only. Pieces are joined as
/// ScriptStep::AppendString joins them: an empty piece adds nothing, and a piece after text that does not end in a
/// paragraph break gets "; " before it. Field names are underlined (ScriptStep::AppendFieldName, Text form);
/// everything else is in csPlain unless a piece has a face of its own. Passwords, keys and secrets never appear: print
/// the mask (StringId::kStepPasswordMask) under the same label instead.
class StepPrintText {
public:
    /// The StepFlags that print empty brackets after the name of a step that offers one of them.
    static constexpr uint32_t kBracketMask = 0x202407D;
    /// Go to Record and Go to Portal Row, whose text data does not force the brackets.
    static constexpr uint32_t kBracketMaskWithoutText = 0x2024079;

    StepPrintText(const ScriptStep& step, const DBCatalogItemList& list);

    /// Adds a plain piece in csPlain, with no label, not quoted.
    void AddToBrackets(const unistring& piece);
    void AddToSecondLine(const unistring& piece);

    /// What a step without a printed text of its own shows: its flags (in the brackets for a step that is a switch,
    /// else on the second line), script, field, files, data source, table, text, calculation, sort order and requests.
    void AppendOptionDrivenPath();

    /// Replaces `result` with the whole printed text.
    void Finish(Text& result) const;

    const ScriptStep& step;
    const DBCatalogItemList& list;
    Text brackets;
    Text secondLine;
    /// Scratch for the operations that append to a plain line; clear it before each use.
    unistring scratch;
    /// The StepFlags that the step's id offers, without the disabled-block state.
    uint32_t applicableOptions = 0;
    uint32_t bracketMask = kBracketMask;
};

/// The printed text of one step id: adds its pieces to `print`.
using PrintCase = void (*)(StepPrintText& print);

/// Null for the ids that take the option-driven path, and for ids outside 1 to 247. The table lies with the printed
/// texts of the steps (PrintCaseTable.cpp).
PrintCase FindPrintCase(StepId id);

// For the printed texts of import, export and Print to PDF

/// "Missing specification" and the stored file type, when the profile kept under `dataKey` is of a type that no
/// longer exists; empty for the all-available type.
unistring MissingProfileString(const DBCatalogItemList& list, const HBAbstractKey& dataKey);
/// StepChoice::PrintPDFSource: what Print to PDF prints. A stored source wins; without one, a path list means a file.
int16_t GetPrintContainerPDFSourceType(const ScriptStep& step, const DBCatalogItemList* list);
const unistring& GetPrintContainerPDFFileLabel();
const unistring& GetPrintContainerPDFSourceLabel();

}  // namespace Zelto
