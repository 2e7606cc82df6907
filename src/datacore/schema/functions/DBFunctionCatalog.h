#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "datacore/calc/DBCalcParse.h"
#include "datacore/schema/DBNamedCatalog.h"

namespace Zelto {

/// The custom functions of a file, with their folders and separators. Changing them takes full access.
class DBFunctionCatalog : public DBNamedCatalog {
public:
    using ParsingInfo = DBCalcScan::ParsingInfo;

    explicit DBFunctionCatalog(DBFileUser& file) : DBNamedCatalog(file, KFunctionDefs) {}
    DBFunctionCatalog(const DBFunctionCatalog& other) : DBNamedCatalog(other) {}

    /// The committed functions, without folders and separators, in key order.
    std::vector<DBFunctionSignature> GetSignatures() const;
    /// The committed function of that name, ignoring case, or of that key; none for a folder or a separator.
    std::optional<DBFunctionSignature> FindSignature(std::u16string_view name) const;
    std::optional<DBFunctionSignature> FindSignature(const HBSerialKey<5>& key) const;

    /// Parses the bodies that are set through this object, and so may be told of functions that are yet to come. For
    /// one thread at a time.
    DBCalcParse& GetParser();
    /// Has the parser forget what it was told.
    void RefreshCachedData() { mParser.reset(); }

    std::unique_ptr<DBCatalogMember> MakeMember(const HBAbstractKey& key) override;
    bool HasAccessControl() const override { return true; }
    /// Whether the account may name the function in its own formulas.
    bool HasAccessToMember(const HBAbstractKey& key) const override;
    Error CheckChangeAccess(const HBAbstractKey& memberKey) const override;

private:
    std::unique_ptr<DBCalcParse> mParser;
};

}  // namespace Zelto
