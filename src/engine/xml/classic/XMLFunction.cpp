#include "engine/xml/classic/XMLFunction.h"

#include <cstdio>
#include <cstdlib>

namespace Zelto {

TF_XML_Result* XMLFunction::WriteNode(TF_XML_Result*, RefCountedObjPtr<TF_XML_Results>&, const DBFunction&) {
    // TODO(xml/classic): the custom function writer.
    std::fputs("XMLFunction::WriteNode is not built\n", stderr);
    std::abort();
}

DBError ReadXMLFunction(RefCountedObjPtr<TF_XML_Results>&, DBFunction&, const TF_XML_Result*,
                        const DBFunctionNameRemap*, ItemImportEventLogger*) {
    // TODO(xml/classic): the custom function reader.
    std::fputs("ReadXMLFunction is not built\n", stderr);
    std::abort();
}

}  // namespace Zelto
