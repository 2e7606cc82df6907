#include "engine/xml/classic/steps/AccountAndInsertStepOptions.h"

#include "engine/xml/classic/steps/OptionNotBuilt.h"

namespace Zelto {

// TODO(xml/classic/steps): build GenerateInsertFileOptions.
TF_XML_Result* AccountAndInsertStepOptions::GenerateInsertFileOptions(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("AccountAndInsertStepOptions::GenerateInsertFileOptions");
}

// TODO(xml/classic/steps): build GenerateAddAccountOptions.
TF_XML_Result* AccountAndInsertStepOptions::GenerateAddAccountOptions(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("AccountAndInsertStepOptions::GenerateAddAccountOptions");
}

// TODO(xml/classic/steps): build GenerateInsertFromDeviceOptions.
TF_XML_Result* AccountAndInsertStepOptions::GenerateInsertFromDeviceOptions(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("AccountAndInsertStepOptions::GenerateInsertFromDeviceOptions");
}

// TODO(xml/classic/steps): build GetInsertFileOptions.
void AccountAndInsertStepOptions::GetInsertFileOptions(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("AccountAndInsertStepOptions::GetInsertFileOptions");
}

// TODO(xml/classic/steps): build GetInsertFromDeviceOptions.
void AccountAndInsertStepOptions::GetInsertFromDeviceOptions(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("AccountAndInsertStepOptions::GetInsertFromDeviceOptions");
}

// TODO(xml/classic/steps): build GetAddAccount.
void AccountAndInsertStepOptions::GetAddAccount(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("AccountAndInsertStepOptions::GetAddAccount");
}

}  // namespace Zelto
