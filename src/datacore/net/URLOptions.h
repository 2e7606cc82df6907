#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "basekit/core/Error.h"

namespace Zelto {

/// Everything about a request but its URL. Texts are UTF-8 and files are native paths; empty means not given.
struct URLOptions {
    enum class Authentication { kBasic, kDigest, kNTLM, kAny };

    /// One piece of the body; pieces are joined by "&".
    struct Data {
        enum class Treatment { kAsIs, kDropLineBreaks, kURLEncode };

        std::string text;
        std::string file;
        Treatment treatment = Treatment::kAsIs;
        std::string prefix;
    };

    struct FormField {
        std::string name;
        std::string text;
        std::string file;
        std::optional<std::string> fileName;  ///< Present for an upload.
        std::string contentType;
    };

    /// Gives the path for a name that an option reads or writes, and may replace the name shown to the server.
    using FileMapper = std::function<std::string(bool written, const std::string& name, std::string* displayName)>;

    /// Adds the options of a cURL-style text. No shell is involved: words are split at white space, single quotes keep
    /// their content as it is, and elsewhere a backslash escapes a double quote and nothing else.
    /// The error's text names the faulty option and never shows a value.
    Error Parse(std::string_view text, const FileMapper& mapFile);

    std::string method;
    std::vector<std::string> headers;
    std::string userAgent;
    std::string referer;
    std::string range;
    bool headOnly = false;
    bool compressed = false;

    std::vector<Data> data;
    bool dataInQuery = false;
    bool dataIsJSON = false;
    std::vector<FormField> form;
    std::string uploadFile;
    std::string uploadName;

    std::string outputFile;
    std::string headerFile;
    bool includeHeaders = false;
    bool failOnErrorStatus = false;
    bool returnContainer = false;
    std::string downloadName;

    std::string user;  ///< "name:password"
    std::string bearerToken;
    Authentication authentication = Authentication::kBasic;
    std::string authorityFile;
    std::string clientCertificateFile;
    std::string clientKeyFile;
    std::string clientKeyPassword;

    std::string cookies;
    std::vector<std::string> cookieFiles;
    std::string cookieJar;

    bool followRedirects = false;
    bool trustRedirects = false;  ///< Credentials follow a redirect to another host.
    long maxRedirects = 50;

    std::optional<std::string> proxy;
    std::optional<std::string> noProxy;
    std::string proxyUser;
    bool proxyTunnel = false;

    /// "--max-filesize": the most bytes that an answer may bring, as it is decoded, here or in a file; 0 sets no
    /// bound beyond the one of whatever holds the answer.
    int64_t maxFileSize = 0;
    long maxMilliseconds = 0;
    long connectMilliseconds = 0;
    /// The request's rule for a silent server holds beside `maxMilliseconds`, which otherwise replaces it.
    bool silenceRuleWithMaxTime = false;
    /// Once the whole body is sent, a stop of the task waits this long for the answer before it ends the exchange, so
    /// that what the server took is not told as cancelled; 0 ends it at once. A stop before that ends it at once.
    long answerAfterStopMilliseconds = 0;

    bool showVersion = false;
};

}  // namespace Zelto
