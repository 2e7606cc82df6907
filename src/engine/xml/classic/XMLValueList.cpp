#include "engine/xml/classic/XMLValueList.h"

#include "datacore/schema/valuelists/DBValueList.h"

namespace Zelto {

TF_XML_Result* XMLValueList::GetNode(TF_XML_Result* parent, bool withId) const {
    TF_XML_Result* node = AppendNamedNode(sValueListElem, parent);
    if (node && withId) SetIdAttribute(node);
    return node;
}

}  // namespace Zelto
