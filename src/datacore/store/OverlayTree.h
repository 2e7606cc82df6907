#pragma once

#include "datacore/store/KeyTree.h"

#include <utility>

namespace Zelto {

/// Pending changes over another tree, which shows through wherever they do not reach.
class OverlayTree final : public KeyTree {
public:
    enum class Mode { kBuffering, kWriteThrough };

    /// A tree in memory, with nothing below it.
    OverlayTree() : KeyTree(std::make_shared<std::recursive_mutex>()) {}
    explicit OverlayTree(std::shared_ptr<KeyTree> base, Mode mode = Mode::kBuffering)
        : KeyTree(base->GetMutex()), mBase(std::move(base)), mMode(mode) {}

    TreeValue Read(std::string_view path) override;
    std::optional<std::string> FindFirst(std::string_view from) override;
    std::optional<std::string> FindLast(std::string_view limit) override;
    bool HasSubtree(std::string_view path) override;
    Error Apply(const ChangeSet& changes) override;
    /// Apply, taking the rows of `changes` where it holds them; only those that it passes on are left there.
    Error Apply(ChangeSet&& changes);
    Error Put(std::string path, TreeValue value) override;
    const KeyTree* FindStoredBelow(std::string_view prefix) const override {
        return mBase && !mChanges.Reaches(prefix) ? mBase->FindStoredBelow(prefix) : nullptr;
    }

    const std::shared_ptr<KeyTree>& GetBase() const { return mBase; }
    const ChangeSet& GetChanges() const { return mChanges; }
    /// Hands over the pending changes, leaving none; GiveBack puts them back where a commit of them failed.
    ChangeSet TakeChanges() { return std::exchange(mChanges, {}); }
    void GiveBack(ChangeSet&& changes) { mChanges = std::move(changes); }
    /// Drops the pending changes and goes on in `mode`.
    void Restart(Mode mode);

private:
    std::shared_ptr<KeyTree> mBase;
    ChangeSet mChanges;
    Mode mMode = Mode::kBuffering;
};

}  // namespace Zelto
