#pragma once

// Writing classic documents as text and reading them back, as the clipboard does.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "basekit/text/Text.h"
#include "engine/foundation/xml/TF_XML.h"
#include "support/basekit/Sandbox.h"

#include <gtest/gtest.h>

namespace Zelto::Test {

inline std::string WriteDocument(const RefCountedObjPtr<TF_XML_Results>& tree) {
    Text text;
    EXPECT_FALSE(TF_XML().WriteBuffer(tree, text));
    return text.GetString().ToUTF8();
}

inline RefCountedObjPtr<TF_XML_Results> ParseDocument(const std::string& bytes) {
    TF_XML xml;
    const auto parser = xml.GetParser(TF_XML_Parser::kDOM);
    const auto settings = parser->GetSettings();
    settings->SetOption(TF_XML_Settings::kElementsOnly | TF_XML_Settings::kDropBlanks, true);
    EXPECT_FALSE(parser->Initialize(settings));
    auto tree = MakeRefCounted<TF_XML_Results>(16);
    EXPECT_FALSE(parser->GetResults(parser->GetInputSource(bytes.data(), bytes.size()), tree)) << bytes;
    return tree;
}

/// Whether an independent checker takes the text as well-formed XML. The text goes through a pipe, so that tests
/// that run at the same time never check each other's documents.
inline bool IsWellFormed(const std::string& bytes) {
    FILE* checker = popen("xmllint --noout - 2>/dev/null", "w");
    if (!checker) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), checker) == bytes.size();
    return pclose(checker) == 0 && written;
}

}  // namespace Zelto::Test
