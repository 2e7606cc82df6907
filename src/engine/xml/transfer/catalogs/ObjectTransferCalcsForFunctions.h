#pragma once

#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMemberBase.h"

namespace Zelto {

/// The second pass over custom functions: one "CustomFunctionCalc" element per function under
/// "CalcsForCustomFunctions", with a reference to the function and its body. Read once every function of a document
/// is there, it sets the bodies that name functions further on. It makes no function.
class ObjectTransferCalcsForFunctions : public ObjectTransferMemberBase {
public:
    ObjectTransferCalcsForFunctions();
    ~ObjectTransferCalcsForFunctions() override;

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_CalcsForCustomFunctions_Tag); }
    /// Writes the body of the function of the catalog member key under the element, whatever that is named. True
    /// when it wrote.
    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    /// Sets the body of the function that the element names. True when that function could be opened, whether or not
    /// its body was accepted; a refused body leaves the function as it was.
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    /// The catalog element with the bodies of the functions of the key list and the catalog's count of members.
    bool SerializeToXML(TF_XML_Results& xml, TF_XML_Result* element) override;
    /// Reads every element of the catalog element's "ObjectList". False without an open function catalog.
    bool DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element) override;
};

}  // namespace Zelto
