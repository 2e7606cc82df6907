#pragma once

#include <span>
#include <vector>

#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/schema/functions/DBFunctionCatalog.h"

namespace Zelto {

class Text;

/// A custom function, or a folder or separator among them. It may be committed without a body. The setters need it
/// open.
class DBFunction : public DBCatalogMember {
public:
    explicit DBFunction(DBFunctionCatalog& catalog, const HBAbstractKey& key = KUnknown)
        : DBCatalogMember(catalog, key) {}
    DBFunction(const DBFileUser& file, const HBAbstractKey& key);

    DBFunctionCatalog& GetCatalog() const { return static_cast<DBFunctionCatalog&>(DBCatalogMember::GetCatalog()); }

    /// False for folders and separators.
    bool IsFunction() const;
    /// Makes the member the start of a folder, unless it is a folder marker already, and gives it any name.
    Error SetFolderName(const unistring& name);

    std::vector<unistring> GetParameters() const;
    /// kFunctionParameterInvalid for a name that formulas cannot use, kNameExists for one that is there twice. The body
    /// follows its parameters by name, so set it after them.
    Error SetParameterList(const std::vector<unistring>& names);
    int16_t GetArity() const { return static_cast<int16_t>(GetParameters().size()); }
    /// "a;b", or with `spaced`, "a ; b".
    unistring GetParamList(bool spaced = false) const;
    /// The inverse. A name that cannot be used is kFunctionNameInvalid, a repeated one kNameExists.
    static Error ParseParamList(const unistring& text, DBBindingEnv& parameters);
    /// "Name ( a ; b )", or "Name" alone.
    unistring GetPrototype() const;

    /// kNoPrivilege without full access; kDataMissing when there is no body.
    Error GetBodyAsText(Text& body) const;
    /// The body may call the function itself. One that does not parse changes nothing.
    Error SetBodyCalculation(const Text& body);
    /// What a body that SetBodyCalculation refuses names that the file lacks, as the body writes it
    /// (`DBCalcParse::GetUnresolvedName`); empty for a body that names nothing missing.
    unistring FindUnresolvedName(const Text& body) const;
    /// Sets all at once. The name, and the calls in the body, are those of another file when `remap` knows them. A body
    /// that does not parse gives its error but is stored, and runs once what it names exists.
    Error Set(const unistring& name, const unistring& parameters, const Text& body,
              const DBFunctionNameRemap* remap = nullptr);
    /// The compiled body, for any account; null when it is empty.
    Error LoadBody(DBCalcPtr& body) const;
    /// The entries of the member's data that make up what the function computes: its parameters and its body, parsed
    /// or not. Its name, its availability and who changed it last are not among them.
    static std::span<const HBAbstractKey> GetFormulaKeys();

    /// True at first. Formulas that others wrote call the function all the same.
    bool GetIsAvailableToUser() const;
    void SetIsAvailableToUser(bool available);

    /// Also kFunctionNameInvalid for a name that formulas cannot call.
    Error ValidateName(const unistring& name) const override;

private:
    Error StoreBody(const Text& body, const DBFunctionNameRemap* remap);
    /// A parser of bodies that knows the function itself, so that it may call itself.
    DBCalcParse MakeBodyParser(const DBFunctionNameRemap* remap) const;
};

}  // namespace Zelto
