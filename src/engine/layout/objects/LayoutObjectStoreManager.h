#pragma once

#include <memory>

#include "engine/Zelto/TFLayout/ProtoBuf/MessagesFwd.h"

namespace Zelto {

/// A loan of the one message that object stores reuse for loading and saving. While that is out, a borrower gets a
/// message of its own. Thread-safe.
class LayoutObjectStoreManager {
public:
    /// The pooled message is emptied after this many idle passes without use.
    static constexpr int kIdlePassesBeforeClear = 10;
    /// A message of more objects is let go rather than kept.
    static constexpr int kMostPooledObjects = 65536;

    LayoutObjectStoreManager();
    ~LayoutObjectStoreManager();

    /// Empty when the loan starts.
    TFLayoutPB::LayoutObjectStore& GetMessage() { return *mMessage; }

    static void OnIdle();
    static void PurgeMemoryCaches();

private:
    std::unique_ptr<TFLayoutPB::LayoutObjectStore> mMessage;
};

}  // namespace Zelto
