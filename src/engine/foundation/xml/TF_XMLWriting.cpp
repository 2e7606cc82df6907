#include "basekit/io/File.h"
#include "basekit/text/Text.h"
#include "basekit/text/Unicode.h"
#include "engine/foundation/xml/TF_XML.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;
using View = std::u16string_view;

constexpr View sUTF8XMLHeader = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

/// Appends the text of a tree to a string.
class TreeWriter {
public:
    TreeWriter(const TF_XML_Results& tree, unistring& out)
        : mRoot(tree.GetNextPeer(nullptr)), mFlags(tree.GetXMLOutputFlags()), mOut(out) {}

    void Write() {
        for (const Node* node = mRoot; node;) {
            WriteStart(*node);
            if (node->firstChild) {
                node = node->firstChild;
                ++mDepth;
            } else {
                node = CloseFrom(node);
            }
            StartLine();
        }
    }

private:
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

    /// Closes the node and each ancestor that ends with it; returns the node that follows them.
    const Node* CloseFrom(const Node* node) {
        for (; node; node = node->parent) {
            mOut += u"</";
            mOut += node->name;
            mOut += u'>';
            if (node->next || node == mRoot) return node->next;
            --mDepth;
            StartLine();
        }
        return nullptr;
    }

    void StartLine() {
        if (mFlags & TF_XML_Results::kLineBreaks) mOut += Unicode::kLineFeed;
        if (mFlags & TF_XML_Results::kIndentation && mDepth > 0) mOut.append(mDepth, Unicode::kTab);
    }

    const Node* const mRoot;
    const uint32_t mFlags;
    unistring& mOut;
    int mDepth = 0;
};

unistring Render(const TF_XML::Results& results, unistring prefix) {
    if (results) TreeWriter(*results, prefix).Write();
    return prefix;
}

Error WriteDocument(const TF_XML::Results& results, const UniversalPath& path, Unicode::Encoding encoding, bool withBOM,
                    View declaration, View extraLine) {
    unistring head;
    if (withBOM) head += Unicode::kByteOrderMark;
    for (const View line : {declaration, extraLine}) {
        if (!line.empty()) head.append(line) += Unicode::kLineFeed;
    }
    const std::string bytes = Render(results, std::move(head)).ConvertToStdString(encoding);

    File file(path);
    if (Error error = file.PlatformCreate()) return error;
    if (Error error = file.Open(File::Permission::kReadWrite)) return error;
    Error error = file.Write(bytes.data(), bytes.size());
    error.KeepFirst(file.Close());
    return error;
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
