#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "basekit/text/unistring.h"

namespace Json {
class Value;
}

namespace Zelto::Builtins {

/// A member's name or an element's index.
using JsonStep = std::variant<std::string, uint32_t>;
using JsonPath = std::vector<JsonStep>;
/// Written "[+]": one past the last element.
constexpr uint32_t kJsonAppend = std::numeric_limits<uint32_t>::max();

/// The index that the step gives in the node: a name that is a number also indexes an array, so that what
/// JSONListKeys gives is a path.
std::optional<uint32_t> JsonIndexIn(const Json::Value& node, const JsonStep& step);
std::string JsonNameOf(const JsonStep& step);
/// Null when the path leads nowhere.
const Json::Value* FindJson(const Json::Value& root, std::span<const JsonStep> path);

/// The JSON document of a text, read for the JSON functions or changed by one of them, with its text as they write it.
/// The document that a call of this thread read or wrote last is kept with its text, so that a script that takes a
/// document apart, or that builds one a change at a time, parses it once: a change of a text that a change wrote
/// rewrites the text only where it changes, and costs what it changes and a copy of the text.
class JsonDocument {
public:
    /// The document of the text, valid until the next call; null when the text is no JSON. The empty text is JSON's
    /// null.
    static const Json::Value* Read(std::u16string_view text);

    /// The document of the text, to be changed; no longer kept meanwhile.
    explicit JsonDocument(std::u16string_view text);
    ~JsonDocument();
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

    /// False for a text that is no JSON, and after a change that did not fit.
    bool IsValid() const;
    bool IsNull() const;
    /// Nothing is left after a change that the document cannot take.
    void Invalidate();
    /// Puts the element at the path, making what the path needs in place of any plain value in the way. The document
    /// is no longer valid when the path does not fit an array or an object.
    void Set(const JsonPath& path, Json::Value element);
    /// Removes the element that the path names, when there is one; the path is not empty.
    void Delete(const JsonPath& path);
    /// The text as the functions write it, for a valid document; it is kept with its text for the next call of the
    /// thread, and the reference lasts until then.
    const unistring& Finish();
    /// The same for a document that was made whole.
    static const unistring& Finish(Json::Value document);

private:
    struct Kept;

    JsonDocument();
    /// The change of the text that Set makes, where the text is as the functions write it; false when the element
    /// has no place.
    bool SetInText(const JsonPath& path, Json::Value& element);
    /// The change of the text that Delete makes, before the tree's; false when the text cannot be changed so.
    bool DeleteInText(const JsonPath& path);

    std::unique_ptr<Kept> mDocument;
};

}  // namespace Zelto::Builtins
