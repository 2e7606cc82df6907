#include <gtest/gtest.h>

#include <regex>

#include "datacore/library/DBBinaryData.h"
#include "engine/script/StepSlots.h"
#include "support/basekit/SamplePDF.h"
#include "support/basekit/Sandbox.h"
#include "support/engine/ScriptRunner.h"

namespace Zelto::Test {
namespace {

using enum StepId;

class PDFStepsTest : public testing::Test, public ScriptRunner {
protected:
    using ScriptRunner::Run;

    PDFStepsTest() {
        WriteFile(folder / "a.pdf", OnePagePDF("first"));
        WriteFile(folder / "b.pdf", OnePagePDF("second"));
        WriteFile(folder / "other.pdf", "keep");
    }

    std::string PathOf(const std::string& name) const { return (folder / name).string(); }

    /// Whether qpdf finds the file sound, and the words of its pages in order.
    std::string PagesOf(const std::string& name) const {
        if (RunProgram({"qpdf", "--check", PathOf(name)}).status != 0) return "damaged";
        std::string text = RunProgram({"qpdf", "--qdf", PathOf(name), "-"}).output;
        std::string words;
        const std::regex word("first|second");
        for (auto match = std::sregex_iterator(text.begin(), text.end(), word); match != std::sregex_iterator();
             ++match) {
            words += (words.empty() ? "" : " ") + match->str();
        }
        return words;
    }

    /// The step keeps or takes the document in the field or variable that it names.
    static ScriptWriter& InValue(ScriptWriter& script) {
        return script.With([](ScriptStep& step, ScriptStepList& list) {
            step.SetListValue(list, StepSlot::PDFFile::kSaveType, StepChoice::PDFPlace::kTarget);
        });
    }

    TempFolder folder;
};

TEST_F(PDFStepsTest, JoinsFilesAndWritesOnlyOverTheirOwnSource) {
    ScriptWriter script = Script();
    script.Add(kOpenPDFFile).Paths({PathOf("a.pdf")}).NoteError();
    script.Add(kOpenPDFFile).Paths({PathOf("b.pdf")}).NoteError();
    script.Add(kAppendPDFFile).Paths({PathOf("missing.pdf")}).NoteError();
    script.Add(kAppendPDFFile).Paths({PathOf("b.pdf")}).NoteError();
    script.Add(kClosePDFFile).Paths({PathOf("other.pdf")}).NoteError();
    script.Add(kClosePDFFile).Paths({PathOf("a.pdf")}).NoteError();
    // Nothing is open any more.
    script.Add(kAppendPDFFile).Paths({PathOf("b.pdf")}).NoteError();
    script.Add(kClosePDFFile).Paths({PathOf("c.pdf")}).NoteError();

    EXPECT_EQ(Run(script), "0 833 100 0 800 0 829 5");
    EXPECT_EQ(PagesOf("a.pdf"), "first second");
    EXPECT_EQ(ReadFile(folder / "other.pdf"), "keep");
}

TEST_F(PDFStepsTest, ASourceThatHoldsTooMuchIsRefusedWithItsBound) {
    WriteFile(folder / "deep.pdf", PageChainPDF(20000));
    // A page listed 1,000 times in a few hundred bytes, which could hold a page for every 4 of them.
    const std::string packed = PackedPagesPDF(0, 1000);
    WriteFile(folder / "long.pdf", packed);
    // A page listed 1,000 times in references of 6 bytes: each listing again costs what 16 pages do.
    const std::string repeated = RepeatedPagePDF(1000);
    WriteFile(folder / "repeated.pdf", repeated);
    const unistring kError = u"Get(LastError) & \": \" & Get(LastErrorDetail)";
    ScriptWriter script = Script();
    script.Add(kOpenPDFFile).Paths({PathOf("long.pdf")}).Note(kError);
    script.Add(kOpenPDFFile).Paths({PathOf("repeated.pdf")}).Note(kError);
    script.Add(kOpenPDFFile).Paths({PathOf("a.pdf")});
    script.Add(kAppendPDFFile).Paths({PathOf("deep.pdf")}).Note(kError);
    script.Add(kClosePDFFile).Paths({PathOf("a.pdf")}).NoteError();

    EXPECT_EQ(Run(script), "834: It lists more than " + std::to_string(packed.size() / 4) + " pages, as many as its " +
                               std::to_string(packed.size()) +
                               " bytes could hold. 834: It lists a page again at least " + "999 times, more than the " +
                               std::to_string((repeated.size() / 4 - 1) / 16) + " times that its " +
                               std::to_string(repeated.size()) +
                               " bytes allow. 834: Its pages are nested more than 256 levels deep. 0");
    EXPECT_EQ(PagesOf("a.pdf"), "first");
}

TEST_F(PDFStepsTest, ATargetThatCannotBeMadeIsAFileError) {
    ASSERT_EQ(Run(Script().Add(kOpenPDFFile).Paths({PathOf("a.pdf")}).NoteError()), "0");
    // The source goes, and a folder takes its name.
    std::filesystem::remove(folder / "a.pdf");
    std::filesystem::create_directory(folder / "a.pdf");
    EXPECT_EQ(Run(Script().Add(kClosePDFFile).Paths({PathOf("a.pdf")}).NoteError()), "800");
}

TEST_F(PDFStepsTest, KeepsADocumentInAVariableAndBeginsFromIt) {
    ScriptWriter script = Script();
    script.Add(kCreatePDFFile).NoteError();
    script.Add(kCreatePDFFile).NoteError();
    script.Add(kAppendPDFFile).Paths({PathOf("b.pdf")});
    script.Add(kAppendPDFFile).Paths({PathOf("a.pdf")});
    InValue(script.Add(kClosePDFFile)).Variable(u"$pdf").Calc(u"\"Report\"", StepSlot::PDFFile::kFileName).NoteError();
    script.Note(u"$pdf");
    InValue(script.Add(kOpenPDFFile)).Variable(u"$pdf").NoteError();
    script.Add(kAppendPDFFile).Paths({PathOf("b.pdf")});
    script.Add(kClosePDFFile).Paths({PathOf("new.pdf")}).NoteError();
    // A text is no document.
    script.Set(u"$text", u"\"words\"");
    InValue(script.Add(kOpenPDFFile)).Variable(u"$text").NoteError();

    EXPECT_EQ(Run(script), "0 833 0 Report.pdf 0 0 3");
    EXPECT_EQ(PagesOf("new.pdf"), "second first second");
}

TEST_F(PDFStepsTest, AnEmptyDocumentIsNeverWritten) {
    // Without an application to apply them, a document with options comes out empty.
    ScriptWriter script = Script();
    script.Add(kCreatePDFFile).Flag(StepFlag::kRestore);
    script.Add(kAppendPDFFile).Paths({PathOf("b.pdf")});
    script.Add(kClosePDFFile).Paths({PathOf("empty.pdf")}).NoteError();
    script.Add(kCreatePDFFile);
    script.Add(kCancelPDFFile).NoteError();
    script.Add(kAppendPDFFile).Paths({PathOf("b.pdf")}).NoteError();

    EXPECT_EQ(Run(script), "5 0 829");
    EXPECT_FALSE(std::filesystem::exists(folder / "empty.pdf"));
}

TEST_F(PDFStepsTest, PrintsOnlyValuesThatHoldAPDF) {
    const auto validate = [&](const unistring& name, QuadChar type) {
        DBData value;
        if (type != QuadChar::kType_None) {
            EXPECT_EQ(value.GetWritableBinaryData().LoadFromBytes(UniversalPath(UniversalPath::kType_File, {}, name),
                                                                  type, BlobProxy(std::string_view("%PDF"))),
                      Error::kNone);
        }
        return Session().GetScriptRuntime().PDFPrintValidateData(value).GetCode();
    };
    EXPECT_EQ(validate(u"", QuadChar::kType_None), Error::kPrintDataUnsupported);
    EXPECT_EQ(validate(u"", QuadChar::kType_PDF), Error::kNone);
    EXPECT_EQ(validate(u"scan.PDF", QuadChar::kType_FILE), Error::kNone);
    EXPECT_EQ(validate(u"scan.txt", QuadChar::kType_FILE), Error::kPrintNotPDF);
}

}  // namespace
}  // namespace Zelto::Test
