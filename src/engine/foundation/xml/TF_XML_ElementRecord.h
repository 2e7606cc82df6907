#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Zelto {

class TF_XML_Results;
struct TF_XML_Result;

/// One element with its subtree, as the list of what the parser met in it, for a reader that takes what it needs
/// without a tree. Names and texts are UTF-8, with the document's references replaced. The storage is kept when the
/// record is cleared, so that reading one element after another allocates nothing once it has grown.
class TF_XML_ElementRecord {
public:
    enum class Kind : uint8_t {
        kStart,      ///< An element's start: its attributes follow, then its content, then its kEnd.
        kAttribute,  ///< A name and a value.
        kText,       ///< Characters, all that follow one another.
        kCDATA,      ///< CDATA sections, all that follow one another.
        kComment,
        kInstruction,  ///< A processing instruction, which only parts the text around it.
        kEnd,
    };

    void Clear();
    void Start(std::string_view name);
    void Attribute(std::string_view name, std::string_view value);
    void Text(std::string_view text);
    void CDATA(std::string_view text);
    void Comment(std::string_view text);
    void Instruction();
    void End();

    /// Whether an event of `bytes` more, names and values together, can still be recorded: offsets and lengths are
    /// kept in 32 bits, so that an element's record holds a little under 4 GiB.
    bool Fits(size_t bytes) const;
    /// The bytes that an event takes besides its names and values: its kind and the lengths of its two texts.
    static constexpr size_t kEventBytes = 1 + 2 * sizeof(uint32_t);

    size_t Size() const { return mEvents.size(); }
    Kind KindOf(size_t index) const { return mEvents[index].kind; }
    /// The name of a start or an attribute.
    std::string_view Name(size_t index) const { return Slice(mEvents[index].name, mEvents[index].nameSize); }
    /// The value of an attribute, a text, a section or a comment.
    std::string_view Value(size_t index) const { return Slice(mEvents[index].value, mEvents[index].valueSize); }
    /// The index of the end of the element that starts at `index`.
    size_t EndOf(size_t index) const { return mEvents[index].end; }
    /// The bytes that record an element, the same for two elements exactly when they read the same.
    std::string_view Bytes(size_t start) const;

    /// Adds the element that starts at `start` as the last child of `parent`, or at the top level, as the tree parser
    /// would have built it: its value is its first text, a CDATA section replaces text directly before it and is
    /// otherwise appended, comments are children named "comment", and attributes are listed in reverse.
    TF_XML_Result* Build(TF_XML_Results& tree, TF_XML_Result* parent, size_t start = 0) const;

private:
    /// Each event is its kind in a byte, then each of its texts as its length and its bytes.
    struct Event {
        Kind kind;
        uint32_t at = 0;
        uint32_t name = 0;
        uint32_t nameSize = 0;
        uint32_t value = 0;
        uint32_t valueSize = 0;
        uint32_t end = 0;
    };

    std::string_view Slice(uint32_t at, uint32_t size) const { return {mBytes.get() + at, size}; }
    /// Room for `size` more bytes, which are left as they are.
    char* Grow(size_t size);
    /// Room for `size` bytes after the kind.
    char* Add(Kind kind, size_t size);
    /// Puts the text with its length at `to`, which must lie in the bytes; past them.
    char* PutText(char* to, std::string_view text, uint32_t& offset, uint32_t& size) const;
    void AddValue(Kind kind, std::string_view value);
    /// Lengthens the last event by the value when it is of the kind, or adds one.
    void AddOrExtendValue(Kind kind, std::string_view value);

    std::unique_ptr<char[]> mBytes;
    size_t mSize = 0;
    size_t mCapacity = 0;
    std::vector<Event> mEvents;
    std::vector<uint32_t> mOpen;
};

}  // namespace Zelto
