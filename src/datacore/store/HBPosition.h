#pragma once

#include "basekit/core/ByteBuffer.h"
#include "basekit/core/Error.h"
#include "basekit/text/unistring.h"
#include "datacore/store/Keys.h"

#include <memory>
#include <string>
#include <type_traits>

namespace Zelto {

class KeyTree;

/// An integer, a bool or an enumeration: what is stored as a big-endian number.
template <class T>
concept StorableNumber = std::is_integral_v<T> || std::is_enum_v<T>;

/// A place in a key tree: a node, called the anchor, and a cursor among its children. Every node may have both a value
/// and children, and exists when it has either or was made with PutNode or PutAnchor.
///
/// Keys are relative to the anchor; they may be paths of several levels, and KNull is the anchor itself. A position is
/// a cheap value that keeps its tree alive and never goes stale, whatever is written or deleted meanwhile. Different
/// positions may be used from different threads. The default one is null: it holds nothing and refuses to be written.
///
/// What is written through a position of an open member or catalog waits for its commit, and cannot fail. Other writes
/// to a file are made at once, and are on the disk with the next commit or when the file closes.
class HBPosition {
public:
    HBPosition() = default;
    explicit HBPosition(std::shared_ptr<KeyTree> tree, const HBAbstractKey& anchor = KNull);

    bool IsValid() const { return mTree != nullptr; }
    explicit operator bool() const { return IsValid(); }
    /// Makes the position null.
    void Release() { *this = {}; }

    // The anchor. Each move down leaves the cursor before the first child.

    /// Moves to a node that exists. Otherwise answers false and stays.
    bool GetAnchor(const HBAbstractKey& key);
    /// Moves to a node, whether or not it exists. Writing below it makes it exist.
    void SetAnchor(const HBAbstractKey& key);
    /// Makes a node afresh, dropping what it held, and moves to it.
    Error PutAnchor(const HBAbstractKey& key);
    /// Moves up one level, with the cursor on the node that was left. False at the root.
    bool HoistAnchor();
    /// A copy that is anchored at `key`, whether or not that exists.
    HBPosition At(const HBAbstractKey& key) const;
    /// The last sub-key of the anchor's path.
    HBAbstractKey GetAnchorKey() const;
    /// The tree that the position reads, and the path of its anchor there.
    const std::shared_ptr<KeyTree>& GetTree() const { return mTree; }
    const std::string& GetAnchorPath() const { return mAnchor; }

    // The cursor walks the anchor's children in key order. The child that it is on may be deleted.

    /// Whether the node exists. Either way the cursor is placed there, so that a walk goes on from it.
    bool Get(const HBAbstractKey& key);
    /// Place the cursor before the first child, and after the last.
    void GetBegin();
    void GetEnd();
    /// False when there is no further child; the cursor is then past that end, and `key` is left alone.
    bool GetNext();
    bool GetNext(HBAbstractKey& key);
    bool GetPrev();
    bool GetPrev(HBAbstractKey& key);
    /// The child that the cursor is on; KBegin and KEnd past the ends.
    const HBAbstractKey& GetKey() const;

    // Reading. None of these moves the cursor. A getter answers false, and leaves its target alone, when the node has
    // no value; an empty value is a value.

    bool Exists(const HBAbstractKey& key = KNull) const;
    bool HasValue(const HBAbstractKey& key = KNull) const;
    bool HasChildren(const HBAbstractKey& key = KNull) const;
    bool Get(const HBAbstractKey& key, ByteBuffer& value) const;
    bool Get(const HBAbstractKey& key, std::string& bytes) const;
    bool Get(const HBAbstractKey& key, unistring& text) const;
    bool Get(const HBAbstractKey& key, HBAbstractKey& value) const;
    bool Get(const HBAbstractKey& key, bool& value) const { return GetSwapped(key, value); }
    /// The value without copying it; null when there is none.
    std::shared_ptr<const std::string> GetShared(const HBAbstractKey& key) const;
    /// Reads a big-endian number of any stored width. A narrower one is sign-extended when `T` is signed.
    template <StorableNumber T>
    bool GetSwapped(const HBAbstractKey& key, T& value) const {
        uint64_t number;
        if (!InternalGetSwapped(key, number, std::is_signed_v<T>)) return false;
        value = static_cast<T>(number);
        return true;
    }
    bool InternalGetSwapped(const HBAbstractKey& key, uint64_t& value, bool isSigned = false) const;

    // Writing. A new value replaces the node's value and leaves its children.

    Error Put(const HBAbstractKey& key, BlobProxy bytes);
    Error Put(const HBAbstractKey& key, const unistring& text);
    Error Put(const HBAbstractKey& key, const HBAbstractKey& value);
    Error Put(const HBAbstractKey& key, std::same_as<bool> auto value) { return PutSwapped(key, value); }
    /// Writes a big-endian number in the size of its type.
    template <StorableNumber T>
    Error PutSwapped(const HBAbstractKey& key, T value) {
        return InternalPutSwapped(key, static_cast<uint64_t>(value), sizeof(T));
    }
    Error InternalPutSwapped(const HBAbstractKey& key, uint64_t value, size_t size);
    /// Makes a node, or empties one.
    Error PutNode(const HBAbstractKey& key);
    /// Removes a node with all below it. A missing one is no error.
    Error Delete(const HBAbstractKey& key);
    /// Removes the anchor's children.
    Error DeleteBelow();
    /// Makes the node `key` a copy of the node `sourceKey` of `source`, with all below it. The trees may differ and the
    /// nodes may overlap. When the source is missing, so is the copy.
    Error CopyFrom(const HBAbstractKey& key, const HBPosition& source, const HBAbstractKey& sourceKey);
    Error CopyFrom(const HBPosition& source, const HBAbstractKey& key = KNull) { return CopyFrom(key, source, key); }

    /// Advances the anchor's counter KSerNum to the next serial key that no child has, and returns that key.
    HBAbstractKey GenerateSerialKey();

private:
    enum class Cursor : uint8_t { kBeforeFirst, kOnKey, kAfterLast };

    std::string PathOf(const HBAbstractKey& key) const;
    bool PlaceOnChildOf(const std::string& path);

    std::shared_ptr<KeyTree> mTree;
    std::string mAnchor;
    HBAbstractKey mKey;
    Cursor mCursor = Cursor::kBeforeFirst;
};

/// The root of a new scratch tree in memory, which goes with the last position in it.
class HBTempPosition : public HBPosition {
public:
    HBTempPosition();
};

using DBTempPosition = HBTempPosition;

}  // namespace Zelto
