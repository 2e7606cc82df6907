/*
 * Keeps a PDF document under construction and translates attributes, outcomes and limits between
 * its callers and `PDFLibrary`. A document is begun empty or from an existing one, grows by
 * appending, and is written by `EndDocument`, after which it may grow further. A new beginning
 * replaces the current document only once it has succeeded. Appended sources stay parsed for as
 * long as the document does, because writing still draws on them. Paths are read into memory and
 * handed to the overloads for bytes.
 */
#include "basekit/media/PDFFileMerger.h"

#include "basekit/core/ErrorDetail.h"
#include "basekit/crypto/ConversionUtils.h"
#include "basekit/crypto/Random.h"
#include "basekit/io/File.h"
#include "basekit/media/PDFFileAttributes.h"
#include "basekit/media/PDFLibrary.h"

namespace Zelto {
namespace {

using Attributes = PDFFileAttributes;

// Each is indexed by its enumeration.
constexpr const char* kPageModes[] = {nullptr, "/UseOutlines", "/UseThumbs"};
// A null entry leaves the document's own setting alone. `kFacing` = 3 gives "/TwoPageRight", which
// puts odd pages on the right.
constexpr const char* kPageLayouts[] = {nullptr, "/SinglePage", "/OneColumn", "/TwoPageRight", "/TwoColumnRight"};
// The page is missing from these arrays; `PDFLibrary` inserts the first page in front when it
// writes. `k100Percent` = 7 picks the zoom of 1, and the nulls before it leave the position
// unchanged.
constexpr const char* kDestinations[] = {
    nullptr,
    "[/Fit]",
    "[/FitH null]",
    "[/FitBH null]",
    "[/XYZ null null 0.25]",
    "[/XYZ null null 0.5]",
    "[/XYZ null null 0.75]",
    "[/XYZ null null 1]",
    "[/XYZ null null 1.25]",
    "[/XYZ null null 1.5]",
    "[/XYZ null null 2]",
    "[/XYZ null null 4]",
    "[/XYZ null null 8]",
};

// A value past the end of the table counts as the default instead of reading beyond it.
template <size_t N, class Enum>
const char* Lookup(const char* const (&table)[N], Enum value) {
    return static_cast<size_t>(value) < N ? table[static_cast<size_t>(value)] : nullptr;
}

using PDFLibrary::Outcome;

/// The bound that a source of so many bytes passed.
Error TooComplex(PDFFileMerger::Bound bound, uint64_t bytes) {
    return PDFBoundDetail(static_cast<int64_t>(bound), PDFFileMerger::GetLimit(bound, bytes), bytes);
}

/// `bytes` is the size of the source that the outcome is of.
Error ErrorOf(Outcome outcome, uint64_t bytes = 0) {
    using Bound = PDFFileMerger::Bound;
    // Without a default case, a compiler can warn when an outcome is added but not handled here.
    switch (outcome) {
        case Outcome::kDone: return {};
        case Outcome::kWrongPassword: return Error::kPasswordInvalid;
        case Outcome::kRestricted: return Error::kNoPrivilege;
        case Outcome::kOutOfMemory: return Error::kOutOfMemory;
        case Outcome::kTooDeep: return TooComplex(Bound::kPageTreeDepth, bytes);
        case Outcome::kTooManyPages: return TooComplex(Bound::kPages, bytes);
        case Outcome::kTooManyObjects: return TooComplex(Bound::kObjects, bytes);
        case Outcome::kTooManyRepeatedPages: return TooComplex(Bound::kRepeatedPages, bytes);
        case Outcome::kUnreadable: break;
    }
    return Error::kFileNotOpen;
}

Error Parse(const ByteBuffer& bytes, const unistring& password, PDFLibrary::Document& document) {
    const Outcome outcome = document.Parse(std::string(bytes.AsString()), password.ToUTF8());
    // For repeated pages the size alone does not give the limit that applied, since pages listed
    // once use up part of it. The document has the actual limit and count, and they must be read
    // before the caller drops it.
    if (outcome != Outcome::kTooManyRepeatedPages) return ErrorOf(outcome, bytes.size());
    const PDFLibrary::Document::RepeatedPages& repeated = document.GetRepeatedPages();
    return PDFBoundDetail(static_cast<int64_t>(PDFFileMerger::Bound::kRepeatedPages), repeated.limit, bytes.size(),
                          repeated.count);
}

// The buffer lives only during the call of `use`, which must not keep a reference to it.
template <class Use>
Error WithFileBytes(const UniversalPath& path, Use use) {
    std::string bytes;
    return File::ReadAll(path, bytes) ? Error::kFileNotOpen : use(ByteBuffer::Adopt(std::move(bytes)));
}

PDFLibrary::Settings SettingsOf(const Attributes& attributes) {
    PDFLibrary::Settings settings{.title = attributes.title.ToUTF8(),
                                  .subject = attributes.subject.ToUTF8(),
                                  .author = attributes.author.ToUTF8(),
                                  .keywords = attributes.keywords.ToUTF8(),
                                  .pageMode = Lookup(kPageModes, attributes.initialView),
                                  .pageLayout = Lookup(kPageLayouts, attributes.pageLayout),
                                  .openAction = Lookup(kDestinations, attributes.magnification)};
    // Without a password nothing is encrypted, and the permissions in `attributes` have no effect.
    if (attributes.openPassword.empty() && attributes.permissionsPassword.empty()) return settings;
    settings.encrypt = true;
    settings.userPassword = attributes.openPassword.ToUTF8();
    if (attributes.permissionsPassword.empty()) {
        // An empty owner password would open the document for everybody.
        settings.ownerPassword = ConversionUtils::ConvertToHex(Random::Bytes(16));
        return settings;
    }
    settings.ownerPassword = attributes.permissionsPassword.ToUTF8();
    using enum Attributes::Editing;
    // Commenting includes filling in forms, but neither includes assembling pages: `kComments`
    // sets annotations and forms, `kForms` only forms, `kPages` only assembly, and
    // `kAllButExtracting` all of them and the other changes.
    const bool any = attributes.editing == kAllButExtracting;
    const bool comments = any || attributes.editing == kComments;
    using Printing = PDFLibrary::Settings::Printing;
    settings.printing = attributes.printing == Attributes::Printing::kNone            ? Printing::kNone
                        : attributes.printing == Attributes::Printing::kLowResolution ? Printing::kLow
                                                                                      : Printing::kFull;
    settings.allowScreenReader = attributes.allowScreenReader;
    settings.allowCopying = attributes.allowCopying;
    settings.allowAssembly = any || attributes.editing == kPages;
    settings.allowAnnotations = comments;
    settings.allowForms = comments || attributes.editing == kForms;
    settings.allowOther = any;
    return settings;
}

}  // namespace

struct PDFFileMerger::Document {
    /// Their streams are copied only when the target is written.
    std::vector<std::unique_ptr<PDFLibrary::Document>> appended;
    // Declared last so that it is destroyed first, while the sources it took pages from still
    // exist.
    PDFLibrary::Document target;
};

int64_t PDFFileMerger::GetLimit(Bound bound, uint64_t bytes) {
    const PDFLibrary::Limits limits = PDFLibrary::LimitsFor(bytes);
    switch (bound) {
        case Bound::kPageTreeDepth: return PDFLibrary::kMaxPageTreeDepth;
        case Bound::kPages: return limits.pages;
        case Bound::kObjects: return limits.objects;
        // Turns the page allowance back into bytes before dividing by the higher cost of a
        // repeated page. Dividing the two costs first would truncate to 0.
        case Bound::kRepeatedPages: return limits.pages * PDFLibrary::kBytesPerPage / PDFLibrary::kBytesPerRepeatedPage;
    }
    return 0;
}

PDFFileMerger::PDFFileMerger() = default;

// Defined here because `Document` is incomplete in the header, and destroying `mDocument` needs
// the whole type.
PDFFileMerger::~PDFFileMerger() = default;

Error PDFFileMerger::CreateDocument() {
    auto document = std::make_unique<Document>();
    if (Error error = ErrorOf(document->target.MakeEmpty())) return error;
    mDocument = std::move(document);
    // `mBytes` is left alone: it holds the last written result until `EndDocument` succeeds again.
    mFilePath.Reset();
    return {};
}

Error PDFFileMerger::ModifyDocument(const UniversalPath& path, const unistring& password) {
    const Error error = WithFileBytes(path, [&](const ByteBuffer& pdf) { return ModifyDocument(pdf, password); });
    // Set last, since the overload for bytes clears it. After a failure the former document and
    // its path both stay.
    if (!error) mFilePath = path;
    return error;
}

Error PDFFileMerger::ModifyDocument(const ByteBuffer& pdf, const unistring& password) {
    auto document = std::make_unique<Document>();
    if (Error error = Parse(pdf, password, document->target)) return error;
    mDocument = std::move(document);
    mFilePath.Reset();
    return {};
}

Error PDFFileMerger::AppendDocument(const UniversalPath& path, const unistring& password) {
    return WithFileBytes(path, [&](const ByteBuffer& pdf) { return AppendDocument(pdf, password); });
}

Error PDFFileMerger::AppendDocument(const ByteBuffer& pdf, const unistring& password) {
    if (!mDocument) return Error::kFileNotOpen;
    auto parsed = std::make_unique<PDFLibrary::Document>();
    if (Error error = Parse(pdf, password, *parsed)) return error;
    // The list holds pointers, so a source keeps its address when the list grows and the target
    // can go on referring to it.
    PDFLibrary::Document& source = *mDocument->appended.emplace_back(std::move(parsed));
    return ErrorOf(mDocument->target.Append(source));
}

Error PDFFileMerger::EndDocument(const std::shared_ptr<PDFFileAttributes>& attributes) {
    if (!mDocument) return Error::kFileNotOpen;
    std::vector<const PDFLibrary::Document*> sources;
    for (const auto& source : mDocument->appended) sources.push_back(source.get());
    // Null attributes reach `Write` as null, not as empty settings, so that information, view and
    // encryption are left untouched. Titles and views from an earlier call stay in the target, and
    // empty ones do not clear them.
    const PDFLibrary::Settings settings = attributes ? SettingsOf(*attributes) : PDFLibrary::Settings{};
    std::string bytes;
    // Returning before `mBytes` is touched keeps the previous result when writing fails.
    if (Error error = ErrorOf(mDocument->target.Write(sources, attributes ? &settings : nullptr, bytes))) return error;
    return mBytes.Set(bytes.data(), bytes.size());
}

}  // namespace Zelto
