#pragma once

// The commands that answer with a text. Each gives it with line feeds, and its errors say what they are about. Each
// refuses a file that its session has closed as not open (HostError::NotOpen), and answers nothing.

#include "basekit/core/Error.h"
#include "basekit/io/UniversalPath.h"

namespace Zelto {

class DAPIRequest;
class HostSession;
class TFFileUser;

/// A request of the data API, read beforehand, which is left empty. The answer is given whatever its code, which unless
/// it is 0 is also the error.
Error PerformRequest(TFFileUser& file, DAPIRequest&& request, unistring& answer);
/// Runs the file's opening scripts and then this one, and closes every file. The error is the script's last.
Error RunScript(HostSession& session, TFFileUser& file, const unistring& script, const unistring& parameter,
                unistring& result);
/// On the first record of a layout; without a name, of the file's default one.
Error EvaluateFormula(HostSession& session, TFFileUser& file, const unistring& formula, const unistring& layout,
                      unistring& result);
/// The style sheet of a layout for the browser client, on one line.
Error WriteLayoutCSS(TFFileUser& file, const unistring& layout, unistring& css);
/// The scripts that the account may run, one to a line, in the user's order.
Error ListScripts(TFFileUser& file, unistring& names);
/// One script as numbered lines, one for each step.
Error ListScript(TFFileUser& file, const unistring& name, unistring& listing);
/// Makes a new file as HostSession::Create does, and says so.
Error CreateDatabase(HostSession& session, const UniversalPath& path);
/// Copies what can be read of `damaged` into the new file `target`. The session is told what was lost and repaired.
Error RecoverDatabase(HostSession& session, const UniversalPath& damaged, const UniversalPath& target);

}  // namespace Zelto
