#pragma once

#include "engine/foundation/xml/TF_XML_Result.h"

namespace Zelto {

class XMLIScriptStep;
class XMLScriptStep;

/// The PDF options of Save Records as PDF and the options of the steps that make, extend, open and close PDF files.
struct PDFStepOptions {
    /// "PDFOptions".
    static TF_XML_Result* GenerateStepPDFOptions(XMLScriptStep& writer, TF_XML_Result* step);
    static TF_XML_Result* GenerateCreatePDFFileOptions(XMLScriptStep& writer, TF_XML_Result* step);
    static TF_XML_Result* GenerateAppendPDFFileOptions(XMLScriptStep& writer, TF_XML_Result* step);
    static TF_XML_Result* GenerateClosePDFFileOptions(XMLScriptStep& writer, TF_XML_Result* step);
    static TF_XML_Result* GenerateOpenPDFFileOptions(XMLScriptStep& writer, TF_XML_Result* step);

    static void GetStepPDFOptions(XMLIScriptStep& reader, const TF_XML_Result* element);
    static void GetCreatePDFFileOptions(XMLIScriptStep& reader, const TF_XML_Result* element);
    static void GetAppendPDFFileOptions(XMLIScriptStep& reader, const TF_XML_Result* element);
    static void GetOpenPDFFileOptions(XMLIScriptStep& reader, const TF_XML_Result* element);
    static void GetClosePDFFileOptions(XMLIScriptStep& reader, const TF_XML_Result* element);
};

}  // namespace Zelto
