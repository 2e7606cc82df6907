/*
 * Reads a cURL-style text into URLOptions by way of one table. Parser splits the text into words,
 * looks each option up in kOptions by letter or long name, and visits the entry's action with
 * Apply, which writes the value through a member pointer or calls an operation of Argument. Values
 * are stored before they are checked, and options read ahead of a fault stay set, so after an
 * error the options are not fit for use. Parsing adds to what the options held before, and the
 * final check for clashing bodies covers that too.
 */
#include "datacore/net/URLOptions.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <variant>

#include "basekit/core/ErrorString.h"
#include "strings/network.h"

namespace Zelto {
namespace {

using Treatment = URLOptions::Data::Treatment;
using Authentication = URLOptions::Authentication;
constexpr size_t npos = std::string::npos;

/// False for a quotation that is not closed.
bool SplitWords(std::string_view text, std::vector<std::string>& words) {
    // The open quotation's character, or 0 outside one. Words begin at their first character or
    // quotation mark, so "" yields an empty word and a"b c"d yields the one word ab cd.
    char quote = 0;
    bool inWord = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        // A backslash before a line break acts as white space outside quotation marks, and the
        // break itself is then skipped as white space. Inside them both stay in the word.
        const bool continuesLine = c == '\\' && (next == '\r' || next == '\n');
        if (!quote && (c == ' ' || (c >= '\t' && c <= '\r') || continuesLine)) {
            inWord = false;
            continue;
        }
        if (!std::exchange(inWord, true)) words.emplace_back();
        // Comes before the test for quotation marks, or the escaped one would open or close a
        // quotation.
        if (c == '\\' && quote != '\'' && next == '"') {
            words.back() += text[++i];
        } else if (quote ? c == quote : c == '"' || c == '\'') {
            quote = quote ? 0 : c;
        } else {
            words.back() += c;
        }
    }
    return !quote;
}

/// A line break in anything that becomes part of a header would start another header.
bool IsOneLine(std::string_view value) { return value.find_first_of(std::string_view("\r\n\0", 3)) == npos; }

/// One option's value and where it goes. Each operation answers whether the value is acceptable.
struct Argument {
    // The members are references, so the const operations below still change the options. An
    // Argument must not outlive the value it was made with.
    URLOptions& options;
    const URLOptions::FileMapper& mapFile;
    const std::string& value;

    std::string InputPath(const std::string& name, std::string* displayName = nullptr) const {
        // Without a slash, rfind gives npos, and npos + 1 wraps to 0, which takes the whole name.
        // The mapper runs afterwards and may replace this default.
        if (displayName) *displayName = name.substr(name.rfind('/') + 1);
        return mapFile(false, name, displayName);
    }

    bool AddData(Treatment fromFile) const {
        if (!value.starts_with('@')) return AddRawData();
        options.data.push_back({.file = InputPath(value.substr(1)), .treatment = fromFile});
        // A lone "@" names no file.
        return value.size() > 1;
    }

    bool AddRawData() const {
        options.data.push_back({.text = value});
        return true;
    }

    /// "content", "=content", "name=content", "@file" or "name@file"
    bool AddEncodedData() const {
        // An equals sign wins over "@" wherever it stands: "a@b=c" is the text "c" with the prefix
        // "a@b=". With neither sign, mark + 1 wraps to 0 and the whole value is text. The prefix
        // stays apart from the text, for kURLEncode concerns the content and not the name.
        const size_t mark = value.find('=') != npos ? value.find('=') : value.find('@');
        URLOptions::Data piece{.text = value.substr(mark + 1), .treatment = Treatment::kURLEncode};
        if (mark != npos && mark > 0) piece.prefix = value.substr(0, mark) + '=';
        if (mark != npos && value[mark] == '@') piece.file = InputPath(std::exchange(piece.text, {}));
        options.data.push_back(std::move(piece));
        return true;
    }

    bool AddLiteralFormField() const {
        const size_t mark = value.find('=');
        options.form.push_back({.name = value.substr(0, mark), .text = value.substr(mark + 1)});
        // The text may span lines, but the name may not. Without an equals sign the field is
        // refused, though it has been added.
        return mark != npos && IsOneLine(options.form.back().name);
    }

    /// "name=text", "name=@upload" or "name=<file", then perhaps ";type=..." and ";filename=..."
    bool AddFormField() const {
        // Starts from the literal field and takes the settings off its end.
        // "f=@a.png;type=image/png;filename=b.png" first loses the file name, then the type, which
        // leaves "@a.png" to be read as a file.
        if (!AddLiteralFormField()) return false;
        URLOptions::FormField& field = options.form.back();
        std::optional<std::string> fileName;
        for (;;) {
            const size_t type = field.text.rfind(";type="), name = field.text.rfind(";filename=");
            // Finds the later of the two settings. Adding 1 turns npos into 0, so a setting that
            // is absent loses to one that is present, and when both are absent the result wraps
            // back to npos.
            const size_t last = std::max(type + 1, name + 1) - 1;
            if (last == npos) break;
            const std::string setting = field.text.substr(field.text.find('=', last) + 1);
            if (!IsOneLine(setting)) return false;
            (last == type ? field.contentType : fileName.emplace()) = setting;
            // The setting is cut off with its marker, so the next round sees a shorter text and
            // the loop ends.
            field.text.erase(last);
        }
        if (field.text.starts_with('@') || field.text.starts_with('<')) {
            const std::string source = std::exchange(field.text, {});
            // The mere presence of fileName marks an upload. It is therefore created for "@"
            // alone, while "<" leaves it unset and the file just supplies the field's content.
            field.file = InputPath(source.substr(1), source[0] == '@' ? &field.fileName.emplace() : nullptr);
        }
        // Comes last, so that an explicit ";filename=" replaces the name derived from the path.
        if (fileName) field.fileName = fileName;
        return true;
    }

    bool AddHeader() const {
        options.headers.push_back(value);
        return IsOneLine(value);
    }

    bool AddCookies() const {
        // A value without an equals sign is the name of a cookie file. Others are joined: "a=1"
        // and then "b=2" give "a=1; b=2".
        if (value.find('=') == npos) {
            options.cookieFiles.push_back(InputPath(value));
        } else {
            options.cookies += (options.cookies.empty() ? "" : "; ") + value;
        }
        return IsOneLine(value);
    }

    bool SetMethod() const {
        options.method = value;
        // Spaces and control characters would break up the request line. An empty value passes and
        // leaves the method as not given.
        return std::ranges::all_of(value, [](char c) { return c > ' '; });
    }

    bool SetUpload() const {
        options.uploadFile = InputPath(value, &options.uploadName);
        return !value.empty();
    }

    /// Bytes, or with the suffix "k", "m" or "g" (in either case) kibibytes, mebibytes or gibibytes.
    bool SetSize(int64_t& target) const {
        static constexpr std::pair<char, int> kUnits[] = {{'k', 10}, {'m', 20}, {'g', 30}};
        std::string_view digits = value;
        int shift = 0;
        for (const auto& [unit, bits] : kUnits) {
            // Setting bit 0x20 turns an ASCII capital into its small letter, so "2K" and "2k" both
            // give 2 << 10 = 2048.
            if (!digits.empty() && (digits.back() | 0x20) == unit) {
                digits.remove_suffix(1);
                shift = bits;
            }
        }
        int64_t number = 0;
        const auto [end, problem] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        // from_chars may stop early, so its end must be the end of the digits. The limit is
        // shifted down instead of the number up, because the shift itself could overflow: with "g"
        // the largest number is 8589934591.
        if (digits.empty() || problem != std::errc() || end != digits.data() + digits.size() || number < 0 ||
            number > (std::numeric_limits<int64_t>::max() >> shift)) {
            return false;
        }
        target = number << shift;
        return true;
    }

    bool SetNumber(long& target, double scale) const {
        const std::optional<double> number = unistring(value).ToDouble();
        if (!number || *number < 0 || *number * scale > INT_MAX) return false;
        // Rounding up keeps a tiny limit from becoming 0, which is the value of a limit not given:
        // 0.0001 seconds become 1 millisecond. The bound by INT_MAX makes the result fit a long of
        // 32 bits too.
        target = std::lround(std::ceil(*number * scale));
        return true;
    }
};

using Flag = bool URLOptions::*;
using Switch = void (*)(URLOptions&);
using Line = std::string URLOptions::*;
using OptionalLine = std::optional<std::string> URLOptions::*;
// This and OutputFile wrap the same member pointer as Line, so that the variant and Apply's
// overloads can tell a plain value from a path to read or to write.
struct InputFile {
    Line path;
};
struct OutputFile {
    Line path;
};
using Reader = bool (*)(const Argument&);

// One row of the table. A letter of 0 means that the option has just its long name; the kind of
// action decides whether a value is read.
struct Option {
    char letter;
    std::string_view name;
    std::variant<Flag, Switch, Line, OptionalLine, InputFile, OutputFile, Reader> action;

    bool TakesValue() const { return !std::holds_alternative<Flag>(action) && !std::holds_alternative<Switch>(action); }
};

// The kind is a template argument because a Switch is a plain function pointer and cannot carry
// data. When several are given, the last one wins.
template <Authentication kind>
void Choose(URLOptions& options) {
    options.authentication = kind;
}

/// For the options that only concern a terminal.
void Ignore(URLOptions&) {}

// Letters are case-sensitive and must be unique, as must names, since the lookup takes the first
// match. The unary plus makes a lambda the function pointer that Switch or Reader holds.
constexpr Option kOptions[] = {
    {'X', "request", +[](const Argument& a) { return a.SetMethod(); }},
    {'H', "header", +[](const Argument& a) { return a.AddHeader(); }},
    {'A', "user-agent", &URLOptions::userAgent},
    {'e', "referer", &URLOptions::referer},
    {'r', "range", &URLOptions::range},
    {'I', "head", &URLOptions::headOnly},
    {0, "compressed", &URLOptions::compressed},

    {'d', "data", +[](const Argument& a) { return a.AddData(Treatment::kDropLineBreaks); }},
    {0, "data-ascii", +[](const Argument& a) { return a.AddData(Treatment::kDropLineBreaks); }},
    {0, "data-binary", +[](const Argument& a) { return a.AddData(Treatment::kAsIs); }},
    {0, "data-raw", +[](const Argument& a) { return a.AddRawData(); }},
    {0, "data-urlencode", +[](const Argument& a) { return a.AddEncodedData(); }},
    {0, "json", +[](const Argument& a) { return a.options.dataIsJSON = a.AddData(Treatment::kAsIs); }},
    {'G', "get", &URLOptions::dataInQuery},
    {'F', "form", +[](const Argument& a) { return a.AddFormField(); }},
    {0, "form-string", +[](const Argument& a) { return a.AddLiteralFormField(); }},
    {'T', "upload-file", +[](const Argument& a) { return a.SetUpload(); }},

    {'o', "output", OutputFile{&URLOptions::outputFile}},
    {'D', "dump-header", OutputFile{&URLOptions::headerFile}},
    {'i', "include", &URLOptions::includeHeaders},
    {'f', "fail", &URLOptions::failOnErrorStatus},
    {0, "TF-return-container-variable", &URLOptions::returnContainer},
    {0, "TF-file-name", &URLOptions::downloadName},
    {'s', "silent", Ignore},
    {'S', "show-error", Ignore},

    {'u', "user", &URLOptions::user},
    {0, "oauth2-bearer", &URLOptions::bearerToken},
    {0, "basic", Choose<Authentication::kBasic>},
    {0, "digest", Choose<Authentication::kDigest>},
    {0, "ntlm", Choose<Authentication::kNTLM>},
    {0, "anyauth", Choose<Authentication::kAny>},
    {0, "cacert", InputFile{&URLOptions::authorityFile}},
    {'E', "cert", InputFile{&URLOptions::clientCertificateFile}},
    {0, "key", InputFile{&URLOptions::clientKeyFile}},
    {0, "pass", &URLOptions::clientKeyPassword},

    {'b', "cookie", +[](const Argument& a) { return a.AddCookies(); }},
    {'c', "cookie-jar", OutputFile{&URLOptions::cookieJar}},

    {'L', "location", &URLOptions::followRedirects},
    {0, "location-trusted", +[](URLOptions& o) { o.followRedirects = o.trustRedirects = true; }},
    {0, "max-redirs", +[](const Argument& a) { return a.SetNumber(a.options.maxRedirects, 1); }},

    {'x', "proxy", &URLOptions::proxy},
    {0, "noproxy", &URLOptions::noProxy},
    {'U', "proxy-user", &URLOptions::proxyUser},
    {'p', "proxytunnel", &URLOptions::proxyTunnel},

    {'m', "max-time", +[](const Argument& a) { return a.SetNumber(a.options.maxMilliseconds, 1000); }},
    {0, "max-filesize", +[](const Argument& a) { return a.SetSize(a.options.maxFileSize); }},
    {0, "connect-timeout", +[](const Argument& a) { return a.SetNumber(a.options.connectMilliseconds, 1000); }},

    {'V', "version", &URLOptions::showVersion},
};

// One overload for each alternative of Option::action. Giving a plain option again replaces its
// value, whereas headers, data, form fields and cookies accumulate.
struct Apply : Argument {
    bool operator()(Flag flag) const { return options.*flag = true; }
    bool operator()(Switch set) const { return set(options), true; }
    bool operator()(Line line) const { return IsOneLine(options.*line = value); }
    // The optional is filled even by an empty value, so --proxy "" differs from no --proxy at all.
    bool operator()(OptionalLine line) const { return IsOneLine((options.*line).emplace(value)); }
    bool operator()(InputFile file) const { return IsOneLine(options.*file.path = InputPath(value)); }
    // The check applies to the mapped path, which is what gets stored.
    bool operator()(OutputFile file) const { return IsOneLine(options.*file.path = mapFile(true, value, nullptr)); }
    bool operator()(Reader read) const { return read(*this); }
};

// Callers pass the option's name at most, since values can hold passwords.
Error Fault(ResourceId message, std::string_view option = {}) {
    return ErrorString(Error::kCommandInvalid, FormatLocalized(message, {unistring(option)}));
}

// Serves a single run: mWords and mNext are not reset, and the options and the mapper must outlive
// it.
class Parser {
public:
    Parser(URLOptions& options, const URLOptions::FileMapper& mapFile) : mOptions(options), mMapFile(mapFile) {}

    Error Run(std::string_view text) {
        if (!SplitWords(text, mWords)) return Fault(StringId::kURLOptionQuoteOpen);
        while (mNext < mWords.size()) {
            const std::string_view word = mWords[mNext++];
            // A stray word is refused without being quoted in the error, as it may be a misplaced
            // value. This also rules out a URL among the options.
            if (word.size() < 2 || word[0] != '-') return Fault(StringId::kURLOptionExpected);
            if (Error error = word[1] == '-' ? ReadName(word.substr(2)) : ReadLetters(word.substr(1))) return error;
        }
        // A request has one body. "-d a=1 -F b=2" counts two and fails; with -G the data go to the
        // query, and one remains. It is counted at the end because -G may follow the data.
        const int bodies =
            !mOptions.form.empty() + !mOptions.uploadFile.empty() + (!mOptions.data.empty() && !mOptions.dataInQuery);
        return bodies > 1 ? Fault(StringId::kURLOptionBodiesClash) : Error();
    }

private:
    Error ReadName(std::string_view name) {
        const Option* option = std::ranges::find(kOptions, name, &Option::name);
        if (option != std::end(kOptions)) return Read(*option, {});
        // A long option takes its value from the next word, so "--user=a:b" matches no name. The
        // cut at the equals sign keeps "a:b" out of the message.
        return Fault(StringId::kURLOptionUnknown, "--" + std::string(name.substr(0, name.find('='))));
    }

    /// Letters may be joined, and the last may have its value joined to it.
    Error ReadLetters(std::string_view letters) {
        for (size_t i = 0; i < letters.size(); ++i) {
            const Option* option = std::ranges::find(kOptions, letters[i], &Option::letter);
            // A NUL in the text would otherwise match the first option that has no letter.
            if (option == std::end(kOptions) || !letters[i]) {
                return Fault(StringId::kURLOptionUnknown, std::string{'-', letters[i]});
            }
            // The rest of the word is the value: "-XPOST" gives "POST", and "-sSo" leaves nothing,
            // so Read takes the next word for "o".
            if (option->TakesValue()) return Read(*option, std::string(letters.substr(i + 1)));
            if (Error error = Read(*option, {})) return error;
        }
        return {};
    }

    Error Read(const Option& option, std::string value) {
        // An empty value means that none was joined to the letter. The next word is then taken
        // whatever it looks like, even if it is empty or begins with a hyphen.
        const bool takesWord = option.TakesValue() && value.empty();
        const bool missing = takesWord && mNext == mWords.size();
        if (takesWord && !missing) value = mWords[mNext++];
        if (!missing && std::visit(Apply{{mOptions, mMapFile, value}}, option.action)) return {};
        return Fault(StringId::kURLOptionValueInvalid, "--" + std::string(option.name));
    }

    URLOptions& mOptions;
    const URLOptions::FileMapper& mMapFile;
    std::vector<std::string> mWords;
    size_t mNext = 0;
};

}  // namespace

Error URLOptions::Parse(std::string_view text, const FileMapper& mapFile) { return Parser(*this, mapFile).Run(text); }

}  // namespace Zelto
