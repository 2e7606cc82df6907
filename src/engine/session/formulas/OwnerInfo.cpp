/*
 * Answers formulas that ask which layout and add-on an object belongs to, what is known about an
 * add-on, or what UUID an object has. The first two collect their findings in a plain struct,
 * which a separate function turns into JSON; both documents pass through Write, so they share one
 * layout and line ending. The search for an object walks the layouts in key order and stops at the
 * first match. The UUID question skips JSON and gives the bare hex text. Nothing here changes a
 * layout or an add-on, and no state is kept between calls.
 */
#include "engine/session/formulas/OwnerInfo.h"

#include "datacore/calc/DBData.h"
#include "engine/addon/IAddonManager.h"
#include "engine/foundation/TFStreamWriterBuilder.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/ContainerLayoutObject.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFSession.h"
#include "engine/template/DynamicTemplateXML_Director.h"

#include <algorithm>

namespace Zelto {
namespace {

// The locale already in the result is passed back in, since no file is at hand here to take one
// from.
void Write(const Json::Value& document, DBData& result) {
    unistring text(Json::writeString(Json::TFStreamWriterBuilder(), document));
    text.ReplaceAllNewLines();
    result.SetAsText(text, result.GetLocale());
}

// A null UUID becomes an empty string and not a row of zeros, so callers can leave it out by
// testing for empty.
unistring ToText(const UUniqueID& uuid) { return uuid.IsNull() ? unistring() : uuid.ConvertToHex(); }

/// `reference` is one of an object's two UUIDs, or part of the name of an external object.
bool FindOwner(const TFLayout& layout, const unistring& reference, LayoutObjectOwnerInfo& info) {
    // The reference mustn't be empty: it would equal the empty text of a missing UUID and match
    // the wrong object. GetLayoutObjectOwnerInfo returns early for that reason.
    const LayoutObjectStore& store = layout.GetObjectStore();
    ILayoutObjectList::Objects objects = store.GetRoot().GetPreorderList();
    // The reported index is the place in key order, not in drawing order. Objects met in the order
    // of keys 7, 3, 9 get the indexes 1, 0, 2. The sort works on a list of pointers, so the layout
    // itself isn't reordered.
    std::ranges::sort(objects, {}, &LayoutObject::GetKey);
    for (uint32_t index = 0; index < objects.size(); ++index) {
        const LayoutObject& object = *objects[index];
        const unistring uuid = ToText(store.GetUUID(object.GetKey(), true));
        const unistring source = ToText(store.GetUUID(object.GetKey(), false));
        // UUIDs must match as a whole, though in any case. A partial match on the name is enough
        // for external objects only, so a reference like "chart" finds one named "Sales Chart".
        if (uuid.CaseInsensitiveEqual(reference) || source.CaseInsensitiveEqual(reference) ||
            (object.GetType() == LayoutObjectType::kExternal &&
             object.GetObjectName().CaseInsensitiveContains(reference))) {
            info = {.name = object.GetObjectName(),
                    .index = index,
                    .uuid = uuid,
                    .addonInstanceID = store.GetOwnerID(object.GetKey()),
                    .sourceUUID = source,
                    .layoutName = layout.GetName(),
                    .layoutUUID = ToText(layout.GetUUID())};
            return true;
        }
    }
    return false;
}

}  // namespace

// Also writes a document for an object that wasn't found: names are empty, the index is 4294967295
// and the UUID key is left out. A reader can tell the case by the missing key.
void TFU_GetOwnerInfoAsJSON(DBData& result, const LayoutObjectOwnerInfo& object) {
    Json::Value document;
    document["APIVers"] = 1;
    Json::Value& entry = document["Object"];
    entry["Name"] = object.name.ToUTF8();
    entry["Index"] = object.index;
    if (object.index != LayoutObjectOwnerInfo::kNotFound) entry["UUID"] = object.uuid.ToUTF8();
    Json::Value& owners = entry["Owners"];
    owners["Layout"]["Name"] = object.layoutName.ToUTF8();
    owners["Layout"]["UUID"] = object.layoutUUID.ToUTF8();
    // The owners other than the layout appear only if they are known, so a missing key means that
    // there is none and not that it is empty.
    if (!object.addonInstanceID.empty()) owners["Add-on"]["InstanceID"] = object.addonInstanceID.ToUTF8();
    if (!object.sourceUUID.empty()) owners["XML"]["SourceUUID"] = object.sourceUUID.ToUTF8();
    Write(document, result);
}

// Each block is left out when both its name and its id are empty. The flags are written as 1 or
// not at all, never as 0.
void TFU_GetAddonInfoAsJSON(DBData& result, const InstalledAddonSummary& addon) {
    Json::Value document;
    document["APIVers"] = 2;
    if (!addon.name.empty() || !addon.id.empty()) {
        Json::Value& installed = document["Installed"];
        installed["Name"] = addon.name.ToUTF8();
        installed["UUID"] = addon.id.ToUTF8();
        if (!addon.userClientList.empty()) installed["UserClientList"] = addon.userClientList.ToUTF8();
        if (addon.usesLayoutPayload) installed["UsesLayoutPayload"] = 1;
        // Relationships are mentioned only for an add-on that also brings layout objects.
        if (addon.usesLayoutPayload && addon.usesRelationship) installed["UsesRelationship"] = 1;
    }
    if (!addon.packageName.empty() || !addon.packageID.empty()) {
        document["Package"]["Name"] = addon.packageName.ToUTF8();
        document["Package"]["UUID"] = addon.packageID.ToUTF8();
    }
    Write(document, result);
}

// An empty reference gives empty text, while one that matches nothing gives the document for an
// object not found. Neither is an error.
Error TFFileUser::GetLayoutObjectOwnerInfo(const unistring& objectReference, DBData& result) const {
    result.Clear(DBDataType::kText);
    if (objectReference.empty()) return {};
    LayoutObjectOwnerInfo info;
    const auto layouts = GetLayoutCatalog().MakeLayoutIterator(DBCatalog::OrderingID::kKey);
    // The condition does all the work. Next has to come first, because it makes Current valid, and
    // the loop ends at the first match or after the last layout.
    while (layouts->Next() && !FindOwner(layouts->Current(), objectReference, info)) {
    }
    TFU_GetOwnerInfoAsJSON(result, info);
    return {};
}

Error TFFileUser::GetAddonInfo(const unistring& id, DBData& result) const {
    // Cleared before the checks, so a failing call leaves empty text and no answer from before.
    result.Clear(DBDataType::kText);
    if (!mEngineSession || id.empty()) return Error::kCommandUnavailable;
    // Other threads of the session may ask too, and a command of the host may end the manager meanwhile.
    const IAddonManager::Held manager =
        IAddonManager::HOLD(mEngineSession, mEngineSession->GetScriptRuntime().GetTemplateDirector(), false,
                            IAddonManager::kAddonsBesideResources);
    if (!manager) return Error::kCommandUnavailable;
    std::vector<IAddonManager::InstalledAddonEntry_t> installed;
    (void)manager->GetInstalledAddons(*this, installed, false);
    const unistring language = Locale::GetISO639_1FromType(GetLocale().GetType());

    // The id comes from the caller, so the Installed block is written even if the lookup below
    // finds nothing; its name is then empty.
    InstalledAddonSummary summary{.id = id};
    if (IAddonManager::InstalledAddonEntry_t entry; manager->GetInstalledAddonInfo(*this, id, entry)) {
        summary.name = entry.installedName;
        summary.userClientList = entry.userClients;
        summary.packageID = entry.addonIdentifier;
        summary.packageName = entry.packageTitle;
        // A payload without height counts as no layout objects.
        summary.usesLayoutPayload = entry.payloadBounds.height != 0;
        summary.usesRelationship = (entry.flags & IAddonManager::InstalledAddonEntry_t::kBringsRelationships) != 0;
    }
    // The title in the user's language replaces the one recorded at installation. If the package
    // is no longer available its id is cleared, but the recorded title stays, so the Package block
    // then has a name and an empty UUID.
    if (!summary.packageID.empty()) {
        std::vector<IAddonManager::AvailableAddonEntry_t> available;
        manager->GetAvailableAddons(available, language, nullptr, IAddonManager::kListEverything);
        if (IAddonManager::AvailableAddonEntry_t package;
            manager->GetAvailableAddonInfo(summary.packageID, package, language)) {
            summary.packageName = package.localized.title;
        } else {
            summary.packageID.clear();
        }
    }
    TFU_GetAddonInfoAsJSON(result, summary);
    return {};
}

// The layout key is checked before a layout is built from it. An object without a UUID gives empty
// text and no error, so only an unknown layout is reported as missing data.
Error TFFileUser::GetLayoutObjectUUID(const HBAbstractKey& layout, const HBAbstractKey& object, unistring& uuid) const {
    uuid.clear();
    if (!GetLayoutCatalog().MemberExists(layout)) return Error::kDataMissing;
    uuid = ToText(TFLayout(GetLayoutCatalog(), layout).GetObjectStore(true).GetUUID(object));
    return {};
}

}  // namespace Zelto
