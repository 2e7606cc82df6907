#pragma once

#include <cstdint>

#include "basekit/core/Error.h"
#include "basekit/core/RefCountedObj.h"
#include "engine/foundation/xml/TF_XML_Errors.h"
#include "engine/foundation/xml/TF_XML_InputSource.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/foundation/xml/TF_XML_Settings.h"

namespace Zelto {

class Task;
class TF_XML;
class TF_XML_ElementRecord;
class TF_XML_SAX_Handler;

/// Reads XML into a tree or as events; each kind does nothing in the operations of the other. After `Initialize` it
/// reads any number of inputs, on one thread at a time.
///
/// External entities and DTDs are never loaded. Elements nested more than 256 deep, and entities that expand beyond
/// reason, are errors.
class TF_XML_Parser : public RefCountedObj {
public:
    enum ParserType : uint32_t {
        kDOM = 1,  ///< The tree parser.
        kSAX = 2,  ///< The event parser.
    };
    using Input = RefCountedObjPtr<TF_XML_InputSource>;

    TF_XML* GetParent() const { return mOwner; }
    ParserType GetType() const { return mType; }

    /// New settings, with no option set.
    virtual RefCountedObjPtr<TF_XML_Settings> GetSettings() const = 0;
    /// kUnknown without settings, and for a tree parser that was shut down. Validation and the dropping of blanks, once
    /// asked for, stay on.
    virtual Error Initialize(const RefCountedObjPtr<TF_XML_Settings>& settings) = 0;
    virtual void Shutdown() = 0;
    virtual bool IsValid() const = 0;

    /// A path of the virtual file system. Only the whole-document event parse applies libxml2's options to it.
    virtual Input GetInputSource(TFFS_PRIVATE_PATH* path) const = 0;
    virtual Input GetInputSource(const UniversalPath& path) const = 0;
    virtual Input GetInputSource(const unistring& textOrURL, bool isURL) const = 0;
    virtual Input GetInputSource(const char16_t* text, size_t count) const = 0;
    /// UTF-16 after the bytes FF FE; else UTF-8, or the 8-bit encoding that the text declares.
    virtual Input GetInputSource(const char* bytes, size_t size) const = 0;

    // The tree parser

    /// Adds the document to what the tree holds. An element's value is its first text; a CDATA section replaces text
    /// directly before it and is otherwise appended. Elements lose their namespace prefix, and attributes are listed in
    /// reverse. On failure the tree is untouched: kXMLParseFailed, with one entry in `errors`, when the input is
    /// unreadable, ill-formed or invalid; kCommandInvalid when the parser is not valid; kEmptyResult without an input.
    virtual Error GetResults(const Input& /*input*/, const RefCountedObjPtr<TF_XML_Results>& /*results*/,
                             const RefCountedObjPtr<TF_XML_Errors>& /*errors*/ = nullptr) {
        return {};
    }
    /// The task that a tree parse asks, every little stretch of the document, whether it goes on, without moving its
    /// progress; none at first. A parse that it stops ends soon after, with kUserCanceled, nothing in `errors` and the
    /// tree as it was. Not owned.
    void SetTask(Task* task) { mTask = task; }

    // The event parser

    /// The handler is not owned.
    virtual void SetSAXHandler(TF_XML_SAX_Handler* /*handler*/) {}
    /// Reports the whole document, up to its first error. Problems go to the handler and not into `errors`; the result
    /// is then kXMLParseFailed. kUnknown before `Initialize`.
    virtual Error Parse(const Input& /*input*/, const RefCountedObjPtr<TF_XML_Errors>& /*errors*/ = nullptr) {
        return {};
    }
    /// Starts a pull parse, which holds one node in memory at a time. False for a URL or a source that cannot be
    /// opened.
    virtual bool ParseFirst(const Input& /*input*/) { return false; }
    /// Reports one node. False after `endDocument`, and at an error.
    virtual bool ParseNext() { return false; }
    /// Ends a pull parse and lets go of its input.
    virtual void ParseReset() {}

    /// Hears of a document read in one pass as a tree of which only a little stands in memory at a time.
    class ElementStream {
    public:
        virtual ~ElementStream() = default;
        /// Whether the element, about to be read under `parent` (null at the top), is built child by child; other
        /// elements are built whole, each at once.
        virtual bool IsContainer(const TF_XML_Results& tree, const TF_XML_Result* parent, std::u16string_view name) = 0;
        /// An element read whole under its container, before a tree is made of it: true when the stream has read it
        /// as it is, and no tree is made. Not every document is offered so.
        virtual bool TakeRecord(TF_XML_Results& /*tree*/, TF_XML_Result* /*container*/,
                                const TF_XML_ElementRecord& /*element*/) {
            return false;
        }
        /// An element built whole, the last child of its container. True when it is done with, and may go.
        virtual bool TakeElement(TF_XML_Results& tree, TF_XML_Result* element) = 0;
        /// The end of a container, whose attributes and kept children are in the tree.
        virtual void EndContainer(TF_XML_Results& /*tree*/, TF_XML_Result* /*container*/) {}
        /// Asked after each element; true ends the reading, as an error.
        virtual bool Stopped() const { return false; }
        /// How many bytes of the input the parse has read, once the stream has heard of all that they hold; told now
        /// and then, on the reading thread, with counts that only grow. Not every reading tells it.
        virtual void Consumed(uint64_t /*bytes*/) {}
    };
    /// The event parser reads the document into the tree and tells the stream of it as it goes: containers get their
    /// attributes but no text, and the elements that the stream takes are dropped again. kXMLParseFailed at the first
    /// problem, where the stream has heard of everything before it; kUnknown before `Initialize`.
    virtual Error ParseElements(const Input& /*input*/, const RefCountedObjPtr<TF_XML_Results>& /*tree*/,
                                ElementStream& /*stream*/) {
        return Error::kCommandInvalid;
    }

    // Schemas are not supported.

    virtual void enableSchemaValidation(bool /*on*/) {}
    virtual void enableCoreValidation(bool /*on*/) {}
    virtual void setNamespaceXSDFilePair(const unistring& /*pair*/) {}

protected:
    TF_XML_Parser(TF_XML* owner, ParserType type) : mOwner(owner), mType(type) {}

    bool mInitialised = false;
    Task* mTask = nullptr;

private:
    TF_XML* mOwner;
    ParserType mType;
};

}  // namespace Zelto
