// XML results documents, read from a file without a style sheet.

#include "FuzzSupport.h"
#include "Readers.h"
#include "engine/impexp/import/TFImportXML.h"
#include "engine/impexp/spec/TFXMLImportProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zelto;
    const Fuzz::Input input(data, size);
    const UniversalPath path = Fuzz::WriteInput("result.xml", input.Rest());
    TFXMLImportProfile profile;
    profile.SetXMLIndex(XMLSourceKind::kFile);
    TFImportXML reader(&profile);
    Fuzz::ReadAll(reader, path);
    return 0;
}
