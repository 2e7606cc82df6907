#pragma once

#include <cstddef>
#include <memory>

#include "engine/Zelto/TFLayout/ProtoBuf/MessagesFwd.h"

namespace google::protobuf {
class Arena;
}

namespace Zelto {

/// A loan of the one message that object stores reuse for loading and saving. While that is out, a borrower gets a
/// message of its own. Thread-safe.
class LayoutObjectStoreManager {
public:
    /// The pooled message is emptied after this many idle passes without use.
    static constexpr int kIdlePassesBeforeClear = 10;
    /// A message of more objects is let go rather than kept.
    static constexpr int kMostPooledObjects = 65536;

    /// A save of at least kMostPooledObjects objects gets a message of its own, on an arena: it is not kept, and the
    /// arena frees all of it at once rather than one object after another.
    explicit LayoutObjectStoreManager(size_t objects = 0);
    ~LayoutObjectStoreManager();

    /// Empty when the loan starts.
    TFLayoutPB::LayoutObjectStore& GetMessage() { return mArenaMessage ? *mArenaMessage : *mMessage; }

    static void OnIdle();
    static void PurgeMemoryCaches();

private:
    std::unique_ptr<TFLayoutPB::LayoutObjectStore> mMessage;
    std::unique_ptr<google::protobuf::Arena> mArena;
    /// Owned by the arena.
    TFLayoutPB::LayoutObjectStore* mArenaMessage = nullptr;
};

}  // namespace Zelto
