#pragma once

#include "datacore/schema/DBFieldSpec.h"

#include <cstdint>

namespace Zelto {

class DBData;
class unistring;

/// How badly a viewer needs a new source: 0 not at all, else the lower the more. The application adds levels.
enum class WV_NeedSourceLevel : int32_t { kUpToDate = 0, kRequired = 1 };

/// A computed value as the source of a viewer. The value must outlive it.
class WV_DBDataSource {
public:
    explicit WV_DBDataSource(const DBData* data) : mData(data) {}
    virtual ~WV_DBDataSource() = default;

    const DBData* GetDBData() const { return mData; }

private:
    const DBData* mData;
};

/// The container field that a viewer shows. The number and the last key are the application's.
struct WebContainerContext {
    HBAbstractKey record;
    int64_t hostNumber = 0;
    DBFieldSpec field;
    HBAbstractKey hostKey;

    void Update(const HBAbstractKey& newRecord, int64_t number, const DBFieldSpec& newField, const HBAbstractKey& key) {
        *this = {newRecord, number, newField, key};
    }
};

/// The status bar of a viewer. The application implements it, and gives the last flags their meaning.
class WVStatusBarBase {
public:
    virtual ~WVStatusBarBase() = default;

    virtual void SetMessage(const unistring& message, bool flag) = 0;
    virtual void SetProgress(float fraction, bool flag) = 0;
    virtual void SetSecure(bool secure, bool flag) = 0;
};

}  // namespace Zelto
