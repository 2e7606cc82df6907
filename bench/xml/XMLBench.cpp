/*
 * Writes an XML document of a chosen number of megabytes to a temporary folder, then times what
 * can be done with it: parsing into a tree, pulling through an event parser in two forms, checking
 * by the xmllint program, and writing a tree back. Each benchmark makes its own document before
 * its timed loop, so generating it is not measured. The size in megabytes is also the N against
 * which the growth is fitted. An operation that reports failure marks its benchmark as skipped
 * with an error, so that it does not pass for a fast result.
 */
#include <benchmark/benchmark.h>

#include "basekit/io/UniversalPath.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/foundation/xml/TF_XML_SAX_Handler.h"
#include "support/basekit/Sandbox.h"

namespace Zelto {

// Parsing and writing should grow linearly with the document, and parsing stay within three times xmllint's time.
namespace {

/// A file of indented records, as many megabytes long as the benchmark's argument says.
class Document {
public:
    explicit Document(benchmark::State& state) {
        std::string text = "<Records>\n";
        // The length is tested before each record, so the text passes the mark by less than one
        // record; the closing tag then comes on top.
        for (int id = 0; std::ssize(text) < state.range(0) * 1'000'000; ++id) {
            const std::string number = std::to_string(id);
            // The two hex escapes are one character in UTF-8. The space after them matters: a hex
            // digit there would be read as part of the second escape.
            text += "  <Record id=\"" + number + "\" modified=\"2024-05-17\">\n    <Name>Customer " + number +
                    "</Name>\n    <Note>Pays late &amp; prefers the caf\xC3\xA9 by the station.</Note>\n  </Record>\n";
        }
        Test::WriteFile(Path(), text + "</Records>\n");
        state.SetComplexityN(state.range(0));
    }

    std::string Path() const { return mFolder / "document.xml"; }

    RefCountedObjPtr<TF_XML_Results> Parse(benchmark::State& state) {
        const auto parser = mXML.GetParser(TF_XML_Parser::kDOM);
        parser->Initialize(parser->GetSettings());
        const auto tree = MakeRefCounted<TF_XML_Results>();
        // A true result means failure here, the opposite of ParseFirst in Pull.
        if (parser->GetResults(parser->GetInputSource(UniversalPath::FromPosixPath(Path())), tree)) {
            state.SkipWithError("the document did not parse");
        }
        return tree;
    }

    /// Pulls every node of the document through an event parser, by node or by stretches.
    void Pull(benchmark::State& state, uint32_t form) {
        // Counts the start tags, so that a pull that delivered nothing can be told from a quick
        // one. It is declared before the parser's handle and so outlives it, since the parser
        // calls it during the pull.
        struct Tags : TF_XML_SAX_Handler {
            bool needProcessStartElement() override { return true; }
            void processStartElementCount(const char*) override { ++elements; }
            int64_t elements = 0;
        } tags;
        const auto parser = mXML.GetParser(TF_XML_Parser::kSAX);
        const auto settings = parser->GetSettings();
        // Both options go in as one mask: a form of 0 leaves only kNoDTDValidation, which gives
        // the pull by node.
        settings->SetOption(TF_XML_Settings::kNoDTDValidation | form, true);
        parser->Initialize(settings);
        parser->SetSAXHandler(&tags);
        if (!parser->ParseFirst(parser->GetInputSource(UniversalPath::FromPosixPath(Path())))) {
            state.SkipWithError("the document did not open");
        }
        // The body is empty because the work happens inside ParseNext, which reports to the
        // handler.
        while (parser->ParseNext()) {
        }
        if (tags.elements == 0) state.SkipWithError("no element was read");
    }

private:
    Test::TempFolder mFolder;
    TF_XML mXML;
};

void Parse(benchmark::State& state) {
    Document document(state);
    // The returned tree is dropped at once, so the time includes releasing it.
    for (auto _ : state) document.Parse(state);
}

// A reader takes the library's hold on the thread's handlers of libxml2's messages for each node.
void PullByNode(benchmark::State& state) {
    Document document(state);
    for (auto _ : state) document.Pull(state, 0);
}

void PullByStretches(benchmark::State& state) {
    Document document(state);
    for (auto _ : state) document.Pull(state, TF_XML_Settings::kPullByStretches);
}

// The time includes starting a process for each pass, which weighs most on the smallest document.
void Xmllint(benchmark::State& state) {
    const Document document(state);
    for (auto _ : state) {
        if (Test::RunProgram({"xmllint", "--noout", document.Path()}).status != 0)
            state.SkipWithError("xmllint failed");
    }
}

void Write(benchmark::State& state) {
    Document document(state);
    // Parsed once, outside the timing. The writes then replace the very file that it was read
    // from, which is no longer needed.
    const auto tree = document.Parse(state);
    for (auto _ : state) {
        if (TF_XML().WriteFile(tree, UniversalPath::FromPosixPath(document.Path())))
            state.SkipWithError("the write failed");
    }
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("MB")->Arg(1)->Arg(10)->Arg(25)->Arg(50);
    // Real time, since the work of xmllint is done in another process and would not show in this
    // one's CPU time.
    benchmark->UseRealTime()->Unit(benchmark::kMillisecond)->Complexity();
}

BENCHMARK(Parse)->Apply(Sizes);
BENCHMARK(PullByNode)->Apply(Sizes);
BENCHMARK(PullByStretches)->Apply(Sizes);
BENCHMARK(Xmllint)->Apply(Sizes);
BENCHMARK(Write)->Apply(Sizes);

}  // namespace

}  // namespace Zelto
