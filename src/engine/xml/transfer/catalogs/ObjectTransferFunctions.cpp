/*
 * Moves custom functions between a function catalog and the XML of a transfer. On the way out,
 * SerializeToXML builds the catalog element and its list, and CallSerializeToXML writes one
 * function into it. On the way in, a function is obtained, flagged, named, given its parameters
 * and body, and committed, in that order. A new function whose body does not parse is stored all
 * the same, and its key, text and place wait in mDeferredBodies until Replay_ProcessList tries
 * again. The namespace functions take the transfer as an argument, so that they can serve more
 * than one pass.
 */
#include "engine/xml/transfer/catalogs/ObjectTransferFunctions.h"

#include <algorithm>
#include <utility>

#include "basekit/crypto/UUniqueID.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcParse.h"
#include "datacore/catalog/M_DBNameList.h"
#include "datacore/resource/DBResource.h"
#include "datacore/schema/functions/DBFunction.h"
#include "datacore/schema/functions/DBFunctionCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "strings/logs.h"

namespace Zelto {

namespace FunctionCatalogTransfer {

// The cast gives null both for a transfer without a catalog and for a catalog of another kind, so
// one test for null covers both.
DBFunctionCatalog* GetFunctionCatalog(const ObjectTransferBase& transfer) {
    return dynamic_cast<DBFunctionCatalog*>(transfer.GetCatalog());
}

void EmbedBody(IObjectTransfer& transfer, TF_XML_Results& xml, TF_XML_Result* element, const DBFunction& function) {
    Text body;
    if (function.GetBodyAsText(body)) return;
    const UUniqueID uuid = function.GetUUID(true);
    ObjectTransferUtility::EmbedCalculation(&transfer, xml, element, body, KUnknown, function.GetFileUser(),
                                            kXMLEngine_Calculation_Tag,
                                            uuid.IsNull() ? unistring() : uuid.ConvertToHex());
}

// Leaves body as it was when it answers false. A "Text" that is there but empty still answers
// true, so an empty body counts as found.
bool GetBodyText(const TF_XML_Results& xml, const TF_XML_Result* element, unistring& body) {
    const TF_XML_Result* calculation = xml.GetNextChildByName(kXMLEngine_Calculation_Tag, element);
    const TF_XML_Result* text = calculation ? xml.GetNextChildByName(kXMLEngine_Text_Tag, calculation) : nullptr;
    if (!text) return false;
    body = xml.GetNodeValueWithoutCDATAIfPresent(text);
    return true;
}

Error SetBody(IObjectTransfer& transfer, const TF_XML_Results& xml, const TF_XML_Result* element, DBFunction& function,
              const unistring& body, bool named) {
    const Error error = function.SetBodyCalculation(Text(body));
    if (!DBCalcParse::ExceedsLimits(error)) return error;
    if (named) ObjectTransferUtility::NoteCommentedOutCalculation(&transfer, xml, element, error);
    return function.SetBodyCalculation(Text(u"/* " + body + u" */"));
}

TF_XML_Result* EmbedCatalogElement(ObjectTransferBase& transfer, TF_XML_Results& xml, TF_XML_Result* root) {
    DBFunctionCatalog* catalog = GetFunctionCatalog(transfer);
    // Both are checked before the first AddChild, so a null answer leaves the root without a
    // half-made catalog element.
    if (!catalog || !transfer.GetKeys()) return nullptr;
    TF_XML_Result* element = xml.AddChild(transfer.GetXMLParentTag(), {}, root);
    TF_XML_Result* list = xml.AddChild(kXMLEngine_ObjectList_Tag, {}, element);
    for (const HBAbstractKey& key : *transfer.GetKeys()) {
        DBFunction(*catalog, key).CallSerializeToXML(xml, list, &transfer);
    }
    // The count comes from the catalog and not from the key list: with 2 keys out of 10 members,
    // the list gets 2 elements while both attributes say 10.
    const unistring count = unistring::NumToString(catalog->GetMemberCount(false));
    xml.SetAttribute(kXMLEngine_membercount_Attribute, count, list);
    xml.SetAttribute(kXMLEngine_membercount_Attribute, count, element);
    return element;
}

bool ReadCatalogElement(ObjectTransferBase& transfer, TF_XML_Results& xml, TF_XML_Result* element) {
    DBFunctionCatalog* catalog = GetFunctionCatalog(transfer);
    if (!catalog || !catalog->IsOpen()) return false;
    const TF_XML_Result* list = xml.GetNextChildByName(kXMLEngine_ObjectList_Tag, element);
    // The answer of each read is dropped, so a function that is refused does not stop those after
    // it. The next pointer is taken after the read, so the reader must leave the child linked in
    // the tree.
    for (TF_XML_Result* child = xml.GetFirstChild(list); child; child = child->next) {
        transfer.CallDeserializeFromXML(xml, child, &transfer);
    }
    return true;
}

}  // namespace FunctionCatalogTransfer

namespace {

/// Folders and separators share their names, so the flags say what a member is.
uint64_t FlagsFromElement(uint64_t flags, const unistring& name, const unistring& isFolder) {
    // Bits are only added to the flags passed in. The separator's name is enough by itself, but
    // the folder end needs its name and the marker value together, so a function that merely bears
    // that name stays a function. A folder start is known by the attribute alone, whatever its
    // name.
    if (name.CaseInsensitiveEqual(kXMLEngine_ZeltoListSeparator_Symbol)) {
        flags |= DBCatalogMember::kSeparator;
    } else if (name.CaseInsensitiveEqual(kXMLEngine_ZeltoFolderEnd_Symbol) &&
               isFolder.CaseInsensitiveEqual(kXMLEngine_Marker_Value)) {
        flags |= DBCatalogMember::kFolderEnd;
    }
    if (isFolder.CaseInsensitiveEqual(kXMLEngine_True_Value)) flags |= DBCatalogMember::kFolderStart;
    return flags;
}

}  // namespace

using FunctionCatalogTransfer::GetFunctionCatalog;

// The clash kind picks the message for an id that is in use and, through kNameTakenTexts, the
// texts for a name that is taken.
ObjectTransferFunctions::ObjectTransferFunctions()
    : ObjectTransferMemberBase(kObjectTransferType_Functions, TransferClashKind::kFunctions) {}

ObjectTransferFunctions::~ObjectTransferFunctions() = default;

bool ObjectTransferFunctions::CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer*) {
    DBFunctionCatalog* catalog = GetFunctionCatalog(*this);
    // Any parent name is accepted because EmbedCatalogElement passes the "ObjectList", which a
    // test against GetXMLParentTag would turn away.
    if (!catalog || !MayWriteMember(element, true)) return false;
    TF_XML_Result* node = xml.AddChild(kXMLEngine_CustomFunction_Tag, {}, element);
    const DBFunction function(*catalog, GetCatalogMemberKey());

    xml.SetAttribute(kXMLEngine_access_Attribute,
                     function.GetIsAvailableToUser() ? kXMLEngine_All_Value : kXMLEngine_FullAccessOnly_Value, node);
    xml.SetAttribute(kXMLEngine_name_Attribute, function.GetName(), node);
    unistring id;
    DBKeyToUnistring(function.GetKey(), id);
    xml.SetAttribute(kXMLEngine_id_Attribute, id, node);
    const uint64_t flags = function.GetMemberFlags();
    // The start is tested first, so a member with both flags is written as a start. A separator
    // has neither flag and takes the last branch, where WriteParameters adds nothing if there are
    // no parameters.
    if (flags & DBCatalogMember::kFolderStart) {
        xml.SetAttribute(kXMLEngine_isFolder_Attribute, kXMLEngine_True_Value, node);
    } else if (flags & DBCatalogMember::kFolderEnd) {
        xml.SetAttribute(kXMLEngine_isFolder_Attribute, kXMLEngine_Marker_Value, node);
    } else {
        WriteParameters(xml, node, function);
    }
    xml.AddChild(kXMLEngine_Display_Tag, function.GetPrototype(), node);
    FunctionCatalogTransfer::EmbedBody(*this, xml, node, function);
    EmbedMemberIdentity(xml, node, function, false);
    return true;
}

// Works on a copy, so the reversal does not touch the function. For the parameters a, b the
// element for b is added first and then that for a. NoteFunctionKept reverses the stored list in
// the same way before it compares, so the two must change together.
void ObjectTransferFunctions::WriteParameters(TF_XML_Results& xml, TF_XML_Result* element, const DBFunction& function) {
    std::vector<unistring> parameters = function.GetParameters();
    if (parameters.empty()) return;
    TF_XML_Result* list = xml.AddChild(kXMLEngine_ObjectList_Tag, {}, element);
    xml.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(parameters.size()), list);
    std::ranges::reverse(parameters);
    for (const unistring& name : parameters) {
        TF_XML_Result* parameter = xml.AddChild(kXMLEngine_Parameter_Tag, {}, list);
        xml.SetAttribute(kXMLEngine_name_Attribute, name, parameter);
    }
}

bool ObjectTransferFunctions::CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer*) {
    BeginMemberRead();
    DBFunctionCatalog* catalog = GetFunctionCatalog(*this);
    if (!catalog || !IsNamed(element, kXMLEngine_CustomFunction_Tag)) return false;

    // Comes before ObtainMember, so that a nameless element leaves no member to abort.
    if (RefuseNameless(xml, element)) return false;
    DBFunction function(*catalog, KUnknown);
    if (const Error error = ObtainMember(xml, element, function, GetDocumentSerialKey(xml, element))) {
        AbandonMember(function);
        return false;
    }
    // The flags go first: whether a name is one that formulas can call matters only for functions, not for folders.
    const unistring name = xml.GetAttribute(kXMLEngine_name_Attribute, element);
    function.SetMemberFlags(
        FlagsFromElement(function.GetMemberFlags(), name, xml.GetAttribute(kXMLEngine_isFolder_Attribute, element)));
    // The name goes in as the document gives it or not at all, because formulas call the function
    // by it. A name in use is therefore an error here, where other naming modes would look for a
    // free name.
    if (Error error = NameMember(xml, element, function, name, TransferNaming::kAsGiven)) {
        if (error == Error::kNameExists && CreatesNewKeys()) NoteFunctionKept(xml, element, function, name);
        AbandonNamedMember(function, name, error);
        // The member goes in no further, as a whole: what it holds is not named apart.
        xml.MarkReadWhole(element);
        return false;
    }
    ReadParameters(xml, element, function);
    // The prototype shown for people follows from the name and the parameters.
    xml.MarkReadWhole(xml.GetNextChildByName(kXMLEngine_Display_Tag, element));
    // Anything but the value for all users withholds the function, a missing attribute included.
    if (!xml.GetAttribute(kXMLEngine_access_Attribute, element).CaseInsensitiveEqual(kXMLEngine_All_Value)) {
        function.SetIsAvailableToUser(false);
    }
    // A body that names functions yet to come, or what the document brings further on, is set again once the
    // document is in; one that replaces a function's body must parse now.
    unistring body;
    Error unread;
    if (FunctionCatalogTransfer::GetBodyText(xml, element, body)) {
        unread = FunctionCatalogTransfer::SetBody(*this, xml, element, function, body, true);
        // Clearing the error keeps a replaced function out of mDeferredBodies: its body has been
        // dealt with here, as a comment.
        if (unread && IsReplacing()) {
            KeepBodyAsComment(function, body, PlaceOf(xml, element), unread);
            unread = {};
        }
    }

    DoPreCommitProcessing(&xml, element, function);
    if (function.Commit(false, nullptr)) {
        AbandonMember(function);
        return false;
    }
    // From here on the function is stored. Only now may its key be listed and its body deferred,
    // since Replay_ProcessList finds it again by that key. The place is worked out now because the
    // replay has no document to look at.
    ListMemberKey(function.GetKey());
    if (unread) mDeferredBodies.push_back({function.GetKey(), body, PlaceOf(xml, element)});
    return true;
}

void ObjectTransferFunctions::NoteFunctionKept(const TF_XML_Results& xml, const TF_XML_Result* element,
                                               const DBFunction& function, const unistring& name) const {
    const M_DBNameList* names = function.GetCatalog().GetNameList();
    const DBFunction kept(*GetFunctionCatalog(*this),
                          names ? names->GetKeyHoldingName(name, function.GetKey()) : KUnknown);
    // The same function, as in a copy of the file that the package was made from, changes nothing that formulas do.
    unistring body;
    Text keptBody;
    std::vector<unistring> parameters;
    const TF_XML_Result* list = xml.GetNextChildByName(kXMLEngine_ObjectList_Tag, element);
    for (const TF_XML_Result* child = xml.GetFirstChild(list); child; child = child->next) {
        parameters.push_back(xml.GetAttribute(kXMLEngine_name_Attribute, child));
    }
    std::vector<unistring> keptParameters = kept.GetParameters();
    std::ranges::reverse(keptParameters);
    // Keeps silent only when both bodies can be read, their texts are equal and the parameters
    // agree in name and order. A body that differs by one space, or one that cannot be read,
    // brings the note.
    if (FunctionCatalogTransfer::GetBodyText(xml, element, body) && !kept.GetBodyAsText(keptBody) &&
        keptBody.GetString() == body && keptParameters == parameters) {
        return;
    }
    xml.NoteTakenAs(element, FormatLocalized(StringId::kTransferFunctionKept, {name}));
}

// The place of the parent is remembered by its pointer: for 500 functions in one list,
// DescribePlace runs once and DescribeMemberPlace 500 times. The pointer means something only
// within one document, so the replay and Replay_ClearList reset it.
unistring ObjectTransferFunctions::PlaceOf(const TF_XML_Results& xml, const TF_XML_Result* element) {
    if (!element->parent) return ObjectTransferUtility::DescribePlace(xml, element);
    if (element->parent != mPlacedHolder) {
        mPlacedHolder = element->parent;
        mHolderPlace = ObjectTransferUtility::DescribePlace(xml, element->parent);
    }
    return ObjectTransferUtility::DescribeMemberPlace(xml, element, mHolderPlace);
}

void ObjectTransferFunctions::KeepBodyAsComment(DBFunction& function, const unistring& body, const unistring& place,
                                                const Error& parsed) {
    // The search for the missing name gets the body as written, since inside a comment it would no
    // longer be read as a formula. The body is reported as commented out only after the comment
    // has been stored.
    const Error reason = ObjectTransferUtility::NameUnresolved(parsed, function.FindUnresolvedName(Text(body)));
    if (function.SetBodyCalculation(Text(u"/* " + body + u" */"))) return;
    CommentOutCalculation(place, reason);
}

void ObjectTransferFunctions::Replay_ProcessList() {
    DBFunctionCatalog* catalog = GetFunctionCatalog(*this);
    // The list is emptied before the catalog is tested, so its entries do not carry over to
    // another run, even when there is no catalog.
    const std::vector<DeferredBody> deferred = std::exchange(mDeferredBodies, {});
    mPlacedHolder = nullptr;
    if (!catalog) return;
    for (const DeferredBody& each : deferred) {
        DBFunction function(*catalog, each.function);
        // A function that is gone or cannot be opened is passed over, and the others still get
        // their bodies. If f calls g and g comes later in the document, f fails at its first read
        // but parses here, with both committed.
        if (!function.Exists() || function.Open(false)) continue;
        if (const Error error = function.SetBodyCalculation(Text(each.body))) {
            KeepBodyAsComment(function, each.body, each.place, error);
        }
        if (function.Commit(false, nullptr)) function.Abort();
    }
}

void ObjectTransferFunctions::ReadParameters(TF_XML_Results& xml, TF_XML_Result* element, DBFunction& function) {
    std::vector<unistring> parameters;
    const TF_XML_Result* list = xml.GetNextChildByName(kXMLEngine_ObjectList_Tag, element);
    for (const TF_XML_Result* child = xml.GetFirstChild(list); child; child = child->next) {
        const unistring name = xml.GetAttribute(kXMLEngine_name_Attribute, child);
        if (name.empty()) continue;
        // A name that is merely awkward in formulas is kept; other invalid names are dropped like
        // empty ones, and those after them move up. The names x, empty and rate give the list x,
        // rate.
        const Error error = function.ValidateName(name);
        if (!error || error.GetCode() == Error::kNameAwkwardInFormulas) parameters.push_back(name);
    }
    static_cast<void>(function.SetParameterList(parameters));
}

Error ObjectTransferFunctions::Replace(TF_XML_Results& xml, TF_XML_Result* element) {
    return Replace_Function(xml, element);
}

Error ObjectTransferFunctions::Replace_Function(TF_XML_Results& xml, TF_XML_Result* element) {
    return ReplaceOnKeyB<DBFunction>(xml, element, GetFunctionCatalog(*this));
}

bool ObjectTransferFunctions::SerializeToXML(TF_XML_Results& xml, TF_XML_Result* element) {
    TF_XML_Result* catalogElement = FunctionCatalogTransfer::EmbedCatalogElement(*this, xml, element);
    if (!catalogElement) return false;
    // GetCatalog cannot be null here, since EmbedCatalogElement answers an element only when the
    // catalog is there.
    EmbedMemberIdentity(xml, catalogElement, *GetCatalog(), false);
    return true;
}

bool ObjectTransferFunctions::DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element) {
    return FunctionCatalogTransfer::ReadCatalogElement(*this, xml, element);
}

}  // namespace Zelto
