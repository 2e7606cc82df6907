/*
 * Moves three groups of settings between a script step and its XML: the source of XML data, the
 * style sheet of an XML import or export, and the query of an ODBC source. A writer fetches the
 * step's translation profile and returns null when the step lacks the path flag or the profile is
 * of another kind. A reader changes that profile or a new one and hands it back through SetProfile
 * at the end, so an early return leaves the step as it was. The index attribute tells the kind of
 * source, and without it a reader does nothing.
 */
#include "basekit/io/UniversalPath.h"
#include "basekit/text/Text.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/impexp/spec/TFODBCConnProfile.h"
#include "engine/impexp/spec/TFTranslationData.h"
#include "engine/impexp/spec/TFXMLExportProfile.h"
#include "engine/impexp/spec/TFXMLImportProfile.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/session/TFFileUser.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"

namespace Zelto {
namespace {

using Kind = XMLSourceKind;
using Flag = TFTranslationProfile::FlagValues;

/// An address travels as a literal of the calculation that stands for it.
unistring QuotedAddress(const unistring& address) {
    // An empty address stays empty instead of turning into a quoted literal. The readers take the
    // quotes off again with UnwrapQuotes.
    return address.empty() ? unistring() : ObjectTransferUtility::WrapInQuotes(address);
}

/// The SQL switches of an ODBC profile, as "SQL" names them.
struct SQLSwitch {
    std::u16string_view name;
    Flag flag;
};
// The SQL writer and the SQL reader both walk this table, so a row added here travels in both
// directions.
constexpr SQLSwitch kSQLSwitches[] = {
    {kXMLEngine_import_Attribute, Flag::kForImport}, {kXMLEngine_Script_Tag, Flag::kForScript},
    {kXMLEngine_DSN_Tag, Flag::kSpecifyDSN},         {kXMLEngine_HasODBCAuthCalc_Tag, Flag::kHasODBCAuthCalc},
    {kXMLEngine_Save_Tag, Flag::kSaveCredentials},   {kXMLEngine_suppress_Attribute, Flag::kSuppressDialog}};

}  // namespace

// The name does not become a tag, since the child is a Calculation element whatever is passed. It
// goes into the identifier after the step's UUID: UUID "A" and name "B" give "A_B", which keeps
// calculations with different names apart within one step.
ScriptStepXML::Node* V2_ScriptStepXML::EmbedSourceCalculation(Node* element, const unistring& text, View name,
                                                              bool withStrings) {
    TFFileUser* file = GetTFFileUser();
    // The callers ignore this null and go on to write their index attribute, so the kind of source
    // is recorded even when its text is not.
    if (!file) return nullptr;
    const auto transfer = MakeTransferObject(kObjectTransferType_ScriptSteps, &file->GetScriptCatalog());
    // The callers pass false for fixed text, such as a quoted address or a plain query, and true
    // for a real calculation.
    if (!withStrings) transfer->SetStringsManager(nullptr);
    return ObjectTransferUtility::EmbedCalculation(transfer.get(), *mXML, element, Text(text), KUnknown, *file,
                                                   kXMLEngine_Calculation_Tag,
                                                   GetStepUUIDText() + u"_" + unistring(name));
}

// Assigns text on success alone. Without a file user, after a failed extraction or with an empty
// calculation it returns false, and the callers then keep the value that the profile already held.
bool V2_ScriptStepXML::ExtractSourceCalculation(Node* element, unistring& text) {
    TFFileUser* file = GetTFFileUser();
    if (!file) return false;
    const auto transfer = MakeTransferObject(kObjectTransferType_ScriptSteps, &file->GetScriptCatalog());
    Text calculation;
    // ExtractCalculation needs somewhere to put the context; the value is dropped here.
    HBAbstractKey context = KUnknown;
    if (!ObjectTransferUtility::ExtractCalculation(transfer.get(), *mXML, element, calculation, context,
                                                   file->GetTableAliasCatalog(), *file, kXMLEngine_Calculation_Tag) ||
        calculation.GetString().empty()) {
        return false;
    }
    text = calculation.GetString();
    return true;
}

// Where XML data comes from

ScriptStepXML::Node* V2_ScriptStepXML::SerializeSpecifyXMLOptions(Node* element) {
    if (!element || !mXML) return nullptr;
    // The result is either the element itself or a parameter node added for this call. The
    // comparison with element further down tells the two cases apart.
    Node* base = AddParameterIfTopLevel(element, kXMLEngine_XML_Tag);
    // Without the path flag the profile is not fetched at all. The cast of a null pointer gives
    // null, so this case and a profile of another kind end in the same branch.
    const std::unique_ptr<TFTranslationProfile> profile =
        mStep.Has(StepFlag::kPath) ? mStep.GetProfile(mList) : nullptr;
    const auto* xml = dynamic_cast<const TFXMLImportProfile*>(profile.get());
    if (!xml) {
        // Takes back the parameter node added above, so that no empty one stays in the document.
        // The caller's own element must not be deleted.
        if (base != element) mXML->DeleteChild(element, base);
        return nullptr;
    }
    Node* source = mXML->AddChild(kXMLEngine_XML_Tag, {}, base);
    const Kind kind = xml->GetXMLIndex();
    if (kind == Kind::kFile) {
        // The guard is in force until the end of the block and so covers SerializeFileNames. The
        // reader wraps DeserializeFileNames in the same guard.
        InnerForm inner(*this);
        SerializeFileNames(source, 0);
    } else if (kind != Kind::kNone) {
        // A kind that is neither file, none nor calculation is written as an address, in quotes
        // and without the strings manager.
        const bool byCalculation = kind == Kind::kCalculation;
        EmbedSourceCalculation(source, byCalculation ? xml->GetXMLCalcString() : QuotedAddress(xml->GetXMLHttpString()),
                               kXMLEngine_XML_Tag, byCalculation);
    }
    // Written for kNone too, because the reader needs an index before it will change the kind in
    // the profile.
    SetNumberAttribute(kXMLEngine_index_Attribute, static_cast<int8_t>(kind), source);
    return source;
}

void V2_ScriptStepXML::DeserializeSpecifyXMLOptions(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    Node* source = mXML->GetNextChildByName(kXMLEngine_XML_Tag, FindParameterOrSelf(element, kXMLEngine_XML_Tag));
    const unistring index = source ? Attribute(kXMLEngine_index_Attribute, source) : unistring();
    if (index.empty()) return;
    // Starting from the step's present profile keeps the settings that this element does not
    // mention.
    std::unique_ptr<TFTranslationProfile> profile = mStep.GetProfile(mList);
    if (!profile) profile = TFTranslationProfile::Create(TFTranslationData::FTXML);
    auto* xml = dynamic_cast<TFXMLImportProfile*>(profile.get());
    if (!xml) return;
    // The flag is set once the profile is known to fit. The writer gives nothing for a step
    // without it.
    mStep.SetFlag(StepFlag::kPath, true);
    MarkModified();

    const auto kind = static_cast<Kind>(index.StringToNum());
    xml->SetXMLIndex(kind);
    if (kind == Kind::kFile) {
        {
            // The braces end the guard's life before the paths are read back from the step.
            InnerForm inner(*this);
            DeserializeFileNames(source, 0);
        }
        // DeserializeFileNames leaves the names in slot 0 of the step's list. The first path is
        // copied into the profile as well; with three paths the other two stay in the list alone.
        std::vector<UniversalPath> paths;
        mStep.GetUniversalPathList(mList, paths, 0, false);
        if (!paths.empty()) {
            xml->SetXMLFileSpec(paths.front());
            xml->SetXMLFileName(paths.front().GetName());
        }
    } else if (unistring text; ExtractSourceCalculation(source, text)) {
        // The kind is tested again because this branch also runs for kNone and for unknown
        // numbers, whose text is dropped.
        if (kind == Kind::kCalculation) xml->SetXMLCalcString(text);
        if (kind == Kind::kHTTP) xml->SetXMLHttpString(ObjectTransferUtility::UnwrapQuotes(text));
    }
    // The profile is a local object, and this call is what brings the changes into the step.
    mStep.SetProfile(mList, *profile);
}

// The style sheet of an XML import or export

ScriptStepXML::Node* V2_ScriptStepXML::SerializeSpecifyXSLOptions(Node* element) {
    if (!element || !mXML) return nullptr;
    Node* base = AddParameterIfTopLevel(element, kXMLEngine_XSL_Tag);
    const std::unique_ptr<TFTranslationProfile> profile =
        mStep.Has(StepFlag::kPath) ? mStep.GetProfile(mList) : nullptr;
    const auto* import = dynamic_cast<const TFXMLImportProfile*>(profile.get());
    const auto* exporting = dynamic_cast<const TFXMLExportProfile*>(profile.get());
    if (!import && !exporting) {
        if (base != element) mXML->DeleteChild(element, base);
        return nullptr;
    }
    // Both profile kinds give the same XSLSource, so the code below needs to tell them apart for
    // the grammar alone.
    const XSLSource& sheet = import ? import->GetStylesheet() : exporting->GetStylesheet();
    Node* source = mXML->AddChild(kXMLEngine_XSL_Tag, {}, base);
    if (sheet.kind == Kind::kFile) {
        // The style sheet embeds its own path list, whereas the XML source goes through the file
        // names of the step.
        Node* paths = ObjectTransferUtility::EmbedUniversalPathList(*mXML, source, sheet.paths);
        SetAttribute(kXMLEngine_fileType_Attribute, profile->GetFileType().GetQuadAsText(), paths);
    } else if (sheet.kind != Kind::kNone) {
        const bool byCalculation = sheet.kind == Kind::kCalculation;
        EmbedSourceCalculation(source, byCalculation ? sheet.calculation : QuotedAddress(sheet.request),
                               kXMLEngine_XSL_Tag, byCalculation);
    }
    SetNumberAttribute(kXMLEngine_index_Attribute, static_cast<int8_t>(sheet.kind), source);
    if (exporting) {
        // A grammar other than these two writes no attribute, and the reader then leaves the
        // grammar of its profile alone.
        const TFXMLExportProfile::Grammar grammar = exporting->GetGrammar();
        if (grammar == TFXMLExportProfile::Grammar::kXMLResult) {
            SetAttribute(kXMLEngine_grammar_Attribute, kXMLEngine_TFPXMLRESULT_Value, source);
        } else if (grammar == TFXMLExportProfile::Grammar::kDSOResult) {
            SetAttribute(kXMLEngine_grammar_Attribute, kXMLEngine_TFPDSORESULT_Value, source);
        }
    }
    return source;
}

// The profile that the step keeps decides the form, not the "grammar" of the document: an export profile takes the
// export form with or without it, an import profile the import form, and any other profile nothing.
void V2_ScriptStepXML::DeserializeSpecifyXSLOptions(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    Node* source = mXML->GetNextChildByName(kXMLEngine_XSL_Tag, FindParameterOrSelf(element, kXMLEngine_XSL_Tag));
    const unistring index = source ? Attribute(kXMLEngine_index_Attribute, source) : unistring();
    if (index.empty()) return;
    std::unique_ptr<TFTranslationProfile> profile = mStep.GetProfile(mList);
    if (!profile) profile = TFTranslationProfile::Create(TFTranslationData::FTXML);
    auto* import = dynamic_cast<TFXMLImportProfile*>(profile.get());
    auto* exporting = dynamic_cast<TFXMLExportProfile*>(profile.get());
    if (!import && !exporting) return;
    mStep.SetFlag(StepFlag::kPath, true);
    MarkModified();

    const auto kind = static_cast<Kind>(index.StringToNum());
    // A copy of the present sheet is the starting point. If the paths or the text cannot be
    // extracted, the kind still changes while the old paths, calculation and request stay.
    XSLSource sheet = import ? import->GetStylesheet() : exporting->GetStylesheet();
    sheet.kind = kind;
    if (kind == Kind::kFile) {
        UniversalPathList paths;
        if (ObjectTransferUtility::ExtractUniversalPathList(*mXML, source, paths)) sheet.paths = paths;
    } else if (unistring text; ExtractSourceCalculation(source, text)) {
        if (kind == Kind::kCalculation) sheet.calculation = text;
        if (kind == Kind::kHTTP) sheet.request = ObjectTransferUtility::UnwrapQuotes(text);
    }

    if (exporting) {
        const unistring grammar = Attribute(kXMLEngine_grammar_Attribute, source);
        if (grammar.CaseInsensitiveEqual(kXMLEngine_TFPDSORESULT_Value)) {
            exporting->SetGrammar(TFXMLExportProfile::Grammar::kDSOResult);
        } else if (grammar.CaseInsensitiveEqual(kXMLEngine_TFPXMLRESULT_Value)) {
            exporting->SetGrammar(TFXMLExportProfile::Grammar::kXMLResult);
        }
        // The export profile gives out its sheet by reference and takes the whole copy at once.
        // The import profile takes it part by part through setters.
        exporting->GetStylesheet() = sheet;
    } else {
        import->SetXSLIndex(sheet.kind);
        import->SetXSLUniversalPathList(sheet.paths);
        import->SetXSLCalcString(sheet.calculation);
        import->SetXSLHttpString(sheet.request);
        // The import profile also keeps a single file and its name, filled from the first path. An
        // empty list leaves both as they were.
        if (kind == Kind::kFile && !sheet.paths.empty()) {
            import->SetXSLFileSpec(sheet.paths.front());
            import->SetXSLFileName(sheet.paths.front().GetName());
        }
    }
    mStep.SetProfile(mList, *profile);
}

// The query of an ODBC source

ScriptStepXML::Node* V2_ScriptStepXML::SerializeSpecifySQLQuery(Node* element) {
    if (!element || !mXML) return nullptr;
    Node* base = AddParameterIfTopLevel(element, kXMLEngine_SQL_Tag);
    const std::unique_ptr<TFTranslationProfile> profile =
        mStep.Has(StepFlag::kPath) ? mStep.GetProfile(mList) : nullptr;
    const auto* odbc = dynamic_cast<const TFODBCConnProfile*>(profile.get());
    if (!odbc) {
        if (base != element) mXML->DeleteChild(element, base);
        return nullptr;
    }
    Node* query = mXML->AddChild(kXMLEngine_SQL_Tag, {}, base);
    Node* dsn = mXML->AddChild(kXMLEngine_DSN_Tag, {}, query);
    // Both query types go through the same call: a calculation with its strings, any other query
    // as plain unquoted text without them.
    const bool byCalculation = odbc->GetQueryType() == TFODBCConnProfile::QueryType::kCalculation;
    EmbedSourceCalculation(query, byCalculation ? odbc->GetODBCCalcString() : odbc->GetQuery(), kXMLEngine_SQL_Tag,
                           byCalculation);
    // Only a password that a calculation gives travels; a stored one stays in the file.
    if (odbc->GetFlags() & Flag::kHasODBCAuthCalc) SetAttribute(kXMLEngine_Password_Tag, odbc->GetPassword(), dsn);
    SetAttribute(kXMLEngine_UserName_Tag, odbc->GetUserName(), dsn);
    SetAttribute(kXMLEngine_name_Attribute, odbc->GetDsn(), dsn);
    SetNumberAttribute(kXMLEngine_index_Attribute, static_cast<uint8_t>(odbc->GetQueryType()), query);
    // A switch that is off is written too, as a false value, rather than left out.
    for (const SQLSwitch& entry : kSQLSwitches) {
        SetAttribute(entry.name, TrueFalse((odbc->GetFlags() & entry.flag) != 0), query);
    }
    return query;
}

void V2_ScriptStepXML::DeserializeSpecifySQLQuery(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    Node* query = mXML->GetNextChildByName(kXMLEngine_SQL_Tag, FindParameterOrSelf(element, kXMLEngine_SQL_Tag));
    const unistring index = query ? Attribute(kXMLEngine_index_Attribute, query) : unistring();
    if (index.empty()) return;
    std::unique_ptr<TFTranslationProfile> profile = mStep.GetProfile(mList);
    if (!profile) profile = TFTranslationProfile::Create(TFTranslationData::FTODBC);
    auto* odbc = dynamic_cast<TFODBCConnProfile*>(profile.get());
    if (!odbc) return;
    mStep.SetFlag(StepFlag::kPath, true);
    MarkModified();

    // Each flag in the table is set or cleared as the document says, and flags outside it keep
    // their state. This has to come before the test of kHasODBCAuthCalc below.
    for (const SQLSwitch& entry : kSQLSwitches) {
        odbc->SetFlag(entry.flag, IsTrue(entry.name, query));
    }
    const Node* dsn = mXML->GetNextChildByName(kXMLEngine_DSN_Tag, query);
    const unistring name = Attribute(kXMLEngine_name_Attribute, dsn);
    // A missing name does not wipe the DSN that the profile has.
    if (!name.empty()) odbc->SetDsn(name);
    const auto type = static_cast<TFODBCConnProfile::QueryType>(index.StringToNum());
    odbc->SetQueryType(type);
    if (type == TFODBCConnProfile::QueryType::kCalculation) {
        if (unistring text; ExtractSourceCalculation(query, text)) odbc->SetODBCCalcString(text);
    } else if (type == TFODBCConnProfile::QueryType::kText) {
        // A plain query is read straight from the Text element under Calculation, without going
        // through ExtractSourceCalculation. Empty text leaves the old query in place.
        const Node* calculation = mXML->GetNextChildByName(kXMLEngine_Calculation_Tag, query);
        const unistring text =
            mXML->GetNodeValueWithoutCDATAIfPresent(mXML->GetNextChildByName(kXMLEngine_Text_Tag, calculation));
        if (!text.empty()) odbc->SetQuery(text);
    }
    // The flag was set from the document just above, so it is the document's switch that decides
    // whether password and user name are replaced.
    if (odbc->GetFlags() & Flag::kHasODBCAuthCalc) {
        odbc->SetPassword(Attribute(kXMLEngine_Password_Tag, dsn));
        odbc->SetUserName(Attribute(kXMLEngine_UserName_Tag, dsn));
    }
    mStep.SetProfile(mList, *profile);
}

}  // namespace Zelto
