#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "basekit/text/unistring.h"
#include "datacore/store/DBError.h"

namespace Zelto {

class DBFieldSpec;
class DBRecordCursor;
class File;
class TFExportOptions;
class TFFileUser;
class TFTranslationProfile;
class Task;
class UniversalPath;
struct DataExportInfo;

/// The writer of one export. Its manager calls PreprocessExport, BeginExport, TranslateOneRecord for each record and,
/// when the file is closed, PostProcessExport.
///
/// In a grouped export a record stands for its group: `level` is that of the break before it, and `first` marks the
/// first of all. Otherwise they are 0 and false.
class TFExportTranslator {
public:
    static constexpr int kNoLimit = -1;

    /// The path is the manager's, and outlives the translator.
    explicit TFExportTranslator(UniversalPath& path);
    TFExportTranslator(const TFExportTranslator&) = delete;
    TFExportTranslator& operator=(const TFExportTranslator&) = delete;
    virtual ~TFExportTranslator();

    void SetProfile(TFTranslationProfile* profile) { mProfile = profile; }

    /// Writes a row with all fields and, unless the export is grouped, one more for each further related record, which
    /// holds the related fields alone. Failed writes are left in `info`.
    virtual DBError TranslateOneRecord(const DBRecordCursor& cursor, TFExportOptions& options, const TFFileUser& source,
                                       File& file, DataExportInfo& info, int level, bool first, Task& task);
    /// Writes the current field of `info`, and tells whether its value could be read.
    virtual bool TranslateOneFieldRep(const DBRecordCursor& cursor, const TFFileUser& source, File& file,
                                      DataExportInfo& info, TFExportOptions& options, int level, bool first) = 0;

    /// Before the target is made. An error ends the export.
    virtual DBError PreprocessExport(DataExportInfo&) { return {}; }
    virtual void BeginExport(DataExportInfo&) {}
    /// Also after a failure, even one of PreprocessExport.
    virtual DBError PostProcessExport(bool /*success*/, TFFileUser& /*source*/) { return {}; }

    /// The title of the progress task.
    virtual void GetExportDisplayName(unistring& name) const;
    virtual int GetMaxSupportedRecords() const { return kNoLimit; }
    virtual int GetMaxSupportedFields() const { return kNoLimit; }
    /// Whether the export writes the window's current record alone, as PreprocessExport has settled, rather than its
    /// found set.
    virtual bool WritesCurrentRecordOnly() const { return false; }

protected:
    /// Reads `spec`, a repetition of the current field, into `info.value`: the record's own value, or a summary, or
    /// nothing where the row of a group leaves the field out.
    static Error ReadValue(const DBRecordCursor& cursor, const DBFieldSpec& spec, DataExportInfo& info, int level,
                           bool first);

    // What TranslateOneRecord puts around the fields. By default, the framing of the file type.
    virtual void StartRow(File& file, DataExportInfo& info, const DBRecordCursor& cursor);
    virtual void EndRow(File& file, DataExportInfo& info);
    virtual void SeparateFields(File& file, DataExportInfo& info);
    /// For a field that has no value in the row of a related record.
    virtual void TranslateEmptyField(File& file, DataExportInfo& info);

    UniversalPath& mPath;
    TFTranslationProfile* mProfile = nullptr;

private:
    /// Fills mRelated, and gives the size of the largest set.
    int64_t FindRelatedRecords(const DBRecordCursor& cursor, const DataExportInfo& info);

    /// For each related field of the record in hand, a cursor on its records.
    std::vector<std::unique_ptr<DBRecordCursor>> mRelated;
};

}  // namespace Zelto
