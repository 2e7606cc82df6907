/*
 * Opening a path adds its entry to the file system's list at once and gives a stream bound to that
 * entry; the mode is ignored.
 */
#include "engine/foundation/fs/zip/CZipWOLocalNamePath.h"

#include <cerrno>

#include "engine/foundation/fs/PathText.h"
#include "engine/foundation/fs/tffs.h"
#include "engine/foundation/fs/zip/CZipWOFileStream.h"

namespace tffs_imp {

CZipWOLocalNamePath::CZipWOLocalNamePath(CZipWOFileSystem* fileSystem, const char* text) : mFileSystem(fileSystem) {
    InitBasicPathFromUTF8Bytes(this, text, kPathSeparator);
}

IFileStream* CZipWOLocalNamePath::OpenStream(const char*) {
    CZipList& list = mFileSystem->GetList();
    if (list.FindEntry(this)) return nullptr;

    std::string name = CopyPathToUTF8Bytes(kPathSeparator);
    // Both limits are 65535: with 65534 entries listed one more fits, with 65535 the open fails
    // before the list changes.
    if (name.size() > kZipMaxNameLength || list.GetEntries().size() >= kZipMaxEntries) return Fail(EOVERFLOW, nullptr);

    const auto entry = Adopt(new CZipEntry(std::move(name), kTFFSEntryFile));
    list.AddEntry(entry.Get());
    return new CZipWOFileStream(mFileSystem.Get(), entry.Get());
}

}  // namespace tffs_imp
