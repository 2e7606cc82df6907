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
    kTooManyObjects,
};

/// What a document may hold to be read: the library walks its page tree by recursion and copies a page for each time
/// that it is listed.
constexpr int kMaxPageTreeDepth = 256;
constexpr int64_t kMaxPages = 100'000;
constexpr int64_t kMaxObjects = 1'000'000;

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
    /// kTooManyPages and kTooManyObjects when it passes a bound above, which is looked at before its pages are read.
    Outcome Parse(std::string bytes, const std::string& password);
    /// Adds a copy of every page of `source`, or none when one fails. The source must last until this is written.
    Outcome Append(Document& source);
    /// Writes the document, at least at the version of each source, with `settings` when not null.
    Outcome Write(const std::vector<const Document*>& sources, const Settings* settings, std::string& bytes);

private:
    struct State;
    std::unique_ptr<State> mState;
};

}  // namespace Zelto::PDFLibrary
