#include "engine/session/TFFileUser.h"

#include "datacore/store/HBCharIStream.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/script/menus/TFCustomMenuCatalog.h"
#include "engine/script/menus/TFCustomMenuSetCatalog.h"
#include "engine/script/options/PageFormatCommon.h"
#include "engine/script/options/PrintSettingsCommon.h"
#include "engine/theme/TFThemeCatalog.h"

namespace Zelto {
namespace {

void WriteDefaultsOf(DBCatalog& catalog) {
    // A catalog that could not be saved gets its defaults when the file is next opened.
    if (catalog.WriteDefaults() && catalog.Commit()) catalog.Abort();
}

}  // namespace

std::shared_ptr<TFFileUser> TFFileUser::Create(DBSession& session, DBFile* file, HBFile* temporary) {
    std::shared_ptr<TFFileUser> user(new TFFileUser(session, file, temporary), &DBFileUser::Destroy);
    user->Initialize(user);
    return user;
}

TFFileUser::TFFileUser(DBSession& session, DBFile* file, HBFile* temporary)
    : DBFileUser(session, file, temporary), mCallBackID(GetID()) {}

TFFileUser::~TFFileUser() = default;

TFThemeCatalog& TFFileUser::GetThemeCatalog() const { return GetCatalog<TFThemeCatalog>(KThemeDefs); }

TFLayoutCatalog& TFFileUser::GetLayoutCatalog() const { return GetCatalog<TFLayoutCatalog>(KLayoutDefs); }

TFScriptCatalog& TFFileUser::GetScriptCatalog() const { return GetCatalog<TFScriptCatalog>(KScriptDefs); }

TFCustomMenuCatalog& TFFileUser::GetMenuCatalog() const { return GetCatalog<TFCustomMenuCatalog>(KCustomMenus); }

TFCustomMenuSetCatalog& TFFileUser::GetMenuSetCatalog() const {
    return GetCatalog<TFCustomMenuSetCatalog>(KCustomMenuSets);
}

PrintSettingsCommon& TFFileUser::GetPrintSettingsCommon() const {
    if (!mPrintSettings) {
        HBCharIStream stored(GetTempFilePos(), KStatus + KPrintSettings);
        mPrintSettings = std::make_unique<PrintSettingsCommon>(stored);
    }
    return *mPrintSettings;
}

HBAbstractKey TFFileUser::GetDefaultMenuSetKey() const {
    return mDefaultMenuSetOverride != KUnknown ? mDefaultMenuSetOverride : GetMenuSetCatalog().GetDefaultMenuSetKey();
}

void TFFileUser::WriteCatalogDefaults() {
    DBFileUser::WriteCatalogDefaults();
    WriteDefaultsOf(GetMenuSetCatalog());
    WriteDefaultsOf(GetScriptCatalog());
    WriteDefaultsOf(GetThemeCatalog());
}

}  // namespace Zelto
