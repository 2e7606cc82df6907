#pragma once

#include "basekit/core/ErrorCodes.h"
#include "basekit/core/RefCountedObj.h"

#include <cstdint>
#include <iosfwd>

namespace Zelto {

class unistring;

/// A detail that travels with an Error and is retrieved by its class. Shared between copies, so never changed once
/// it is attached.
class ExtendedError : public RefCountedObj {
public:
    /// `code` is the detail's own code, which may differ from that of the Error that carries it.
    explicit ExtendedError(ErrorCodes::Code code = ErrorCodes::kNone) : mCode(code) {}
    ~ExtendedError() override = default;

    ErrorCodes::Code GetCode() const { return mCode; }
    /// What to tell the user beyond the code; empty unless a subclass has something to say.
    virtual unistring GetText() const;

private:
    ErrorCodes::Code mCode;
};

/// The outcome of an operation: a code, and perhaps a detail. True means failure:
///
///     if (Error error = file.Open()) return error;
///
/// Errors compare by their codes alone.
class Error : public ErrorCodes {
public:
    Error() = default;
    Error(Code code) : mCode(code) {}
    /// For numbers that come from outside. Only the low 16 bits count, so 65535 is -1.
    explicit Error(int number) : mCode(static_cast<Code>(static_cast<int16_t>(number))) {}
    Error(Code code, RefCountedObjPtr<const ExtendedError> detail) : mCode(code), mDetail(std::move(detail)) {}
    /// An error that carries a copy of `detail` and has its code: `return ErrorString(Error::kDataMissing, text);`
    template <std::derived_from<ExtendedError> Detail>
    Error(const Detail& detail) : mCode(detail.GetCode()), mDetail(new Detail(detail)) {}

    Code GetCode() const { return mCode; }
    /// The code as it is printed and as scripts see it.
    int GetNumber() const { return mCode; }
    bool IsOK() const { return mCode == kNone; }
    explicit operator bool() const { return mCode != kNone; }

    /// Replaces the code and the detail.
    void Set(Code code, RefCountedObjPtr<const ExtendedError> detail = nullptr) { *this = {code, std::move(detail)}; }
    template <std::derived_from<ExtendedError> Detail>
    void Set(const Detail& detail) {
        *this = Error(detail);
    }
    void Clear() { *this = {}; }
    /// Takes `other` unless this is a failure already, so that the first of several failures is kept.
    void KeepFirst(const Error& other) {
        if (IsOK()) *this = other;
    }

    /// The detail when there is one of that class, else null. It lives as long as a copy of this error does.
    template <class Detail = ExtendedError>
    const Detail* GetExtendedError() const {
        return dynamic_cast<const Detail*>(mDetail.get());
    }

    friend bool operator==(const Error& a, const Error& b) { return a.mCode == b.mCode; }
    friend bool operator==(const Error& a, Code b) { return a.mCode == b; }

private:
    Code mCode = kNone;
    RefCountedObjPtr<const ExtendedError> mDetail;
};

/// Prints the number.
std::ostream& operator<<(std::ostream& out, const Error& error);

}  // namespace Zelto
