#include "engine/xml/classic/steps/PDFStepOptions.h"

#include "engine/xml/classic/steps/OptionNotBuilt.h"

namespace Zelto {

// TODO(xml/classic/steps): build GenerateStepPDFOptions.
TF_XML_Result* PDFStepOptions::GenerateStepPDFOptions(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("PDFStepOptions::GenerateStepPDFOptions");
}

// TODO(xml/classic/steps): build GenerateCreatePDFFileOptions.
TF_XML_Result* PDFStepOptions::GenerateCreatePDFFileOptions(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("PDFStepOptions::GenerateCreatePDFFileOptions");
}

// TODO(xml/classic/steps): build GenerateAppendPDFFileOptions.
TF_XML_Result* PDFStepOptions::GenerateAppendPDFFileOptions(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("PDFStepOptions::GenerateAppendPDFFileOptions");
}

// TODO(xml/classic/steps): build GenerateClosePDFFileOptions.
TF_XML_Result* PDFStepOptions::GenerateClosePDFFileOptions(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("PDFStepOptions::GenerateClosePDFFileOptions");
}

// TODO(xml/classic/steps): build GenerateOpenPDFFileOptions.
TF_XML_Result* PDFStepOptions::GenerateOpenPDFFileOptions(XMLScriptStep&, TF_XML_Result*) {
    AbortOptionNotBuilt("PDFStepOptions::GenerateOpenPDFFileOptions");
}

// TODO(xml/classic/steps): build GetStepPDFOptions.
void PDFStepOptions::GetStepPDFOptions(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("PDFStepOptions::GetStepPDFOptions");
}

// TODO(xml/classic/steps): build GetCreatePDFFileOptions.
void PDFStepOptions::GetCreatePDFFileOptions(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("PDFStepOptions::GetCreatePDFFileOptions");
}

// TODO(xml/classic/steps): build GetAppendPDFFileOptions.
void PDFStepOptions::GetAppendPDFFileOptions(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("PDFStepOptions::GetAppendPDFFileOptions");
}

// TODO(xml/classic/steps): build GetOpenPDFFileOptions.
void PDFStepOptions::GetOpenPDFFileOptions(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("PDFStepOptions::GetOpenPDFFileOptions");
}

// TODO(xml/classic/steps): build GetClosePDFFileOptions.
void PDFStepOptions::GetClosePDFFileOptions(XMLIScriptStep&, const TF_XML_Result*) {
    AbortOptionNotBuilt("PDFStepOptions::GetClosePDFFileOptions");
}

}  // namespace Zelto
