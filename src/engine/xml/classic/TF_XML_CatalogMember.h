#pragma once

#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/classic/Vocabulary.h"

namespace Zelto {

class HBAbstractKey;

/// The decimal number of a serial key or of an index key. Any other key leaves `text` alone.
void GetKeyIdStr(const HBAbstractKey& key, unistring& text);

/// The base of the writers that put one member of a catalog into a tree. Both must outlive the writer.
template <class Member>
class TF_XML_CatalogMember {
public:
    TF_XML_CatalogMember(const RefCountedObjPtr<TF_XML_Results>& results, const Member& member)
        : mResults(*results), mMember(member) {}
    virtual ~TF_XML_CatalogMember() = default;

    void GetIdStr(unistring& text) const { GetKeyIdStr(mMember.GetKey(), text); }

protected:
    /// Appends an element with the member's name. Null, with nothing written, when its key is KNull.
    TF_XML_Result* AppendNamedNode(XMLWord element, TF_XML_Result* parent) const {
        if (mMember.GetKey().empty()) return nullptr;
        TF_XML_Result* node = mResults.AppendChild(element, {}, parent, nullptr, true);
        mResults.SetAttribute(sNameAttr, mMember.GetName(), node);
        return node;
    }
    void SetIdAttribute(TF_XML_Result* node) const {
        unistring id;
        GetIdStr(id);
        mResults.SetAttribute(sIdAttr, id, node);
    }

    TF_XML_Results& mResults;
    const Member& mMember;
};

}  // namespace Zelto
