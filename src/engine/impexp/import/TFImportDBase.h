#pragma once

#include "engine/impexp/import/DBaseMemoFile.h"
#include "engine/impexp/import/TFImportText.h"

namespace Zelto {

/// Reads the records of a dBase table that are not marked as deleted. Records that the header announces and the file
/// lacks, and those without a valid mark, count as refused.
class TFImportDBase : public TFImportText {
public:
    explicit TFImportDBase(TFTranslationProfile* profile);

    using TFImportText::OpenTranslator;
    /// kWrongFileType for an unknown version. A missing memo file is reported, and its texts are then empty.
    bool OpenTranslator(UniversalPath& path) override;
    void CloseTranslator() override;
    void RestartData() override;

    bool GetNextRecord() override;
    bool GetNextField(DBData* value) override;
    bool GetNextRepetition(DBData*) override { return false; }

    QuadChar GetFileType() const override;
    int64_t GetMaxNumOfRecords() const override { return INT64_MAX; }

protected:
    bool TranslateHeader(Task& task, bool loadNames) override;

private:
    struct Field {
        char type = 0;
        /// Within the record.
        size_t offset = 0;
        size_t length = 0;
    };

    void ApplyLanguage(uint8_t language);
    /// Answers the size of a record, with its mark.
    size_t ReadDescriptors(bool loadNames);
    /// Back to the first byte of the file, with no record read.
    void RewindDBaseFile();
    bool CountDeletedRecords(Task& task);
    /// Reads the first records, so that a wrong character set shows while another can still be tried.
    bool CheckCharacterSet();

    bool Decode(std::string_view bytes, unistring& text);
    bool ReadValue(const Field& field, DBData& value);
    void SetDate(DBData& value);
    void SetLogical(DBData& value) const;

    DBaseMemoFile mMemos;
    bool mCodePageDecided = false;
    std::vector<Field> mFields;
    int64_t mDataStart = 0;
    size_t mRecordSize = 0;
    /// What the file holds, deleted records included, and how many more its header tells of.
    int64_t mStoredCount = 0;
    int64_t mMissingCount = 0;
    int64_t mNextStored = 0;
    std::string_view mRecord;
    std::string mMemoBytes;
    unistring mText;
};

}  // namespace Zelto
