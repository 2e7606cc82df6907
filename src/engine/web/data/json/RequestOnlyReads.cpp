#include "engine/web/data/json/RequestOnlyReads.h"

#include "basekit/text/unistring.h"
#include "engine/web/data/json/DataAPIVocabulary.h"

#include <rapidjson/reader.h>

#include <string_view>
#include <utility>

namespace Zelto {
namespace {

using rapidjson::SizeType;

/// Follows the reader's events for the action of the request's object: the last one when it names several, since the
/// request reads its members in order.
class ActionFinder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, ActionFinder> {
public:
    enum class Action { kNone, kReads, kOther };

    Action GetAction() const { return mAction; }

    bool Default() { return Take(Action::kOther); }
    bool String(const char* text, SizeType length, bool) {
        const std::string_view name(text, length);
        return Take(name == TFXWB::EVENT_ACTION_READ || name == TFXWB::META_DATA_PROPERTY ? Action::kReads
                                                                                          : Action::kOther);
    }
    bool Key(const char* text, SizeType length, bool) {
        mAtAction = mDepth == 1 && std::string_view(text, length) == TFXWB::EVENT_ACTION;
        return true;
    }
    bool StartObject() { return Enter(); }
    bool StartArray() { return Enter(); }
    bool EndObject(SizeType) { return Leave(); }
    bool EndArray(SizeType) { return Leave(); }

private:
    /// A value: the action when it stands where the action does. An action that is no text is none that reads.
    bool Take(Action action) {
        if (std::exchange(mAtAction, false)) mAction = action;
        return true;
    }
    bool Enter() {
        Take(Action::kOther);
        ++mDepth;
        return true;
    }
    bool Leave() {
        --mDepth;
        return true;
    }

    Action mAction = Action::kNone;
    bool mAtAction = false;
    int mDepth = 0;
};

}  // namespace

bool RequestOnlyReads(const unistring& request) {
    ActionFinder finder;
    rapidjson::GenericReader<rapidjson::UTF16<char16_t>, rapidjson::UTF8<>> reader;
    rapidjson::GenericStringStream<rapidjson::UTF16<char16_t>> stream(request.c_str());
    // Iterative, so that deep nesting takes no stack.
    if (reader.Parse<rapidjson::kParseIterativeFlag>(stream, finder).IsError()) return false;
    return finder.GetAction() != ActionFinder::Action::kOther;
}

}  // namespace Zelto
