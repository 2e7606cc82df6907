#pragma once

#include <memory>

#include "basekit/core/ByteBuffer.h"
#include "basekit/core/ErrorDetail.h"
#include "basekit/io/UniversalPath.h"

namespace Zelto {

struct PDFFileAttributes;

/// Why a source was refused: its `ErrorDetail` is the `PDFFileMerger::Bound` that it passed, and with it come the most
/// that it may have of that and its size in bytes, which the most follows but for the depth. For repeated pages, the
/// most is what its size allows beside the pages that it lists once, and the count how often it lists a page again,
/// at least.
class PDFBoundDetail : public ErrorDetail {
public:
    PDFBoundDetail(int64_t bound, int64_t limit, uint64_t bytes, int64_t count = 0)
        : ErrorDetail(Error::kPDFTooComplex, bound), mLimit(limit), mBytes(bytes), mCount(count) {}

    int64_t GetLimit() const { return mLimit; }
    uint64_t GetBytes() const { return mBytes; }
    int64_t GetCount() const { return mCount; }

private:
    int64_t mLimit;
    uint64_t mBytes;
    int64_t mCount;
};

/// Builds one PDF document in memory from the pages of others. Sources are read whole at once, so the result may be
/// written over any of them. Not thread-safe.
///
/// A source fails with `kPasswordInvalid` for a wrong password, `kNoPrivilege` when its password does not allow
/// changing or taking its pages, `kFileNotOpen` when it cannot be read as a PDF, and `kPDFTooComplex` when its pages
/// nest too deep or it lists more pages or declares more objects than its size could hold, before they are read: its
/// detail is a `PDFBoundDetail`. The document is then as it was.
class PDFFileMerger {
public:
    /// A page listed again costs as much as many pages, so a source may pass the bound of its pages by its listings.
    enum class Bound { kPageTreeDepth, kPages, kObjects, kRepeatedPages };
    /// The most that a source of so many bytes may have of each; of repeated pages, where it lists no other.
    static int64_t GetLimit(Bound bound, uint64_t bytes);

    PDFFileMerger();
    ~PDFFileMerger();

    /// Begins a document without pages.
    Error CreateDocument();
    /// Begins with an existing document, which keeps its passwords.
    Error ModifyDocument(const UniversalPath& path, const unistring& password);
    Error ModifyDocument(const ByteBuffer& pdf, const unistring& password);

    Error AppendDocument(const UniversalPath& path, const unistring& password);
    Error AppendDocument(const ByteBuffer& pdf, const unistring& password);

    /// Writes the document into the byte buffer. `attributes` may be null. May be called again.
    Error EndDocument(const std::shared_ptr<PDFFileAttributes>& attributes);

    const ByteBuffer& GetByteBuffer() const { return mBytes; }
    /// The file that the document was begun from; unset for any other.
    UniversalPath GetFilePath() const { return mFilePath; }

private:
    struct Document;

    std::unique_ptr<Document> mDocument;
    UniversalPath mFilePath;
    ByteBuffer mBytes;
};

}  // namespace Zelto
