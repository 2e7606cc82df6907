#pragma once

#include <string>

#include "basekit/io/File.h"
#include "engine/impexp/import/TFImportTranslator.h"

namespace Zelto {

/// Reads a file of separated values block by block. A line is a record, the group separator parts the repetitions of a
/// field, and a vertical tab stands for a line break. Subclasses choose the field separator.
///
/// Bytes that are not valid in the character set fail with kInvalidEncoding, and a quotation mark that is never closed
/// with kWrongFileType.
class TFImportText : public TFImportTranslator {
public:
    explicit TFImportText(TFTranslationProfile* profile);

    using TFImportTranslator::OpenTranslator;
    /// A byte-order mark sets the character set. Values are read in the target file's conventions.
    bool OpenTranslator(UniversalPath& path) override;
    /// kImportSourceEmpty for an empty file.
    Error OpenFile(UniversalPath& path) override;
    void CloseTranslator() override { CloseFile(); }
    /// The widest of the first records gives the column count.
    bool RestartFile(bool loadNames) override;
    void RestartData() override;

    bool GetNextRecord() override;
    bool GetNextField(DBData* value) override;
    bool GetNextRepetition(DBData* value) override;

    void SetFieldDelimiter(bool predefined, const unistring& text) override;
    int64_t GetMaxNumOfRecords() const override { return kSampleSize; }
    /// The most repetitions that a value of the column holds among the records that are sampled.
    int16_t GetRepetitionCount(unsigned column) const override;
    void GetDataSourceName(unistring& name) const override;

protected:
    /// About so many records are looked at before the import.
    static constexpr int64_t kSampleSize = 500;
    static constexpr char16_t kNoCharacter = 0xFFFF;

    virtual bool TranslateHeader(Task& task, bool loadNames);
    virtual bool CountColumns(Task& task);
    bool LoadColumnNames(Task& task);
    bool isFieldSepChar(char16_t character) const { return character == mFieldSeparator; }

    void CloseFile();
    /// Goes to the first character.
    void RewindFile();
    int64_t GetImportFileLength() const { return mFileLength; }

    // Characters. Every kind of line end is read as one carriage return.

    bool GetChar(char16_t& character);
    /// 0 at the end.
    char16_t GetChar();
    char16_t PeekNextChar() { return HasCharacter() ? mCharacters[mNextCharacter] : kNoCharacter; }
    /// The character that was read last; 0 when there is none.
    char16_t GetCurChar() const { return mCurrentCharacter; }
    void SetCurChar(char16_t character) { mCurrentCharacter = character; }
    void SkipTil(char16_t wanted);
    /// Reads up to and through the next whole number; 0 when there is none.
    int32_t ScanNumber();
    /// An estimate of how many bytes have been read as characters.
    int64_t GetTextPosition() const;

    // Bytes. Numbers are little-endian, and 0 past the end.

    /// Shorter at the end of the file. Valid until the next read.
    std::string_view GetBytes(size_t count);
    uint8_t GetByte() { return static_cast<uint8_t>(GetNumber(1)); }
    int16_t GetInteger() { return static_cast<int16_t>(GetNumber(2)); }
    uint32_t GetLongInt() { return GetNumber(4); }
    /// The offset of the next byte.
    int64_t GetFilePosition() const { return mBlockStart + static_cast<int64_t>(mNextByte); }
    void SetFilePosition(int64_t position);
    /// Drops the bytes that are used up, and adds a block. False at the end of the file.
    bool ReadBlockBinary();

    File mFile;
    /// That of the values, from the opening on.
    Locale mLocale{LocaleType::kEnglish};
    char16_t mFieldSeparator = 0;
    bool mQuotesRecognized = true;

private:
    /// By column, from the records that are sampled; a column without an entry has one.
    std::vector<int16_t> mRepetitionCounts;
    /// What ended the value that was read last.
    enum class Separator : uint8_t { kRecord, kField, kRepetition };

    uint32_t GetNumber(size_t size);
    bool ReadBlockText();
    bool HasCharacter() { return mNextCharacter < mCharacters.size() || ReadBlockText(); }
    /// Takes the characters in the buffer up to the first that may have a meaning.
    std::u16string_view TakePlainRun();
    bool GetNextLump(DBData* value);
    /// The characters of the line ahead, its end among them, where it holds no value: field and repetition separators
    /// alone, and empty quoted values between them. 0 for a line that holds one, and for one that goes on past the
    /// text decoded so far, which is read as any other.
    size_t GetBlankLineLength() const;
    /// Notes the separator when `character` is one.
    bool EndsValue(char16_t character);

    int64_t mFileLength = 0;
    /// Where `mBytes` lie in the file.
    int64_t mBlockStart = 0;
    std::string mBytes;
    size_t mNextByte = 0;
    uint32_t mBlocksRead = 0;
    unistring mCharacters;
    size_t mNextCharacter = 0;
    char16_t mCurrentCharacter = 0;
    Separator mLastSeparator = Separator::kRecord;
    /// One pair of quotes may hold several repetitions.
    bool mInQuotes = false;
    unistring mValueText;
};

}  // namespace Zelto
