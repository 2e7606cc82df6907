#include "engine/foundation/xml/TF_XML.h"

#include <libxml/parser.h>

#include "engine/foundation/xml/libxml/ExternalEntityBlock.h"
#include "engine/foundation/xml/libxml/TF_XML_Libxml_DOM_Parser.h"
#include "engine/foundation/xml/libxml/TF_XML_Libxml_SAX_Parser.h"

namespace Zelto {

void TF_XML::Init() {
    constexpr int kLibxmlVersion = 20913;
    xmlCheckVersion(kLibxmlVersion);
}

// libxml2 may be ended only where nothing else in the process uses it, which the host alone knows, so it stays.
void TF_XML::Exit() { ExternalEntityBlock::GiveBackHooks(); }

Error TF_XML::Startup() { return TF_XML_Libxml_Parser::SystemStartup(); }

Error TF_XML::Shutdown() { return TF_XML_Libxml_Parser::SystemShutdown(); }

RefCountedObjPtr<TF_XML_Parser> TF_XML::GetParser(TF_XML_Parser::ParserType type) {
    switch (type) {
        case TF_XML_Parser::kDOM: return MakeRefCounted<TF_XML_Libxml_DOM_Parser>(this);
        case TF_XML_Parser::kSAX: return MakeRefCounted<TF_XML_Libxml_SAX_Parser>(this);
    }
    return nullptr;
}

bool TF_XML::IsValidParser(const RefCountedObjPtr<TF_XML_Parser>& parser) const {
    return parser && parser->GetParent() == this;
}

}  // namespace Zelto
