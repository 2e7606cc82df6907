#include <libxslt/xsltutils.h>
#include <malloc.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "basekit/io/DiskWork.h"
#include "basekit/thread/Task.h"
#include "basekit/thread/Thread.h"
#include "cli/Arguments.h"
#include "cli/Terminal.h"
#include "datacore/file/DBFile.h"
#include "datacore/store/DBError.h"
#include "engine/foundation/xml/TF_XSL.h"
#include "engine/foundation/xml/XMLReading.h"
#include "engine/session/TFFileUser.h"
#include "engine/web/data/ExecuteDAPI.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "host/HostEnvironment.h"
#include "host/HostError.h"
#include "host/HostSession.h"
#include "host/commands/Commands.h"
#include "host/commands/RightsNotices.h"
#include "host/commands/TemplateCommands.h"
#include "host/commands/TransferCommands.h"
#include "strings/host.h"

namespace Zelto::Cli {
namespace {

/// Ctrl-C, SIGTERM, a closed terminal (SIGHUP) and a quit from the keyboard (SIGQUIT), alike, from the start of a
/// command to the end of the process. During the work the first one stops it, and a second one ends the process. Once
/// the work is done its result stands: an interrupt then only marks the tasks stopped, so that the close may skip what
/// a stop lets it skip, and the close that makes that result durable runs whole; after the close, as the result is
/// printed and the process ends, it changes nothing at all.
class InterruptGuard {
public:
    explicit InterruptGuard(TaskHandler& tasks) { sTasks = &tasks; }
    // A handler rather than SIG_IGN, which a program that the process started would inherit.
    ~InterruptGuard() { SetHandler(&Ignore); }

    /// From now on the first interrupt stops the work of `session`.
    void BeginWork(HostSession& session) {
        sSession = &session;
        SetHandler(&Stop);
    }
    /// From now on an interrupt is only noted, whatever came before, and `session` may end.
    void EndWork() {
        SetHandler(&Note);
        sSession = nullptr;
    }

private:
    static void SetHandler(void (*handler)(int)) {
        for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(number, handler);
    }
    static void Stop(int) {
        if (HostSession* session = sSession.load()) session->RequestAbort();
        sTasks.load()->SetCancelled(true);
        SetHandler(SIG_DFL);
    }
    static void Note(int) { sTasks.load()->SetCancelled(true); }
    static void Ignore(int) {}

    static inline std::atomic<HostSession*> sSession;
    static inline std::atomic<TaskHandler*> sTasks;
};

/// How long the program waits for the disk before it says that it does.
constexpr std::chrono::milliseconds kQuietDiskWait{500};

/// What the command left for the disk, such as the removal of a large staging, is done before the program ends, so
/// that nothing of it outlives the command, whatever process it is. The wait is told once it lasts.
void WaitForTheDisk(Terminal& terminal) {
    if (DiskWork::WaitUntilIdle(kQuietDiskWait)) return;
    terminal.PrintLine(Localized(StringId::kHostWaitingForDisk));
    DiskWork::WaitUntilIdle();
}

/// Who the command signs in as. An account that has no password may sign in without one being given.
struct Credentials {
    DBAuthenticationInfo info;
    bool passwordGiven = false;
};

Credentials GetCredentials(const unistring& account) {
    if (account.empty()) return {};
    if (const char* password = std::getenv("TESSAFORM_PASSWORD"))
        return {{account, unistring(std::string_view(password))}, true};
    const std::optional<unistring> typed =
        Terminal::AskPassword(FormatLocalized(StringId::kHostPasswordPrompt, {account}));
    return {{account, typed.value_or(unistring())}, typed.has_value()};
}

/// A sign-in that failed for want of an account or a password that the command was not given says where to give them.
Error AdviseSignIn(const Error& error, const Arguments& arguments, const Credentials& credentials) {
    if (error == Error::kAccountRequired && arguments.account.empty()) {
        return HostError::Reword(error, Localized(StringId::kHostNoAccountGiven));
    }
    // A default login that names a disabled account, such as the guest's, signs nobody in either.
    if (error == Error::kAccountInactive && arguments.account.empty()) {
        return HostError::Reword(error, Localized(StringId::kHostDefaultLoginDisabled));
    }
    if (error == Error::kInvalidAccountOrPassword && !arguments.account.empty() && !credentials.passwordGiven) {
        return HostError::Reword(error, FormatLocalized(StringId::kHostNoPasswordGiven, {arguments.account}));
    }
    return error;
}

/// Standard input, taken as it comes, so that Ctrl-C stops the reading even while a pipe stalls: whole, or up to `most`
/// bytes, leaving what lies past them unread.
Error ReadStandardInput(std::string& bytes, size_t most = std::numeric_limits<size_t>::max()) {
    constexpr int kStopCheckMilliseconds = 100;
    constexpr size_t kChunkSize = size_t{1} << 16;
    std::vector<char> chunk(kChunkSize);
    const Task task;
    while (bytes.size() < most) {
        if (task.IsAborted()) return Error::kUserCanceled;
        pollfd input{.fd = STDIN_FILENO, .events = POLLIN, .revents = 0};
        const int ready = poll(&input, 1, kStopCheckMilliseconds);
        if (ready < 0 && errno != EINTR) return Error::kIOFailed;
        if (ready <= 0) continue;
        const ssize_t count = read(STDIN_FILENO, chunk.data(), std::min(chunk.size(), most - bytes.size()));
        if (count == 0) return {};
        if (count > 0) {
            bytes.append(chunk.data(), static_cast<size_t>(count));
        } else if (errno != EINTR && errno != EAGAIN) {
            return Error::kIOFailed;
        }
    }
    return {};
}

/// A file that other processes kept through the wait names the option that waits longer.
Error AdviseWait(const Error& error) {
    if (!HostError::GetCause<FileInUseError>(error)) return error;
    return HostError::Advise(error, Localized(StringId::kHostWaitLonger));
}

unistring DocumentName(const Arguments& arguments) {
    return arguments.document.IsEmpty() ? unistring(u"-") : arguments.document.GetCommandLineFormat();
}

/// The document of a paste or an apply, from its file or from standard input, in the encoding that it names. It must be
/// text of that encoding throughout: a damaged byte is refused here rather than read as some other character.
Error ReadDocument(const Arguments& arguments, unistring& document) {
    std::string bytes;
    if (arguments.document.IsEmpty()) {
        if (Error error = ReadStandardInput(bytes)) return error;
    } else {
        if (Error error = FindDocument(arguments.document)) return error;
        std::ifstream stream(arguments.document.GetPosixPath(), std::ios::binary);
        if (!stream)
            return HostError::About(StringId::kHostDocumentSubject, DocumentName(arguments), Error::kFileMissing);
        bytes.assign(std::istreambuf_iterator(stream), {});
    }
    return DecodeDocument(bytes, DocumentName(arguments), document);
}

/// The document of a paste: a file of plain UTF-8 is read as it is parsed, a piece at a time, so that it never stands
/// in memory whole; any other document is read as `ReadDocument` reads it.
Error ReadPastedDocument(const Arguments& arguments, DocumentSource& document) {
    if (!arguments.document.IsEmpty()) {
        if (Error error = FindDocument(arguments.document)) return error;
        // A file that cannot be read as it is found plain is refused as it is when it is read whole.
        bool plain = false;
        if (!IsPlainUTF8DocumentFile(arguments.document, plain) && plain) {
            document.file = arguments.document;
            return {};
        }
    }
    return ReadDocument(arguments, document.text);
}

/// What a command prints: a document that it made as UTF-8, in pieces, and its text.
struct Output {
    std::vector<std::string> document;
    unistring text;
    /// Whether the command may have changed its file, so that an answer that standard output cannot take is no change
    /// lost: one made again would be made twice.
    bool afterChange = false;
};

Error PerformOnFile(Arguments& arguments, HostSession& session, TFFileUser& file, std::optional<DAPIRequest>& request,
                    Output& printed) {
    unistring& output = printed.text;
    switch (arguments.command) {
        case Command::kImport: return arguments.importCommand.Run(session, file);
        case Command::kExport: return arguments.exportCommand.Run(session, file);
        // The request is handed on rather than copied: a long one is held once.
        case Command::kRequest: return PerformRequest(file, std::move(*request), output);
        case Command::kRun: return RunScript(session, file, arguments.script, arguments.parameter, output);
        case Command::kEval: return EvaluateFormula(session, file, arguments.formula, arguments.layout, output);
        case Command::kScripts:
            if (!arguments.script.empty()) return ListScript(file, arguments.script, output);
            return ListScripts(file, output);
        case Command::kCSS: return WriteLayoutCSS(file, arguments.layout, output);
        case Command::kSaveXML: return SaveFileAsXML(session, file, arguments.target, arguments.saveXML);
        case Command::kCopy: {
            std::vector<unistring> leftOut;
            const CopyCatalog& catalog = *FindCopyCatalog(arguments.catalog);
            Error error = CopyMembers(file, catalog, arguments.names, arguments.classic, printed.document, leftOut);
            // A cancelled copy writes nothing.
            if (session.IsAbortRequested()) {
                printed.document.clear();
                error = Error::kUserCanceled;
            }
            if (!error) {
                for (const unistring& line : leftOut) session.Notify(line);
                if (catalog.type == kObjectTransferType_Accounts) {
                    TellAccountsWrittenDisabled(session, file, arguments.names);
                }
            }
            return error;
        }
        default: return Error::kCommandUnavailable;
    }
}

/// How the command opens its file. One that only reads opens it read-only, whoever may write it: what the library keeps
/// of its reading (the table view that a layout's copy makes, the order of an export) stays in memory, the file stays
/// byte for byte as it was, and other processes may read it at the same time. A request that only reads opens it so
/// while others have it, and else as one that changes it, so that its first find on a field keeps the index that it
/// builds. One that changes the file only as a script or a request asks takes a file that its user may only read as
/// read-only, and such a change then fails as the file's.
DBOpenOptions GetOpenOptions(const Arguments& arguments, const std::optional<DAPIRequest>& request) {
    constexpr Command kReaders[] = {Command::kExport, Command::kEval,    Command::kScripts,
                                    Command::kCSS,    Command::kSaveXML, Command::kCopy};
    constexpr Command kAskedChanges[] = {Command::kRequest, Command::kRun};
    const Command command = arguments.command;
    if (std::ranges::find(kReaders, command) != std::end(kReaders)) return {.readOnly = true};
    return {.readOnlyIfUnwritable = std::ranges::find(kAskedChanges, command) != std::end(kAskedChanges),
            .readOnlyWhenShared = request && request->OnlyReads()};
}

Error Perform(Arguments& arguments, HostSession& session, Output& output) {
    if (arguments.command == Command::kCreate) {
        if (arguments.from.IsEmpty()) return CreateDatabase(session, arguments.file);
        return CreateFromDocument(session, arguments.file, arguments.from, arguments.records);
    }
    if (arguments.command == Command::kPatch) {
        return MakePatch(session, arguments.older, arguments.newer, arguments.target);
    }
    if (arguments.command == Command::kAddon) {
        arguments.addonCommand.readerWait = arguments.wait.value_or(FileHandle::kReaderWait);
        return arguments.addonCommand.Run(session, arguments.file, output.text);
    }
    if (arguments.command == Command::kRecover) return RecoverDatabase(session, arguments.file, arguments.newFile);
    if (arguments.command == Command::kPaste) {
        DocumentSource document;
        if (Error error = ReadPastedDocument(arguments, document)) return error;
        return PasteDocument(session, arguments.file, document, DocumentName(arguments));
    }
    if (arguments.command == Command::kApply) {
        unistring document;
        if (Error error = ReadDocument(arguments, document)) return error;
        return ApplyDocument(session, arguments.file, document, DocumentName(arguments), arguments.document);
    }
    // A request is read before its file is opened, as it only reads; one longer than its bound only far enough to be
    // refused as such.
    std::optional<DAPIRequest> request;
    if (arguments.command == Command::kRequest) {
        std::string text;
        if (arguments.request != "-") {
            text = std::move(arguments.request);
        } else if (Error error = ReadStandardInput(text, GetMaxRequestBytes() + 1)) {
            return error;
        }
        arguments.request = {};
        request.emplace(std::move(text));
        output.afterChange = !request->OnlyReads();
    }
    if (arguments.command == Command::kRun) output.afterChange = true;
    std::shared_ptr<TFFileUser> file;
    if (Error error = session.Open(arguments.file, file, GetOpenOptions(arguments, request))) return error;
    // Kept, since a script closes the file before it ends.
    const std::shared_ptr<DBFile> shared = file->GetFile()->shared_from_this();
    const Error error = PerformOnFile(arguments, session, *file, request, output);
    // What the command found, and any error that it met for want of it, may come from a read that left rows out.
    if (Error failed = HostError::FailedRead(*shared)) {
        output = {};
        return failed;
    }
    return error;
}

/// An exception that the library has no code for, about the command's file.
Error AboutFile(const Arguments& arguments, const std::exception& failure) {
    return HostError(Error::kUnknown, StringId::kHostFileSubject, arguments.file.GetCommandLineFormat(),
                     unistring(std::string_view(failure.what())));
}

/// What the library throws ends the command as a failure, with the file closed.
Error PerformGuarded(Arguments& arguments, HostSession& session, Output& output) {
    try {
        return Perform(arguments, session, output);
    } catch (const DBError& error) {
        return error;
    } catch (const std::bad_alloc&) {
        return Error::kOutOfMemory;
    } catch (const std::system_error& failure) {
        // What a thread that cannot be started throws.
        if (failure.code() == std::errc::resource_unavailable_try_again) return Error::kCannotStartThread;
        return AboutFile(arguments, failure);
    } catch (const std::exception& failure) {
        return AboutFile(arguments, failure);
    }
}

ExitStatus Run(Arguments& arguments) {
    const HostEnvironment environment;
    Terminal terminal;
    const ScopedTaskHandler tasks(&terminal);
    Output output;
    Error error;
    {
        InterruptGuard interrupts(terminal);
        const Credentials credentials = GetCredentials(arguments.account);
        HostSession session(credentials.info, [&](const unistring& line) { terminal.PrintLine(line); });
        session.SetFileWait(arguments.wait);
        interrupts.BeginWork(session);
        error = AdviseWait(AdviseSignIn(PerformGuarded(arguments, session, output), arguments, credentials));
        // The session closes its files as it ends.
        interrupts.EndWork();
    }

    if (!output.text.empty() && !output.text.ends_with(u'\n')) output.text += u'\n';
    for (const std::string& piece : output.document) std::cout << piece;
    // A document ends its line too.
    if (!output.document.empty() && !output.document.back().ends_with('\n')) std::cout << '\n';
    if (!(std::cout << output.text << std::flush) && !error) {
        const ResourceId lost = output.afterChange ? StringId::kHostAnswerLostAfterChange : StringId::kHostAnswerLost;
        error = HostError(Error::kIOFailed, StringId::kHostFileSubject, arguments.file.GetCommandLineFormat(),
                          Localized(lost));
    }
    if (error) terminal.PrintLine(u"tessaform: " + HostError::Describe(error));
    WaitForTheDisk(terminal);
    if (error == Error::kRecoveredInPart || error == Error::kTakenInPart) return kDoneInPart;
    return error ? kFailure : kSuccess;
}

/// A write to a pipe whose reader has gone then fails like any other write (EPIPE). A handler rather than SIG_IGN,
/// which a program that the process started would inherit.
void HearClosedPipe(int) {}

}  // namespace
}  // namespace Zelto::Cli

int main(int count, char** words) {
    // A file that outgrows its limit then fails like any other write.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, &Zelto::Cli::HearClosedPipe);
    // The trees of large documents are millions of small blocks. Kept in glibc's fast bins when freed, they are merged
    // all at once at the next large block, a pass over every one of them that took 0.1 to 0.25 s for each document
    // of 23 MB after the work was done or cancelled; without fast bins each is merged as it is freed.
    mallopt(M_MXFAST, 0);
    // What libxslt finds wrong in a stylesheet is told with the command's error, not printed on its own.
    xsltSetGenericErrorFunc(nullptr, Zelto::TF_XSL::KeepMessagesOfTransforms);
    Zelto::Cli::Arguments arguments;
    if (const auto status = arguments.Parse(count, words)) return *status;
    return Zelto::Cli::Run(arguments);
}
