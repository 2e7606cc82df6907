// Stored find requests and references to privilege sets in transfer documents.

#include "engine/xml/transfer/ObjectTransferUtility.h"

#include <array>
#include <memory>
#include <vector>

#include "basekit/locale/Locale.h"
#include "basekit/text/DotStringsManager.h"
#include "datacore/calc/DBData.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/catalog/IObjectTransfer.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/cursor/DBRequestCursor.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/sets/DBRequestSet.h"
#include "datacore/security/DBPrivileges.h"
#include "datacore/security/DBPrivilegesCatalog.h"
#include "datacore/store/Keys.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/session/TFFileUser.h"
#include "engine/xml/transfer/ObjectTransferSupport.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "strings/common.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;

/// The privilege sets that every file has, with the ids by which documents name them.
struct BuiltInSet {
    // Held by reference, so whatever an entry names must outlive the static table in BuiltInSets.
    // The namespace-level key constants used there do.
    const HBAbstractKey& key;
    // Compared with the "id" attribute on reading. EmbedPrivilegeSetReference writes the serial
    // value of the key instead of this number, so a built-in set is recognised by its id only
    // while the two agree.
    int64_t id;
    // Kept as a resource id and localised at each use, so names are compared in the language
    // current at that moment, not the one current when the table was built.
    ResourceId name;
};

const std::array<BuiltInSet, 3>& BuiltInSets() {
    // Built once, on the first call, and shared by the four functions that loop over it. Ids must
    // stay distinct, because the lookups stop at the first entry whose id matches.
    static const std::array<BuiltInSet, 3> sets = {{
        {KIndex, 1, StringId::kFullAccessSetName},
        {KType, 2, StringId::kDataEntrySetName},
        {KCatalog, 3, StringId::kReadOnlySetName},
    }};
    return sets;
}
/// The id of a reference to no privilege set.
constexpr int64_t kNoPrivilegeSetID = 0;

void SetNumber(TF_XML_Results& xml, std::u16string_view name, int64_t value, Node* node) {
    xml.SetAttribute(name, unistring::NumToString(value), node);
}

}  // namespace

// Writes the stored requests as one list element below the given one. It returns null and adds
// nothing when there is no element, no set or no record in the set, so callers never get an empty
// list element.
Node* ObjectTransferUtility::EmbedFindRequest(IObjectTransfer* transfer, TF_XML_Results& xml, Node* element,
                                              const std::shared_ptr<DBRequestSet>& requests) {
    if (!element || !requests || requests->GetRidList().IsClear()) return nullptr;
    Node* set = xml.AddChild(kXMLEngine_FindRequestList_Tag, {}, element);
    const std::vector<DBRequest> all = requests->GetRequests();
    const DBFileUser& file = requests->GetFileUser();
    // Each request, and each criterion, goes first: they are written from the last to the first.
    auto index = static_cast<int64_t>(all.size());
    // The index counts down along with the reverse walk. With three requests the elements are
    // added with indexes 3, 2 and 1, and since each new child goes first, the document reads 1, 2,
    // 3.
    for (auto request = all.rbegin(); request != all.rend(); ++request, --index) {
        Node* node = xml.AddChild(kXMLEngine_FindRequest_Tag, {}, set);
        SetNumber(xml, kXMLEngine_index_Attribute, index, node);
        xml.SetAttribute(kXMLEngine_action_Attribute,
                         request->omit ? kXMLEngine_omit_Attribute : kXMLEngine_find_Attribute, node);
        int64_t count = 0;
        for (auto criterion = request->criteria.rbegin(); criterion != request->criteria.rend(); ++criterion) {
            // A field without criteria text gets no element and is left out of the count too, so
            // "membercount" matches the children that are really there.
            if (criterion->second.empty()) continue;
            Node* find = xml.AddChild(kXMLEngine_find_Attribute, {}, node);
            xml.SetAttribute(kXMLEngine_criteria_Attribute, criterion->second, find);
            EmbedFieldReference(transfer, xml, find, criterion->first, file, false, false);
            ++count;
        }
        // Set after the loop, as the number of criteria written is known only then. Five criteria
        // of which two are empty give 3.
        SetNumber(xml, kXMLEngine_membercount_Attribute, count, node);
    }
    // Unlike the count of criteria, this one takes in every request, even one whose criteria were
    // all empty, because its element is written regardless.
    SetNumber(xml, kXMLEngine_membercount_Attribute, static_cast<int64_t>(all.size()), set);
    return set;
}

// Builds a new request set for the given file from a list element. A missing element or one with
// another name yields the set as created, without requests, so a caller can't tell that case from
// an empty list by the result.
std::shared_ptr<DBRequestSet> ObjectTransferUtility::ExtractFindRequest(IObjectTransfer* transfer, TF_XML_Results& xml,
                                                                        Node* element, const DBFileUser& file,
                                                                        const unistring& ownerID) {
    std::shared_ptr<DBRequestSet> requests = DBRequestSet::Create(file, KUnknown, KNull);
    if (!requests || !element || !element->name.CaseInsensitiveEqual(kXMLEngine_FindRequestList_Tag)) {
        return requests;
    }
    // The cursor works on the new set, and each request below becomes a record of it. It is made
    // only after the null check on the set.
    DBRequestCursor cursor(requests, KBegin);
    const Locale& criteriaLocale = file.GetLocale();
    // Every element after the first request is a request, whatever its name; and likewise its criteria.
    for (Node* request = xml.GetNextChildByName(kXMLEngine_FindRequest_Tag, element); request;
         request = request->next) {
        // Each request has a transaction of its own, committed at the end of its pass, so requests
        // are stored one by one and not as a whole.
        DBTransaction transaction;
        // A result that tests true means that no record was created. The request is then skipped
        // with its criteria, and the loop goes on with the next sibling.
        if (cursor.Create(transaction)) continue;
        // Only "omit", in any case of letters, changes the new record. Any other action, or none,
        // leaves it as an ordinary find request.
        if (xml.GetAttribute(kXMLEngine_action_Attribute, request).CaseInsensitiveEqual(kXMLEngine_omit_Attribute)) {
            (void)cursor.SetOmitState(transaction, true);
        }
        for (Node* find = xml.GetNextChildByName(kXMLEngine_find_Attribute, request); find; find = find->next) {
            const DBFieldSpec field = ExtractFieldReference(transfer, xml, find, file.GetTableAliasCatalog(), ownerID);
            // Criteria text is interpreted by the locale of the destination file, not by one named
            // in the document.
            DBData criterion = DBData::FromText(xml.GetAttribute(kXMLEngine_criteria_Attribute, find), criteriaLocale);
            (void)cursor.PutData(transaction, criterion, field);
        }
        (void)transaction.Commit();
    }
    return requests;
}

// Writes a reference that carries both a name and an id. The reader needs both: the id settles
// built-in sets, while the name finds all others, whose ids differ between files.
Node* ObjectTransferUtility::EmbedPrivilegeSetReference(IObjectTransfer* transfer, TF_XML_Results& xml, Node* element,
                                                        const HBAbstractKey& privilegeSet, const DBFileUser& file) {
    if (!element) return nullptr;
    unistring name;
    // Built-in sets take their localised name from the table and so never reach the catalog lookup
    // or the strings map below.
    for (const BuiltInSet& set : BuiltInSets()) {
        if (set.key == privilegeSet) name = Localized(set.name);
    }
    if (name.empty()) {
        name = DBPrivileges(file, privilegeSet).GetName();
        // A set without a name in this file is written under the localised placeholder for missing
        // items, which NamesMissingPrivilegeSet later looks for. A real name goes through the
        // transfer's strings map, and what that returns is written.
        name = name.empty() ? Localized(StringId::kMissingItem)
                            : transfer->SetValueToMap(unistring(kDotStringsPrivilegeSet), name, true);
    }
    Node* reference = xml.AddChild(kXMLEngine_PrivilegeSetReference_Tag, {}, element);
    xml.SetAttribute(kXMLEngine_name_Attribute, name, reference);
    // The id is written even when the name is the placeholder, so the reference still shows which
    // set was meant.
    xml.SetAttribute(kXMLEngine_id_Attribute, unistring::NumToString(privilegeSet.GetSerialKeyValue()), reference);
    return reference;
}

// Two results stand for "no set": KNull when there is no reference element, and KUnknown when the
// reference has id 0 or names a set that can't be found. Callers that treat a missing element
// differently rely on that distinction.
HBAbstractKey ObjectTransferUtility::ExtractPrivilegeSetReference(IObjectTransfer*, TF_XML_Results& xml, Node* element,
                                                                  const DBFileUser& file, Node* reference) {
    // A reference passed in takes precedence; the element is searched only when none was given.
    if (!reference && element) reference = xml.GetNextChildByName(kXMLEngine_PrivilegeSetReference_Tag, element);
    if (!reference) return KNull;
    const int64_t id = xml.GetAttribute(kXMLEngine_id_Attribute, reference).StringToNum();
    if (id == kNoPrivilegeSetID) return KUnknown;
    return FindPrivilegeSet(file, id, xml.GetAttribute(kXMLEngine_name_Attribute, reference));
}

HBAbstractKey ObjectTransferUtility::FindPrivilegeSet(const DBFileUser& file, int64_t id, const unistring& name) {
    // KNull here means only "not a built-in set" and leads on to the search by name. It is never
    // returned from this line.
    if (const HBAbstractKey builtIn = BuiltInPrivilegeSet(id, name); builtIn != KNull) return builtIn;
    // Ids of other sets differ from file to file: they are found by name, through the catalog's list of names. So is
    // a set that gives a built-in set's id under a name of its own, which never stands for the built-in set.
    const auto* application = dynamic_cast<const TFFileUser*>(&file);
    const M_DBNameList* names = application ? application->GetPrivilegesCatalog().GetNameList() : nullptr;
    // KUnknown is also the answer for a file user that is not a TFFileUser, since no catalog can
    // be reached through it.
    return names ? names->GetKeyByName(name) : KUnknown;
}

HBAbstractKey ObjectTransferUtility::BuiltInPrivilegeSet(int64_t id, const unistring& name) {
    for (const BuiltInSet& set : BuiltInSets()) {
        // The id alone is not enough once a name is given. Id 2 with no name, or with the
        // localised data entry name in any case, gives KType; id 2 with the name "Clerks" gives
        // KNull, so that FindPrivilegeSet searches for "Clerks" instead.
        if (set.id == id) return name.empty() || name.CaseInsensitiveEqual(Localized(set.name)) ? set.key : KNull;
    }
    return KNull;
}

// Goes by the id alone, without the check of names that BuiltInPrivilegeSet makes. The name is
// filled in only on a match and stays untouched when KNull is returned.
HBAbstractKey ObjectTransferUtility::BuiltInPrivilegeSetOfId(int64_t id, unistring* name) {
    for (const BuiltInSet& set : BuiltInSets()) {
        if (set.id != id) continue;
        if (name) *name = Localized(set.name);
        return set.key;
    }
    return KNull;
}

// Tells whether the document itself defines the set, wherever in the tree the given element lies:
// it climbs to the topmost node first and then searches everything from there. A null element
// gives false.
bool ObjectTransferUtility::DocumentHasPrivilegeSet(const TF_XML_Results& xml, const Node* element, int64_t id,
                                                    const unistring& name) {
    const Node* top = element;
    while (top && top->parent) top = top->parent;
    // Walked with a list of its own, as a document may nest as deep as it likes.
    std::vector<const Node*> walk;
    // The top node can have siblings, and they are searched as well.
    for (const Node* node = top; node; node = node->next) walk.push_back(node);
    while (!walk.empty()) {
        const Node* node = walk.back();
        walk.pop_back();
        if (node->name == kXMLEngine_PrivilegeSet_Tag) {
            const int64_t given = xml.GetAttribute(kXMLEngine_id_Attribute, node).StringToNum();
            const unistring named = xml.GetAttribute(kXMLEngine_name_Attribute, node);
            // A save holds the built-in sets too, under their own ids and names.
            const bool own = BuiltInPrivilegeSet(given, named) == KNull;
            // Either the id or the name is enough. With id 7 and name "Clerks" asked for, an
            // element with id 7 and another name counts, and so does one with id 9 named "clerks".
            if (own && (given == id || named.CaseInsensitiveEqual(name))) return true;
        }
        // Children are pushed for every node that did not end the search, so sets are found at any
        // depth. The order of the walk doesn't matter, as only existence is asked for.
        for (const Node* child = xml.GetFirstChild(node); child; child = child->next) walk.push_back(child);
    }
    return false;
}

// Judges by the reference's own attributes and looks up nothing in a file. True means that it
// points to some set, with an id other than 0, and carries a real name instead of the placeholder.
bool ObjectTransferUtility::NamesMissingPrivilegeSet(const TF_XML_Results& xml, const Node* reference) {
    if (!reference) return false;
    // The writer names a set that its file lacks so, with the id that it had.
    const unistring name = xml.GetAttribute(kXMLEngine_name_Attribute, reference);
    return xml.GetAttribute(kXMLEngine_id_Attribute, reference).StringToNum() != kNoPrivilegeSetID &&
           name != Localized(StringId::kMissingItem);
}

}  // namespace Zelto
