/*
 * Checks path lists, quoting, the file names chosen in a package folder, and references to custom
 * functions and stored values. The tests work on the tree, root and transfer members of the
 * fixture, and an embedding call adds its element below the parent it is given, so later reads
 * depend on what earlier steps left there. The path test renders the tree with Document() and
 * reads a parsed copy, as a paste would. The test of functions and stored values edits attributes
 * between reads instead, taking away one way of matching after another.
 */
#include <fstream>

#include "basekit/io/UniversalPath.h"
#include "datacore/calc/DBData.h"
#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/library/DBPStoreCatalog.h"
#include "datacore/schema/functions/DBFunction.h"
#include "datacore/schema/functions/DBFunctionCatalog.h"
#include "engine/xml/transfer/TransferFixture.h"
#include "support/basekit/Sandbox.h"

namespace Zelto::Test {
namespace {

namespace OTU = ObjectTransferUtility;
using Paths = std::vector<UniversalPath>;

struct PathAndNameTransferTest : TransferFixture {};

TEST_F(PathAndNameTransferTest, PathListsComeBackInTheirOrder) {
    // The second path holds blanks and an ampersand, which the expected markup keeps unescaped
    // because each path stands in a CDATA section.
    const Paths paths{UniversalPath::FromUserEntryFormat(u"file:data/a.tab"),
                      UniversalPath::FromUserEntryFormat(u"filelinux:/srv/b & c.tab")};
    ASSERT_TRUE(OTU::EmbedUniversalPathList(*tree, root, paths));
    EXPECT_EQ(Document(),
              "<Root><UniversalPathList membercount=\"2\"><ObjectList>"
              "<Location><![CDATA[file:data/a.tab]]></Location>"
              "<Location><![CDATA[filelinux:/srv/b & c.tab]]></Location></ObjectList></UniversalPathList></Root>");
    // The list starts with an unrelated path, so the comparison below also shows that extraction
    // replaces old content and does not append to it.
    Paths read{UniversalPath::FromUserEntryFormat(u"file:old")};
    const auto pasted = Parse(Document());
    // GetNextPeer(nullptr) yields the top element of the parsed tree, which plays the part that
    // root plays in the written one.
    EXPECT_TRUE(OTU::ExtractUniversalPathList(*pasted, pasted->GetNextPeer(nullptr), read));
    EXPECT_EQ(read, paths);

    // Document() renders the whole tree, so the exact comparison needs a new one without the list
    // written above.
    tree = MakeRefCounted<TF_XML_Results>();
    root = tree->AddPeer(u"Root", {});
    ASSERT_TRUE(OTU::EmbedUniversalPathList(*tree, root, {}));
    EXPECT_EQ(Document(),
              "<Root><UniversalPathList membercount=\"0\"><ObjectList></ObjectList></UniversalPathList></Root>");
    // Takes ObjectList out and leaves a bare UniversalPathList. As read still holds two paths, the
    // empty result shows that such a list succeeds and clears the output.
    tree->DeleteChild(tree->GetFirstChild(root), tree->GetFirstChild(tree->GetFirstChild(root)));
    EXPECT_TRUE(OTU::ExtractUniversalPathList(*tree, root, read));
    EXPECT_TRUE(read.empty());
}

TEST_F(PathAndNameTransferTest, QuotesAreTakenOnlyFromBothEnds) {
    // A lone quote is one character and cannot serve as both ends, so it stays, while two quotes
    // give an empty text.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"\"a\"", u"a"}, {u"\"\"", u""}, {u"\"", u"\""}, {u"a\"", u"a\""}, {u"\"a", u"\"a"}, {u"", u""},
    };
    for (const auto& [text, unwrapped] : cases) EXPECT_EQ(OTU::UnwrapQuotes(text), unwrapped) << unistring(text);
    EXPECT_EQ(OTU::WrapInQuotes(u"a"), u"\"a\"");
}

TEST_F(PathAndNameTransferTest, ThePackageFilesFallBackToTheMainLanguage) {
    TempFolder folder;
    const UniversalPath package = UniversalPath::FromPosixPath(folder.Path().string() + "/");
    // The stream is a temporary that closes when its statement ends, so the file is on disk before
    // the next lookup.
    const auto touch = [&](const char* name) { std::ofstream(folder / name) << "<x/>"; };
    EXPECT_EQ(OTU::DetermineRecordsXMLFilename(File(), package, true), u"");
    EXPECT_EQ(OTU::DetermineRecordsXMLFilename(File(), package, false), u"");
    touch("record.xml");
    // record.xml is the second choice: it is returned while records_en.xml is absent, and loses
    // its place once that file exists, though it is still in the folder.
    EXPECT_EQ(OTU::DetermineRecordsXMLFilename(File(), package, true), u"record.xml");
    touch("records_en.xml");
    EXPECT_EQ(OTU::DetermineRecordsXMLFilename(File(), package, true), u"records_en.xml");
    // en.xml was not created, yet its name comes back, whereas the lookup for records gave an
    // empty name for a folder without its files.
    EXPECT_EQ(OTU::DetermineLanguageXMLFilename(File(), package, true), u"en.xml");
    // A folder that does not exist keeps the first choice.
    const UniversalPath missing = UniversalPath::FromPosixPath(folder.Path().string() + "/none/");
    EXPECT_EQ(OTU::DetermineRecordsXMLFilename(File(), missing, true), u"records_en.xml");
}

TEST_F(PathAndNameTransferTest, CustomFunctionsAndStoredValuesAreFoundByIdNameOrUUID) {
    DBFunction function(File().GetFunctionCatalog());
    Must(function.Create());
    Must(function.SetName(u"Double"));
    Must(function.Commit());
    const unistring id = unistring::NumToString(function.GetKey().GetSerialKeyValue());
    ASSERT_TRUE(OTU::EmbedCustomFunctionReference(transfer.get(), *tree, root, id, u"Double",
                                                  function.GetUUID().ConvertToHex()));
    EXPECT_EQ(OTU::ExtractCustomFunctionReference(transfer.get(), *tree, root, File()), function.GetKey());
    // An empty UUID and an id of 999 leave the name as the part that can still lead to the
    // function.
    tree->SetAttribute(u"UUID", u"", tree->GetFirstChild(root));
    tree->SetAttribute(u"id", u"999", tree->GetFirstChild(root));
    EXPECT_EQ(OTU::ExtractCustomFunctionReference(transfer.get(), *tree, root, File()), function.GetKey());
    tree->SetAttribute(u"name", u"Triple", tree->GetFirstChild(root));
    // A reference that matches nothing gives KUnknown. The next read starts at the reference
    // itself, which has none below it, and gives KNull.
    EXPECT_EQ(OTU::ExtractCustomFunctionReference(transfer.get(), *tree, root, File()), KUnknown);
    EXPECT_EQ(OTU::ExtractCustomFunctionReference(transfer.get(), *tree, tree->GetFirstChild(root), File()), KNull);

    // A persistent-store entry names itself, with its UUID as a child.
    Must(DBPStoreCatalog::SetPStore(File(), u"Counter", DBData::FromText(u"7")));
    DBPStoreCatalog& stores = File().GetPStoreCatalog();
    const HBAbstractKey counter = stores.Find(u"Counter", {});
    TF_XML_Result* entry = tree->AddChild(u"PersistentStore", {}, root);
    tree->SetAttribute(u"name", stores.GetMemberName(counter), entry);
    tree->SetAttribute(u"id", unistring::NumToString(counter.GetSerialKeyValue()), entry);
    // The entry itself is passed here, not its parent as for the function reference.
    EXPECT_EQ(OTU::ExtractPStoreKey(transfer.get(), *tree, entry, stores), counter);
    tree->SetAttribute(u"id", u"999", entry);
    // With id and name both changed, this child is the part that still leads to the counter.
    tree->AddChild(u"UUID", stores.MakeMember(counter)->GetUUID().ConvertToHex(), entry);
    tree->SetAttribute(u"name", u"Renamed", entry);
    EXPECT_EQ(OTU::ExtractPStoreKey(transfer.get(), *tree, entry, stores), counter);

    // 65535 is the largest unsigned 16-bit value and must not come out as a negative number.
    OTU::EmbedIndexNumber(*tree, root, 65535);
    EXPECT_EQ(tree->GetAttribute(u"index", root), u"65535");
}

}  // namespace
}  // namespace Zelto::Test
