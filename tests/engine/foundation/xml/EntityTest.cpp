/*
 * Checks that each way of reading XML refuses a document which uses an entity that it declares
 * itself, and that the message names the entity. A table of readers wraps the tree, the event, the
 * pull and the element parses in one signature, each returning whether it failed and what it said.
 * The test runs the same documents through them all, and then makes sure that XML's own entities
 * still pass.
 */
#include "XMLFixture.h"
#include "engine/foundation/xml/TF_XML_SAX_Handler.h"

#include <functional>

#include "basekit/core/ErrorString.h"

namespace Zelto {

namespace {

/// Keeps what the parser says is wrong, and the text that it reports.
struct Heard : TF_XML_SAX_Handler {
    bool needProcessStartElement() override { return true; }
    bool needProcessStartElementExt() override { return true; }
    void processStartElementSub(const char* name, const char* value) override {
        // A null name marks the end of the start tag and carries no attribute.
        if (name) text += std::string(name) + "=" + value + ";";
    }
    void characters(const char* characters, int length) override { text.append(characters, length); }
    void error(const TF_XML_ParseError& problem) override { said += problem.text.ToUTF8() + "\n"; }
    // Fatal errors join the others, so `said` holds whatever the parser complained of.
    void fatalError(const TF_XML_ParseError& problem) override { error(problem); }

    std::string text;
    std::string said;
};

/// Takes every element whole.
struct Elements : TF_XML_Parser::ElementStream {
    bool IsContainer(const TF_XML_Results&, const TF_XML_Result* parent, std::u16string_view) override {
        // Only the root has no parent, so the root alone is a container and its children are built
        // whole.
        return !parent;
    }
    bool TakeElement(TF_XML_Results&, TF_XML_Result*) override { return true; }
};

/// How one reader took a document: whether it failed, and what it said.
struct Reading {
    bool failed;
    std::string said;
};

class EntityTest : public XMLFixture {
protected:
    Reading Tree(const UniversalPath& path) {
        // The tree is shared by the documents of a test, so what the last one left has to go
        // first.
        mTree->Reset();
        const auto parser = Parser(TF_XML_Parser::kDOM, 0);
        const auto errors = MakeRefCounted<TF_XML_Errors>();
        const Error error = parser->GetResults(parser->GetInputSource(path), mTree, errors);
        return {error != Error::kNone, errors->GetErrorTextIfAny(0).ToUTF8()};
    }
    Reading Events(const UniversalPath& path, uint32_t form, bool pull) {
        const auto parser = Parser(TF_XML_Parser::kSAX, Option::kNoDTDValidation | form);
        Heard heard;
        // The handler is a local that the parser only points to; both end with this call.
        parser->SetSAXHandler(&heard);
        if (!pull) return {parser->Parse(parser->GetInputSource(path)) != Error::kNone, heard.said};
        if (parser->ParseFirst(parser->GetInputSource(path))) {
            while (parser->ParseNext()) {
            }
        }
        // The pull calls return no error code, so a failure shows only in what the handler heard.
        return {!heard.said.empty(), heard.said};
    }
    Reading Stream(const UniversalPath& path) {
        const auto parser = Parser(TF_XML_Parser::kSAX, Option::kNoDTDValidation);
        Elements elements;
        const Error error =
            parser->ParseElements(parser->GetInputSource(path), MakeRefCounted<TF_XML_Results>(), elements);
        // This form has no handler, and its message is the text of the returned error.
        return {error != Error::kNone, ErrorString(error).GetText().ToUTF8()};
    }

    std::vector<std::pair<std::string, std::function<Reading(const UniversalPath&)>>> Readers() {
        return {
            {"tree", [this](const UniversalPath& path) { return Tree(path); }},
            {"events", [this](const UniversalPath& path) { return Events(path, 0, false); }},
            {"pull by nodes", [this](const UniversalPath& path) { return Events(path, 0, true); }},
            {"pull by stretches",
             [this](const UniversalPath& path) { return Events(path, TF_XML_Settings::kPullByStretches, true); }},
            {"elements", [this](const UniversalPath& path) { return Stream(path); }},
        };
    }
};

TEST_F(EntityTest, ADocumentThatUsesAnEntityOfItsOwnIsRefusedNamingIt) {
    const std::string declared = "<!DOCTYPE r [<!ENTITY co ' and Co'>]>";
    // The entity stands in an element's text, in an attribute's value, and in text beside an
    // element, as the readers meet these in different places.
    const std::string documents[] = {
        declared + "<r><s>S&co;</s></r>",
        declared + "<r><s n='S&co;'/></r>",
        declared + "<r>S&co;<s/></r>",
    };
    for (auto& [name, read] : Readers()) {
        SCOPED_TRACE(name);
        for (const std::string& document : documents) {
            const Reading reading = read(FileWith("entity.xml", document));
            EXPECT_TRUE(reading.failed) << document;
            EXPECT_THAT(reading.said, testing::HasSubstr("uses the entity \"co\"")) << document;
        }
        // One that is used but not declared is named too.
        const Reading undeclared = read(FileWith("undeclared.xml", "<r><s>S&co;</s></r>"));
        EXPECT_TRUE(undeclared.failed);
        // The wording may differ between readers here, so only the name is held fast.
        EXPECT_THAT(undeclared.said, testing::ContainsRegex("[Ee]ntity .co."));
        // Those of XML itself, and characters by number, are read as ever.
        const Reading plain = read(FileWith("plain.xml", declared + "<r><s n='&amp;&#38;'>&lt;&#233;</s></r>"));
        EXPECT_FALSE(plain.failed) << plain.said;
    }
}

}  // namespace

}  // namespace Zelto
