#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "basekit/io/File.h"
#include "basekit/text/Text.h"
#include "basekit/text/Unicode.h"
#include "basekit/text/unistringMarkup.h"
#include "basekit/thread/Task.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/foundation/xml/TF_XML_Losses.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;
using View = std::u16string_view;

constexpr View sUTF8XMLHeader = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
constexpr View kNameAttribute = u"name";

/// How many bytes the writer gathers before it hands them on.
constexpr size_t kFlushSize = size_t{1} << 20;
/// How many units of text the writer gathers before it converts them into those bytes: little beside them.
constexpr size_t kTextFlushSize = size_t{1} << 16;
/// How many nodes the writer writes between two questions to its task.
constexpr size_t kNodesBetweenQuestions = 1024;

constexpr std::string_view kBeginCDATA = "<![CDATA[";
constexpr std::string_view kEndCDATA = "]]>";
constexpr unichar kFirstSurrogate = 0xD800;
constexpr unichar kFirstPrivateUse = 0xE000;
/// U+FFFE and U+FFFF, which XML refuses.
constexpr unichar kFirstNonCharacter = 0xFFFE;

/// Whether an ASCII character stands in a CDATA section as it is: a return does not, as a reader would make it a line
/// feed, nor do the controls that XML refuses.
constexpr bool IsPlainASCII(unichar unit) {
    return unit >= u' ' || unit == Unicode::kTab || unit == Unicode::kLineFeed;
}

/// Takes back what was appended since `start`; false.
bool Undo(std::string& out, size_t start) {
    out.resize(start);
    return false;
}

/// Writes the pieces of a file on a thread of its own, so that the next piece is made while one goes to the disk. One
/// piece waits or is written at a time; the thread starts with the first.
class PieceWriter {
public:
    explicit PieceWriter(FileReplacement& file) : mFile(file) {}
    PieceWriter(const PieceWriter&) = delete;
    PieceWriter& operator=(const PieceWriter&) = delete;
    /// Waits for the piece being written.
    ~PieceWriter() {
        {
            const std::lock_guard lock(mMutex);
            mEnding = true;
        }
        mChanged.notify_all();
        if (mThread.joinable()) mThread.join();
    }

    /// Takes the bytes to be written after those handed before, once the piece before them is written, and gives
    /// back an empty buffer in their place. The error of an earlier piece, with which nothing more is written.
    Error Hand(std::string& bytes) {
        std::unique_lock lock(mMutex);
        mChanged.wait(lock, [this] { return !mWaiting; });
        if (mError) return mError;
        if (!mThread.joinable() && !Start()) {
            // Without a thread the pieces are written as they come.
            mError = mFile.Write(bytes);
            bytes.clear();
            return mError;
        }
        std::swap(mPiece, bytes);
        mWaiting = true;
        lock.unlock();
        mChanged.notify_all();
        return {};
    }
    /// Waits until every piece handed over is written; the first error.
    Error Finish() {
        std::unique_lock lock(mMutex);
        mChanged.wait(lock, [this] { return !mWaiting; });
        return mError;
    }

private:
    bool Start() {
        try {
            mThread = std::thread([this] { Run(); });
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }

    void Run() {
        std::unique_lock lock(mMutex);
        while (true) {
            mChanged.wait(lock, [this] { return mWaiting || mEnding; });
            if (!mWaiting) return;
            // The piece is the thread's alone until it is no longer waiting.
            lock.unlock();
            const Error error = mFile.Write(mPiece);
            mPiece.clear();
            lock.lock();
            if (!mError) mError = error;
            mWaiting = false;
            mChanged.notify_all();
        }
    }

    FileReplacement& mFile;
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::string mPiece;
    bool mWaiting = false;
    bool mEnding = false;
    Error mError;
    std::thread mThread;
};

/// Where the text of a document goes: converted to the file's encoding and written in large pieces, to a file or, as
/// UTF-8, to a list of pieces.
class Output {
public:
    Output(FileReplacement& file, Unicode::Encoding encoding) : mWriter(std::in_place, file), mEncoding(encoding) {}
    explicit Output(std::vector<std::string>& pieces) : mPieces(&pieces), mEncoding(Unicode::Encoding::kUTF8) {}

    bool TakesUTF8() const { return mEncoding == Unicode::Encoding::kUTF8; }
    /// The bytes not yet written, to which UTF-8 text may be appended as it stands.
    std::string& Bytes() { return mBytes; }
    /// Moves the text into the bytes, and writes them once there are enough of them.
    Error Take(unistring& text) {
        if (!text.empty()) (void)Unicode::ConvertFromUTF16(text, mEncoding, mBytes);
        text.clear();
        return mBytes.size() >= kFlushSize ? Write() : Error();
    }
    /// Starts the bytes for the file, or adds them to the pieces.
    Error Write() {
        if (mBytes.empty()) return {};
        if (!mWriter) {
            // A piece keeps no more room than its bytes.
            mPieces->push_back(std::exchange(mBytes, {}));
            mPieces->back().shrink_to_fit();
            return {};
        }
        return mWriter->Hand(mBytes);
    }
    /// Writes the rest of the bytes and waits until everything is written.
    Error Finish() {
        Error error = Write();
        if (mWriter) error.KeepFirst(mWriter->Finish());
        return error;
    }

private:
    std::optional<PieceWriter> mWriter;
    std::vector<std::string>* const mPieces = nullptr;
    const Unicode::Encoding mEncoding;
    std::string mBytes;
};

/// What comes before a child at the depth, and before the end tag of a node at the depth that has children.
template <class String>
void AppendLineStart(String& out, uint32_t flags, int depth) {
    using Unit = typename String::value_type;
    if (flags & TF_XML_Results::kLineBreaks) out += static_cast<Unit>(Unicode::kLineFeed);
    if (flags & TF_XML_Results::kIndentation && depth > 0)
        out.append(static_cast<size_t>(depth), static_cast<Unit>(Unicode::kTab));
}

/// Appends the text of a tree to a string.
class TreeWriter {
public:
    TreeWriter(const TF_XML_Results& tree, unistring& out, Output* output = nullptr)
        : mTree(tree),
          mRoot(tree.GetNextPeer(nullptr)),
          mFlags(tree.GetXMLOutputFlags()),
          mOut(out),
          mOutput(output),
          mLosses(tree.GetLosses().get()) {}
    /// Only the subtree, written at the depth; where it holds one of the holes, a value of an element or an attribute,
    /// the position in `out` is noted in `cuts` in place of the value.
    TreeWriter(const TF_XML_Results& tree, const Node* subtree, int depth, unistring& out,
               std::span<const Node* const> holes, std::vector<size_t>& cuts)
        : mTree(tree),
          mRoot(subtree),
          mSingle(true),
          mFlags(tree.GetXMLOutputFlags()),
          mOut(out),
          mDepth(depth),
          mHoles(holes),
          mCuts(&cuts),
          mLosses(tree.GetLosses().get()) {}

    /// The top-level nodes, each followed by a line break when the flags ask for one.
    void Write() {
        for (const Node* node = mRoot; node;) {
            if (Stopped() || !WriteNode(node)) return;
            StartLine();
            // Each piece ends between two nodes, where no character is cut in two.
            if (mOutput && mOut.size() >= kTextFlushSize && !mError) mError = mOutput->Take(mOut);
            if (mError) return;
        }
    }

    /// Asked every so many nodes whether the writing goes on; a stop is the writer's error.
    void SetTask(Task* task) { mTask = task; }

    Error GetError() const { return mError; }

private:
    /// One node of a scratch tree with its subtree, written at the given depth with the flags of the tree being
    /// written.
    TreeWriter(const TreeWriter& outer, const TF_XML_Results& scratch, const Node* subtree)
        : mTree(scratch),
          mRoot(subtree),
          mSingle(true),
          mFlags(outer.mFlags),
          mOut(outer.mOut),
          mOutput(outer.mOutput),
          mDepth(outer.mDepth),
          mLosses(outer.mLosses) {}

    /// Writes the node's start and steps to the node that follows it; false once the walk is over.
    bool WriteNode(const Node*& node) {
        if (const TF_XML_Results::NodeSource* standIn = mTree.GetStandIn(node)) {
            WriteStandIn(*standIn);
            node = CloseFrom(node, true);
            return node || !mSingle;
        }
        WriteStart(*node);
        if (node->FirstChild()) {
            node = node->FirstChild();
            ++mDepth;
            return true;
        }
        const TF_XML_Results::TextSource* text =
            mOutput && mOutput->TakesUTF8() ? mTree.GetDeferredText(node) : nullptr;
        if (text) {
            WriteDeferredText(*text);
        } else if (const TF_XML_Results::ChildSource* source = mTree.GetDeferredChildren(node)) {
            if (WriteDeferred(*node, *source, mDepth + 1)) StartLine();
        }
        node = CloseFrom(node);
        return node || !mSingle;
    }

    void WriteStart(const Node& node) {
        mOut += u'<';
        mOut += node.name;
        for (const Node* attribute = node.firstAttribute; attribute; attribute = attribute->next) {
            mOut += u' ';
            mOut += attribute->name;
            mOut += u"=\"";
            if (IsHole(attribute)) {
                mCuts->push_back(mOut.size());
            } else {
                NoteLoss(node, attribute);
                mOut += unistring::EscapeXML(attribute->value);  // A CDATA section cannot stand in an attribute.
            }
            mOut += u'"';
        }
        mOut += u'>';
        if (IsHole(&node)) {
            mCuts->push_back(mOut.size());
        } else if (!node.value.empty()) {
            NoteLoss(node, &node);
            WriteValue(node.value);
        }
    }

    /// A node's value as ConvertToXMLEntities gives it, a piece at a time, each cut between two characters and handed
    /// to the output as it fills: a long value, such as the text of a list of millions of values, is not copied whole
    /// beside the tree that holds it.
    void WriteValue(View value) {
        const bool verbatim = XMLMarkup::IsCDATASection(value);
        while (!value.empty() && !mError) {
            size_t size = std::min(value.size(), kTextFlushSize);
            if (size < value.size() && Unicode::IsLeadSurrogate(value[size - 1])) --size;
            const View piece = value.substr(0, size);
            if (verbatim) {
                mOut += piece;
            } else {
                mOut += unistring::EscapeXML(piece);
            }
            value.remove_prefix(size);
            if (mOutput && mOut.size() >= kTextFlushSize) mError = mOutput->Take(mOut);
        }
    }

    /// Notes the text of the node or of its attribute when the writing leaves characters out of it, at the nearest
    /// element that has a name.
    void NoteLoss(const Node& node, const Node* text) {
        if (!mLosses || unistring::CanStandInXML(text->value)) return;
        const Node* named = &node;
        while (named->parent && mTree.GetAttribute(kNameAttribute, named).empty()) named = named->parent;
        const unistring name = mTree.GetAttribute(kNameAttribute, named);
        mLosses->Note({.kind = name.empty() ? node.name : named->name,
                       .name = unistring::WithoutWhatXMLCannotCarry(name),
                       .part = text->name});
    }

    bool Stopped() {
        if (!mTask || mWritten++ % kNodesBetweenQuestions != 0 || mTask->Continue()) return false;
        mError = Error::kUserCanceled;
        return true;
    }

    bool IsHole(const Node* node) const { return mCuts && std::ranges::find(mHoles, node) != mHoles.end(); }

    /// The children that the source makes, at the depth, laid out as the node's own children would be and after
    /// those it has; says whether there were any.
    bool WriteDeferred(const Node& node, const TF_XML_Results::ChildSource& source, int depth) {
        TF_XML_Results scratch(mFlags);
        // A source may hold the tree by a counted reference, which must not delete it.
        scratch.SetEmbedded();
        scratch.SetStandaloneBinary(mTree.GetStandaloneBinary());
        const Node* header = mTree.GetNextPeer(nullptr);
        const int outer = std::exchange(mDepth, depth);
        bool any = false;
        for (size_t index = 0; !mError; ++index) {
            scratch.Reset();
            Node* top = header ? scratch.AddPeerLike(*header) : scratch.AddPeer(node.name, {});
            Node* parent = header ? scratch.AddChild(node.name, {}, top) : top;
            if (!source(scratch, parent, index)) break;
            for (const Node* child = parent->FirstChild(); child && !mError; child = child->next) {
                any = true;
                StartLine();
                TreeWriter each(*this, scratch, child);
                each.Write();
                mError = each.GetError();
            }
            if (mOutput && mOut.size() >= kTextFlushSize && !mError) mError = mOutput->Take(mOut);
        }
        mDepth = outer;
        return any;
    }

    /// The node that the source makes, in place of the one in the tree, at its depth.
    void WriteStandIn(const TF_XML_Results::NodeSource& source) {
        TF_XML_Results scratch(mFlags);
        scratch.SetEmbedded();
        scratch.SetStandaloneBinary(mTree.GetStandaloneBinary());
        const Node* header = mTree.GetNextPeer(nullptr);
        Node* top = header ? scratch.AddPeerLike(*header) : scratch.AddPeer(u"", {});
        const Node* made = source(scratch, top);
        if (!made || mError) return;
        TreeWriter each(*this, scratch, made);
        each.Write();
        mError = each.GetError();
    }

    /// The children that the source writes as UTF-8 text, straight into the bytes of the output.
    void WriteDeferredText(const TF_XML_Results::TextSource& source) {
        // A write that failed before fails the document, whatever the writes after it do.
        if (!mError) mError = mOutput->Take(mOut);
        std::string& bytes = mOutput->Bytes();
        const int depth = mDepth + 1;
        bool any = false;
        for (size_t index = 0; !mError; ++index) {
            const size_t before = bytes.size();
            AppendLineStart(bytes, mFlags, depth);
            const size_t start = bytes.size();
            const bool more = source(mTree, bytes, depth, index);
            // A source may make no child for an index, as a tree source may.
            if (!more || bytes.size() == start) {
                bytes.resize(before);
                if (!more) break;
                continue;
            }
            any = true;
            if (bytes.size() >= kFlushSize) mError = mOutput->Write();
        }
        if (any) StartLine();
    }

    /// Closes the node, unless `closed` (a stand-in that was written whole), and each ancestor that ends with it;
    /// returns the node that follows them.
    const Node* CloseFrom(const Node* node, bool closed = false) {
        for (; node; node = node->parent, closed = false) {
            if (!closed) {
                mOut += u"</";
                mOut += node->name;
                mOut += u'>';
            }
            if (node == mRoot) return mSingle ? nullptr : node->next;
            if (node->next) return node->next;
            // The parent's own children end here, and those that its source makes follow them.
            const TF_XML_Results::ChildSource* source =
                node->parent ? mTree.GetDeferredChildren(node->parent) : nullptr;
            if (source) (void)WriteDeferred(*node->parent, *source, mDepth);
            --mDepth;
            StartLine();
        }
        return nullptr;
    }

    void StartLine() { AppendLineStart(mOut, mFlags, mDepth); }

    const TF_XML_Results& mTree;
    const Node* const mRoot;
    const bool mSingle = false;  ///< Only the root's subtree, with no line break after it.
    const uint32_t mFlags;
    unistring& mOut;
    Output* const mOutput = nullptr;
    int mDepth = 0;
    const std::span<const Node* const> mHoles;
    std::vector<size_t>* const mCuts = nullptr;
    TF_XML_Losses* const mLosses = nullptr;
    Task* mTask = nullptr;
    size_t mWritten = 0;
    Error mError;
};

unistring Render(const TF_XML::Results& results, unistring prefix) {
    if (results) TreeWriter(*results, prefix).Write();
    return prefix;
}

/// The text goes to the file as it is made, so that a document whose rows are made while it is written never stands
/// in memory whole.
Error WriteDocument(const TF_XML::Results& results, const UniversalPath& path, Unicode::Encoding encoding, bool withBOM,
                    View declaration, View extraLine, Task* task = nullptr,
                    uint32_t permissions = File::kAllPermissions) {
    unistring text;
    if (withBOM) text += Unicode::kByteOrderMark;
    for (const View line : {declaration, extraLine}) {
        if (!line.empty()) text.append(line) += Unicode::kLineFeed;
    }

    // A document that cannot be written whole leaves the earlier one in place.
    FileReplacement file;
    if (Error error = file.Begin(path, permissions)) return error;
    Output output(file, encoding);
    Error error;
    if (results) {
        TreeWriter writer(*results, text, &output);
        writer.SetTask(task);
        writer.Write();
        error = writer.GetError();
    }
    if (!error) error = output.Take(text);
    if (!error) error = output.Finish();
    return error ? error : file.Commit();
}

}  // namespace

std::vector<std::string> TF_XML::WriteTemplate_UTF8(const TF_XML_Results& tree, const Node* node, int depth,
                                                    std::span<const Node* const> holes) {
    unistring text;
    std::vector<size_t> cuts;
    if (node) TreeWriter(tree, node, depth, text, holes, cuts).Write();
    std::vector<std::string> pieces;
    size_t start = 0;
    // Each cut falls between a quote or a closing bracket and what follows, where UTF-8 can be made piece by piece.
    for (const size_t cut : cuts) {
        pieces.push_back(Unicode::ToUTF8(View(text).substr(start, cut - start)));
        start = cut;
    }
    pieces.push_back(Unicode::ToUTF8(View(text).substr(start)));
    return pieces;
}

void TF_XML::AppendLineStart_UTF8(std::string& out, uint32_t flags, int depth) { AppendLineStart(out, flags, depth); }

void TF_XML::AppendCDATAValue_UTF8(std::string& out, View text) {
    if (AppendPlainCDATAValue_UTF8(out, text)) return;
    Unicode::AppendUTF8(out, unistring::ConvertToXMLEntities(unistring::WrapWithCDATAIfSafe(text, false)));
}

bool TF_XML::AppendPlainCDATAValue_UTF8(std::string& out, View text) {
    if (text.empty()) return false;
    const size_t start = out.size();
    // A unit of the basic plane takes at most three bytes.
    out.resize(start + kBeginCDATA.size() + 3 * text.size() + kEndCDATA.size());
    char* bytes = std::ranges::copy(kBeginCDATA, out.data() + start).out;
    bool bracket = false;
    for (const unichar unit : text) {
        if (unit < 0x80) {
            if (!IsPlainASCII(unit)) return Undo(out, start);
            bracket |= unit == u']';
            *bytes++ = static_cast<char>(unit);
        } else if (unit < 0x800) {
            *bytes++ = static_cast<char>(0xC0 | unit >> 6);
            *bytes++ = static_cast<char>(0x80 | (unit & 0x3F));
        } else if (unit < kFirstSurrogate || (unit >= kFirstPrivateUse && unit < kFirstNonCharacter)) {
            *bytes++ = static_cast<char>(0xE0 | unit >> 12);
            *bytes++ = static_cast<char>(0x80 | (unit >> 6 & 0x3F));
            *bytes++ = static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            return Undo(out, start);
        }
    }
    if (bracket && text.find(Unicode::kTFXML_EndCDATA) != View::npos) return Undo(out, start);
    bytes = std::ranges::copy(kEndCDATA, bytes).out;
    out.resize(static_cast<size_t>(bytes - out.data()));
    return true;
}

bool TF_XML::AppendPlainCDATAValue_ASCII(std::string& out, std::string_view ascii) {
    if (ascii.empty()) return false;
    // Values are short: the whole value is looked at, without a branch for each character.
    bool refused = false;
    bool bracket = false;
    for (const char byte : ascii) {
        refused |= !IsPlainASCII(static_cast<unsigned char>(byte));
        bracket |= byte == ']';
    }
    if (refused || (bracket && ascii.find(kEndCDATA) != std::string_view::npos)) return false;
    out += kBeginCDATA;
    out += ascii;
    out += kEndCDATA;
    return true;
}

Error TF_XML::WriteBuffer(const Results& results, Text& out, View prefix) const {
    return out.Set(Render(results, prefix).view());
}

Error TF_XML::WriteBuffer_UTF8(const Results& results, std::vector<std::string>& pieces) const {
    pieces.clear();
    if (!results) return {};
    Output output(pieces);
    unistring text;
    TreeWriter writer(*results, text, &output);
    writer.Write();
    Error error = writer.GetError();
    if (!error) error = output.Take(text);
    if (!error) error = output.Write();
    return error;
}

Error TF_XML::WriteFile(const Results& results, const UniversalPath& path, Task* task, uint32_t permissions) const {
    return WriteDocument(results, path, Unicode::Encoding::kUTF8, false, sUTF8XMLHeader, {}, task, permissions);
}

Error TF_XML::WriteFile_UTF8(const Results& results, const UniversalPath& path, View extraLine, bool withBOM) const {
    return WriteDocument(results, path, Unicode::Encoding::kUTF8, withBOM, sUTF8XMLHeader, extraLine);
}

Error TF_XML::WriteFile_UTF16(const Results& results, const UniversalPath& path, bool withBOM, View extraLine) const {
    const View declaration = withBOM ? kTFXML_XMLHeader_BOMPresent : kTFXML_XMLHeader_UTF16NoBOM;
    return WriteDocument(results, path, Unicode::Encoding::kUTF16LE, withBOM, declaration, extraLine);
}

}  // namespace Zelto
