/*
 * Reads and writes what a value list takes its values from: its own text, one or two fields, a
 * calculation or a list in another file. Each source has its own keys in the member's data, and of
 * the setters here only SetExternal also sets the type. ResolveExternalValueList follows external
 * lists from file to file, through DBFileReference, until it meets one that is not external.
 */
#include "datacore/schema/valuelists/DBValueList.h"

#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/MemberData.h"
#include "datacore/schema/sources/DBFileReference.h"

namespace Zelto {
namespace {

constexpr HBAbstractKey kPrimaryFieldKey{4};
constexpr HBAbstractKey kSecondaryFieldKey{5};
constexpr HBAbstractKey kStartTableKey{6};
constexpr HBAbstractKey kExternalListNameKey{7};

/// More external lists in a row than this are taken for a circle.
constexpr int kMaxExternalHops = 32;

DBFieldSpec ReadSpec(const DBValueList& list, const HBAbstractKey& key) {
    DBFieldSpec spec;
    MemberData::Read(list, key, spec);
    return spec;
}

// An open list passes whatever its access level. The comparison relies on DBAccessLevel rising
// with the rights it gives.
bool MayRead(const DBValueList& list) { return list.IsOpen() || list.GetAccessLevel() >= DBAccessLevel::kReadOnly; }

}  // namespace

DBValueList::DBValueList(const DBFileUser& file, const HBAbstractKey& key)
    : DBValueList(file.GetValueListCatalog(), key) {}

Error DBValueList::GetCustomListData(Text& values) const {
    // Emptied before the check, so a refused caller is not left with earlier text.
    values = Text();
    if (!MayRead(*this)) return Error::kNoPrivilege;
    MemberData::Read(*this, KValue, values);
    return {};
}

Error DBValueList::SetCustomListData(const Text& values) { return MemberData::Write(*this, KValue, values); }

DBFieldSpec DBValueList::GetPrimaryFieldSpec() const { return ReadSpec(*this, kPrimaryFieldKey); }

void DBValueList::SetPrimaryFieldSpec(const DBFieldSpec& field) { MemberData::Write(*this, kPrimaryFieldKey, field); }

DBFieldSpec DBValueList::GetSecondaryFieldSpec() const { return ReadSpec(*this, kSecondaryFieldKey); }

void DBValueList::SetSecondaryFieldSpec(const DBFieldSpec& field) {
    MemberData::Write(*this, kSecondaryFieldKey, field);
}

bool DBValueList::HasSecondaryField() const {
    // A secondary field that is still stored does not count while the list is of another type.
    return GetType() == ValueListType::kField && !GetSecondaryFieldSpec().IsEmpty();
}

HBAbstractKey DBValueList::GetStartTable() const { return MemberData::ReadKey(*this, kStartTableKey, KNull); }

void DBValueList::SetStartTable(const HBAbstractKey& occurrence) { SetMemberData(kStartTableKey, occurrence); }

DBSortSpec DBValueList::GetSortSpec() const {
    DBSortSpec sort;
    sort.Read(ReadData(), KSortOrder);
    return sort;
}

void DBValueList::SetSortSpec(const DBSortSpec& sort) {
    HBPosition data = MemberData::GetWritablePos(*this);
    sort.Write(data, KSortOrder);
}

HBAbstractKey DBValueList::GetExternalFileRefKey() const { return MemberData::ReadKey(*this, KFileReferences); }

HBAbstractKey DBValueList::GetExternalValueListKey() const { return MemberData::ReadKey(*this, KValueLists); }

void DBValueList::SetExternal(const HBAbstractKey& fileReference, const HBAbstractKey& valueList,
                              const unistring& name) {
    SetType(ValueListType::kExternal);
    SetMemberData(KFileReferences, fileReference);
    SetMemberData(KValueLists, valueList);
    if (name.empty()) {
        // Removes a name left from an earlier setting, which ResolveExternalValueList could
        // otherwise look up when the key is not a real one.
        DeleteMemberData(kExternalListNameKey);
    } else {
        SetMemberData(kExternalListNameKey, name);
    }
}

unistring DBValueList::GetExternalValueListName() const {
    unistring name;
    GetMemberData(kExternalListNameKey, name);
    return name;
}

Error DBValueList::ResolveExternalValueList(DBValueList& resolved) const {
    // Works on a copy and writes `resolved` only on success, so a failure leaves the caller's list
    // as it was.
    DBValueList list = *this;
    // Looks at 33 lists at most, this one and 32 further ones. Two lists that name each other
    // therefore end in kValueListMissing, as does a step to a list that does not exist.
    for (int hops = 0; hops <= kMaxExternalHops && list.Exists(); ++hops) {
        if (list.GetType() != ValueListType::kExternal) {
            resolved = list;
            return {};
        }
        Error error;
        // The reference key belongs to the file of the list reached so far, not to the file where
        // the search began.
        const DBFileUser* file = DBFileReference(list.GetFileUser(), list.GetExternalFileRefKey()).ResolveFile(&error);
        if (!file) return error ? error : Error::kValueListMissing;
        HBAbstractKey key = list.GetExternalValueListKey();
        // A real key wins, even if a name is stored too. The name is looked up, in the other file,
        // only when the key is not a real one.
        if (const unistring name = list.GetExternalValueListName(); !key.IsRealSerialKey() && !name.empty()) {
            if (const M_DBNameList* names = file->GetValueListCatalog().GetNameList()) names->GetKeyByName(name, key);
        }
        list = DBValueList(*file, key);
    }
    return Error::kValueListMissing;
}

Error DBValueList::GetValuesCalculation(Text& text) const {
    text = Text();
    if (!MayRead(*this)) return Error::kNoPrivilege;
    // Filled by the call and then dropped: SetValuesCalculation stores the formula with KUnknown
    // as its context.
    HBAbstractKey context;
    return DBCalcFormula::Get(ReadData(), KFormula, text, context, GetFileUser().GetTableAliasCatalog(), GetLocale());
}

Error DBValueList::SetValuesCalculation(const Text& text) {
    if (!IsOpen()) return Error::kNoPrivilege;
    HBPosition data = GetDataPos();
    return DBCalcFormula::Set(data, KFormula, text, KUnknown, GetFileUser().GetTableAliasCatalog(), GetLocale(),
                              DBCalcOption::kAnyResult);
}

DBCalcFormulaPtr DBValueList::GetValuesFormula() const {
    return DBCalcFormula::Get(GetFileUser(), ReadData(), KFormula);
}

}  // namespace Zelto
