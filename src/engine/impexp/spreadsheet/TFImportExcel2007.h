#pragma once

#include <cstdint>
#include <memory>

#include "engine/impexp/import/TFImportTranslator.h"
#include "engine/impexp/spreadsheet/Excel2007FileParser.h"
#include "engine/impexp/spreadsheet/xmlparse/OOXMLParser.h"

namespace Zelto {

class TFExcelProfile;

/// Lets the reader's task stop the reading of a workbook.
class PreImportCallback : public OOXMLParseActivityMonitor {
public:
    /// The task may be null.
    explicit PreImportCallback(Task* task) : mTask(task) {}

    bool Continue() override;
    bool HasCanceled() override { return mCanceled; }
    bool Watches(const Task* task) const { return mTask == task; }

private:
    Task* mTask;
    bool mCanceled = false;
};

/// Reads one worksheet, or one named range, of an xlsx workbook as a table, with the columns' types taken from their
/// first rows and dates in either date system. The choice is kept in the profile, counted from 1 with
/// TFExcelProfile::kNamedRange for a named range, with its name.
class TFImportExcel2007 : public TFImportTranslator {
public:
    enum class SelectionKind : int32_t {
        kWorksheet = 0,
        kNamedRange = 1,
        kNone = 2,       ///< Cancelled.
        kNotFound = 3,   ///< The stored name is not in the workbook.
        kNotStored = 4,  ///< Nothing was stored.
    };

    struct Selection {
        Selection() = default;
        Selection(int16_t index, SelectionKind kind, uint16_t stored) : index(index), kind(kind), stored(stored) {}
        /// From the chooser's form: counted from 1, with kNamedRange for a named range; below 1 for none.
        explicit Selection(int16_t chosen);

        int16_t index = 0;
        SelectionKind kind = SelectionKind::kNotStored;
        uint16_t stored = 0;
    };

    /// The profile must be a TFExcelProfile.
    explicit TFImportExcel2007(TFTranslationProfile* profile);
    ~TFImportExcel2007() override;

    using TFImportTranslator::OpenTranslator;
    bool OpenTranslator(UniversalPath& path) override;
    void CloseTranslator() override;
    bool EditOptions(UniversalPathList& paths, const DBFileUser& file) override;
    void SetKeepOriginalData(bool keep) override;
    bool RestartFile(bool loadNames) override;
    void RestartData() override;

    bool GetNextRecord() override;
    bool GetNextField(DBData* value) override;
    bool GetNextRepetition(DBData*) override { return false; }

    QuadChar GetFileType() const override;
    void GetDataSourceName(unistring& name) const override;
    void GetDataSourceBaseName(unistring& name) const override;

    /// As TFImportExcel::SpecifyWorksheet: by default the current choice when it was found, else a cancel.
    virtual int16_t SpecifyWorksheet(int16_t index, bool matched);

    bool ShowDialogs() const;
    Selection DoSelection(TFExcelProfile& profile);
    bool StoreSelection(TFExcelProfile& profile, const Selection& selection);
    /// Clears the reader's error when `ok`, else keeps `error`.
    void setLastErrorOnError(bool ok, const Error& error);
    Excel2007FileParser& getParser() { return mParser; }

private:
    TFExcelProfile& GetExcelProfile() const;
    bool CountRange();

    Excel2007FileParser mParser;
    bool mChooserShown = false;
    std::unique_ptr<PreImportCallback> mCallback;
    DBData mScratch;
};

/// The stored choice of a profile, looked up in the workbook: its place now, counted from 0, as the stored value.
TFImportExcel2007::Selection GetOldSelection(const TFExcelProfile& profile, const Excel2007FileParser& parser);

}  // namespace Zelto
