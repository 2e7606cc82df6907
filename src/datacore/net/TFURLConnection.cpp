/*
 * Sends one request through libcurl and hands its answer to a delegate or writes it to a file.
 * SendSynchronousRequest makes a fresh Transfer for the call, whose Run sets the options, blocks
 * in curl_easy_perform and turns what came of it into an Error. Meanwhile libcurl calls back on
 * the same thread: body bytes pass through Receive, then inflation if the answer is compressed,
 * then Deliver, which counts them against the bound. Failures met in the callbacks gather in
 * mStopped, which makes them abort the exchange and is returned in place of libcurl's own result.
 */
#include "datacore/net/TFURLConnection.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>

#include "basekit/core/ErrorString.h"
#include "basekit/crypto/ErrorCertificate.h"
#include "basekit/crypto/TFCertificateStore.h"
#include "basekit/io/File.h"
#include "basekit/process/ApplicationInfo.h"
#include "basekit/text/ASCIICase.h"
#include "basekit/thread/Task.h"
#include "datacore/net/CertificateCheck.h"
#include "datacore/net/SSLThreadStorage.h"
#include "datacore/net/SizeText.h"
#include "datacore/net/TFURLParser.h"
#include "datacore/net/TFURLRequest.h"
#include "strings/network.h"

namespace Zelto {
namespace {

constexpr long kUnauthorized = 401;
constexpr long kProxyUnauthorized = 407;

/// Every other failure is `kConnectionFailed`.
constexpr std::pair<CURLcode, Error::Code> kFailures[] = {
    {CURLE_UNSUPPORTED_PROTOCOL, Error::kProtocolUnsupported},
    {CURLE_URL_MALFORMAT, Error::kURLInvalid},
    {CURLE_OPERATION_TIMEDOUT, Error::kConnectionTimedOut},
    {CURLE_LOGIN_DENIED, Error::kURLAuthenticationFailed},
    {CURLE_REMOTE_ACCESS_DENIED, Error::kURLAuthenticationFailed},
    {CURLE_SSL_CONNECT_ERROR, Error::kURLSSLFailed},
    {CURLE_SSL_CERTPROBLEM, Error::kURLSSLFailed},
    {CURLE_SSL_CACERT_BADFILE, Error::kURLSSLFailed},
    {CURLE_USE_SSL_FAILED, Error::kURLSSLFailed},
    {CURLE_FILE_COULDNT_READ_FILE, Error::kFileMissing},
    {CURLE_REMOTE_FILE_NOT_FOUND, Error::kFileMissing},
    {CURLE_OUT_OF_MEMORY, Error::kOutOfMemory},
};

/// The file of a form's part, read through a descriptor that closes on exec: curl's own reading of the path would leave
/// it to every program that the host starts during the upload.
class FormFile {
public:
    /// Whether the part now reads the file, which is then closed with the part.
    static bool Attach(curl_mimepart* part, const std::string& path) {
        const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) return false;
        struct stat status {};
        // Only a regular file has a size to declare. For a pipe or a device the size is -1, which
        // tells libcurl that the length is unknown, so that it reads until Read returns 0.
        const curl_off_t size = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) ? status.st_size : -1;
        auto* file = new FormFile(descriptor);
        // From a successful call on, libcurl owns the object and calls Free when the part goes.
        // After a failed one nobody else holds it, so it is freed here, descriptor included.
        if (curl_mime_data_cb(part, size, &Read, &Seek, &Free, file) == CURLE_OK) return true;
        Free(file);
        return false;
    }

private:
    explicit FormFile(int descriptor) : mDescriptor(descriptor) {}

    static size_t Read(char* buffer, size_t size, size_t count, void* self) {
        // A signal can interrupt the read before any byte has come; that is tried again, since an
        // abort would fail the whole upload. A return of 0 marks the end of the file.
        for (;;) {
            const ssize_t read = ::read(static_cast<FormFile*>(self)->mDescriptor, buffer, size * count);
            if (read >= 0) return static_cast<size_t>(read);
            if (errno != EINTR) return CURL_READFUNC_ABORT;
        }
    }
    // libcurl seeks when it must send the part again, for instance after a request for
    // credentials. On a pipe lseek fails, and CANTSEEK leaves libcurl free to look for another
    // way, where a plain failure would end the transfer.
    static int Seek(void* self, curl_off_t offset, int origin) {
        return lseek(static_cast<FormFile*>(self)->mDescriptor, offset, origin) < 0 ? CURL_SEEKFUNC_CANTSEEK
                                                                                    : CURL_SEEKFUNC_OK;
    }
    static void Free(void* self) {
        close(static_cast<FormFile*>(self)->mDescriptor);
        delete static_cast<FormFile*>(self);
    }

    int mDescriptor;
};

/// The body of an answer that its server compressed, inflated as it comes: libcurl's own inflation takes a stream that
/// ends before its end for a whole answer.
class AnswerInflation {
public:
    AnswerInflation() = default;
    // Not copyable: zlib's internal state points back to its own z_stream, and two copies would
    // both call inflateEnd on it.
    AnswerInflation(const AnswerInflation&) = delete;
    AnswerInflation& operator=(const AnswerInflation&) = delete;
    ~AnswerInflation() {
        if (mOn) inflateEnd(&mStream);
    }

    /// For the encoding that the answer names, one of those that the request offers; any other leaves the bytes as
    /// they come.
    Error Begin(std::string encoding) {
        // Spaces, tabs and case are dropped before comparing, so " GZip" matches "gzip". A list
        // such as "gzip, deflate" becomes "gzip,deflate", matches nothing and passes through as it
        // came.
        std::erase_if(encoding, [](char c) { return c == ' ' || c == '\t'; });
        for (char& c : encoding) c = ASCIICase::ToLower(c);
        // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its
        // own; with MAX_WBITS at 15 this gives 31.
        constexpr int kGzipWindow = MAX_WBITS + 16;
        if (encoding == "gzip" || encoding == "x-gzip") return Start(kGzipWindow);
        // HTTP's deflate is a zlib stream, but some servers send the bare one.
        mMayBeBare = encoding == "deflate";
        return mMayBeBare ? Start(MAX_WBITS) : Error();
    }

    bool IsOn() const { return mOn; }
    /// Whether the stream came to its end, as bytes that are not inflated always do.
    bool HasEnded() const { return !mOn || mEnded; }

    /// Inflates the bytes, handing each piece to `deliver`, which answers whether to go on. Bytes past the end of the
    /// stream are passed over.
    template <class Deliver>
    Error Inflate(const char* bytes, size_t length, const Deliver& deliver) {
        mStream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
        mStream.avail_in = static_cast<uInt>(length);
        // Each round offers a fresh 64 KiB of output, so a small input that expands greatly is
        // handed on in pieces and never held whole.
        while (mStream.avail_in > 0 && !mEnded) {
            mStream.next_out = mBuffer.get();
            mStream.avail_out = kPiece;
            const int result = inflate(&mStream, Z_NO_FLUSH);
            // The zlib header carries a check that a bare stream normally fails before any output
            // is made. The stream is then reset to raw deflate, which negative window bits select,
            // and the same bytes are read again from their start. The exchange clears the flag, so
            // this happens once at most; a second data error is final.
            if (result == Z_DATA_ERROR && std::exchange(mMayBeBare, false) && mStream.total_out == 0) {
                if (inflateReset2(&mStream, -MAX_WBITS) != Z_OK) return Unreadable();
                mStream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
                mStream.avail_in = static_cast<uInt>(length);
                continue;
            }
            // Once a call has got past the header, a later data error means damage and not a bare
            // stream. The earlier bytes are gone by then, so there would be nothing to start again
            // from.
            mMayBeBare = false;
            const size_t made = kPiece - mStream.avail_out;
            // No error is returned when `deliver` declines, because Deliver has already recorded
            // the reason in mStopped.
            if (made > 0 && !deliver(reinterpret_cast<const char*>(mBuffer.get()), made)) return {};
            if (result == Z_STREAM_END) mEnded = true;
            if (result == Z_BUF_ERROR) break;
            // The output made before the error has been delivered by now. Besides damaged data,
            // this also refuses a stream that asks for a preset dictionary.
            if (result != Z_OK && result != Z_STREAM_END) return Unreadable();
        }
        return {};
    }

    static Error CutShort() {
        return ErrorString(Error::kConnectionFailed, Localized(StringId::kURLCompressedAnswerCut));
    }

private:
    static constexpr uInt kPiece = 64 * 1024;

    Error Start(int window) {
        mBuffer = std::make_unique<Bytef[]>(kPiece);
        // The zeroed mStream selects zlib's default allocators. mOn is set only on success, so the
        // destructor never ends a stream that was not started.
        mOn = inflateInit2(&mStream, window) == Z_OK;
        return mOn ? Error() : Error(Error::kOutOfMemory);
    }
    Error Unreadable() const {
        return ErrorString(Error::kConnectionFailed, Localized(StringId::kURLCompressedAnswerUnreadable));
    }

    z_stream mStream{};
    std::unique_ptr<Bytef[]> mBuffer;
    bool mOn = false;
    bool mEnded = false;
    bool mMayBeBare = false;
};

CURL* NewHandle() {
    // libcurl's global setup runs once per process, and the static makes threads that arrive
    // together wait for it. Its result is kept, so after a failed setup each later call gets a
    // null handle too, which Run reports as kOutOfMemory.
    static const CURLcode sStarted = curl_global_init(CURL_GLOBAL_DEFAULT);
    return sStarted == CURLE_OK ? curl_easy_init() : nullptr;
}

unsigned long AuthenticationMask(const URLOptions& options) {
    // A bearer token outranks the chosen method. Without this, libcurl would not send the token
    // under a mask that lacks CURLAUTH_BEARER.
    if (!options.bearerToken.empty()) return CURLAUTH_BEARER;
    switch (options.authentication) {
        case URLOptions::Authentication::kDigest: return CURLAUTH_DIGEST;
        case URLOptions::Authentication::kNTLM: return CURLAUTH_NTLM;
        case URLOptions::Authentication::kAny: return CURLAUTH_ANY;
        default: return CURLAUTH_BASIC;
    }
}

Error Missing(const std::string& path) { return ErrorString(Error::kFileMissing, unistring(path)); }

Error AnswerTooLarge(uint64_t limit) {
    return ErrorString(Error::kURLAnswerTooLarge, FormatLocalized(StringId::kURLAnswerPastLimit, {SizeText(limit)}));
}

// Appends the pieces to what `body` already holds, which is the query of a "post" URL or nothing.
// With "a=1" in it, a URL-encoded piece with prefix "b=" and text "x y" makes "a=1&b=x%20y": the
// prefix itself is not encoded. JSON pieces are joined without the '&', which would break the
// document.
Error JoinData(const URLOptions& options, std::string& body) {
    using Treatment = URLOptions::Data::Treatment;
    for (const URLOptions::Data& piece : options.data) {
        std::string bytes = piece.text;
        if (!piece.file.empty() && File::ReadAll(UniversalPath::FromPosixPath(piece.file), bytes)) {
            return Missing(piece.file);
        }
        if (piece.treatment == Treatment::kURLEncode) bytes = TFURLParser::PercentEncode(bytes);
        if (piece.treatment == Treatment::kDropLineBreaks) {
            std::erase_if(bytes, [](char c) { return c == '\r' || c == '\n'; });
        }
        if (!body.empty() && !options.dataIsJSON) body += '&';
        body += piece.prefix + bytes;
    }
    return {};
}

// An empty path leaves `file` closed, and that is how Deliver and ReceiveHeader later know that no
// file was asked for.
Error OpenOutput(const std::string& path, File& file) {
    if (path.empty()) return {};
    file = File(UniversalPath::FromPosixPath(path));
    if (!file.PlatformCreate() && !file.Open(File::Permission::kReadWrite)) return {};
    return ErrorString(Error::kCannotCreateFile, unistring(path));
}

class Transfer final : public TFURLConnection {
public:
    Transfer(const TFURLRequest& request, ITFURLConnectionDelegate& delegate)
        : mRequest(request), mOptions(request.GetOptions()), mDelegate(delegate) {}

    // The order of the steps matters. SetByteLimit asks whether the output file is open, so it
    // follows SetFiles. The files are opened before anything is sent, so a path that cannot be
    // read or created fails without a request being made.
    Error Run(bool verifyCertificates) {
        if (!mHandle) return Error::kOutOfMemory;
        mDelegate.ConnectionWillStart(this);
        if (Error error = SetURLAndData()) return error;
        if (Error error = SetForm()) return error;
        if (Error error = SetFiles()) return error;
        SetHeaders();
        SetByteLimit();
        SetRoute();
        SetSecurity(verifyCertificates);
        SetCallbacks();

        // A setting that did not take, or a delegate that cancelled in ConnectionWillStart, has
        // filled mStopped by now and nothing is sent. The CURLE_FAILED_INIT is only a filler,
        // since mStopped is what gets returned.
        const CURLcode result = mStopped ? CURLE_FAILED_INIT : curl_easy_perform(mHandle.get());
        // A whole body whose compressed stream does not end is an answer cut short, as a body cut short is.
        if (result == CURLE_OK && !mInflation.HasEnded()) mStopped.KeepFirst(AnswerInflation::CutShort());
        // Must come before Outcome, which reads the certificate back from the thread's storage. An
        // exchange that presented none stores an empty one, so that an earlier exchange's
        // certificate does not linger.
        SSLThreadStorage::Get().certificate = PresentedCertificate();
        // Both files are closed before success is announced: an error on closing then withholds
        // ConnectionDidFinishLoading and becomes the result.
        mStopped.KeepFirst(mOutput.Close());
        mStopped.KeepFirst(mHeaderOutput.Close());
        if (!mStopped && result == CURLE_OK) mDelegate.ConnectionDidFinishLoading(this);
        return mStopped ? mStopped : Outcome(result);
    }

    long GetStatusCode() const override {
        long status = 0;
        curl_easy_getinfo(mHandle.get(), CURLINFO_RESPONSE_CODE, &status);
        return status;
    }

    bool WereCredentialsRefused() const override {
        return GetStatusCode() == kUnauthorized || GetStatusCode() == kProxyUnauthorized;
    }

    std::string GetHeader(const char* name) const override {
        curl_header* header = nullptr;
        // Index 0 takes the first header of that name and request -1 the last response, so after
        // redirects the final server's headers are read. CURLH_HEADER leaves out trailers and the
        // headers of a proxy's CONNECT answer.
        return curl_easy_header(mHandle.get(), name, 0, CURLH_HEADER, -1, &header) == CURLHE_OK ? header->value : "";
    }

    // Only records the error; the exchange ends when the next callback sees mStopped. An `error`
    // that holds none still cancels, as kUserCanceled.
    void Cancel(const Error& error) override { mStopped.KeepFirst(error ? error : Error::kUserCanceled); }

private:
    /// A setting that does not take must not leave the request to run without it.
    template <class Value>
    void Set(CURLoption option, Value value) {
        if (const CURLcode result = curl_easy_setopt(mHandle.get(), option, value)) {
            Cancel(ErrorString(Error::kCommandInvalid, unistring(curl_easy_strerror(result))));
        }
    }
    // curl_easy_setopt is variadic and reads a long for these options; a bool would arrive as an
    // int.
    void SetFlag(CURLoption option, bool on) { Set(option, long{on}); }
    // Empty text leaves the option as it was, be that libcurl's default or an earlier value.
    // libcurl copies these strings, so the argument may be a temporary.
    void SetText(CURLoption option, const std::string& text) {
        if (!text.empty()) Set(option, text.c_str());
    }

    Error SetURLAndData() {
        const TFURLParser pieces(mRequest.GetURL());
        std::string url = mRequest.GetURL().ToUTF8();
        // The URL is passed on as a C string, so a null character would silently cut it and send
        // the request to a different address.
        if (url.find('\0') != std::string::npos) return Error::kURLInvalid;
        url = url.substr(0, url.find('#'));

        constexpr std::u16string_view kPostSuffix = u"post";
        const bool postsQuery = pieces.GetScheme().ends_with(kPostSuffix);
        if (postsQuery) {
            url.erase(pieces.GetScheme().size() - kPostSuffix.size(), kPostSuffix.size());
            url = url.substr(0, url.find('?'));
            mBody = pieces.GetQuery().ToUTF8();
        }
        if (Error error = JoinData(mOptions, mBody)) return error;

        // An address that ends in a slash names a directory, so the upload's own name completes
        // it. It is encoded, so that a '?' or '/' in the name stays part of the name.
        if (!mOptions.uploadFile.empty() && url.ends_with('/')) url += TFURLParser::PercentEncode(mOptions.uploadName);
        if (mOptions.dataInQuery && !mBody.empty()) {
            url += (url.find('?') == std::string::npos ? '?' : '&') + mBody;
        } else if (postsQuery || !mOptions.data.empty()) {
            // The explicit size lets the body hold null bytes and lets an empty body still be
            // posted. libcurl keeps the pointer to mBody and makes no copy, so mBody must not
            // change from here on.
            Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(mBody.size()));
            Set(CURLOPT_POSTFIELDS, mBody.data());
        }
        SetText(CURLOPT_URL, url);
        return {};
    }

    Error SetForm() {
        if (mOptions.form.empty()) return {};
        mForm.reset(curl_mime_init(mHandle.get()));
        for (const URLOptions::FormField& field : mOptions.form) {
            curl_mimepart* part = curl_mime_addpart(mForm.get());
            curl_mime_name(part, field.name.c_str());
            if (field.file.empty()) {
                // curl_mime_data copies the text, and its length allows for null bytes.
                curl_mime_data(part, field.text.data(), field.text.size());
            } else if (!FormFile::Attach(part, field.file)) {
                return Missing(field.file);
            }
            // A null name sends the part without a file name, even if its content comes from a
            // file.
            curl_mime_filename(part, field.fileName ? field.fileName->c_str() : nullptr);
            if (!field.contentType.empty()) curl_mime_type(part, field.contentType.c_str());
        }
        Set(CURLOPT_MIMEPOST, mForm.get());
        return {};
    }

    Error SetFiles() {
        if (!mOptions.uploadFile.empty()) {
            mUpload = File(UniversalPath::FromPosixPath(mOptions.uploadFile));
            int64_t size = 0;
            if (mUpload.Open(File::Permission::kSharedRead) || mUpload.PlatformGetEOF(size)) {
                return Missing(mOptions.uploadFile);
            }
            SetFlag(CURLOPT_UPLOAD, true);
            Set(CURLOPT_INFILESIZE_LARGE, curl_off_t{size});
        }
        // Each call adds another file to those that libcurl reads cookies from. The jar is written
        // only when the handle is cleaned up, which is after Run has returned.
        for (const std::string& path : mOptions.cookieFiles) SetText(CURLOPT_COOKIEFILE, path);
        SetText(CURLOPT_COOKIEJAR, mOptions.cookieJar);
        if (Error error = OpenOutput(mOptions.outputFile, mOutput)) return error;
        return OpenOutput(mOptions.headerFile, mHeaderOutput);
    }

    // The list is released first because curl_slist_append returns the same head once the list has
    // one; resetting to it while still owning it would free the list in use.
    void AddHeader(const std::string& header) { mHeaders.reset(curl_slist_append(mHeaders.release(), header.c_str())); }

    void SetHeaders() {
        for (const std::string& header : mOptions.headers) AddHeader(header);
        for (const std::string name : {"Content-Type:", "Accept:"}) {
            const auto hasName = [&](const std::string& header) {
                return curl_strnequal(header.c_str(), name.c_str(), name.size());
            };
            // A default is added only when the options name no such header, in any case of
            // letters. Even a bare "Accept:", which tells libcurl to leave that header out, counts
            // as named.
            if (mOptions.dataIsJSON && std::ranges::none_of(mOptions.headers, hasName))
                AddHeader(name + " application/json");
        }
        Set(CURLOPT_HTTPHEADER, mHeaders.get());
        SetText(CURLOPT_CUSTOMREQUEST, mOptions.method);
        // The method's text alone would change only the word sent, and libcurl would still wait
        // for a body that an answer to HEAD does not have.
        if (mOptions.headOnly || mOptions.method == "HEAD") SetFlag(CURLOPT_NOBODY, true);
        SetText(CURLOPT_USERAGENT, "Tessaform/" + ApplicationInfo::GetVersionString().ToUTF8());
        // A user agent from the options replaces the default just set; an empty one leaves it.
        SetText(CURLOPT_USERAGENT, mOptions.userAgent);
        SetText(CURLOPT_REFERER, mOptions.referer);
        SetText(CURLOPT_RANGE, mOptions.range);
        SetText(CURLOPT_COOKIE, mOptions.cookies);
        if (mOptions.compressed) {
            // The answer is inflated here, but where its headers come with it in the same bytes.
            mInflates = !mOptions.includeHeaders && !mOptions.headOnly;
            // The encodings offered must be the ones that AnswerInflation::Begin knows. An empty
            // string instead offers everything libcurl can decode and leaves the decoding to it.
            // When inflation is done here, libcurl's decoding is switched off, or the bytes would
            // arrive already inflated.
            Set(CURLOPT_ACCEPT_ENCODING, mInflates ? "gzip, deflate" : "");
            if (mInflates) SetFlag(CURLOPT_HTTP_CONTENT_DECODING, false);
        }
        SetFlag(CURLOPT_HEADER, mOptions.includeHeaders || mOptions.headOnly);
        SetFlag(CURLOPT_FAILONERROR, mOptions.failOnErrorStatus);
    }

    /// An answer for a file is bound only by the options; one that the delegate holds also by the delegate.
    void SetByteLimit() {
        if (mOptions.maxFileSize > 0) mByteLimit = static_cast<uint64_t>(mOptions.maxFileSize);
        // With 1000 from the options and 256 from the delegate the bound is 256, but it stays 1000
        // when the answer goes to a file.
        if (!mOutput.IsOpen()) mByteLimit = std::min(mByteLimit, mDelegate.GetMaxBytes());
        // The library refuses at once an answer whose declared length is too large.
        constexpr auto kLargest = static_cast<uint64_t>(std::numeric_limits<curl_off_t>::max());
        // A bound that curl_off_t cannot hold is not passed on. Zero means no limit to libcurl,
        // but Deliver still refuses the first byte then.
        if (mByteLimit < kLargest) Set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(mByteLimit));
    }

    void SetRoute() {
        Set(CURLOPT_PROTOCOLS_STR, "http,https,ftp,ftps,file");
        // A server must not be able to point the request at a file of this machine.
        Set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp,ftps");
        SetFlag(CURLOPT_FOLLOWLOCATION, mOptions.followRedirects);
        SetFlag(CURLOPT_UNRESTRICTED_AUTH, mOptions.trustRedirects);
        Set(CURLOPT_MAXREDIRS, mOptions.maxRedirects);

        if (mOptions.proxy) {
            Set(CURLOPT_PROXY, mOptions.proxy->c_str());
            // The empty list makes the chosen proxy serve every host, whatever the environment's
            // no_proxy says. The options' own list must be set after it, or it would be lost.
            Set(CURLOPT_NOPROXY, "");
        }
        if (mOptions.noProxy) Set(CURLOPT_NOPROXY, mOptions.noProxy->c_str());
        SetText(CURLOPT_PROXYUSERPWD, mOptions.proxyUser);
        SetFlag(CURLOPT_HTTPPROXYTUNNEL, mOptions.proxyTunnel);

        // The request's timeout is in seconds: 30 gives 30000 ms for connecting and 30 s of
        // silence. Zero or less leaves libcurl's default for connecting and switches the silence
        // rule off.
        const long silence = std::max(mRequest.GetTimeout(), 0);
        // Without this libcurl may use SIGALRM to time out name lookups, and signals are shared by
        // all threads of the process.
        SetFlag(CURLOPT_NOSIGNAL, true);
        Set(CURLOPT_CONNECTTIMEOUT_MS,
            mOptions.connectMilliseconds > 0 ? mOptions.connectMilliseconds : silence * 1000);
        Set(CURLOPT_TIMEOUT_MS, mOptions.maxMilliseconds);
        // The silence rule fails an exchange that stays below one byte a second for that long. A
        // limit on the total time replaces it, unless the options ask for both.
        if (mOptions.maxMilliseconds == 0 || mOptions.silenceRuleWithMaxTime) {
            Set(CURLOPT_LOW_SPEED_LIMIT, 1L);
            Set(CURLOPT_LOW_SPEED_TIME, silence);
        }
    }

    void SetSecurity(bool verify) {
        SetText(CURLOPT_USERPWD, mOptions.user);
        SetText(CURLOPT_XOAUTH2_BEARER, mOptions.bearerToken);
        Set(CURLOPT_HTTPAUTH, AuthenticationMask(mOptions));
        SetText(CURLOPT_SSLCERT, mOptions.clientCertificateFile);
        SetText(CURLOPT_SSLKEY, mOptions.clientKeyFile);
        SetText(CURLOPT_KEYPASSWD, mOptions.clientKeyPassword);

        const std::string roots = TFCertificateStore::GetRootCAFile().GetPosixPath();
        SetText(CURLOPT_CAINFO, mOptions.authorityFile.empty() ? roots : mOptions.authorityFile);
        // Clears any certificate directory built into libcurl, so that only the file set above
        // decides which authorities count.
        Set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
        SetText(CURLOPT_PROXY_CAINFO, roots);
        // Makes libcurl keep the server's chain, from which PresentedCertificate reads.
        SetFlag(CURLOPT_CERTINFO, true);
        for (CURLoption check : {CURLOPT_SSL_VERIFYPEER, CURLOPT_PROXY_SSL_VERIFYPEER}) SetFlag(check, verify);
        // Level 2 demands that the certificate name the host; this option is a level and not a
        // flag, hence no SetFlag.
        for (CURLoption check : {CURLOPT_SSL_VERIFYHOST, CURLOPT_PROXY_SSL_VERIFYHOST}) Set(check, verify ? 2L : 0L);
    }

    /// Adapts a member to libcurl's callbacks for bytes, through which no exception may pass.
    template <size_t (Transfer::*member)(char*, size_t)>
    static size_t OnBytes(char* bytes, size_t size, size_t count, void* self) {
        auto& transfer = *static_cast<Transfer*>(self);
        size_t done = 0;
        try {
            done = (transfer.*member)(bytes, size * count);
        } catch (const std::bad_alloc&) {
            transfer.Cancel(Error::kOutOfMemory);
        }
        // For the read callback this value means abort. For the body and header callbacks any
        // count other than the one offered does, so one value serves all three.
        return transfer.mStopped ? CURL_READFUNC_ABORT : done;
    }

    size_t Receive(char* bytes, size_t length) {
        // The first body bytes come after the headers, so this is the earliest point at which the
        // encoding is known. An answer without a body never gets here; its inflation stays off and
        // so counts as ended.
        if (mInflates && !std::exchange(mEncodingKnown, true)) {
            if (Error error = mInflation.Begin(GetHeader("Content-Encoding"))) Cancel(error);
        }
        if (mStopped) return 0;
        if (!mInflation.IsOn()) {
            Deliver(bytes, length);
        } else if (Error error = mInflation.Inflate(
                       bytes, length, [this](const char* piece, size_t size) { return Deliver(piece, size); })) {
            Cancel(error);
        }
        return length;
    }

    /// The bytes as the answer holds them, once inflated; whether the exchange goes on.
    bool Deliver(const char* bytes, size_t length) {
        mReceived += length;
        // With a bound of 100 and 90 bytes received, a piece of 20 is refused whole: none of it
        // reaches the file or the delegate.
        if (mReceived > mByteLimit) {
            Cancel(AnswerTooLarge(mByteLimit));
            return false;
        }
        if (mOutput.IsOpen()) {
            mStopped.KeepFirst(mOutput.BufferedWrite(bytes, length));
        } else {
            mDelegate.ConnectionDidReceiveData(this, bytes, length);
        }
        // Tested after the delegate's call, because the delegate may have cancelled from within
        // it.
        return !mStopped;
    }

    size_t ReceiveHeader(char* bytes, size_t length) {
        if (mHeaderOutput.IsOpen()) mStopped.KeepFirst(mHeaderOutput.BufferedWrite(bytes, length));
        return length;
    }

    size_t Supply(char* bytes, size_t length) {
        if (!mUpload.IsOpen()) return 0;
        // The end of the file is not a failure here; libcurl learns that the body is over from a
        // count of 0.
        if (Error error = mUpload.Read(bytes, length); error != Error::kEndOfFile) mStopped.KeepFirst(error);
        return length;
    }

    // Used when the upload must be sent again, as after a redirect or a request for credentials.
    // The origin is ignored because libcurl passes only SEEK_SET.
    static int OnRewind(void* self, curl_off_t offset, int) {
        return static_cast<Transfer*>(self)->mUpload.PlatformSetSeek(offset) ? CURL_SEEKFUNC_FAIL : CURL_SEEKFUNC_OK;
    }

    static int OnProgress(void* self, curl_off_t, curl_off_t received, curl_off_t toSend, curl_off_t sent) {
        auto& transfer = *static_cast<Transfer*>(self);
        // An upload whose size is known and whose bytes have all gone out counts as sent. A
        // request without a body has `toSend` at 0 and so stops at once.
        if (!transfer.mTask.Continue(received) && transfer.StopsNow(toSend > 0 && sent >= toSend)) {
            transfer.Cancel(Error::kUserCanceled);
        }
        return transfer.mStopped ? 1 : 0;
    }

    /// Whether a stop that has come ends the exchange now.
    bool StopsNow(bool bodySent) {
        if (!bodySent || mOptions.answerAfterStopMilliseconds <= 0) return true;
        const auto now = std::chrono::steady_clock::now();
        // The wait runs from the first refusal, not from each one. With 2000 ms allowed and a stop
        // seen at 10 s, an answer may still arrive until 12 s; libcurl asks about once a second
        // when idle, so the end can come slightly later.
        if (!mStoppedAt) mStoppedAt = now;
        return now - *mStoppedAt >= std::chrono::milliseconds(mOptions.answerAfterStopMilliseconds);
    }

    /// The connection's socket closes on exec, so that no program that the host starts holds it.
    static curl_socket_t OnOpenSocket(void*, curlsocktype, curl_sockaddr* address) {
        // A failed call returns -1, which is also libcurl's CURL_SOCKET_BAD, so it needs no
        // translation.
        return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    }

    void SetCallbacks() {
        Set(CURLOPT_OPENSOCKETFUNCTION, &OnOpenSocket);
        Set(CURLOPT_WRITEFUNCTION, &OnBytes<&Transfer::Receive>);
        Set(CURLOPT_HEADERFUNCTION, &OnBytes<&Transfer::ReceiveHeader>);
        Set(CURLOPT_READFUNCTION, &OnBytes<&Transfer::Supply>);
        Set(CURLOPT_SEEKFUNCTION, &OnRewind);
        Set(CURLOPT_XFERINFOFUNCTION, &OnProgress);
        for (CURLoption context :
             {CURLOPT_WRITEDATA, CURLOPT_HEADERDATA, CURLOPT_READDATA, CURLOPT_SEEKDATA, CURLOPT_XFERINFODATA}) {
            // The callbacks cast this pointer straight back to Transfer, so it must be passed as
            // exactly that type.
            Set(context, this);
        }
        // libcurl calls OnProgress only with its progress meter on; without this a stop by the
        // task would go unnoticed.
        SetFlag(CURLOPT_NOPROGRESS, false);
        Set(CURLOPT_ERRORBUFFER, mReason);
    }

    Certificate PresentedCertificate() const {
        constexpr std::string_view kLabel = "Cert:";
        curl_certinfo* chain = nullptr;
        curl_easy_getinfo(mHandle.get(), CURLINFO_CERTINFO, &chain);
        if (!chain || chain->num_of_certs == 0) return {};
        // Entry 0 of the chain is the server's own certificate. Its items read "name:value", and
        // the one labelled "Cert:" holds the PEM text.
        for (const curl_slist* item = chain->certinfo[0]; item; item = item->next) {
            const std::string_view text = item->data;
            if (text.starts_with(kLabel)) return Certificate::FromPEM(text.substr(kLabel.size()));
        }
        return {};
    }

    Error Outcome(CURLcode result) const {
        // Checked ahead of the result, because an exchange that ends in a 401 or 407 is a success
        // to libcurl.
        if (WereCredentialsRefused()) {
            return ErrorString(Error::kURLAuthenticationFailed, u"HTTP " + unistring::NumToString(GetStatusCode()));
        }
        if (result == CURLE_OK) return {};
        if (result == CURLE_FILESIZE_EXCEEDED) return AnswerTooLarge(mByteLimit);

        // The library's own text for a bad address may quote it, with any password in it.
        const bool aboutAddress = result == CURLE_URL_MALFORMAT || result == CURLE_COULDNT_RESOLVE_PROXY;
        const unistring reason(mReason[0] && !aboutAddress ? mReason : curl_easy_strerror(result));
        if (result == CURLE_PEER_FAILED_VERIFICATION) {
            const Certificate& certificate = SSLThreadStorage::Get().certificate;
            return ErrorCertificate(ClassifyRefusedCertificate(certificate), certificate, reason);
        }
        // CURLE_HTTP_RETURNED_ERROR is not in the table, so a 404 under failOnErrorStatus ends as
        // kConnectionFailed.
        const auto* known = std::ranges::find(kFailures, result, &std::pair<CURLcode, Error::Code>::first);
        return ErrorString(known == std::end(kFailures) ? Error::kConnectionFailed : known->second, reason);
    }

    const TFURLRequest& mRequest;
    const URLOptions& mOptions;
    ITFURLConnectionDelegate& mDelegate;
    Task mTask;
    Error mStopped;  ///< A failure on our side, which outranks libcurl's result.
    uint64_t mByteLimit = std::numeric_limits<uint64_t>::max();
    uint64_t mReceived = 0;
    bool mInflates = false;
    bool mEncodingKnown = false;
    AnswerInflation mInflation;
    std::optional<std::chrono::steady_clock::time_point> mStoppedAt;
    std::string mBody;
    File mUpload;
    File mOutput;
    File mHeaderOutput;
    char mReason[CURL_ERROR_SIZE] = {};
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> mHeaders{nullptr, curl_slist_free_all};
    std::unique_ptr<curl_mime, decltype(&curl_mime_free)> mForm{nullptr, curl_mime_free};
    /// Last, because it uses all of the above until it goes.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> mHandle{NewHandle(), curl_easy_cleanup};
};

}  // namespace

Error TFURLConnection::CheckAnswerStatus(long status, const unistring& url) {
    constexpr long kSuccessClass = 2;
    constexpr std::u16string_view kHTTPSchemes[] = {u"http", u"https", u"httppost", u"httpspost"};
    const TFURLParser pieces(url);
    const bool hasStatuses = std::ranges::find(kHTTPSchemes, pieces.GetScheme().view()) != std::end(kHTTPSchemes);
    // Integer division leaves the class: 204 gives 2 and passes, 301 gives 3 and does not.
    if (!hasStatuses || status / 100 == kSuccessClass) return {};
    // The login that a URL may hold stays out of the text.
    unistring named = pieces.GetScheme() + u"://" + pieces.GetHostAddress() + pieces.GetPath();
    if (!pieces.GetQuery().empty()) named += u'?' + pieces.GetQuery();
    return ErrorString(Error::kFileNotFound,
                       FormatLocalized(StringId::kURLAnswerNotSuccess, {named, unistring::NumToString(status)}));
}

Error TFURLConnection::SendSynchronousRequest(const TFURLRequest& request, ITFURLConnectionDelegate& delegate,
                                              bool verifyCertificates) {
    if (request.GetOptionsError()) return request.GetOptionsError();
    if (!request.InsertFromURLSupportedProtocol()) return Error::kProtocolUnsupported;
    // The Transfer lives only for this statement. By the time the caller has the result, its
    // handle is cleaned up, the cookie jar written and the form's files closed.
    return Transfer(request, delegate).Run(verifyCertificates);
}

}  // namespace Zelto
