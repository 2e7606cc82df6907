#include "engine/foundation/xml/TF_XSL.h"

#include <libexslt/exslt.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/uri.h>
#include <libxml/xpathInternals.h>
#include <libxslt/documents.h>
#include <libxslt/extensions.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "basekit/locale/ClassicCLocale.h"
#include "basekit/thread/TaskHandler.h"
#include "basekit/thread/Thread.h"
#include "datacore/store/DBError.h"
#include "engine/foundation/xml/libxml/EntityBudget.h"
#include "engine/foundation/xml/libxml/ExternalEntityBlock.h"
#include "engine/foundation/xml/libxml/Libxml.h"
#include "engine/foundation/xml/libxml/LibxmlFile.h"

namespace Zelto {

namespace {

using Stylesheet = LibxmlPtr<xsltStylesheet, xsltFreeStylesheet>;
using TransformContext = LibxmlPtr<xsltTransformContext, xsltFreeTransformContext>;
using SecurityPrefs = LibxmlPtr<xsltSecurityPrefs, xsltFreeSecurityPrefs>;
using URI = LibxmlPtr<xmlURI, xmlFreeURI>;

constexpr const char* kStoppedMessage = "The transform was stopped.\n";

/// How often a transform's task handler is looked at.
constexpr std::chrono::milliseconds kTimeBetweenLooks{50};

// Messages

/// The transform that runs on this thread, and how many messages `TF_XSL::KeepMessagesOfTransforms` gave it.
thread_local TF_XSL* sRunning = nullptr;
thread_local uint64_t sMessagesKept = 0;

/// What libxslt finds wrong in a stylesheet as it compiles it goes only to its process-wide hook, which is the
/// application's: a transform leaves that alone and tells what it can without it. An expression that does not compile
/// says why through the stylesheet's own XPath context, the documents that could not be loaded are named by the
/// loading, and the rest is counted. libxml2 words an expression's error only where the context has no handler of
/// its own: it is told once more through a context without one, so that its words are the thread's last error, which
/// follows libxslt's words where the application hears them.
void HearExpressionError(void* faults, xmlError* error) {
    if (!error) return;
    if (faults && error->str1)
        *static_cast<std::string*>(faults) += "The expression '" + std::string(error->str1) + "' does not compile.\n";
    const LibxmlPtr<xmlXPathContext, xmlXPathFreeContext> plain(xmlXPathNewContext(nullptr));
    if (!plain) return;
    const LibxmlPtr<xmlXPathParserContext, xmlXPathFreeParserContext> parse(
        xmlXPathNewParserContext(BAD_CAST(error->str1 ? error->str1 : ""), plain.get()));
    if (parse) xmlXPathErr(parse.get(), error->code - XML_XPATH_EXPRESSION_OK + XPATH_EXPRESSION_OK);
}

std::string UncompiledMessage(const xmlDoc& document, int errors) {
    const std::string name = document.URL ? std::string(" ") + AsChars(document.URL) : "";
    return "The stylesheet" + name + " does not compile: it has " + std::to_string(errors) +
           (errors == 1 ? " error" : " errors") + ".\n";
}

/// The messages name the documents of a server by their URLs, which keep no login: a stylesheet given as
/// "http://user:password@host/a.xsl", and what it includes from there, are named as "http://host/...".
void HideLogins(unistring& text) {
    constexpr std::u16string_view kSchemeEnd = u"://";
    constexpr std::u16string_view kAuthorityEnds = u"/?#\"' \t\r\n";
    for (size_t found = text.find(kSchemeEnd); found != unistring::npos; found = text.find(kSchemeEnd, found + 1)) {
        const size_t authority = found + kSchemeEnd.size();
        const size_t end = std::min(text.find_first_of(kAuthorityEnds, authority), text.size());
        const size_t at = text.view().substr(authority, end - authority).rfind(u'@');
        if (at != std::u16string_view::npos) text.erase(authority, at + 1);
    }
}

unistring LastLibxmlMessage() {
    const xmlError* error = xmlGetLastError();
    return error && error->message ? unistring::FromUTF8(error->message) : unistring();
}

// What a stylesheet may read

/// A file by the path that names it after links are followed, or as it is written where it does not exist.
std::string CanonicalFile(const char* path) {
    if (char* real = realpath(path, nullptr)) {
        std::string canonical(real);
        std::free(real);
        return canonical;
    }
    std::error_code error;
    return std::filesystem::absolute(path, error).lexically_normal().string();
}

/// The documents that a transform may read: its input, its stylesheet and the stylesheets that that one imports or
/// includes. libxslt asks for a local file by its path and for any other resource by its URL.
class ReadableDocuments {
public:
    void AddFile(const std::string& path) { mFiles.insert(CanonicalFile(path.c_str())); }
    void AddDocument(const xmlDoc* document) {
        if (!document || !document->URL) return;
        const char* url = AsChars(document->URL);
        const URI uri(xmlParseURI(url));
        if (uri && uri->scheme && std::string_view(uri->scheme) != "file") {
            mURLs.insert(url);
            return;
        }
        mFiles.insert(CanonicalFile(url));
        if (uri && uri->path) mFiles.insert(CanonicalFile(uri->path));
    }
    void AddStylesheets(const xsltStylesheet* stylesheet) {
        for (; stylesheet; stylesheet = stylesheet->next) {
            AddDocument(stylesheet->doc);
            for (const xsltDocument* include = stylesheet->docList; include; include = include->next)
                AddDocument(include->doc);
            AddStylesheets(stylesheet->imports);
        }
    }

    static int MayReadFile(xsltSecurityPrefs*, xsltTransformContext* context, const char* path) {
        const auto* readable = context ? static_cast<const ReadableDocuments*>(context->_private) : nullptr;
        return readable && path && readable->mFiles.contains(CanonicalFile(path));
    }
    static int MayReadURL(xsltSecurityPrefs*, xsltTransformContext* context, const char* url) {
        const auto* readable = context ? static_cast<const ReadableDocuments*>(context->_private) : nullptr;
        return readable && url && readable->mURLs.contains(url);
    }

private:
    std::set<std::string> mFiles;
    std::set<std::string> mURLs;
};

/// A stylesheet writes no file and creates no folder, sends nothing and reads only what `ReadableDocuments` holds.
/// libxslt refuses the rest with a message and fails the transform.
SecurityPrefs MakeSecurityPrefs() {
    SecurityPrefs prefs(xsltNewSecurityPrefs());
    if (!prefs) return prefs;
    xsltSetSecurityPrefs(prefs.get(), XSLT_SECPREF_READ_FILE, ReadableDocuments::MayReadFile);
    xsltSetSecurityPrefs(prefs.get(), XSLT_SECPREF_READ_NETWORK, ReadableDocuments::MayReadURL);
    for (const xsltSecurityOption option :
         {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY, XSLT_SECPREF_WRITE_NETWORK})
        xsltSetSecurityPrefs(prefs.get(), option, xsltSecurityForbid);
    return prefs;
}

// Stopping

/// Ends a transform from the thread that watches it. libxslt looks at the state before each instruction and at
/// the limit of its XPath context before each step of an expression; neither is meant to be written from another
/// thread, but a word written at any moment is read at the next look.
void StopFromOutside(xsltTransformContext& context) {
    __atomic_store_n(&context.state, XSLT_STATE_STOPPED, __ATOMIC_RELAXED);
    if (context.xpathCtxt) __atomic_store_n(&context.xpathCtxt->opLimit, 1UL, __ATOMIC_RELAXED);
}

/// Between the thread that watches a transform, which pulls it, and the thread that runs it.
class Brake {
public:
    void Pull() {
        const std::lock_guard lock(mLock);
        mPulled = true;
        if (mContext) StopFromOutside(*mContext);
    }
    bool IsPulled() const { return mPulled.load(std::memory_order_relaxed); }
    /// The transform that a pull ends from now on, or none.
    void Hold(xsltTransformContext* context) {
        const std::lock_guard lock(mLock);
        mContext = context;
        if (mContext && mPulled) StopFromOutside(*mContext);
    }

private:
    std::mutex mLock;
    std::atomic<bool> mPulled{false};
    xsltTransformContext* mContext = nullptr;
};

/// Watches a task handler from a thread of its own while it lives, and pulls the brake once the handler is cancelled
/// or terminated. The transform runs on the calling thread, in that thread's memory, and is stopped between any two of
/// its steps. Without a handler, or where no thread can be had, nothing is watched.
class StopWatch {
public:
    StopWatch(Brake& brake, const TaskHandler* handler) : mBrake(brake), mHandler(handler) {
        if (!mHandler) return;
        try {
            mThread = std::thread([this] { Watch(); });
        } catch (const std::system_error&) {
        }
    }
    StopWatch(const StopWatch&) = delete;
    StopWatch& operator=(const StopWatch&) = delete;
    ~StopWatch() {
        {
            const std::lock_guard lock(mLock);
            mDone = true;
        }
        mWake.notify_one();
        if (mThread.joinable()) mThread.join();
    }

private:
    void Watch() {
        std::unique_lock lock(mLock);
        while (!mWake.wait_for(lock, kTimeBetweenLooks, [this] { return mDone; })) {
            if (mHandler->IsCancelled() || mHandler->IsTerminated()) mBrake.Pull();
        }
    }

    Brake& mBrake;
    const TaskHandler* const mHandler;
    std::mutex mLock;
    std::condition_variable mWake;
    bool mDone = false;
    std::thread mThread;
};

/// Counts the nodes that libxml2 holds on this thread while it lives, through the thread's own callbacks, which it
/// takes for as long and passes on to those that it found. Past its limit, and once the brake is pulled, it ends the
/// parse or the transform that made the node.
class NodeCount {
public:
    static constexpr int64_t kFreeNodes = 1'000'000;
    /// The input holds `kFreeNodes` and so many for each byte of its file as it is stored, packed or not: many times
    /// what a plain document can make of a byte, so that a packed one of any likely make reads whole, and one that
    /// unpacks to a flood of nodes stops within a bound of its size.
    static constexpr int64_t kInputNodesPerStoredByte = 8;

    explicit NodeCount(const Brake& brake)
        : mBrake(brake),
          mOuter(std::exchange(sCurrent, this)),
          mOuterMade(std::exchange(xmlRegisterNodeDefaultValue, Made)),
          mOuterFreed(std::exchange(xmlDeregisterNodeDefaultValue, Freed)) {
        EnableNodeCallbacks();
    }
    NodeCount(const NodeCount&) = delete;
    NodeCount& operator=(const NodeCount&) = delete;
    ~NodeCount() {
        xmlRegisterNodeDefaultValue = mOuterMade;
        xmlDeregisterNodeDefaultValue = mOuterFreed;
        sCurrent = mOuter;
    }

    /// What a new node ends from now on, or nothing.
    void Watch(xmlParserCtxt* parse) { mParse = parse; }
    void Watch(xsltTransformContext* transform) { mTransform = transform; }
    /// A transform holds at most twice the nodes held so far and `kFreeNodes` more.
    void LimitToTwiceTheInput() { mLimit = 2 * mLive + kFreeNodes; }
    /// The input holds its bound for so many bytes read from its file.
    void LimitToInputOf(uint64_t storedBytes) {
        mLimit =
            kFreeNodes + kInputNodesPerStoredByte * static_cast<int64_t>(std::min<uint64_t>(storedBytes, INT32_MAX));
    }
    bool IsExhausted() const { return mExhausted; }

private:
    // The callbacks are the thread's own, as the names above reach them: xmlRegisterNodeDefault and its twin set
    // those of the process's first thread. libxml2 calls any only once one of those was called in the process, which
    // this does once, putting back what it finds; libxml2 has no call that undoes it, so it holds for the process.
    static void EnableNodeCallbacks() {
        [[maybe_unused]] static const bool sEnabled = [] {
            xmlDeregisterNodeDefault(xmlDeregisterNodeDefault(nullptr));
            return true;
        }();
    }
    static void Made(xmlNode* node) {
        NodeCount& count = *sCurrent;
        if (count.mOuterMade) count.mOuterMade(node);
        if (++count.mLive > count.mLimit) count.mExhausted = true;
        if (count.mExhausted || count.mBrake.IsPulled()) count.Halt();
    }
    static void Freed(xmlNode* node) {
        NodeCount& count = *sCurrent;
        if (count.mOuterFreed) count.mOuterFreed(node);
        --count.mLive;
    }
    void Halt() {
        if (mParse) HaltAsStopped(*mParse);
        // As the watching thread writes it too.
        if (mTransform) __atomic_store_n(&mTransform->state, XSLT_STATE_STOPPED, __ATOMIC_RELAXED);
    }

    // Reached for every node without a call, as the library is linked, not loaded later.
    static inline thread_local NodeCount* sCurrent [[gnu::tls_model("initial-exec")]] = nullptr;
    const Brake& mBrake;
    NodeCount* const mOuter;
    const xmlRegisterNodeFunc mOuterMade;
    const xmlDeregisterNodeFunc mOuterFreed;
    xmlParserCtxt* mParse = nullptr;
    xsltTransformContext* mTransform = nullptr;
    int64_t mLive = 0;
    int64_t mLimit = INT64_MAX;
    bool mExhausted = false;
};

// The file is opened here because libxslt would take its path for a URI and undo what looks like escapes.
bool Save(xmlDoc& result, xsltStylesheet& stylesheet, const unistring& path) {
    FILE* file = std::fopen(path.ToUTF8().c_str(), "wbe");
    if (!file) return false;
    const bool written = xsltSaveResultToFile(file, &result, &stylesheet) >= 0 && !std::ferror(file);
    return std::fclose(file) == 0 && written;
}

std::string ExhaustedMessage() {
    return "The transform holds more than " + std::to_string(NodeCount::kFreeNodes) +
           " nodes beyond twice those of its input and stylesheet.\n";
}

std::string InputExhaustedMessage() {
    return "The input holds more than " + std::to_string(NodeCount::kFreeNodes) + " nodes beyond " +
           std::to_string(NodeCount::kInputNodesPerStoredByte) + " for each byte of its file.\n";
}

std::string StylesheetExhaustedMessage() {
    return "The stylesheet and what it imports or includes hold more than " + std::to_string(NodeCount::kFreeNodes) +
           " nodes beyond twice those of the input.\n";
}

/// The transform itself, on the thread that runs it.
class Run {
public:
    // A stylesheet and what it imports or includes are read from local files, or from the server that the stylesheet
    // itself was given on, and no more once the transform is stopped or holds too much, so that a stylesheet whose
    // imports import each other many times over ends there.
    Run(TF_XSL& owner, Brake& brake, const unistring& xslPath)
        : mOwner(owner),
          mBrake(brake),
          mCount(brake),
          mBlock(ExternalEntityBlock::Allow::kEachDocument, ExternalEntityBlock::ServerOf(xslPath.ToUTF8().c_str()),
                 [this] { return IsStopped(); }) {}

    /// A document that could not be fetched from a server says why, after what libxml2 said of it.
    bool Transform(const unistring& xmlPath, const unistring& xslPath, const unistring& outputPath) {
        // XPath writes a number that is no integer through the C library, whose locale is the host's.
        const ScopedClassicCLocale classic;
        if (TransformOnce(xmlPath, xslPath, outputPath)) return true;
        mOwner.fetchError = mBlock.GetFetchError();
        if (const DBError fetch = mOwner.fetchError) mOwner.errorText += u'\r' + fetch.GetErrorDescriptionString();
        if (mFileWatch.Failed()) {
            if (!mOwner.errorText.empty()) mOwner.errorText += u'\r';
            mOwner.errorText.AppendUTF8(mFileWatch.GetFailure());
        }
        return false;
    }

private:
    bool TransformOnce(const unistring& xmlPath, const unistring& xslPath, const unistring& outputPath) {
        const std::string input = xmlPath.ToUTF8();
        const LibxmlDocument document = ReadInput(input);
        if (!document || mFileWatch.Failed()) return false;
        if (!EntityBudget().Spend(*document)) return Fail(EntityBudget::kExhaustedMessage);

        RegisterExtensions();
        xmlResetLastError();
        // The stylesheet's reading holds twice the input's nodes and the free ones at most, and the transform twice
        // the input's and the stylesheet's. Every document of the reading stops within a read of its bytes past it.
        mCount.LimitToTwiceTheInput();
        const Stylesheet stylesheet = ReadStylesheet(xslPath.ToUTF8());
        // What libxslt said of the documents that this cut short only follows from it.
        if (mCount.IsExhausted()) {
            mOwner.errorText.clear();
            return Fail(StylesheetExhaustedMessage());
        }
        if (mBrake.IsPulled()) return Fail(kStoppedMessage);
        if (!stylesheet) {
            if (xmlGetLastError()) mOwner.errorText += u'\r' + LastLibxmlMessage();
            return false;
        }
        if (mFileWatch.Failed()) return false;

        const TransformContext context(xsltNewTransformContext(stylesheet.get(), document.get()));
        const SecurityPrefs prefs = MakeSecurityPrefs();
        if (!context || !prefs || xsltSetCtxtSecurityPrefs(prefs.get(), context.get()) != 0) return false;
        mOwner.errorText.clear();
        xsltSetTransformErrorFunc(context.get(), &mOwner, TF_XSL::errorHandlerFunc);
        // XInclude would read any file that a document names, whatever the application asks of its own transforms.
        context->xinclude = 0;
        ReadableDocuments readable;
        readable.AddFile(input);
        readable.AddDocument(document.get());
        readable.AddStylesheets(stylesheet.get());
        context->_private = &readable;

        mCount.LimitToTwiceTheInput();
        mCount.Watch(context.get());
        mBrake.Hold(context.get());
        const LibxmlDocument result(
            xsltApplyStylesheetUser(stylesheet.get(), document.get(), nullptr, nullptr, nullptr, context.get()));
        mBrake.Hold(nullptr);
        mCount.Watch(static_cast<xsltTransformContext*>(nullptr));
        if (mCount.IsExhausted()) return Fail(ExhaustedMessage());
        if (mBrake.IsPulled()) return Fail(kStoppedMessage);
        // What the transform read may have failed after all that it needed, and a document cut short is no input.
        return result && !mFileWatch.Failed() && Save(*result, *stylesheet, outputPath);
    }

    /// Once the brake is pulled or the nodes pass their bound, nothing more is read.
    bool IsStopped() const { return mBrake.IsPulled() || mCount.IsExhausted(); }

    /// A document is read a chunk at a time, on a descriptor that closes on exec, and each chunk asks the run first,
    /// so that a stop ends the parse even where the input makes no node, as in a start tag that blanks never end, and
    /// a document whose nodes pass their bound ends within a chunk of it.
    /// The input's bound of nodes grows with the bytes read of its file.
    struct Source {
        void* file;
        Run* run;
        bool isInput = false;

        static int Read(void* context, char* bytes, int size) {
            const auto& source = *static_cast<const Source*>(context);
            if (source.run->IsStopped()) return -1;
            const int count = LibxmlFile::Read(source.file, bytes, size);
            if (source.isInput) source.run->mCount.LimitToInputOf(LibxmlFile::StoredBytesRead(source.file));
            return count;
        }
        static int Close(void* context) { return LibxmlFile::Close(static_cast<const Source*>(context)->file); }
    };

    LibxmlDocument ReadInput(const std::string& path) {
        // The source outlives the parse, which closes it as it ends.
        Source source{LibxmlFile::Open(path, Stopped()), this, true};
        const LibxmlContext parse(xmlNewParserCtxt());
        if (!parse) {
            if (source.file) LibxmlFile::Close(source.file);
            return nullptr;
        }
        HearErrorsOf(*parse);
        mCount.Watch(parse.get());
        mCount.LimitToInputOf(0);
        // Where the input cannot be opened, libxml2's own reading says why.
        LibxmlDocument document(
            source.file ? xmlCtxtReadIO(parse.get(), Source::Read, Source::Close, &source, path.c_str(), nullptr, 0)
                        : xmlCtxtReadFile(parse.get(), path.c_str(), nullptr, 0));
        mCount.Watch(static_cast<xmlParserCtxt*>(nullptr));
        if (mCount.IsExhausted()) {
            Fail(InputExhaustedMessage());
            return nullptr;
        }
        if (mBrake.IsPulled()) {
            Fail(kStoppedMessage);
            return nullptr;
        }
        if (!document) mOwner.errorText = unistring::FromUTF8(AsView(BAD_CAST parse->lastError.message));
        return document;
    }

    /// A stylesheet in a plain file or a pipe is read on a descriptor that closes on exec, a pipe as a stream that
    /// hears a stop, and keeps its path as its base, by which what it imports and includes is found and allowed. Any
    /// other file, such as a device or a folder, is refused. A URL, or a name of no file or of one that cannot be
    /// opened, is left to libxslt's own loading, which refuses what it may not read.
    Stylesheet ReadStylesheet(const std::string& path) {
        struct stat status;
        const bool found = stat(path.c_str(), &status) == 0;
        if (found && !S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode)) {
            Fail("The stylesheet " + path + " is neither a file nor a pipe.\n");
            return nullptr;
        }
        void* file = found ? LibxmlFile::Open(path, Stopped()) : nullptr;
        if (!file) {
            LibxmlDocument document(
                xsltDocDefaultLoader(BAD_CAST path.c_str(), nullptr, XSLT_PARSE_OPTIONS, nullptr, XSLT_LOAD_START));
            if (document) return Compile(std::move(document));
            Fail("The stylesheet " + path + " could not be read.\n");
            return nullptr;
        }
        // The source outlives the parse, which closes it as it ends.
        Source source{file, this};
        const LibxmlContext parse(xmlNewParserCtxt());
        if (!parse) {
            LibxmlFile::Close(file);
            return nullptr;
        }
        HearErrorsOf(*parse);
        LibxmlDocument document(xmlCtxtReadIO(parse.get(), Source::Read, Source::Close, &source, path.c_str(), nullptr,
                                              XSLT_PARSE_OPTIONS));
        return document ? Compile(std::move(document)) : nullptr;
    }

    /// The first registration also starts libxslt, which may not start on two threads at once.
    static void RegisterExtensions() {
        static std::once_flag sRegistered;
        std::call_once(sRegistered, [] {
            xsltInitGlobals();
            exsltRegisterAll();
        });
    }

    /// The stylesheet takes the document only where it is made. Where libxslt's own words on what it found wrong
    /// reached the transform, they stand alone.
    Stylesheet Compile(LibxmlDocument document) {
        Stylesheet stylesheet(xsltNewStylesheet());
        if (!stylesheet) return nullptr;
        std::string faults;
        if (stylesheet->xpathCtxt) {
            stylesheet->xpathCtxt->error = HearExpressionError;
            stylesheet->xpathCtxt->userData = &faults;
        }
        stylesheet->doc = document.get();
        const uint64_t kept = sMessagesKept;
        const bool compiled = xsltParseStylesheetUser(stylesheet.get(), document.get()) == 0;
        if (stylesheet->xpathCtxt) {
            stylesheet->xpathCtxt->error = nullptr;
            stylesheet->xpathCtxt->userData = nullptr;
        }
        if (compiled) {
            document.release();
            return stylesheet;
        }
        stylesheet->doc = nullptr;
        if (sMessagesKept != kept) return nullptr;
        Fail(UncompiledMessage(*document, std::max(stylesheet->errors, 1)) + faults);
        NameUnloaded();
        return nullptr;
    }

    /// The documents that the stylesheet named and that could not be loaded.
    void NameUnloaded() {
        for (const std::string& url : mBlock.GetUnloaded()) Fail("unable to load " + url + "\n");
    }

    /// What a read that waits on a pipe asks.
    LibxmlFile::Stopped Stopped() const {
        return [this] { return mBrake.IsPulled(); };
    }

    bool Fail(const std::string& message) {
        mOwner.errorText.AppendUTF8(message);
        return false;
    }

    TF_XSL& mOwner;
    Brake& mBrake;
    NodeCount mCount;
    const ExternalEntityBlock mBlock;
    /// libxml2 reads a file that fails as one that ends, and may find a whole document before that.
    const LibxmlFile::Watch mFileWatch;
};

}  // namespace

bool TF_XSL::transform(const unistring& xmlPath, const unistring& xslPath, const unistring& outputPath) {
    // Transforms of several threads at once use libxml2's state of each thread from their start.
    StartLibxml();
    Brake brake;
    const StopWatch watch(brake, Thread::CurrentThread().GetTaskHandler());
    const QuietLibxml quiet;
    fetchError = {};
    TF_XSL* const outer = std::exchange(sRunning, this);
    bool succeeded = false;
    {
        Run run(*this, brake, xslPath);
        succeeded = run.Transform(xmlPath, xslPath, outputPath);
    }
    sRunning = outer;
    HideLogins(errorText);
    return succeeded;
}

bool TF_XSL::initXSL() {
    const MutexHolder lock(mLock);
    ++initCount;
    return true;
}

bool TF_XSL::terminateXSL() {
    const MutexHolder lock(mLock);
    --initCount;
    return true;
}

void TF_XSL::KeepMessagesOfTransforms(void*, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string message = FormatLibxmlMessage(format, arguments);
    va_end(arguments);
    if (sRunning) {
        sRunning->errorText.AppendUTF8(message);
        ++sMessagesKept;
    } else {
        WriteLibxmlMessageToDebug(nullptr, "%s", message.c_str());
    }
}

void TF_XSL::errorHandlerFunc(void* context, const char* format, ...) {
    if (!context) return;
    va_list arguments;
    va_start(arguments, format);
    static_cast<TF_XSL*>(context)->errorText.AppendUTF8(FormatLibxmlMessage(format, arguments));
    va_end(arguments);
}

}  // namespace Zelto
