#pragma once

#include <cstdint>

#include "basekit/core/RefCountedObj.h"
#include "basekit/io/UniversalPath.h"
#include "engine/impexp/spec/TFTranslationProfile.h"

namespace Zelto {

class DBCatalogItemList;
class SwapIStream;
class SwapOStream;
class TF_XML_Results;
struct TF_XML_Result;

/// Where a document or a stylesheet comes from. A calculation gives a path or a URL. The numbers are stored.
enum class XMLSourceKind : uint8_t { kNone = 0, kFile = 1, kHTTP = 2, kCalculation = 3 };

/// The optional XSLT stylesheet of an XML import or export. It keeps the settings of the kinds that are not chosen.
struct XSLSource {
    XMLSourceKind kind = XMLSourceKind::kNone;
    /// The first one that exists is used.
    UniversalPathList paths;
    unistring request;
    unistring calculation;

    unistring GetTypeValue() const;
    static XMLSourceKind GetTypeFromValue(const unistring& value);
    /// That of the first path.
    unistring GetFileName() const { return paths.empty() ? unistring() : paths.front().GetName(); }
    /// What a step stores: empty unless the kind is kCalculation.
    unistring GetChosenCalculation() const { return kind == XMLSourceKind::kCalculation ? calculation : unistring(); }

    /// The paths or the request, by the kind, which the profile stores itself.
    void ReadLocation(SwapIStream& in);
    void WriteLocation(SwapOStream& out) const;
    /// Its calculation as ProfileStorage::ReadCalculation reads it.
    void Read(const RefCountedObjPtr<TF_XML_Results>& results, const TF_XML_Result* node,
              const DBCatalogItemList& items, std::vector<TFTranslationProfile::UnkeptFormula>& unkept);
    void Write(const RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* node) const;
};

/// A stored number that is no kind stands for kNone.
constexpr XMLSourceKind ToXMLSourceKind(size_t number) {
    return number <= size_t(XMLSourceKind::kCalculation) ? XMLSourceKind(number) : XMLSourceKind::kNone;
}

}  // namespace Zelto
