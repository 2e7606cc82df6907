/*
 * Gives an open file its engine side: catalogs fetched by key, print and page settings loaded on
 * demand, state flags and the choice of menu set. Create builds the object and then initializes it
 * with its own shared pointer. Much of the rest depends on the session, which is cast to the
 * engine's type once, in the constructor, and is null for a plain DBSession.
 */
#include "engine/session/TFFileUser.h"

#include "basekit/crypto/Random.h"
#include "datacore/records/table/DBTableProxy.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DocumentPrefs.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "datacore/store/HBCharIStream.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/script/menus/TFCustomMenuCatalog.h"
#include "engine/script/menus/TFCustomMenuSetCatalog.h"
#include "engine/script/options/PageFormatCommon.h"
#include "engine/script/options/PrintSettingsCommon.h"
#include "engine/session/TFSession.h"
#include "engine/theme/TFThemeCatalog.h"

#include <algorithm>
#include <set>

namespace Zelto {
namespace {

// Commit runs only if WriteDefaults answers true, and Abort only if Commit then answers an error.
void WriteDefaultsOf(DBCatalog& catalog) {
    // A catalog that could not be saved gets its defaults when the file is next opened.
    if (catalog.WriteDefaults() && catalog.Commit()) catalog.Abort();
}

uint32_t MakeRandomID() {
    // Zero is drawn again, so an ID is never 0.
    uint32_t id = 0;
    while (id == 0) Random::Fill(&id, sizeof id);
    return id;
}

/// The records of one table as an open file of the engine has them.
class TFTableProxy : public DBTableProxy {
public:
    using DBTableProxy::DBTableProxy;
    ~TFTableProxy() override = default;
};

}  // namespace

std::shared_ptr<TFFileUser> TFFileUser::Create(DBSession& session, DBFile* file, HBFile* temporary) {
    // The constructor is protected and the object is released through DBFileUser::Destroy, which
    // rules out make_shared. Initialize takes the shared pointer, so it cannot run inside the
    // constructor.
    std::shared_ptr<TFFileUser> user(new TFFileUser(session, file, temporary), &DBFileUser::Destroy);
    user->Initialize(user);
    return user;
}

TFFileUser::TFFileUser(DBSession& session, DBFile* file, HBFile* temporary)
    : DBFileUser(session, file, temporary),
      mEngineSession(dynamic_cast<TFSession*>(&session)),
      mCallBackID(MakeRandomID()) {
    // Changes only its own bit, so kOpenScriptsAllowed from the member's initializer survives.
    ResetHasForeignFormat();
}

// Defined here because the header only declares the types that the two settings pointers own, and
// deleting them needs the full definitions.
TFFileUser::~TFFileUser() = default;

std::unique_ptr<DBTableProxy> TFFileUser::ResetTableProxy(const HBAbstractKey& table) {
    return std::make_unique<TFTableProxy>(*this, table);
}

// Asked for every variable that a formula reads, so the cast is made once.
TFSession* TFFileUser::GetEngineSession() const { return GetSession() ? mEngineSession : nullptr; }

ScriptRuntimeBase& TFFileUser::GetScriptRuntime() const { return GetEngineSession()->GetScriptRuntime(); }

TFThemeCatalog& TFFileUser::GetThemeCatalog() const { return GetCatalog<TFThemeCatalog>(KThemeDefs); }

TFLayoutCatalog& TFFileUser::GetLayoutCatalog() const { return GetCatalog<TFLayoutCatalog>(KLayoutDefs); }

TFScriptCatalog& TFFileUser::GetScriptCatalog() const { return GetCatalog<TFScriptCatalog>(KScriptDefs); }

TFCustomMenuCatalog& TFFileUser::GetMenuCatalog() const { return GetCatalog<TFCustomMenuCatalog>(KCustomMenus); }

TFCustomMenuSetCatalog& TFFileUser::GetMenuSetCatalog() const {
    return GetCatalog<TFCustomMenuSetCatalog>(KCustomMenuSets);
}

PrintSettingsCommon& TFFileUser::GetPrintSettingsCommon() const {
    // The stored settings are read only while there is no object yet; after that, callers share
    // and may change the same one.
    if (!mPrintSettings) {
        HBCharIStream stored(GetTempFilePos(), KStatus + KPrintSettings);
        mPrintSettings = std::make_unique<PrintSettingsCommon>(stored);
    }
    return *mPrintSettings;
}

PageFormatCommon& TFFileUser::GetPageFormatCommon() const {
    if (!mPageFormat) {
        HBCharIStream stored(GetTempFilePos(), KStatus + KPageFormat);
        mPageFormat = std::make_unique<PageFormatCommon>(stored);
    }
    return *mPageFormat;
}

uint16_t TFFileUser::GetDocPrintType() const { return GetPreferences().printType; }

void TFFileUser::ResetHasForeignFormat() {
    // A default-constructed Locale is the yardstick. The flag is set directly, since the
    // constructor calls this and a virtual setter would not reach a derived class from there.
    if (GetLocale().IsEquivalent(Locale())) {
        mStateFlags &= ~kForeignFormats;
    } else {
        mStateFlags |= kForeignFormats;
    }
}

void TFFileUser::SetOverrideFullAccess(const TFScript& script, bool on) {
    // The flag is one bit, not a count: two calls with on raise the rights once, and the first
    // call with off restores them. A script without full access changes nothing in either
    // direction.
    if (HasStateFlag(kFullAccessOverride) == on || !script.RunsWithFullAccess()) return;
    SetPrivileges(on);
    if (on) {
        SetStateFlags(kFullAccessOverride);
    } else {
        ClearStateFlags(kFullAccessOverride);
    }
}

bool TFFileUser::ShouldShowNetworkConfirmAlert() {
    // The pending mark is used up only once the file is hosted or has guests; asking earlier
    // leaves it for later.
    return (IsHosted() || GuestCount() != 0) && std::exchange(mNetworkConfirmPending, false);
}

std::vector<std::shared_ptr<DBFileUser>> TFFileUser::GetFilesOfOccurrences() const {
    std::vector<std::shared_ptr<DBFileUser>> files = GetReferencedFiles().lock_all();
    if (files.empty()) return files;
    std::set<HBAbstractKey> sources;
    for (const HBAbstractKey& key : GetTableAliasCatalog().GetMemberKeys()) {
        // A set, so occurrences that share a data source have it resolved once per file at most.
        sources.insert(DBTableAlias(*this, key).GetDefinition().dataSource);
    }
    // Tables of this file itself lead to no referenced file.
    sources.erase(KLocalToFile);

    // A reference cannot tell which dead file it led to, so each of those counts while any occurrence is external.
    std::erase_if(files, [&](const std::shared_ptr<DBFileUser>& file) {
        // A file without a DBFile is dropped at once. An open one stays if some source resolves to
        // it without error. One that is not open stays as soon as there is any external source,
        // and goes when the set is empty.
        return !file->GetFile() || std::ranges::none_of(sources, [&](const HBAbstractKey& source) {
            std::shared_ptr<DBFileUser> target;
            return !file->IsOpen() ||
                   (!DBFileReference(*this, source).GetReferencedFileUser(target, false) && target == file);
        });
    });
    return files;
}

HBAbstractKey TFFileUser::GetDefaultMenuSetKey() const {
    // KUnknown means no override; any other key hides the stored default.
    return mDefaultMenuSetOverride != KUnknown ? mDefaultMenuSetOverride : GetMenuSetCatalog().GetDefaultMenuSetKey();
}

void TFFileUser::WriteCatalogDefaults() {
    DBFileUser::WriteCatalogDefaults();
    // Each catalog commits on its own, so a failure in one does not keep the next from getting its
    // defaults.
    WriteDefaultsOf(GetMenuSetCatalog());
    WriteDefaultsOf(GetScriptCatalog());
    WriteDefaultsOf(GetThemeCatalog());
}

}  // namespace Zelto
