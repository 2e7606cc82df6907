#pragma once

#include <cstdint>

#include "engine/script/options/CommonPrintDataModKey.h"

namespace Zelto {

/// What print settings and page formats share: a stored form of tagged records, and the tracking of changes.
class CommonPrintData {
public:
    virtual ~CommonPrintData() = default;

    /// Returns whether the stream holds the common record. Without it the values stay and count as modified.
    virtual bool Read(SwapIStream& stream) = 0;
    /// Clears the modified mark.
    virtual void Write(SwapOStream& stream) = 0;

    bool IsModified() const { return mModified; }
    void SetIsModified(bool modified) { mModified = modified; }

    /// The key of the present values. That of a new object is empty until a value changes or it is recalculated.
    const CommonPrintDataModKey& GetCommonModKey();
    void RecalcCommonModKey();

    static bool ScanForTag(SwapIStream& stream, QuadChar wanted, int32_t& length);

protected:
    CommonPrintData() = default;
    CommonPrintData(const CommonPrintData&) = default;
    CommonPrintData& operator=(const CommonPrintData&) = default;

    /// Stores a value, and notes the change when it is one.
    template <class T>
    void Change(T& member, const T& value) {
        if (member == value) return;
        member = value;
        mKeyIsStale = mModified = true;
    }

    /// Takes the key from the common record of the stream.
    void TakeModKey(SwapIStream& stream);
    void MarkModKeyStale() { mKeyIsStale = true; }

private:
    CommonPrintDataModKey mModKey;
    bool mKeyIsStale = false;
    bool mModified = false;
};

}  // namespace Zelto
