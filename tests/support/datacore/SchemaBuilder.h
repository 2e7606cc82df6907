#pragma once

// Short ways to give a test's file a schema. Each commits, and throws when that fails, which fails the test.

#include <functional>

#include "datacore/schema/DBField.h"
#include "datacore/schema/DBRelation.h"
#include "datacore/security/DBAuthenticationInfo.h"
#include "datacore/security/DBPrivileges.h"

namespace Zelto::Test {

/// The base table and the occurrence that every new file has.
inline constexpr HBAbstractKey kFirstTable{kTableSerialBase + 1};
inline constexpr HBAbstractKey kFirstOccurrence{kTableAliasSerialBase + 1};

/// Throws for an error.
void Must(const Error& error);

/// Makes a table and an occurrence with its name, and gives the key of the occurrence.
HBAbstractKey AddTable(DBFileUser& file, const unistring& name);
/// `table` is a base table, or an occurrence of it when the data source is the file itself.
HBAbstractKey AddOccurrence(DBFileUser& file, const unistring& name, const HBAbstractKey& table,
                            const HBAbstractKey& dataSource = KLocalToFile);

/// `configure` gets the field while it is open.
DBFieldSpec AddField(DBFileUser& file, const HBAbstractKey& occurrence, const unistring& name,
                     DBDataType type = DBDataType::kText, const std::function<void(DBField&)>& configure = {});
DBFieldSpec AddCalculatedField(DBFileUser& file, const HBAbstractKey& occurrence, const unistring& name,
                               DBDataType type, const unistring& formula, uint32_t options = 0);

/// Relates the occurrences of two fields.
HBAbstractKey Relate(DBFileUser& file, const DBFieldSpec& left, const DBFieldSpec& right,
                     DBJoinPred::Type type = DBJoinPred::Type::kEqual,
                     const std::function<void(DBRelation&)>& configure = {});

/// `values` has a carriage return between them.
HBAbstractKey AddValueList(DBFileUser& file, const unistring& name, const unistring& values);

/// The set allows nothing but what `configure` grants.
HBAbstractKey AddPrivilegeSet(DBFileUser& file, const unistring& name,
                              const std::function<void(DBPrivileges&)>& configure = {});
/// Gives the account's credentials. Any password but the empty one costs a slow hash at each use.
DBAuthenticationInfo AddAccount(DBFileUser& file, const unistring& name, const HBAbstractKey& privilegeSet,
                                const unistring& password = {});

}  // namespace Zelto::Test
