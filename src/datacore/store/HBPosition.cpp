/*
 * Walks and edits a tree whose rows are sorted by path, a node's path being its parent's with one
 * more sub-key appended. Each read or write joins the anchor to the given key and works on that
 * row or on the range of rows beginning with it. The cursor is only a key and a state, so each
 * step searches the tree afresh under its lock. Changes to several rows are gathered in one change
 * set and applied together. Without a tree, reads find nothing and writes return kFileNotOpen.
 */
#include "datacore/store/HBPosition.h"

#include "datacore/store/OverlayTree.h"

namespace Zelto {
namespace {

Error Apply(KeyTree* tree, const ChangeSet& changes) {
    if (!tree) return Error::kFileNotOpen;
    const auto guard = tree->Lock();
    return tree->Apply(changes);
}

Error PutRow(KeyTree* tree, std::string path, std::string value) {
    if (!tree) return Error::kFileNotOpen;
    const auto guard = tree->Lock();
    return tree->Put(std::move(path), std::make_shared<const std::string>(std::move(value)));
}

/// Where the last sub-key of a path begins.
size_t FindLastSubKey(std::string_view path) {
    size_t start = 0;
    for (;;) {
        const size_t size = HBAbstractKey::MeasureSubKey(path.substr(start));
        // For sub-keys of 1, 3 and 2 bytes, start goes 0, 1, 4 and stops there, since 4 + 2 is the
        // whole size. Bytes that cannot be measured end the loop too and count as the last
        // sub-key.
        if (size == 0 || start + size == path.size()) return start;
        start += size;
    }
}

}  // namespace

HBPosition::HBPosition(std::shared_ptr<KeyTree> tree, const HBAbstractKey& anchor)
    : mTree(std::move(tree)), mAnchor(anchor.GetBytes()) {}

HBTempPosition::HBTempPosition() : HBPosition(std::make_shared<OverlayTree>()) {}

std::string HBPosition::PathOf(const HBAbstractKey& key) const {
    std::string path = mAnchor;
    path += key.GetBytes();
    return path;
}

bool HBPosition::GetAnchor(const HBAbstractKey& key) {
    if (!Exists(key)) return false;
    SetAnchor(key);
    return true;
}

void HBPosition::SetAnchor(const HBAbstractKey& key) {
    mAnchor += key.GetBytes();
    GetBegin();
}

Error HBPosition::PutAnchor(const HBAbstractKey& key) {
    const Error error = PutNode(key);
    // The move is made even when PutNode fails, so only the returned error tells whether the node
    // was made.
    SetAnchor(key);
    return error;
}

bool HBPosition::HoistAnchor() {
    if (mAnchor.empty()) return false;
    // The key is the tail that the resize cuts off, so it has to be read first.
    mKey = GetAnchorKey();
    mCursor = Cursor::kOnKey;
    mAnchor.resize(FindLastSubKey(mAnchor));
    return true;
}

HBPosition HBPosition::At(const HBAbstractKey& key) const {
    HBPosition position(mTree);
    position.mAnchor = PathOf(key);
    return position;
}

HBAbstractKey HBPosition::GetAnchorKey() const {
    return HBAbstractKey::FromBytes(std::string_view(mAnchor).substr(FindLastSubKey(mAnchor)));
}

bool HBPosition::Get(const HBAbstractKey& key) {
    const bool exists = Exists(key);
    // The cursor stands among direct children: the anchor itself is none of them, and of a path of
    // several levels only the first sub-key is kept.
    mCursor = key.empty() ? Cursor::kBeforeFirst : Cursor::kOnKey;
    mKey = key.GetSubKey(0);
    return exists;
}

void HBPosition::GetBegin() { mCursor = Cursor::kBeforeFirst; }

void HBPosition::GetEnd() { mCursor = Cursor::kAfterLast; }

const HBAbstractKey& HBPosition::GetKey() const {
    if (mCursor == Cursor::kOnKey) return mKey;
    return mCursor == Cursor::kBeforeFirst ? KBegin : KEnd;
}

/// False for a path that damage has made unreadable, which walks pass over.
bool HBPosition::PlaceOnChildOf(const std::string& path) {
    const std::string_view below = std::string_view(path).substr(mAnchor.size());
    const size_t size = HBAbstractKey::MeasureSubKey(below);
    // A row whose path goes on with FF FF after the sub-key lies at or past the bound from which
    // GetNext resumes. Accepting it would place the cursor on the same child again and again.
    if (size == 0 || size > HBAbstractKey::kMaxSize || below.substr(size) >= KeyTree::SubtreeEnd({})) return false;
    mKey = HBAbstractKey::FromBytes(below.substr(0, size));
    mCursor = Cursor::kOnKey;
    return true;
}

bool HBPosition::GetNext() {
    if (mTree && mCursor != Cursor::kAfterLast) {
        const auto guard = mTree->Lock();
        // From a child, the search skips all that lies below it by starting at its subtree's end.
        // Otherwise it starts at the anchor's path plus a zero byte, the smallest path that is
        // longer, which passes over the anchor's own row.
        auto path = mTree->FindFirst(mCursor == Cursor::kOnKey ? KeyTree::SubtreeEnd(PathOf(mKey)) : mAnchor + '\0');
        for (; path && path->starts_with(mAnchor); path = mTree->FindFirst(*path + '\0')) {
            if (PlaceOnChildOf(*path)) return true;
        }
    }
    GetEnd();
    return false;
}

bool HBPosition::GetPrev() {
    if (mTree && mCursor != Cursor::kBeforeFirst) {
        const auto guard = mTree->Lock();
        // The row found may lie deep below the previous child; PlaceOnChildOf cuts its path down
        // to that child.
        auto path = mTree->FindLast(mCursor == Cursor::kOnKey ? PathOf(mKey) : KeyTree::SubtreeEnd(mAnchor));
        for (; path && path->starts_with(mAnchor); path = mTree->FindLast(*path)) {
            if (PlaceOnChildOf(*path)) return true;
        }
    }
    GetBegin();
    return false;
}

bool HBPosition::GetNext(HBAbstractKey& key) {
    if (!GetNext()) return false;
    key = mKey;
    return true;
}

bool HBPosition::GetPrev(HBAbstractKey& key) {
    if (!GetPrev()) return false;
    key = mKey;
    return true;
}

bool HBPosition::Exists(const HBAbstractKey& key) const {
    if (!mTree) return false;
    const auto guard = mTree->Lock();
    const std::string path = PathOf(key);
    // The root exists in any tree, even one without rows.
    return path.empty() || mTree->HasSubtree(path);
}

bool HBPosition::HasValue(const HBAbstractKey& key) const { return GetShared(key) != nullptr; }

// The step is taken by a copy, so this position's cursor stays where it is.
bool HBPosition::HasChildren(const HBAbstractKey& key) const { return At(key).GetNext(); }

std::shared_ptr<const std::string> HBPosition::GetShared(const HBAbstractKey& key) const {
    if (!mTree) return nullptr;
    const auto guard = mTree->Lock();
    return mTree->Read(PathOf(key));
}

bool HBPosition::Get(const HBAbstractKey& key, ByteBuffer& value) const {
    const TreeValue stored = GetShared(key);
    return stored && value.Set(*stored).IsOK();
}

bool HBPosition::Get(const HBAbstractKey& key, std::string& bytes) const {
    const TreeValue stored = GetShared(key);
    if (stored) bytes = *stored;
    return stored != nullptr;
}

bool HBPosition::Get(const HBAbstractKey& key, unistring& text) const {
    const TreeValue stored = GetShared(key);
    if (!stored) return false;
    const BlobProxy bytes = *stored;
    // Each unit takes two bytes, high byte first; an odd last byte is dropped, so 5 bytes give 2
    // units.
    text.resize(bytes.size() / 2);
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    return true;
}

bool HBPosition::Get(const HBAbstractKey& key, HBAbstractKey& value) const {
    const TreeValue stored = GetShared(key);
    if (stored) value = HBAbstractKey::FromStored(*stored);
    return stored != nullptr;
}

bool HBPosition::InternalGetSwapped(const HBAbstractKey& key, uint64_t& value, bool isSigned) const {
    const TreeValue stored = GetShared(key);
    if (!stored || stored->empty() || stored->size() > sizeof value) return false;
    const BlobProxy bytes = *stored;
    // Starting from all ones extends the sign: the bytes FF FE give -2 when signed, and 65534 when
    // not.
    value = isSigned && bytes[0] >= 0x80 ? ~uint64_t{0} : 0;
    for (const uint8_t byte : bytes) value = value << 8 | byte;
    return true;
}

Error HBPosition::Put(const HBAbstractKey& key, BlobProxy bytes) {
    return PutRow(mTree.get(), PathOf(key), std::string(bytes.AsStringView()));
}

Error HBPosition::Put(const HBAbstractKey& key, const unistring& text) {
    std::string bytes;
    bytes.reserve(2 * text.size());
    for (const char16_t unit : text) (bytes += static_cast<char>(unit >> 8)) += static_cast<char>(unit);
    return PutRow(mTree.get(), PathOf(key), std::move(bytes));
}

Error HBPosition::Put(const HBAbstractKey& key, const HBAbstractKey& value) {
    // One byte with the key's size goes ahead of its bytes, so a key of 3 bytes is stored as 4.
    return PutRow(mTree.get(), PathOf(key), std::string(1, static_cast<char>(value.size())).append(value.GetBytes()));
}

Error HBPosition::InternalPutSwapped(const HBAbstractKey& key, uint64_t value, size_t size) {
    std::string bytes;
    while (size--) bytes += static_cast<char>(value >> (8 * size));
    return PutRow(mTree.get(), PathOf(key), std::move(bytes));
}

Error HBPosition::PutNode(const HBAbstractKey& key) {
    ChangeSet changes;
    // Erase also drops rows already put into the change set below this path, so it has to come
    // before Put. The null value then makes a node that exists without a value.
    changes.Erase(PathOf(key));
    changes.Put(PathOf(key), nullptr);
    return Apply(mTree.get(), changes);
}

Error HBPosition::Delete(const HBAbstractKey& key) {
    if (mTree && !Exists(key)) return {};
    ChangeSet changes;
    changes.Erase(PathOf(key));
    return Apply(mTree.get(), changes);
}

Error HBPosition::DeleteBelow() {
    if (!mTree) return Error::kFileNotOpen;
    // The lock is recursive and held to the end, so that the check, the read and the change all
    // see the same rows.
    const auto guard = mTree->Lock();
    GetBegin();
    if (!HasChildren()) return {};
    ChangeSet changes;
    changes.Erase(mAnchor);
    // Erasing the subtree takes the anchor's own row too, so it is written back with its value. An
    // anchor that existed only through its children gets a row without a value, and so still
    // exists.
    changes.Put(mAnchor, mTree->Read(mAnchor));
    return mTree->Apply(changes);
}

Error HBPosition::CopyFrom(const HBAbstractKey& key, const HBPosition& source, const HBAbstractKey& sourceKey) {
    if (!source.Exists(sourceKey)) return Delete(key);
    const std::string from = source.PathOf(sourceKey);
    const std::string to = PathOf(key);
    ChangeSet changes;
    changes.Erase(to);
    {
        KeyTree& tree = *source.mTree;
        // All source rows are gathered before anything is applied, which is what lets the two
        // nodes overlap. This lock is released before Apply takes the target's.
        const auto guard = tree.Lock();
        for (auto path = tree.FindFirst(from); path && path->starts_with(from); path = tree.FindFirst(*path + '\0')) {
            // The source prefix is exchanged for the target's: copying AB to X turns the row ABC
            // into XC.
            changes.Put(to + path->substr(from.size()), tree.Read(*path));
        }
    }
    return Apply(mTree.get(), changes);
}

HBAbstractKey HBPosition::GenerateSerialKey() {
    if (!mTree) return KUnknown;
    // Held from reading the counter to storing it, so that two threads cannot be given the same
    // key.
    const auto guard = mTree->Lock();
    HBAbstractKey key;
    // A counter that is missing, is no serial key or has reached the maximum starts over from an
    // empty key. The loop then passes over keys in use: with the counter at 7 and a child 8, the
    // result is 9.
    if (!Get(KSerNum, key) || !key.IsRealSerialKey() || key.GetSerialKeyValue() == HBAbstractKey::kMaxSerial) key = {};
    do {
        key.IncrementSerialKey();
    } while (Exists(key));
    Put(KSerNum, key);
    return key;
}

}  // namespace Zelto
