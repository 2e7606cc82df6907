#pragma once

namespace Zelto {

class HBAbstractKey;
class TF_XML_Result;
class TF_XML_Results;

/// What a catalog member needs of the object that moves it to and from an XML document.
class IObjectTransfer {
public:
    virtual ~IObjectTransfer() = default;

    /// Names the member that the next call is about; null for none.
    virtual void SetCatalogMemberKey(const HBAbstractKey* key) = 0;
    virtual bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) = 0;
    virtual bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) = 0;
};

}  // namespace Zelto
