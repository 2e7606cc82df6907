#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/io/File.h"
#include "engine/foundation/xml/TF_XML_Parser.h"
#include "engine/foundation/xml/TF_XML_Results.h"

namespace Zelto {

class Task;
class Text;
class UniversalPath;

// The XML declarations.
inline constexpr std::u16string_view kTFXML_XMLHeader_BOMPresent = u"<?xml version=\"1.0\"?>";
inline constexpr std::u16string_view kTFXML_XMLHeader_UTF16NoBOM = u"<?xml version=\"1.0\" encoding=\"utf-16\"?>";
inline constexpr std::u16string_view kTFXML_XMLHeader_UTF8NoBOM = u"<?xml version=\"1.0\" encoding=\"utf-8\"?>";

/// The XML toolkit: makes parsers, which it must outlive, and writes trees as text.
///
///     TF_XML xml;
///     auto parser = xml.GetParser(TF_XML_Parser::kDOM);
///     auto settings = parser->GetSettings();
///     settings->SetOption(TF_XML_Settings::kElementsOnly | TF_XML_Settings::kDropBlanks, true);
///     parser->Initialize(settings);
///     auto tree = MakeRefCounted<TF_XML_Results>();
///     Error error = parser->GetResults(parser->GetInputSource(path), tree);
class TF_XML {
public:
    using Results = RefCountedObjPtr<TF_XML_Results>;

    /// These two bracket the library's use of libxml2. The end gives back libxml2's entity loader, the one hook of the
    /// process that the library takes, and leaves libxml2 itself to the host.
    static void Init();
    static void Exit();
    /// These two bracket one caller's XML work.
    static Error Startup();
    static Error Shutdown();
    bool IsValid() const { return true; }

    /// A new parser; null for a number that is no parser type.
    RefCountedObjPtr<TF_XML_Parser> GetParser(TF_XML_Parser::ParserType type);
    /// Whether this toolkit made the parser.
    bool IsValidParser(const RefCountedObjPtr<TF_XML_Parser>& parser) const;

    /// Replaces `out` with the prefix and the text of the tree's first top-level node and of its peers. Each element
    /// has a start and an end tag, with its value before its children. Values are escaped; names are not.
    Error WriteBuffer(const Results& results, Text& out, std::u16string_view prefix = {}) const;
    /// Replaces `pieces` with the same text as UTF-8, in pieces of about a mebibyte, so that no part of it is ever held
    /// twice.
    Error WriteBuffer_UTF8(const Results& results, std::vector<std::string>& pieces) const;

    /// These replace the file's content with a declaration, the extra line unless it is empty, and the tree's text. The
    /// document is written beside the file and takes its place only when it is whole and on the disk: the first failure
    /// ends the writing and leaves the file as it was.
    /// With a task, which is asked every so many nodes whether the writing goes on without moving its progress, a stop
    /// ends the writing with kUserCanceled and leaves the file as it was too. The file has no permission bit (of 0777)
    /// beyond `permissions`, as for a document that holds what not everybody may read.
    Error WriteFile(const Results& results, const UniversalPath& path, Task* task = nullptr,
                    uint32_t permissions = File::kAllPermissions) const;
    Error WriteFile_UTF8(const Results& results, const UniversalPath& path, std::u16string_view extraLine,
                         bool withBOM) const;
    /// Little-endian.
    Error WriteFile_UTF16(const Results& results, const UniversalPath& path, bool withBOM,
                          std::u16string_view extraLine) const;

    // Pieces of text for a `TF_XML_Results::TextSource`, each as UTF-8 files hold it

    /// The text of the node with its subtree as the writer writes it at the depth in the tree, cut at the holes, values
    /// of elements or attributes in the subtree, which are left out: one piece more than the holes written, in order.
    static std::vector<std::string> WriteTemplate_UTF8(const TF_XML_Results& tree, const TF_XML_Result* node, int depth,
                                                       std::span<const TF_XML_Result* const> holes = {});
    /// What the writer puts before a child that stands at the depth, and before the end tag of a node with children
    /// at the depth.
    static void AppendLineStart_UTF8(std::string& out, uint32_t flags, int depth);
    /// The value that `TF_XML_Results::SetValueAsCDATA` gives a node, as the writer writes it.
    static void AppendCDATAValue_UTF8(std::string& out, std::u16string_view text);
    /// The same for a value that stands in one section as it is, as most do: not empty, and with no character that XML
    /// refuses, no return, nothing beyond the basic plane and no end of a section. False, with nothing appended, for
    /// any other, which `AppendCDATAValue_UTF8` writes.
    static bool AppendPlainCDATAValue_UTF8(std::string& out, std::u16string_view text);
    /// The same for a value of ASCII characters, which stand in UTF-8 as they are.
    static bool AppendPlainCDATAValue_ASCII(std::string& out, std::string_view ascii);
};

}  // namespace Zelto
