#include "engine/xml/classic/steps/PlugInStepOptions.h"

#include "engine/xml/classic/steps/OptionNotBuilt.h"

namespace Zelto {

// TODO(xml/classic/steps): build GenerateExternalStepXML.
TF_XML_Result* PlugInStepOptions::GenerateExternalStepXML(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("PlugInStepOptions::GenerateExternalStepXML");
}

// TODO(xml/classic/steps): build GetExternalStepOptions.
void PlugInStepOptions::GetExternalStepOptions(XMLIScriptStep&, const TF_XML_Result*, const TF_XML_Result*) {
    AbortOptionNotBuilt("PlugInStepOptions::GetExternalStepOptions");
}

}  // namespace Zelto
