#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "datacore/file/FileHandle.h"
#include "host/commands/AddonCommands.h"
#include "host/commands/ExportCommand.h"
#include "host/commands/ImportCommand.h"
#include "host/commands/TransferCommands.h"

namespace Zelto::Cli {

/// kDoneInPart: the work was done as far as it could be, and what it left undone is named, as where a recovery made its
/// new file without some of the damaged file's catalogs, members or records, or a document went in without a member
/// that no file keeps whole.
enum ExitStatus { kSuccess = 0, kFailure = 1, kWrongUsage = 2, kDoneInPart = 3 };

enum class Command {
    kCreate,
    kImport,
    kExport,
    kRequest,
    kRun,
    kEval,
    kScripts,
    kCSS,
    kRecover,
    kCopy,
    kPaste,
    kSaveXML,
    kApply,
    kPatch,
    kAddon
};

/// What the command line asks for. Paths are absolute, and what the command has no use for is empty.
struct Arguments {
    /// Answers a status when the program is to end with it, having printed the help, the version or what is wrong.
    std::optional<ExitStatus> Parse(int count, const char* const* words);

    Command command = Command::kCreate;
    UniversalPath file;
    unistring account;
    /// How long the command waits for other processes that have its file; unset, the default of its access
    /// (FileHandle::DefaultWait).
    std::optional<std::chrono::milliseconds> wait;

    ImportCommand importCommand;
    ExportCommand exportCommand;
    /// As given, in bytes that the request reads as UTF-8 and refuses where they are not; "-" stands for standard
    /// input.
    std::string request;
    unistring script;
    unistring parameter;
    unistring formula;
    unistring layout;
    UniversalPath newFile;
    /// A catalog's element name or plain word, and the names of its members.
    unistring catalog;
    std::vector<unistring> names;
    bool classic = false;
    /// Empty for standard input.
    UniversalPath document;
    UniversalPath target;
    /// The template document of `create`, and the records document apart from it.
    UniversalPath from;
    UniversalPath records;
    SaveXMLOptions saveXML;
    /// The two saved documents that a patch is made from.
    UniversalPath older;
    UniversalPath newer;
    AddonCommand addonCommand;
};

}  // namespace Zelto::Cli
