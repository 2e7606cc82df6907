// Functions that ask the file user, and through it the application.

#include <algorithm>
#include <limits>

#include "basekit/text/Unicode.h"
#include "datacore/calc/functions/Builtins.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/cursor/DBCursor.h"
#include "datacore/records/sets/DBRelatedSet.h"

namespace Zelto::Builtins {

namespace {

/// By the number of the attribute.
constexpr std::u16string_view kAttributeNames[] = {
    u"type",     u"hasFocus",   u"containsFocus", u"bounds",     u"left",     u"right",  u"top",     u"bottom",
    u"width",    u"height",     u"rotation",      u"startPoint", u"endPoint", u"source", u"content", u"parent",
    u"children", u"isFrontTab", u"isFrontPanel",  u"isHidden",   u"",         u"uuid",
};

/// -1 for a name that is none.
DBFileUser::LayoutAttribute AttributeNamed(std::u16string_view name) {
    // The position in the table is the attribute's number, so `LEFT` gives 4 in any mix of cases.
    // Inserting or moving a name would renumber those after it. Blank entries are passed over, so
    // an empty name gives -1.
    const auto found = std::ranges::find_if(
        kAttributeNames, [name](auto known) { return !known.empty() && Unicode::CaseInsensitiveEqual(known, name); });
    return found == std::end(kAttributeNames) ? -1 : static_cast<DBFileUser::LayoutAttribute>(found - kAttributeNames);
}

/// The hooks are given an empty result, and one that has nothing to tell makes it invalid.
template <class Hook>
Error Ask(Call call, Hook hook) {
    // An error from the hook ends here as an invalid result and does not stop the formula. That
    // includes the error of a `ReturnText` called inside the hook.
    call.result.Clear(DBDataType::kText);
    if (hook(call.solver.GetFileUser())) call.result.SetInvalid();
    return {};
}

}  // namespace

Error Get(Call call) {
    const DBExpressionEnv& env = call.solver.GetEnv();
    // The operand is never evaluated: its opcode is itself the number of the parameter, which is
    // why the table lists `Get` as lazy.
    const auto id = static_cast<DBGetId>(call.operands[0]->GetOpcode());
    // In a portal's row, what is asked of the record is asked of the row.
    const DBCalcRecord* record = env.portalRow ? env.portalRow : env.record;
    call.result.Clear();
    // Unlike in `Ask`, an error is passed on and ends the evaluation. Without a record the cursor
    // is null.
    return env.file->GetValue(id, record ? record->AsCursor() : nullptr, env.repetition, call.result);
}

Error DisplayLanguage(Call call) {
    Locale locale;
    if (!call.solver.GetFileUser().GetSystemLocale(locale)) locale = call.solver.GetLocale();
    return call.ReturnText(Locale::GetNonLocalizedName(locale.GetType()));
}

Error ObjectAttribute(Call call) {
    // Limited before it is narrowed: 40000 becomes 32767, where a bare cast would give -25536.
    // Negative numbers and a missing argument become 0.
    const auto repetition = std::clamp<int64_t>(call.Integer(2), 0, std::numeric_limits<int16_t>::max());
    return Ask(call, [&](const DBFileUser& file) {
        // The hook takes the fourth argument ahead of the third, which is the repetition.
        return file.GetLayoutObjectAttribute(call.solver.GetEnv().GetCursor(), call.View(0),
                                             AttributeNamed(call.View(1)), call.Integer(3),
                                             static_cast<int16_t>(repetition), call.result);
    });
}

Error ObjectOwnerInfo(Call call) {
    return Ask(call, [&](const DBFileUser& file) { return file.GetLayoutObjectOwnerInfo(call.View(0), call.result); });
}

Error ObjectUUID(Call call) {
    const DBExpressionEnv& env = call.solver.GetEnv();
    // A missing argument means the object or layout that the formula belongs to. The formula names
    // the object first, while the hook wants the layout first.
    const auto keyOr = [&call](size_t index, const HBAbstractKey& own) {
        return index < call.Count() ? HBAbstractKey::FromSerial(call.Integer(index)) : own;
    };
    unistring uuid;
    // A failed lookup gives empty text, not an invalid result.
    if (env.file->GetLayoutObjectUUID(keyOr(1, env.layoutKey), keyOr(0, env.objectKey), uuid)) uuid.clear();
    return call.ReturnText(uuid);
}

Error AddonInfo(Call call) {
    return Ask(call, [&](const DBFileUser& file) { return file.GetAddonInfo(call.View(0), call.result); });
}

Error PortalRecordIDs(Call call) {
    return Ask(call, [&](const DBFileUser& file) {
        const DBCursor* cursor = call.solver.GetEnv().GetCursor();
        std::shared_ptr<DBRelatedSet> related;
        bool usesFoundSet = false;
        if (Error error = file.GetLayoutPortalRelatedSet(cursor, call.View(0), related, usesFoundSet)) return error;
        // The found set comes from the cursor; without a cursor, whatever related set the hook
        // supplied is used.
        const DBRowSet* rows = usesFoundSet && cursor ? cursor->GetRowSet().get() : related.get();
        // With no rows to list, the empty text set by `Ask` remains the result.
        if (!rows) return Error();

        unistring list;
        for (const DBRecordId id : rows->GetOrderedIds()) {
            // The separator goes before every ID but the first, so 7 and 12 give two lines with no
            // return at the end.
            if (!list.empty()) list += Unicode::kReturn;
            list.AppendNumber(id);
        }
        return call.ReturnText(list);
    });
}

Error LayoutDescription(Call call) {
    return Ask(call, [&](const DBFileUser& file) {
        unistring description;
        // `View(0)` may be read only if there is an argument, since `values` is empty otherwise.
        const Error error = file.GenerateCurrentLayoutInfo(description, call.Count() ? call.View(0) : u"");
        return error ? error : call.ReturnText(description);
    });
}

Error SetModelTokensUsed(Call call) {
    // A failed argument never gets this far: the row is `kValues`, so `DBCalcOperation::Evaluate`
    // returns an invalid result first.
    call.solver.GetFileUser().SetLLMTokensUsed(call.View(0));
    return call.ReturnText({});
}

Error RunDataRequest(Call call) {
    return Ask(call, [&](const DBFileUser& file) {
        // The request is handed over as the value itself, not as its text.
        return file.GetSharedPtr()->ExecuteLocalDAPI(call.Value(0), call.result);
    });
}

}  // namespace Zelto::Builtins
