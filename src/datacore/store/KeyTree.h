#pragma once

#include "basekit/core/Error.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace Zelto {

/// The value of a row; null for a node that has none.
using TreeValue = std::shared_ptr<const std::string>;

/// Changes to a key tree: first the subtrees go, then the rows are written.
class ChangeSet {
public:
    using Rows = std::map<std::string, TreeValue, std::less<>>;
    using Paths = std::set<std::string, std::less<>>;

    void Put(std::string path, TreeValue value) { mRows.insert_or_assign(std::move(path), std::move(value)); }
    void Erase(std::string path);
    /// Adds changes that come after these.
    void Append(const ChangeSet& later);
    /// The same, taking the rows of `later` rather than copying them; it is left empty.
    void Append(ChangeSet&& later);

    /// Drops all changes; many rows are freed on a thread of their own, since that takes a while.
    void Clear();

    /// For changes with nothing below them, where the erased subtrees hide nothing.
    void ForgetErased() { mErased.clear(); }

    bool IsEmpty() const { return mRows.empty() && mErased.empty(); }
    const Rows& GetRows() const { return mRows; }
    /// None lies within another.
    const Paths& GetErased() const { return mErased; }
    /// The erased subtree that holds `path`, or null.
    const std::string* FindErased(std::string_view path) const;
    /// Whether any change lies at `prefix` or below it, or erases a subtree that holds it.
    bool Reaches(std::string_view prefix) const;

private:
    Rows mRows;
    Paths mErased;
};

/// What lies behind a position: rows in the byte order of their paths, so that a subtree is one range.
///
/// Trees that are stacked on one another share one mutex, which the caller of every operation holds.
class KeyTree {
public:
    using Guard = std::unique_lock<std::recursive_mutex>;

    virtual ~KeyTree() = default;

    [[nodiscard]] Guard Lock() const { return Guard(*mMutex); }
    const std::shared_ptr<std::recursive_mutex>& GetMutex() const { return mMutex; }

    /// Null when there is no row or it has no value.
    virtual TreeValue Read(std::string_view path) = 0;
    /// The path of the first row at or after `from`.
    virtual std::optional<std::string> FindFirst(std::string_view from) = 0;
    /// The path of the last row before `limit`.
    virtual std::optional<std::string> FindLast(std::string_view limit) = 0;
    /// Makes all of the changes or none.
    virtual Error Apply(const ChangeSet& changes) = 0;
    /// The tree that stores what this one shows from `prefix` down, when no change is pending over it there: itself
    /// for a stored tree, the base's answer for an overlay without changes there; null otherwise.
    virtual const KeyTree* FindStoredBelow(std::string_view /*prefix*/) const { return nullptr; }
    /// Writes one row, as a change set of that row alone would.
    virtual Error Put(std::string path, TreeValue value);

    /// Whether there is a row at `path` or below it.
    virtual bool HasSubtree(std::string_view path);
    /// A bound that is above all paths of a subtree and below all that follow it.
    static std::string SubtreeEnd(std::string_view path);

protected:
    explicit KeyTree(std::shared_ptr<std::recursive_mutex> mutex) : mMutex(std::move(mutex)) {}

private:
    std::shared_ptr<std::recursive_mutex> mMutex;
};

}  // namespace Zelto
