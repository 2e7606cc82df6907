/*
 * Runs gzip-packed XML files, whole, cut and damaged, through six ways of reading and compares how
 * they end. The tree parser, the event parser (pushed, or pulled in two forms) and the transformer
 * (packed document or packed stylesheet) are each wrapped as a function from a path to a Reading.
 * One generated document serves them all, because a stylesheet is itself well-formed XML. The
 * readers share the fixture's tree and folder, so files of the same name are overwritten from one
 * reading to the next.
 */
#include "XMLFixture.h"
#include "engine/foundation/xml/TF_XML_SAX_Handler.h"
#include "engine/foundation/xml/TF_XSL.h"

#include <functional>
#include <random>

namespace Zelto {

namespace {

/// Keeps what the parser says is wrong.
struct Complaints : TF_XML_SAX_Handler {
    bool needProcessStartElement() override { return true; }
    bool needProcessStartElementExt() override { return true; }
    // Messages are joined, one to a line, so an early one is still there when a later one follows.
    // Pull reading also takes a non-empty text as its sign of failure.
    void error(const TF_XML_ParseError& problem) override { text += problem.text.ToUTF8() + "\n"; }
    void fatalError(const TF_XML_ParseError& problem) override { error(problem); }

    std::string text;
};

/// How one reader of the library took a file: whether it failed, and what it said.
struct Reading {
    bool failed;
    std::string said;
};

class PackedFileTest : public XMLFixture {
protected:
    /// A stylesheet, and so a document for any reader, of rows of letters that gzip packs into more than one of the
    /// reader's chunks of input.
    static std::string Document() {
        // The seed is fixed and the standard fixes the generator's output, so the bytes are the
        // same on each run. Evenly spread letters carry about 4.7 bits apiece, so the 120000 of
        // them stay near 70 KB however well they are packed.
        std::mt19937 letters(7);
        std::string document =
            "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'><xsl:output "
            "method='text'/><xsl:variable name='rows'>";
        for (int row = 0; row < 2000; ++row) {
            document += "<row n='" + std::to_string(row) + "'>";
            for (int letter = 0; letter < 60; ++letter) document += static_cast<char>('a' + letters() % 26);
            document += "</row>";
        }
        return document + "</xsl:variable><xsl:template match='/'>x</xsl:template></xsl:stylesheet>";
    }

    Reading Tree(const UniversalPath& path) {
        mTree->Reset();
        const auto parser = Parser(TF_XML_Parser::kDOM, 0);
        const auto errors = MakeRefCounted<TF_XML_Errors>();
        const Error error = parser->GetResults(parser->GetInputSource(path), mTree, errors);
        // A failed parse must leave no nodes at all, and a good one at least one. The Reset()
        // above keeps an earlier reading's nodes out of this count.
        EXPECT_EQ(error != Error::kNone, mTree->GetNumberOfParsedItems() == 0);
        return {error != Error::kNone, errors->GetErrorTextIfAny(0).ToUTF8()};
    }

    Reading Events(const UniversalPath& path, uint32_t form, bool pull) {
        const auto parser = Parser(TF_XML_Parser::kSAX, Option::kNoDTDValidation | form);
        Complaints complaints;
        parser->SetSAXHandler(&complaints);
        // Braces evaluate from left to right, so the parse has run before its complaints are
        // copied. With the two swapped, the text would be empty.
        if (!pull) return {parser->Parse(parser->GetInputSource(path)) != Error::kNone, complaints.text};
        if (!parser->ParseFirst(parser->GetInputSource(path))) return {true, complaints.text};
        // ParseNext() returns false at the end of the document and also after a failure, so the
        // loop cannot tell the two apart; the complaints do.
        while (parser->ParseNext()) {
        }
        return {!complaints.text.empty(), complaints.text};
    }

    Reading Transform(const UniversalPath& document, const UniversalPath& stylesheet) {
        TF_XSL xsl;
        const UniversalPath output = PathOf("out");
        const bool done = xsl.transform(document.GetCommandLineFormat(), stylesheet.GetCommandLineFormat(),
                                        output.GetCommandLineFormat());
        return {!done, xsl.errorText.ToUTF8()};
    }

    /// Each reader of packed files, by name, on the file at a path.
    std::vector<std::pair<std::string, std::function<Reading(const UniversalPath&)>>> Readers() {
        // These two are not packed, so a failure in a transformation comes from the file under
        // test. The functions below hold the paths by value because they run after this method has
        // returned.
        const UniversalPath plainStylesheet = FileWith("plain.xsl", kStylesheet);
        const UniversalPath plainDocument = FileWith("plain.xml", "<rows/>");
        return {
            {"tree", [this](const UniversalPath& path) { return Tree(path); }},
            {"events", [this](const UniversalPath& path) { return Events(path, 0, false); }},
            {"pull by nodes", [this](const UniversalPath& path) { return Events(path, 0, true); }},
            {"pull by stretches",
             [this](const UniversalPath& path) { return Events(path, TF_XML_Settings::kPullByStretches, true); }},
            {"transformed document",
             [this, plainStylesheet](const UniversalPath& path) { return Transform(path, plainStylesheet); }},
            {"stylesheet", [this, plainDocument](const UniversalPath& path) { return Transform(plainDocument, path); }},
        };
    }

    static constexpr const char* kStylesheet =
        "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'><xsl:output method='text'/>"
        "<xsl:template match='/'><xsl:value-of select='count(//row)'/></xsl:template></xsl:stylesheet>";
};

TEST_F(PackedFileTest, AFileCutAnywhereFailsEveryReaderAsCut) {
    const std::string document = Document();
    const std::string single = Gzipped({document});
    const std::string half = document.substr(0, document.size() / 2), rest = document.substr(document.size() / 2);
    const std::string second = Gzipped({rest});
    const std::string twoMembers = Gzipped({half}) + second;
    // The trailer is the last 8 bytes of a member, after its last byte of data; the reader takes 64 KiB at a time.
    constexpr size_t kTrailer = 8;
    // The longest fixed cut keeps 65537 bytes. Were the packed file no longer than that, substr()
    // would return it whole and nothing would be cut.
    ASSERT_GT(single.size(), size_t{70000});
    std::vector<std::pair<std::string, std::string>> cuts;
    for (const size_t kept : {size_t{2}, size_t{5}, size_t{10}, size_t{11}, single.size() / 2, size_t{65535},
                              size_t{65536}, size_t{65537}}) {
        cuts.emplace_back("single cut to " + std::to_string(kept), single.substr(0, kept));
    }
    // Losing 1 to 8 bytes cuts into the trailer while the packed data is complete; losing 9 takes
    // the last byte of data too.
    for (size_t lost = 1; lost <= kTrailer + 1; ++lost) {
        cuts.emplace_back("single less " + std::to_string(lost), single.substr(0, single.size() - lost));
    }
    for (const size_t kept : {size_t{2}, size_t{3}, size_t{10}, second.size() - kTrailer, second.size() - 1}) {
        cuts.emplace_back("second member cut to " + std::to_string(kept),
                          twoMembers.substr(0, twoMembers.size() - second.size() + kept));
    }
    std::string damaged = single;
    // The trailer begins with the checksum, so this flips one bit of it. The data still unpacks to
    // the right length, and just the comparison of checksums can notice.
    damaged[damaged.size() - kTrailer] ^= 1;  // the checksum

    for (auto& [name, read] : Readers()) {
        SCOPED_TRACE(name);
        for (const std::string& whole : {single, twoMembers}) {
            const Reading reading = read(FileWith("whole.xml", whole));
            EXPECT_FALSE(reading.failed) << reading.said;
        }
        for (const auto& [cut, bytes] : cuts) {
            const Reading reading = read(FileWith("cut.xml", bytes));
            EXPECT_TRUE(reading.failed) << cut;
            EXPECT_THAT(reading.said, testing::HasSubstr("cut short")) << cut;
        }
        const Reading reading = read(FileWith("damaged.xml", damaged));
        EXPECT_TRUE(reading.failed);
        EXPECT_THAT(reading.said, testing::HasSubstr("damaged"));
    }
}

}  // namespace

}  // namespace Zelto
