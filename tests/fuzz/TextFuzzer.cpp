// Text sources: comma- and tab-separated values and merge files. The first byte chooses the reader (its two low bits),
// the character set (the next four) and whether the first row holds names (the high bit).

#include "FuzzSupport.h"
#include "Readers.h"
#include "engine/impexp/TFTranslationManager.h"
#include "engine/impexp/import/TFImportTranslatorService.h"
#include "engine/impexp/spec/TFTranslationProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zelto;
    using namespace TFTranslationData;
    Fuzz::Input input(data, size);
    const uint8_t choice = input.TakeByte();
    const QuadChar types[] = {FTCommaSep, FTTabSep, FTMerge};
    UniversalPath path = Fuzz::WriteInput("source.txt", input.Rest());

    QuadChar guessed = FTAllAvailable;
    TFTranslationManager::GuessFileType(path, guessed);

    TFTranslationProfile profile(types[choice % std::size(types)]);
    profile.SetFieldNameRow(choice & 0x80 ? 0 : TFTranslationProfile::kNoNamesRow);
    TFImportTranslatorService service(nullptr);
    if (auto reader = service.Create(profile)) {
        reader->SetCharacterSet(static_cast<TCharacterSet>(((choice >> 2) & 0x0F) % 10));
        Fuzz::ReadAll(*reader, path);
    }
    return 0;
}
