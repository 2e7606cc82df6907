#include "engine/impexp/spreadsheet/xmlparse/OOXMLParser.h"

namespace Zelto {

int OOXMLAttrList::GetEffectiveIndexForAttributeNamed(OpaqueTextToken* name) const {
    if (!service || !list || !name) return -1;
    const size_t count = service->CountItemsInList(list);
    for (size_t i = 0; i + 1 <= count; i += 2) {
        if (service->EqualTokenAtIndex(list, i, name)) return static_cast<int>(i);
    }
    return -1;
}

const char* OOXMLAttrList::GetValueAsUTF8CStrForName(OpaqueTextToken* name) const {
    const int index = GetEffectiveIndexForAttributeNamed(name);
    return index < 0 ? nullptr : service->GetUTF8CStrFromItemAtIndex(list, static_cast<size_t>(index) + 1);
}

}  // namespace Zelto
