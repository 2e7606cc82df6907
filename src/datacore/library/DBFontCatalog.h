#pragma once

#include "datacore/catalog/DBCatalog.h"
#include "datacore/library/StoredFontInfo.h"

namespace Zelto {

/// The fonts that a file's styles and texts name by id. An id never changes its meaning. Fonts are added as they are
/// met, by any account and from any thread; for a read-only user they last until it closes.
class DBFontCatalog : public DBCatalog {
public:
    explicit DBFontCatalog(DBFileUser& file) : DBCatalog(file, KFontDefs, kDuplicateNames) {}

    /// The name is empty for an id that the file lacks.
    StoredFontInfo FontIdToFontInfo(FontID id) const;
    /// The id of the font that is described, which is added when it is new. The description's own id is ignored.
    /// `kNoFont` for a description without any name, and when the font cannot be added.
    FontID FontInfoToFontId(const StoredFontInfo& font);
    /// Finds a font by its name, preferring the code set, or with `kPostScriptName` by any of a list of PostScript
    /// names. Case is ignored.
    bool SearchForBestMatch(const unistring& name, SystemFontID::CodeSet codeSet, FontID& id, bool addIfMissing = true);

    std::unique_ptr<DBCatalogMember> MakeMember(const HBAbstractKey& key) override;
    Error CheckChangeAccess(const HBAbstractKey& memberKey) const override;

private:
    FontID Find(const StoredFontInfo& font) const;
    FontID Add(const StoredFontInfo& font);
};

}  // namespace Zelto
