/*
 * Checks that custom functions survive the trip through XML from a source file into a destination
 * file. The fixture fills the source catalog; Copy turns chosen members into a document, and Paste
 * reads one into the destination and adds the new keys to the inherited `pasted` list. A test that
 * pastes more than once therefore clears that list or reckons with what it already holds.
 * Functions and their formulas are read in two passes, functions first, because a formula may name
 * a function that stands later in the document. The last test goes over the clipboard instead.
 */
#include "basekit/text/Text.h"
#include "datacore/schema/functions/DBFunction.h"
#include "datacore/schema/functions/DBFunctionCatalog.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/TransferTestSupport.h"
#include "engine/xml/transfer/catalogs/CatalogTransferFixture.h"

namespace Zelto::Test {
namespace {

// GetBodyAsText returns an error, which is true on failure, so a function without a readable
// formula gives the fixed text "(none)". Folders and markers can then be compared in the same way
// as functions that have a formula.
unistring Body(const DBFunction& function) {
    Text body;
    if (function.GetBodyAsText(body)) return u"(none)";
    return body.GetString();
}

struct FunctionTransferTest : CatalogTransferFixture {
    FunctionTransferTest() {
        // Twice has to exist before Quad is made, because Quad's formula calls it.
        twice = Make(u"Twice", {u"x"}, u"x * 2");
        // Documents list it first, so that its body names a function further on.
        quad = Make(u"Quad", {u"y"}, u"Twice ( Twice ( y ) )");
        sum = Make(u"Sum3", {u"a", u"b", u"c"}, u"a + b + c", [](DBFunction& function) {
            function.SetIsAvailableToUser(false);
            function.AddTag(u"math");
        });
        folder = Make(u"Tools", {}, {}, [](DBFunction& function) { Must(function.SetFolderName(u"Tools")); });
        marker = Make(u"--", {}, {}, [](DBFunction& function) {
            // The flag is added to those the new member already has; setting it alone would drop
            // them.
            function.SetMemberFlags(function.GetMemberFlags() | DBCatalogMember::kFolderEnd);
        });
    }
    DBFunctionCatalog& Functions() const { return File().GetFunctionCatalog(); }
    DBFunctionCatalog& Pasted() const { return destination->GetFunctionCatalog(); }
    // Builds one committed member in the source file. `configure` runs after Create and before
    // Commit, so its edits are stored together with the name and parameters. An empty body sets no
    // formula at all, which is how the folder and its end marker are made.
    HBAbstractKey Make(const unistring& name, const std::vector<unistring>& parameters, const unistring& body,
                       const std::function<void(DBFunction&)>& configure = {}) {
        DBFunction function(Functions());
        Must(function.Create());
        if (configure) configure(function);
        Must(function.SetName(name));
        Must(function.SetParameterList(parameters));
        if (!body.empty()) Must(function.SetBodyCalculation(Text(body)));
        Must(function.Commit(false));
        return function.GetKey();
    }
    // `tag` becomes the name of the element around the members, whatever it is: the test of the
    // folder element passes "Anything" and finds it in the document.
    std::string Copy(uint16_t type, const std::vector<HBAbstractKey>& keys, const char16_t* tag) {
        const auto transfer = MakeTransfer(type, Functions());
        return WriteMembers(*transfer, Functions(), keys, tag);
    }
    // The transfer is handed back so that a test can still ask it for its clash count after the
    // paste.
    std::unique_ptr<ObjectTransferBase> Paste(uint16_t type, const std::string& document,
                                              uint32_t mode = ObjectTransferProcessingMode::kCopyPaste) {
        auto transfer = MakeTransfer(type, Pasted());
        SetMode(*transfer, mode);
        transfer->SetKeys(&pasted);
        ReadMembers(*transfer, Pasted(), document);
        return transfer;
    }
    /// One function element under a free id.
    std::string Bare(const std::string& attributes) {
        // The marker is the last member made, so ids above its own are free. With a marker of id 5
        // the first call writes id 6 and the next one id 7; without the counter, repeated calls
        // would clash with each other.
        return "<R><CustomFunctionsCatalog><CustomFunction id=\"" +
               std::to_string(marker.GetSerialKeyValue() + ++bare) + "\" " + attributes +
               "/></CustomFunctionsCatalog></R>";
    }

    HBAbstractKey quad, twice, sum, folder, marker;
    uint64_t bare = 0;
};

TEST_F(FunctionTransferTest, FunctionsComeBackAndTheSecondPassSetsBodiesThatNameLaterOnes) {
    // Quad stands before Twice here, against the order in which they were made. The first pass
    // thus meets a formula whose function is not there yet.
    const std::vector<HBAbstractKey> keys{quad, twice, sum, folder, marker};
    const std::string functions = Copy(kObjectTransferType_Functions, keys, u"CustomFunctionsCatalog");
    const std::string bodies = Copy(kObjectTransferType_CalcsForFunctions, keys, u"CalcsForCustomFunctions");
    Paste(kObjectTransferType_Functions, functions);
    EXPECT_EQ(pasted, keys);
    EXPECT_EQ(Body(DBFunction(destination.File(), quad)), u"(none)");
    // The second pass reports the same keys again; without clearing, the list would hold ten
    // entries instead of five.
    pasted.clear();
    Paste(kObjectTransferType_CalcsForFunctions, bodies);
    EXPECT_EQ(pasted, keys);

    destination.Reopen();
    for (const HBAbstractKey& key : keys) {
        const DBFunction source(File(), key);
        const DBFunction copy(destination.File(), key);
        ASSERT_TRUE(copy.Exists());
        EXPECT_EQ(copy.GetName(), source.GetName());
        EXPECT_EQ(copy.GetParameters(), source.GetParameters());
        // Only the bits for folder start, folder end and separator are compared; differences in
        // other flags do not fail the test.
        EXPECT_EQ(copy.GetMemberFlags() & DBCatalogMember::kFolderStateMask,
                  source.GetMemberFlags() & DBCatalogMember::kFolderStateMask);
        EXPECT_EQ(copy.GetIsAvailableToUser(), source.GetIsAvailableToUser());
        EXPECT_EQ(Body(copy), Body(source));
        EXPECT_EQ(copy.GetUUID(false), source.GetUUID(true));
        EXPECT_EQ(copy.GetTagListString(), source.GetTagListString());
    }
    // The loop would also pass if source and copy were both empty. These two checks against fixed
    // values rule that out for the parameters and for Quad's formula.
    EXPECT_EQ(DBFunction(destination.File(), sum).GetParameters(), (std::vector<unistring>{u"a", u"b", u"c"}));
    EXPECT_NE(Body(DBFunction(destination.File(), quad)), u"(none)");
}

TEST_F(FunctionTransferTest, AFolderIsWrittenAsItsElement) {
    EXPECT_EQ(WithoutUUIDs(Copy(kObjectTransferType_Functions, {folder, marker}, u"Anything")),
              "<TFObjectTransfer version=\"2.3.0.0\"><Anything>"
              "<CustomFunction isFolder=\"True\" id=\"" +
                  std::to_string(folder.GetSerialKeyValue()) +
                  "\" name=\"Tools\" access=\"All\"><UUID/><TagList></TagList><Display>Tools</Display>"
                  "</CustomFunction><CustomFunction isFolder=\"Marker\" id=\"" +
                  std::to_string(marker.GetSerialKeyValue()) +
                  "\" name=\"--\" access=\"All\"><UUID/><TagList></TagList><Display>--</Display></CustomFunction>"
                  "</Anything></TFObjectTransfer>");
}

// The name and the folder mark count together: "--" ends a folder only if isFolder says marker,
// and a marker named "Tally" gets no flag. The name "-" makes a separator by itself. Case does not
// matter in "marker" and "all", and a missing access attribute means not available.
TEST_F(FunctionTransferTest, NamesAndFolderMarksGiveTheFlagsAndAccessIsKeptOnlyForAll) {
    const struct {
        std::string attributes;
        uint64_t flags;
        bool available;
    } cases[] = {
        {"name=\"-\" access=\"All\"", DBCatalogMember::kSeparator, true},
        {"name=\"--\" isFolder=\"marker\" access=\"all\"", DBCatalogMember::kFolderEnd, true},
        {"name=\"--\" access=\"All\"", 0, true},
        {"name=\"Tally\" isFolder=\"Marker\"", 0, false},
        {"name=\"Date Tools\" isFolder=\"True\" access=\"FullAccessOnly\"", DBCatalogMember::kFolderStart, false},
    };
    for (const auto& c : cases) {
        Paste(kObjectTransferType_Functions, Bare(c.attributes));
        // This must stop the test on failure, since back() on an empty vector is undefined.
        ASSERT_FALSE(pasted.empty()) << c.attributes;
        const DBFunction function(destination.File(), pasted.back());
        EXPECT_EQ(function.GetMemberFlags() & DBCatalogMember::kFolderStateMask, c.flags) << c.attributes;
        EXPECT_EQ(function.GetIsAvailableToUser(), c.available) << c.attributes;
        pasted.clear();
    }
}

TEST_F(FunctionTransferTest, TakenIdsAndNamesAreRefusedAndFailAReplace) {
    const std::string document = Copy(kObjectTransferType_Functions, {twice}, u"CustomFunctionsCatalog");
    Paste(kObjectTransferType_Functions, document);
    // The same document again brings an id that is now taken. The member is refused, so `pasted`
    // stays at one key, and the clash is both counted and logged.
    const auto transfer = Paste(kObjectTransferType_Functions, document);
    EXPECT_EQ(pasted.size(), 1u);
    EXPECT_EQ(transfer->GetClashCount(), 1u);
    ASSERT_EQ(logger->entries.size(), 1u);
    EXPECT_EQ(logger->entries[0].message, (ResourceId{165, 20}));

    // Under a new key the name is kept as it comes, and so refused.
    Paste(kObjectTransferType_Functions, document, ObjectTransferProcessingMode::kAddonInstall);
    EXPECT_EQ(pasted.size(), 1u);
    EXPECT_EQ(Pasted().GetMemberKeys().size(), 1u);

    Paste(kObjectTransferType_Functions, Copy(kObjectTransferType_Functions, {sum}, u"CustomFunctionsCatalog"));
    auto parsed = FirstMember(document);
    const auto replacer = MakeTransfer(kObjectTransferType_Functions, Pasted());
    replacer->SetReplacementMode(nullptr, &sum);
    // The element is named Twice, and another member of the destination already has that name, so
    // the replace fails and Sum3 stays untouched. Once the element is renamed to "Double", the
    // same call succeeds.
    EXPECT_EQ(replacer->Replace(*parsed.tree, parsed.element).GetNumber(), -1);
    EXPECT_EQ(DBFunction(destination.File(), sum).GetName(), u"Sum3");
    parsed.tree->SetAttribute(u"name", u"Double", parsed.element);
    EXPECT_TRUE(replacer->Replace(*parsed.tree, parsed.element).IsOK());
    const DBFunction replaced(destination.File(), sum);
    EXPECT_EQ(replaced.GetName(), u"Double");
    EXPECT_EQ(replaced.GetParameters(), (std::vector<unistring>{u"x"}));
    // A replace takes the formula from the same element, with no second pass. The key stays that
    // of Sum3, while name, parameters and formula are now those of the element.
    EXPECT_EQ(Body(replaced), Body(DBFunction(File(), twice)));
}

TEST_F(FunctionTransferTest, TheClipboardCarriesTheWholeCatalogElement) {
    TransferServices services;
    std::vector<HBAbstractKey> keys{twice, sum};
    const auto copier = MakeTransfer(kObjectTransferType_Functions, Functions());
    EXPECT_TRUE(copier->TransferFromSource(&keys));
    const std::string text = services.ClipboardText();
    // The count is that of the source catalog, five, although only two members are copied. A
    // reader cannot take it as the number of elements that follow.
    EXPECT_NE(text.find("<CustomFunctionsCatalog membercount=\"5\"><UUID"), std::string::npos) << text;
    EXPECT_NE(
        text.find("<ObjectList membercount=\"5\"><CustomFunction id=\"" + std::to_string(sum.GetSerialKeyValue())),
        std::string::npos);

    const auto paster = MakeTransfer(kObjectTransferType_Functions, Pasted());
    std::vector<HBAbstractKey> read;
    EXPECT_TRUE(paster->TransferToDestination(&read));
    // The keys went in as Twice, Sum3 and come back as Sum3, Twice, because the members are
    // written from the last key to the first.
    EXPECT_EQ(read, (std::vector<HBAbstractKey>{sum, twice}));
    destination.Reopen();
    EXPECT_EQ(Body(DBFunction(destination.File(), twice)), Body(DBFunction(File(), twice)));
    // Quad was not among the copied keys, so it must not arrive, even though the catalog's count
    // includes it.
    EXPECT_FALSE(DBFunction(destination.File(), quad).Exists());
}

}  // namespace
}  // namespace Zelto::Test
