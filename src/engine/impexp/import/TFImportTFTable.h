#pragma once

#include "datacore/records/cursor/DBRecordCursor.h"
#include "engine/impexp/import/TFImportTranslator.h"

namespace Zelto {

class DBFieldCatalog;
class TFDatabaseProfile;
class TFDatabaseProfile_Explicit;
class TFImportOptions;

/// Reads a table occurrence of a database file: the found set when the file has a window, else all records. Its values
/// can be read in any order.
class TFImportTFTable : public TFImportTranslator {
public:
    explicit TFImportTFTable(TFDatabaseProfile* profile);
    ~TFImportTFTable() override;

    /// The file whose credentials are tried for the source too.
    void SetReferringFile(DBFileUser* file) { mReferringFile = file; }
    using TFImportTranslator::OpenTranslator;
    /// kImportExportNotAllowed when the account may not export from the file.
    bool OpenTranslator(UniversalPath& path) override;
    /// Closes the file unless it was open before.
    void CloseTranslator() override;
    /// Without a usable table in the profile, the file's first is taken; a step that named one fails instead.
    bool RestartFile(bool loadNames) override;
    void RestartData() override;

    bool GetNextRecord() override;
    bool GetNextField(DBData* value) override;
    bool GetNextRepetition(DBData* value) override;
    bool GetData(DBData& value, int column, int16_t repetition) override;
    void CacheRecord(std::span<const CachedColumn>) override {}

    QuadChar GetFileType() const override;
    /// kNone and 0 beyond the last column.
    DBDataType GetColumnDataType(unsigned column) const override;
    int16_t GetRepetitionCount(unsigned column) const override;
    void GetDataSourceName(unistring& name) const override;

    /// Null until the file is open, and until its table is chosen.
    DBFileUser* GetSourceFile() const { return mSourceFile.get(); }
    const DBTableProxy* GetSourceTable() const { return mCursor.HasTable() ? &mCursor.GetTableProxy() : nullptr; }
    bool HasChoiceOfTables() const;

protected:
    /// Tells whether there are columns to import.
    virtual bool BuildSourceFieldList(const HBSerialKey<>& table, bool withNames);
    void ClearFieldList();
    void AddColumn(const HBSerialKey<>& table, const HBAbstractKey& field, bool withName);
    /// Whether a step is to fail, rather than read something else than it was set up for.
    bool IsStrict() const;

private:
    struct SourceField {
        DBFieldSpec spec;
        int16_t repetitions = 1;
    };

    Error OpenSourceFile(const UniversalPath& path);
    bool ChooseTable();
    bool ReadCell(DBData& value, int column, int16_t repetition);

    TFDatabaseProfile& mTableProfile;
    DBFileUser* mReferringFile = nullptr;
    std::shared_ptr<DBFileUser> mSourceFile;
    bool mWasOpen = false;
    std::vector<SourceField> mSourceFields;
    DBRecordCursor mCursor;
};

/// Keeps the columns in the order that the profile remembers, with fields that were added since at the end.
class TFImportTFTable_Explicit : public TFImportTFTable {
public:
    explicit TFImportTFTable_Explicit(TFDatabaseProfile_Explicit* profile);

    /// Moves the entries of source fields that have gone to the end of the map. The answer is kImportFieldsChanged when
    /// one of them was imported, and kImportMatchFieldsChanged when one was matched.
    Error ValidateExplicitInfo(TFImportOptions& options, TFDatabaseProfile_Explicit& profile,
                               const HBSerialKey<>& table);
    /// Has the profile and the columns follow the table as it is now.
    void ResetFieldList(TFDatabaseProfile_Explicit& profile, const HBSerialKey<>& table);

protected:
    bool BuildSourceFieldList(const HBSerialKey<>& table, bool withNames) override;
    /// False when the profile's table is missing.
    virtual bool LoadSourceFieldListFrom(const TFDatabaseProfile_Explicit& profile);

private:
    bool Describes(const TFDatabaseProfile_Explicit& profile, const HBSerialKey<>& table) const;

    TFDatabaseProfile_Explicit& mExplicitProfile;
    std::vector<HBAbstractKey> mExplicitFields;
};

}  // namespace Zelto
