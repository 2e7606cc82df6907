/* The C interface of the virtual file system: one way to name, open, read, write and list files, whether the host's
 * file system, a block of memory or a zip archive holds them.
 *
 * A function that returns a handle gives the caller one reference, to be dropped with tffs_release. Every function
 * accepts a null handle and then does nothing. An operation that fails records an errno value on the object that it was
 * invoked on. Nothing is locked: an object, with all that it keeps, belongs to one thread at a time. */
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
namespace tffs_imp {
class IDirEntry;
class IDirIterator;
class IFileStream;
class IFileSystem;
class IPath;
}  // namespace tffs_imp
using TFFS_PRIVATE_FSYS = tffs_imp::IFileSystem;
using TFFS_PRIVATE_PATH = tffs_imp::IPath;
using TFFS_PRIVATE_STRM = tffs_imp::IFileStream;
using TFFS_PRIVATE_DIR = tffs_imp::IDirIterator;
using TFFS_PRIVATE_DIRENT = tffs_imp::IDirEntry;
extern "C" {
#else
typedef struct TFFS_PRIVATE_FSYS TFFS_PRIVATE_FSYS;
typedef struct TFFS_PRIVATE_PATH TFFS_PRIVATE_PATH;
typedef struct TFFS_PRIVATE_STRM TFFS_PRIVATE_STRM;
typedef struct TFFS_PRIVATE_DIR TFFS_PRIVATE_DIR;
typedef struct TFFS_PRIVATE_DIRENT TFFS_PRIVATE_DIRENT;
#endif

/* The built-in file systems. The bytes of an id, least significant first, spell its name. */
enum {
    kTFFSTypeNull = 0x6C6C756E,    /* "null": accepts everything and does nothing */
    kTFFSTypeMemory = 0x6F6D656D,  /* "memo" */
    kTFFSTypePosix = 0x7863616D,   /* "macx": the host's files */
    kTFFSTypeBase = 0x65736162,    /* "base": the host's files too */
    kTFFSTypeZipRead = 0x7270697A, /* "zipr": takes the archive's stream */
    kTFFSTypeZipWrite = 0x7770697A /* "zipw": takes the stream to write to; the last release completes the archive */
};

/* The kinds of path. The bytes of a kind, most significant first, spell its name. */
enum {
    kTFFSPathText = 0x63686172,      /* 'char': takes UTF-8 text with '/' between components */
    kTFFSPathEmpty = 0x6E756C6C,     /* 'null': the path without components */
    kTFFSPathMapped = 0x6D6D6170,    /* 'mmap': takes a TFFSMmapSpec; the host's files only */
    kTFFSPathZipOffset = 0x6C6F6E67, /* 'long': takes the int64_t offset of a local header; archives being read only */
    kTFFSPathMemory = 0x6D656D6F     /* 'memo': takes a TFFSMemorySpec; the memory file system only */
};

/* An entry of an archive being read may inflate to this many times what it takes in the archive, and to 64 MiB
 * whatever it takes; opening one that inflates past that fails with EFBIG. A missing entry fails with ENOENT on its
 * path, a damaged one with EIO. */
enum { kTFFSZipInflateRatio = 256 };

/* The types of directory entry that every file system knows. */
enum { kTFFSEntryDirectory = 4, kTFFSEntryFile = 8 };

/* The allocator of the layer's objects and buffers. A null entry stands for the C library's routine. */
typedef struct TFFSMemoryProcs {
    void* (*allocate)(size_t size);
    void* (*allocateZeroed)(size_t count, size_t size);
    void* (*resize)(void* block, size_t size);
    void (*free)(void* block);
} TFFSMemoryProcs;

typedef struct TFFSMmapSpec {
    const char* path;
    size_t length;  /* 0 maps up to the end of the file */
    int protection; /* PROT_READ, PROT_WRITE */
    int64_t offset; /* a multiple of the page size */
} TFFSMmapSpec;

/* A caller's block, which must outlive its streams. With a null address each stream has a growing block of its own. */
typedef struct TFFSMemorySpec {
    void* address;
    size_t length;
} TFFSMemorySpec;

typedef TFFS_PRIVATE_FSYS* (*TFFSFactory)(uint32_t typeId, void* argument);

/* Starts are counted: the first installs the allocator and registers the built-in file systems, and the matching last
 * shut-down empties the registry. Objects that are still alive keep working. These four and tffs_find_fs may run on
 * any thread while others use the layer, as each spreadsheet package of a session starts and stops it. */
void tffs_startup(const TFFSMemoryProcs* procs);
void tffs_shutdown(void);
void tffs_register_fs(uint32_t typeId, TFFSFactory factory);
void tffs_unregister_fs(uint32_t typeId);
/* Replaces the allocator. Objects are freed through the one in force, so call this before any exists. */
void TFFSInstallMallocProcs(const TFFSMemoryProcs* procs);

TFFSFactory tffs_find_fs(uint32_t typeId);
/* Null when the id is not registered or its factory refuses the argument. */
TFFS_PRIVATE_FSYS* tffs_create_fs(uint32_t typeId, void* argument);

/* Any handle. */
void tffs_retain(void* object);
void tffs_release(void* object);
uint32_t tffs_get_retain_count(const void* object);
/* EBADF for a null handle. */
int32_t tffs_get_last_error(const void* object);
void tffs_clear_last_error(void* object);

/* Paths. Null when the file system does not know the kind. */
TFFS_PRIVATE_PATH* tffs_create_path_internal(TFFS_PRIVATE_FSYS* fileSystem, uint32_t kind, const void* argument);
TFFS_PRIVATE_PATH* tffs_path_clone(const TFFS_PRIVATE_PATH* path);
/* Stores as much of the text as fits, always terminated, and returns the bytes stored. `needed` may be null. */
size_t tffs_path_copy_to_utf8(TFFS_PRIVATE_PATH* path, size_t bufferSize, size_t* needed, void* buffer);
size_t tffs_path_count_components(const TFFS_PRIVATE_PATH* path);
const char* tffs_path_get_component_at(const TFFS_PRIVATE_PATH* path, size_t index);
const char* tffs_path_get_last_component(const TFFS_PRIVATE_PATH* path);
void tffs_path_append_component(TFFS_PRIVATE_PATH* path, const char* name, bool isDirectory);
void tffs_path_remove_last_component(TFFS_PRIVATE_PATH* path);
bool tffs_path_is_directory(const TFFS_PRIVATE_PATH* path);
int tffs_unlink(TFFS_PRIVATE_PATH* path);
int tffs_mkdir(TFFS_PRIVATE_PATH* path, uint16_t permissions);
int tffs_rmdir(TFFS_PRIVATE_PATH* path);

/* Streams, after the C library's functions of the same names. Releasing a stream closes it. */
TFFS_PRIVATE_STRM* tffs_fopen(TFFS_PRIVATE_PATH* path, const char* mode);
TFFS_PRIVATE_STRM* tffs_openstreamindir(TFFS_PRIVATE_PATH* directory, const char* name, const char* mode);
size_t tffs_fread(void* buffer, size_t size, size_t count, TFFS_PRIVATE_STRM* stream);
size_t tffs_fwrite(const void* buffer, size_t size, size_t count, TFFS_PRIVATE_STRM* stream);
void tffs_frewind(TFFS_PRIVATE_STRM* stream);
int tffs_fseek(TFFS_PRIVATE_STRM* stream, long offset, int whence);
int tffs_fseeko(TFFS_PRIVATE_STRM* stream, int64_t offset, int whence);
/* -1 with EOVERFLOW when the position does not fit 32 bits. */
long tffs_ftell(TFFS_PRIVATE_STRM* stream);
int64_t tffs_ftello(TFFS_PRIVATE_STRM* stream);
int tffs_feof(TFFS_PRIVATE_STRM* stream);
int tffs_fflush(TFFS_PRIVATE_STRM* stream);
int tffs_fgetc(TFFS_PRIVATE_STRM* stream);
int tffs_fputc(int character, TFFS_PRIVATE_STRM* stream);
int64_t tffs_length(TFFS_PRIVATE_STRM* stream);
/* Returns the bytes written; stops at the end of the source and at the first short write. */
size_t tffs_copydata(TFFS_PRIVATE_STRM* source, size_t count, TFFS_PRIVATE_STRM* destination);

/* Directories. */
TFFS_PRIVATE_DIR* tffs_opendir(TFFS_PRIVATE_PATH* path);
TFFS_PRIVATE_DIR* tffs_opensubdir(TFFS_PRIVATE_PATH* directory, const char* name);
/* Null at the end. */
TFFS_PRIVATE_DIRENT* tffs_readdir(TFFS_PRIVATE_DIR* iterator);
void tffs_rewinddir(TFFS_PRIVATE_DIR* iterator);
void tffs_seekdir(TFFS_PRIVATE_DIR* iterator, long position);
long tffs_telldir(const TFFS_PRIVATE_DIR* iterator);
TFFS_PRIVATE_PATH* tffs_createsubpath(TFFS_PRIVATE_DIR* iterator, const char* name);
int64_t tffs_dirent_get_ino(const TFFS_PRIVATE_DIRENT* entry);
uint8_t tffs_dirent_get_type(const TFFS_PRIVATE_DIRENT* entry);
const char* tffs_dirent_get_name(const TFFS_PRIVATE_DIRENT* entry);

#ifdef __cplusplus
}
#endif
