/*
 * Forwards each C call to the virtual method of the object behind the handle, after a null check
 * that picks a neutral result. A file system makes paths, a path opens streams and directory
 * iterators, and an iterator yields entries and further paths. New objects pass to the caller with
 * one reference, while temporary ones are held in `Retained` and dropped here. Errors stay on the
 * objects, so after a failed open the path is the one to ask.
 */
#include "engine/foundation/fs/tffs.h"

#include <cerrno>
#include <cstdio>

#include "engine/foundation/fs/IDirEntry.h"
#include "engine/foundation/fs/IDirIterator.h"
#include "engine/foundation/fs/IFileStream.h"
#include "engine/foundation/fs/IFileSystem.h"
#include "engine/foundation/fs/IPath.h"
#include "engine/foundation/fs/Retained.h"
#include "engine/foundation/fs/StreamFilters.h"

using namespace tffs_imp;

namespace {

// Works on a clone, so the caller's directory path is not changed. A null directory or name gives
// an empty `Retained`, whose null pointer the open functions turn into a null result.
Retained<IPath> ChildPath(const IPath* directory, const char* name, bool isDirectory) {
    if (!directory || !name) return {};
    Retained<IPath> child = Adopt(directory->ClonePath());
    tffs_path_append_component(child.Get(), name, isDirectory);
    return child;
}

}  // namespace

// The layer uses single inheritance only, so every handle is also the address of its TFFSObject.
void tffs_retain(void* object) {
    if (object) static_cast<TFFSObject*>(object)->Retain();
}

void tffs_release(void* object) {
    // The object may be destroyed here, so the caller must not use the handle afterwards unless it
    // holds another reference.
    if (object) static_cast<TFFSObject*>(object)->Release();
}

uint32_t tffs_get_retain_count(const void* object) {
    return object ? static_cast<const TFFSObject*>(object)->GetRetainCount() : 0;
}

int32_t tffs_get_last_error(const void* object) {
    // A failed open returns a null handle, and asking that for its error gives EBADF rather than
    // the cause, which is on the path.
    return object ? static_cast<const TFFSObject*>(object)->GetLastError() : EBADF;
}

void tffs_clear_last_error(void* object) {
    if (object) static_cast<TFFSObject*>(object)->SetLastError(0);
}

IPath* tffs_create_path_internal(IFileSystem* fileSystem, uint32_t kind, const void* argument) {
    return fileSystem ? fileSystem->CreatePath(kind, argument) : nullptr;
}

IPath* tffs_path_clone(const IPath* path) { return path ? path->ClonePath() : nullptr; }

size_t tffs_path_copy_to_utf8(IPath* path, size_t bufferSize, size_t* needed, void* buffer) {
    // Goes through the path's file system, which decides how its paths are written out. Without a
    // path or a file system the result is 0, and `needed` and the buffer are left untouched.
    IFileSystem* fileSystem = path ? path->GetFS() : nullptr;
    return fileSystem ? fileSystem->CopyPathToUTF8Bytes(path, bufferSize, needed, buffer) : 0;
}

size_t tffs_path_count_components(const IPath* path) { return path ? path->CountPathComponents() : 0; }

const char* tffs_path_get_component_at(const IPath* path, size_t index) {
    return path ? path->GetPathComponentAt(index) : nullptr;
}

const char* tffs_path_get_last_component(const IPath* path) { return path ? path->GetLastPathComponent() : nullptr; }

void tffs_path_append_component(IPath* path, const char* name, bool isDirectory) {
    if (!path) return;
    path->AppendPathComponent(name);
    // Set after the append, so that the flag describes the path with its new last component.
    path->SetIsDirectory(isDirectory);
}

void tffs_path_remove_last_component(IPath* path) {
    if (path) path->RemoveLastPathComponent();
}

bool tffs_path_is_directory(const IPath* path) { return path && path->IsDirectory(); }

int tffs_unlink(IPath* path) { return path ? path->RemoveFile() : -1; }

int tffs_mkdir(IPath* path, uint16_t permissions) { return path ? path->CreateDir(permissions) : -1; }

int tffs_rmdir(IPath* path) { return path ? path->RemoveDir() : -1; }

IFileStream* tffs_fopen(IPath* path, const char* mode) { return path ? path->OpenStream(mode) : nullptr; }

IFileStream* tffs_openstreamindir(IPath* directory, const char* name, const char* mode) {
    // The child path is a temporary that lasts until the open has returned, and is then released.
    return tffs_fopen(ChildPath(directory, name, false).Get(), mode);
}

size_t tffs_fread(void* buffer, size_t size, size_t count, IFileStream* stream) {
    return stream ? stream->Read(buffer, size, count) : 0;
}

size_t tffs_fwrite(const void* buffer, size_t size, size_t count, IFileStream* stream) {
    return stream ? stream->Write(buffer, size, count) : 0;
}

void tffs_frewind(IFileStream* stream) {
    if (stream) stream->Rewind();
}

int tffs_fseek(IFileStream* stream, long offset, int whence) { return tffs_fseeko(stream, offset, whence); }

int tffs_fseeko(IFileStream* stream, int64_t offset, int whence) { return stream ? stream->Seek(offset, whence) : -1; }

long tffs_ftell(IFileStream* stream) {
    const int64_t position = tffs_ftello(stream);
    // A null stream gives -1, which passes this signed comparison and returns before `stream` is
    // used below. The first position refused is 4294967296.
    if (position <= UINT32_MAX) return position;
    stream->SetLastError(EOVERFLOW);
    return -1;
}

int64_t tffs_ftello(IFileStream* stream) { return stream ? stream->Tell() : -1; }

// A null stream reports 0, not the end of the file, so a loop that tests only this would not stop
// on one.
int tffs_feof(IFileStream* stream) { return stream ? stream->Eof() : 0; }

int tffs_fflush(IFileStream* stream) { return stream ? stream->Flush() : -1; }

int tffs_fgetc(IFileStream* stream) {
    uint8_t byte = 0;
    // The byte is unsigned, so 0xFF comes back as 255 and cannot be mistaken for EOF, which is
    // negative.
    return tffs_fread(&byte, 1, 1, stream) == 1 ? byte : EOF;
}

int tffs_fputc(int character, IFileStream* stream) {
    // Keeps the low eight bits: 0x141 writes the byte 0x41.
    const auto byte = static_cast<uint8_t>(character);
    return tffs_fwrite(&byte, 1, 1, stream) == 1 ? character : EOF;
}

int64_t tffs_length(IFileStream* stream) { return stream ? stream->Length() : 0; }

size_t tffs_copydata(IFileStream* source, size_t count, IFileStream* destination) {
    return StreamFilter_CopyData(source, count, destination, nullptr);
}

IDirIterator* tffs_opendir(IPath* path) { return path ? path->OpenDirectory() : nullptr; }

IDirIterator* tffs_opensubdir(IPath* directory, const char* name) {
    // Marks the child as a directory, where `tffs_openstreamindir` marks it as a file.
    return tffs_opendir(ChildPath(directory, name, true).Get());
}

IDirEntry* tffs_readdir(IDirIterator* iterator) { return iterator ? iterator->Read() : nullptr; }

void tffs_rewinddir(IDirIterator* iterator) {
    if (iterator) iterator->Rewind();
}

void tffs_seekdir(IDirIterator* iterator, long position) {
    // An iterator may ignore the position: that of a zip archive does, and its `Tell` returns 0
    // throughout.
    if (iterator) iterator->Seek(position);
}

long tffs_telldir(const IDirIterator* iterator) { return iterator ? iterator->Tell() : 0; }

IPath* tffs_createsubpath(IDirIterator* iterator, const char* name) {
    return iterator && name ? iterator->CreateSubPath(name) : nullptr;
}

// 0 does not prove a null handle, since the first entry of a zip archive also has the number 0.
int64_t tffs_dirent_get_ino(const IDirEntry* entry) { return entry ? entry->GetIno() : 0; }

uint8_t tffs_dirent_get_type(const IDirEntry* entry) { return entry ? entry->GetType() : 0; }

// For a zip entry this points into the entry's own string, so it must not be used after the entry
// is gone.
const char* tffs_dirent_get_name(const IDirEntry* entry) { return entry ? entry->GetName() : nullptr; }
