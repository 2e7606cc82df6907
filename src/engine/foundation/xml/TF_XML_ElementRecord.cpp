/*
 * Records the events of XML elements in one growing byte buffer, beside a list of events that
 * holds offsets into it, so that an element can be had again as raw bytes or as tree nodes. Each
 * event begins with a kind byte, and its names and values follow, each behind its length. Start
 * and End are paired through a stack of open elements, and Bytes relies on that pairing for its
 * range. Build replays the events from a start until that element closes.
 */
#include "engine/foundation/xml/TF_XML_ElementRecord.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "engine/foundation/xml/TF_XML_Results.h"

namespace Zelto {

namespace {

constexpr std::u16string_view kCommentName = u"comment";
constexpr size_t kLengthSize = sizeof(uint32_t);
constexpr size_t kLeastCapacity = 4096;

}  // namespace

// Keeps the buffer and its capacity: the next events overwrite it from offset 0, so views that
// Bytes gave earlier must no longer be used.
void TF_XML_ElementRecord::Clear() {
    mSize = 0;
    mEvents.clear();
    mOpen.clear();
}

bool TF_XML_ElementRecord::Fits(size_t bytes) const {
    // Offsets and sizes are kept in 32 bits. Testing mSize first keeps the subtraction in the
    // second test from wrapping around.
    constexpr size_t kMostBytes = std::numeric_limits<uint32_t>::max();
    return mSize <= kMostBytes - kEventBytes && bytes <= kMostBytes - kEventBytes - mSize;
}

// The caller must fill the `size` bytes behind the kind byte, which are uninitialized.
char* TF_XML_ElementRecord::Add(Kind kind, size_t size) {
    mEvents.push_back(Event{.kind = kind, .at = static_cast<uint32_t>(mSize)});
    char* at = Grow(1 + size);
    *at = static_cast<char>(kind);
    return at + 1;
}

char* TF_XML_ElementRecord::Grow(size_t size) {
    if (mSize + size > mCapacity) {
        // Doubling keeps repeated copying rare. From an empty buffer, a request for 8 bytes gives
        // a capacity of 4104.
        const size_t capacity = std::max(2 * mCapacity, mSize + size + kLeastCapacity);
        auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
        if (mSize) std::memcpy(bytes.get(), mBytes.get(), mSize);
        mBytes = std::move(bytes);
        mCapacity = capacity;
    }
    char* at = mBytes.get() + mSize;
    mSize += size;
    return at;
}

char* TF_XML_ElementRecord::PutText(char* to, std::string_view text, uint32_t& offset, uint32_t& size) const {
    size = static_cast<uint32_t>(text.size());
    std::memcpy(to, &size, kLengthSize);
    to += kLengthSize;
    // The offset is that of the text, past its length. After Clear, Start("a") puts the kind at 0,
    // the length at 1 to 4 and the name at 5.
    offset = static_cast<uint32_t>(to - mBytes.get());
    if (!text.empty()) std::memcpy(to, text.data(), text.size());
    return to + text.size();
}

void TF_XML_ElementRecord::AddValue(Kind kind, std::string_view value) {
    char* to = Add(kind, kLengthSize + value.size());
    // Taken only after Add, whose push_back may move the events.
    Event& event = mEvents.back();
    (void)PutText(to, value, event.value, event.valueSize);
}

void TF_XML_ElementRecord::Start(std::string_view name) {
    // Taken before Add, so that it is the index of the start event itself.
    mOpen.push_back(static_cast<uint32_t>(mEvents.size()));
    char* to = Add(Kind::kStart, kLengthSize + name.size());
    Event& event = mEvents.back();
    (void)PutText(to, name, event.name, event.nameSize);
}

void TF_XML_ElementRecord::Attribute(std::string_view name, std::string_view value) {
    char* to = Add(Kind::kAttribute, 2 * kLengthSize + name.size() + value.size());
    Event& event = mEvents.back();
    to = PutText(to, name, event.name, event.nameSize);
    (void)PutText(to, value, event.value, event.valueSize);
}

void TF_XML_ElementRecord::AddOrExtendValue(Kind kind, std::string_view value) {
    if (mEvents.empty() || mEvents.back().kind != kind) return AddValue(kind, value);
    // A value that continues the last one lengthens it, as it stands last in the bytes.
    Event& event = mEvents.back();
    event.valueSize += static_cast<uint32_t>(value.size());
    char* to = Grow(value.size());
    // Found by offset after Grow, which may have moved the buffer. Extending "ab" by "cd" turns
    // the stored length from 2 into 4.
    std::memcpy(mBytes.get() + event.value - kLengthSize, &event.valueSize, kLengthSize);
    if (!value.empty()) std::memcpy(to, value.data(), value.size());
}

void TF_XML_ElementRecord::Text(std::string_view text) { AddOrExtendValue(Kind::kText, text); }

// libxml2 tells of a long section in many pieces, and its own tree joins adjacent sections into one.
void TF_XML_ElementRecord::CDATA(std::string_view text) { AddOrExtendValue(Kind::kCDATA, text); }

void TF_XML_ElementRecord::Comment(std::string_view text) { AddValue(Kind::kComment, text); }

// Build makes nothing of this event, but it keeps the texts on its two sides from being joined.
void TF_XML_ElementRecord::Instruction() { (void)Add(Kind::kInstruction, 0); }

void TF_XML_ElementRecord::End() {
    const auto index = static_cast<uint32_t>(mEvents.size());
    (void)Add(Kind::kEnd, 0);
    // An end with no open element is still recorded, but closes nothing.
    if (mOpen.empty()) return;
    mEvents[mOpen.back()].end = index;
    mOpen.pop_back();
}

std::string_view TF_XML_ElementRecord::Bytes(size_t start) const {
    const uint32_t from = mEvents[start].at;
    // The element must have ended already. The 1 takes in the kind byte of the end event, which
    // has no payload.
    return {mBytes.get() + from, mEvents[mEvents[start].end].at + 1 - from};
}

TF_XML_Result* TF_XML_ElementRecord::Build(TF_XML_Results& tree, TF_XML_Result* parent, size_t start) const {
    struct Frame {
        TF_XML_Result* node;
        TF_XML_Result* lastChild = nullptr;
        /// The value came from the latest text child, and a section that follows takes its place.
        bool childTextSet = false;
    };
    std::vector<Frame> frames;
    unistring name;
    TF_XML_Result* top = nullptr;
    for (size_t index = start; index < mEvents.size(); ++index) {
        const Kind kind = mEvents[index].kind;
        if (kind == Kind::kStart) {
            name.clear();
            name.AppendUTF8(Name(index));
            TF_XML_Result* node = nullptr;
            if (frames.empty()) {
                node = top = parent ? tree.AppendChild(name, {}, parent) : tree.AddPeerAfter(name, {}, nullptr);
            } else {
                Frame& above = frames.back();
                node = above.lastChild = tree.AppendChild(name, {}, above.node, above.lastChild);
                above.childTextSet = false;
            }
            // Takes the attributes along with their start event, so the switch below never has to
            // handle them.
            for (; index + 1 < mEvents.size() && mEvents[index + 1].kind == Kind::kAttribute; ++index) {
                name.clear();
                name.AppendUTF8(Name(index + 1));
                tree.SetAttribute(name, {}, node)->value.AppendUTF8(Value(index + 1));
            }
            frames.push_back({.node = node});
            continue;
        }
        // Reached with no open element only when `start` is not a start event; the result is then
        // null.
        if (frames.empty()) break;
        Frame& frame = frames.back();
        switch (kind) {
            case Kind::kText:
                // The first text of an element that has no value yet becomes it.
                if (!frame.node->value.empty()) break;
                frame.childTextSet = true;
                frame.node->value.AppendUTF8(Value(index));
                break;
            // With "x" in a section after a line break, the value is "x" alone; a further section
            // is appended to it.
            case Kind::kCDATA:
                // Text directly before a section is taken for indentation.
                if (std::exchange(frame.childTextSet, false)) frame.node->value.clear();
                frame.node->value.AppendUTF8(Value(index));
                break;
            case Kind::kComment:
                frame.lastChild = tree.AppendChild(kCommentName, {}, frame.node, frame.lastChild);
                frame.lastChild->value.AppendUTF8(Value(index));
                // A section after the comment no longer replaces the text before it, but is
                // appended.
                frame.childTextSet = false;
                break;
            case Kind::kEnd:
                frames.pop_back();
                if (frames.empty()) return top;
                break;
            default: break;
        }
    }
    // If the events run out before the element closes, the part built so far is returned.
    return top;
}

}  // namespace Zelto
