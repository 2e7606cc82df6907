#pragma once

#include "basekit/core/RefCountedObj.h"
#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/schema/DBSortSpec.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"

namespace Zelto {

class DBCalcFormula;
class Text;

/// A value list; DBValueListIterPtr gives its items. What belongs to one type stays stored under the others, and what
/// it refers to need not exist. The setters need it open.
class DBValueList : public DBCatalogMember {
public:
    enum class ValueListType : uint8_t { kCustom = 0, kField = 1, kExternal = 2, kCalculation = 3 };
    enum Option : uint16_t {
        kRelatedOnly = 0x1,  ///< Only the records that are related to the start table's current one.
        kSortBySecondField = 0x2,
        kShowSecondField = 0x4,  ///< In place of the first.
    };

    explicit DBValueList(DBValueListCatalog& catalog, const HBAbstractKey& key = KUnknown)
        : DBCatalogMember(catalog, key) {}
    DBValueList(const DBFileUser& file, const HBAbstractKey& key);

    DBValueListCatalog& GetCatalog() const { return static_cast<DBValueListCatalog&>(DBCatalogMember::GetCatalog()); }
    DBAccessLevel GetAccessLevel() const { return GetCatalog().GetAccessLevel(GetKey()); }

    ValueListType GetType() const { return GetMemberDataSwapped<ValueListType>(KType); }
    void SetType(ValueListType type) { SetMemberDataSwapped(KType, type); }
    bool IsCustomList() const { return GetType() == ValueListType::kCustom; }
    bool IsCalculationBased() const { return GetType() == ValueListType::kCalculation; }
    uint16_t GetOptions() const { return GetMemberDataSwapped<uint16_t>(KFlags); }
    void SetOptions(uint16_t options) { SetMemberDataSwapped(KFlags, options); }
    bool HasOption(Option option) const { return (GetOptions() & option) != 0; }

    /// One value to a line; "-" is a separator. Without stored values the text is empty. kNoPrivilege when the account
    /// may not see the list.
    Error GetCustomListData(Text& values) const;
    Error SetCustomListData(const Text& values);

    DBFieldSpec GetPrimaryFieldSpec() const;
    void SetPrimaryFieldSpec(const DBFieldSpec& field);
    DBFieldSpec GetSecondaryFieldSpec() const;
    void SetSecondaryFieldSpec(const DBFieldSpec& field);
    /// Whether the items come from fields and there is a second one.
    bool HasSecondaryField() const;
    /// Whether what is typed can be completed from the items: they show the values that they store.
    bool SupportsAutoComplete() const { return !HasSecondaryField() || !HasOption(kShowSecondField); }
    /// `KNull` for none.
    HBAbstractKey GetStartTable() const;
    void SetStartTable(const HBAbstractKey& occurrence);
    /// Its first entry, if any, gives the language in which the items are sorted.
    DBSortSpec GetSortSpec() const;
    void SetSortSpec(const DBSortSpec& sort);

    /// `KUnknown` for none.
    HBAbstractKey GetExternalFileRefKey() const;
    HBAbstractKey GetExternalValueListKey() const;
    /// Also sets the type. The file reference may be `KLocalToFile`. `name` is the name that the list has in the other
    /// file, kept where that file could not be asked for its key; empty where it was.
    void SetExternal(const HBAbstractKey& fileReference, const HBAbstractKey& valueList, const unistring& name = {});
    /// The name kept by SetExternal; empty for none.
    unistring GetExternalValueListName() const;
    /// Follows external lists, opening their files, to the one that has the items: this one, for any other type. A
    /// list kept by its name alone is found by that name. kValueListMissing when they lead nowhere or in a circle; a
    /// failure leaves `resolved` alone.
    Error ResolveExternalValueList(DBValueList& resolved) const;

    /// kDataMissing when there is none.
    Error GetValuesCalculation(Text& text) const;
    /// A text that does not parse changes nothing.
    Error SetValuesCalculation(const Text& text);
    /// Null when there is none.
    RefCountedObjPtr<DBCalcFormula> GetValuesFormula() const;
};

}  // namespace Zelto
