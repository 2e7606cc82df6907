#pragma once

#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/classic/Vocabulary.h"

namespace Zelto {

class HBAbstractKey;

/// The decimal number of a serial key, of a 32-bit key or of a 16-bit key. Any other key leaves `text` alone.
void GetKeyIdStr(const HBAbstractKey& key, unistring& text);

/// The base of the writers that put one member of a catalog into a tree. Both must outlive the writer, which notes
/// when it is made whether the member exists.
template <class Member>
class TF_XML_CatalogMember {
public:
    TF_XML_CatalogMember(const RefCountedObjPtr<TF_XML_Results>& results, const Member& member)
        : mResults(*results), mMember(member), mExists(member.Exists()) {}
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
    bool mExists;
};

/// Writes one member of a catalog walk. Subclasses keep the last element they wrote.
template <class Member>
class CatalogMemberXMLFunctor {
public:
    virtual ~CatalogMemberXMLFunctor() = default;

    /// Writes the member's element under `parent`; false when it wrote none.
    virtual bool operator()(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent,
                            const Member& member) const = 0;

    TF_XML_Result* GetLastNode() const { return mLastNode; }

protected:
    mutable TF_XML_Result* mLastNode = nullptr;
};

/// Whether a selective walk of a catalog goes on: asked before the first member and after each. The host supplies the
/// conditions it needs; this one stops at once, so that a walk with it writes no member.
class CatalogMemberXMLConditionFunctor {
public:
    virtual ~CatalogMemberXMLConditionFunctor() = default;
    virtual bool operator()() const { return false; }
};

/// Writes every member that the iterator reaches, from where it stands. True when an element was written.
template <class Iterator, class Functor>
bool ForEachCatalogElement(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results, Iterator& members,
                           const Functor& functor) {
    bool wrote = false;
    while (members.Next()) wrote = functor(results, parent, members.Current()) || wrote;
    return wrote;
}

/// As ForEachCatalogElement while `condition` answers true. Nothing without a parent.
template <class Iterator, class Functor>
bool ForEachCatalogElementIf(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results, Iterator& members,
                             const Functor& functor, const CatalogMemberXMLConditionFunctor& condition) {
    if (!parent || !condition()) return false;
    bool wrote = false;
    while (members.Next()) {
        wrote = functor(results, parent, members.Current()) || wrote;
        if (!condition()) break;
    }
    return wrote;
}

}  // namespace Zelto
