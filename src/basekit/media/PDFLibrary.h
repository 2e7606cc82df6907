#pragma once

// The PDF library as PDFFileMerger uses it, in standard types only. Its own headers are compiled in one file apart, as
// C++17: they destroy a vector of a class that they are still defining, which clang refuses under C++20.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zelto::PDFLibrary {

enum class Outcome {
    kDone,
    kWrongPassword,
    kRestricted,
    kUnreadable,
    kOutOfMemory,
    kTooDeep,
    kTooManyPages,
    kTooManyRepeatedPages,
    kTooManyObjects,
};

/// What a document may hold to be read. The library walks its page tree by recursion, which has a bound of its own;
/// the rest follow the document's own bytes, since the library holds each object that the tables of objects declare,
/// copies a page for each time that it is listed, inflates a stream of objects whole and looks each table up from
/// where it begins. A document that its writer packed as tightly as it may still lies well within each.
constexpr int kMaxPageTreeDepth = 256;
/// The fewest of the document's bytes that a listed page, a declared object and a table of objects take. A page that
/// is listed again counts for what the page of its own that the library makes of it takes.
constexpr int64_t kBytesPerPage = 4;
constexpr int64_t kBytesPerRepeatedPage = 64;
constexpr int64_t kBytesPerObject = 2;
constexpr int64_t kBytesPerSection = 16;
/// What the streams of objects inflate to together, at most, for each byte of the document; and at least what any
/// document may inflate to.
constexpr int64_t kInflationPerByte = 32;
constexpr int64_t kLeastInflation = int64_t{1} << 20;

/// The bounds of a document of so many bytes.
struct Limits {
    int64_t pages = 0;
    int64_t objects = 0;
    int64_t sections = 0;
    int64_t inflated = 0;
};
Limits LimitsFor(size_t bytes);

/// What a document gets besides its pages. Empty texts and null names leave what the document has.
struct Settings {
    std::string title;
    std::string subject;
    std::string author;
    std::string keywords;
    const char* pageMode = nullptr;
    const char* pageLayout = nullptr;
    /// An array in PDF syntax, into which the first page goes first.
    const char* openAction = nullptr;

    /// AES-256 with both passwords; the permissions bind whoever opens with the user password.
    bool encrypt = false;
    std::string userPassword;
    std::string ownerPassword;
    bool allowScreenReader = true;
    bool allowCopying = true;
    bool allowAssembly = true;
    bool allowAnnotations = true;
    bool allowForms = true;
    bool allowOther = true;
    enum class Printing { kNone, kLow, kFull } printing = Printing::kFull;
};

/// One document, with the bytes that it goes on reading from. Not thread-safe.
class Document {
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    /// Begins a document without pages.
    Outcome MakeEmpty();
    /// kRestricted when the password opens the document but allows neither assembling nor changing it; kTooDeep,
    /// kTooManyPages and kTooManyObjects when it passes a bound above, those of `LimitsFor` its size, which is looked
    /// at before its pages are read, and kTooManyRepeatedPages when it passes the bound of its pages by listing pages
    /// again (`GetRepeatedPages`); kUnreadable when its streams of objects inflate past theirs or it has more tables
    /// of objects than its size could hold.
    Outcome Parse(std::string bytes, const std::string& password);
    /// After kTooManyRepeatedPages: how many times the document was found to list a page again, at least, and the
    /// most that its size allows beside the pages that it lists once.
    struct RepeatedPages {
        int64_t count = 0;
        int64_t limit = 0;
    };
    const RepeatedPages& GetRepeatedPages() const { return mRepeatedPages; }
    /// Adds a copy of every page of `source`, or none when one fails. The source must last until this is written.
    Outcome Append(Document& source);
    /// Writes the document, at least at the version of each source, with `settings` when not null.
    Outcome Write(const std::vector<const Document*>& sources, const Settings* settings, std::string& bytes);

private:
    struct State;
    std::unique_ptr<State> mState;
    RepeatedPages mRepeatedPages;
};

}  // namespace Zelto::PDFLibrary
