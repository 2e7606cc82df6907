/*
 * Writes value lists as classic XML elements and reads such an element back into a value list.
 * Writing starts from a catalog or from one list: a functor appends the naming element and then
 * offers it to each part writer, which adds its child or nothing, depending on the list's type and
 * content. Reading goes the other way through one short-lived reader object, which must settle the
 * type first because the type decides which children are looked at. Fields, table occurrences and
 * file references are found again by name, not by id. A name that cannot be resolved is in most
 * cases logged and recorded as the result while reading goes on, so a list can come out partly
 * filled together with an error.
 */
#include "engine/xml/classic/XMLValueList.h"

#include <utility>

#include "basekit/locale/Locale.h"
#include "basekit/text/Text.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/catalog/M_DBNameList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBSortSpec.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "engine/foundation/xml/XMLReading.h"
#include "engine/xml/classic/ItemImportEventLogger.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/XMLCalc.h"
#include "engine/xml/classic/XMLField.h"
#include "engine/xml/classic/XMLFileReference.h"
#include "engine/xml/classic/XMLTableAlias.h"
#include "strings/transfer.h"

namespace Zelto {
namespace {

using ValueListType = DBValueList::ValueListType;

/// The "Source" words by type.
constexpr XMLWord kTypeWords[] = {sCustomVal, sFieldVal, sExternalValueListVal, u"FromCalculation"};
constexpr XMLWord kFromCalculationElem = u"FromCalculation";
// Written with the off value on a calculation that the list holds but its type does not use; a
// calculation in use carries no such attribute.
constexpr XMLWord kEnabledAttr = u"enabled";

// Both keys stand for no choice here. A field element is left out when the table part and the
// field part are both unset, so a half-resolved field still shows up in the output.
bool IsUnset(const HBAbstractKey& key) { return key == KNull || key == KUnknown; }

// Writes one list in full. The order of the calls is the order of the children in the output. The
// element is kept in mLastNode so that WriteNode can fetch it after the call.
class XMLValueListFunctor : public CatalogMemberXMLFunctor<DBValueList> {
public:
    bool operator()(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent,
                    const DBValueList& list) const override {
        const XMLValueList writer(results, list);
        mLastNode = writer.GetNode(parent, true);
        // The part writers need an element to append to, so a list that yields no naming element
        // ends here with false.
        if (!mLastNode) return false;
        writer.GetTypeNode(mLastNode);
        writer.GetCustomValuesNode(mLastNode);
        writer.GetPrimaryFieldNode(mLastNode);
        writer.GetSecondaryFieldNode(mLastNode);
        writer.GetShowAllValuesNode(mLastNode);
        writer.GetExternalValueListNode(mLastNode);
        writer.GetFromCalcValueListNode(mLastNode);
        return true;
    }
};

using CustomOrder = DBCustomOrderIterator<DBValueListCatalog, DBValueList>;

}  // namespace

// The catalog element is appended before the walk and returned whatever the walk yields, so a
// catalog without lists still gives an element.
TF_XML_Result* XMLValueList::GetCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                            DBValueListCatalog& catalog) {
    TF_XML_Result* element = TF_XML_Translation::AppendChild(results, parent, sValueListCatalogElem, {});
    CustomOrder lists(catalog);
    ForEachCatalogElement(element, results, lists, XMLValueListFunctor());
    return element;
}

TF_XML_Result* XMLValueList::GetCatalogNodeIf(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                              DBValueListCatalog& catalog,
                                              const CatalogMemberXMLConditionFunctor& condition) {
    TF_XML_Result* element = TF_XML_Translation::AppendChild(results, parent, sValueListCatalogElem, {});
    CustomOrder lists(catalog);
    ForEachCatalogElementIf(element, results, lists, XMLValueListFunctor(), condition);
    return element;
}

// Runs the same functor as the catalog walk, so a single list has the same form as one inside a
// catalog. The functor's answer can be ignored: mLastNode is null in just the case where it
// returns false.
TF_XML_Result* XMLValueList::WriteNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                       const DBValueList& valueList) {
    const XMLValueListFunctor functor;
    functor(results, parent, valueList);
    return functor.GetLastNode();
}

TF_XML_Result* XMLValueList::GetNode(TF_XML_Result* parent, bool withId) const {
    TF_XML_Result* node = AppendNamedNode(sValueListElem, parent);
    if (node && withId) SetIdAttribute(node);
    return node;
}

XMLWord XMLValueList::GetTypeVal(const DBValueList& valueList) {
    const auto type = static_cast<size_t>(valueList.GetType());
    // The type's number is the index into the words, so the table must keep the order of the enum.
    // Type 1 gives the second word; a number of 4 or more lies past the table and gives an empty
    // word.
    return type < std::size(kTypeWords) ? kTypeWords[type] : XMLWord();
}

TF_XML_Result* XMLValueList::GetTypeNode(TF_XML_Result* parent) const {
    if (!mExists) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(sValueListSourceElem, {}, parent);
    mResults.SetAttribute(sValueAttr, GetTypeVal(mMember), node);
    return node;
}

TF_XML_Result* XMLValueList::GetCustomValuesNode(TF_XML_Result* parent) const {
    if (!mExists) return nullptr;
    Text values;
    // A true result is an error, and then nothing is written.
    if (mMember.GetCustomListData(values)) return nullptr;
    // A custom list writes the element even with no values, while a list of another type writes it
    // just when it still holds some. A field list that keeps old custom values therefore carries
    // them along, and the reader takes them back for each of the four types.
    if (!mMember.IsCustomList() && values.size() == 0) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(sCustomValuesElem, {}, parent);
    mResults.AppendChild(sTextElem, values.view(), node);
    return node;
}

TF_XML_Result* XMLValueList::GetPrimaryFieldNode(TF_XML_Result* parent) const { return GetFieldNode(parent, true); }

TF_XML_Result* XMLValueList::GetSecondaryFieldNode(TF_XML_Result* parent) const { return GetFieldNode(parent, false); }

// Shared by both fields. It writes the field's element first, then the field itself inside it,
// then the sort and show attributes, which depend on which of the two fields is being written.
TF_XML_Result* XMLValueList::GetFieldNode(TF_XML_Result* parent, bool primary) const {
    if (!mExists) return nullptr;
    const DBFieldSpec spec = primary ? mMember.GetPrimaryFieldSpec() : mMember.GetSecondaryFieldSpec();
    if (IsUnset(spec.GetTableKey()) && IsUnset(spec.GetFieldKey())) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(primary ? sPrimaryFieldElem : sSecondaryFieldElem, {}, parent);
    const DBFileUser& file = mMember.GetFileUser();
    const DBTableAlias occurrence(file.GetTableAliasCatalog(), spec.GetTableKey());
    // The field catalog belongs to the table occurrence, so the table key is needed twice: to name
    // the occurrence and to reach the field.
    const DBField field(file.GetFieldCatalog(spec.GetTableKey()), spec.GetFieldKey());
    RefCountedObjPtr<TF_XML_Results> results(&mResults);
    // When the field itself writes nothing, its element stays without sort and show attributes.
    if (!XMLField(results, field).GetNode(node, occurrence, false, 1, true, false)) return node;
    // The second field is the one that these flags name.
    const bool bySecond = mMember.HasOption(DBValueList::kSortBySecondField);
    const bool showSecond = mMember.HasOption(DBValueList::kShowSecondField);
    // One flag serves both fields, with opposite meaning. With kSortBySecondField set and
    // kShowSecondField clear, the primary field gets sort off and show on, and the secondary field
    // sort on and show off.
    const bool sorts = primary ? !bySecond : bySecond;
    mResults.SetAttribute(sSortAttr, GetStateValue(sorts), node);
    mResults.SetAttribute(sShowAttr, GetStateValue(primary ? !showSecond : showSecond), node);
    const DBSortSpec sort = mMember.GetSortSpec();
    // The language goes on the field that sorts, and it comes from the first sort entry. The test
    // for an empty specification has to come before sort[0] is touched.
    if (sorts && !sort.empty()) {
        mResults.SetAttribute(sResortLanguageAttr, Locale::GetNonLocalizedName(sort[0].language), node);
    }
    return node;
}

TF_XML_Result* XMLValueList::GetShowAllValuesNode(TF_XML_Result* parent) const {
    if (!mExists || mMember.GetType() != ValueListType::kField) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(sShowRelatedElem, {}, parent);
    const HBAbstractKey start = mMember.GetStartTable();
    // The option alone is not enough: without a starting occurrence the value is written as off
    // and no table occurrence follows.
    const bool related = mMember.HasOption(DBValueList::kRelatedOnly) && start != KNull;
    mResults.SetAttribute(sValueAttr, GetStateValue(related), node);
    if (related) {
        RefCountedObjPtr<TF_XML_Results> results(&mResults);
        XMLTableAlias(results, DBTableAlias(mMember.GetFileUser().GetTableAliasCatalog(), start))
            .GetNode(node, false, false, true);
    }
    return node;
}

// Writes the file reference and then the list it leads to. How the list is written depends on
// whether the other file can be reached now.
TF_XML_Result* XMLValueList::GetExternalValueListNode(TF_XML_Result* parent) const {
    if (mMember.GetType() != ValueListType::kExternal) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(sExternalElem, {}, parent);
    const DBFileReference reference(mMember.GetFileUser().GetFileRefCatalog(), mMember.GetExternalFileRefKey());
    RefCountedObjPtr<TF_XML_Results> results(&mResults);
    XMLFileReference(results, reference).GetNode(node, false, true, false);
    std::shared_ptr<DBFileUser> referenced;
    const HBAbstractKey otherKey = mMember.GetExternalValueListKey();
    // The call returns an error or nothing, so both the result and the pointer are tested before
    // the other file's catalog is used.
    if (!reference.GetReferencedFileUser(referenced, true) && referenced) {
        const DBValueList other(referenced->GetValueListCatalog(), otherKey);
        // GetNode writes name and id, not the full definition. This keeps the output from
        // following references from file to file, even where two lists point at each other.
        XMLValueList(results, other).GetNode(node, true);
    } else if (const unistring name = mMember.GetExternalValueListName(); otherKey.IsRealSerialKey() || !name.empty()) {
        // Without the other file only what this file keeps of the list is known here: it leads to the list once the
        // file is back.
        TF_XML_Result* list = mResults.AppendChild(sValueListElem, {}, node, nullptr, true);
        // The id and the name are written independently. The condition above guarantees that the
        // element has at least one of them.
        if (otherKey.IsRealSerialKey()) {
            unistring id;
            GetKeyIdStr(otherKey, id);
            mResults.SetAttribute(sIdAttr, id, list);
        }
        if (!name.empty()) mResults.SetAttribute(sNameAttr, name, list);
    }
    return node;
}

TF_XML_Result* XMLValueList::GetFromCalcValueListNode(TF_XML_Result* parent) const {
    if (!mExists) return nullptr;
    Text calculation;
    // An error and an empty calculation are treated alike: no element.
    if (mMember.GetValuesCalculation(calculation) || calculation.size() == 0) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(kFromCalculationElem, {}, parent);
    // The calculation of a list that now has another type is still written, but marked as not in
    // use.
    if (!mMember.IsCalculationBased()) mResults.SetAttribute(kEnabledAttr, sOffVal, node);
    RefCountedObjPtr<TF_XML_Results> results(&mResults);
    XMLCalc(mMember.GetFileUser(), results).GetNode(calculation, node, false);
    return node;
}

namespace {

/// Fills one value list from its element. The list's options start from none.
class XMLValueListReader {
public:
    XMLValueListReader(RefCountedObjPtr<TF_XML_Results>& results, DBValueList& list, ItemImportEventLogger* log)
        : mResults(results), mList(list), mLog(log) {
        // The field and related parts change single bits on top of the current options, so a bit
        // left from earlier would survive an element that does not mention it.
        mList.SetOptions(0);
    }

    DBError Read(const TF_XML_Result* element) {
        // Has to run before the switch, which goes by the type stored in the list. If the word
        // matches no type, the list keeps the type it had and is read by that one.
        ReadTypeNode(element);
        switch (mList.GetType()) {
            case ValueListType::kCustom: ReadCustomValuesNode(element); break;
            case ValueListType::kField:
                ReadCustomValuesNode(element);
                // The primary field goes first because its attributes can set or clear the two
                // option bits, while the secondary field's can just set them. If the two
                // contradict each other, an on from the secondary field wins.
                ReadPrimaryFieldNode(element);
                ReadSecondaryFieldNode(element);
                ReadRelatedNode(element);
                break;
            case ValueListType::kExternal:
                ReadCustomValuesNode(element);
                ReadExternalValueListNode(element);
                break;
            case ValueListType::kCalculation:
                ReadCustomValuesNode(element);
                ReadFromCalcValueListNode(element);
                break;
            default: SetError(Error::kUnknown);
        }
        return mError;
    }

private:
    // Gives an empty string for a null node, so callers can pass the result of a child search
    // without testing it.
    unistring Attribute(const TF_XML_Result* node, XMLWord name) const {
        unistring value;
        if (node) XMLGetNodeAttribute(mResults, node, name, value, false);
        return value;
    }

    bool ReadTypeNode(const TF_XML_Result* element) {
        const unistring word = Attribute(FindChildNamed(element, sValueListSourceElem), sValueAttr);
        for (size_t type = 0; type < std::size(kTypeWords); ++type) {
            if (word == kTypeWords[type]) {
                // The reverse of GetTypeVal: the position of the matching word becomes the type.
                // Changing the order of the words without the enum would turn one type into
                // another.
                mList.SetType(static_cast<ValueListType>(type));
                return true;
            }
        }
        return false;
    }

    bool ReadCustomValuesNode(const TF_XML_Result* element) {
        const TF_XML_Result* text = FindChildNamed(FindChildNamed(element, sCustomValuesElem), sTextElem);
        // Without a text element the list's custom values stay as they are.
        if (!text) return false;
        Text values;
        SetError(values.Set(text->value));
        static_cast<void>(mList.SetCustomListData(values));
        return true;
    }

    bool ReadPrimaryFieldNode(const TF_XML_Result* element) {
        return ReadFieldNode(FindChildNamed(element, sPrimaryFieldElem), true);
    }

    bool ReadSecondaryFieldNode(const TF_XML_Result* element) {
        return ReadFieldNode(FindChildNamed(element, sSecondaryFieldElem), false);
    }

    bool ReadFieldNode(const TF_XML_Result* fields, bool primary) {
        if (!fields) return false;
        uint16_t options = mList.GetOptions();
        if (!primary) {
            // Anything but the true word, including an absent attribute, leaves the bit as the
            // primary field set it.
            if (Attribute(fields, sSortAttr) == kTFXML_True) options |= DBValueList::kSortBySecondField;
            if (Attribute(fields, sShowAttr) == kTFXML_True) options |= DBValueList::kShowSecondField;
        } else {
            // The first field's words are those of the second one turned over, which say it again where both stand
            // and alone where the list has no second field.
            for (const auto& [attribute, bit] :
                 {std::pair<XMLWord, uint16_t>{sSortAttr, DBValueList::kSortBySecondField},
                  std::pair<XMLWord, uint16_t>{sShowAttr, DBValueList::kShowSecondField}}) {
                const unistring word = Attribute(fields, attribute);
                // An absent attribute says nothing, so the bit keeps its value.
                if (word.empty()) continue;
                // On the primary field, a sort that is not true sets kSortBySecondField, and a
                // show that is true clears kShowSecondField.
                options = static_cast<uint16_t>(word == kTFXML_True ? options & ~bit : options | bit);
            }
        }
        mList.SetOptions(options);
        if (const unistring language = Attribute(fields, sResortLanguageAttr); !language.empty()) {
            DBSortSpec sort = mList.GetSortSpec();
            // The entry has to exist before its order and language are set. Cutting back to one
            // entry then drops further sort entries that the list may have held.
            if (sort.empty()) sort.AddEntry({});
            sort.GetEntries().resize(1);
            sort[0].order = DBSortSpec::Entry::SortOrder::kAscending;
            sort[0].language = Locale::GetTypeFromNonLocalizedName(language);
            mList.SetSortSpec(sort);
        }
        const TF_XML_Result* field = FindChildNamed(fields, sFieldElem);
        // Options and sort language are already stored at this point, so an element without a
        // field still changes those, while the list's field stays as it was.
        if (!field) return false;
        const DBFileUser& file = mList.GetFileUser();
        HBAbstractKey occurrence = KUnknown;
        HBAbstractKey fieldKey = KUnknown;
        // The occurrence comes first because the field name is looked up in that occurrence's
        // catalog. Without an occurrence name the field name is not looked up at all, and both
        // keys stay KUnknown.
        if (const unistring table = Attribute(field, sTableAliasAttr); !table.empty()) {
            const M_DBNameList* occurrences = file.GetTableAliasCatalog().GetNameList();
            if (!occurrences || !occurrences->GetKeyByName(table, occurrence)) {
                // Set again so that a failed lookup leaves no other key behind; the field key
                // below is treated the same way.
                occurrence = KUnknown;
                LogError(sFieldElem, Error::kTableMissing, table);
            }
            if (const unistring name = Attribute(field, sNameAttr); !name.empty()) {
                const M_DBNameList* names = file.GetFieldCatalog(occurrence).GetNameList();
                if (!names || !names->GetKeyByName(name, fieldKey)) {
                    fieldKey = KUnknown;
                    LogError(sFieldElem, Error::kFieldMissing, name);
                }
            }
        }
        // Stored even when a lookup failed. If the occurrence is found but the field is not, the
        // list gets that occurrence with KUnknown as its field, and the error tells the caller.
        const DBFieldSpec spec(occurrence, fieldKey);
        primary ? mList.SetPrimaryFieldSpec(spec) : mList.SetSecondaryFieldSpec(spec);
        return true;
    }

    bool ReadRelatedNode(const TF_XML_Result* element) {
        const TF_XML_Result* related = FindChildNamed(element, sShowRelatedElem);
        // An element that says anything but true counts as read, and leaves the option off as the
        // constructor set it.
        if (!related || Attribute(related, sValueAttr) != kTFXML_True) return related != nullptr;
        mList.SetOptions(mList.GetOptions() | DBValueList::kRelatedOnly);
        const unistring name = Attribute(FindChildNamed(related, sTableAliasElem), sNameAttr);
        const M_DBNameList* occurrences = mList.GetFileUser().GetTableAliasCatalog().GetNameList();
        HBAbstractKey start;
        // The option is on by now. A name that is not found leaves the starting occurrence
        // untouched.
        if (occurrences && !name.empty() && occurrences->GetKeyByName(name, start)) mList.SetStartTable(start);
        return true;
    }

    /// The list of that name in the file that the reference opens; KUnknown when it does not open. A list named by
    /// its id alone, as one copied while that file was out of reach, is that id where the file has it, and keeps it
    /// while the file does not open.
    /// `away` tells whether the other file is out of reach, where the list keeps the id that the element gives.
    HBAbstractKey FindExternalList(const DBFileReference& reference, const unistring& listName,
                                   const HBAbstractKey& listId, bool& away) const {
        // An id is used for the lookup just when there is no name. If an element gives a name and
        // the id 12, and the open file has a list of that name with the id 7, the result is 7.
        const bool byIdAlone = listName.empty() && listId.IsRealSerialKey();
        std::shared_ptr<DBFileUser> referenced;
        away = reference.GetReferencedFileUser(referenced, true) || !referenced;
        // No catalog can be asked, so the element's id is handed back unchecked; it is KUnknown
        // when the element gave none.
        if (away) return listId;
        // A reference can lead back to the file that is being read into. The lookup then uses the
        // catalog that mList itself belongs to.
        const bool ownFile = referenced.get() == &mList.GetFileUser();
        DBValueListCatalog& lists = ownFile ? mList.GetCatalog() : referenced->GetValueListCatalog();
        if (byIdAlone) return lists.MemberExists(listId) ? listId : KUnknown;
        HBAbstractKey key;
        if (const M_DBNameList* names = lists.GetNameList()) names->GetKeyByName(listName, key);
        return key;
    }

    bool ReadExternalValueListNode(const TF_XML_Result* element) {
        const TF_XML_Result* external = FindChildNamed(element, sExternalElem);
        if (!external) return false;
        // A list copied from a file comes with the data source element of a tree of other output flags.
        const TF_XML_Result* source = FindChildNamed(external, sFileRefElem);
        if (!source) source = FindChildNamed(external, sDataSourceReference);
        const unistring referenceName = Attribute(source, sNameAttr);
        const TF_XML_Result* listNode = FindChildNamed(external, sValueListElem);
        const unistring listName = Attribute(listNode, sNameAttr);
        const int64_t listId = Attribute(listNode, sIdAttr).StringToNum();
        // Just a positive number becomes a key: 12 gives the serial key 12, while 0 or a negative
        // number gives KUnknown.
        const HBAbstractKey listKey = listId > 0 ? HBAbstractKey::FromSerial(static_cast<uint64_t>(listId)) : KUnknown;
        DBFileRefCatalog& references = mList.GetFileUser().GetFileRefCatalog();
        HBAbstractKey referenceKey;
        const M_DBNameList* names = references.GetNameList();
        // A reference of the same name in this file is reused. One is created further down just
        // when the name is empty or not found.
        if (names && !referenceName.empty() && names->GetKeyByName(referenceName, referenceKey)) {
            // The paths that the copy gives beside the name say again where the file's own reference leads.
            static_cast<void>(FindChildNamed(source, sUniversalPathList));
            StoreExternal(DBFileReference(references, referenceKey), referenceName, listName, listKey);
            return true;
        }
        // This error stays recorded even if a reference is then created from the paths, so the
        // caller still learns that the file did not have it.
        LogError(sFileRefElem, Error::kFileReferenceMissing, referenceName);
        const TF_XML_Result* paths = FindChildNamed(source, sUniversalPathList);
        // Without paths there is nothing to build a reference from, and the list's external
        // settings stay unchanged.
        if (!paths || paths->value.empty()) return true;
        DBFileReference created(references, KUnknown);
        if (created.Create()) return true;
        static_cast<void>(created.SetName(referenceName));
        static_cast<void>(created.SetUniversalPathListFromString(paths->value, u'\r'));
        // The new reference is committed here, separately from the value list. If that fails the
        // creation is aborted, and the list is not pointed at it.
        if (created.Commit()) {
            created.Abort();
            return true;
        }
        if (mLog) mLog->LogMessage(StringId::kImportFileReferenceCreated.id, created.GetName());
        // Uses the name as the new reference now reports it, which is also the name that was
        // logged.
        StoreExternal(created, created.GetName(), listName, listKey);
        return true;
    }

    // Points the list at a reference and at the other file's list, for a reference that was found
    // as well as for one just created.
    void StoreExternal(const DBFileReference& reference, const unistring& referenceName, const unistring& listName,
                       const HBAbstractKey& listId) {
        bool away = false;
        const HBAbstractKey list = FindExternalList(reference, listName, listId, away);
        // What the element says of the list of a file out of reach is kept, to lead there once the file is back.
        mList.SetExternal(reference.GetKey(), list, away ? listName : unistring());
        // An unknown key is an error when the other file is open and lacks the list, or when the
        // file is away and the element gives neither id nor name. With the file away and a name
        // given, the stored name is enough to go on and nothing is logged.
        if (list == KUnknown && (!away || listName.empty()))
            LogError(referenceName, Error::kValueListMissing, listName);
    }

    bool ReadFromCalcValueListNode(const TF_XML_Result* element) {
        const TF_XML_Result* calculation = FindChildNamed(element, kFromCalculationElem);
        // A calculation written along with a list of another type is passed over.
        if (!calculation || !mList.IsCalculationBased()) return false;
        const TF_XML_Result* text = FindChildNamed(calculation, sCalculationElem);
        unistring formula = text ? text->value : unistring();
        unistring asWritten;
        // The formula's names are resolved against this file's table occurrences. On an error the
        // log gets the text in asWritten, and what formula then holds is still stored below.
        if (const Error error = XMLReadDocumentCalc(formula, mList.GetFileUser().GetTableAliasCatalog(), KUnknown,
                                                    nullptr, false, asWritten)) {
            LogError(DBError(error), asWritten, true);
        }
        // The setter returns an error, so its result is turned over to mean success.
        return !mList.SetValuesCalculation(Text(formula));
    }

    /// `formula` for an entry that names a formula as written rather than the name of what is missing.
    void LogError(const DBError& error, const unistring& name, bool formula) {
        // The log is optional. The error is recorded with or without it, here and in the other two
        // overloads.
        if (mLog) mLog->LogError(error, name, formula);
        SetError(error);
    }
    void LogError(XMLWord what, const DBError& error, const unistring& name) {
        if (mLog) mLog->LogError(unistring(what), error, name);
        SetError(error);
    }
    void LogError(const unistring& what, const DBError& error, const unistring& name) {
        if (mLog) mLog->LogError(what, error, name);
        SetError(error);
    }
    void SetError(const DBError& error) {
        // A success does not clear an earlier error, and a later error replaces it. A missing
        // occurrence followed by a missing field makes Read return kFieldMissing.
        if (error) mError = error;
    }

    // This and the list are references to the caller's objects, so a reader must not outlive the
    // call that made it.
    RefCountedObjPtr<TF_XML_Results>& mResults;
    DBValueList& mList;
    ItemImportEventLogger* mLog;
    DBError mError;
};

}  // namespace

// Setting up the reader already clears the list's options, before the element is looked at. The
// list itself is not committed here; that is left to the caller, who also has the returned error
// to decide by.
DBError ReadXMLValueList(RefCountedObjPtr<TF_XML_Results>& results, DBValueList& valueList,
                         const TF_XML_Result* element, ItemImportEventLogger* log) {
    return XMLValueListReader(results, valueList, log).Read(element);
}

}  // namespace Zelto
