#pragma once

// A director with an XML toolkit, a source file with a small solution, and a second file to apply documents to.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "basekit/text/Text.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/template/DynamicTemplateXML_Director.h"
#include "support/basekit/Sandbox.h"
#include "support/engine/SolutionBuilder.h"

#include <gtest/gtest.h>

namespace Zelto::Test {

struct TemplateFixture : testing::Test, SmallSolution {
    using Director = DynamicTemplateXML_Director;
    using Component = DynamicTemplateXML_DirectorInterface::Component;
    using Document = Director::Document;

    TemplateFixture() {
        director.SetXMLSupport(&xml);
        // Documents of this version have no replace pass over value lists; the replace actions have their own tests.
        director.SetXMLVersion(kBy2024XMLVersion);
    }

    /// The document as text, from its root on.
    std::string Render(const Document& document) const {
        Text text;
        EXPECT_FALSE(xml.WriteBuffer(document, text));
        return text.GetString().ToUTF8();
    }
    /// Parses text as the director's loader does; a document that does not parse is empty.
    Document Load(const std::string& text) {
        Document document;
        loaded = director.GetXMLFromString(unistring::FromUTF8(text), document, &xml);
        if (!document) document = MakeRefCounted<TF_XML_Results>();
        return document;
    }
    /// Saves the source with the mask, in the processing mode.
    Document Save(Director::DatabaseComponentFlags mask, uint32_t mode = 12) {
        Document document = MakeRefCounted<TF_XML_Results>();
        director.SetProcessingMode(mode);
        EXPECT_FALSE(director.SerializeFileIntoXML(File(), document, mask, false, false));
        return document;
    }

    /// The text without the identities that a new file gives its members: the content of every "UUID" element, the
    /// source UUIDs that pasted members keep, the header's time and file, and the digests of layout objects, which
    /// cover their identities.
    static std::string WithoutMemberIdentity(const std::string& text) {
        static const std::regex uuid("<UUID[^>]*>[^<]*</UUID>");
        static const std::regex source("<SourceUUID>[^<]*</SourceUUID>");
        static const std::regex stamp(" (timestamp|UUID|File|hash)=\"[^\"]*\"");
        return std::regex_replace(std::regex_replace(std::regex_replace(text, uuid, "<UUID/>"), source, ""), stamp, "");
    }
    /// The document of the file for the mask, written as a save as XML does.
    std::string SaveOf(DBFileUser& file, Director::DatabaseComponentFlags mask) {
        Document document = MakeRefCounted<TF_XML_Results>();
        director.SetProcessingMode(12);
        EXPECT_FALSE(director.SerializeFileIntoXML(file, document, mask, false, false));
        return Render(document);
    }
    /// Applies the text to the file in the processing mode.
    Error ApplyTo(DBFileUser& file, const std::string& text, Director::DatabaseComponentFlags mask,
                  uint32_t mode = 13) {
        Document document = Load(text);
        director.SetProcessingMode(mode);
        return director.DeserializeFileFromXML(file, document, mask, false);
    }

    /// Whether an independent checker takes the text as well-formed XML. Each check has a folder of its own, so that
    /// tests that run at the same time never check each other's documents.
    static bool IsWellFormed(const std::string& bytes, const std::string& name = "template-document.xml") {
        const TempFolder folder;
        const std::filesystem::path path = folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        const std::string command = "xmllint --noout '" + path.string() + "' 2>/dev/null";
        return std::system(command.c_str()) == 0;
    }

    TF_XML xml;
    Director director;
    EngineDatabase destination;
    bool loaded = false;
};

}  // namespace Zelto::Test
