#pragma once

#include "basekit/locale/LocaleType.h"
#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/library/DBFontCatalog.h"

namespace Zelto {

/// One font of a file. Its key is the serial key of its id.
class DBFontEntry : public DBCatalogMember {
public:
    DBFontEntry(DBFontCatalog& catalog, const HBAbstractKey& key) : DBCatalogMember(catalog, key) {}
    DBFontEntry(DBFontCatalog& catalog, FontID id) : DBCatalogMember(catalog, HBAbstractKey::FromSerial(id)) {}

    /// May be empty, or several names with commas between.
    unistring GetPostScriptName() const { return GetMemberText(KAliases); }
    /// False, leaving `codeSet` alone, when the font has none.
    bool GetCodeSet(SystemFontID::CodeSet& codeSet) const { return ReadData().GetSwapped(KType, codeSet); }

    /// The code set of the fonts that a language is written in.
    static SystemFontID::CodeSet LocaleLanguageToCodeSet(LocaleType language);
};

}  // namespace Zelto
