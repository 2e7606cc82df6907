/*
 * Tells a file's type and byte-order mark from its content, translating what `DataTypeDetector`
 * finds into the four-character codes of imports and exports.
 */
#include "engine/impexp/TFTranslationManager.h"

#include "basekit/io/UniversalPath.h"
#include "engine/impexp/spec/TFTranslationData.h"

namespace Zelto {
namespace {

using namespace TFTranslationData;
using enum DataTypeDetector::DataType;

// Two kinds may share a code: `kText` and `kTabText` both give `FTTabSep`. A kind without a row
// leaves the caller's type unchanged.
constexpr std::pair<DataTypeDetector::DataType, QuadChar> kFileTypes[] = {
    {kApplication, FTApplication},
    {kText, FTTabSep},
    {kTabText, FTTabSep},
    {kDatabase, FTTFPro},
    {kCommaText, FTCommaSep},
    {kMergeText, FTMerge},
    {kDBase, FTDBase},
    {kHTML, FTHTML},
    {kXML, FTXML},
    {kNotImportable, FTNone},
    {kWorkbook, FTExcel2007},
    {kLegacyWorkbook, FTExcel2003},
    {kAddon, FTAddOnArchive},
};

}  // namespace

UnicodeEncodingBOMType TFTranslationManager::CheckForUnicodeHeader(File* file, int64_t& markSize) {
    auto mark = UnicodeEncodingBOMType::kNone;
    if (file) DataTypeDetector::GuessDataType(*file, &mark);
    markSize = static_cast<int64_t>(DataTypeDetector::StandardBOMSize(mark));
    return mark;
}

void TFTranslationManager::GuessFileType(const UniversalPath& path, QuadChar& type) {
    // A network path counts as a database without a look at any content, so it gives `FTTFPro`.
    const auto content = path.IsNetwork() ? kDatabase : DataTypeDetector::GuessDataType(path);
    for (const auto& [kind, code] : kFileTypes) {
        if (kind == content) type = code;
    }
}

}  // namespace Zelto
