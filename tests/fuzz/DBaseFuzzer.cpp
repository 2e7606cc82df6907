// dBase tables, with the memo file that follows the separator, if any.

#include "FuzzSupport.h"
#include "Readers.h"
#include "engine/impexp/import/TFImportDBase.h"
#include "engine/impexp/spec/TFTranslationProfile.h"

/// Between the table and its memo file in an input.
constexpr std::string_view kMemoSeparator = "--memo--";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zelto;
    const Fuzz::Input input(data, size);
    const std::vector<std::string_view> parts = input.Parts(kMemoSeparator, 2);
    std::filesystem::remove(Fuzz::Folder() / "table.dbt");
    if (parts.size() > 1) Fuzz::WriteInput("table.dbt", parts[1]);
    const UniversalPath path = Fuzz::WriteInput("table.dbf", parts[0]);

    TFTranslationProfile profile(TFTranslationData::FTDBase);
    TFImportDBase reader(&profile);
    Fuzz::ReadAll(reader, path);
    return 0;
}
