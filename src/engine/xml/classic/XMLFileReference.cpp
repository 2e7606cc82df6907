#include "engine/xml/classic/XMLFileReference.h"

#include <cstdio>
#include <cstdlib>

#include "datacore/schema/sources/DBFileReference.h"
#include "engine/xml/classic/TF_XML_Translation.h"

namespace Zelto {
namespace {

constexpr XMLWord kHostedSourceType = u"VantorStudio";
constexpr XMLWord kHostedPathsAttr = u"team";

}  // namespace

TF_XML_Result* XMLFileReference::GetNode(TF_XML_Result* parent, bool noPath, bool withId, bool briefOdbc) const {
    if (mMember.GetKey().empty()) return nullptr;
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
            mResults.SetAttribute(hosted ? kHostedPathsAttr : sPathListAttr, paths, node);
        } else {
            RefCountedObjPtr<TF_XML_Results> results(&mResults);
            AddUniversalPath(node, results, paths, false);
        }
    }
    if (withId) mResults.SetAttribute(sIdAttr, id, node);
    return node;
}

TF_XML_Result* XMLFileReference::AddUniversalPath(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                                  const unistring& paths, bool always) {
    if (paths.empty() && !always) return nullptr;
    return TF_XML_Translation::AppendChild(results, parent, sUniversalPathList, paths);
}

TF_XML_Result* XMLFileReference::AddBriefOdbcReference(TF_XML_Result* parent, const unistring& id) const {
    if (!parent) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(sOdbcDataSourceElem, {}, parent);
    mResults.SetAttribute(sNameAttr, mMember.GetName(), node);
    mResults.SetAttribute(sIdAttr, id, node);
    mResults.SetAttribute(sOdbcDSNAttr, mMember.GetDsn(), node);
    return node;
}

TF_XML_Result* XMLFileReference::AddOdbcReference(TF_XML_Result*, const unistring&) const {
    // TODO(xml/classic): the full ODBC form, with the sign-in calculations.
    std::fputs("XMLFileReference::AddOdbcReference is not built\n", stderr);
    std::abort();
}

}  // namespace Zelto
