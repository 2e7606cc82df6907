/*
 * Reads, lists, changes and builds JSON texts for calculations. The readers take a tree from
 * JsonDocument::Read, follow a path to one element and turn it into a value. The functions that
 * change a text hold a JsonDocument of their own meanwhile, and Finish then writes the text and
 * keeps it for the thread's next call. Paths and values pass through shared helpers, where an
 * empty optional means that the input does not fit. A misfit ends in an invalid result, while a
 * failed evaluation or a wrong number of operands is returned as an Error.
 */
#include <json/value.h>

#include <charconv>
#include <optional>
#include <variant>

#include "basekit/text/TextIterator.h"
#include "basekit/text/Unicode.h"
#include "datacore/calc/DBJson.h"
#include "datacore/calc/functions/Builtins.h"
#include "datacore/calc/functions/JsonDocument.h"

namespace Zelto::Builtins {

namespace {

using View = std::u16string_view;
using Step = JsonStep;
using Path = JsonPath;

// Counted in steps, not characters. Reach makes an array or object for each step that is missing,
// so this also bounds how deep one change can nest a document.
constexpr size_t kMaxPathLength = 256;

// Numbers go into a document and come out of it under this one locale, whatever the solver's
// locale is.
const Locale& JsonLocale() {
    static const Locale locale(Locale::Type::kCanonical);
    return locale;
}

/// Takes "[3]", "[+]" or "['name']" off the front.
std::optional<Step> TakeBracketedStep(std::string_view& text) {
    const bool quoted = text.starts_with("['");
    const size_t start = quoted ? 2 : 1;
    // The first closing mark ends the step, and there is no escape: ['a.b'] is one name with a dot
    // in it, but no name can hold a quote followed by a bracket.
    const size_t end = text.find(quoted ? "']" : "]", start);
    if (end == text.npos) return {};
    const std::string_view inner = text.substr(start, end - start);
    // The closing mark is as long as the opening one, so this steps past both: for "[12]", start
    // is 1 and end is 3, and 4 characters go. `inner` still stands, as it views the caller's
    // storage.
    text.remove_prefix(end + start);
    if (quoted) return std::string(inner);
    if (inner == "+") return kJsonAppend;
    uint32_t index = 0;
    const auto [rest, failure] = std::from_chars(inner.data(), inner.data() + inner.size(), index);
    // The digits must fill the brackets: "[]", "[-1]" and "[1x]" are refused, as is a number too
    // large for uint32_t. The largest uint32_t is refused too, because it would read as
    // kJsonAppend.
    if (failure != std::errc() || rest != inner.data() + inner.size() || index == kJsonAppend) return {};
    return index;
}

/// Reads a path such as "orders[2].total"; a number is an index, and the empty path is the root.
std::optional<Path> ParsePath(const DBData& value) {
    const bool isIndex = value.GetDataType() == DBDataType::kNumber && !value.IsEmpty();
    // The number 3 becomes "[3]" and then meets the same rules as a written index, so -1 or 1.5 is
    // no path. The steps are cut from views of this text, which has to outlive the loop.
    const std::string storage = isIndex ? '[' + value.GetAsUTF8() + ']' : value.GetAsUTF8();
    Path path;
    for (std::string_view text = storage; !text.empty();) {
        if (text.starts_with('.')) {
            // A dot makes no step of its own: "a.b", ".a.b" and "a..b" all give the same two
            // names.
            text.remove_prefix(1);
        } else if (!text.starts_with('[')) {
            const std::string_view name = text.substr(0, text.find_first_of(".["));
            path.emplace_back(std::string(name));
            text.remove_prefix(name.size());
        } else if (const auto step = TakeBracketedStep(text)) {
            path.push_back(*step);
        } else {
            return {};
        }
        if (path.size() > kMaxPathLength) return {};
    }
    return path;
}

/// Nothing when the value cannot be of that type.
std::optional<Json::Value> ToJson(const DBData& value, int64_t type) {
    if (value.IsFailure()) return {};
    Json::Value parsed;
    switch (type) {
        case kJsonString: return value.GetAsUTF8();
        case kJsonBoolean: return value.GetAsBoolean();
        case kJsonNull: return parsed;
        case kJsonNumber: {
            const FixPt number = DBCalcCall::ToNumber(value);
            if (!number.IsValid()) return {};
            return DBJson::MakeNumber(number.AsUnistring(JsonLocale()).ToUTF8());
        }
        case kJsonRaw:
            // A number takes the way of kJsonNumber, so that its text is made under the canonical
            // locale.
            if (value.GetDataType() == DBDataType::kNumber && !value.IsEmpty()) return ToJson(value, kJsonNumber);
            // Text that does not parse is no misfit here; it goes in as a string.
            return DBJson::ParseExact(value.GetAsUTF8(), parsed) ? parsed : value.GetAsUTF8();
        case kJsonObject:
        case kJsonArray: {
            const Json::ValueType wanted = type == kJsonObject ? Json::objectValue : Json::arrayValue;
            // An empty value stands for an empty object or array. Any other must parse to the very
            // type asked for, so "[1]" is no object.
            if (value.IsEmpty()) return Json::Value(wanted);
            if (DBJson::ParseExact(value.GetAsUTF8(), parsed) && parsed.type() == wanted) return parsed;
            return {};
        }
        default: return {};
    }
}

/// Without a type, numbers are numbers and everything else is a string.
int64_t TypeFor(const DBData& value, const DBData& type) {
    // The type is passed on unchecked; ToJson gives nothing for one that it has no case for.
    if (!type.IsEmpty()) return type.GetAsNumber().AsLongLong();
    return value.GetDataType() == DBDataType::kNumber ? kJsonNumber : kJsonString;
}

// An array or object comes back as its JSON text. Null reaches the last branch, where JsonCpp
// gives an empty string for it.
void FromJson(const Json::Value& node, const Locale& locale, DBData& value) {
    if (const auto number = DBJson::GetNumberText(node)) {
        value.SetAsNumber(FixPt(unistring(*number), JsonLocale()));
    } else if (node.isBool()) {
        value.SetAsBoolean(node.asBool());
    } else if (node.isArray() || node.isObject()) {
        std::string text;
        DBJson::Write(node, text);
        value.SetAsUTF8(text, locale);
    } else {
        value.SetAsUTF8(node.asString(), locale);
    }
}

Error ReturnDocument(Call call, JsonDocument& document) {
    return document.IsValid() ? call.ReturnText(document.Finish()) : call.ReturnInvalid();
}

/// Calls `use` with the element that the first two arguments name, when there is one.
template <class Use>
Error WithElement(Call call, Use use) {
    // This points into the document that the thread keeps, so `use` has to be done with it before
    // another JSON text is read.
    const Json::Value* document = JsonDocument::Read(call.View(0));
    const auto path = call.Count() > 1 ? ParsePath(call.Value(1)) : Path();
    if (!document || !path) return call.ReturnInvalid();
    // A path that leads nowhere is no failure: the result stays the empty text set here.
    call.result.Clear(DBDataType::kText);
    const Json::Value* element = FindJson(*document, *path);
    return element ? use(*element) : Error();
}

/// Returns one line for each member of the element.
template <class Describe>
Error ListMembers(Call call, Describe describe) {
    return WithElement(call, [&](const Json::Value& element) {
        unistring list;
        // JsonCpp keeps an object's members sorted by name, so the lines need not follow the order
        // of the text. A plain value has no members and gives an empty list.
        for (auto member = element.begin(); member != element.end(); ++member) {
            if (member != element.begin()) list += Unicode::kReturn;
            list += describe(member);
        }
        return call.ReturnText(list);
    });
}

/// Applies one path, value and optional type. The document is no longer valid when they do not fit it or one of
/// them is `?`.
Error SetElement(Call call, std::span<const DBCalcPtr> operands, JsonDocument& document) {
    DBData values[3];
    if (operands.size() < 2) return Error::kCalcTooFewParameters;
    if (operands.size() > std::size(values)) return Error::kCalcTooManyParameters;
    for (size_t i = 0; i < operands.size(); ++i) {
        // An evaluation error goes to the caller, while a value that failed only spoils the
        // document; either way the operands after it are not evaluated.
        if (Error error = call.solver.Evaluate(*operands[i], values[i])) return error;
        if (values[i].IsFailure()) {
            document.Invalidate();
            return {};
        }
    }
    const auto& [pathText, value, type] = values;
    const auto path = ParsePath(pathText);
    auto element = ToJson(value, TypeFor(value, type));
    if (path && element) {
        document.Set(*path, std::move(*element));
    } else {
        document.Invalidate();
    }
    return {};
}

}  // namespace

Error JSONGetElement(Call call) {
    return WithElement(call, [&call](const Json::Value& element) {
        FromJson(element, call.solver.GetLocale(), call.result);
        return Error();
    });
}

Error JSONListKeys(Call call) {
    // An array's keys are its indexes as text, "0", "1" and so on.
    return ListMembers(call, [](const auto& member) { return unistring(member.key().asString()); });
}

Error JSONListValues(Call call) {
    DBData value;
    value.SetLocale(call.solver.GetLocale());
    return ListMembers(call, [&value](const auto& member) {
        FromJson(*member, value.GetLocale(), value);
        // The view lies in `value`, which the next member overwrites; ListMembers copies it into
        // the list before that.
        return value.GetAsView();
    });
}

Error JSONSetElement(Call call) {
    if (Error error = call.Evaluate(0, call.result)) return error;
    JsonDocument document(call.result.GetAsView());
    if (!document.IsValid()) return call.ReturnInvalid();

    const auto changes = call.operands.subspan(1);
    // The first operand after the text settles the form: either one change written out as path,
    // value and type, or a list for each change.
    if (changes[0]->GetOpcode() != DBOpcode::kList) {
        if (Error error = SetElement(call, changes, document)) return error;
    } else {
        // Changes apply in order, so a later one can build on an earlier one. The first that does
        // not fit ends the loop, and the result is invalid as a whole.
        for (size_t i = 0; i < changes.size() && document.IsValid(); ++i) {
            if (changes[i]->GetOpcode() != DBOpcode::kList) return Error::kCalcListNotAllowed;
            if (Error error = SetElement(call, changes[i]->GetOperands(), document)) return error;
        }
    }
    return ReturnDocument(call, document);
}

Error JSONDeleteElement(Call call) {
    JsonDocument document(call.View(0));
    const auto path = ParsePath(call.Value(1));
    if (!document.IsValid() || !path) return call.ReturnInvalid();
    // Delete needs a last step to remove, so the root is dealt with here: without it nothing is
    // left but the empty text.
    if (path->empty() || document.IsNull()) return call.ReturnText({});
    document.Delete(*path);
    return ReturnDocument(call, document);
}

Error JSONMakeArray(Call call) {
    Json::Value array(Json::arrayValue);
    DBData item;
    for (const View line : TextIterator::GetValues(call.View(0))) {
        for (const View piece : call.View(1).empty() ? std::vector{line} : SplitAtEach(line, call.View(1))) {
            // Empty pieces make no element: "a,,b" split at "," gives two, not three.
            if (piece.empty()) continue;
            item.SetAsText(piece, call.solver.GetLocale());
            auto element = ToJson(item, TypeFor(item, call.Value(2)));
            // A single piece that does not fit the type makes the whole result invalid.
            if (!element) return call.ReturnInvalid();
            array.append(std::move(*element));
        }
    }
    return call.ReturnText(JsonDocument::Finish(std::move(array)));
}

}  // namespace Zelto::Builtins
