#include "host/commands/ScriptReferences.h"

#include <algorithm>
#include <array>
#include <set>

#include "datacore/calc/DBData.h"
#include "datacore/schema/DocumentPrefs.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/interfaces/ObjectInterfaces.h"
#include "engine/layout/triggers/ScriptTrigger.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/script/menus/CustomMenuItem.h"
#include "engine/script/menus/CustomMenuItemListIter.h"
#include "engine/script/menus/TFCustomMenu.h"
#include "engine/script/menus/TFCustomMenuCatalog.h"
#include "engine/session/TFFileUser.h"
#include "strings/host.h"

namespace Zelto {

using namespace StringId;

namespace {

bool IsKnown(const HBAbstractKey& key) { return !key.empty() && key != KNull && key != KUnknown; }

/// The kinds of place, which start the bytes of a place so that two kinds never meet.
enum class PlaceKind : char {
    kFileTrigger = 'F',
    kLayout = 'L',
    kMenu = 'M',
    kScript = 'S',
};

/// Bytes that name a place: its kind, then each of its parts with its length before it.
class Place {
public:
    explicit Place(PlaceKind kind) : mBytes(1, static_cast<char>(kind)) {}
    Place& Add(std::string_view part) {
        mBytes += static_cast<char>(part.size());
        mBytes += part;
        return *this;
    }
    Place& Add(const HBAbstractKey& key) { return Add(key.GetBytes()); }
    Place& Add(uint32_t number) {
        const std::array<char, 4> bytes{static_cast<char>(number >> 24), static_cast<char>(number >> 16),
                                        static_cast<char>(number >> 8), static_cast<char>(number)};
        return Add(std::string_view(bytes.data(), bytes.size()));
    }
    const std::string& Bytes() const { return mBytes; }

private:
    std::string mBytes;
};

/// The scripts of this file that a step performs when it runs: the one it names, and the callback of a script
/// performed on the host; kScriptByCalculation for each that a calculation names. `list` holds the step's data; without
/// it only the script that it names is read.
std::vector<HBAbstractKey> ScriptsPerformedBy(const ScriptStep& step, const DBCatalogItemList* list) {
    std::vector<HBAbstractKey> scripts;
    const StepId id = step.Id();
    // The media player steps keep something else in the reference.
    const bool namesScript = step.Has(StepFlag::kScript) && !step.Has(StepFlag::kFileReference) &&
                             id != StepId::kAVPlayerPlay && id != StepId::kAVPlayerSetOptions;
    const bool byName = (id == StepId::kPerformScript || id == StepId::kPerformScriptOnServer ||
                         id == StepId::kPerformScriptOnServerWithCallback) &&
                        step.Has(StepFlag::PerformScript::kByName);
    if (byName && !step.Has(StepFlag::kFileReference)) {
        scripts.push_back(kScriptByCalculation);
    } else if (namesScript && !byName && IsKnown(step.GetReferenceKey())) {
        scripts.push_back(step.GetReferenceKey());
    }
    namespace Option = StepFlag::PerformScript;
    const bool hasCallback = list && id == StepId::kPerformScriptOnServerWithCallback &&
                             step.Has(Option::kCallbackScript) && !step.Has(Option::kCallbackFile);
    if (hasCallback && step.Has(Option::kCallbackByName)) {
        scripts.push_back(kScriptByCalculation);
    } else if (hasCallback) {
        const HBAbstractKey callback = step.GetScriptKeyWithStorePosition(*list, Option::kCallbackScript,
                                                                          StepSlot::PerformScript::kCallbackScript);
        if (IsKnown(callback)) scripts.push_back(callback);
    }
    return scripts;
}

bool IsThisFilesScript(const ScriptTrigger& trigger) {
    return !IsKnown(trigger.GetFileRefKey()) && IsKnown(trigger.GetScriptKey());
}

/// The script of each of the file's own triggers.
constexpr std::array kFileTriggers = {
    std::pair{TriggerEvent::kOnFirstWindowOpen, &DocumentPrefs::firstWindowOpenScript},
    std::pair{TriggerEvent::kOnLastWindowClose, &DocumentPrefs::lastWindowCloseScript},
    std::pair{TriggerEvent::kOnWindowOpen, &DocumentPrefs::windowOpenScript},
    std::pair{TriggerEvent::kOnWindowClose, &DocumentPrefs::windowCloseScript},
    std::pair{TriggerEvent::kOnFileAVPlayerChange, &DocumentPrefs::mediaPlayerChangeScript},
    std::pair{TriggerEvent::kOnWindowTransaction, &DocumentPrefs::windowTransactionScript},
};

void FindInFileTriggers(const TFFileUser& file, std::vector<ScriptReference>& references) {
    const DocumentPrefs& prefs = file.GetPreferences();
    for (const auto& [event, script] : kFileTriggers) {
        if (!IsKnown(prefs.*script)) continue;
        references.push_back({Place(PlaceKind::kFileTrigger).Add(uint32_t{event}).Bytes(),
                              FormatLocalized(kHostPlaceFileTrigger, {ScriptTrigger::GetEventNameStr(event)}),
                              prefs.*script});
    }
}

/// The triggers of a layout or of one of its objects.
template <class Owner, class Describe>
void FindInTriggers(const Owner& owner, const Place& place, Describe describe,
                    std::vector<ScriptReference>& references) {
    // Most have none, which is known without reading the parameters of any.
    if (!owner.HasScriptTrigger()) return;
    std::vector<uint16_t> events;
    owner.GetScriptTriggerIDs(events);
    for (const uint16_t event : events) {
        const ScriptTrigger* trigger = owner.GetScriptTrigger(event, true);
        if (!trigger || !IsThisFilesScript(*trigger)) continue;
        references.push_back({Place(place).Add(uint32_t{event}).Bytes(),
                              describe(ScriptTrigger::GetEventNameStr(event)), trigger->GetScriptKey()});
    }
}

void FindInObject(const LayoutObject& object, const Place& layoutPlace, const unistring& layoutName,
                  std::vector<ScriptReference>& references) {
    // Names are read only for the few objects that perform a script: each is a record of its own.
    const auto name = [&] { return object.GetObjectName(); };
    const Place place = Place(layoutPlace).Add(object.GetKey());
    FindInTriggers(
        object, Place(place).Add(std::string_view("T")),
        [&](const unistring& event) {
            const unistring named = name();
            return named.empty() ? FormatLocalized(kHostPlaceUnnamedObjectTrigger, {event, layoutName})
                                 : FormatLocalized(kHostPlaceObjectTrigger, {event, named, layoutName});
        },
        references);
    const auto* scripted = object.As<IScriptedLayoutObj>();
    if (!scripted) return;
    const std::vector<HBAbstractKey> scripts = ScriptsPerformedBy(scripted->GetScriptStep(), nullptr);
    if (scripts.empty()) return;
    const unistring named = name();
    const unistring description = named.empty() ? FormatLocalized(kHostPlaceUnnamedButton, {layoutName})
                                                : FormatLocalized(kHostPlaceButton, {named, layoutName});
    for (const HBAbstractKey& script : scripts) {
        references.push_back({Place(place).Add(std::string_view("B")).Bytes(), description, script});
    }
}

void FindInLayouts(TFFileUser& file, std::vector<ScriptReference>& references) {
    TFLayoutCatalog& catalog = file.GetLayoutCatalog();
    for (const HBAbstractKey& key : catalog.GetMemberKeys()) {
        TFLayout layout(catalog, key);
        layout.SetAccessMode(TFLayout::AccessMode::kUnchecked);
        const unistring name = catalog.GetMemberName(key);
        const Place place = Place(PlaceKind::kLayout).Add(key);
        // An empty part, which no object's key is, puts the layout's own triggers first.
        FindInTriggers(
            layout, Place(place).Add(std::string_view()),
            [&](const unistring& event) {
                return FormatLocalized(kHostPlaceLayoutTrigger, {event, name});
            },
            references);
        if (layout.LoadLayout()) continue;
        for (const LayoutObject* object : layout.GetObjectStore().GetRoot().GetPreorderList()) {
            if (!object->IsDeleted()) FindInObject(*object, place, name, references);
        }
    }
}

/// An item is known by its own name when it has one, else by its place in the menu, counted from 1.
unistring DescribeMenuItem(const CustomMenuItemListIter& items, const CustomMenuItem& item, const unistring& menu) {
    if (item.Has(CustomMenuItem::kOverrideName)) {
        DBData name;
        if (item.GetName(items, nullptr, name).IsOK() && !name.GetAsUnistring().empty())
            return FormatLocalized(kHostPlaceMenuItem, {name.GetAsUnistring(), menu});
    }
    return FormatLocalized(kHostPlaceMenuItemAt, {unistring::NumToString(items.GetCurrentIndex() + 1), menu});
}

void FindInMenus(TFFileUser& file, std::vector<ScriptReference>& references) {
    TFCustomMenuCatalog& catalog = file.GetMenuCatalog();
    for (const HBAbstractKey& key : catalog.GetMemberKeys()) {
        TFCustomMenu menu(catalog, key);
        const unistring name = catalog.GetMemberName(key);
        for (CustomMenuItemListIter items(menu); items.Next();) {
            const CustomMenuItem* item = items.GetCurrentItem();
            // A submenu keeps its menu in the reference of its step.
            if (!item || item->IsSeparator() || item->IsSubMenu() || !item->Has(CustomMenuItem::kOverrideAction))
                continue;
            const std::vector<HBAbstractKey> scripts = ScriptsPerformedBy(item->GetStep(), items.GetList());
            if (scripts.empty()) continue;
            const std::string place = Place(PlaceKind::kMenu).Add(key).Add(uint32_t(items.GetCurrentIndex())).Bytes();
            const unistring description = DescribeMenuItem(items, *item, name);
            for (const HBAbstractKey& script : scripts) references.push_back({place, description, script});
        }
    }
}

/// A script performs another wherever its steps name it, so the script is the place.
void FindInScripts(TFFileUser& file, std::vector<ScriptReference>& references) {
    TFScriptCatalog& catalog = file.GetScriptCatalog();
    for (const HBAbstractKey& key : catalog.GetMemberKeys()) {
        TFScript script(catalog, key);
        script.SetAccessMode(TFScript::AccessMode::kUnchecked);
        const std::string place = Place(PlaceKind::kScript).Add(key).Bytes();
        const unistring description = FormatLocalized(kHostPlaceScript, {catalog.GetMemberName(key)});
        ScriptStepListIter steps = script.GetStepList();
        for (int index = 0; index < steps.GetCount(); ++index) {
            if (!steps.IsStepEnabled(index)) continue;
            for (const HBAbstractKey& performed : ScriptsPerformedBy((*steps)[index], steps.GetList()))
                references.push_back({place, description, performed});
        }
    }
}

}  // namespace

std::vector<ScriptReference> FindScriptReferences(TFFileUser& file) {
    std::vector<ScriptReference> references;
    FindInFileTriggers(file, references);
    FindInLayouts(file, references);
    FindInMenus(file, references);
    FindInScripts(file, references);
    return references;
}

std::vector<unistring> DescribePerformersOfDeleted(TFFileUser& file,
                                                   const std::vector<std::pair<HBAbstractKey, unistring>>& deleted) {
    std::vector<unistring> lines;
    if (deleted.empty()) return lines;
    // A place names each script once, however many of its steps perform it.
    std::set<std::pair<std::string, HBAbstractKey>> told;
    for (const ScriptReference& reference : FindScriptReferences(file)) {
        const auto script = std::ranges::find(deleted, reference.script, &std::pair<HBAbstractKey, unistring>::first);
        if (script == deleted.end() || !told.emplace(reference.place, reference.script).second) continue;
        lines.push_back(FormatLocalized(kHostPerformsDeletedScript, {reference.description, script->second}));
    }
    return lines;
}

}  // namespace Zelto
