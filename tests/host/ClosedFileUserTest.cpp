/*
 * Checks that host operations given a file user whose file is already closed fail with
 * kFileNotOpen and leave their outputs untouched. The fixture creates, opens and closes a file but
 * keeps the shared pointer, so the test holds a live object for a closed file. The test puts the
 * calls in a table of named lambdas, runs them in turn against shared output variables, and looks
 * at those variables and at the target files once at the end. A new operation on a file user needs
 * a row in the table and, if it has an output of a new kind, a check after the loop.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "basekit/text/Text.h"
#include "engine/session/TFFileUser.h"
#include "engine/web/data/ExecuteDAPI.h"
#include "engine/xml/classic/ItemImportEventLogger.h"
#include "host/HostEnvironment.h"
#include "host/HostError.h"
#include "host/HostLayoutObjects.h"
#include "host/HostSchemaItems.h"
#include "host/HostScriptRuntime.h"
#include "host/HostSession.h"
#include "host/TableMaker.h"
#include "host/commands/Commands.h"
#include "host/commands/ExportCommand.h"
#include "host/commands/ImportCommand.h"
#include "host/commands/RightsNotices.h"
#include "host/commands/TransferCommands.h"
#include "support/basekit/Sandbox.h"

namespace Zelto::Test {
namespace {

/// A user of a file that its session has closed, kept by the program that held it.
class ClosedFileUserTest : public testing::Test {
protected:
    // An Error converts to true when something failed, so EXPECT_FALSE means success here. The CSV
    // file exists so that the import has a real source and cannot fail for want of one. The test
    // dereferences mFile after the close, so it relies on CloseFileUser leaving the pointer set.
    ClosedFileUserTest() {
        WriteFile(mFolder / "t.csv", "N\na\n");
        EXPECT_FALSE(mSession.Create(mPath));
        EXPECT_FALSE(mSession.Open(mPath, mFile));
        EXPECT_FALSE(mSession.CloseFileUser(mFile));
    }

    UniversalPath Path(const std::string& name) const {
        return UniversalPath::FromPosixPath((mFolder / name).string());
    }

    // The order of the members matters: they are built from the top and destroyed from the bottom.
    // The environment therefore outlives the session, and the session outlives the file user. The
    // folder has to stand before mPath, whose initializer calls Path() and so reads mFolder.
    const HostEnvironment mEnvironment;
    TempFolder mFolder;
    const UniversalPath mPath = Path("db.tfp12");
    HostSession mSession;
    std::shared_ptr<TFFileUser> mFile;
};

// Gives HostSchemaItems::Paste the logger it takes and drops the messages.
struct Logger : ItemImportEventLogger {
    void LogString(const unistring&, int) override {}
};

// Every operation of the host on the file user refuses it as the data API does, in the words of that refusal, and
// hands back nothing: no window, no list, no document.
TEST_F(ClosedFileUserTest, EveryOperationRefusesItAsNotOpen) {
    TFFileUser& file = *mFile;
    HostSession& session = mSession;
    // The outputs from here on start out empty, null or KUnknown and are shared by the operations,
    // so a value left by any one of them shows in the checks after the loop.
    unistring text;
    TFWindowModel* window = nullptr;
    std::string document;
    std::vector<std::string> pieces;
    std::vector<unistring> lines;
    HBAbstractKey occurrence = KUnknown;
    std::vector<TableMaker::Column> columns{{.name = u"N"}};
    Logger log;
    // The lambdas capture by reference and run only in the loop below, so the variables above must
    // stay in scope until then. The name serves to tell in a failure message which row failed.
    const struct {
        const char* name;
        std::function<Error()> run;
    } operations[] = {
        {"OpenLayout", [&] { return session.OpenLayout(file, {}, window); }},
        {"OpenLayout by name", [&] { return session.OpenLayout(file, u"db", window); }},
        {"ExecuteScript",
         [&] {
             // The script runtime's result is turned into an Error explicitly, to fit the common
             // signature of the table.
             return Error(
                 static_cast<HostScriptRuntime&>(session.GetScriptRuntime()).ExecuteScript(file, u"Any", {}, &text));
         }},
        {"HostLayoutObjects::Copy", [&] { return HostLayoutObjects::Copy(file, HBAbstractKey(1), {}, document); }},
        {"HostLayoutObjects::Paste",
         [&] { return HostLayoutObjects::Paste(file, HBAbstractKey(1), "<tfxmlsnippet/>", nullptr); }},
        {"HostSchemaItems::Paste", [&] { return HostSchemaItems::Paste(file, Text(u"<tfxmlsnippet/>"), log); }},
        {"HostSchemaItems::Paste of a tree", [&] { return HostSchemaItems::Paste(file, nullptr, log); }},
        {"TableMaker::AddFields", [&] { return TableMaker::AddFields(file, u"New", occurrence, columns); }},
        {"TableMaker::ShowFields", [&] { return TableMaker::ShowFields(file, HBAbstractKey(1)); }},
        {"TableMaker::ShowFields of columns", [&] { return TableMaker::ShowFields(file, HBAbstractKey(1), columns); }},
        {"TableMaker::ShowFirstTable", [&] { return TableMaker::ShowFirstTable(file); }},
        {"TableMaker::RemoveTable", [&] { return TableMaker::RemoveTable(file, HBAbstractKey(1)); }},
        {"PerformRequest",
         [&] { return PerformRequest(file, DAPIRequest(R"({"action": "metaData", "layouts": ""})"), text); }},
        {"RunScript", [&] { return RunScript(session, file, u"Any", {}, text); }},
        {"EvaluateFormula", [&] { return EvaluateFormula(session, file, u"1 + 1", {}, text); }},
        {"WriteLayoutCSS", [&] { return WriteLayoutCSS(file, u"db", text); }},
        {"ListScripts", [&] { return ListScripts(file, text); }},
        {"ListScript", [&] { return ListScript(file, u"Any", text); }},
        {"ExportCommand", [&] { return ExportCommand{.target = Path("out.csv")}.Run(session, file); }},
        {"ImportCommand", [&] { return ImportCommand{.source = Path("t.csv")}.Run(session, file); }},
        {"CopyMembers", [&] { return CopyMembers(file, GetCopyCatalogs().front(), {}, false, pieces, lines); }},
        {"CopyMembers of a snippet",
         [&] { return CopyMembers(file, GetCopyCatalogs().front(), {}, true, pieces, lines); }},
        {"ChangeTellingRights",
         [&] {
             // The change itself reports success, so kFileNotOpen can only come from
             // ChangeTellingRights and not from the callback.
             return ChangeTellingRights(
                 file, [](TFFileUser&) { return Error(); }, lines);
         }},
        {"SaveFileAsXML", [&] { return SaveFileAsXML(session, file, Path("out.xml"), {}); }},
    };
    // The expected wording is taken from a plain kFileNotOpen error, and its text is pinned once
    // here; the loop then compares each operation's description with it.
    const unistring words = HostError::Describe(Error(Error::kFileNotOpen));
    EXPECT_TRUE(words.contains(u"The file is not open")) << words;
    // EXPECT rather than ASSERT lets the loop go on after a failure, so one run reports every
    // operation that does not refuse.
    for (const auto& operation : operations) {
        const Error error = operation.run();
        EXPECT_EQ(error, Error::kFileNotOpen) << operation.name << ": " << HostError::Describe(error);
        // Compared besides the code, so that an error with the right code but other words for the
        // user fails too.
        EXPECT_EQ(HostError::Describe(error), words) << operation.name;
    }
    // These checks cover all the operations together: a failure tells that something was handed
    // back, not by which row. The text, for example, is shared by the script, formula, listing,
    // style sheet and data API rows.
    EXPECT_EQ(window, nullptr);
    EXPECT_TRUE(text.empty()) << text;
    EXPECT_TRUE(document.empty());
    EXPECT_TRUE(pieces.empty());
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(occurrence, KUnknown);
    // The targets of ExportCommand and SaveFileAsXML: a refusal must come before the file is
    // created, not after an empty one is left behind.
    EXPECT_FALSE(std::filesystem::exists(mFolder / "out.csv"));
    EXPECT_FALSE(std::filesystem::exists(mFolder / "out.xml"));
    // A copy of its schema items, which has no error to give, is none.
    EXPECT_EQ(HostSchemaItems::Copy(file), nullptr);
}

}  // namespace
}  // namespace Zelto::Test
