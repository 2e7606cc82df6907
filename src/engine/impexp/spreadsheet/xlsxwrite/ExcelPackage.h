#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "basekit/core/Error.h"

namespace Zelto::ooxml {

class Style;

/// Writes an xlsx workbook with one worksheet ("xl/worksheets/sheet1.xml", 1900 date system) as a zip package: the
/// worksheet is streamed row by row, the other parts are written at the end. Holds the style registries' lock for its
/// whole life. Used by one thread.
///
///     ExcelPackage package(path, "Sheet1", title, subject, author);
///     package.BeginWorksheet();
///     package.AddRow();
///     package.AddColumn("Name");
///     package.EndWorksheet();
///     if (Error error = package.Close()) ...;
///
/// Cell operations act on the current worksheet: between `BeginWorksheet` and `EndWorksheet`.
class ExcelPackage {
public:
    /// Opens the package file for writing. Throws `fs::FileSystemException` when it cannot be made.
    ExcelPackage(const std::string& path, const std::string& worksheetName, const std::string& title,
                 const std::string& subject, const std::string& author);
    ExcelPackage(const ExcelPackage&) = delete;
    ExcelPackage& operator=(const ExcelPackage&) = delete;
    /// Writes what is missing and completes the archive if `Close` has not; errors are dropped. Never throws.
    ~ExcelPackage();

    /// An empty name becomes "Sheet1". Each call adds one title of parts.
    void setWorksheetName(const std::string& name);
    void setTitle(const std::string& title);
    void setSubject(const std::string& subject);
    /// Both the creator and last-modified-by.
    void setAuthor(const std::string& name);

    void BeginWorksheet();
    /// Ends the open row, if any, and begins the next.
    void AddRow();
    /// A header cell: the name as a shared string, in the header style.
    void AddColumn(const std::string& name);
    void WriteStringCell(const std::string& text, const Style& style);
    /// The value as given (a number in decimal form).
    void WriteCell(const std::string& value, const Style& style);
    void SkipCell();
    /// Ends the worksheet and closes its part; nothing without one. A failure is kept for `Close`.
    void EndWorksheet();
    /// Writes every part other than the worksheet, once. A failure is kept for `Close`.
    void WriteSupportingFiles();

    /// Ends the worksheet if it is open, writes what is missing and completes the archive. kDiskFull when the device
    /// ran out of space, kCannotCreateFile when writing a part, ending the worksheet or completing the archive failed
    /// otherwise. The package can do nothing more afterwards.
    [[nodiscard]] Error Close();

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
    std::unique_lock<std::recursive_mutex> mLock;
};

}  // namespace Zelto::ooxml
