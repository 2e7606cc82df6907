#include "engine/session/formulas/DesignFunctions.h"

#include "datacore/calc/DBCalcRecord.h"
#include "datacore/calc/DBCalcScan.h"
#include "datacore/calc/DBCalcSolver.h"
#include "datacore/calc/DBData.h"
#include "datacore/calc/DBExpressionEnv.h"
#include "datacore/plugin/DBPlugIn.h"
#include "datacore/resource/DBResource.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBRelation.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/schema/valuelists/DBValueListIterPtr.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/attributes/TLayoutObjectAttrs.h"
#include "engine/layout/index/LayoutReferenceList.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

#include <mutex>

namespace Zelto {
namespace {

using Lines = std::vector<unistring>;
using Ordering = DBCatalog::OrderingID;

constexpr std::u16string_view kColons = u"::";

/// One call. `file` is the one that the first argument names, or without arguments the formula's own.
struct Call {
    const DBExpressionEnv& env;
    const DBDataVect& arguments;
    TFSession& session;
    TFFileUser& file;

    unistring Argument(size_t index) const { return index < arguments.size() ? arguments[index].GetAsView() : u""; }
    HBAbstractKey GetOwnOccurrence() const {
        return env.tableKey == KUnknown && env.record ? env.record->GetCalcTableKey() : env.tableKey;
    }
};

/// What a list tells of each member.
enum class Detail { kID, kName };

unistring Join(const Lines& lines) { return unistring::Join(lines, u"\r"); }

unistring GetID(const HBAbstractKey& key) { return unistring::NumToString(key.GetSerialKeyValue()); }

/// Null when the second argument names no layout. That of the context window is taken as it is shown.
std::shared_ptr<TFLayout> FindLayout(const Call& call) {
    HBAbstractKey key;
    if (!call.file.GetLayoutCatalog().GetKeyByName(call.Argument(1), key)) return nullptr;
    const TFWindowModel* window = call.file.GetContextWindow();
    if (window && &window->GetFileUser() == &call.file && window->GetLayout().GetKey() == key) {
        return window->GetSharedLayout();
    }
    return std::make_shared<TFLayout>(call.file.GetLayoutCatalog(), key);
}

// Lists

unistring ListMembers(DBCatalog& catalog, Ordering ordering, Detail detail) {
    DBMemberIterator members(catalog, ordering);
    members.AddFilter(std::make_shared<DBTypeFilter>(catalog));
    Lines lines;
    while (members.Next()) {
        lines.push_back(detail == Detail::kID ? GetID(members.GetCurrentKey()) : members.GetCurrentMember().GetName());
    }
    return Join(lines);
}

template <Detail detail>
unistring LayoutIDnNames(const Call& call) {
    return ListMembers(call.file.GetLayoutCatalog(), Ordering::kCustom, detail);
}

template <Detail detail>
unistring RelationIDnNames(const Call& call) {
    return ListMembers(call.file.GetTableAliasCatalog(), Ordering::kName, detail);
}

template <Detail detail>
unistring ScriptIDnNames(const Call& call) {
    return ListMembers(call.file.GetScriptCatalog(), Ordering::kCustom, detail);
}

template <Detail detail>
unistring ValueListIDnNames(const Call& call) {
    return ListMembers(call.file.GetValueListCatalog(), Ordering::kCustom, detail);
}

template <Detail detail>
unistring BaseIDnNames(const Call& call) {
    return ListMembers(call.file.GetTableCatalog(), Ordering::kName, detail);
}

unistring ListLayoutFields(const TFFileUser& file, const TFLayout& layout, Detail detail) {
    const HBAbstractKey own = layout.GetTableAliasKey();
    Lines lines;
    for (const LayoutObject* object : layout.GetObjectStore().GetRoot().GetPreorderList()) {
        const auto* field = object->As<FieldLayoutObject>();
        if (!field || field->GetField().GetAccessLevel() == DBAccessLevel::kNone) continue;
        const DBFieldSpec spec = field->GetFieldSpec().WithRepetition(1);
        if (detail == Detail::kName) {
            lines.push_back(spec.GetNameIn(file, own));
        } else if (spec.GetTableKey() == own) {
            lines.push_back(GetID(spec.GetFieldKey()));
        } else {
            lines.push_back(GetID(spec.GetTableKey()) + kColons + GetID(spec.GetFieldKey()));
        }
    }
    return Join(lines);
}

template <Detail detail>
unistring FieldIDnNames(const Call& call) {
    if (const std::shared_ptr<TFLayout> layout = FindLayout(call)) return ListLayoutFields(call.file, *layout, detail);
    HBAbstractKey table = KUnknown;
    if (const unistring name = call.Argument(1); !name.empty()) {
        table = call.file.GetTableAliasCatalog().GetKeyByName(name);
    } else if (const auto tables = call.file.GetTableCatalog().GetMemberKeys(); !tables.empty()) {
        table = tables.front();
    }
    return table == KUnknown ? unistring() : ListMembers(call.file.GetFieldCatalog(table), Ordering::kKey, detail);
}

unistring DatabaseNames(const Call& call) {
    Lines lines;
    for (const DBSession::FileUserPtr& file : call.session.GetOpenFileUsers()) {
        lines.push_back(file->GetPath().GetBasename());
    }
    return Join(lines);
}

unistring WindowNames(const Call& call) {
    Lines lines;
    const auto add = [&lines](TFWindowModel& window) { lines.push_back(window.GetWindowName()); };
    call.arguments.empty() ? call.session.ForEachWindowDo(add) : call.file.ForEachWindowDo(add);
    return Join(lines);
}

/// The items are joined as they are read, since a list may have millions. A list that cannot be read has none; a
/// stop, or a text longer than a formula may make, fails the call.
Error ValueListItems(const Call& call, unistring& joined) {
    const DBCursor* cursor = call.env.GetCursor();
    HBAbstractKey key;
    if (!cursor || !call.file.GetValueListCatalog().GetKeyByName(call.Argument(1), key)) return {};
    Error tooLong;
    bool isFirst = true;
    const auto join = [&](const DBValueListIterPtr::Item& item) -> Error {
        const std::u16string_view value = item.value.GetAsView();
        const size_t separator = isFirst ? 0 : 1;
        isFirst = false;
        if (joined.size() + separator + value.size() > DBCalcSolver::kMaxTextLength) {
            tooLong = Error::kOutOfMemory;
            return tooLong;
        }
        if (separator) joined += u'\r';
        joined += value;
        return {};
    };
    const Error error = DBValueListIterPtr::ForEachItem(DBValueList(call.file, key), cursor, call.GetOwnOccurrence(),
                                                        DBDataType::kText, call.file.GetLocale(), join);
    if (!error) return {};
    if (tooLong || error == Error::kUserCanceled) return error;
    joined.clear();
    return {};
}

unistring LayoutObjectNames(const Call& call) {
    DBData names;
    if (const auto layout = FindLayout(call)) TFFileUser::GetContainedObjectNames(*layout, nullptr, names, false);
    return names.GetAsView();
}

unistring BaseTableInfo(const Call& call) {
    DBTableCatalog& tables = call.file.GetTableCatalog();
    return DBCatalogMember(tables, tables.GetKeyByName(call.Argument(1))).GetMemberText(KDescription);
}

// Fields

template <unistring (*describe)(const DBField&, const Call&)>
unistring FieldInfo(const Call& call) {
    const DBField field(call.file, DBFieldSpec(call.file, call.Argument(1), call.GetOwnOccurrence()));
    return field.Exists() ? describe(field, call) : unistring();
}

std::u16string_view GetStorageWord(const DBFieldDefinition& field) {
    if (field.IsSummary()) return u"Summary";
    if (field.IsCalculated()) return field.Has(DBField::kUnstored) ? u"UnstoredCalc" : u"StoredCalc";
    if (!field.IsNormal()) return u"Unknown";
    if (field.IsContainer() && field.Has(DBField::kExternalStorage)) {
        return field.Has(DBField::kOpenStorage) ? u"External(Open)" : u"External(Secure)";
    }
    return field.IsGlobal() ? u"Global" : u"Standard";
}

unistring TypeOf(const DBField& field, const Call&) {
    constexpr std::u16string_view kDataTypes[] = {u"Unknown", u"Text",      u"Number",   u"Date",
                                                  u"Time",    u"Timestamp", u"Container"};
    const DBFieldDefinition definition = field.GetFieldDefinition();
    const auto type = static_cast<size_t>(definition.dataType);
    const unistring words[] = {GetStorageWord(definition), kDataTypes[type < std::size(kDataTypes) ? type : 0],
                               definition.indexChoice == DBField::IndexChoice::kNone ? u"Unindexed" : u"Indexed",
                               unistring::NumToString(definition.repetitions)};
    return unistring::Join(words, u" ");
}

unistring NextSerialOf(const DBField& field, const Call&) {
    return field.GetFieldDefinition().Has(DBField::kAnySerial) ? field.GetNextSerialValue() : unistring();
}

unistring CommentOf(const DBField& field, const Call&) { return field.GetMemberText(KDescription); }

unistring AnnotationOf(const DBField& field, const Call&) { return field.GetMemberText(KAIAnnotation); }

unistring DisplayNamesOf(const DBField& field, const Call& call) {
    return field.GetDisplayNameJson(call.env.GetRecord(call.GetOwnOccurrence()));
}

// Field objects

template <unistring (*describe)(const FieldLayoutObject&, const Call&)>
unistring FieldLayoutInfo(const Call& call) {
    const std::shared_ptr<TFLayout> layout = FindLayout(call);
    DBFieldSpec field;
    if (!layout || field.Set(call.file, call.Argument(2), layout->GetTableAliasKey())) return {};
    const FieldLayoutObject* object = LayoutReferenceList::FindField(*layout, field);
    return object ? describe(*object, call) : unistring();
}

unistring BoundsOf(const FieldLayoutObject& object, const Call&) {
    const CoordRect bounds = object.GetGlobalBounds();
    unistring text;
    for (const Coord edge : {bounds.left, bounds.top, bounds.Right(), bounds.Bottom()}) {
        text.AppendNumber(edge.AsShort()) += u' ';
    }
    return text.AppendNumber(object.GetRotation() / 10);
}

unistring RepetitionsOf(const FieldLayoutObject& object, const Call&) {
    return unistring::NumToString(object.GetRepetitionCount()) +
           (object.HasVerticalReps() ? u" vertical" : u" horizontal");
}

unistring StyleOf(const FieldLayoutObject& object, const Call& call) {
    const auto withList = [&](const unistring& word) {
        TLayoutObjectAttrs attrs;
        return object.GetExtendedAttrs(attrs) ? word + DBValueList(call.file, object.GetValueListKey()).GetName()
                                              : word;
    };
    switch (object.GetDisplayType()) {
        case FieldDisplayType::kEditBox:
            return object.HasFieldFlag(FieldLayoutObject::kFieldFlagScrollBar) ? u"Scrolling" : u"Standard";
        case FieldDisplayType::kDropDownList: return withList(u"Popuplist ");
        case FieldDisplayType::kPopUpMenu: return withList(u"Popupmenu ");
        case FieldDisplayType::kCheckboxSet: return withList(u"Checkbox ");
        case FieldDisplayType::kRadioButtonSet: return withList(u"RadioButton ");
        case FieldDisplayType::kSelectionList: return withList(u"Selectlist ");
        case FieldDisplayType::kDropDownCalendar: return u"Calendar ";
        case FieldDisplayType::kConcealedEditBox: return u"Concealed";
    }
    return u"Standard";
}

// Relationships

unistring DescribeRelation(const TFFileUser& file, const DBRelationStep& step) {
    constexpr std::u16string_view kOperators[] = {u"=", u"<>", u"<", u"<=", u">", u">=", u"x"};
    const DBRelation relation(file, step.relation);
    const DBRelation::Side far = step.fromLeft ? DBRelation::Side::kRight : DBRelation::Side::kLeft;
    const DBTableAlias other(file, step.to);
    const HBAbstractKey source = other.GetDefinition().dataSource;

    Lines options;
    if (relation.DeletesRecordsIn(far)) options.push_back(u"Delete");
    if (relation.CreatesRecordsIn(far)) options.push_back(u"Create");
    if (relation.GetSortRelated(far) && !relation.GetSortSpec(far).empty()) options.push_back(u"Sorted");

    Lines lines{u"Source:" + (source == KLocalToFile ? file.GetPath().GetBasename()
                                                     : file.GetFileRefCatalog().GetMemberName(source)),
                u"Table:" + other.GetName(), u"Options:" + unistring::Join(options, u" ")};
    for (const DBJoinPred& predicate : relation.GetJoinPredicates(far)) {
        const auto type = static_cast<size_t>(predicate.type);
        lines.push_back(other.GetName() + kColons + DBField(file, step.to, predicate.leftField).GetName() + u' ' +
                        (type < std::size(kOperators) ? kOperators[type] : u"") + u' ' +
                        DBFieldSpec(step.from, predicate.rightField).GetName(file));
    }
    return Join(lines);
}

unistring RelationInfo(const Call& call) {
    const DBTableAliasCatalog& occurrences = call.file.GetTableAliasCatalog();
    Lines blocks;
    for (const DBRelationStep& step : occurrences.GetRelations(occurrences.GetKeyByName(call.Argument(1)))) {
        blocks.push_back(DescribeRelation(call.file, step));
    }
    return unistring::Join(blocks, u"\r\r");
}

// Registering

struct DesignFunction {
    /// Stored in formulas.
    int16_t id;
    std::u16string_view englishName;
    int16_t minArguments;
    int16_t maxArguments;
    Error (*function)(const Call&, unistring& result);
};

/// For a function that cannot fail.
template <unistring (*describe)(const Call&)>
Error Always(const Call& call, unistring& result) {
    result = describe(call);
    return {};
}

constexpr DesignFunction gDesignFunctions[] = {
    {1, u"DatabaseNames", 0, 0, Always<DatabaseNames>},
    {2, u"FieldBounds", 3, 3, Always<FieldLayoutInfo<BoundsOf>>},
    {3, u"FieldIDs", 2, 2, Always<FieldIDnNames<Detail::kID>>},
    {4, u"FieldNames", 2, 2, Always<FieldIDnNames<Detail::kName>>},
    {5, u"FieldRepetitions", 3, 3, Always<FieldLayoutInfo<RepetitionsOf>>},
    {6, u"FieldStyle", 3, 3, Always<FieldLayoutInfo<StyleOf>>},
    {7, u"FieldType", 2, 2, Always<FieldInfo<TypeOf>>},
    {8, u"GetNextSerialValue", 2, 2, Always<FieldInfo<NextSerialOf>>},
    {9, u"LayoutIDs", 1, 1, Always<LayoutIDnNames<Detail::kID>>},
    {10, u"LayoutNames", 1, 1, Always<LayoutIDnNames<Detail::kName>>},
    {11, u"TableIDs", 1, 1, Always<RelationIDnNames<Detail::kID>>},
    {12, u"TableNames", 1, 1, Always<RelationIDnNames<Detail::kName>>},
    {13, u"RelationInfo", 2, 2, Always<RelationInfo>},
    {14, u"ScriptIDs", 1, 1, Always<ScriptIDnNames<Detail::kID>>},
    {15, u"ScriptNames", 1, 1, Always<ScriptIDnNames<Detail::kName>>},
    {16, u"ValueListIDs", 1, 1, Always<ValueListIDnNames<Detail::kID>>},
    {17, u"ValueListNames", 1, 1, Always<ValueListIDnNames<Detail::kName>>},
    {18, u"ValueListItems", 2, 2, ValueListItems},
    {19, u"WindowNames", 0, 1, Always<WindowNames>},
    {20, u"FieldComment", 2, 2, Always<FieldInfo<CommentOf>>},
    {21, u"LayoutObjectNames", 2, 2, Always<LayoutObjectNames>},
    {22, u"BaseTableIDs", 1, 1, Always<BaseIDnNames<Detail::kID>>},
    {23, u"BaseTableNames", 1, 1, Always<BaseIDnNames<Detail::kName>>},
    {24, u"BaseTableComment", 2, 2, Always<BaseTableInfo>},
    {25, u"FieldAnnotation", 2, 2, Always<FieldInfo<AnnotationOf>>},
    {26, u"FieldDisplayNames", 2, 2, Always<FieldInfo<DisplayNamesOf>>},
};

std::mutex sDesignFunctionLock;
uint32_t gInstalledDesignFunctionCount = 0;

Error Evaluate(int16_t id, const DBExpressionEnv& env, const DBDataVect& arguments, DBData& result) {
    auto* session = env.file ? dynamic_cast<TFSession*>(env.file->GetSession()) : nullptr;
    if (!session) return {};
    const DBSession::FileUserPtr named = arguments.empty() || arguments[0].IsEmpty()
                                             ? env.file->GetSharedPtr()
                                             : session->FindFileUser(arguments[0].GetAsUnistring(), env.file);
    auto* file = dynamic_cast<TFFileUser*>(named.get());
    if (!file) return {};
    unistring text;
    if (Error error = gDesignFunctions[id - 1].function({env, arguments, *session, *file}, text)) return error;
    // A long text is handed over rather than copied.
    if (result.IsEmpty()) return result.AdoptText(std::move(text), result.GetLocale());
    result.AppendText(text);
    return {};
}

void Register(const DesignFunction& entry) {
    const unistring& localized = DBResource::GetResourceString(StringTable::kDesignFunctions, entry.id, 1);
    const unistring& prototype = DBResource::GetResourceString(StringTable::kDesignFunctions, entry.id, 2);
    const auto add = [&](const unistring& name, bool isLocalized) {
        DBCalcScan::RegisterExternalFunction(DBPlugIn::gBuiltinTFPlugID, entry.id, name, prototype, {},
                                             entry.minArguments, entry.maxArguments, DBCalcScan::kDisplayEverywhere,
                                             Evaluate, isLocalized);
    };
    add(localized, true);
    if (localized != entry.englishName) add(entry.englishName, false);
}

}  // namespace

void InstallDesignFunction() {
    const std::scoped_lock guard(sDesignFunctionLock);
    if (gInstalledDesignFunctionCount++ != 0) return;
    for (const DesignFunction& entry : gDesignFunctions) Register(entry);
}

void UninstallDesignFunction() {
    const std::scoped_lock guard(sDesignFunctionLock);
    if (gInstalledDesignFunctionCount == 0 || --gInstalledDesignFunctionCount != 0) return;
    for (const DesignFunction& entry : gDesignFunctions) {
        DBCalcScan::UnRegisterExternalFunction(DBPlugIn::gBuiltinTFPlugID, entry.id);
    }
}

unistring GetDesignFunctionName(uint32_t index) {
    return index < std::size(gDesignFunctions) ? gDesignFunctions[index].englishName : u"";
}

}  // namespace Zelto
