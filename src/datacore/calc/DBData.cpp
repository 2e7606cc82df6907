/*
 * Holds one value in the form it was set in and derives the other readings from it on request.
 * Setters go through Become, which drops what was derived from the previous content, and then fill
 * the member that the new form names. GetAsText spells a number, date or container into the text
 * buffer when it is first asked; a value bound to an outside text is spelled at once instead.
 * ConvertData and Translate change type and locale, and Compare picks a common type for two
 * values. Released temporary values wait in a pool per thread, with their text buffers.
 */
#include "datacore/calc/DBData.h"

#include <json/value.h>

#include "basekit/core/ErrorString.h"
#include "basekit/text/Collator.h"
#include "basekit/text/Text.h"
#include "basekit/text/TextIterator.h"
#include "basekit/text/Unicode.h"
#include "datacore/calc/DBDataEncoder.h"
#include "datacore/calc/DBJson.h"
#include "datacore/library/DBBinaryData.h"

namespace Zelto {

namespace {

using Type = DBDataType;

// A boolean is held as a number, so it is read and compared as one.
constexpr bool IsNumberType(Type type) { return type == Type::kNumber || type == Type::kBoolean; }
constexpr bool IsQuantityType(Type type) { return IsNumberType(type) || IsDateOrTimeType(type); }

/// The values that one thread has released.
class TempPool {
public:
    static constexpr size_t kMaxValues = 64;
    static constexpr size_t kMaxKeptLength = 64 * 1024;

    /// Null once the thread's pool is gone, for values that static objects release.
    /// Asked for every value that a calculation works with; the library is never loaded late, so its thread
    /// variables may live in the static block, which spares a call for each access.
    static TempPool* ForThisThread() {
        [[gnu::tls_model("initial-exec")]] static thread_local constinit TempPool* current = nullptr;
        [[gnu::tls_model("initial-exec")]] static thread_local constinit bool made = false;
        if (!made) {
            made = true;
            // Built on the thread's first request, its constructor sets `current`. `made` stays
            // true after the pool's destruction, so a later request gets null and not a second
            // pool.
            static thread_local TempPool pool(current);
        }
        return current;
    }

    /// The locale of a new value, which a released one gets back; the process keeps one system locale throughout.
    const Locale systemLocale;
    /// A stack: a calculation takes back the value it released last.
    DBData* values[kMaxValues];
    // The pool owns values[0] to values[count - 1]; the slots above are never initialised and must
    // not be read.
    size_t count = 0;

private:
    explicit TempPool(TempPool*& current) : mCurrent(current) { current = this; }
    // The pointer is cleared before the values are deleted, so that a release from here on finds
    // no pool and deletes its value.
    ~TempPool() {
        mCurrent = nullptr;
        for (size_t i = 0; i < count; ++i) delete values[i];
    }

    TempPool*& mCurrent;
};

DateTime DateTimeOfNumber(const FixPt& number, Type type) {
    if (type == Type::kTime) return DateTime::FromTimeSeconds(number);
    if (type == Type::kTimeStamp) return DateTime::FromTimeStampSeconds(number);
    return DateTime::FromDays(number.AsLongLong());
}

/// The parts of `value` that `type` has; invalid when it lacks them.
DateTime PartsFor(DateTime value, Type type) {
    // Returned before the validity test below, which would otherwise turn an empty value into an
    // invalid one.
    if (value.IsEmpty()) return value;
    if (type == Type::kTimeStamp && value.IsValidDate())
        value.SetTime(0, 0, 0, value.GetTimePart().GetMicrosSinceEpoch(), true);
    if (type == Type::kDate) value = value.GetDatePart();
    if (type == Type::kTime) value = value.GetTimePart();
    // A time needs a valid time of day; a date or timestamp needs a valid date. A bare time asked
    // for as a date therefore ends up invalid.
    if (type == Type::kTime ? !value.IsValidTime() : !value.IsValidDate()) value.Invalidate();
    return value;
}

DateTime DateTimeOfText(std::u16string_view text, const Locale& locale, Type type) {
    DateTime value;
    if (type == Type::kDate && value.SetDateFromText(text, locale)) return value;
    if (type == Type::kTime && value.SetTimeFromText(text, locale)) return value;
    // A date alone reads as a timestamp too, but is no time.
    if (type == Type::kTime && value.SetDateFromText(text, locale)) return PartsFor(value, type);
    // Also reached for a date whose text is not a plain date: a text with date and time is read
    // whole and then cut to its date. The result of the call can be ignored because PartsFor
    // checks validity.
    value.SetTimeStampFromText(text, locale);
    return PartsFor(value, type);
}

FixPt NumberOfDateTime(const DateTime& value, Type type) {
    if (!value.IsValid()) return FixPt::Invalid(FixPt::State::kNoNumber);
    return type == Type::kDate ? FixPt(value.GetDaysSinceEpoch()) : value.GetSecondsSinceEpoch();
}

/// The number by which `value` compares as a `type`; invalid when it is none.
FixPt Quantity(const DBData& value, Type type) {
    if (IsDateOrTimeType(type)) return NumberOfDateTime(value.GetAsDateType(type), type);
    FixPt number = value.GetAsNumber();
    // A number that was merely extracted from a value of text type does not count, so Compare
    // falls back to comparing texts. The same state is accepted from a value typed as a number or
    // a date.
    const bool mereText = !IsQuantityType(value.GetDataType()) && number.GetState() == FixPt::State::kExtracted;
    return mereText ? FixPt::Invalid() : number;
}

// A number on either side wins, so a date against a number compares by its days. A timestamp
// against a time compares by time of day alone, and against a date or a text as a timestamp. Two
// texts give no quantity type, which sends Compare on to the collator.
Type CommonType(Type left, Type right) {
    if (IsNumberType(left) || IsNumberType(right)) return Type::kNumber;
    if (left == Type::kTimeStamp || right == Type::kTimeStamp) {
        return left == Type::kTime || right == Type::kTime ? Type::kTime : Type::kTimeStamp;
    }
    return IsDateOrTimeType(left) ? left : right;
}

}  // namespace

// `text` is the exact text that was parsed and serves as the cache's key. A failed parse is kept
// too, with `valid` false, so the same bad text is not parsed again.
struct DBData::JsonCache {
    unistring text;
    Json::Value value;
    bool valid = false;
};

DBData::DBData() = default;

DBData::DBData(const DBData& other) : mLocale(other.mLocale) { CopyContent(other); }

DBData::DBData(DBData&& other) : mLocale(other.mLocale) { *this = std::move(other); }

DBData::~DBData() = default;

DBData& DBData::operator=(const DBData& other) {
    // Copying a value onto itself would lose its content, since Become resets the binary data
    // before it could be read.
    if (this != &other) CopyContent(other);
    return *this;
}

DBData& DBData::operator=(DBData&& other) {
    if (this == &other) return *this;
    // Buffers change hands only between two unbound values when the source is a text. A bound
    // value does not own its text, so its content has to be copied.
    if (mBound || other.mBound || other.mForm != Form::kText) return *this = other;
    Become(Form::kText, other.mType);
    mLocale = other.mLocale;
    mFile = other.mFile;
    mFindRequest = other.mFindRequest;
    mSpellingKept = false;
    // Pointer and owner are swapped together, so `mText` still points at the text its own value
    // owns. The source receives this value's old buffer, which Clear keeps for its next text.
    std::swap(mText, other.mText);
    std::swap(mOwnedText, other.mOwnedText);
    other.Clear();
    return *this;
}

void DBData::CopyContent(const DBData& other) {
    // Has to come first: it resets the binary data and the JSON cache, which CopyOtherForm then
    // fills from the source.
    Become(other.mForm, other.mType);
    mLocale = other.mLocale;
    mFile = other.mFile;
    mFindRequest = other.mFindRequest;
    mSpellingKept = false;
    // Every read of a variable copies a value, mostly a number, so the other forms are left to a function of their own.
    if (mForm == Form::kNumber) {
        mNumber = other.mNumber;
    } else {
        CopyOtherForm(other);
    }
    ShowInBoundText();
}

void DBData::CopyOtherForm(const DBData& other) {
    if (mForm == Form::kDateTime) mDateTime = other.mDateTime;
    if (mForm == Form::kBinary) mBinary = other.mBinary;
    // Two values bound to the same text already share their characters, so there is nothing to
    // copy.
    if (mForm == Form::kText && mText != other.mText) {
        TextStorage().Set(*other.mText);
        mJson = other.mJson;
    }
}

DBData DBData::FromText(std::u16string_view text, const Locale& locale) {
    DBData data;
    data.SetAsText(text, locale);
    return data;
}

DBData DBData::FromNumber(const FixPt& number, const Locale& locale) {
    DBData data;
    data.mLocale = locale;
    data.SetAsNumber(number);
    return data;
}

DBData* DBData::GrabTempBuffer() {
    TempPool* pool = TempPool::ForThisThread();
    if (!pool || pool->count == 0) return new DBData;
    return pool->values[--pool->count];
}

void DBData::ReleaseTempBuffer(DBData* data) {
    TempPool* pool = TempPool::ForThisThread();
    // A bound value is not pooled, as it would carry a pointer to someone else's text to its next
    // user. The length is in UTF-16 units: a text of 65,536 is kept, one of 65,537 is deleted with
    // its value.
    const bool kept = data && pool && !data->mBound && pool->count < TempPool::kMaxValues &&
                      !(data->mText && data->mText->size() > TempPool::kMaxKeptLength);
    if (!kept) return delete data;
    data->Clear();
    data->mLocale = pool->systemLocale;
    data->mFile = nullptr;
    pool->values[pool->count++] = data;
}

// Switches form and type and discards what was derived. The old characters stay in the text
// buffer, merely marked as out of date, so whoever needs the old text, binary data or JSON must
// take it before this call.
void DBData::Become(Form form, DBDataType type) {
    mForm = form;
    mType = type;
    mTextCurrent = false;
    if (mBinary) mBinary.reset();
    if (mJson) mJson.reset();
}

void DBData::ShowInBoundText() {
    if (mBound) GetWritableText();
}

// Const, because reading a number as text may have to create the buffer. Whoever sets the form to
// kText must also see to it that `mText` is not null, as IsEmpty and others dereference it
// unchecked.
Text& DBData::TextStorage() const {
    if (!mText) {
        mOwnedText = std::make_unique<Text>();
        mText = mOwnedText.get();
    }
    return *mText;
}

// An empty value writes nothing, so `out` must be empty on entry. Binary data without a file name
// shows its four-character type instead.
void DBData::WriteText(unistring& out) const {
    if (mForm == Form::kNumber) mNumber.GetText(out, mLocale);
    if (mForm == Form::kDateTime) mDateTime.GetText(out, mLocale);
    if (mForm == Form::kInvalid) out = u"?";
    if (mForm == Form::kBinary) {
        out = mBinary->GetFileName().GetName();
        if (out.empty()) out = mBinary->GetMasterType().GetQuadAsText().Trim();
    }
}

bool DBData::IsEmpty() const {
    if (mForm == Form::kText) return mText->empty();
    return mForm == Form::kEmpty || (mForm == Form::kBinary && mBinary->IsEmpty());
}

bool DBData::IsValid() const {
    if (mForm != Form::kText) return mForm != Form::kInvalid;
    if (IsDateOrTimeType(mType)) {
        const DateTime value = GetAsDateType(mType);
        return value.IsValid() || value.IsEmpty();
    }
    // Text of a type other than number, date, time or timestamp is valid whatever it says, and so
    // is an empty number.
    return mType != Type::kNumber || IsEmpty() || GetAsNumber().IsValid();
}

bool DBData::IsExportable() const {
    if (mForm == Form::kBinary) return mBinary->GetMasterType() != QuadChar::kType_None;
    return mType != Type::kContainer && !IsEmpty();
}

size_t DBData::GetMemoryFootprint() const {
    const size_t text = mText ? sizeof(Text) + mText->size() * sizeof(char16_t) : 0;
    // Binary data shared between copies is counted in full for each of them.
    return sizeof(DBData) + text + (mBinary ? mBinary->GetTotalSize() : 0);
}

void DBData::Clear(DBDataType type) {
    Become(Form::kEmpty, type);
    mFindRequest = false;
    mSpellingKept = false;
    ShowInBoundText();
}

void DBData::Release(DBDataType type) {
    Clear(type);
    if (mBound) return;
    mOwnedText.reset();
    mText = nullptr;
}

void DBData::SetInvalid(DBDataType type) {
    Become(Form::kInvalid, type);
    ShowInBoundText();
}

Error DBData::SetAsText(std::u16string_view text, const Locale& locale, DBDataType type) {
    mLocale = locale;
    Become(Form::kText, type);
    return TextStorage().Set(text);
}

Error DBData::AdoptText(unistring&& text, const Locale& locale, DBDataType type) {
    mLocale = locale;
    Become(Form::kText, type);
    return TextStorage().Adopt(std::move(text));
}

Error DBData::SetAsText(const Text& text, const Locale& locale, DBDataType type) {
    mLocale = locale;
    Become(Form::kText, type);
    // The caller may pass this value's own text, as returned by GetAsText; then just its type and
    // locale change and the characters stay where they are.
    return &text == mText ? Error() : TextStorage().Set(text);
}

Error DBData::SetAsText(Text&& text, const Locale& locale, DBDataType type) {
    mLocale = locale;
    Become(Form::kText, type);
    if (&text != mText) TextStorage() = std::move(text);
    return {};
}

Error DBData::SetAsUTF8(std::string_view bytes, const Locale& locale, DBDataType type) {
    mLocale = locale;
    Become(Form::kText, type);
    return TextStorage().ConvertFromNonUnichars(bytes.data(), bytes.size(), Unicode::Encoding::kUTF8);
}

void DBData::SetAsNumber(const FixPt& number, DBDataType type) {
    if (!number.IsValid()) return SetInvalid(type);
    if (IsDateOrTimeType(type)) return SetDateTime(DateTimeOfNumber(number, type), type);
    mNumber = number;
    mNumber.SetKeepAsIs(false);
    Become(Form::kNumber, type == Type::kBoolean ? type : Type::kNumber);
    // For a text type the number is first held as a number, then spelled by ConvertData: 12
    // becomes the text "12" in the current locale.
    if (!IsNumberType(type)) ConvertData(type);
    ShowInBoundText();
}

// Become marks the text as out of date. If 5 has been read as text and is then edited to 6, the
// value would go on showing "5" without this call. A bound text needs no update, since
// EditHeldNumber gives null for a bound value.
void DBData::SettleNumber() {
    if (!mNumber.IsValid()) return SetInvalid(Type::kNumber);
    mNumber.SetKeepAsIs(false);
    Become(Form::kNumber, Type::kNumber);
}

void DBData::SetDateTime(const DateTime& value, DBDataType type) {
    if (!IsDateOrTimeType(type))
        type = !value.HasDate() ? Type::kTime : value.HasTime() ? Type::kTimeStamp : Type::kDate;
    mDateTime = PartsFor(value, type);
    Become(mDateTime.IsEmpty() ? Form::kEmpty : mDateTime.IsValid() ? Form::kDateTime : Form::kInvalid, type);
    ShowInBoundText();
}

void DBData::SetBinaryData(const DBBinaryData& binary) {
    // Copied before Become, because `binary` may be this value's own data, as in
    // GetWritableBinaryData, and Become lets go of it.
    auto copy = std::make_shared<DBBinaryData>(binary);
    Become(Form::kBinary, Type::kContainer);
    mBinary = std::move(copy);
    ShowInBoundText();
}

void DBData::AppendText(std::u16string_view text) {
    ConvertData(Type::kText);
    GetWritableText().Append(text);
}

const Text& DBData::GetAsText() const {
    // Binary data can be renamed through a reference that was handed out, so its text is never taken to be current.
    if (mForm == Form::kText || (mTextCurrent && mForm != Form::kBinary)) return *mText;
    static thread_local unistring scratch;
    scratch.clear();
    WriteText(scratch);
    Text& text = TextStorage();
    // A text that still matches is left alone; for binary data this test runs on every read, and
    // the text is rewritten once the name has changed.
    if (!mTextCurrent || scratch != text.view()) text.Set(scratch);
    mTextCurrent = true;
    return text;
}

std::u16string_view DBData::GetAsView() const {
    return mForm == Form::kEmpty ? std::u16string_view() : GetAsText().view();
}

std::string DBData::GetAsUTF8() const { return Unicode::ToUTF8(GetAsView()); }

// The text is brought up to date before the form changes, since the form decides how it is
// spelled. The type stays: a number 12 becomes the text "12", still typed as a number. Binary data
// keeps its form.
Text& DBData::GetWritableText() {
    GetAsText();
    if (mForm != Form::kBinary) mForm = Form::kText;
    return *mText;
}

FixPt DBData::ReadNumber() const {
    if (mForm == Form::kInvalid) return FixPt::Invalid();
    if (IsDateOrTimeType(mType)) return NumberOfDateTime(GetAsDateType(mType), mType);
    return mForm == Form::kText ? FixPt(mText->view(), mLocale) : FixPt::Invalid(FixPt::State::kNoNumber);
}

bool DBData::GetAsBoolean() const {
    if (mForm == Form::kNumber) return !mNumber.IsZero();
    if (mForm == Form::kBinary) return !mBinary->IsEmpty();
    if (IsDateOrTimeType(mType)) return GetAsDateType(mType).IsValid();
    if (const FixPt number = GetAsNumber(); number.IsValid()) return !number.IsZero();
    const std::u16string_view word = Unicode::Trim(GetAsView());
    return Unicode::CaseInsensitiveEqual(word, u"true") || Unicode::CaseInsensitiveEqual(word, u"yes");
}

DateTime DBData::GetAsDateType(DBDataType type) const {
    if (!IsDateOrTimeType(type)) type = IsDateOrTimeType(mType) ? mType : Type::kTimeStamp;
    if (IsEmpty()) return {};
    if (mForm == Form::kDateTime) return type == mType ? mDateTime : PartsFor(mDateTime, type);
    if (IsNumberType(mType)) return DateTimeOfNumber(GetAsNumber(), type);
    // Text typed as a date or time is first read as its own type, then reduced to the one asked
    // for. Thus a time of day written in a date field does not count when a timestamp is wanted.
    if (!IsDateOrTimeType(mType) || type == mType) return DateTimeOfText(GetAsView(), mLocale, type);
    return PartsFor(DateTimeOfText(GetAsView(), mLocale, mType), type);
}

bool DBData::HasBinaryData() const { return mBinary && !mBinary->IsEmpty(); }

const DBBinaryData& DBData::GetBinaryData() const {
    static const DBBinaryData none;
    return mBinary ? *mBinary : none;
}

DBBinaryData& DBData::GetWritableBinaryData() {
    // The count is 0 without data, 1 for a sole owner and more when copies share it. In all cases
    // but the sole owner a fresh copy is made, so writing does not show in other values.
    if (mBinary.use_count() != 1) SetBinaryData(GetBinaryData());
    return *mBinary;
}

const Json::Value* DBData::GetAsConstJsonValue() const {
    // The text may have been edited in place, so the cache is checked against it.
    if (!mJson || mJson->text != GetAsView()) {
        // A new object replaces the old cache instead of being updated, because copies of this
        // value may share it.
        auto cache = std::make_shared<JsonCache>();
        cache->text = GetAsView();
        cache->valid = DBJson::Parse(GetAsUTF8(), cache->value);
        mJson = std::move(cache);
    }
    return mJson->valid ? &mJson->value : nullptr;
}

Error DBData::HandleJsonParseError(std::string_view message) {
    return ErrorString(Error::kCommandInvalid, unistring(message));
}

void DBData::ConvertData(DBDataType type) {
    if (type == mType || type == Type::kUnknown || type == Type::kNone) return;
    // Here the content is kept and just the type changes. A number or date held by a find request
    // is turned into text first, so that its spelling is fixed from then on.
    if (mFindRequest || IsEmpty() || mForm == Form::kInvalid) {
        if (mForm == Form::kBinary) Clear();
        if (mForm == Form::kNumber || mForm == Form::kDateTime) GetWritableText();
        mType = type;
    } else if (type == Type::kBoolean) {
        SetAsNumber(FixPt(GetAsBoolean()), type);
    } else if (IsQuantityType(mType) && IsQuantityType(type) && IsValid()) {
        // Number, date, time and timestamp convert by value: a date becomes its count of days. A
        // text typed as a number that is not one fails IsValid and takes the branch below.
        type == Type::kNumber ? SetAsNumber(GetAsNumber()) : SetDateTime(GetAsDateType(type), type);
    } else {
        // Spelled before Become, which would drop the binary data and the form that say what to
        // write. A container thus becomes the text of its file name.
        GetAsText();
        Become(Form::kText, type);
    }
}

void DBData::Translate(DBDataType type, const Locale& locale) {
    // What is to become text is rewritten while it still has its type.
    if (IsQuantityType(type)) ConvertData(type);
    // Only the text of a number or a moment is written in a way of the locale.
    const bool spelled = IsNumberType(mType) || IsDateOrTimeType(mType);
    if (mForm == Form::kText && !mFindRequest && !mSpellingKept && spelled) TranslateText(locale);
    // The old locale had to stay until here, as TranslateText reads the text by it. For a held
    // number or date this marks the text as out of date, so it is next spelled in the new locale.
    SetLocale(locale);
    ConvertData(type);
}

void DBData::TranslateText(const Locale& locale) {
    if (IsDateOrTimeType(mType)) {
        const DateTime value = GetAsDateType(mType);
        if (!value.IsValid()) return;
        // An unbound text without styles can become a held date, which is spelled later. One that
        // is bound or styled is edited in place, so the outside text or the styles are not
        // bypassed.
        if (!mBound && !mText->HasStyles()) return SetDateTime(value, mType);
        mText->Replace(0, mText->size(), value.GetText(locale));
        return;
    }
    const International& from = mLocale.GetInternational();
    const bool sameSeparators =
        from.decimalSeparator == locale->decimalSeparator && from.thousandsSeparator == locale->thousandsSeparator;
    if (!IsNumberType(mType) || sameSeparators) return;
    const FixPt number = GetAsNumber();
    if (!number.IsValid()) return;

    unistring rewritten = mText->GetString();
    // Both separators are exchanged in a single pass, which lets them swap roles: "1.234,5"
    // becomes "1,234.5". Replacing one after the other throughout the text would merge them.
    for (char16_t& unit : rewritten) {
        if (unit == from.decimalSeparator) {
            unit = locale->decimalSeparator;
        } else if (unit == from.thousandsSeparator) {
            unit = locale->thousandsSeparator;
        }
    }
    // A stray character may be a separator in the new locale; the value matters more than its spelling.
    if (FixPt(rewritten, locale) != number) number.GetText(rewritten, locale);
    mText->Replace(0, mText->size(), rewritten);
}

int DBData::Compare(const DBData& other) const {
    if (mForm == Form::kNumber && other.mForm == Form::kNumber) return mNumber.Compare(other.mNumber);
    // An empty value sorts before a filled one: empty against filled gives 0 - 1 = -1, and two
    // empty values give 0.
    if (IsEmpty() || other.IsEmpty()) return other.IsEmpty() - IsEmpty();
    // Equal content gives zero; otherwise the order follows the digests and says nothing about
    // names or sizes.
    if (mBinary && other.mBinary) return mBinary->GetContentDigest().compare(other.mBinary->GetContentDigest());
    if (const Type type = CommonType(mType, other.mType); IsQuantityType(type)) {
        const FixPt left = Quantity(*this, type);
        const FixPt right = Quantity(other, type);
        if (left.IsValid() && right.IsValid()) return left.Compare(right);
    }
    return GetAsView() == other.GetAsView() ? 0 : Collator().Compare(GetAsView(), other.GetAsView());
}

bool DBData::FindValueInList(const DBData& value, DBDataType type, size_t& position, size_t& length) const {
    // The wanted value is converted once, on a copy, while `item` is reused for every line. Lines
    // are read in this value's locale. `position` and `length` refer to this value's text and are
    // left untouched when nothing matches.
    DBData wanted = value;
    wanted.ConvertData(type);
    DBData item;
    TextIterator lines(GetAsView());
    for (std::u16string_view line; lines.GetNextValue(line);) {
        item.SetAsText(line, mLocale, type);
        if (item.Compare(wanted) != 0) continue;
        position = lines.GetStart();
        length = line.size();
        return true;
    }
    return false;
}

Error DBData::RunEncoder(DBDataEncoder& encoder) const {
    // A container whose binary data is empty also goes this way and is encoded as its text.
    if (!HasBinaryData()) return encoder.EncodeText(GetAsView());
    ByteBuffer bytes;
    if (Error error = mBinary->WriteStreamToByteBuffer(mBinary->GetMasterType(), bytes)) return error;
    return encoder.EncodeBytes(bytes);
}

}  // namespace Zelto
