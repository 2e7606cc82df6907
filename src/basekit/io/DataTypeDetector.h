#pragma once

#include <cstddef>
#include <string_view>

namespace Zelto {

class File;
class UniversalPath;

/// The byte-order mark at the start of a file.
enum class UnicodeEncodingBOMType { kNone = 0, kUTF8 = 1, kUTF16LE = 2, kUTF16BE = 3, kUTF32LE = 4, kUTF32BE = 5 };

/// Tells what a file holds from its first bytes; its extension only decides between kinds of text.
class DataTypeDetector {
public:
    enum class DataType {
        kUnknown = 0,  ///< Unreadable or empty.
        kApplication = 1,
        kText = 2,
        kTabText = 4,
        kDatabase = 5,
        kCommaText = 8,
        kMergeText = 9,
        kDBase = 10,
        kHTML = 11,
        kXML = 12,
        kNotImportable = 13,
        kWorkbook = 14,
        kLegacyWorkbook = 15,
        kAddon = 16,
    };

    static DataType GuessDataType(const UniversalPath& path, UnicodeEncodingBOMType* mark = nullptr);
    /// The file may be open or closed, and keeps its position.
    static DataType GuessDataType(File& file, UnicodeEncodingBOMType* mark = nullptr);

    static UnicodeEncodingBOMType DetectBOM(std::string_view start);
    static size_t StandardBOMSize(UnicodeEncodingBOMType mark);
};

}  // namespace Zelto
