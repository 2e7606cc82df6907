/*
 * Adds schema members to a file through one template, Add, which creates, names, configures and
 * commits a member and returns its key. The other functions differ in the catalog they pick and in
 * the lambda that fills the member while it is still uncommitted. Their results feed later calls:
 * the occurrence from AddTable goes into AddField, and the field specs from there into Relate.
 * Errors go to Must, which throws, so a step that fails keeps its member from being committed.
 */
#include "support/datacore/SchemaBuilder.h"

#include <stdexcept>

#include "basekit/text/Text.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/resource/ErrorMessages.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/security/DBUserAccount.h"

namespace Zelto::Test {
namespace {

template <class Member, class Catalog>
HBAbstractKey Add(Catalog& catalog, const unistring& name, const std::function<void(Member&)>& configure) {
    Member member(catalog);
    Must(member.Create());
    // An empty name skips SetName, as for relations. A name that is merely awkward in formulas
    // does not stop the member; every other error throws.
    if (const Error error = name.empty() ? Error() : member.SetName(name); error != Error::kNameAwkwardInFormulas)
        Must(error);
    if (configure) configure(member);
    Must(member.Commit());
    return member.GetKey();
}

}  // namespace

void Must(const Error& error) {
    if (error)
        throw std::runtime_error("error " + std::to_string(error.GetNumber()) + ": " + GetErrorMessage(error).ToUTF8());
}

HBAbstractKey AddTable(DBFileUser& file, const unistring& name) {
    // The inner call runs first, so the base table is committed before the occurrence refers to
    // it.
    return AddOccurrence(file, name, Add<DBTable>(file.GetTableCatalog(), name, {}));
}

HBAbstractKey AddOccurrence(DBFileUser& file, const unistring& name, const HBAbstractKey& table,
                            const HBAbstractKey& dataSource) {
    return Add<DBTableAlias>(file.GetTableAliasCatalog(), name, [&](DBTableAlias& occurrence) {
        occurrence.SetBaseTableFile(dataSource);
        // The lookup is in this file's own catalog whatever `dataSource` is, which is why an
        // occurrence's key serves only for a local source.
        occurrence.SetBaseTableKey(file.GetTableAliasCatalog().GetBaseTableKey(table));
    });
}

DBFieldSpec AddField(DBFileUser& file, const HBAbstractKey& occurrence, const unistring& name, DBDataType type,
                     const std::function<void(DBField&)>& configure) {
    return {occurrence, Add<DBField>(file.GetFieldCatalog(occurrence), name, [&](DBField& field) {
                // Set before `configure` runs, which can therefore still change the type.
                field.SetDataType(type);
                if (configure) configure(field);
            })};
}

DBFieldSpec AddCalculatedField(DBFileUser& file, const HBAbstractKey& occurrence, const unistring& name,
                               DBDataType type, const unistring& formula, uint32_t options) {
    return AddField(file, occurrence, name, type, [&](DBField& field) {
        field.SetFieldType(DBField::FieldType::kCalculated);
        field.SetOptions(options);
        // A formula that is refused throws here, before the field is committed.
        Must(field.SetCalculation(DBField::CalculationSelector::kFormula, occurrence, Text(formula)));
    });
}

HBAbstractKey Relate(DBFileUser& file, const DBFieldSpec& left, const DBFieldSpec& right, DBJoinPred::Type type,
                     const std::function<void(DBRelation&)>& configure) {
    return Add<DBRelation>(file.GetRelationCatalog(), {}, [&](DBRelation& relation) {
        Must(relation.SetTables(left.GetTableKey(), right.GetTableKey()));
        // Added ahead of `configure`, which can thus put further predicates after this first one.
        Must(relation.AddJoinPredicate({left.GetFieldKey(), type, right.GetFieldKey()}));
        if (configure) configure(relation);
    });
}

HBAbstractKey AddValueList(DBFileUser& file, const unistring& name, const unistring& values) {
    return Add<DBValueList>(file.GetValueListCatalog(), name,
                            [&](DBValueList& list) { list.SetCustomListData(Text(values)); });
}

HBAbstractKey AddPrivilegeSet(DBFileUser& file, const unistring& name,
                              const std::function<void(DBPrivileges&)>& configure) {
    return Add<DBPrivileges>(file.GetPrivilegesCatalog(), name, configure);
}

DBAuthenticationInfo AddAccount(DBFileUser& file, const unistring& name, const HBAbstractKey& privilegeSet,
                                const unistring& password) {
    Add<DBUserAccount>(file.GetUserAccountCatalog(), name, [&](DBUserAccount& account) {
        Must(account.SetPassword(password));
        account.SetPrivilegesKey(privilegeSet);
    });
    return {name, password};
}

}  // namespace Zelto::Test
