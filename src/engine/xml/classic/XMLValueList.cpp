#include "engine/xml/classic/XMLValueList.h"

#include <cstdio>
#include <cstdlib>

#include "datacore/schema/valuelists/DBValueList.h"

namespace Zelto {

TF_XML_Result* XMLValueList::GetNode(TF_XML_Result* parent, bool withId) const {
    TF_XML_Result* node = AppendNamedNode(sValueListElem, parent);
    if (node && withId) SetIdAttribute(node);
    return node;
}

TF_XML_Result* XMLValueList::WriteNode(TF_XML_Result*, RefCountedObjPtr<TF_XML_Results>&, const DBValueList&) {
    // TODO(xml/classic): the full value list writer.
    std::fputs("XMLValueList::WriteNode is not built\n", stderr);
    std::abort();
}

DBError ReadXMLValueList(RefCountedObjPtr<TF_XML_Results>&, DBValueList&, const TF_XML_Result*,
                         ItemImportEventLogger*) {
    // TODO(xml/classic): the full value list reader.
    std::fputs("ReadXMLValueList is not built\n", stderr);
    std::abort();
}

}  // namespace Zelto
