#pragma once

#include <vector>

#include "basekit/core/RefCountedObj.h"
#include "engine/foundation/xml/TF_XML_ParseError.h"

namespace Zelto {

/// The problems of a parse, in order. An index past the end gives no error, no text and 0.
class TF_XML_Errors : public RefCountedObj {
public:
    void AddError(const TF_XML_ParseError& error) { mErrors.push_back(error); }

    size_t GetCount() const { return mErrors.size(); }
    bool IsEmpty() const { return mErrors.empty(); }
    Error GetErrorAsTF(size_t index) const { return At(index).error; }
    unistring GetErrorTextIfAny(size_t index) const { return At(index).text; }
    int32_t GetNativeErrorCode(size_t index) const { return At(index).nativeCode; }

private:
    TF_XML_ParseError At(size_t index) const { return index < mErrors.size() ? mErrors[index] : TF_XML_ParseError(); }

    std::vector<TF_XML_ParseError> mErrors;
};

}  // namespace Zelto
