#include "datacore/calc/functions/JsonDocument.h"

#include <json/value.h>

#include <algorithm>
#include <cstring>

#include "basekit/text/Unicode.h"
#include "datacore/calc/DBJson.h"

namespace Zelto::Builtins {

namespace {

using View = std::u16string_view;

/// Whether the texts are the same, compared as bytes: a document's text is long, and the same as the last one's
/// whenever a script changes or reads one document in turn.
bool IsSame(View a, View b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0);
}

/// How many nulls setting one element may put before it.
constexpr uint32_t kMaxArrayGap = 100'000;

/// Makes what the path needs, in place of any plain value in the way. Null when it does not fit an array or an object.
Json::Value* Reach(Json::Value* node, const JsonPath& path) {
    for (const JsonStep& step : path) {
        auto index = JsonIndexIn(*node, step);
        if (!node->isArray() && !node->isObject()) *node = Json::Value(index ? Json::arrayValue : Json::objectValue);
        if (node->isObject() && index && node->empty()) *node = Json::Value(Json::arrayValue);
        if (node->isObject()) {
            if (index == kJsonAppend) return nullptr;
            node = &(*node)[JsonNameOf(step)];
            continue;
        }
        if (index == kJsonAppend) index = node->size();
        if (!index || *index > node->size() + kMaxArrayGap) return nullptr;
        while (node->size() <= *index) node->append(Json::Value());
        node = &(*node)[*index];
    }
    return node;
}

// A text that DBJson::Write wrote has no white space between its tokens, and each '"' within a string is escaped.

/// A value's place in a text: its first unit and one past its last.
struct Span {
    size_t start = 0;
    size_t end = 0;
};

/// One past the end of the string that starts at `at`.
size_t SkipString(View text, size_t at) {
    for (size_t unit = at + 1; unit < text.size(); ++unit) {
        if (text[unit] == u'\\') {
            ++unit;
        } else if (text[unit] == u'"') {
            return unit + 1;
        }
    }
    return text.size();
}

/// One past the end of the value that starts at `at`.
size_t SkipValue(View text, size_t at) {
    if (at >= text.size()) return text.size();
    if (text[at] == u'"') return SkipString(text, at);
    if (text[at] != u'[' && text[at] != u'{') {
        const size_t end = text.find_first_of(u",]}", at);
        return end == View::npos ? text.size() : end;
    }
    size_t depth = 0;
    for (size_t unit = at; unit < text.size(); ++unit) {
        switch (text[unit]) {
            case u'"': unit = SkipString(text, unit) - 1; break;
            case u'[':
            case u'{': ++depth; break;
            case u']':
            case u'}':
                if (--depth == 0) return unit + 1;
                break;
            default: break;
        }
    }
    return text.size();
}

/// Where the member or element after `count` others of the array or object stands, or its closing bracket.
size_t SkipEntries(View text, const Span& container, size_t count, bool ofObject) {
    size_t at = container.start + 1;
    for (size_t entry = 0; entry < count && at < container.end; ++entry) {
        if (ofObject) at = SkipString(text, at) + 1;
        at = SkipValue(text, at) + 1;
    }
    return std::min(at, container.end - 1);
}

/// The text of the value as the functions write it.
unistring Written(const Json::Value& value, bool& valid) {
    std::string bytes;
    DBJson::Write(value, bytes);
    valid = valid && Unicode::IsValidUTF8(bytes);
    return unistring(bytes);
}

/// The member of the object that has this name, with its value, in the text; nothing when it has none.
std::optional<std::pair<size_t, Span>> FindMember(View text, const Span& object, View name) {
    for (size_t at = object.start + 1; at + 1 < object.end;) {
        const size_t nameEnd = SkipString(text, at);
        const Span value{nameEnd + 1, SkipValue(text, nameEnd + 1)};
        if (text.substr(at, nameEnd - at) == name) return std::pair(at, value);
        at = value.end + 1;
    }
    return {};
}

/// The JsonCpp order of members' names, that of their bytes.
bool Precedes(const char* name, const char* nameEnd, const std::string& other) {
    const auto length = static_cast<size_t>(nameEnd - name);
    const int order = std::memcmp(name, other.data(), std::min(length, other.size()));
    return order < 0 || (order == 0 && length < other.size());
}

}  // namespace

std::optional<uint32_t> JsonIndexIn(const Json::Value& node, const JsonStep& step) {
    if (const auto* index = std::get_if<uint32_t>(&step)) return *index;
    const auto number = node.isArray() ? unistring(std::get<std::string>(step)).ToInteger() : std::nullopt;
    if (number && *number >= 0 && *number < kJsonAppend) return static_cast<uint32_t>(*number);
    return {};
}

std::string JsonNameOf(const JsonStep& step) {
    const auto* name = std::get_if<std::string>(&step);
    return name ? *name : std::to_string(std::get<uint32_t>(step));
}

const Json::Value* FindJson(const Json::Value& root, std::span<const JsonStep> path) {
    const Json::Value* node = &root;
    for (const JsonStep& step : path) {
        const auto index = JsonIndexIn(*node, step);
        if (node->isArray() && index && *index < node->size()) {
            node = &(*node)[*index];
        } else if (node->isObject() && node->isMember(JsonNameOf(step))) {
            node = &(*node)[JsonNameOf(step)];
        } else {
            return nullptr;
        }
    }
    return node;
}

struct JsonDocument::Kept {
    unistring text;
    Json::Value tree;
    /// Whether the text is JSON.
    bool valid = true;
    /// Whether the text is what DBJson::Write writes of the tree, so that a change may rewrite a part of it alone.
    bool written = false;

    static Kept Parse(View text) {
        Kept parsed;
        parsed.text = text;
        parsed.valid = !parsed.text.ContainsNonSpace() || DBJson::ParseExact(parsed.text.ToUTF8(), parsed.tree);
        return parsed;
    }

    static Kept& OfThread() {
        static thread_local Kept kept;
        return kept;
    }
};

const Json::Value* JsonDocument::Read(View text) {
    Kept& kept = Kept::OfThread();
    if (!IsSame(kept.text, text)) kept = Kept::Parse(text);
    return kept.valid ? &kept.tree : nullptr;
}

JsonDocument::JsonDocument() : mDocument(std::make_unique<Kept>()) {}

JsonDocument::JsonDocument(View text) : JsonDocument() {
    Kept& kept = Kept::OfThread();
    if (!IsSame(kept.text, text)) {
        *mDocument = Kept::Parse(text);
        return;
    }
    // The operands of a change may read other documents meanwhile.
    *mDocument = std::move(kept);
    kept = Kept();
}

JsonDocument::~JsonDocument() = default;

bool JsonDocument::IsValid() const { return mDocument->valid; }

bool JsonDocument::IsNull() const { return mDocument->tree.isNull(); }

void JsonDocument::Invalidate() { *mDocument = {.valid = false}; }

void JsonDocument::Set(const JsonPath& path, Json::Value element) {
    Kept& document = *mDocument;
    if (!document.valid) return;
    if (document.written) {
        if (!SetInText(path, element)) Invalidate();
        return;
    }
    Json::Value* place = Reach(&document.tree, path);
    if (!place) return Invalidate();
    *place = std::move(element);
}

bool JsonDocument::SetInText(const JsonPath& path, Json::Value& element) {
    Kept& document = *mDocument;
    const View text = document.text;
    // Follows the path as far as it leads through the document as it is, in its tree and its text together.
    Json::Value* node = &document.tree;
    Span span{0, text.size()};
    size_t step = 0;
    bool located = true;
    for (; step < path.size() && located; ++step) {
        const auto index = JsonIndexIn(*node, path[step]);
        if (node->isArray() && index && *index < node->size()) {
            span.start = SkipEntries(text, span, *index, false);
            span.end = SkipValue(text, span.start);
            node = &(*node)[*index];
            continue;
        }
        const std::string name = JsonNameOf(path[step]);
        if (!node->isObject() || !node->isMember(name)) break;
        const auto member = FindMember(text, span, Written(Json::Value(name), located));
        located = located && member;
        if (member) span = member->second;
        node = &(*node)[name];
    }

    // What changes where the path leaves the document: the value there, a member more or elements more.
    enum class Change { kValue, kMember, kElements } change = Change::kValue;
    size_t before = 0;
    if (step < path.size() && node->isArray()) {
        change = Change::kElements;
        before = node->size();
    } else if (step < path.size() && node->isObject() && !(JsonIndexIn(*node, path[step]) && node->empty())) {
        change = Change::kMember;
        const std::string name = JsonNameOf(path[step]);
        for (auto member = node->begin(); member != node->end(); ++member) {
            const char* end = nullptr;
            const char* memberName = member.memberName(&end);
            before += Precedes(memberName, end, name);
        }
    }
    Json::Value* place = Reach(&document.tree, path);
    if (!place) return false;
    *place = std::move(element);
    // A text that does not stand as its tree would is written whole once the changes are made.
    document.written = located;
    if (!located) return true;

    unistring piece;
    size_t from = span.start;
    size_t to = span.end;
    if (change == Change::kValue) {
        piece = Written(*node, document.written);
    } else if (change == Change::kElements) {
        from = to = span.end - 1;
        for (uint32_t index = before; index < node->size(); ++index) {
            if (index > 0) piece += u',';
            piece += Written((*node)[index], document.written);
        }
    } else {
        const std::string name = JsonNameOf(path[step]);
        from = to = SkipEntries(text, span, before, true);
        if (from == span.end - 1 && before > 0) piece += u',';
        piece += Written(Json::Value(name), document.written);
        piece += u':';
        piece += Written((*node)[name], document.written);
        if (from != span.end - 1) piece += u',';
    }
    // Bytes that are no UTF-8 would not come back from the text as they stand in the tree.
    if (!document.written) return true;
    // In place, so that a change near the end, as an element added, moves little of the text.
    document.text.replace(from, to - from, piece);
    return true;
}

void JsonDocument::Delete(const JsonPath& path) {
    Kept& document = *mDocument;
    if (!document.valid) return;
    const std::span<const JsonStep> parentPath = std::span(path).first(path.size() - 1);
    auto* parent = const_cast<Json::Value*>(FindJson(document.tree, parentPath));
    if (!parent) return;
    const auto index = JsonIndexIn(*parent, path.back());
    const std::string name = JsonNameOf(path.back());
    const bool removes =
        parent->isObject() ? parent->isMember(name) : parent->isArray() && index && *index < parent->size();
    if (!removes) return;

    if (document.written) document.written = DeleteInText(path);
    if (parent->isObject()) {
        // By its bounds: a name may hold a null character, where the overload of a name alone would end it.
        parent->removeMember(name.data(), name.data() + name.size(), nullptr);
    } else {
        Json::Value gone;
        parent->removeIndex(*index, &gone);
    }
}

bool JsonDocument::DeleteInText(const JsonPath& path) {
    Kept& document = *mDocument;
    const View text = document.text;
    Span span{0, text.size()};
    const Json::Value* node = &document.tree;
    for (const JsonStep& step : path) {
        const auto index = JsonIndexIn(*node, step);
        Span found;
        if (node->isArray() && index && *index < node->size()) {
            found.start = SkipEntries(text, span, *index, false);
            found.end = SkipValue(text, found.start);
            node = &(*node)[*index];
        } else {
            bool valid = true;
            const auto member = FindMember(text, span, Written(Json::Value(JsonNameOf(step)), valid));
            if (!member || !valid) return false;
            // The member goes with its name.
            found = &step == &path.back() ? Span{member->first, member->second.end} : member->second;
            node = &(*node)[JsonNameOf(step)];
        }
        if (&step != &path.back()) {
            span = found;
            continue;
        }
        // The comma after it goes with it, or, for the last, the one before it.
        if (found.end + 1 < span.end) {
            ++found.end;
        } else if (found.start > span.start + 1) {
            --found.start;
        }
        document.text.erase(found.start, found.end - found.start);
    }
    return true;
}

const unistring& JsonDocument::Finish() {
    Kept& document = *mDocument;
    if (!document.written) {
        bool valid = true;
        document.text = Written(document.tree, valid);
        document.written = valid;
    }
    Kept& kept = Kept::OfThread();
    kept = std::move(document);
    // A tree whose strings are no UTF-8 is read again from its text, as any other text would be.
    if (!kept.written) kept = Kept::Parse(unistring(kept.text));
    document = Kept();
    return kept.text;
}

const unistring& JsonDocument::Finish(Json::Value document) {
    JsonDocument made;
    made.mDocument->tree = std::move(document);
    return made.Finish();
}

}  // namespace Zelto::Builtins
