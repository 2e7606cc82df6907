/*
 * Reads and writes the stylesheet settings that the import and export profiles share. In a body
 * the profile handles the kind itself and must set it before calling ReadLocation, which depends
 * on it. In an XML element the kind, location and calculation are all handled here.
 */
#include "engine/impexp/spec/XMLSource.h"

#include <algorithm>

#include "basekit/io/UniversalPathList.h"
#include "basekit/stream/SwapOStream.h"
#include "engine/impexp/spec/ProfileStorage.h"

namespace Zelto {

using namespace ProfileStorage;

namespace {

// The order must match the numbers of XMLSourceKind, as names are looked up by kind and kinds by
// position. An unknown name gives 4, which ToXMLSourceKind turns into kNone.
constexpr View kKindNames[] = {u"NoXSL", u"XSLFile", u"XSLHttp", u"XSLCalculation"};
constexpr char16_t kPathSeparator = u';';

}  // namespace

unistring XSLSource::GetTypeValue() const { return kKindNames[size_t(kind)]; }

XMLSourceKind XSLSource::GetTypeFromValue(const unistring& value) {
    return ToXMLSourceKind(std::ranges::find(kKindNames, value.view()) - kKindNames);
}

void XSLSource::ReadLocation(SwapIStream& in) {
    if (kind == XMLSourceKind::kHTTP) ReadFields(in, request);
    // For kNone and kCalculation nothing is read, just as WriteLocation writes nothing.
    if (kind == XMLSourceKind::kFile && in) StreamToUniversalPathList(in, paths);
}

void XSLSource::WriteLocation(SwapOStream& out) const {
    if (kind == XMLSourceKind::kHTTP) out << request;
    if (kind == XMLSourceKind::kFile) UniversalPathListToStream(paths, out);
}

void XSLSource::Read(const Results& results, const TF_XML_Result* node, const DBCatalogItemList& items,
                     std::vector<TFTranslationProfile::UnkeptFormula>& unkept) {
    unistring text;
    if (ReadAttribute(results, node, u"XSLType", text)) kind = GetTypeFromValue(text);
    // Replaces the paths if the child is there, whatever the kind; a missing one leaves them
    // alone.
    if (ReadChildText(results, node, u"XSLFile", text)) UnistringToUniversalPathList(text, paths, kPathSeparator);
    ReadChildText(results, node, u"XSLHttp", request);
    ReadCalculation(results, results->GetNextChildByName(u"XSLCalc", node), items, calculation, unkept);
}

void XSLSource::Write(const Results& results, TF_XML_Result* node) const {
    results->SetAttribute(u"XSLType", GetTypeValue(), node);
    if (kind == XMLSourceKind::kFile) {
        unistring text;
        UniversalPathListToUnistring(paths, text, kPathSeparator);
        results->AppendChild(u"XSLFile", text, node);
    }
    if (kind == XMLSourceKind::kHTTP) results->AppendChild(u"XSLHttp", request, node);
    // Called for every kind, but with an empty text unless the calculation is the chosen source.
    WriteCalculation(results, node, u"XSLCalc", GetChosenCalculation());
}

}  // namespace Zelto
