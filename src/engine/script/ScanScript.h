#pragma once

#include "basekit/core/Error.h"

namespace Zelto {

class ScriptStepListIter;

/// Checks that the blocks of a script are nested and closed, and writes into its control steps the index that each
/// jumps to. Disabled and obsolete steps take no part.
///
///     If, Else If, Else       external id: the next branch or the End If; an Else If's jump slot: the End If
///     Loop, Exit Loop If      external id: the End Loop
///     End Loop                external id: the Loop
///     Go to Record, Go to Portal Row    jump slot: the End Loop of the innermost loop, or -1
///     Open and Commit Transaction       external id: the commit
///
/// Stops at the first step that does not fit (kScriptStructureInvalid), or fails with kScriptBlockNotClosed.
Error ScanScript(const ScriptStepListIter& steps);

/// The same from the step at `cursor`, which is left one past the last step examined.
Error ScanScript(const ScriptStepListIter& steps, int& cursor);

/// Whether every step fits the blocks of the script, which then runs as written: a block left open ends with the
/// script, and a transaction step out of place fails as it comes. Else kScriptStructureInvalid, whose text names the
/// first step that does not fit by its number and name. Links the steps as ScanScript does.
Error CheckScriptBlocks(const ScriptStepListIter& steps);

/// Whether a script whose steps fit its blocks leaves one open, such as an If without its End If or a Loop without its
/// End Loop, which then ends where the script ends: kScriptBlockNotClosed, whose text names the step that opens the
/// outermost such block. A writer of the script may not have meant it, so the readers of documents name it.
Error FindUnclosedBlock(const ScriptStepListIter& steps);

}  // namespace Zelto
