#pragma once

// The primitives through which every byte of an export goes. A failure becomes the write error of `info`.

#include <cstdint>
#include <string_view>

#include "basekit/core/Error.h"
#include "basekit/io/File.h"
#include "basekit/text/unistring.h"

namespace Zelto {

struct DataExportInfo;

/// Makes the file or empties it. Without `keepOpen` that is only a trial, and the file is removed again. A file that
/// it makes has no permission bits beyond `permissions`.
Error DoCreateFile(File& file, bool keepOpen, uint32_t permissions = File::kAllPermissions);

/// Makes a failure the write error of `info`.
void NoteWriteError(DataExportInfo& info, const Error& error);
inline void WriteAndCheckForError(File& file, const void* bytes, size_t length, DataExportInfo& info) {
    if (length == 0) return;
    if (const Error error = file.BufferedWrite(bytes, length)) NoteWriteError(info, error);
}
void ExportByte(uint8_t byte, File& file, DataExportInfo& info);
/// Nothing for null bytes.
void ExportByteStr(const uint8_t* bytes, File& file, DataExportInfo& info, size_t count);
/// Both write the least significant byte first.
void ExportIntSwap(uint16_t number, File& file, DataExportInfo& info);
void ExportLongSwap(uint32_t number, File& file, DataExportInfo& info);

/// Bytes are written as they are, and text in the run's encoding. The CR forms add a carriage return.
inline void ExportStr(std::string_view bytes, File& file, DataExportInfo& info) {
    WriteAndCheckForError(file, bytes.data(), bytes.size(), info);
}
void ExportStrCR(std::string_view bytes, File& file, DataExportInfo& info);
void ExportStr(std::u16string_view text, File& file, DataExportInfo& info);
void ExportChar(char16_t character, File& file, DataExportInfo& info);
/// The line end in the run's encoding, and the single byte 13 that ends the lines of fixed markup.
void ExportNewLine(File& file, DataExportInfo& info);
void ExportNewCLine(File& file, DataExportInfo& info);
/// The bytes of one character in the run's encoding, valid until the next conversion of `info`.
std::string_view PrepCharForExport(char16_t character, DataExportInfo& info);

/// Puts zeros in front until the text is that long.
void PadWithZeros(unistring& text, size_t width);

}  // namespace Zelto
