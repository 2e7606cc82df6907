#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "basekit/core/BlobProxy.h"
#include "basekit/core/Error.h"
#include "basekit/core/QuadChar.h"
#include "datacore/store/Keys.h"

namespace Zelto {

class DBBinaryData;
class DBFileUser;
class IStyle;
class UniversalPath;
struct RecoverInfo;

/// Stores the pictures of one owner of styles, a theme or a layout, in the file's library, and keeps the library's
/// reference counts right for them. Used on its owner's thread.
class ImageMemoryManager {
public:
    /// How often each library item is used.
    using ReferenceMap = std::map<HBSerialKey<>, std::uint32_t>;
    using StyleList = std::vector<const IStyle*>;

    explicit ImageMemoryManager(const DBFileUser& file) : mFile(file) {}

    static ReferenceMap CreateReferenceMap(const StyleList& styles);
    /// Notes the pictures that the owner's styles use when an edit begins.
    void TakeSnapshot(const StyleList& styles);
    /// The half of PostProcessForCommit that adds references. Doing it before a commit and the rest after it loses no
    /// picture when the commit fails.
    void RetainForCommit(const StyleList& styles);
    /// Changes the library's counts by the difference between `styles` and the snapshot, which they then replace. After
    /// an abort, pass the styles as they read again. Nothing happens without a snapshot.
    void PostProcessForCommit(const StyleList& styles);
    void PostProcessForDuplicate(const StyleList& styles) { PostProcessForCommit(styles); }
    /// Releases every picture of `styles` and drops the snapshot.
    void PostProcessForDelete(const StyleList& styles);
    /// Reports the snapshot to the recovery of the library.
    void Recover(RecoverInfo& info) const;

    // Each of these adds a reference to a picture in the library, counts it in the snapshot and sets `key`. A failure
    // changes nothing.

    /// A ";" in the file's name is stored as "_", because CSS uses it to end the name.
    Error GetKey(const UniversalPath& file, HBSerialKey<>& key);
    /// `path` only names the picture.
    Error GetKey(BlobProxy bytes, QuadChar type, const UniversalPath& path, HBSerialKey<>& key);
    /// `extension` has no period, and may be a media subtype such as "svg+xml".
    Error GetKey(std::string_view base64, std::string_view extension, const UniversalPath& path, HBSerialKey<>& key);

    /// Counts one more use in the snapshot, or in `references`; nothing happens without one.
    void IncrementKey(const HBSerialKey<>& key);
    static void IncrementKey(ReferenceMap* references, const HBSerialKey<>& key);

private:
    Error Store(DBBinaryData& picture, HBSerialKey<>& key);

    /// The snapshot: the owner's uses that the library's counts already include. Null when none is held.
    std::unique_ptr<ReferenceMap> mReferences;
    const DBFileUser& mFile;
};

}  // namespace Zelto
