#pragma once

#include <memory>

#include "basekit/core/ByteBuffer.h"
#include "basekit/io/UniversalPath.h"

namespace Zelto {

struct PDFFileAttributes;

/// Builds one PDF document in memory from the pages of others. Sources are read whole at once, so the result may be
/// written over any of them. Not thread-safe.
///
/// A source fails with `kPasswordInvalid` for a wrong password, `kNoPrivilege` when its password does not allow
/// changing or taking its pages, `kFileNotOpen` when it cannot be read as a PDF, and `kPDFTooComplex` when its pages
/// nest too deep or it lists too many pages or objects, before they are read: its `ErrorDetail` is the `Bound` that
/// it passed. The document is then as it was.
class PDFFileMerger {
public:
    enum class Bound { kPageTreeDepth, kPages, kObjects };
    /// The most that a source may have of each.
    static int64_t GetLimit(Bound bound);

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
