// The stored forms of a DBData.

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "basekit/text/Text.h"
#include "basekit/text/Unicode.h"
#include "datacore/calc/DBData.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/store/HBPosition.h"

namespace Zelto {

namespace {

/// The high half of a stored value's first byte; the low half is its type.
enum class Content : uint8_t { kEmpty, kASCII, kUnicode, kStyledText, kNumber, kDateTime, kBinary, kInvalid };

/// Eight bytes at a time, since every stored text that is read is checked.
bool IsASCII(std::string_view bytes) {
    constexpr uint64_t kHighBits = 0x8080'8080'8080'8080;
    uint64_t all = 0, word;
    if (bytes.size() < sizeof word) {
        for (const char byte : bytes) all |= static_cast<uint8_t>(byte);
        return (all & kHighBits) == 0;
    }
    for (size_t at = 0; at + sizeof word <= bytes.size(); at += sizeof word) {
        std::memcpy(&word, bytes.data() + at, sizeof word);
        all |= word;
    }
    // The last eight bytes cover what the steps left over.
    std::memcpy(&word, bytes.data() + bytes.size() - sizeof word, sizeof word);
    return ((all | word) & kHighBits) == 0;
}

/// Writes the low byte of each unit, eight at a time, and tells whether every unit was ASCII.
bool NarrowASCII(std::u16string_view text, char* to) {
    const char16_t* from = text.data();
    const char16_t* const end = from + text.size();
    char16_t all = 0;
#if defined(__SSE2__)
    __m128i wide = _mm_setzero_si128();
    for (constexpr size_t kStep = sizeof(__m128i) / sizeof(char16_t); end - from >= std::ptrdiff_t{kStep};) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        wide = _mm_or_si128(wide, units);
        // Only the bytes of units below 0x80 are kept, and then they are exact.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(units, units));
        from += kStep;
        to += kStep;
    }
    // Any bit above the lowest seven of any unit.
    const __m128i high = _mm_and_si128(wide, _mm_set1_epi16(static_cast<short>(0xFF80)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF) all = 0x80;
#endif
    for (; from != end; ++from) {
        all |= *from;
        *to++ = static_cast<char>(*from);
    }
    return all < 0x80;
}

void AppendStream(std::string& bytes, const SwapOStream& out) { bytes += out.GetBytes().AsStringView(); }

}  // namespace

void DBData::AppendTo(std::string& bytes) const {
    const auto header = [this](Content content) {
        return static_cast<char>(static_cast<uint8_t>(content) << 4 | static_cast<uint8_t>(mType));
    };
    const auto begin = [&](Content content) { bytes += header(content); };
    if (IsEmpty()) return begin(Content::kEmpty);
    if (mForm == Form::kInvalid) return begin(Content::kInvalid);
    if (mForm == Form::kNumber) {
        begin(Content::kNumber);
        return mNumber.AppendTo(bytes);
    }
    if (mForm == Form::kDateTime) {
        // The number, then how it is written: the clock and the date's mark, when they are not the locale's.
        begin(Content::kDateTime);
        GetAsNumber().AppendTo(bytes);
        const auto mark = static_cast<char>(mDateTime.HasDynamicMark() ? mDateTime.GetDateSeparator() : 0);
        const auto clock = static_cast<char>(mDateTime.HasTime() ? mDateTime.GetTimeStyle() : DateTime::TimeStyle());
        if (mark || clock) bytes += clock;
        if (mark) bytes += mark;
        return;
    }
    if (mForm == Form::kText && !mText->HasStyles()) {
        // Narrowed as it is checked: most text is ASCII, and other text is taken back and compressed.
        const std::u16string_view text = mText->view();
        const size_t start = bytes.size();
        bytes.resize(start + 1 + text.size());
        if (NarrowASCII(text, bytes.data() + start + 1)) {
            bytes[start] = header(Content::kASCII);
            return;
        }
        bytes.resize(start);
        begin(Content::kUnicode);
        Unicode::AppendSCSU(text, bytes);
        return;
    }

    SwapOStream out;
    if (mForm == Form::kBinary) {
        begin(Content::kBinary);
        mBinary->Write(out);
    } else {
        begin(Content::kStyledText);
        out << *mText;
    }
    AppendStream(bytes, out);
}

Error DBData::ReadFrom(std::string_view bytes, const Locale& locale) {
    mLocale = locale;
    mFindRequest = false;
    const auto damaged = [this] {
        Clear();
        return Error::kFileDamaged;
    };
    if (bytes.empty()) return damaged();
    const auto header = static_cast<uint8_t>(bytes.front());
    const auto type = static_cast<DBDataType>(header & 0x0F);
    if (type > DBDataType::kUnknown) return damaged();
    bytes.remove_prefix(1);

    // Each content sets the whole value, as it replaces the one before.
    bool good = true;
    switch (const auto content = static_cast<Content>(header >> 4)) {
        case Content::kEmpty: Clear(type); break;
        case Content::kInvalid: SetInvalid(type); break;
        case Content::kASCII:
            // A damaged value may hold other bytes: those are decoded as UTF-8, malformed sequences and all.
            good = !(IsASCII(bytes) ? SetAsASCII(bytes, locale, type) : SetAsUTF8(bytes, locale, type));
            break;
        case Content::kUnicode: {
            unistring text;
            good = !Unicode::ExpandSCSU(bytes, text) && !SetAsText(text, locale, type);
            break;
        }
        case Content::kStyledText: {
            SwapIStream in{BlobProxy(bytes)};
            Text text;
            good = (in >> text).IsGood() && !SetAsText(text, locale, type);
            break;
        }
        case Content::kNumber:
            if (type == DBDataType::kNumber) {
                // Most stored numbers are those of number fields: they are read in place, with no copy.
                good = mNumber.ReadFrom(bytes);
                if (!good) break;
                if (!mNumber.IsValid()) {
                    SetInvalid(type);
                    break;
                }
                Become(Form::kNumber, type);
                ShowInBoundText();
                break;
            }
            [[fallthrough]];
        case Content::kDateTime: {
            FixPt number;
            good = number.ReadFrom(bytes);
            SetAsNumber(number, type);
            if (content == Content::kNumber || bytes.empty()) break;
            DateTime value = GetAsDateType(type);
            value.SetTimeStyle(static_cast<DateTime::TimeStyle>(bytes[0]));
            value.SetDateSeparator(bytes.size() > 1 ? static_cast<uint8_t>(bytes[1]) : 0);
            SetDateTime(value, type);
            break;
        }
        case Content::kBinary: {
            Clear();
            SwapIStream in{BlobProxy(bytes)};
            GetWritableBinaryData().Read(in);
            good = in.IsGood();
            break;
        }
        default: good = false;
    }
    return good ? Error() : damaged();
}

bool DBData::IsASCIIText(std::string_view bytes, std::string_view& text) {
    constexpr auto kHeader =
        static_cast<uint8_t>(static_cast<uint8_t>(Content::kASCII) << 4 | static_cast<uint8_t>(DBDataType::kText));
    if (bytes.empty() || static_cast<uint8_t>(bytes.front()) != kHeader || !IsASCII(bytes.substr(1))) return false;
    text = bytes.substr(1);
    return true;
}

bool DBData::IsUnicodeText(std::string_view bytes, unistring& text) {
    constexpr auto kHeader =
        static_cast<uint8_t>(static_cast<uint8_t>(Content::kUnicode) << 4 | static_cast<uint8_t>(DBDataType::kText));
    if (bytes.empty() || static_cast<uint8_t>(bytes.front()) != kHeader) return false;
    // ReadFrom fails where the text cannot be expanded or would be too long for a value.
    return !Unicode::ExpandSCSU(bytes.substr(1), text) && text.size() <= TextBuffer::kMaxLength;
}

DBData::FormCheck::FormCheck() = default;
DBData::FormCheck::~FormCheck() = default;

bool DBData::FormCheck::Decide(Verdict verdict) {
    mVerdict = verdict;
    mDone = true;
    return false;
}

bool DBData::FormCheck::Add(std::string_view piece, bool last) {
    if (mDone) return false;
    if (mIsBinary) return AddBinary(piece, last);
    if (!mDecoder) {
        if (piece.empty()) return Decide(Verdict::kDamaged);
        const auto header = static_cast<uint8_t>(piece.front());
        if (static_cast<DBDataType>(header & 0x0F) > DBDataType::kUnknown) return Decide(Verdict::kDamaged);
        const auto content = static_cast<Content>(header >> 4);
        // What follows the first byte of an empty or invalid value is never read.
        if (content == Content::kEmpty || content == Content::kInvalid) return Decide(Verdict::kReadable);
        if (content > Content::kInvalid) return Decide(Verdict::kDamaged);
        piece.remove_prefix(1);
        if (content == Content::kBinary) {
            mIsBinary = true;
            return AddBinary(piece, last);
        }
        if (content != Content::kASCII && content != Content::kUnicode) return Decide(Verdict::kUnknown);
        // A text of the first kind is read as UTF-8 when it holds other bytes than ASCII, as ReadFrom does.
        mIsUnicode = content == Content::kUnicode;
        using Scheme = Unicode::PieceDecoder::Scheme;
        mDecoder = std::make_unique<Unicode::PieceDecoder>(mIsUnicode ? Scheme::kSCSU : Scheme::kUTF8);
    }
    mBytes += piece.size();
    if (!mDecoder->Add(piece, last)) return Decide(Verdict::kDamaged);
    if (!last) return true;
    const uint64_t length = mIsUnicode ? mDecoder->GetUnitCount() : mBytes;
    return Decide(length <= TextBuffer::kMaxLength ? Verdict::kReadable : Verdict::kDamaged);
}

// As DBBinaryData::Read takes binary data: the bytes after the last stream are never read, and a stream of a type
// that came before replaces it.
bool DBData::FormCheck::AddBinary(std::string_view piece, bool last) {
    constexpr unsigned kVarIntBits = 64;
    constexpr unsigned kQuadCharBits = 32;
    while (!piece.empty()) {
        if (mStep == Step::kBytes) {
            const uint64_t taken = std::min<uint64_t>(mBytesLeft, piece.size());
            piece.remove_prefix(static_cast<size_t>(taken));
            mBytesLeft -= taken;
            if (mBytesLeft == 0 && !NextStream()) return false;
            continue;
        }
        const auto byte = static_cast<uint8_t>(piece.front());
        piece.remove_prefix(1);
        if (mStep == Step::kCount) {
            // Seven bits a byte, the lowest first, while the highest bit is set.
            mField |= uint64_t{byte & 0x7Fu} << mFieldBits;
            mFieldBits += 7;
            if (byte >= 0x80) {
                if (mFieldBits >= kVarIntBits) return Decide(Verdict::kDamaged);
                continue;
            }
            mStreamsLeft = mField;
            mField = 0;
            mFieldBits = 0;
            if (mStreamsLeft == 0) return Decide(Verdict::kReadable);
            mStep = Step::kType;
            continue;
        }
        // A four-byte number, the highest byte first.
        mField = mField << 8 | byte;
        mFieldBits += 8;
        if (mFieldBits < kQuadCharBits) continue;
        const auto field = static_cast<uint32_t>(mField);
        mField = 0;
        mFieldBits = 0;
        switch (mStep) {
            case Step::kMasterType: mStep = Step::kCount; break;
            case Step::kType:
                if (QuadChar(field).IsEmpty()) return Decide(Verdict::kDamaged);
                mType = field;
                mStep = Step::kLength;
                break;
            default:
                // A stream that names the master type is of any length.
                if (field > DBBinaryData::kMaxStreamSize && !DBBinaryData::IsMasterMarker(QuadChar(mType)))
                    return Decide(Verdict::kDamaged);
                mBytesLeft = field;
                mStep = Step::kBytes;
                if (mBytesLeft == 0 && !NextStream()) return false;
        }
    }
    return last ? Decide(Verdict::kDamaged) : true;
}

bool DBData::FormCheck::NextStream() {
    if (--mStreamsLeft == 0) return Decide(Verdict::kReadable);
    mStep = Step::kType;
    return true;
}

Error DBData::SetAsASCII(std::string_view bytes, const Locale& locale, DBDataType type) {
    mLocale = locale;
    Become(Form::kText, type);
    return TextStorage().SetFromLatin1(bytes);
}

Error DBData::WriteTranslatedTextData(HBPosition& position, const HBAbstractKey& key) const {
    DBData canonical = *this;
    canonical.Translate(mType, Locale(Locale::Type::kCanonical));
    std::string bytes;
    canonical.AppendTo(bytes);
    return position.Put(key, BlobProxy(bytes));
}

Error DBData::ReadTranslatedTextData(const HBPosition& position, const HBAbstractKey& key, const Locale& locale) {
    const auto bytes = position.GetShared(key);
    Clear();
    const Error error = bytes ? ReadFrom(*bytes, Locale(Locale::Type::kCanonical)) : Error::kDataMissing;
    Translate(mType, locale);
    return error;
}

}  // namespace Zelto
