#pragma once

#include <vector>

#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMemberBase.h"

namespace Zelto {

class DBFunction;
class DBFunctionCatalog;

/// The transfer of custom functions: one "CustomFunction" element per function, folder or separator under
/// "CustomFunctionsCatalog", with its name, access, parameters, prototype and body. A pasted function keeps the name
/// it brings; its body is set when it parses then, and otherwise once every function of the document is there
/// (Replay_ProcessList), or by the second pass of ObjectTransferCalcsForFunctions. Functions travel on the clipboard
/// too.
class ObjectTransferFunctions : public ObjectTransferMemberBase {
public:
    ObjectTransferFunctions();
    ~ObjectTransferFunctions() override;

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_CustomFunctionsCatalog_Tag); }
    /// Writes the function of the catalog member key under the element, whatever that is named. True when it wrote.
    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    /// Reads one function. True when it was stored, whether or not its body could be set.
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    /// Rewrites the function of replacement key B; kUnknown when it could not be stored.
    Error Replace(TF_XML_Results& xml, TF_XML_Result* element) override;
    /// The catalog element with the functions of the key list, the catalog's identity and its count of members.
    bool SerializeToXML(TF_XML_Results& xml, TF_XML_Result* element) override;
    /// Reads every element of the catalog element's "ObjectList". False without an open function catalog.
    bool DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element) override;

    /// Sets again each body that did not parse when its function was read, which may call a function read later or
    /// name what the document brings further on. A body that still does not parse goes in as a comment, so that its
    /// text is stored, and is named with what it lacks (IObjectTransfer::CommentOutCalculation). The functions must be
    /// committed and their catalog open; the list is empty afterwards.
    void Replay_ProcessList() override;
    void Replay_ClearList() override {
        mDeferredBodies.clear();
        mPlacedHolder = nullptr;
    }

private:
    /// A body to set once the document is in, with where it stands in the document.
    struct DeferredBody {
        HBAbstractKey function;
        unistring body;
        unistring place;
    };

    /// Where the function's element stands in the document; the place of the element that holds it, which all the
    /// functions of a catalog element share, is worked out once.
    unistring PlaceOf(const TF_XML_Results& xml, const TF_XML_Result* element);

    /// Names a function of an add-on that does not go in because the file has one of its name, which formulas call in
    /// its place, unless the two are the same function.
    void NoteFunctionKept(const TF_XML_Results& xml, const TF_XML_Result* element, const DBFunction& function,
                          const unistring& name) const;
    /// Keeps the body that did not parse as a comment, and names it.
    void KeepBodyAsComment(DBFunction& function, const unistring& body, const unistring& place, const Error& parsed);
    Error Replace_Function(TF_XML_Results& xml, TF_XML_Result* element);
    void WriteParameters(TF_XML_Results& xml, TF_XML_Result* element, const DBFunction& function);
    void ReadParameters(TF_XML_Results& xml, TF_XML_Result* element, DBFunction& function);

    std::vector<DeferredBody> mDeferredBodies;
    const TF_XML_Result* mPlacedHolder = nullptr;
    unistring mHolderPlace;
};

/// What both passes over custom functions share.
namespace FunctionCatalogTransfer {

/// The function catalog of the transfer, or null.
DBFunctionCatalog* GetFunctionCatalog(const ObjectTransferBase& transfer);
/// The body of a function as a "Calculation" child; nothing when the body cannot be read as text.
void EmbedBody(IObjectTransfer& transfer, TF_XML_Results& xml, TF_XML_Result* element, const DBFunction& function);
/// The text of the element's "Calculation", through its "Text"; false when either is missing.
bool GetBodyText(const TF_XML_Results& xml, const TF_XML_Result* element, unistring& body);
/// Sets the body of the function that `element` holds. A body that no file could keep as written goes in as a comment,
/// so that its text is stored, and where `named` the transfer names it (IObjectTransfer::CommentOutCalculation); it
/// then answers no error. Otherwise answers the error of setting the body.
Error SetBody(IObjectTransfer& transfer, const TF_XML_Results& xml, const TF_XML_Result* element, DBFunction& function,
              const unistring& body, bool named);
/// Under the root, the transfer's parent element with an "ObjectList" holding one element for each key of the key
/// list (the last key first), written through the function members; both carry the count of all functions. Null
/// without a function catalog or a key list.
TF_XML_Result* EmbedCatalogElement(ObjectTransferBase& transfer, TF_XML_Results& xml, TF_XML_Result* root);
/// Has the transfer read each child of the element's first "ObjectList", in order, whatever its name. False without
/// an open function catalog.
bool ReadCatalogElement(ObjectTransferBase& transfer, TF_XML_Results& xml, TF_XML_Result* element);

}  // namespace FunctionCatalogTransfer

}  // namespace Zelto
