#pragma once

#include "basekit/core/Error.h"
#include "basekit/text/unistring.h"

namespace Zelto {

/// An error with a message.
class ErrorString : public ExtendedError {
public:
    ErrorString(Error::Code code, unistring text) : ExtendedError(code), mText(std::move(text)) {}
    /// The code of `error` with the text of whatever detail it carries.
    explicit ErrorString(const Error& error)
        : ExtendedError(error.GetCode()),
          mText(error.GetExtendedError() ? error.GetExtendedError()->GetText() : unistring()) {}

    unistring GetText() const override { return mText; }

private:
    unistring mText;
};

}  // namespace Zelto
