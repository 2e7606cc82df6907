/*
 * Keeps one registry for each kind of term, with two maps that find a term by id or by name.
 * Constructors enter a term and destructors take it out; the lookups in between only read. The
 * maps hold plain pointers and own nothing.
 */
#pragma once

// The bodies of `Term`, for the source files that define a kind of term or its instances.

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "engine/style/vocabulary/Term.h"

/// Opens the definition of a built-in term, and has it made before the static objects of other source files.
#define TF_TERM [[gnu::init_priority(200)]] const

namespace TFStyle {

template <class Kind>
struct Term<Kind>::Registry {
    static Registry& Get() {
        // Made during the first term's constructor, so it is complete before that term and, for
        // static terms, is destroyed after it.
        static Registry registry;
        return registry;
    }

    template <class Map, class Key>
    static const Kind* Find(const Map& map, const Key& key) {
        const auto found = map.find(key);
        return found == map.end() ? nullptr : static_cast<const Kind*>(found->second);
    }

    template <class Map, class Key>
    static void Remove(Map& map, const Key& key, const Term* term) {
        // A term that lost its id or name to an earlier one must not take the winner's entry away.
        if (const auto found = map.find(key); found != map.end() && found->second == term) map.erase(found);
    }

    std::unordered_map<int, const Term*> m_idToInstanceMap;
    // The keys are views into each term's `m_name`, which must stay unchanged while it is
    // registered.
    std::unordered_map<std::string_view, const Term*> m_nameToInstanceMap;
};

template <class Kind>
Term<Kind>::Term(int id, std::string name) : m_id(id), m_name(std::move(name)) {
    Registry::Get().m_idToInstanceMap.try_emplace(m_id, this);
    Registry::Get().m_nameToInstanceMap.try_emplace(m_name, this);
}

template <class Kind>
Term<Kind>::~Term() {
    Registry::Remove(Registry::Get().m_idToInstanceMap, m_id, this);
    Registry::Remove(Registry::Get().m_nameToInstanceMap, m_name, this);
}

template <class Kind>
const Kind* Term<Kind>::LookupInstance(int id) {
    return Registry::Find(Registry::Get().m_idToInstanceMap, id);
}

template <class Kind>
const Kind* Term<Kind>::LookupInstance(std::string_view name) {
    return Registry::Find(Registry::Get().m_nameToInstanceMap, name);
}

template <class Kind>
std::string Term<Kind>::LookupName(int id) {
    const Kind* term = LookupInstance(id);
    return term ? term->GetName() : std::string();
}

template <class Kind>
int Term<Kind>::LookupID(std::string_view name) {
    // Goes through `Kind`, so that a kind's own lookup, like the one of `State`, applies.
    const Kind* term = Kind::LookupInstance(name);
    return term ? term->GetId() : kNoId;
}

template <class Kind>
std::vector<const Kind*> Term<Kind>::GetAll() {
    std::vector<const Kind*> terms;
    for (const auto& [id, term] : Registry::Get().m_idToInstanceMap) terms.push_back(static_cast<const Kind*>(term));
    // The map has no order of its own.
    std::ranges::sort(terms, {}, &Term::GetId);
    return terms;
}

}  // namespace TFStyle
