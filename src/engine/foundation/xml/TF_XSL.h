#pragma once

#include <iosfwd>

#include "basekit/core/Error.h"
#include "basekit/text/unistring.h"
#include "basekit/thread/Mutex.h"

namespace Zelto {

/// Applies XSLT stylesheets, with the EXSLT extensions. Transforms run on any number of threads at once, each with a
/// `TF_XSL` of its own, and a transform that waits for a server holds up no other; they load no external entity or
/// DTD and process no XInclude. A stylesheet reads no document but its input, itself and the
/// stylesheets that it imports or includes, these from local files or the server of a stylesheet given as a URL, and
/// writes no file: document() of any other, and xsl:document or exsl:document, fail the transform. What comes from a
/// server is fetched through the library's URL layer, within the thread's `DocumentBound`, and a fetch that fails
/// says why in `errorText`.
class TF_XSL {
public:
    /// Transforms the XML file with the stylesheet, a file or a URL, and replaces the content of the output file. The
    /// transform fails once it holds a million nodes more than twice those of its input and stylesheet (the reading of
    /// the stylesheet and its imports, more than twice the input's, and the reading of the input, more than eight for
    /// each byte of its file), and within 50 ms of the calling thread's task handler being cancelled or terminated.
    bool transform(const unistring& xmlPath, const unistring& xslPath, const unistring& outputPath);

    /// The forms without a stylesheet or with output to a stream are not supported: they do nothing and fail.
    bool transform(const unistring& /*xmlPath*/, const unistring& /*outputPath*/) { return false; }
    bool transform(const unistring&, const unistring&, std::ostream&) { return false; }
    bool transform(const unistring&, const unistring&, const unistring&, const unistring&, std::ostream&) {
        return false;
    }

    /// These count the users of XSLT.
    static bool initXSL();
    static bool terminateXSL();

    /// A handler that an application may make libxslt's process-wide hook for its messages (its generic error
    /// function, with any context), which the library itself leaves as the application set it. libxslt tells what it
    /// finds wrong in a stylesheet as it compiles it only there, so a transform's `errorText` names the fault in its
    /// own words and counts the errors; with this handler in place, what libxslt says on a thread during a transform of
    /// the library goes to that transform's `errorText`, in place of those words, and anything else to the debug
    /// stream.
    [[gnu::format(printf, 2, 3)]] static void KeepMessagesOfTransforms(void* context, const char* format, ...);

    /// The error hook of a transform's context: appends the message to the `errorText` of the `TF_XSL` that is its
    /// context.
    [[gnu::format(printf, 2, 3)]] static void errorHandlerFunc(void* context, const char* format, ...);

    /// What the libraries and `xsl:message` said during the last transform, whether or not it failed; the URLs that it
    /// names keep no login.
    unistring errorText;
    /// Why the first document that the last transform fetched from a server could not be had, the stylesheet given
    /// as a URL among them; none where none failed. `errorText` gives its reason too.
    Error fetchError;

private:
    static inline Mutex mLock;
    static inline int32_t initCount = 0;
};

}  // namespace Zelto
