#include "engine/xml/classic/steps/PrintStepOptions.h"

#include "engine/xml/classic/steps/OptionNotBuilt.h"

namespace Zelto {

// TODO(xml/classic/steps): build GenerateStepPrintData.
TF_XML_Result* PrintStepOptions::GenerateStepPrintData(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("PrintStepOptions::GenerateStepPrintData");
}

// TODO(xml/classic/steps): build GetStepPrintData.
void PrintStepOptions::GetStepPrintData(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("PrintStepOptions::GetStepPrintData");
}

}  // namespace Zelto
