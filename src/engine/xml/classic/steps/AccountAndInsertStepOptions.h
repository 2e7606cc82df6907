#pragma once

#include "engine/foundation/xml/TF_XML_Result.h"

namespace Zelto {

class XMLIScriptStep;
class XMLScriptStep;

/// The options of Add Account, Insert File and Insert from Device.
struct AccountAndInsertStepOptions {
    /// "DialogOptions"; nothing for steps that keep no file filter.
    static TF_XML_Result* GenerateInsertFileOptions(XMLScriptStep& writer, TF_XML_Result* step);
    /// "AddAccount".
    static TF_XML_Result* GenerateAddAccountOptions(XMLScriptStep& writer, TF_XML_Result* step);
    /// "DeviceOptions".
    static TF_XML_Result* GenerateInsertFromDeviceOptions(XMLScriptStep& writer, TF_XML_Result* step);

    static void GetInsertFileOptions(XMLIScriptStep& reader, const TF_XML_Result* element);
    static void GetInsertFromDeviceOptions(XMLIScriptStep& reader, const TF_XML_Result* element);
    static void GetAddAccount(XMLIScriptStep& reader, const TF_XML_Result* element);
};

}  // namespace Zelto
