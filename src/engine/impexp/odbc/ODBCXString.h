#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Zelto {

class UniversalPath;

char16_t ODBCToLower(char16_t unit);
bool ODBCCharactersEqual(char16_t a, char16_t b, bool caseSensitive);

/// The text in which a query builder edits a statement. It never grows beyond kMaxSize: an edit that would make it is
/// ignored. A string without a buffer, as a new one is, equals none.
class ODBCXString {
public:
    using View = std::u16string_view;

    /// With the terminating zero.
    static constexpr uint32_t kMaxSize = 32'767;
    static constexpr uint32_t kMinLen = 256;
    static constexpr uint32_t kNotFound = UINT32_MAX;

    ODBCXString() = default;
    ODBCXString(View text) { *this = text; }
    /// Null is the empty text.
    ODBCXString(const char16_t* text) { *this = text; }
    ODBCXString& operator=(View text);
    ODBCXString& operator=(const char16_t* text) { return *this = text ? View(text) : View(); }
    /// Zero is DeleteBuffer.
    ODBCXString& operator=(char16_t unit);

    View GetText() const { return {mBuffer.data(), mLength}; }
    uint32_t GetLength() const { return mLength; }
    bool operator==(const ODBCXString& other) const;
    /// Below, equal to or above 0.
    int CompareNoCase(const char16_t* other) const;

    /// Zero is ignored; by the last, so is what is not ASCII.
    ODBCXString& operator+=(View text);
    ODBCXString& operator+=(const char16_t* text) { return text ? *this += View(text) : *this; }
    ODBCXString& operator+=(char16_t unit) { return unit ? *this += View(&unit, 1) : *this; }
    ODBCXString& operator<<(char16_t unit) { return unit <= 128 ? *this += unit : *this; }

    // The buffer

    uint32_t GetCapacity() const { return static_cast<uint32_t>(mBuffer.size()); }
    /// Makes room for more than `size` units; 0 is DeleteBuffer.
    void SetBufferSize(uint32_t size);
    void DeleteBuffer();
    /// Makes room for so many more units, if the limit allows.
    bool GrowBuffer(uint32_t count);
    /// To write into; ReleaseBuffer then sets the length, or with kNotFound measures it.
    char16_t* GetBuffer(uint32_t size);
    void ReleaseBuffer(uint32_t length = kNotFound);
    /// Cuts the text, or only makes room.
    void SetLength(uint32_t length);

    // Searching. The scans answer the length plus one when they find nothing.

    uint32_t Find(char16_t unit) const { return static_cast<uint32_t>(GetText().find(unit)); }
    bool Search(View needle, uint32_t& position, uint32_t start, bool caseSensitive) const;
    uint32_t ScanBefore(View needle, uint32_t start, bool caseSensitive) const;
    uint32_t ScanAfter(View needle, uint32_t start, bool caseSensitive) const;
    uint32_t ScanReverse(char16_t unit) const;

    // Editing. A position beyond the end appends.

    /// Answers the position after the text.
    uint32_t Insert(View text, uint32_t position);
    /// With `prefixN`, the literal that the position lies in becomes one of national characters.
    void Replace(uint32_t position, uint32_t count, View text, bool prefixN);
    void Replace(View find, View with, uint32_t start, bool prefixN);
    /// Both answer how many units they removed. The second removes those below 21.
    uint32_t Strip(char16_t unit);
    uint32_t StripNonPrintables();
    /// Answers the new length.
    uint32_t TruncateAt(char16_t unit);

private:
    template <class Predicate>
    uint32_t RemoveIf(Predicate unwanted);

    /// As long as the capacity, with a zero after the text.
    std::u16string mBuffer;
    uint32_t mLength = 0;
};

/// Where a query builder would keep its statements. It keeps nothing.
class ODBCXFile {
public:
    bool Open(UniversalPath&) { return true; }
    bool Read(uint8_t*, int16_t, int16_t&) { return true; }
    bool Write(const uint8_t*, int16_t, int16_t&) { return true; }
    bool Close() { return true; }
};

}  // namespace Zelto
