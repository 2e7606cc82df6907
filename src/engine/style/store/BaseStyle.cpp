// The values of a style: reading, setting, clearing, combining and storing them.

#include "engine/style/store/BaseStyle.h"

#include <algorithm>
#include <sstream>

#include "engine/Zelto/TFLayout/ProtoBuf/Style.pb.h"
#include "engine/style/store/DeletePropertyFunctors.h"

namespace Zelto {

using namespace TFStyle;

namespace {

/// One of the two ids of a map's key.
using IdMember = int ComponentState::*;

// Component id first, then state id: the same pair that the stored form and the extraction helpers
// use to name a map.
ComponentState KeyOf(const Component& component, const State& state) { return {component.GetId(), state.GetId()}; }

// An empty map does not count. `Diff` can leave such maps behind, so the presence of a key does
// not show that something is set.
bool HasValues(const PropertyMaps& maps, IdMember member, int id) {
    return std::ranges::any_of(maps,
                               [&](const auto& pair) { return pair.first.*member == id && !pair.second.IsEmpty(); });
}

// Ids already in `ids` stay where they are and new ones go to the end. With `ids` = {3} and filled
// maps for the states 3, 4 and 4, the result is {3, 4}.
void AddSetIds(const PropertyMaps& maps, IdMember member, std::vector<int>& ids) {
    for (const auto& [key, map] : maps) {
        if (!map.IsEmpty() && std::ranges::find(ids, key.*member) == ids.end()) ids.push_back(key.*member);
    }
}

// Copies the maps whose chosen id is `from` and gives the copies the id `to`. For states, from 2
// to 5, the key {7, 2} becomes {7, 5} and {7, 3} is left out. Two matching keys differ in their
// other id, so the converted keys cannot collide and `emplace` drops nothing.
PropertyMaps ExtractMaps(const PropertyMaps& maps, IdMember member, int from, int to) {
    PropertyMaps extracted;
    for (const auto& [key, map] : maps) {
        if (key.*member != from) continue;
        ComponentState converted = key;
        converted.*member = to;
        extracted.emplace(converted, map);
    }
    return extracted;
}

template <class Kind>
std::string DebugName(int id) {
    // An id that names nothing still gives readable text: 42 becomes "Unknown [id 42]".
    const Kind* term = Kind::LookupInstance(id);
    return term ? term->GetName() : "Unknown [id " + std::to_string(id) + ']';
}

}  // namespace

// `constinit` sets the flag before any dynamic initialisation runs, so a style built by a static
// initialiser elsewhere already reads true.
constinit std::atomic<bool> BaseStyle::gCacheEnabled = true;

// The source has lost its maps, so what it cached from them must go too. The call is virtual and
// reaches the override of a derived source.
BaseStyle::BaseStyle(BaseStyle&& other) noexcept : mMaps(std::move(other.mMaps)) { other.ClearCache(); }

// The cast picks the `IStyle` overload. Without it this operator would call itself without end.
BaseStyle& BaseStyle::operator=(const BaseStyle& other) { return *this = static_cast<const IStyle&>(other); }

BaseStyle& BaseStyle::operator=(const IStyle& other) {
    // Clearing comes before merging, so without this test a self-assignment would empty the style
    // and then find nothing to merge.
    if (&other == this) return *this;
    ClearAllLocalProperties();
    Merge(other);
    return *this;
}

BaseStyle::~BaseStyle() = default;

const PropertyMap::Entry* BaseStyle::FindEntry(const Component& component, const State& state,
                                               const Property& property) const {
    // `find` rather than `operator[]`, because a read must not add an empty map.
    const auto found = mMaps.find(KeyOf(component, state));
    return found == mMaps.end() ? nullptr : found->second.Find(property);
}

// An unset property answers its own default, so there is a value to return in either case. The
// reference leads into the stored entry or to that default; do not keep it across a change to this
// style.
const PropertyValue& BaseStyle::GetValueBase(const Component& component, const State& state,
                                             const Property& property) const {
    const PropertyMap::Entry* entry = FindEntry(component, state, property);
    return entry ? *entry->value : property.GetDefaultValue();
}

PropertyValue& BaseStyle::ValueBase(const Component& component, const State& state, const Property& property) {
    // `operator[]` adds the map when the key is new, so asking for a writable value can make the
    // style grow even if the caller then writes nothing.
    PropertyValue& value = mMaps[KeyOf(component, state)].Value(property);
    ClearCache(component, state, property);
    return value;
}

void BaseStyle::SetValueBase(const Component& component, const State& state, const Property& property,
                             const PropertyValue& value) {
    mMaps[KeyOf(component, state)].SetValue(property, value);
    // One property changed, so the narrow form of the hook is enough here; operations that touch
    // whole maps use the one without arguments.
    ClearCache(component, state, property);
}

// Null means not set locally. `GetValueBase` cannot tell that apart from a local value equal to
// the default.
SharedPropertyValue BaseStyle::FindLocalValue(const Component& component, const State& state,
                                              const Property& property) const {
    const PropertyMap::Entry* entry = FindEntry(component, state, property);
    return entry ? entry->value : nullptr;
}

bool BaseStyle::IsSet(const Component& component, const State& state, const Property& property) const {
    return FindEntry(component, state, property) != nullptr;
}

bool BaseStyle::IsInherited(const Component& component, const State& state, const Property& property) const {
    const PropertyMap::Entry* entry = FindEntry(component, state, property);
    // An unset property answers false: what counts is a stored value that is itself marked as
    // inherited.
    return entry && entry->value->IsInherited();
}

bool BaseStyle::IsComponentSet(const Component& component) const {
    return HasValues(mMaps, &ComponentState::componentId, component.GetId());
}

bool BaseStyle::IsStateSet(const State& state) const {
    return HasValues(mMaps, &ComponentState::stateId, state.GetId());
}

// Counts maps, not values, and includes empty ones. Two maps with three properties each give 2
// here and 6 from `CountAllProperties`.
std::uint32_t BaseStyle::CountSet() const { return static_cast<std::uint32_t>(mMaps.size()); }

std::uint32_t BaseStyle::CountAllProperties() const {
    std::uint32_t count = 0;
    for (const auto& [key, map] : mMaps) count += map.CountSet();
    return count;
}

bool BaseStyle::GetSetStates(std::vector<int>& ids, const State* wanted) const {
    AddSetIds(mMaps, &ComponentState::stateId, ids);
    // The qualified call bypasses overrides of `IsStateSet`, so the answer rests on the same local
    // maps as the ids just added. Without `wanted` the result is false, whatever was added.
    return wanted && BaseStyle::IsStateSet(*wanted);
}

bool BaseStyle::GetSetComponents(std::vector<int>& ids, const Component* wanted) const {
    AddSetIds(mMaps, &ComponentState::componentId, ids);
    return wanted && BaseStyle::IsComponentSet(*wanted);
}

std::vector<SpecificProperty> BaseStyle::ListOfAllDefinedProperties() const {
    std::vector<SpecificProperty> defined;
    for (const auto& [key, map] : mMaps) {
        const Component* component = Component::LookupInstance(key.componentId);
        const State* state = State::LookupInstance(key.stateId);
        // Callers may rely on non-null pointers: `GetNonNormalCascadingStyle` dereferences them
        // without a test.
        if (!component || !state) continue;
        for (const PropertyMap::Entry& entry : map) defined.push_back({component, state, entry.property});
    }
    return defined;
}

void BaseStyle::Clear(const Component& component, const State& state, const Property& property) {
    const auto found = mMaps.find(KeyOf(component, state));
    if (found == mMaps.end()) return;
    found->second.Clear(property);
    // Dropping an emptied map keeps it out of `CountSet` and out of the stored form.
    if (found->second.IsEmpty()) mMaps.erase(found);
    ClearCache(component, state, property);
}

void BaseStyle::ClearAllPropertiesForComponentState(const Component& component, const State& state) {
    // `erase` answers how many maps went, so a key that was absent leaves the cache as it is.
    if (mMaps.erase(KeyOf(component, state))) ClearCache();
}

void BaseStyle::ClearAllLocalProperties() {
    mMaps.clear();
    ClearCache();
}

// The first clearing means that whatever the functor reads through this style is not an old cached
// value. The last one is needed because `DeletePropertiesIf` clears the cache only if it removed
// something, while a change of theme can alter values that are not local.
void BaseStyle::ClearForThemeSwitch() {
    ClearCache();
    DeletePropertiesIf(ThemeSwitchFunctor(*this));
    ClearCache();
}

void BaseStyle::ClearAllPropertiesForComponent(const Component& component) {
    if (std::erase_if(mMaps, [&](const auto& pair) { return pair.first.componentId == component.GetId(); })) {
        ClearCache();
    }
}

// Compares raw ids, so maps whose component id names nothing go as well.
void BaseStyle::ClearAllExceptComponent(const Component& component) {
    if (std::erase_if(mMaps, [&](const auto& pair) { return pair.first.componentId != component.GetId(); })) {
        ClearCache();
    }
}

void BaseStyle::ClearAllImageProperties() {
    DeletePropertiesIf(ImagePropertyFunctor(*this));
    ClearCache();
}

void BaseStyle::DeletePropertiesIf(const DeletePropertyFunctor& remove) {
    PruneMaps([&](ComponentState key, PropertyMap& map) {
        // Maps with unknown ids are not skipped: the functor gets a null pointer and has to decide
        // about them too.
        const Component* component = Component::LookupInstance(key.componentId);
        const State* state = State::LookupInstance(key.stateId);
        return map.ClearIf([&](const PropertyMap::Entry& entry) { return remove(component, state, entry.property); });
    });
}

void BaseStyle::PruneMaps(const std::function<bool(ComponentState, PropertyMap&)>& prune) {
    bool removed = false;
    for (auto position = mMaps.begin(); position != mMaps.end();) {
        // `|=` runs `prune` on each map; a short-circuiting `||` would stop calling it after the
        // first removal.
        removed |= prune(position->first, position->second);
        // `erase` hands back the next position, as the erased iterator may no longer be advanced.
        // A map that was empty beforehand is removed too, but does not count as a change, since no
        // value went with it.
        position = position->second.IsEmpty() ? mMaps.erase(position) : std::next(position);
    }
    if (removed) ClearCache();
}

// Without `state`, each map of `other` merges under its own key. With a state of id 3, a map {5,
// 3} merges here as {5, 3}, and the normal map of component 5 goes to `normalTarget` as {5, 3}, if
// there is a target. Maps of other states are passed over.
void BaseStyle::Merge(const IStyle& other, const State* state, IStyle* normalTarget) {
    if (&other == this) return;
    for (const auto& [key, map] : other.GetMaps()) {
        if (!state || key.stateId == state->GetId()) mMaps[key].Merge(map);
        if (state && normalTarget && key.stateId == kNormal.GetId()) {
            normalTarget->MapFor({key.componentId, state->GetId()}).Merge(map);
        }
    }
    ClearCache();
}

BaseStyle BaseStyle::Diff(const BaseStyle& other, bool compareValues, const DBFileUser* file) {
    BaseStyle result;
    for (const auto& [key, map] : other.mMaps) {
        // This test must precede `mMaps[key]`, which adds a missing key and would make `contains`
        // true. Without `compareValues`, a key present on both sides is not examined further.
        if (!compareValues && mMaps.contains(key)) continue;
        PropertyMap difference = mMaps[key].Diff(map, compareValues, file);
        if (!difference.IsEmpty()) result.mMaps.emplace(key, std::move(difference));
    }
    return result;
}

// If this style sets a hover colour that `other` leaves unset, the result holds, for hover, the
// normal colour of `other`, or the property's default if that is unset too. The local value of
// this style is not copied; it only selects which properties are needed.
BaseStyle BaseStyle::GetNonNormalCascadingStyle(const BaseStyle& other) const {
    BaseStyle result;
    for (const auto& [component, state, property] : ListOfAllDefinedProperties()) {
        if (state->IsNormal() || other.IsSet(*component, *state, *property)) continue;
        result.SetValueBase(*component, *state, *property,
                            other.IsSet(*component, kNormal, *property)
                                ? other.GetValueBase(*component, kNormal, *property)
                                : property->GetDefaultValue());
    }
    return result;
}

BaseStyle BaseStyle::ConvertAndExtractState(const State& from, const State& to) const {
    BaseStyle result;
    result.mMaps = ExtractMaps(mMaps, &ComponentState::stateId, from.GetId(), to.GetId());
    return result;
}

BaseStyle BaseStyle::ConvertAndExtractComponent(const Component& from, const Component& to) const {
    BaseStyle result;
    result.mMaps = ExtractMaps(mMaps, &ComponentState::componentId, from.GetId(), to.GetId());
    return result;
}

bool BaseStyle::Serialize(TFLayoutPB::StyleSet* message) const {
    // Goes by raw ids without looking them up, so maps of unknown components and states are
    // written as well. `mutable_propset` marks the field as present even for an empty map, so
    // `Deserialize` does not skip that record.
    for (const auto& [key, map] : mMaps) {
        TFLayoutPB::ComponentStatePropSet& record = *message->add_cs_propset();
        record.set_componentid(key.componentId);
        record.set_stateid(key.stateId);
        map.Serialize(record.mutable_propset());
    }
    return true;
}

bool BaseStyle::Deserialize(const TFLayoutPB::StyleSet& message) {
    for (const TFLayoutPB::ComponentStatePropSet& record : message.cs_propset()) {
        // A record without both ids or without a property set names no usable map, and is passed
        // over without failing the load.
        if (!record.has_componentid() || !record.has_stateid() || !record.has_propset()) continue;
        PropertyMap& map = mMaps[{record.componentid(), record.stateid()}];
        // Clearing first makes the record replace the map instead of adding to it. If two records
        // carry the same key, the later one wins.
        map.ClearAll();
        map.Deserialize(record.propset());
    }
    ClearCache();
    return true;
}

std::string BaseStyle::DebugStr(const DBFileUser* file) const {
    std::ostringstream out;
    // The classic locale keeps the text independent of the global locale.
    out.imbue(std::locale::classic());
    out << "[BaseStyle @ " << this;
    for (const auto& [key, map] : mMaps) {
        out << "\n  Comp: " << DebugName<Component>(key.componentId) << ", State: " << DebugName<State>(key.stateId)
            << " - " << map.DebugStr(file);
    }
    out << ']';
    return out.str();
}

bool BaseStyle::PreservePropertyForThemeSwitch(const Component&, const State&, const Property& property) const {
    return property.KeepOnThemeSwitch();
}

// As nothing matches here, the two local normalisations remove no values from a plain `BaseStyle`;
// a derived style has to override this for them to have an effect.
bool BaseStyle::PropertyValueMatchesThemeOrDefault(const Component&, const State&, const Property&,
                                                   const PropertyValue&) const {
    return false;
}

}  // namespace Zelto
