// The import or export format of a step and the data source that it reads from or writes to. Pasting a step whose
// data source the destination lacks makes that data source there, unless one already points at the same place.

#include <memory>

#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/catalog/M_DBNameList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "engine/foundation/xml/XMLReading.h"
#include "engine/impexp/spec/TFTranslationProfile.h"
#include "engine/xml/classic/ItemImportEventLogger.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/XMLFileReference.h"
#include "engine/xml/classic/steps/StepVocabulary.h"
#include "engine/xml/classic/steps/XMLIScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptStep.h"

namespace Zelto {

namespace {

using Word = std::u16string_view;

constexpr Word kProfile = u"Profile";
constexpr Word kHostedStudioType = u"VantorStudio";

// The import log's messages for a data source that a paste matched by its place, or made.
constexpr uint32_t kDataSourceMatchedMessage = 83;
// The name logged with this message is the one from the XML. The message for a match carries the
// name of the data source that was found.
constexpr uint32_t kDataSourceMadeMessage = 84;

/// The paths of a data source are compared as XML carries them: one text, a carriage return between paths.
constexpr char16_t kDataSourcePathSeparator = u'\r';

// The parts of an ODBC data source.
constexpr Word kDSN = u"DSN";
constexpr Word kPromptForLogin = u"promptForLogin";
constexpr Word kUseSso = u"useSso";
constexpr Word kUsername = u"Username";
constexpr Word kPassword = u"Password";
constexpr Word kFilterTables = u"FilterTables";
constexpr Word kSsoSpn = u"ssoSpn";

/// Whether to look at the "type" of the element, which keeps a hosted studio from being made here.
enum class HostedCheck : bool { kSkip, kRefuse };

}  // namespace

// The profile writes its own content; this method only supplies the element, and only when the
// step has a profile.
TF_XML_Result* XMLScriptStep::GenerateStepProfile(TF_XML_Result* step) {
    const std::unique_ptr<TFTranslationProfile> profile = mStep.GetProfile(*mItems);
    if (!profile) return nullptr;
    TF_XML_Result* element = AppendElement(step, kProfile);
    profile->Write(mResults, element);
    return element;
}

TF_XML_Result* XMLScriptStep::GenerateStepFileReference(TF_XML_Result* parent) {
    // Execute URL writes its data source inside its callback script.
    if (IsStep(StepId::kExecuteURL) && parent && parent->name.CaseInsensitiveEqual(StepXML::kStep)) return nullptr;
    // The flag decides, not the key: a step without it writes no data source even if a key is
    // stored.
    if (!mStep.Has(StepFlag::kFileReference)) return nullptr;
    const DBFileReference reference(mItems->GetFileUser().GetFileRefCatalog(), mStep.GetFileReferenceKey(*mItems));
    return XMLFileReference(mResults, reference).GetNode(parent, false, true, false);
}

// For steps that keep a data source under a flag and slot of their own. Here an empty key is also
// tested, so a flag that is set without a data source behind it writes nothing.
TF_XML_Result* XMLScriptStep::GenerateStepFileReferenceWithStorePosition(TF_XML_Result* parent,
                                                                         ScriptStep::StepFlags flag, int16_t slot) {
    if (!mStep.Has(flag)) return nullptr;
    const HBAbstractKey key = mStep.GetFileReferenceKeyWithStorePosition(*mItems, flag, slot);
    if (key.empty()) return nullptr;
    const DBFileReference reference(mItems->GetFileUser().GetFileRefCatalog(), key);
    return XMLFileReference(mResults, reference).GetNode(parent, false, true, false);
}

// Formulas that the profile could not keep are logged one by one, and the profile is stored all
// the same, without them.
void XMLIScriptStep::GetStepProfile(const TF_XML_Result* profile) {
    const std::unique_ptr<TFTranslationProfile> read =
        TFTranslationProfile::Create(mStepResults, profile, *mItems, mStep);
    for (const TFTranslationProfile::UnkeptFormula& unkept : read->GetUnkeptFormulas())
        LogError(DBError(unkept.why), unkept.formula, true);
    mStep.SetProfile(*mItems, *read);
}

namespace {

/// Finds or makes the data source that `element` describes, logging what it does, and returns its key; KUnknown
/// when there is none.
HBAbstractKey ResolveDataSource(XMLIScriptStep& reader, const TF_XML_Result* element, bool odbc, HostedCheck hosted) {
    // The search goes from the surest match to the last resort: the name, then the place, then a
    // new data source. The catalog is that of the file being pasted into.
    DBFileRefCatalog& catalog = reader.GetItems().GetFileUser().GetFileRefCatalog();
    const auto missingName = [&] {
        reader.LogError(DBError(Error::kFileReferenceMissing), unistring(), false);
        reader.LogError(element->name, DBError(Error::kDataMissing), unistring(StepXML::kName));
    };

    unistring name;
    // Without a name nothing can be looked up or made, so this logs the gap, both in general and
    // for the element, and gives up.
    if (!reader.GetAttribute(element, StepXML::kName, name)) {
        missingName();
        return KUnknown;
    }
    HBAbstractKey key = KUnknown;
    // A data source of the same name is taken as it is. Its place is not compared with that in the
    // XML, and nothing is logged.
    if (const M_DBNameList* names = catalog.GetNameList(); names && names->GetKeyByName(name, key)) return key;
    // Logged as soon as the name is not found, so this entry also appears when a match by place or
    // a new data source follows.
    reader.LogError(DBError(Error::kFileReferenceMissing), name, false);

    unistring place;
    // The place is the DSN for an ODBC source and the path list for others. Without one there is
    // nothing to compare and nothing to make a data source from, so the result is KUnknown.
    const bool hasPlace = odbc ? reader.GetAttribute(element, kDSN, place)
                               : reader.GetUniversalPath(element, &place, nullptr, false) != nullptr;
    if (!hasPlace || place.empty()) return KUnknown;

    for (const auto sources = catalog.MakeFileRefIterator(); sources->Next();) {
        DBFileReference& source = sources->Current();
        // The whole path list is compared as one text, so two lists with the same paths in a
        // different order do not match. The DSN is tried as well for every source, whichever kind
        // is being looked for.
        if (place == source.GetUniversalPathListAsString(kDataSourcePathSeparator) || place == source.GetDsn()) {
            if (ItemImportEventLogger* log = reader.GetLog())
                log->LogMessage(kDataSourceMatchedMessage, source.GetName());
            return source.GetKey();
        }
    }

    unistring type;
    // This comes after both searches on purpose of order: a hosted source that already exists is
    // still found by name or place, and only making a new one is refused.
    if (hosted == HostedCheck::kRefuse && reader.GetAttribute(element, StepXML::kType, type) &&
        type.CaseInsensitiveEqual(kHostedStudioType)) {
        missingName();
        return KUnknown;
    }

    DBFileReference made(catalog);
    // Nothing has been filled in yet, so a failed creation ends here with no name set and no
    // message that a data source was made.
    if (made.Create()) return KUnknown;
    (void)made.SetName(name);
    // The details must be set before the commit that follows, as it is the last step taken on the
    // new data source.
    if (odbc) {
        reader.GetStepOdbcDataSourceDetails(element, made);
    } else {
        reader.GetStepFileReferenceDetails(element, made);
    }
    (void)made.Commit(true, nullptr);
    if (ItemImportEventLogger* log = reader.GetLog()) log->LogMessage(kDataSourceMadeMessage, name);
    return made.GetKey();
}

}  // namespace

// The key is stored even if it is KUnknown, so a data source that could not be resolved replaces
// an earlier one.
void XMLIScriptStep::GetStepDataSource(const TF_XML_Result* element, bool odbc) {
    mStep.SetFileReferenceKey(*mItems, ResolveDataSource(*this, element, odbc, HostedCheck::kRefuse));
}

// Unlike GetStepDataSource, this skips the check of the type, so a new data source is made here
// for the hosted type too.
void XMLIScriptStep::GetStepDataSourceWithStorePosition(const TF_XML_Result* element, ScriptStep::StepFlags flag,
                                                        int16_t slot, bool odbc) {
    mStep.SetFileReferenceKeyWithStorePosition(*mItems, flag, slot,
                                               ResolveDataSource(*this, element, odbc, HostedCheck::kSkip));
}

// Uses the separator that ResolveDataSource compares with, so a later paste can match the stored
// list by its place. An element without a path leaves the list alone.
void XMLIScriptStep::GetStepFileReferenceDetails(const TF_XML_Result* element, DBFileReference& reference) {
    unistring paths;
    if (GetUniversalPath(element, &paths, nullptr, false)) {
        (void)reference.SetUniversalPathListFromString(paths, kDataSourcePathSeparator);
    }
}

// Everything is gathered into local properties first and handed over at the end, so parts that the
// XML lacks are stored with their initial values.
void XMLIScriptStep::GetStepOdbcDataSourceDetails(const TF_XML_Result* element, DBFileReference& reference) {
    const auto isTrue = [&](const TF_XML_Result* node, Word name) {
        return mStepResults->GetAttribute(name, node) == StepXML::kTrue;
    };
    DBFileReference::OdbcAuthProperties authentication;
    DBFileReference::OdbcFilterProperties filter;
    unistring dsn;
    GetAttribute(element, kDSN, dsn);
    authentication.promptForLogin = isTrue(element, kPromptForLogin);
    // Must be read before the children, because the service principal name below is kept only when
    // single sign-on is set.
    authentication.singleSignOn = isTrue(element, kUseSso);

    // User name and password are formulas. The first "Calculation" child gives the text, and an
    // element without one gives empty text.
    const auto calculationText = [&](const TF_XML_Result* node) {
        unistring text;
        for (const TF_XML_Result* child = mStepResults->GetFirstChild(node); child;
             child = mStepResults->GetNextPeer(child)) {
            if (!IsNamed(child, StepXML::kCalculation)) continue;
            text = ReadCalc(child, false);
            break;
        }
        return text;
    };
    for (const TF_XML_Result* child = mStepResults->GetFirstChild(element); child;
         child = mStepResults->GetNextPeer(child)) {
        if (IsNamed(child, kUsername)) {
            authentication.userName = calculationText(child);
        } else if (IsNamed(child, kPassword)) {
            authentication.password = calculationText(child);
        } else if (IsNamed(child, kFilterTables)) {
            GetAttribute(child, u"tableName", filter.tableName);
            GetAttribute(child, u"schemaName", filter.schemaName);
            GetAttribute(child, u"catalogName", filter.catalogName);
            // The four choices are true only for the exact word for true, so a missing attribute
            // or other spelling turns them off.
            filter.filterByType = isTrue(child, u"typeBasedFilter");
            filter.tables = isTrue(child, u"retrieveTables");
            filter.views = isTrue(child, u"retrieveViews");
            filter.systemTables = isTrue(child, u"retrieveSystemTables");
        } else if (IsNamed(child, kSsoSpn) && authentication.singleSignOn) {
            authentication.servicePrincipalName = child->value;
        }
    }
    (void)reference.SetDsn(dsn);
    (void)reference.SetOdbcAuthProperties(authentication);
    (void)reference.SetOdbcFilterProperties(filter);
}

}  // namespace Zelto
