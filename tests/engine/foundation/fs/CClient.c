/* A client of the file system that is compiled as C. */

#include "engine/foundation/fs/tffs.h"

/* Writes a byte to a file in memory and returns what reads back. */
int EchoByteFromC(int byte) {
    const TFFSMemorySpec block = {NULL, 0};
    TFFS_PRIVATE_FSYS* memory = tffs_create_fs(kTFFSTypeMemory, NULL);
    TFFS_PRIVATE_PATH* path = tffs_create_path_internal(memory, kTFFSPathMemory, &block);
    TFFS_PRIVATE_STRM* stream = tffs_fopen(path, "w+");
    tffs_fputc(byte, stream);
    tffs_frewind(stream);
    byte = tffs_fgetc(stream);
    tffs_release(stream);
    tffs_release(path);
    tffs_release(memory);
    return byte;
}
