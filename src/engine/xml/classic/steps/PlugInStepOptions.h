#pragma once

#include "engine/foundation/xml/TF_XML_Result.h"

namespace Zelto {

class XMLIScriptStep;
class XMLScriptStep;

/// A plug-in's step: its plug-in, its step number and the values of its parameters.
struct PlugInStepOptions {
    /// All that a plug-in step writes; returns "ParameterValues".
    static TF_XML_Result* GenerateExternalStepXML(XMLScriptStep& writer, TF_XML_Result* step);
    static void GetExternalStepOptions(XMLIScriptStep& reader, const TF_XML_Result* step,
                                       const TF_XML_Result* parameterValues);
};

}  // namespace Zelto
