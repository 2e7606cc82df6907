/*
 * Parses an XML file into a DOM: the options are set before Initialize gives the settings to the
 * parser, and GetResults then fills the reference-counted results that are returned.
 */
#include "support/engine/ReferenceFiles.h"

#include "engine/foundation/xml/TF_XML.h"
#include "support/datacore/SchemaBuilder.h"

namespace Zelto::Test {

XMLUIState::Document ReadElements(const UniversalPath& path) {
    TF_XML xml;
    const auto parser = xml.GetParser(TF_XML_Parser::kDOM);
    const auto settings = parser->GetSettings();
    settings->SetOption(TF_XML_Settings::kElementsOnly | TF_XML_Settings::kDropBlanks, true);
    parser->Initialize(settings);
    auto read = MakeRefCounted<TF_XML_Results>();
    Must(parser->GetResults(parser->GetInputSource(path), read));
    return read;
}

}  // namespace Zelto::Test
