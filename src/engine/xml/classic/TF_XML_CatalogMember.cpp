#include "engine/xml/classic/TF_XML_CatalogMember.h"

#include "datacore/store/HBAbstractKey.h"

namespace Zelto {

void GetKeyIdStr(const HBAbstractKey& key, unistring& text) {
    // The two index forms would also read as serial keys.
    if (key.IsInt32Key()) {
        text = unistring::NumToString(HBInt32Key(key).GetValue());
    } else if (key.IsInt16Key()) {
        text = unistring::NumToString(HBInt16Key(key).GetValue());
    } else if (key.IsValidSerialKey()) {
        text = unistring::NumToString(key.GetSerialKeyValue());
    }
}

}  // namespace Zelto
