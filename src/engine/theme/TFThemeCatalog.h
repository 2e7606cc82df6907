#pragma once

#include <memory>
#include <set>
#include <vector>

#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/catalog/M_DBNameList.h"

namespace Zelto {

class TFTheme;

/// The themes that a file holds, by id. Every account sees all of them.
class TFThemeCatalog : public DBCatalog, public M_DBNameList {
public:
    explicit TFThemeCatalog(DBFileUser& file);
    TFThemeCatalog(const TFThemeCatalog& other);
    ~TFThemeCatalog() override;

    static HBAbstractKey GetCatalogKey() { return KThemeDefs; }

    Error Open(bool ignorePrivileges = false) override;
    /// Stores the desktop theme as the default of a file that has none, importing it.
    bool WriteDefaults() override;
    Error Recover(Task& task, RecoverInfo& info) override;
    bool CallSerializeToXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) override { return false; }
    bool CallDeserializeFromXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) override { return false; }

    std::unique_ptr<DBCatalogMember> MakeMember(const HBAbstractKey& key) override;
    /// Null unless the ordering is by key or by name.
    std::unique_ptr<DBMemberIterator> MakeIterator(OrderingID ordering) override;
    std::unique_ptr<DBMemberTypedIterator<TFTheme>> MakeThemeIterator(OrderingID ordering);

    /// Adds to `names`.
    void GetDisplayNames(std::set<unistring>& names);
    /// kNameExists when a theme has that display name, ignoring case.
    Error IsDisplayNameUnique(const unistring& displayName);
    /// Appends the ids of the file's built-in themes, then those of all theme folders, so an id may appear twice.
    void GetNamesOfBuiltInThemes(std::vector<unistring>* names);

    /// The theme of new layouts: the stored choice, else the desktop theme; KUnknown when that cannot be had.
    HBAbstractKey GetDefaultThemeKey();
    void SetDefaultThemeKey(const HBAbstractKey& key);

    // These import the theme from its folder, or update it. `key` is KUnknown when the file is left without the theme.
    Error GetDefaultDesktopThemeKey(HBAbstractKey& key);
    Error GetDefaultTouchThemeKey(HBAbstractKey& key);
    Error GetDefaultPrintThemeKey(HBAbstractKey& key);
    Error GetClassicThemeKey(HBAbstractKey& key);

    /// Null while the file does not hold the classic theme; this never imports it. The catalog owns the object.
    TFTheme* GetClassicTheme();

private:
    Error ImportTheme(const unistring& id, HBAbstractKey& key);

    std::unique_ptr<TFTheme> mClassicTheme;
};

}  // namespace Zelto
