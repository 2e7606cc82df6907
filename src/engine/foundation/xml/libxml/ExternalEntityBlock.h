#pragma once

#include <functional>
#include <string>
#include <vector>

#include "basekit/core/Error.h"

struct _xmlParserCtxt;

namespace Zelto {

/// For as long as it lives, libxml2 loads no external entity or DTD on this thread, whatever its options. Without it a
/// validating parse would read any file or URL that a document names. What it lets load from a server is fetched
/// through the library's URL layer, within the thread's `DocumentBound`, never by libxml2 itself. Blocks nest; the
/// innermost one counts. A document that the block loads into a context of libxslt's is heard as the library's own
/// parses are (`HearErrorsOf`).
///
/// libxml2 tells a few things, such as a failed conversion from a document's encoding or an XPath function that it
/// does not know, to no context but only to the thread's handlers of its messages, which are the application's. While
/// the outermost block of a thread lives, the thread's handlers are the library's, which keep those messages from the
/// application's (`QuietLibxml`); as it ends the thread has the application's back, unless the application set others
/// meanwhile. No other thread sees a change, and what libxml2 says while an application's code that the library calls
/// back runs (`ApplicationTurn`) goes to the application's handlers.
class ExternalEntityBlock {
public:
    /// libxml2 fetches a document that is given by file name or URL as it fetches an entity, and before any of those.
    /// With `kEachDocument` every parse that starts may fetch its document, as a stylesheet does for its imports, from
    /// a local file (no device, pipe or folder, whose reading could wait for ever) or from the one server that the
    /// block names.
    enum class Allow { kNothing, kTheDocument, kEachDocument };

    /// Under `kEachDocument`, nothing more loads once `stopped` answers true, and a document that is being read stops
    /// there: what the block loads asks `stopped` before each read, which fails once it answers true.
    explicit ExternalEntityBlock(Allow allow, std::string server = {}, std::function<bool()> stopped = {});
    ExternalEntityBlock(const ExternalEntityBlock&) = delete;
    ExternalEntityBlock& operator=(const ExternalEntityBlock&) = delete;
    ~ExternalEntityBlock();

    /// Whether one more load of the URL, into the context, may happen under this block, which then counts as used.
    bool TakePermission(const _xmlParserCtxt* context, const char* url);

    /// Whether the block was given a `stopped` to ask, and that function.
    bool CanStop() const { return static_cast<bool>(mStopped); }
    const std::function<bool()>& GetStopped() const { return mStopped; }

    /// The scheme, host and port of a URL that names a resource on a server, as "http://host:80", whatever the case of
    /// its letters, the port that it leaves to its scheme, or a scheme that asks by POST; empty for a local file, named
    /// by its path or a file: URL.
    static std::string ServerOf(const char* url);

    /// The whole answer of a server to `url`, with its certificate checked, within the thread's `DocumentBound`: a
    /// certificate refused for a problem that the list of permitted servers accepts for this server is passed over.
    /// An answer that is no success is `kFileNotFound`, naming its status and the URL.
    static Error Fetch(const char* url, std::string& bytes);
    /// Keeps the first failure of a fetch under this block; true for none.
    bool NoteFetch(const Error& error) const;
    /// Why the first fetch under this block failed; none where none did.
    const Error& GetFetchError() const { return mFetchError; }
    /// Keeps the name of a document or entity that could not be loaded under this block, the first few of them.
    void NoteUnloaded(const char* url) const;
    /// Those names, in the order in which their loads failed.
    const std::vector<std::string>& GetUnloaded() const { return mUnloaded; }

    /// Gives libxml2's entity loader back to the one that it had before the library's first block, unless another has
    /// taken its place since; a later block puts it in place again. For the end of the library's use of libxml2.
    static void GiveBackHooks();

    /// While it lives the thread is outside every block, as an application's code that the library calls back is:
    /// what libxml2 says goes to the application's handlers, and it loads what the application lets it.
    class ApplicationTurn {
    public:
        ApplicationTurn();
        ApplicationTurn(const ApplicationTurn&) = delete;
        ApplicationTurn& operator=(const ApplicationTurn&) = delete;
        ~ApplicationTurn();

    private:
        ExternalEntityBlock* const mBlock;
    };

private:
    // Blocks are declared const where they are taken, and changed through the thread's pointer to the innermost one.
    mutable Allow mAllow;
    std::string mServer;
    std::function<bool()> mStopped;
    ExternalEntityBlock* mOuter;
    mutable Error mFetchError;
    static constexpr size_t kUnloadedKept = 16;
    mutable std::vector<std::string> mUnloaded;
    bool mHolds = false;
};

}  // namespace Zelto
