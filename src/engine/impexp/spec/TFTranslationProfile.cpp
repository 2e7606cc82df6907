#include "engine/impexp/spec/TFTranslationProfile.h"

#include "datacore/file/DBFileUser.h"
#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"
#include "engine/impexp/spec/ProfileStorage.h"
#include "engine/impexp/spec/TFBatchFileProfile.h"
#include "engine/impexp/spec/TFDatabaseProfile.h"
#include "engine/impexp/spec/TFExcel2007ExportProfile.h"
#include "engine/impexp/spec/TFExcelProfile.h"
#include "engine/impexp/spec/TFODBCConnProfile.h"
#include "engine/impexp/spec/TFXMLExportProfile.h"
#include "engine/impexp/spec/TFXMLImportProfile.h"
#include "engine/script/ScriptStep.h"

namespace Zelto {

using namespace ProfileStorage;
using namespace TFTranslationData;

namespace {

constexpr QuadChar kLastUsed{"LAST"};

HBAbstractKey KeyOf(QuadChar code) { return HBInt32Key(code.AsUInt32()); }

QuadChar ReadFileType(const HBPosition& position, const HBAbstractKey& key, QuadChar type) {
    HBCharIStream in(position, key);
    ReadFields(in, type);
    return type == FTExcel2003Export_Obsolete ? FTExcel2007Export : type;
}

}  // namespace

TFTranslationProfile::TFTranslationProfile(QuadChar type, int fieldNameRow)
    : mFileType(type), mFieldNameRow(static_cast<int16_t>(fieldNameRow)) {}

std::unique_ptr<TFTranslationProfile> TFTranslationProfile::Create(QuadChar type) {
    if (type == FTNone || type == FTTabSep || type == FTCommaSep || type == FTHTML || IsObsolete(type)) {
        return std::make_unique<TFTranslationProfile>(type);
    }
    if (type == FTDBase || type == FTMerge) return std::make_unique<TFTranslationProfile>(type, 0);
    if (type == FTExcel2003) return std::make_unique<TFExcelProfile>();
    if (type == FTExcel2007) return std::make_unique<TFExcel2007Profile>();
    if (type == FTBatchFile) return std::make_unique<TFBatchFileProfile>();
    if (type == FTODBC) return std::make_unique<TFODBCConnProfile>();
    if (type == FTXMLExport) return std::make_unique<TFXMLExportProfile>();
    if (type == FTExcel2007Export) return std::make_unique<TFExcel2007ExportProfile>();
    if (type == FTExcel2003Export_Obsolete) return std::make_unique<TFExcel2007ExportProfile>(true);
    if (type == FTXML) return std::make_unique<TFXMLImportProfile>();
    if (type == FTTFPro) return std::make_unique<TFDatabaseProfile_Explicit>();
    return nullptr;
}

std::unique_ptr<TFTranslationProfile> TFTranslationProfile::Create(const XMLResults& results, const TF_XML_Result* node,
                                                                   const DBCatalogItemList& items,
                                                                   const ScriptStep& step) {
    auto plain = std::make_unique<TFTranslationProfile>();
    plain->Read(results, node, items, step);
    auto profile = Create(plain->mFileType);
    if (!profile) return plain;
    profile->Read(results, node, items, step);
    return profile;
}

std::unique_ptr<TFTranslationProfile> TFTranslationProfile::Create(const HBPosition& position,
                                                                   const HBAbstractKey& key) {
    HBCharIStream in(position, key);
    auto profile = Create(in.Read<QuadChar>());
    if (!profile || !profile->Read(in)) return nullptr;
    return profile;
}

std::unique_ptr<TFTranslationProfile> TFTranslationProfile::Create(const DBFileUser& file, const HBSerialKey<>& table,
                                                                   const HBAbstractKey& settings, QuadChar type) {
    auto profile = Create(type);
    const HBPosition position = file.GetMainFilePos().At(table);
    HBCharIStream in(position, settings + KeyOf(type));
    if (!profile || !profile->Read(in)) return profile;

    profile->ReadDelimiter(position, KImportProfileEx + KeyOf(type));
    if (type == FTDBase) profile->mFieldNameRow = kNoNamesRow;
    return profile;
}

QuadChar TFTranslationProfile::GetFileType(const DBFileUser& file, const HBSerialKey<>& table,
                                           const HBAbstractKey& settings, int& choice, unistring& delimiter) {
    const HBPosition position = file.GetMainFilePos().At(table);
    HBCharIStream in(position, KImportProfileEx);
    int16_t fieldNameRow = 0;
    ReadFields(in, fieldNameRow, choice, delimiter);
    return ReadFileType(position, settings + KeyOf(kLastUsed), settings == KImportOrder ? FTAllAvailable : FTTabSep);
}

QuadChar TFTranslationProfile::GetFileType(const HBPosition& position, const HBAbstractKey& key) {
    return ReadFileType(position, key, FTAllAvailable);
}

bool TFTranslationProfile::GetFieldDelimiter(int& choice, unistring& text) const {
    if (mDelimiterChoice == kNoDelimiterChoice) return false;
    choice = mDelimiterChoice;
    text = mDelimiter;
    return true;
}

void TFTranslationProfile::SetFieldDelimiter(int choice, const unistring& text) {
    mDelimiterChoice = choice;
    mDelimiter = text;
}

bool TFTranslationProfile::Read(SwapIStream& in) {
    uint16_t firstRowIsData = 0;
    if (!ReadFields(in, firstRowIsData)) return false;
    mFieldNameRow = firstRowIsData ? kNoNamesRow : 0;
    return true;
}

void TFTranslationProfile::Write(SwapOStream& out) const { out.Write<uint16_t>(mFieldNameRow != 0); }

bool TFTranslationProfile::Read(const XMLResults& results, const TF_XML_Result* node, const DBCatalogItemList&,
                                const ScriptStep&) {
    mUnkeptFormulas.clear();
    if (unistring type; ReadAttribute(results, node, u"DataType", type)) {
        // A short code is not padded with blanks, so it names no type.
        type.resize(4);
        mFileType = QuadChar(char(type[0]), char(type[1]), char(type[2]), char(type[3]));
        if (bool firstRowIsData; ReadAttribute(results, node, u"FirstRowIsData", firstRowIsData)) {
            mFieldNameRow = firstRowIsData ? kNoNamesRow : 0;
        }
        ReadAttribute(results, node, u"FieldNameRow", mFieldNameRow);
    }
    if (ReadAttribute(results, node, u"IsPredefined", mDelimiterChoice)) {
        ReadAttribute(results, node, u"FieldDelimiter", mDelimiter);
    }
    return true;
}

void TFTranslationProfile::Write(const XMLResults& results, TF_XML_Result* node) const {
    results->SetAttribute(u"DataType", mFileType.GetQuadAsText(), node);
    results->SetAttribute(u"FieldNameRow", unistring::NumToString(mFieldNameRow), node);
    results->SetAttribute(u"IsPredefined", unistring::NumToString(mDelimiterChoice), node);
    results->SetAttribute(u"FieldDelimiter", mDelimiter, node);
}

void TFTranslationProfile::Read(const DBCatalogItemList& items, const ScriptStep& step) {
    ReadDelimiter(step.GetDataNode(items), KImportProfileEx);
}

void TFTranslationProfile::Write(DBCatalogItemList& items, ScriptStep& step) const {
    WriteDelimiter(step.MakeDataNode(items), KImportProfileEx);
}

void TFTranslationProfile::Write(const HBPosition& position, const HBAbstractKey& key) const {
    HBCharOStream out(position, key);
    Write(out << mFileType);
}

void TFTranslationProfile::Save(const DBFileUser& file, const HBSerialKey<>& table,
                                const HBAbstractKey& settings) const {
    const HBPosition position = file.GetMainFilePos().At(table);
    HBCharOStream body(position, settings + KeyOf(mFileType));
    Write(body);
    HBCharOStream(position, settings + KeyOf(kLastUsed)) << mFileType;
    WriteDelimiter(position, KImportProfileEx + KeyOf(mFileType));
}

void TFTranslationProfile::ReadDelimiter(const HBPosition& position, const HBAbstractKey& key) {
    HBCharIStream in(position, key);
    int32_t choice = 0;
    unistring text;
    if (ReadFields(in, mFieldNameRow, choice, text)) SetFieldDelimiter(choice, text);
}

void TFTranslationProfile::WriteDelimiter(const HBPosition& position, const HBAbstractKey& key) const {
    HBCharOStream(position, key) << mFieldNameRow << mDelimiterChoice << mDelimiter;
}

void TFTranslationProfile::AppendString(unistring& out, const unistring& name, const unistring& prompt) const {
    if (name.empty()) return;
    if (!out.empty()) out += u"; ";
    out.append(prompt).append(name);
}

void TFTranslationProfile::AppendNames(unistring& out, DisplayVariant variant) const {
    using Self = TFTranslationProfile;
    using Getter = void (Self::*)(unistring&, DisplayVariant) const;
    static constexpr std::pair<Getter, Getter> kNames[] = {
        {&Self::GetDisplayNamePrompt, &Self::GetDisplayName},
        {&Self::GetDisplayNamePromptSecondary, &Self::GetDisplayNameSecondary},
        {&Self::GetDisplayNamePromptTertiary, &Self::GetDisplayNameTertiary},
    };
    for (const auto& [getPrompt, getName] : kNames) {
        unistring prompt, name;
        (this->*getPrompt)(prompt, variant);
        (this->*getName)(name, variant);
        AppendString(out, name, prompt);
    }
}

}  // namespace Zelto
