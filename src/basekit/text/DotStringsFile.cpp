// The strings file of a manager: reading and writing both of its forms.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "basekit/io/File.h"
#include "basekit/locale/Locale.h"
#include "basekit/text/DotStringsManager.h"
#include "basekit/text/Encoding.h"
#include "basekit/text/Unicode.h"

namespace Zelto {

namespace {

using View = std::u16string_view;
using Texts = std::map<unistring, unistring>;

constexpr std::string_view kUTF8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUTF16LEMark = "\xFF\xFE";
constexpr std::string_view kUTF16BEMark = "\xFE\xFF";

constexpr View kRootTag = u"DotStrings";
constexpr View kEntryTag = u"String";
constexpr View kIdAttribute = u"id";
/// How deep the elements of an XML strings file may nest; the format itself needs two levels.
constexpr size_t kMaxDepth = 64;

/// The encoding that a file's byte-order mark names, UTF-8 without one, and the length of the mark.
std::pair<Unicode::Encoding, size_t> EncodingOf(std::string_view bytes) {
    if (bytes.starts_with(kUTF8Mark)) return {Unicode::Encoding::kUTF8, kUTF8Mark.size()};
    if (bytes.starts_with(kUTF16LEMark)) return {Unicode::Encoding::kUTF16LE, kUTF16LEMark.size()};
    if (bytes.starts_with(kUTF16BEMark)) return {Unicode::Encoding::kUTF16BE, kUTF16BEMark.size()};
    return {Unicode::Encoding::kUTF8, 0};
}

/// Appends the units of the bytes in the encoding, with U+FFFD for each malformed sequence.
void AppendDecoded(std::string_view bytes, Unicode::Encoding encoding, unistring& out) {
    if (encoding == Unicode::Encoding::kUTF8) {
        out.AppendUTF8(bytes);
        return;
    }
    unistring block;
    (void)block.ConvertFromStdString(bytes, encoding);
    out += block;
}

/// How many of the bytes decode as they would within a longer text: all but a sequence that the end may cut off.
size_t WholeSequences(std::string_view bytes, Unicode::Encoding encoding) {
    if (encoding != Unicode::Encoding::kUTF8) {
        // A lead surrogate waits for its trail.
        size_t whole = bytes.size() & ~size_t{1};
        if (whole >= 2) {
            const auto first = static_cast<unsigned char>(bytes[whole - 2]);
            const auto second = static_cast<unsigned char>(bytes[whole - 1]);
            const unsigned unit = encoding == Unicode::Encoding::kUTF16LE ? second << 8 | first : first << 8 | second;
            if (Unicode::IsLeadSurrogate(unit)) whole -= 2;
        }
        return whole;
    }
    // A sequence ends before any byte that is no continuation byte, and no sequence has more than four bytes: the
    // last such byte among the last four may begin one that goes on.
    constexpr size_t kLongestSequence = 4;
    for (size_t back = 1; back <= std::min(kLongestSequence, bytes.size()); ++back) {
        if ((static_cast<unsigned char>(bytes[bytes.size() - back]) & 0xC0) != 0x80) return bytes.size() - back;
    }
    return bytes.size();
}

/// The units of a strings file a block at a time, so that a reading holds no more of the file than it has yet to pass.
class FileUnits {
public:
    explicit FileUnits(const UniversalPath& path) : mFile(path) {}

    Error Open() { return mFile.Open(File::Permission::kSharedRead); }
    /// Appends the units of the next block; false once the file has ended, or failed to read, which GetError tells.
    bool AppendNext(unistring& out) {
        while (!mBytes.empty() || !mEnded) {
            if (!mEnded) ReadBlock();
            if (!mMarkRead) {
                if (mBytes.size() < kUTF8Mark.size() && !mEnded) continue;
                size_t mark = 0;
                std::tie(mEncoding, mark) = EncodingOf(mBytes);
                mBytes.erase(0, mark);
                mMarkRead = true;
            }
            const size_t whole = mEnded ? mBytes.size() : WholeSequences(mBytes, mEncoding);
            if (whole == 0) continue;
            AppendDecoded(std::string_view(mBytes).substr(0, whole), mEncoding, out);
            mBytes.erase(0, whole);
            return true;
        }
        return false;
    }
    const Error& GetError() const { return mError; }

private:
    static constexpr size_t kBlockBytes = 64 * 1024;

    void ReadBlock() {
        const size_t had = mBytes.size();
        size_t count = kBlockBytes;
        mBytes.resize(had + count);
        const Error error = mFile.Read(mBytes.data() + had, count);
        mBytes.resize(had + count);
        if (error == Error::kEndOfFile || (!error && count == 0)) {
            mEnded = true;
        } else if (error) {
            mError = error;
            mBytes.clear();
            mEnded = true;
        }
    }

    File mFile;
    std::string mBytes;  ///< Read and not yet decoded.
    Unicode::Encoding mEncoding = Unicode::Encoding::kUTF8;
    bool mMarkRead = false;
    bool mEnded = false;
    Error mError;
};

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == Unicode::kByteOrderMark; }

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

/// A cursor over the text of a file, shared by both readers. It holds the units from a little before the cursor to as
/// far as it has looked ahead, and takes more from the file as it goes.
class Scanner {
public:
    explicit Scanner(FileUnits& source) : mSource(source) {}

    bool AtEnd() { return !Have(1); }
    /// From the start of the file.
    size_t Position() const { return mPassed + mAt; }
    char16_t Peek() { return Have(1) ? mWindow[mAt] : u'\0'; }
    char16_t Take() { return Have(1) ? mWindow[mAt++] : u'\0'; }
    bool LooksAt(View word) { return Have(word.size()) && Ahead().starts_with(word); }
    bool Skip(View word) {
        if (!LooksAt(word)) return false;
        mAt += word.size();
        return true;
    }
    void SkipBlanks() {
        while (IsBlank(Peek())) ++mAt;
    }
    /// Moves past the next `end`; false when the text ends first.
    bool SkipPast(View end) {
        const size_t found = Find(end);
        if (found == View::npos) return false;
        mAt = found + end.size();
        return true;
    }
    /// The text up to the next `end`, which is passed; nothing when the text ends first. The view lasts until the
    /// scanner is next used.
    std::optional<View> TakeUntil(View end) {
        const size_t found = Find(end);
        if (found == View::npos) return std::nullopt;
        const View taken = mWindow.view().substr(mAt, found - mAt);
        mAt = found + end.size();
        return taken;
    }
    /// How many units lie before the next `unit`, or before the end; looks no further than `most` units ahead.
    size_t DistanceTo(char16_t unit, size_t most) {
        for (size_t searched = 0;;) {
            const size_t found = mWindow.view().find(unit, mAt + searched);
            if (found != View::npos) return std::min(found - mAt, most);
            searched = mWindow.size() - mAt;
            if (searched >= most || !Have(searched + 1)) return std::min(searched, most);
        }
    }

private:
    /// Units already passed that the window keeps before it drops them.
    static constexpr size_t kKeptBehind = 64 * 1024;

    View Ahead() const { return mWindow.view().substr(mAt); }

    /// Whether `count` units lie ahead, taking more from the file for them where it has them.
    bool Have(size_t count) {
        while (mWindow.size() - mAt < count) {
            if (mAt > kKeptBehind) {
                mWindow.erase(0, mAt);
                mPassed += mAt;
                mAt = 0;
            }
            if (!mSource.AppendNext(mWindow)) return false;
        }
        return true;
    }

    /// Where the next `word` starts, in the window; npos when the text ends first.
    size_t Find(View word) {
        for (size_t from = mAt;;) {
            const size_t found = mWindow.view().find(word, from);
            if (found != View::npos) return found;
            // A word that the window's end cuts off starts within its last units.
            const size_t start = from - mAt;
            const size_t searched = mWindow.size() - mAt;
            if (!Have(searched + 1)) return View::npos;
            from = mAt + std::max(start, searched >= word.size() ? searched - word.size() + 1 : 0);
        }
    }

    FileUnits& mSource;
    unistring mWindow;
    size_t mAt = 0;      ///< The cursor, in the window.
    size_t mPassed = 0;  ///< The units that the window has dropped.
};

// The XML form

bool IsNameCharacter(char16_t c) {
    return c == u'_' || c == u':' || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') ||
           (c >= u'A' && c <= u'Z') || c >= 0x80;
}

unistring TakeName(Scanner& scanner) {
    unistring name;
    while (IsNameCharacter(scanner.Peek())) name += scanner.Take();
    return name;
}

/// Appends the character that a reference stands for; false for an unknown or malformed one. The scanner stands
/// after the ampersand.
bool AppendReference(Scanner& scanner, unistring& out) {
    const std::optional<View> body = scanner.TakeUntil(u";");
    if (!body || body->empty() || body->size() > 10) return false;
    static constexpr std::pair<View, char16_t> kNamed[] = {
        {u"lt", u'<'}, {u"gt", u'>'}, {u"amp", u'&'}, {u"quot", u'"'}, {u"apos", u'\''}};
    for (const auto& [name, character] : kNamed) {
        if (*body == name) {
            out += character;
            return true;
        }
    }
    if ((*body)[0] != u'#' || body->size() < 2) return false;
    const bool hex = (*body)[1] == u'x';
    View digits = body->substr(hex ? 2 : 1);
    if (digits.empty()) return false;
    char32_t code = 0;
    for (char16_t c : digits) {
        const int digit = hex ? HexDigit(c) : (c >= u'0' && c <= u'9' ? c - u'0' : -1);
        if (digit < 0) return false;
        code = code * (hex ? 16 : 10) + static_cast<char32_t>(digit);
        if (code > 0x10FFFF) return false;
    }
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return false;
    out.AppendCodePoint(code);
    return true;
}

/// Character data up to the next '<' (or, in an attribute, the closing quote), with references resolved. Past `most`
/// units, what follows is passed over and counted in `passed` alone, so that `out` holds no more than that.
bool TakeCharacterData(Scanner& scanner, char16_t stop, unistring& out, size_t most = SIZE_MAX,
                       size_t* passed = nullptr) {
    // Read unit by unit, a long text would be held in up to twice its room.
    out.reserve(out.size() + scanner.DistanceTo(stop, most));
    while (!scanner.AtEnd() && scanner.Peek() != stop) {
        if (passed && out.size() >= most) {
            for (; !scanner.AtEnd() && scanner.Peek() != stop; scanner.Take()) ++*passed;
            return true;
        }
        const char16_t c = scanner.Take();
        if (c == u'&') {
            if (!AppendReference(scanner, out)) return false;
        } else if (c == u'<') {
            return false;  // only reached inside an attribute value
        } else {
            out += c;
        }
    }
    return true;
}

/// An entry whose id is longer than DotStringsManager::kMaxIdLength: its length, and where its entry starts.
struct IdPastBound {
    size_t length = 0;
    size_t position = 0;
};

struct OpenElement {
    unistring name;
    bool isEntry = false;
    unistring id;
    /// The units of an id past DotStringsManager::kMaxIdLength that `id` does not hold.
    size_t idBeyond = 0;
    unistring text;
};

/// Reads the start tag after its '<'. False when it is malformed.
bool ReadStartTag(Scanner& scanner, OpenElement& element, bool& selfClosing) {
    element.name = TakeName(scanner);
    if (element.name.empty()) return false;
    for (;;) {
        const bool blank = IsBlank(scanner.Peek());
        scanner.SkipBlanks();
        if (scanner.Skip(u"/>")) {
            selfClosing = true;
            return true;
        }
        if (scanner.Skip(u">")) {
            selfClosing = false;
            return true;
        }
        if (!blank) return false;
        const unistring attribute = TakeName(scanner);
        if (attribute.empty()) return false;
        scanner.SkipBlanks();
        if (!scanner.Skip(u"=")) return false;
        scanner.SkipBlanks();
        const char16_t quote = scanner.Take();
        if (quote != u'"' && quote != u'\'') return false;
        unistring value;
        const bool id = attribute == kIdAttribute;
        // An id past its bound is kept no further than that, and only its length is told.
        size_t beyond = 0;
        if (!TakeCharacterData(scanner, quote, value, DotStringsManager::kMaxIdLength, id ? &beyond : nullptr) ||
            scanner.Take() != quote) {
            return false;
        }
        if (id) {
            element.id = std::move(value);
            element.idBeyond = beyond;
        }
    }
}

/// Comments, processing instructions and the declaration. A document type is refused: the format has none, and its
/// entities are the classic way to make a small file expand without bound.
bool SkipMarkup(Scanner& scanner) {
    if (scanner.Skip(u"<!--")) return scanner.SkipPast(u"-->");
    if (scanner.Skip(u"<?")) return scanner.SkipPast(u"?>");
    return false;
}

bool ParseXMLForm(Scanner& scanner, Texts& texts, IdPastBound& past) {
    std::vector<OpenElement> open;
    bool rootSeen = false;
    while (true) {
        if (open.empty()) {
            scanner.SkipBlanks();
            if (scanner.AtEnd()) return rootSeen;
            if (scanner.LooksAt(u"<!--") || scanner.LooksAt(u"<?")) {
                if (!SkipMarkup(scanner)) return false;
                continue;
            }
            if (rootSeen || !scanner.Skip(u"<")) return false;
            OpenElement root;
            bool selfClosing = false;
            if (!ReadStartTag(scanner, root, selfClosing) || root.name != kRootTag) return false;
            rootSeen = true;
            if (!selfClosing) open.push_back(std::move(root));
            continue;
        }
        if (scanner.AtEnd()) return false;
        OpenElement& current = open.back();
        if (scanner.Peek() != u'<') {
            unistring data;
            if (!TakeCharacterData(scanner, u'<', data)) return false;
            if (current.isEntry) current.text += data;
            continue;
        }
        if (scanner.Skip(u"<![CDATA[")) {
            const std::optional<View> data = scanner.TakeUntil(u"]]>");
            if (!data) return false;
            if (current.isEntry) current.text += *data;
            continue;
        }
        if (scanner.LooksAt(u"<!--") || scanner.LooksAt(u"<?")) {
            if (!SkipMarkup(scanner)) return false;
            continue;
        }
        if (scanner.Skip(u"</")) {
            const unistring name = TakeName(scanner);
            scanner.SkipBlanks();
            if (name != current.name || !scanner.Skip(u">")) return false;
            if (current.isEntry && !current.id.empty()) {
                texts.insert_or_assign(std::move(current.id), std::move(current.text));
            }
            open.pop_back();
            continue;
        }
        const size_t start = scanner.Position();
        scanner.Take();
        OpenElement element;
        bool selfClosing = false;
        if (!ReadStartTag(scanner, element, selfClosing)) return false;
        element.isEntry = open.size() == 1 && element.name == kEntryTag;
        if (element.isEntry && element.idBeyond) {
            past = {element.id.size() + element.idBeyond, start};
            return false;
        }
        if (selfClosing) {
            if (element.isEntry && !element.id.empty()) texts.insert_or_assign(std::move(element.id), unistring());
            continue;
        }
        if (open.size() >= kMaxDepth) return false;
        open.push_back(std::move(element));
    }
}

std::string WriteXMLForm(const Texts& texts) {
    unistring out;
    out += u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<";
    out += kRootTag;
    out += u">\n";
    for (const auto& [id, text] : texts) {
        out += u"\t<";
        out += kEntryTag;
        out += u" ";
        out += kIdAttribute;
        out += u"=\"";
        out += unistring::EscapeXML(id);
        out += u"\">";
        out += unistring::EscapeXML(text);
        out += u"</";
        out += kEntryTag;
        out += u">\n";
    }
    out += u"</";
    out += kRootTag;
    out += u">\n";
    return std::string(kUTF8Mark) + out.ToUTF8();
}

// The notation

/// Reads a quoted string after its opening quote, with its escapes resolved. Past `most` units, what follows is only
/// counted in `passed`, where that is given.
bool TakeQuoted(Scanner& scanner, unistring& out, size_t most = SIZE_MAX, size_t* passed = nullptr) {
    const auto put = [&](char16_t unit) {
        if (passed && out.size() >= most) {
            ++*passed;
        } else {
            out += unit;
        }
    };
    for (;;) {
        if (scanner.AtEnd()) return false;
        const char16_t c = scanner.Take();
        if (c == u'"') return true;
        if (c != u'\\') {
            put(c);
            continue;
        }
        const char16_t escaped = scanner.Take();
        switch (escaped) {
            case u'n': put(u'\n'); break;
            case u'r': put(u'\r'); break;
            case u't': put(u'\t'); break;
            case u'"':
            case u'\\':
            case u'\'': put(escaped); break;
            case u'u':
            case u'U': {
                char16_t unit = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = HexDigit(scanner.Take());
                    if (digit < 0) return false;
                    unit = static_cast<char16_t>(unit * 16 + digit);
                }
                put(unit);
                break;
            }
            default: return false;
        }
    }
}

/// Blanks and comments.
bool SkipFill(Scanner& scanner) {
    for (;;) {
        scanner.SkipBlanks();
        if (scanner.Skip(u"/*")) {
            if (!scanner.SkipPast(u"*/")) return false;
        } else if (scanner.Skip(u"//")) {
            if (!scanner.SkipPast(u"\n")) return true;
        } else {
            return true;
        }
    }
}

bool ParseNotationForm(Scanner& scanner, Texts& texts, IdPastBound& past) {
    for (;;) {
        if (!SkipFill(scanner)) return false;
        if (scanner.AtEnd()) return true;
        unistring id;
        unistring value;
        const size_t start = scanner.Position();
        size_t beyond = 0;
        if (!scanner.Skip(u"\"") || !TakeQuoted(scanner, id, DotStringsManager::kMaxIdLength, &beyond)) return false;
        if (beyond) {
            past = {id.size() + beyond, start};
            return false;
        }
        if (!SkipFill(scanner) || !scanner.Skip(u"=") || !SkipFill(scanner)) return false;
        if (!scanner.Skip(u"\"") || !TakeQuoted(scanner, value)) return false;
        if (!SkipFill(scanner) || !scanner.Skip(u";")) return false;
        if (!id.empty()) texts.insert_or_assign(std::move(id), std::move(value));
    }
}

void AppendQuoted(unistring& out, View text) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    out += u'"';
    for (char16_t c : text) {
        switch (c) {
            case u'"': out += u"\\\""; break;
            case u'\\': out += u"\\\\"; break;
            case u'\n': out += u"\\n"; break;
            case u'\r': out += u"\\r"; break;
            case u'\t': out += u"\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    out += u"\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += u'"';
}

}  // namespace

unistring DotStringsManager::FormatNotationLine(View id, View text) {
    unistring line;
    AppendQuoted(line, id);
    line += u" = ";
    AppendQuoted(line, text);
    line += u";\n";
    return line;
}

namespace {

std::string WriteNotationForm(const Texts& texts) {
    unistring out;
    for (const auto& [id, text] : texts) out += DotStringsManager::FormatNotationLine(id, text);
    return out.ToUTF8();
}

}  // namespace

unistring DotStringsManager::GetLanguageFile(LocaleType type, FileForm form) {
    View extension;
    switch (form) {
        case FileForm::kXML: extension = kDotStringsXMLExtension; break;
        case FileForm::kNotation: extension = kDotStringsNotationExtension; break;
        default: return {};
    }
    return Locale::GetISO639_1FromType(Locale(type).GetType()) + extension;
}

namespace {

/// How many characters on each side of where a reading stopped its account shows.
constexpr size_t kCharactersAround = 40;

/// Where a reading of the file stopped, told from the file read again a block at a time.
Error StopIn(const UniversalPath& path, size_t position, DotStringsManager::ParseStop& stop) {
    FileUnits units(path);
    if (Error error = units.Open()) return error;
    const size_t from = position > kCharactersAround ? position - kCharactersAround : 0;
    const size_t to = position + kCharactersAround;
    size_t lines = 0;
    size_t lineStart = 0;
    size_t read = 0;
    std::u16string around;
    for (unistring block; read < to && units.AppendNext(block); block.clear()) {
        const View text = block.view();
        for (size_t at = 0; at < text.size() && read + at < to; ++at) {
            if (read + at < position && text[at] == u'\n') {
                ++lines;
                lineStart = read + at + 1;
            }
            if (read + at >= from) around += text[at];
        }
        read += text.size();
    }
    if (units.GetError()) return units.GetError();
    stop.line = lines + 1;
    stop.column = std::min(position, read) - lineStart + 1;
    std::ranges::replace_if(
        around, [](char16_t c) { return c == u'\n' || c == u'\r' || c == u'\t'; }, u' ');
    stop.around = unistring(around);
    return {};
}

}  // namespace

Error DotStringsManager::ParseFile() {
    mParseStop = {};
    if (!File::Exists(mFilePath)) return Error::kFileNotFound;
    FileUnits units(mFilePath);
    if (Error error = units.Open()) return error;
    Scanner scanner(units);
    // Both forms begin with blanks that they pass over; the XML form is told by its first mark-up, and whatever else
    // the file holds must be the notation.
    scanner.SkipBlanks();
    Texts read;
    // An id past the bound is refused, named by where its entry starts, and no more of it than the bound is kept.
    IdPastBound past;
    const bool parsed =
        scanner.Peek() == u'<' ? ParseXMLForm(scanner, read, past) : ParseNotationForm(scanner, read, past);
    if (units.GetError()) return units.GetError();
    if (!parsed) {
        read.clear();
        if (Error error = StopIn(mFilePath, past.length ? past.position : scanner.Position(), mParseStop)) return error;
        mParseStop.idLength = past.length;
        return Error::kFileDamaged;
    }
    // The entries move over whole, so that no id is held twice.
    while (!read.empty()) {
        auto entry = mTexts.insert(read.extract(read.begin()));
        if (!entry.inserted) entry.position->second = std::move(entry.node.mapped());
    }
    mKeyIndex.reset();
    return {};
}

Error DotStringsManager::WriteFile(FileForm form) const {
    if (mFilePath.GetName().empty()) return Error::kCommandInvalid;
    switch (form) {
        case FileForm::kXML: return File::ReplaceAll(mFilePath, WriteXMLForm(mTexts));
        case FileForm::kNotation: return File::ReplaceAll(mFilePath, WriteNotationForm(mTexts));
        default: return Error::kCommandInvalid;
    }
}

}  // namespace Zelto
