#pragma once

// Small helpers that the director's topic files share when they walk documents and catalogs.

#include <memory>
#include <string_view>
#include <vector>

#include "basekit/crypto/UUniqueID.h"
#include "basekit/text/unistring.h"
#include "datacore/catalog/DBCatalog.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/store/Keys.h"
#include "engine/foundation/xml/TF_XML_Result.h"
#include "engine/script/ScriptStepList.h"

namespace Zelto {
class DBRelationCatalog;
class TFFileUser;
}  // namespace Zelto

namespace Zelto::DirectorWalks {

/// The catalog of the file that a catalog element of a saved document describes, the schema's catalogs being the ones
/// given; none for the fields of tables, whose catalogs stand one to a table, and for an element of a catalog that
/// keeps no identity of its own.
DBCatalog* CatalogOfElement(TFFileUser& file, DBTableCatalog& tables, DBTableAliasCatalog& occurrences,
                            DBRelationCatalog& relationships, std::u16string_view element);

/// Gives a flag back the value it had when the guard was made.
class RestoredFlag {
public:
    explicit RestoredFlag(bool& flag) : mFlag(flag), mOld(flag) {}
    ~RestoredFlag() { mFlag = mOld; }
    RestoredFlag(const RestoredFlag&) = delete;
    RestoredFlag& operator=(const RestoredFlag&) = delete;

private:
    bool& mFlag;
    bool mOld;
};

/// Element names are compared without regard to case. An element of the name is marked read.
inline bool IsNamed(const TF_XML_Result* node, std::u16string_view name) {
    if (!node || !node->name.CaseInsensitiveEqual(name)) return false;
    node->MarkRead();
    return true;
}

/// Whether a set UUID has the hexadecimal text, letter case aside.
inline bool SameUUIDText(const UUniqueID& uuid, const unistring& text) {
    return !uuid.IsNull() && uuid.ConvertToHex().CaseInsensitiveEqual(text.view());
}

/// The keys of the members in ordering 1, taken before a walk that may change the catalog.
inline std::vector<HBAbstractKey> MemberKeys(DBCatalog& catalog) {
    std::vector<HBAbstractKey> keys;
    const std::unique_ptr<DBMemberIterator> members = catalog.MakeIterator(DBCatalog::OrderingID::kKey);
    members->Reset(DBMemberIterator::Position::kStart);
    while (members->Next()) keys.push_back(members->GetCurrentKey());
    return keys;
}

/// The position of the first step of the list whose own UUID has the hexadecimal text; -1 when none has.
inline int StepOfUUID(const ScriptStepList& steps, const unistring& uuid) {
    for (int index = 0; index < steps.GetCount(); ++index) {
        if (SameUUIDText(steps.GetUUID(steps[index].GetDataKey(), true), uuid)) return index;
    }
    return -1;
}

/// A key that names a member: neither null nor unknown.
inline bool IsKnown(const HBAbstractKey& key) { return key != KNull && key != KUnknown; }

/// How sure the storage engine must be of a table's primary key field for directives to relate to it.
inline constexpr int kPrimaryKeyConfidence = 25;

/// The base table of one of the file's occurrences, when it exists in the file; else KUnknown.
inline HBAbstractKey ExistingBaseTable(const DBFileUser& file, const HBAbstractKey& occurrence) {
    if (!IsKnown(occurrence)) return KUnknown;
    const HBAbstractKey table = DBTableAlias(file, occurrence).GetBaseTableKey();
    return IsKnown(table) && file.GetTableCatalog().MemberExists(table) ? table : KUnknown;
}

}  // namespace Zelto::DirectorWalks
