#pragma once

namespace Zelto {

class ThemeMetadata;
struct TF_XML_Result;

/// A theme in the classic XML grammar.
class XMLTheme {
public:
    // TODO(xml): writing and reading the Theme element

    /// Each child of the element is a category, and each of its children an entry. Entries without text are skipped.
    static void ReadMetadataNode(const TF_XML_Result* metadataElement, ThemeMetadata& metadata);
};

}  // namespace Zelto
