#include <functional>
#include <vector>

#include "basekit/io/File.h"
#include "basekit/text/Text.h"
#include "basekit/text/Unicode.h"
#include "engine/foundation/xml/TF_XML.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;
using View = std::u16string_view;

constexpr View sUTF8XMLHeader = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

/// Hands on the text written so far, and empties it.
using Flush = std::function<Error(unistring&)>;

/// How much text the writer gathers before it hands it on.
constexpr size_t kFlushSize = size_t{1} << 20;

/// Appends the text of a tree to a string.
class TreeWriter {
public:
    TreeWriter(const TF_XML_Results& tree, unistring& out, const Flush* flush = nullptr)
        : mTree(tree), mRoot(tree.GetNextPeer(nullptr)), mFlags(tree.GetXMLOutputFlags()), mOut(out), mFlush(flush) {}

    /// The top-level nodes, each followed by a line break when the flags ask for one.
    void Write() {
        for (const Node* node = mRoot; node;) {
            if (!WriteNode(node)) return;
            StartLine();
        }
    }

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
          mFlush(outer.mFlush),
          mDepth(outer.mDepth) {}

    /// Writes the node's start and steps to the node that follows it; false once the walk is over.
    bool WriteNode(const Node*& node) {
        WriteStart(*node);
        if (node->firstChild) {
            node = node->firstChild;
            ++mDepth;
            return true;
        }
        if (const TF_XML_Results::ChildSource* source = mTree.GetDeferredChildren(node)) WriteDeferred(*node, *source);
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
            mOut += unistring::EscapeXML(attribute->value);  // A CDATA section cannot stand in an attribute.
            mOut += u'"';
        }
        mOut += u'>';
        if (!node.value.empty()) mOut += unistring::ConvertToXMLEntities(node.value);
    }

    /// The children that the source makes, laid out as the node's own children would be.
    void WriteDeferred(const Node& node, const TF_XML_Results::ChildSource& source) {
        TF_XML_Results scratch(mFlags);
        scratch.SetStandaloneBinary(mTree.GetStandaloneBinary());
        const Node* header = mTree.GetNextPeer(nullptr);
        bool any = false;
        for (size_t index = 0; !mError; ++index) {
            scratch.Reset();
            Node* top = scratch.AddPeer(header ? View(header->name) : View(node.name), {});
            if (header) CopyAttributes(*header, scratch, top);
            Node* parent = header ? scratch.AddChild(node.name, {}, top) : top;
            if (!source(scratch, parent, index)) break;
            for (const Node* child = parent->firstChild; child; child = child->next) {
                if (!any) ++mDepth;
                any = true;
                StartLine();
                TreeWriter(*this, scratch, child).Write();
            }
            if (mFlush && mOut.size() >= kFlushSize) mError = (*mFlush)(mOut);
        }
        if (!any) return;
        --mDepth;
        StartLine();
    }

    static void CopyAttributes(const Node& from, TF_XML_Results& tree, Node* to) {
        std::vector<const Node*> attributes;
        for (const Node* attribute = from.firstAttribute; attribute; attribute = attribute->next) {
            attributes.push_back(attribute);
        }
        // Each new attribute goes first.
        for (auto attribute = attributes.rbegin(); attribute != attributes.rend(); ++attribute) {
            tree.SetAttribute((*attribute)->name, (*attribute)->value, to);
        }
    }

    /// Closes the node and each ancestor that ends with it; returns the node that follows them.
    const Node* CloseFrom(const Node* node) {
        for (; node; node = node->parent) {
            mOut += u"</";
            mOut += node->name;
            mOut += u'>';
            if (node == mRoot) return mSingle ? nullptr : node->next;
            if (node->next) return node->next;
            --mDepth;
            StartLine();
        }
        return nullptr;
    }

    void StartLine() {
        if (mFlags & TF_XML_Results::kLineBreaks) mOut += Unicode::kLineFeed;
        if (mFlags & TF_XML_Results::kIndentation && mDepth > 0) mOut.append(mDepth, Unicode::kTab);
    }

    const TF_XML_Results& mTree;
    const Node* const mRoot;
    const bool mSingle = false;  ///< Only the root's subtree, with no line break after it.
    const uint32_t mFlags;
    unistring& mOut;
    const Flush* const mFlush;
    int mDepth = 0;
    Error mError;
};

unistring Render(const TF_XML::Results& results, unistring prefix) {
    if (results) TreeWriter(*results, prefix).Write();
    return prefix;
}

/// The text goes to the file as it is made, so that a document whose rows are made while it is written never stands
/// in memory whole.
Error WriteDocument(const TF_XML::Results& results, const UniversalPath& path, Unicode::Encoding encoding, bool withBOM,
                    View declaration, View extraLine) {
    unistring text;
    if (withBOM) text += Unicode::kByteOrderMark;
    for (const View line : {declaration, extraLine}) {
        if (!line.empty()) text.append(line) += Unicode::kLineFeed;
    }

    // A document that cannot be written whole leaves the earlier one in place.
    FileReplacement file;
    if (Error error = file.Begin(path)) return error;
    const Flush flush = [&file, encoding](unistring& written) {
        const std::string bytes = written.ConvertToStdString(encoding);
        written.clear();
        return bytes.empty() ? Error() : file.Write(bytes);
    };
    Error error;
    if (results) {
        TreeWriter writer(*results, text, &flush);
        writer.Write();
        error = writer.GetError();
    }
    if (!error) error = flush(text);
    return error ? error : file.Commit();
}

}  // namespace

Error TF_XML::WriteBuffer(const Results& results, Text& out, View prefix) const {
    return out.Set(Render(results, prefix).view());
}

Error TF_XML::WriteFile(const Results& results, const UniversalPath& path) const {
    return WriteFile_UTF8(results, path, {}, false);
}

Error TF_XML::WriteFile_UTF8(const Results& results, const UniversalPath& path, View extraLine, bool withBOM) const {
    return WriteDocument(results, path, Unicode::Encoding::kUTF8, withBOM, sUTF8XMLHeader, extraLine);
}

Error TF_XML::WriteFile_UTF16(const Results& results, const UniversalPath& path, bool withBOM, View extraLine) const {
    const View declaration = withBOM ? kTFXML_XMLHeader_BOMPresent : kTFXML_XMLHeader_UTF16NoBOM;
    return WriteDocument(results, path, Unicode::Encoding::kUTF16LE, withBOM, declaration, extraLine);
}

}  // namespace Zelto
