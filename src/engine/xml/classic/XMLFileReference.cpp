/*
 * Writes data sources as elements of the classic XML grammar, one at a time or as a whole catalog.
 * The catalog functions append the container element first and then run an iterator over the
 * catalog. The functor builds a short-lived writer for each source it is given. GetNode in that
 * writer picks the form: an ODBC source goes to one of the two ODBC functions, and any other
 * source is written in place with its name, paths and id. The functor keeps the element it wrote
 * last, so its outcome can be asked for after the call.
 */
#include "engine/xml/classic/XMLFileReference.h"

#include "basekit/text/Text.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/XMLCalc.h"

namespace Zelto {
namespace {

constexpr XMLWord kHostedSourceType = u"VantorStudio";
// Used when the paths go out as an attribute; as a child element, a hosted source's paths have the
// same element name as other paths.
constexpr XMLWord kHostedPathsAttr = u"team";

}  // namespace

// An ODBC source leaves early, so `noPath` and `withId` have no effect on it and its id is written
// regardless. For other sources `briefOdbc` has no effect. With `withId`, outside the clipboard
// forms and with paths as an attribute, a plain file source gets UUID, name, path list and id, in
// that order.
TF_XML_Result* XMLFileReference::GetNode(TF_XML_Result* parent, bool noPath, bool withId, bool briefOdbc) const {
    if (mMember.GetKey().empty()) return nullptr;
    // Fetched before the branch because both ODBC forms take it as an argument.
    unistring id;
    GetIdStr(id);
    if (mMember.IsOdbcReference()) return briefOdbc ? AddBriefOdbcReference(parent, id) : AddOdbcReference(parent, id);
    const bool classic = (mResults.GetXMLOutputFlags() & TF_XML_Results::kClipboardForms) != 0;
    TF_XML_Result* node =
        mResults.AppendChild(classic ? sFileRefElem : sDataSourceReference, {}, parent, nullptr, true);
    if (withId && !classic) mResults.SetAttribute(u"UUID", mMember.GetUUID(true).ConvertToHex(true), node);
    const bool hosted = mMember.IsOrvandelReference();
    if (hosted) mResults.SetAttribute(sTypeAttr, kHostedSourceType, node);
    mResults.SetAttribute(sNameAttr, mMember.GetName(), node);
    if (!noPath) {
        const unistring paths = mMember.GetUniversalPathListAsString(u'\r');
        if (mPathsAsAttribute) {
            // The attribute is set even when there are no paths, while the child form below leaves
            // the element out.
            mResults.SetAttribute(hosted ? kHostedPathsAttr : sPathListAttr, paths, node);
        } else {
            // AddUniversalPath is static and takes a counted pointer, so one is made here from the
            // writer's own results.
            RefCountedObjPtr<TF_XML_Results> results(&mResults);
            AddUniversalPath(node, results, paths, false);
        }
    }
    if (withId) mResults.SetAttribute(sIdAttr, id, node);
    return node;
}

// With no paths, `always` decides between null and an empty list element. GetNode passes false and
// ignores the result, so a source without paths just lacks the child.
TF_XML_Result* XMLFileReference::AddUniversalPath(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                                  const unistring& paths, bool always) {
    if (paths.empty() && !always) return nullptr;
    return TF_XML_Translation::AppendChild(results, parent, sUniversalPathList, paths);
}

// A null parent gives null before anything is appended, and GetNode hands that null on to its
// caller.
TF_XML_Result* XMLFileReference::AddBriefOdbcReference(TF_XML_Result* parent, const unistring& id) const {
    if (!parent) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(sOdbcDataSourceElem, {}, parent);
    mResults.SetAttribute(sNameAttr, mMember.GetName(), node);
    mResults.SetAttribute(sIdAttr, id, node);
    mResults.SetAttribute(sOdbcDSNAttr, mMember.GetDsn(), node);
    return node;
}

// Attributes come first, then at most one sign-in child, then the table filter. The user name
// needs single sign-on to be off and the service principal name needs it to be on, so the two
// children do not occur together.
TF_XML_Result* XMLFileReference::AddOdbcReference(TF_XML_Result* parent, const unistring& id) const {
    if (!parent) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(sOdbcDataSourceElem, {}, parent);
    // Read once and kept, so the attributes and the conditions below work from the same sign-in
    // settings.
    const DBFileReference::OdbcAuthProperties sign = mMember.GetOdbcAuthProperties();
    mResults.SetAttribute(sNameAttr, mMember.GetName(), node);
    mResults.SetAttribute(sIdAttr, id, node);
    mResults.SetAttribute(sOdbcDSNAttr, mMember.GetDsn(), node);
    mResults.SetAttribute(sOdbcPromptForLoginAttr, GetStateValue(sign.promptForLogin), node);
    mResults.SetAttribute(sOdbcUseSsoAttr, GetStateValue(sign.singleSignOn), node);
    RefCountedObjPtr<TF_XML_Results> results(&mResults);
    // A document on the clipboard is readable by anything, so the password calculation is not written.
    if (mMember.GetFileUser().HasGlobalAccess() && !sign.promptForLogin && !sign.singleSignOn &&
        !sign.userName.empty()) {
        const XMLCalc calc(mMember.GetFileUser(), results);
        TF_XML_Result* user = mResults.AppendChild(sOdbcUsernameElem, {}, node);
        // The same text is handed to XMLCalc twice, and both results go under the one user name
        // element, the chunks first.
        calc.GetChunkNodes(Text(sign.userName), KUnknown, user);
        calc.GetNode(Text(sign.userName), user, true);
    }
    if (sign.singleSignOn && !sign.servicePrincipalName.empty()) {
        mResults.AppendChild(sOdbcSsoSpnElem, sign.servicePrincipalName, node);
    }
    const DBFileReference::OdbcFilterProperties filter = mMember.GetOdbcFilterProperties();
    // Written for every source that gets this far, even with type filtering off; the table, view
    // and system table states are then still recorded as they are stored.
    TF_XML_Result* tables = mResults.AppendChild(sOdbcFilterTablesElem, {}, node);
    mResults.SetAttribute(sOdbcTableNameAttr, filter.tableName, tables);
    mResults.SetAttribute(sOdbcSchemaNameAttr, filter.schemaName, tables);
    mResults.SetAttribute(sOdbcCatalogNameAttr, filter.catalogName, tables);
    mResults.SetAttribute(sOdbcTypeBasedFilterAttr, GetStateValue(filter.filterByType), tables);
    mResults.SetAttribute(sOdbcRetrieveTablesAttr, GetStateValue(filter.tables), tables);
    mResults.SetAttribute(sOdbcRetrieveViewsAttr, GetStateValue(filter.views), tables);
    mResults.SetAttribute(sOdbcRetrieveSystemTablesAttr, GetStateValue(filter.systemTables), tables);
    return node;
}

// Asks for paths, id and the full ODBC form. The writer puts paths in a child by default, so the
// switch to an attribute has to be made on each new writer. A source without a key gives false and
// also resets the last node to null.
bool XMLFileReference::Functor::operator()(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent,
                                           const DBFileReference& reference) const {
    XMLFileReference writer(results, reference);
    writer.SetPathsAsAttribute(true);
    mLastNode = writer.GetNode(parent, false, true, false);
    return mLastNode != nullptr;
}

TF_XML_Result* XMLFileReference::GetCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                                DBFileRefCatalog& catalog) {
    return GetCatalogNode(parent, results, catalog, Functor());
}

// The container is appended before the iteration, so an empty catalog still yields an element,
// without children. The shorter overload comes here with a default functor.
TF_XML_Result* XMLFileReference::GetCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                                DBFileRefCatalog& catalog, const Functor& functor) {
    TF_XML_Result* element = TF_XML_Translation::AppendChild(results, parent, sFileRefCatalogElem, {});
    DBCustomOrderIterator<DBFileRefCatalog, DBFileReference> references(catalog);
    ForEachCatalogElement(element, results, references, functor);
    return element;
}

// Differs from GetCatalogNode in that `condition` is passed along to the loop; the container is
// returned even if no source is accepted.
TF_XML_Result* XMLFileReference::GetCatalogNodeIf(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                                  DBFileRefCatalog& catalog, const Functor& functor,
                                                  const CatalogMemberXMLConditionFunctor& condition) {
    TF_XML_Result* element = TF_XML_Translation::AppendChild(results, parent, sFileRefCatalogElem, {});
    DBCustomOrderIterator<DBFileRefCatalog, DBFileReference> references(catalog);
    ForEachCatalogElementIf(element, results, references, functor, condition);
    return element;
}

}  // namespace Zelto
