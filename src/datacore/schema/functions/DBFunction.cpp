#include "datacore/schema/functions/DBFunction.h"

#include <array>
#include <set>

#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/MemberData.h"

namespace Zelto {
namespace {

/// The text of a body that did not parse, in place of KFormula.
constexpr HBAbstractKey kUnparsedBodyKey{4};
constexpr HBAbstractKey kPrivateKey{5};

bool IsSeparatorName(const unistring& name) { return name == u"-" || name == u"--"; }

Error CheckParameters(const std::vector<unistring>& names, Error::Code unusable) {
    std::set<unistring, CaseInsensitiveLess> seen;
    for (const unistring& name : names) {
        if (!MemberData::IsPlainInFormulas(name)) return unusable;
        if (!seen.insert(name).second) return Error::kNameExists;
    }
    return {};
}

}  // namespace

DBFunction::DBFunction(const DBFileUser& file, const HBAbstractKey& key) : DBFunction(file.GetFunctionCatalog(), key) {}

bool DBFunction::IsFunction() const {
    return Exists() && !(GetMemberFlags() & (kFolderMarker | kSeparator)) && !IsSeparatorName(GetName());
}

Error DBFunction::SetFolderName(const unistring& name) {
    if (Error error = BasicValidateName(name)) return error;
    if (!(GetMemberFlags() & kFolderMarker)) SetMemberFlags(GetMemberFlags() | kFolderStart);
    return SetName(name);
}

std::vector<unistring> DBFunction::GetParameters() const { return MemberData::ReadList<unistring>(*this, KParameter); }

Error DBFunction::SetParameterList(const std::vector<unistring>& names) {
    if (Error error = CheckParameters(names, Error::kFunctionParameterInvalid)) return error;
    return MemberData::WriteList(*this, KParameter, names);
}

unistring DBFunction::GetParamList(bool spaced) const {
    return unistring::Join(GetParameters(), spaced ? u" ; " : u";");
}

Error DBFunction::ParseParamList(const unistring& text, DBBindingEnv& parameters) {
    std::vector<unistring> names = text.Trimmed().Split(u';');
    for (unistring& name : names) name.Trim();
    if (Error error = CheckParameters(names, Error::kFunctionNameInvalid)) return error;
    parameters = DBBindingEnv(std::move(names));
    return {};
}

unistring DBFunction::GetPrototype() const {
    return GetArity() == 0 ? GetName() : GetName() + u" ( " + GetParamList(true) + u" )";
}

Error DBFunction::GetBodyAsText(Text& body) const {
    body = Text();
    if (!GetFileUser().HasGlobalAccess()) return Error::kNoPrivilege;
    if (MemberData::Read(*this, kUnparsedBodyKey, body)) return {};
    HBAbstractKey context;
    return DBCalcFormula::Get(ReadData(), KFormula, body, context, GetFileUser().GetTableAliasCatalog(), GetLocale());
}

DBCalcParse DBFunction::MakeBodyParser(const DBFunctionNameRemap* remap) const {
    DBCalcParse parser = GetCatalog().GetParser();
    if (remap) parser.SetFunctionRemap(remap);
    parser.GetParsingInfo().RemoveFunction(GetKey());
    parser.GetParsingInfo().AddFunction(GetName(), GetKey(), GetArity());
    return parser;
}

Error DBFunction::StoreBody(const Text& body, const DBFunctionNameRemap* remap) {
    if (!IsOpen()) return Error::kNoPrivilege;
    DBCalcParse parser = MakeBodyParser(remap);
    HBPosition data = GetDataPos();
    const DBBindingEnv parameters(GetParameters());
    if (Error error =
            DBCalcFormula::Set(data, KFormula, body, KUnknown, parser, DBCalcOption::kAnyResult, parameters)) {
        return error;
    }
    return DeleteMemberData(kUnparsedBodyKey);
}

Error DBFunction::SetBodyCalculation(const Text& body) { return StoreBody(body, nullptr); }

unistring DBFunction::FindUnresolvedName(const Text& body) const {
    DBCalcParse parser = MakeBodyParser(nullptr);
    if (!parser.DoParse(body.view(), KUnknown, DBBindingEnv(GetParameters()))) return {};
    return parser.GetUnresolvedName(body.view());
}

Error DBFunction::Set(const unistring& name, const unistring& parameters, const Text& body,
                      const DBFunctionNameRemap* remap) {
    DBBindingEnv bindings;
    if (Error error = ParseParamList(parameters, bindings)) return error;
    const DBFunctionSignature* remapped = remap ? remap->Find(name) : nullptr;
    if (Error error = SetName(remapped ? remapped->name : name)) return error;
    if (Error error = SetParameterList({bindings.GetNames().begin(), bindings.GetNames().end()})) return error;
    const Error error = StoreBody(body, remap);
    if (error) {
        DeleteMemberData(KFormula);
        MemberData::Write(*this, kUnparsedBodyKey, body);
    }
    return error;
}

Error DBFunction::LoadBody(DBCalcPtr& body) const {
    body = nullptr;
    if (!IsFunction()) return Error::kFunctionMissing;
    if (Text text; MemberData::Read(*this, kUnparsedBodyKey, text)) {
        return DBCalcParse(GetLocale(), GetFileUser())
            .DoParse(text.view(), KUnknown, DBBindingEnv(GetParameters()), &body);
    }
    body = DBCalcFormula::LoadCalc(ReadData(), KFormula);
    return {};
}

std::span<const HBAbstractKey> DBFunction::GetFormulaKeys() {
    static const std::array kKeys = {KParameter, KFormula, kUnparsedBodyKey};
    return kKeys;
}

bool DBFunction::GetIsAvailableToUser() const { return !GetMemberDataSwapped<bool>(kPrivateKey); }

void DBFunction::SetIsAvailableToUser(bool available) { SetMemberDataSwapped(kPrivateKey, !available); }

Error DBFunction::ValidateName(const unistring& name) const {
    if (Error error = DBCatalogMember::ValidateName(name)) return error;
    const bool isCalled = !(GetMemberFlags() & (kFolderMarker | kSeparator)) && !IsSeparatorName(name);
    const bool isCallable = MemberData::IsPlainInFormulas(name) && gFunctionNames.GetCode(name) == 0;
    return isCalled && !isCallable ? Error::kFunctionNameInvalid : Error::kNone;
}

}  // namespace Zelto
