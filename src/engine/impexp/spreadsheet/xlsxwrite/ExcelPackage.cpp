/*
 * Streams the cells of one worksheet into an xlsx package through a SheetWriter, while names,
 * properties and shared strings gather in the Impl until WriteSupportingFiles prints them as the
 * remaining parts. The results of ending the worksheet and of writing the parts go through Check,
 * which keeps the first failure for Close to return. Closing has a fixed order: end the worksheet,
 * write the other parts, let go of the PackageContents, then flush the stream that the Impl still
 * holds.
 */
#include "engine/impexp/spreadsheet/xlsxwrite/ExcelPackage.h"

#include <cerrno>

#include "basekit/io/File.h"
#include "datacore/store/DBFileError.h"
#include "engine/impexp/spreadsheet/xlsxwrite/PackageParts.h"
#include "engine/impexp/spreadsheet/xlsxwrite/StyleRegistry.h"

namespace Zelto::ooxml {

namespace {

// Has to stay 1: the content types and the workbook's relations name "sheet1.xml" literally.
constexpr uint64_t kWorksheetNumber = 1;

/// Holds one reference to a stream.
class StreamHold {
public:
    // Takes over a reference that the caller already retained and adds none, so the destructor's
    // release balances it.
    explicit StreamHold(TFFS_PRIVATE_STRM* stream) : mStream(stream) {}
    // A copy would release the same reference twice.
    StreamHold(const StreamHold&) = delete;
    StreamHold& operator=(const StreamHold&) = delete;
    ~StreamHold() { tffs_release(mStream); }
    TFFS_PRIVATE_STRM* get() const { return mStream; }

private:
    TFFS_PRIVATE_STRM* mStream;
};

bool IsOutOfSpace(int32_t code) { return code == ENOSPC || code == EDQUOT; }

}  // namespace

struct ExcelPackage::Impl {
    explicit Impl(const std::string& path)
        : contents(std::make_unique<PackageContents>(path)), packageStream(contents->retainPackageStream()) {
        core.setCreator({});
        core.setLastModifiedBy({});
    }

    /// Keeps the first failure: the device being full if the package file says so, else that a part failed.
    void Check(bool partWritten) {
        // Later failures are often consequences of the first, so they never replace it.
        if (failure) return;
        // The stream's own error code is consulted before `partWritten` because it tells a full
        // device from other causes.
        const int32_t code = tffs_get_last_error(packageStream.get());
        if (IsOutOfSpace(code)) {
            failure = Error::kDiskFull;
        } else if (const Error cause = File::ErrorFromErrno(code); DBFileError::IsLimit(cause)) {
            failure = cause;
        } else if (code != 0 || !partWritten) {
            // A stream error counts even when the part reported success; with code 0 and a written
            // part nothing is recorded.
            failure = Error::kCannotCreateFile;
        }
    }

    CoreProps core;
    AppProps app;
    Workbook workbook;
    bool partsWritten = false;
    // Declared before `packageStream`, whose initializer calls into it, and before `sheetWriter`,
    // which is therefore destroyed first and can still end its part.
    std::unique_ptr<PackageContents> contents;
    StreamHold packageStream;
    std::unique_ptr<SheetWriter> sheetWriter;
    Error failure;
    bool closed = false;
};

ExcelPackage::ExcelPackage(const std::string& path, const std::string& worksheetName, const std::string& title,
                           const std::string& subject, const std::string& author)
    : mImpl(std::make_unique<Impl>(path)) {
    // The lock comes before Startup, since the style registries are shared between packages.
    Style::GrabExcelMutex(mLock);
    Style::Startup();
    setWorksheetName(worksheetName);
    setTitle(title);
    setSubject(subject);
    setAuthor(author);
}

ExcelPackage::~ExcelPackage() {
    if (!mImpl->closed) {
        try {
            WriteSupportingFiles();
        } catch (...) {
            // Nothing can be reported from here; `Close` is the way to learn of failures.
        }
    }
    Style::Shutdown();
    try {
        // Done by hand because `mLock` is declared after `mImpl` and would otherwise be released
        // first; this way the Impl is torn down under the lock.
        mImpl.reset();
    } catch (...) {
    }
}

void ExcelPackage::setWorksheetName(const std::string& name) {
    const std::string sheetName = name.empty() ? DEFAULT_SHEET_NAME : name;
    mImpl->workbook.setWorksheetName(sheetName);
    mImpl->app.addTitle(sheetName);
}

void ExcelPackage::setTitle(const std::string& title) { mImpl->core.setTitle(title); }

void ExcelPackage::setSubject(const std::string& subject) { mImpl->core.setSubject(subject); }

void ExcelPackage::setAuthor(const std::string& name) {
    mImpl->core.setCreator(name);
    mImpl->core.setLastModifiedBy(name);
}

void ExcelPackage::BeginWorksheet() {
    if (mImpl->closed || mImpl->sheetWriter) return;
    mImpl->sheetWriter =
        std::make_unique<SheetWriter>(mImpl->workbook, mImpl->contents->CreateWorksheetFile(kWorksheetNumber));
}

void ExcelPackage::AddRow() {
    if (mImpl->sheetWriter) mImpl->sheetWriter->AddRow();
}

void ExcelPackage::AddColumn(const std::string& name) { WriteStringCell(name, Style::columnName()); }

void ExcelPackage::WriteStringCell(const std::string& text, const Style& style) {
    if (!mImpl->sheetWriter) return;
    // The text goes into the shared strings and the cell carries only the index returned here.
    const uint64_t index = mImpl->workbook.getSharedStrings().write(text);
    mImpl->workbook.getSheet().EmitSharedStringCell(mImpl->sheetWriter->emitter(), index, style);
}

void ExcelPackage::WriteCell(const std::string& value, const Style& style) {
    if (mImpl->sheetWriter) mImpl->workbook.getSheet().EmitCell(mImpl->sheetWriter->emitter(), value, style);
}

void ExcelPackage::SkipCell() {
    if (mImpl->sheetWriter) mImpl->workbook.getSheet().AddColumn();
}

void ExcelPackage::EndWorksheet() {
    if (!mImpl->sheetWriter) return;
    const bool ended = mImpl->sheetWriter->End();
    mImpl->sheetWriter.reset();
    mImpl->Check(ended);
}

void ExcelPackage::WriteSupportingFiles() {
    Impl& impl = *mImpl;
    if (impl.partsWritten || impl.closed) return;
    // Set before the first part is written, so a call after an exception does not create the same
    // parts again.
    impl.partsWritten = true;
    PackageContents& contents = *impl.contents;
    impl.Check(contents.WritePackageRels());
    impl.Check(contents.WriteCoreProps(impl.core));
    impl.Check(contents.WriteAppProps(impl.app));
    impl.Check(contents.WriteContentTypes());
    impl.Check(contents.WriteStyles());
    impl.Check(contents.WriteWorkbookRels());
    impl.Check(contents.WriteWorkbook(impl.workbook));
    // Prints the strings gathered so far, so all string cells have to be written before this
    // method runs.
    impl.Check(contents.WriteSharedStrings(impl.workbook));
}

Error ExcelPackage::Close() {
    Impl& impl = *mImpl;
    // A repeated call returns the first outcome and touches nothing.
    if (impl.closed) return impl.failure;
    try {
        EndWorksheet();
        WriteSupportingFiles();
    } catch (const std::bad_alloc&) {
        if (!impl.failure) impl.failure = Error::kOutOfMemory;
    } catch (...) {
        if (!impl.failure) impl.failure = Error::kCannotCreateFile;
    }
    impl.closed = true;
    // The archive is completed when the last of its folders and its file system let go of it.
    impl.contents.reset();
    // The Impl's own reference keeps the stream alive past the contents, so errors from completing
    // the archive can still be seen here.
    impl.Check(tffs_fflush(impl.packageStream.get()) == 0);
    return impl.failure;
}

}  // namespace Zelto::ooxml
