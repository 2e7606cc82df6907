#pragma once

#include "engine/foundation/xml/TF_XML_Result.h"

namespace Zelto {

class XMLIScriptStep;
class XMLScriptStep;

/// The page format of Print Setup and the print settings of Print and Print PDF.
struct PrintStepOptions {
    /// "PageFormat" or "PrintSettings".
    static TF_XML_Result* GenerateStepPrintData(XMLScriptStep& writer, TF_XML_Result* step);
    static void GetStepPrintData(XMLIScriptStep& reader, const TF_XML_Result* element);
};

}  // namespace Zelto
