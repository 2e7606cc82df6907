/*
 * Writes bytes, little-endian numbers and converted text to the export file. The writers return
 * nothing: they funnel into WriteAndCheckForError, which hands a failure to NoteWriteError, so a
 * caller learns of it from the write error of `info` and not from the call. Text is first
 * converted by `info` to the run's encoding and then takes the same path as raw bytes.
 */
#include "engine/impexp/export/ExportOutput.h"

#include "basekit/io/File.h"
#include "engine/impexp/export/DataExportInfo.h"

namespace Zelto {

Error DoCreateFile(File& file, bool keepOpen, uint32_t permissions) {
    if (Error error = file.PlatformCreate(permissions)) return error;
    if (Error error = file.Open(File::Permission::kReadWrite)) return error;
    // The trial has shown by now that the file can be created and opened for writing; an error of
    // the removal becomes the answer.
    return keepOpen ? Error() : file.Delete();
}

void NoteWriteError(DataExportInfo& info, const Error& error) { info.SetWriteError(error); }

void ExportByte(uint8_t byte, File& file, DataExportInfo& info) { WriteAndCheckForError(file, &byte, 1, info); }

void ExportByteStr(const uint8_t* bytes, File& file, DataExportInfo& info, size_t count) {
    if (bytes) WriteAndCheckForError(file, bytes, count, info);
}

// 0x1234 goes out as the bytes 34 12.
void ExportIntSwap(uint16_t number, File& file, DataExportInfo& info) {
    ExportByte(static_cast<uint8_t>(number), file, info);
    ExportByte(static_cast<uint8_t>(number >> 8), file, info);
}

// The low half goes first, so 0x11223344 becomes 44 33 22 11.
void ExportLongSwap(uint32_t number, File& file, DataExportInfo& info) {
    ExportIntSwap(static_cast<uint16_t>(number), file, info);
    ExportIntSwap(static_cast<uint16_t>(number >> 16), file, info);
}

void ExportStrCR(std::string_view bytes, File& file, DataExportInfo& info) {
    ExportStr(bytes, file, info);
    ExportNewCLine(file, info);
}

void ExportStr(std::u16string_view text, File& file, DataExportInfo& info) {
    // The converted bytes last only until the next conversion of `info`, so they are written at
    // once.
    ExportStr(info.ConvertToCStr(text), file, info);
}

void ExportChar(char16_t character, File& file, DataExportInfo& info) {
    ExportStr(PrepCharForExport(character, info), file, info);
}

std::string_view PrepCharForExport(char16_t character, DataExportInfo& info) {
    return info.ConvertToCStr(std::u16string_view(&character, 1));
}

void ExportNewLine(File& file, DataExportInfo& info) { info.ExportNewline(file); }

void ExportNewCLine(File& file, DataExportInfo& info) { ExportByte('\r', file, info); }

// "7" with a width of 3 becomes "007"; text that is already long enough is left as it is, not cut.
void PadWithZeros(unistring& text, size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), u'0');
}

}  // namespace Zelto
