/*
 * Answers questions about custom functions by building a short-lived DBFunction on a key and
 * reading its name and arity. The lookup by name ends in the lookup by key, so folders, separators
 * and unknown keys are turned away in one place. One parser, built on first use, serves the bodies
 * set through the catalog until it is reset.
 */
#include "datacore/schema/functions/DBFunctionCatalog.h"

#include "datacore/file/DBFileUser.h"
#include "datacore/schema/MemberData.h"
#include "datacore/schema/functions/DBFunction.h"

namespace Zelto {

std::vector<DBFunctionSignature> DBFunctionCatalog::GetSignatures() const {
    std::vector<DBFunctionSignature> signatures;
    for (const HBAbstractKey& key : GetMemberKeys()) {
        const DBFunction function(GetFileUser(), key);
        if (function.IsFunction()) signatures.push_back({function.GetName(), key, function.GetArity()});
    }
    return signatures;
}

std::optional<DBFunctionSignature> DBFunctionCatalog::FindSignature(std::u16string_view name) const {
    if (name.empty() || !GetNameList()) return {};
    return FindSignature(GetNameList()->GetKeyByName(unistring(name)));
}

std::optional<DBFunctionSignature> DBFunctionCatalog::FindSignature(const HBSerialKey<5>& key) const {
    if (key == KUnknown || key == KNull) return {};
    const DBFunction function(GetFileUser(), key);
    if (!function.IsFunction()) return {};
    return DBFunctionSignature{function.GetName(), key, function.GetArity()};
}

DBCalcParse& DBFunctionCatalog::GetParser() {
    // RefreshCachedData destroys the parser, so a reference taken before it must not be used after
    // it. The next call here builds one that has been told nothing.
    if (!mParser) mParser = std::make_unique<DBCalcParse>(GetLocale(), GetFileUser());
    return *mParser;
}

std::unique_ptr<DBCatalogMember> DBFunctionCatalog::MakeMember(const HBAbstractKey& key) {
    return std::make_unique<DBFunction>(*this, key);
}

bool DBFunctionCatalog::HasAccessToMember(const HBAbstractKey& key) const {
    // Full access decides first, so the member is read only for other accounts.
    return GetFileUser().HasGlobalAccess() || DBFunction(GetFileUser(), key).GetIsAvailableToUser();
}

Error DBFunctionCatalog::CheckChangeAccess(const HBAbstractKey&) const {
    return MemberData::Require(GetFileUser().HasGlobalAccess());
}

}  // namespace Zelto
