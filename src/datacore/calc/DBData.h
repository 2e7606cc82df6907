#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/locale/Locale.h"
#include "basekit/number/FixPt.h"
#include "basekit/text/unistring.h"
#include "basekit/time/DateTime.h"
#include "datacore/calc/DBDataType.h"

namespace Json {
class Value;
}

namespace Zelto {
namespace Unicode {
class PieceDecoder;
}

class DBBinaryData;
class DBDataEncoder;
class DBFileUser;
class HBAbstractKey;
class HBPosition;
class Text;

/// The value of a field, a variable or a formula: a type, a styled text and the locale in which that text is read.
///
/// The text is kept as it was given, whether or not it is a value of the type ("12 kg", "next week"). A value that was
/// set as a number or a date writes its text only when asked for it, so one value must not be used by two threads at
/// once, even to read. Any value can be read as any type.
class DBData {
public:
    struct TempDeleter {
        void operator()(DBData* data) const { ReleaseTempBuffer(data); }
    };
    using Temp = std::unique_ptr<DBData, TempDeleter>;

    /// An empty value without a type, in the system locale.
    DBData();
    /// An empty value in the locale of `file`, to which the font ids of its styles belong.
    explicit DBData(const DBFileUser& file, DBDataType type = DBDataType::kText);
    /// A second view of `text`, which must outlive the value: a change through either shows in both.
    DBData(const DBFileUser* file, Text& text, DBDataType type = DBDataType::kText);
    /// Copies take the content; a value that is bound to a text stays bound, and a new copy never is.
    DBData(const DBData& other);
    DBData(DBData&& other);
    DBData& operator=(const DBData& other);
    DBData& operator=(DBData&& other);
    ~DBData();

    static DBData FromText(std::u16string_view text, const Locale& locale = Locale());
    static DBData FromNumber(const FixPt& number, const Locale& locale = Locale());

    /// Empty values from a pool, which keep their buffers. Any thread may release one; `delete` is allowed too.
    static Temp GetTempDBData() { return Temp(GrabTempBuffer()); }
    static DBData* GrabTempBuffer();
    static void ReleaseTempBuffer(DBData* data);

    DBDataType GetDataType() const { return mType; }
    const Locale& GetLocale() const { return mLocale; }
    /// Changes the locale in which the text is read, without rewriting it: see `Translate`.
    void SetLocale(const Locale& locale) {
        if (mLocale == locale) return;
        mLocale = locale;
        mTextCurrent = false;
    }
    /// The file to which the font ids belong, or null. It is only compared, until `TranslateFonts`.
    const DBFileUser* GetFileUser() const { return mFile; }
    void SetFileUser(const DBFileUser* file) { mFile = file; }
    /// Whether this is a second view of a text, which every change writes through.
    bool IsBound() const { return mBound; }
    /// Marks a find criterion, whose text no conversion may rewrite.
    bool IsFindRequest() const { return mFindRequest; }
    void SetFindRequest(bool findRequest) { mFindRequest = findRequest; }
    /// Marks a text that `Translate` leaves as it is spelled, as a value that a field keeps as text, which a date or
    /// time field would otherwise rewrite as the part that it reads of it. Neither copied nor kept by Clear.
    void SetSpellingKept(bool kept) { mSpellingKept = kept; }

    bool IsEmpty() const;
    /// False for a failed result, and for a text that is not empty and is no value of the type.
    bool IsValid() const;
    /// Whether this is the result of a computation that failed.
    bool IsFailure() const { return mForm == Form::kInvalid; }
    /// Whether there is content that could be written to a file.
    bool IsExportable() const;
    size_t GetMemoryFootprint() const;

    /// Empties the value and drops the find mark; the locale stays.
    void Clear(DBDataType type = DBDataType::kNone);
    /// As Clear, and the text's room goes too, which Clear keeps for the next text: for a long one that is done with.
    /// A value bound to a text only clears it.
    void Release(DBDataType type = DBDataType::kNone);
    /// Makes the value a failed result, whose text is "?".
    void SetInvalid(DBDataType type = DBDataType::kText);

    /// Sets the text as it is. With a file, the locale is the file's and the fonts are taken to be its own.
    Error SetAsText(std::u16string_view text, const Locale& locale, DBDataType type = DBDataType::kText);
    /// SetAsText, taking the string's storage over: for a long text that is not to be held twice.
    Error AdoptText(unistring&& text, const Locale& locale, DBDataType type = DBDataType::kText);
    Error SetAsText(const Text& text, const Locale& locale, DBDataType type = DBDataType::kText);
    /// The same, taking over the text's characters and styles.
    Error SetAsText(Text&& text, const Locale& locale, DBDataType type = DBDataType::kText);
    Error SetAsText(std::u16string_view text, const DBFileUser& file, DBDataType type = DBDataType::kText);
    Error SetAsText(const Text& text, const DBFileUser& file, DBDataType type = DBDataType::kText);
    Error SetAsText(Text&& text, const DBFileUser& file, DBDataType type = DBDataType::kText);
    /// As SetAsText with the text that the value shows, which is not copied when the value holds it as its text.
    Error KeepText(const DBFileUser& file, DBDataType type = DBDataType::kText);
    /// Malformed bytes become U+FFFD and give an error.
    Error SetAsUTF8(std::string_view bytes, const Locale& locale, DBDataType type = DBDataType::kText);
    /// For a date the number counts days; for a time or a timestamp, seconds.
    void SetAsNumber(const FixPt& number, DBDataType type = DBDataType::kNumber);
    void SetAsBoolean(bool value) { SetAsNumber(FixPt(value)); }
    /// Takes the parts of `value` that `type` (date, time or timestamp) has.
    void SetDateTime(const DateTime& value, DBDataType type);
    /// Makes the value a container; its text is the name of the content.
    void SetBinaryData(const DBBinaryData& binary);
    /// Makes the value text and appends to it.
    void AppendText(std::u16string_view text);

    /// What these two return is valid until the value changes.
    const Text& GetAsText() const;
    std::u16string_view GetAsView() const;
    unistring GetAsUnistring() const { return GetAsView(); }
    std::string GetAsUTF8() const;
    /// The text, to be edited or restyled in place. From here on it alone says what the value is.
    Text& GetWritableText();
    Text* operator->() { return &GetWritableText(); }
    const Text* operator->() const { return &GetAsText(); }

    /// Invalid, and so zero, when there is no number. A date gives days; a time or a timestamp, seconds.
    FixPt GetAsNumber() const { return mForm == Form::kNumber ? mNumber : ReadNumber(); }
    /// The number of a value that was set as one, which is read without a copy; null for any other value.
    const FixPt* GetHeldNumber() const { return mForm == Form::kNumber ? &mNumber : nullptr; }
    /// The number of a value that was set as one and is bound to no text, to be changed in place and then settled by
    /// `SettleNumber`; null for any other value. Sums in a loop thus make no new value.
    FixPt* EditHeldNumber() { return mForm == Form::kNumber && !mBound ? &mNumber : nullptr; }
    /// Leaves what `SetAsNumber` of the changed number leaves.
    void SettleNumber();
    /// True for a number other than zero, a valid date or time, a container with content, and the words "true", "yes".
    bool GetAsBoolean() const;
    /// Empty for an empty value, invalid for one that is no such thing.
    DateTime GetAsDateType(DBDataType type) const;
    DateTime GetAsDate() const { return GetAsDateType(DBDataType::kDate); }
    DateTime GetAsTime() const { return GetAsDateType(DBDataType::kTime); }
    DateTime GetAsTimeStamp() const { return GetAsDateType(DBDataType::kTimeStamp); }

    /// Whether the value holds binary data; a container may also hold plain text.
    bool HasBinaryData() const;
    /// Empty for a value that holds none.
    const DBBinaryData& GetBinaryData() const;
    /// Makes the value a container and gives its binary data for writing.
    DBBinaryData& GetWritableBinaryData();

    /// The text as JSON, valid until the value changes or is asked again; null when it is not JSON.
    const Json::Value* GetAsConstJsonValue() const;
    /// The error by which a JSON reader's complaint is reported; the message travels as its detail.
    static Error HandleJsonParseError(std::string_view message);

    /// Changes the type. A number, date or time is converted by value; a text stays as it is and is read anew.
    void ConvertData(DBDataType type);
    /// `ConvertData`, then rewrites a valid number, date or time as it would be typed in `locale`, which becomes the
    /// value's. Digits and words around a number stay as entered.
    void Translate(DBDataType type, const Locale& locale);
    /// The same for the locale of `file`, or the system's when it is null.
    void Translate(const DBFileUser* file, DBDataType type);
    /// Replaces the font ids by those that the same fonts have in `destination`.
    void TranslateFonts(const DBFileUser& destination);

    /// Negative, zero or positive: by value when both are numbers, dates or times (a text that is one counts), else as
    /// texts ignoring case.
    int Compare(const DBData& other) const;
    /// Finds `value` as a whole line of this value's text, comparing as values of `type`.
    bool FindValueInList(const DBData& value, DBDataType type, size_t& position, size_t& length) const;

    /// Stores the value under `key`, as `type`, in the locale and with the fonts of `file`. An empty value removes it.
    Error Save(HBPosition& position, const DBFileUser& file, const HBAbstractKey& key,
               DBDataType type = DBDataType::kText) const;
    /// Reads what `Save` stored, or a plain stored text, as `type`. `kDataMissing` leaves the value empty.
    Error Load(const DBFileUser& file, const HBPosition& position, const HBAbstractKey& key,
               DBDataType type = DBDataType::kText);
    /// Stores and reads a value with its type, so that it means the same under any locale; it is read into `locale`.
    Error WriteTranslatedTextData(HBPosition& position, const HBAbstractKey& key) const;
    Error ReadTranslatedTextData(const HBPosition& position, const HBAbstractKey& key, const Locale& locale);

    /// Appends a compact form of the type and content, binary data included, without the locale. `ReadFrom` takes the
    /// whole of such a form and is told the locale; when it fails the value is empty.
    void AppendTo(std::string& bytes) const;
    Error ReadFrom(std::string_view bytes, const Locale& locale);
    /// Whether ReadFrom makes of such a form a text value whose text is all ASCII, and is `text`, whatever the locale.
    static bool IsASCIIText(std::string_view bytes, std::string_view& text);
    /// Whether ReadFrom makes of such a form a text value of other characters, without styles, whatever the locale;
    /// its text is then expanded into `text`.
    static bool IsUnicodeText(std::string_view bytes, unistring& text);
    class FormCheck;

    /// Hands the content to `encoder`: a container's main stream as bytes, anything else as text.
    Error RunEncoder(DBDataEncoder& encoder) const;

private:
    /// Which member holds the value.
    enum class Form : uint8_t { kEmpty, kText, kNumber, kDateTime, kBinary, kInvalid };

    struct JsonCache;

    void Become(Form form, DBDataType type);
    void ShowInBoundText();
    /// Bytes that are all below 0x80 widen to UTF-16 one for one, with no decoding.
    Error SetAsASCII(std::string_view bytes, const Locale& locale, DBDataType type);
    void CopyContent(const DBData& other);
    void CopyOtherForm(const DBData& other);
    /// `GetAsNumber` of a value that holds no number as such.
    FixPt ReadNumber() const;
    Text& TextStorage() const;
    void WriteText(unistring& out) const;
    void TranslateText(const Locale& locale);

    FixPt mNumber;
    DateTime mDateTime;
    Locale mLocale;
    const DBFileUser* mFile = nullptr;
    mutable Text* mText = nullptr;  ///< The bound text, or the owned one once there is one.
    mutable std::unique_ptr<Text> mOwnedText;
    std::shared_ptr<DBBinaryData> mBinary;  ///< Shared between copies until one writes.
    mutable std::shared_ptr<const JsonCache> mJson;
    DBDataType mType = DBDataType::kNone;
    Form mForm = Form::kEmpty;
    mutable bool mTextCurrent = false;  ///< Whether the text shows a value of another form.
    bool mBound = false;
    bool mFindRequest = false;
    bool mSpellingKept = false;
};

/// Tells whether ReadFrom takes a stored form that is read a piece at a time, for one too long to hold whole, holding
/// little of it. It can tell of a text without styles, of binary data and of an empty or invalid value; of a number, a
/// date or a styled text, the verdict stays unknown.
class DBData::FormCheck {
public:
    enum class Verdict { kReadable, kDamaged, kUnknown };

    FormCheck();
    FormCheck(const FormCheck&) = delete;
    FormCheck& operator=(const FormCheck&) = delete;
    ~FormCheck();

    /// Takes the next piece of the form, from its first byte on, `last` for the final one. False once the verdict is
    /// known, when no more pieces are needed.
    bool Add(std::string_view piece, bool last);
    /// Unknown until the last piece has been taken, unless the form is damaged or of no text.
    Verdict GetVerdict() const { return mVerdict; }

private:
    /// The part of binary data that is read next: its master type, its count of streams, then for each stream its
    /// type, the length of its bytes and its bytes.
    enum class Step : uint8_t { kMasterType, kCount, kType, kLength, kBytes };

    /// Sets the verdict; false, as no more pieces are needed.
    bool Decide(Verdict verdict);
    bool AddBinary(std::string_view piece, bool last);
    /// Begins reading the next stream of binary data, or decides when there is none.
    bool NextStream();

    std::unique_ptr<Unicode::PieceDecoder> mDecoder;
    bool mIsUnicode = false;
    bool mIsBinary = false;
    uint64_t mBytes = 0;
    bool mDone = false;
    Verdict mVerdict = Verdict::kUnknown;
    // Binary data.
    Step mStep = Step::kMasterType;
    uint64_t mField = 0;  ///< What has been read of a number of the form.
    unsigned mFieldBits = 0;
    uint64_t mStreamsLeft = 0;
    uint32_t mType = 0;
    uint64_t mBytesLeft = 0;  ///< Of the stream being read.
};

/// The arguments of a function or of a plug-in step.
using DBDataVect = std::vector<DBData>;

}  // namespace Zelto
