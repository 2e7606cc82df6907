#pragma once

#include "basekit/text/unistring.h"
#include "datacore/store/Keys.h"

#include <set>

namespace Zelto {

class M_DBNameList;

/// Changes a name until nothing else has it.
class DBUniqueName {
public:
    static constexpr size_t kDefaultMaxLength = 100;

    explicit DBUniqueName(size_t maxLength = kDefaultMaxLength) : mMaxLength(maxLength) {}
    virtual ~DBUniqueName() = default;

    /// Leaves a name that is free and short enough as it is. Otherwise "Name" becomes "Name 2", "Name 3" and so on;
    /// with `asCopy`, "Name Copy", "Name Copy 2". False, changing nothing, when RequestNewName gives up.
    bool MakeName(unistring& name, bool asCopy = false);
    /// Cuts a name down without splitting a character or leaving a space at its end.
    static void Shorten(unistring& name, size_t maxLength);

protected:
    virtual bool IsUniqueName(const unistring& name) const = 0;
    /// Proposes the next name to try; `number` counts from 2.
    virtual bool RequestNewName(const unistring& stem, uint64_t number, unistring& name) const;

private:
    size_t mMaxLength;
};

/// Makes a name that no member of one or two catalogs has, except those with the given keys.
class DBCatalogUniqueName : public DBUniqueName {
public:
    explicit DBCatalogUniqueName(const M_DBNameList& names, const HBAbstractKey& ownKey = KNull,
                                 const M_DBNameList* moreNames = nullptr, const HBAbstractKey& moreOwnKey = KNull,
                                 size_t maxLength = kDefaultMaxLength)
        : DBUniqueName(maxLength), mNames(names), mOwnKey(ownKey), mMoreNames(moreNames), mMoreOwnKey(moreOwnKey) {}

protected:
    bool IsUniqueName(const unistring& name) const override;

private:
    const M_DBNameList& mNames;
    HBAbstractKey mOwnKey;
    const M_DBNameList* mMoreNames;
    HBAbstractKey mMoreOwnKey;
};

/// Makes a name that differs from each of some texts by more than case.
class DBCatalogUniqueDisplayName : public DBUniqueName {
public:
    template <class Names>
    explicit DBCatalogUniqueDisplayName(const Names& names, size_t maxLength = kDefaultMaxLength)
        : DBUniqueName(maxLength), mNames(std::begin(names), std::end(names)) {}

protected:
    bool IsUniqueName(const unistring& name) const override { return !mNames.contains(name); }

private:
    std::set<unistring, CaseInsensitiveLess> mNames;
};

}  // namespace Zelto
