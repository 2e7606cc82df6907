/*
 * Runs the steps that fetch URLs against a local HTTP peer and checks what reaches the variable or
 * field, which error the script sees and what the peer received. Most tests write one script with
 * several fetches and compare its whole log, a string of noted values joined by spaces. A
 * recurring rule is that a failed fetch leaves its target untouched, so targets are often given a
 * known value first. The asynchronous step is different: its answers arrive through a callback
 * script after the calling script has gone on, so its test polls the log, and it needs a debug bit
 * that is set before and cleared after.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <thread>

#include "basekit/media/Image2D.h"
#include "basekit/process/Debug.h"
#include "datacore/calc/DBVarMap.h"
#include "datacore/net/DBPermittedListManager.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "support/basekit/NoFurtherThreads.h"
#include "support/basekit/Sandbox.h"
#include "support/datacore/HTTPPeer.h"
#include "support/engine/ScriptRunner.h"

namespace Zelto::Test {
namespace {

using enum StepId;

class URLStepsTest : public testing::Test, public ScriptRunner {
protected:
    using ScriptRunner::Run;

    /// A formula of the server's address.
    unistring At(const std::string& path) const { return u"\"" + server.URL(path) + u"\""; }

    // Returns the same writer, so calls chained to it still change the fetch step just added: a
    // Calc with slot 1, for instance, gives it its options.
    ScriptWriter& Fetch(ScriptWriter& script, const std::string& path, const unistring& variable) {
        return script.Add(kInsertFromURL).Calc(At(path)).Flag(StepFlag::kNoInteract).Variable(variable);
    }

    // GoogleTest builds a new fixture for each test, so this peer's log holds the requests of one
    // test only.
    HTTPPeer server;
};

TEST_F(URLStepsTest, InsertsTheAnswerIntoAVariableOrAField) {
    ScriptWriter script = Script();
    // The old value "x" tells the two fetches below apart: the first adds to it and gives
    // "xhello", the one with the select-all flag replaces it and gives "hello".
    script.Set(u"$text", u"\"x\"");
    Fetch(script, "/answer?body=hello", u"$text").NoteError().Note(u"$text");
    Fetch(script, "/answer?body=hello", u"$text").Flag(StepFlag::kSelectAll).Note(u"$text");
    script.Add(kInsertFromURL)
        .Calc(At("/answer?body=Zed"))
        .Flag(StepFlag::kNoInteract | StepFlag::kSelectAll)
        .Field(customers.name)
        .NoteError();
    script.Add(kCommitRecord).Note(u"Customers::Name");
    // Without a field or a variable there is nowhere to put it.
    script.Add(kGoToField).Add(kInsertFromURL).Calc(At("/answer?body=lost")).Flag(StepFlag::kNoInteract).NoteError();

    // The fetch into the customer's name needs a record to write to, so the sample has to exist
    // before the script runs.
    AddSampleRecords();
    EXPECT_EQ(Run(script), "0 xhello hello 0 Zed 3");
}

TEST_F(URLStepsTest, OptionsReadAndWriteVariablesAsFiles) {
    ScriptWriter script = Script();
    script.Set(u"$body", u"\"payload\"");
    // "@$body" sends the variable's value as if it were a file, and "-D" writes the headers into a
    // variable. The options say $$HEAD and the note reads $$head, so the two spellings have to
    // reach the same variable.
    Fetch(script, "/echo", u"$answer").Calc(u"\"-X POST --data @$body -D $$HEAD\"", 1).NoteError();
    script.Note(u"Position($answer; \"payload\"; 1; 1) > 0")
        .Note(u"Position($$head; \"200\"; 1; 1) > 0")
        .Note(u"$body");
    // A file that the request writes stands for the answer, so nothing is inserted and nothing is missing.
    Fetch(script, "/answer?body=saved", u"$answer").Calc(u"\"--output $saved\"", 1).NoteError().Note(u"$saved");

    EXPECT_EQ(Run(script), "0 1 1 payload 0 saved");
    // The echoed payload alone would not show the method, so the peer's log is asked for it.
    EXPECT_NE(server.Log().find("POST /echo"), std::string::npos);
}

TEST_F(URLStepsTest, AFailedDownloadIntoAVariableReportsItsError) {
    ScriptWriter script = Script();
    script.Set(u"$file", u"\"before\"");
    // With "--fail" an answer of status 404 counts as an error, and its body "gone" must not
    // replace "before". The note tests only for some error, so the exact code stays open.
    Fetch(script, "/answer?status=404&body=gone", u"$file")
        .Calc(u"\"--TF-return-container-variable --fail\"", 1)
        .Note(u"Get(LastError) <> 0")
        .Note(u"$file");
    EXPECT_EQ(Run(script), "1 before");
}

TEST_F(URLStepsTest, AnAnswerPastItsBoundFailsTheStepAndLeavesTheTargetAsItWas) {
    ScriptWriter script = Script();
    script.Set(u"$text", u"\"before\"");
    // This answer has no end of its own, so it is the bound of 1m, named as 1 MiB in the detail,
    // that has to stop it.
    Fetch(script, "/endless", u"$text")
        .Calc(u"\"--max-filesize 1m\"", 1)
        .Note(u"Get(LastError) & \":\" & Get(LastErrorDetail)")
        .Note(u"$text");
    // The bound applies to the unpacked size: 3000000 bytes are more than 2m, which is 2097152.
    // The variable was never set, so it has to be still empty afterwards.
    Fetch(script, "/inflating?bytes=3000000", u"$file")
        .Calc(u"\"--compressed --max-filesize 2m --TF-return-container-variable\"", 1)
        .NoteError()
        .Note(u"IsEmpty($file)");
    EXPECT_EQ(Run(script), "1636:The answer is larger than 1 MiB. before 1636 1");
}

/// The bytes of a PNG picture of a grey stripe, which says that it is `width` by `height` pixels.
std::string GreyPNG(int width, int height) {
    // At most four rows are written, whatever height the header states. A picture of 60000 by
    // 60000 thus needs only 4 rows of 180001 bytes before compression, one filter byte and three
    // bytes for each pixel.
    return RunPython(R"(
import struct, sys, zlib
def chunk(kind, data): return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
width, height = map(int, sys.argv[1:])
rows = (b"\0" + b"\x80" * width * 3) * min(height, 4)
header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
sys.stdout.buffer.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")))",
                     {std::to_string(width), std::to_string(height)})
        .output;
}

TEST_F(URLStepsTest, APictureThatCannotBeReadIsNamedInItsError) {
    // Served as a type that gets a preview of its own.
    const std::string sound = GreyPNG(40, 4);
    WriteFile(server.Folder() / "sound.bmp", sound);
    // The closing IEND chunk takes 12 bytes and the checksum before it 4, so cutting 30 removes
    // compressed pixels as well.
    WriteFile(server.Folder() / "cut.bmp", sound.substr(0, sound.size() - 30));
    // 60000 times 60000 is 3600000000 pixels, far above the limit of 100000000 named in the error.
    // The size in the header is enough to refuse it.
    WriteFile(server.Folder() / "huge.tif", GreyPNG(60000, 60000));
    // A JPEG without the end of its pixels, which its decoder shows with grey in their place, goes in.
    ByteBuffer jpeg;
    // The error returned converts to false when there is none, so this asserts that the JPEG was
    // made.
    ASSERT_FALSE(Image2D::LoadImage(GreyPNG(256, 4))->CreateThumbnail({256, 4}, 1, QuadChar::kType_JPEG, jpeg));
    WriteFile(server.Folder() / "cut-jpeg.bmp", jpeg.AsString().substr(0, jpeg.size() - 12));
    ScriptWriter script = Script();
    for (const char* name : {"sound.bmp", "cut.bmp", "huge.tif", "cut-jpeg.bmp"}) {
        Fetch(script, std::string("/files/") + name, u"$picture")
            .Calc(u"\"--TF-return-container-variable\"", 1)
            .Note(u"Get(LastError) & \": \" & Get(LastErrorDetail)");
    }
    // A success has an empty detail, but the note still adds a colon and a space; with the space
    // between notes that gives two before 835.
    EXPECT_EQ(Run(script),
              "0:  835: \"cut.bmp\" does not decode: it is damaged or cut short. "
              "836: \"huge.tif\" has more than 100000000 pixels. 0: ");
}

/// A BMP picture of 2 by 2 white pixels, 24 bits each, with rows padded to four bytes.
std::string WhiteBMP() {
    // Writes the lowest byte first, as BMP requires: 40 in four bytes becomes 28 00 00 00 in
    // hexadecimal.
    const auto little = [](uint32_t value, int bytes) {
        std::string text;
        for (int i = 0; i < bytes; ++i) text += static_cast<char>(value >> (8 * i) & 0xFF);
        return text;
    };
    // Two pixels of three bytes make 6, and two zero bytes bring the row to 8, a multiple of four.
    const std::string row = std::string(6, '\xFF') + std::string(2, '\0');
    // The fields add up to the 40 bytes that the first of them states: 24 written one by one and
    // 16 zeros.
    const std::string info = little(40, 4) + little(2, 4) + little(2, 4) + little(1, 2) + little(24, 2) + little(0, 4) +
                             little(2 * row.size(), 4) + std::string(16, '\0');
    // The file header is 14 bytes long, so the pixels start at 14 + 40 = 54 and the whole file has
    // 54 + 16 = 70 bytes.
    return "BM" + little(14 + info.size() + 2 * row.size(), 4) + little(0, 4) + little(14 + info.size(), 4) + info +
           row + row;
}

TEST_F(URLStepsTest, AStepThatStoresItsPictureSucceedsAndOneThatFailsStoresNothing) {
    // Served as a type of which no preview is made here, and as the same type when it is damaged.
    WriteFile(server.Folder() / "white.bmp", WhiteBMP());
    // Sixty bytes keep the signature (8) and the header chunk (25), so this still looks like a PNG
    // of a known size, but its end is missing.
    WriteFile(server.Folder() / "cut.bmp", GreyPNG(40, 4).substr(0, 60));
    ScriptWriter script = Script();
    for (const char* name : {"white.bmp", "cut.bmp"}) {
        // Set anew for each picture; otherwise the failed fetch would be compared with what the
        // first one had stored.
        script.Set(u"$picture", u"\"before\"");
        Fetch(script, std::string("/files/") + name, u"$picture")
            .Calc(u"\"--TF-return-container-variable\"", 1)
            .NoteError()
            .Note(u"$picture");
    }
    EXPECT_EQ(Run(script), "0 white.bmp 835 before");
}

// A picture goes into the container field of the step's window once it has come whole, and one that fails leaves the
// field as it was.
TEST_F(URLStepsTest, APictureGoesIntoAFieldOnceItHasCome) {
    WriteFile(server.Folder() / "white.bmp", WhiteBMP());
    WriteFile(server.Folder() / "cut.bmp", GreyPNG(40, 4).substr(0, 60));
    const DBFieldSpec photo = AddField(File(), customers.occurrence, u"Photo", DBDataType::kContainer);
    const HBAbstractKey photos = AddLayout(File(), u"Photos", customers.occurrence, {photo});
    ScriptWriter script = Script();
    // The step writes into a field of the window, so the window must first show a layout that has
    // the container field.
    script.Add(kGoToLayout).Layout(photos);
    for (const char* name : {"white.bmp", "cut.bmp"}) {
        script.Add(kInsertFromURL)
            .Calc(At(std::string("/files/") + name))
            .Flag(StepFlag::kNoInteract)
            .Field(photo)
            .NoteError()
            .Add(kCommitRecord)
            .Note(u"Customers::Photo");
    }
    AddSampleRecords();
    // The field is not reset between the two fetches, so the second "white.bmp" is the first
    // picture, still there after the failure with 835.
    EXPECT_EQ(Run(script), "0 white.bmp 835 white.bmp");
}

TEST_F(URLStepsTest, ACertificateProblemIsPassedOverOnlyWhereItIsPermitted) {
    // A second peer, whose certificate is not trusted; the fixture's own peer plays no part here.
    const HTTPPeer impostor(ServerCertificate::kUntrusted);
    ScriptWriter script = Script();
    script.Add(kInsertFromURL)
        .Calc(u"\"" + impostor.URL("/answer?body=hello") + u"\"")
        .Flag(StepFlag::kNoInteract | StepFlag::kVerifySSLCertificates)
        .Variable(u"$text")
        .NoteError()
        .Note(u"$text");

    // Without a host that asks, the question counts as declined.
    DBPermittedListManager& permitted = DBPermittedListManager::TheManager();
    const unistring server(impostor.Address());
    EXPECT_EQ(Run(script), "1 ");
    // A permission covers one kind of problem only. This one is for a self-signed certificate, so
    // the fetch still fails with 1 and the variable stays empty.
    permitted.Permit(server, Error::kCertificateSelfSigned);
    EXPECT_EQ(Run(script), "1 ");
    // The two refused fetches ended before a request was sent, so the peer has logged nothing.
    EXPECT_EQ(impostor.Log(), "");
    permitted.Permit(server, Error::kCertificateNotVerified);
    EXPECT_EQ(Run(script), "0 hello");
    // The manager is shared by the whole process, so the permission has to be taken back or it
    // would hold for later tests too.
    permitted.DeleteKey(server);
}

TEST_F(URLStepsTest, RefusesWhatItCannotFetch) {
    ScriptWriter script = Script();
    // The scheme is not one that the step fetches, which gives 5. The next step lacks the
    // no-interaction flag and gives 3, and the last finds no server on port 1, for which any error
    // will do.
    script.Add(kInsertFromURL).Calc(u"\"mailto:ada@example.test\"").Flag(StepFlag::kNoInteract).Variable(u"$a");
    script.NoteError();
    // Asking the user for the URL needs an application.
    script.Add(kInsertFromURL).Calc(At("/answer?body=x")).Variable(u"$a").NoteError();
    script.Add(kInsertFromURL).Calc(u"\"http://127.0.0.1:1/\"").Flag(StepFlag::kNoInteract).Variable(u"$a");
    script.Note(u"Get(LastError) <> 0");

    EXPECT_EQ(Run(script), "5 3 1");
}

TEST_F(URLStepsTest, AConnectorAnswerWithAnErrorFailsTheStep) {
    // The peer sends the body back as JSON by its content type, whatever the text is, so the
    // outcome depends on the body alone.
    const auto connect = [&](const std::string& body) {
        return Run(Script()
                       .Add(kTriggerConnection)
                       .Calc(At("/answer?Content-Type=application/json&body=" + body))
                       .Calc(u"\"-d \"", 1)
                       .Flag(StepFlag::kNoInteract)
                       .Note(u"Get(LastError) & \"/\" & Get(LastErrorDetail)"));
    };
    // The decoded body is an error object with status 404 and message "Not found". The step fails
    // with 1655, and its detail joins the two with a dash.
    EXPECT_EQ(connect("%7B%22error%22%3A%7B%22status%22%3A404%2C%22message%22%3A%22Not%20found%22%7D%7D"),
              "1655/404 - Not found");
    // JSON without an error member and text that is no JSON at all both count as success.
    EXPECT_EQ(connect("%7B%22data%22%3A1%7D"), "0/");
    EXPECT_EQ(connect("plain"), "0/");
}

TEST(JSONErrorTest, TellsAnErrorObjectFromOtherText) {
    // Spaces around the object do not matter, and a message without a status is enough to make it
    // an error.
    EXPECT_EQ(ScriptRuntimeBase::ExtractErrorFromJSON(R"( {"error":{"message":"gone"}} )"), Error::kRemoteServiceError);
    // Text that opens with a brace is taken for an object, so failing to parse it is an error.
    // "not json" below has no brace and passes as an ordinary answer.
    EXPECT_EQ(ScriptRuntimeBase::ExtractErrorFromJSON("{not json}"), Error::kJSONParseFailed);
    EXPECT_EQ(ScriptRuntimeBase::ExtractErrorFromJSON("[1, 2]"), Error::kNone);
    EXPECT_EQ(ScriptRuntimeBase::ExtractErrorFromJSON("{}"), Error::kNone);
    EXPECT_EQ(ScriptRuntimeBase::ExtractErrorFromJSON("not json"), Error::kNone);
}

TEST_F(URLStepsTest, TheAsynchronousStepCallsAScriptBackWithTheAnswer) {
    Debug::SetBit(Debug::kEnableStep224);
    // The callback logs its parameter, which is the answer's body, so a word in the log stands for
    // one finished request.
    const HBAbstractKey callback = Script(u"Callback").Note(u"Get(ScriptParameter)").Commit();
    // Returns a reference to the writer passed in, which may be a temporary. It has to be run
    // within the same full expression, as both calls below do.
    const auto call = [&](ScriptWriter&& script, const std::string& path) -> ScriptWriter& {
        return script.Add(kExecuteURL)
            .Calc(At(path))
            .Calc(u"\"-D $$head\"", 1)
            .With([&](ScriptStep& step, ScriptStepList&) { step.SetScriptKey(callback); });
    };
    // The script goes on before any answer has come; the callbacks come in any order.
    std::string log = Run(call(Script(), "/answer?body=one").Note(u"\"sent\""));
    // Only the first word is certain here: the answer "one" may already follow it or may still be
    // on its way.
    EXPECT_EQ(log.substr(0, 4), "sent");
    log += " " + Run(call(Script(), "/answer?body=two"));
    // The answers come as soon as the peer gives them; the limit only keeps a lost one from hanging the test.
    constexpr auto kLongestWait = std::chrono::minutes(2);
    const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
    std::vector<std::string> words;
    // Splitting at white space ignores the extra spaces that empty logs add. After the time limit
    // the loop ends with too few words, and the comparison below fails and shows the log.
    for (;;) {
        std::istringstream split(log);
        words.assign(std::istream_iterator<std::string>(split), {});
        if (words.size() >= 3 || std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        log += " " + TakeLog();
    }
    // Sorting removes the order of arrival, which is not fixed, so the words can be compared as
    // "one", "sent", "two".
    std::sort(words.begin(), words.end());
    // The worker wrote the headers into the variable that its options named.
    EXPECT_EQ(Evaluate(u"Position($$head; \"200\"; 1; 1) > 0"), "1");
    EXPECT_EQ(words, (std::vector<std::string>{"one", "sent", "two"})) << log;
    Debug::SetBit(Debug::kEnableStep224, false);
}

TEST_F(URLStepsTest, TheAsynchronousStepThatCanStartNoThreadFailsWithItsCode) {
    if (!CanForbidFurtherThreads()) GTEST_SKIP() << "limiting the threads takes root";
    // In this style the death test runs the program anew for its child, so the ban on threads
    // applies there and not to the tests that follow.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Debug::SetBit(Debug::kEnableStep224);
    ScriptWriter script = Script();
    script.Add(kExecuteURL).Calc(At("/answer?body=one")).NoteError();
    // The script is stored before the ban takes effect, so only running it happens without new
    // threads.
    const HBAbstractKey key = script.Commit();
    const auto runWithoutThreads = [&] {
        constexpr unsigned kPatienceSeconds = 20;
        ForbidFurtherThreads(kPatienceSeconds);
        // The child can report back only through its exit code: 0 if the log was exactly "22". It
        // leaves at once, without running destructors or exit handlers.
        std::_Exit(Run(key) == "22" ? 0 : 1);
    };
    EXPECT_EXIT(runWithoutThreads(), testing::ExitedWithCode(0), "");
    Debug::SetBit(Debug::kEnableStep224, false);
}

}  // namespace
}  // namespace Zelto::Test
