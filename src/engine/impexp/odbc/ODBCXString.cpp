/*
 * Edits UTF-16 text in a buffer that grows by doubling, from 256 to at most 32,768 units, and
 * keeps a zero after the text. Insertions and replacements build the new text apart and assign it,
 * so that the assignment alone enforces the size limit. Removals work inside the buffer and cut it
 * through SetLength. ReleaseBuffer sets the length and the zero together, so whatever writes
 * through GetBuffer has to end with it.
 */
#include "engine/impexp/odbc/ODBCXString.h"

#include <algorithm>

#include "basekit/text/Unicode.h"

namespace Zelto {
namespace {

// Tab, line feed and carriage return lie below this and are stripped too, while units 21 to 31
// stay.
constexpr char16_t kFirstKeptByStrip = 21;

}  // namespace

char16_t ODBCToLower(char16_t unit) { return Unicode::FoldCase(unit); }

bool ODBCCharactersEqual(char16_t a, char16_t b, bool caseSensitive) {
    return caseSensitive ? a == b : ODBCToLower(a) == ODBCToLower(b);
}

ODBCXString& ODBCXString::operator=(View text) {
    if (text.size() >= kMaxSize) return *this;
    // It may lie in the buffer.
    const std::u16string copy(text);
    const auto length = static_cast<uint32_t>(copy.size());
    // An empty text still asks for one unit: it then has a buffer and can equal another empty
    // string.
    std::ranges::copy(copy, GetBuffer(std::max(length, 1u)));
    ReleaseBuffer(length);
    return *this;
}

ODBCXString& ODBCXString::operator=(char16_t unit) {
    if (unit) return *this = View(&unit, 1);
    DeleteBuffer();
    return *this;
}

ODBCXString& ODBCXString::operator+=(View text) {
    Insert(text, mLength);
    return *this;
}

bool ODBCXString::operator==(const ODBCXString& other) const {
    return GetCapacity() > 0 && other.GetCapacity() > 0 && GetText() == other.GetText();
}

int ODBCXString::CompareNoCase(const char16_t* other) const {
    // 0 when both sides are missing, 1 when just one is.
    if (GetCapacity() == 0 || !other) return GetCapacity() > 0 || other;
    const char16_t* own = mBuffer.data();
    for (; *own && ODBCCharactersEqual(*own, *other, false); ++own) ++other;
    return ODBCToLower(*own) - ODBCToLower(*other);
}

// The buffer

void ODBCXString::SetBufferSize(uint32_t size) {
    if (size == 0) return DeleteBuffer();
    // Doubles until the capacity exceeds `size`: 300 gives 512, and 256 gives 512 as well. It
    // never shrinks here.
    uint32_t capacity = std::max(GetCapacity(), kMinLen);
    while (capacity <= std::min(size, kMaxSize)) capacity *= 2;
    mBuffer.resize(capacity);
}

void ODBCXString::DeleteBuffer() {
    mBuffer = {};
    mLength = 0;
}

bool ODBCXString::GrowBuffer(uint32_t count) {
    // mLength stays below kMaxSize, so the subtraction can't wrap. At length 32,700, 66 more units
    // fit and 67 don't, as one is left for the zero.
    if (count >= kMaxSize - mLength) return false;
    SetBufferSize(mLength + count + 1);
    return true;
}

char16_t* ODBCXString::GetBuffer(uint32_t size) {
    if (size > 0) SetBufferSize(size);
    return GetCapacity() > 0 ? mBuffer.data() : nullptr;
}

void ODBCXString::ReleaseBuffer(uint32_t length) {
    if (length == kNotFound) length = static_cast<uint32_t>(View(mBuffer.c_str()).size());
    mLength = std::min(length, kMaxSize - 1);
    SetBufferSize(mLength + 1);
    mBuffer[mLength] = 0;
}

void ODBCXString::SetLength(uint32_t length) {
    if (length < mLength) ReleaseBuffer(length);
    if (length > mLength) SetBufferSize(length);
}

// Searching

bool ODBCXString::Search(View needle, uint32_t& position, uint32_t start, bool caseSensitive) const {
    if (start >= mLength) return false;
    const View text = GetText();
    const auto equal = [=](char16_t a, char16_t b) { return ODBCCharactersEqual(a, b, caseSensitive); };
    const auto match = std::search(text.begin() + start, text.end(), needle.begin(), needle.end(), equal);
    if (match != text.end()) position = static_cast<uint32_t>(match - text.begin());
    return match != text.end();
}

uint32_t ODBCXString::ScanBefore(View needle, uint32_t start, bool caseSensitive) const {
    // Search leaves `position` alone when it fails, so this preset is then the answer.
    uint32_t position = mLength + 1;
    Search(needle, position, start, caseSensitive);
    return position;
}

uint32_t ODBCXString::ScanAfter(View needle, uint32_t start, bool caseSensitive) const {
    // In a text of 10 units, a needle of 4 found at 6 gives 10; one not found gives 11 + 4, cut
    // back to 11.
    return std::min(ScanBefore(needle, start, caseSensitive) + static_cast<uint32_t>(needle.size()), mLength + 1);
}

uint32_t ODBCXString::ScanReverse(char16_t unit) const {
    return static_cast<uint32_t>(std::min<size_t>(GetText().rfind(unit), mLength + 1));
}

// Editing

uint32_t ODBCXString::Insert(View text, uint32_t position) {
    Replace(position, 0, text, false);
    return position + static_cast<uint32_t>(text.size());
}

void ODBCXString::Replace(uint32_t position, uint32_t count, View text, bool prefixN) {
    std::u16string result(GetText());
    result.replace(std::min(position, mLength), count, text);
    // Replacing the 2 units at 5 of a = 'op' by x finds the quote at 4 and gives a = N'x'. The
    // text before `position` is unchanged, so the quote's index holds in `result`.
    const size_t quote = prefixN && position > 0 && position < mLength ? result.rfind(u'\'', position - 1) : View::npos;
    if (quote != View::npos && quote > 0) result.insert(quote, 1, u'N');
    *this = View(result);
}

void ODBCXString::Replace(View find, View with, uint32_t start, bool prefixN) {
    uint32_t position = 0;
    if (GetCapacity() == 0 || Search(find, position, start, true)) {
        Replace(position, static_cast<uint32_t>(find.size()), with, prefixN);
    }
}

template <class Predicate>
uint32_t ODBCXString::RemoveIf(Predicate unwanted) {
    const uint32_t before = mLength;
    SetLength(
        static_cast<uint32_t>(std::remove_if(mBuffer.data(), mBuffer.data() + mLength, unwanted) - mBuffer.data()));
    return before - mLength;
}

uint32_t ODBCXString::Strip(char16_t unit) {
    return RemoveIf([unit](char16_t each) { return each == unit; });
}

uint32_t ODBCXString::StripNonPrintables() {
    return RemoveIf([](char16_t each) { return each < kFirstKeptByStrip; });
}

uint32_t ODBCXString::TruncateAt(char16_t unit) {
    // A unit that isn't found gives a huge index, which the minimum turns into no cut.
    SetLength(std::min(Find(unit), mLength));
    return mLength;
}

}  // namespace Zelto
