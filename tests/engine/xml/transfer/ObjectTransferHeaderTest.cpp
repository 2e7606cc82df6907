/*
 * Checks the root element that opens a transfer document: the tag written for a processing mode,
 * the attributes that go with it, and how the root is found again and its versions read. The
 * writing helper puts the root into a tree and returns it, while the reading helpers take the
 * whole tree and look at its first top-level element. Trees are made afresh per test or table row,
 * so no header is left over from an earlier check. The last test stands apart and pins vocabulary
 * constants to their literal text.
 */
#include "TransferTestSupport.h"
#include "datacore/security/DBAuthFileCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/ObjectTransferXMLVersion.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "support/datacore/TempDatabase.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

using Strings = std::vector<std::string>;
namespace Utility = ObjectTransferUtility;

// The caller must keep the returned reference while it uses element pointers taken from the tree,
// since the tree is reference counted.
RefCountedObjPtr<TF_XML_Results> Tree() { return MakeRefCounted<TF_XML_Results>(); }

TEST(ObjectTransferHeaderTest, EachModeWritesItsRoot) {
    // Runs through modes 0 to 14 without a gap and adds 99, which shows that a mode outside that
    // run falls back to the snippet root instead of giving no header.
    const struct {
        uint32_t mode;
        const char* root;
    } cases[] = {
        {0, "tfxmlsnippet"},      {1, "tfxmlsnippet"},      {2, "TFObjectTransfer"},   {3, "TFDefaultFields"},
        {4, "TFDynamicTemplate"}, {5, "TFDynamicTemplate"}, {6, "DEVodovizIravPatch"}, {7, "TFAdd_on"},
        {8, "tfxmlsnippet"},      {9, "TFAdd_on"},          {10, "TFAdd_on"},          {11, "TFAdd_on"},
        {12, "TFSaveAsXML"},      {13, "TFSaveAsXML"},      {14, "tfxmlsnippet"},      {99, "tfxmlsnippet"},
    };
    for (const auto& c : cases) {
        const auto tree = Tree();
        const TF_XML_Result* root =
            Utility::MakeXML2Header(*tree, c.mode, u"2.3.0.0", u"Test", nullptr, false, false, false);
        ASSERT_NE(root, nullptr) << c.mode;
        EXPECT_EQ(root->name.ToUTF8(), c.root) << c.mode;
        // The first peer after null is the first top-level element, so this shows that the
        // returned root really sits in the tree with nothing before it.
        EXPECT_EQ(tree->GetNextPeer(nullptr), root);
        // Mode 0 is the one row where writing and lookup differ: the header gets tfxmlsnippet, but
        // the tag lookup gives empty text. Mode 99 gives tfxmlsnippet from both.
        EXPECT_EQ(Utility::GetXML2RootTagFromProcessingMode(c.mode).ToUTF8(), c.mode == 0 ? "" : c.root) << c.mode;
    }
}

TEST(ObjectTransferHeaderTest, WithoutAFileOnlySourceAndVersionAreWritten) {
    const auto tree = Tree();
    // The three true flags leave no trace, because the attributes that would carry them are
    // written only when a file is passed. The ampersand is escaped in the rendered text and comes
    // back plain from GetSourceVersion.
    Utility::MakeXML2Header(*tree, ObjectTransferProcessingMode::kCopyPaste, u"1", u"Writer & Co", nullptr, true, true,
                            true);
    // Each attribute is put before those already there, so the one set last comes first.
    EXPECT_EQ(Rendered(tree), R"(<TFObjectTransfer version="1" Source="Writer &amp; Co"></TFObjectTransfer>)");
    EXPECT_EQ(Utility::GetVersion(*tree), u"1");
    EXPECT_EQ(Utility::GetSourceVersion(*tree), u"Writer & Co");
}

TEST(ObjectTransferHeaderTest, AFileAddsWhenWhereAndHowTheDocumentWasWritten) {
    TempDatabase database;
    const UUniqueID identity = database->GetAuthFileCatalog().GetUUID();
    // The UUID comparison for mode 2 would prove nothing with a null identity, so the test stops
    // here in that case.
    ASSERT_FALSE(identity.IsNull());
    const Strings full = {"version",      "Source",          "File",           "UUID",     "locale",
                          "Has_DDR_INFO", "binary_under_lo", "split_catalogs", "timestamp"};
    // Mode 12 takes the full list less its last name, so eight of nine remain and timestamp is
    // absent. Mode 3 keeps timestamp but lacks File and UUID, which leaves seven.
    const struct {
        uint32_t mode;
        Strings attributes;
    } cases[] = {
        {2, full},
        {12, Strings(full.begin(), full.end() - 1)},
        {3, {"version", "Source", "locale", "Has_DDR_INFO", "binary_under_lo", "split_catalogs", "timestamp"}},
    };
    for (const auto& c : cases) {
        const auto tree = Tree();
        TF_XML_Result* root =
            Utility::MakeXML2Header(*tree, c.mode, u"2.3.0.0", u"Test", &database.File(), true, false, true);
        Strings expected = c.attributes;
        EXPECT_EQ(AttributeNames(*tree, root), expected) << c.mode;
        // The flags went in as true, false, true; the odd one in the middle shows up if
        // binary_under_lo is mixed up with a neighbour.
        EXPECT_EQ(tree->GetAttribute(kXMLEngine_has_ddr_info_Attribute, root), u"True");
        EXPECT_EQ(tree->GetAttribute(kXMLEngine_binary_under_lo_Attribute, root), u"False");
        EXPECT_EQ(tree->GetAttribute(kXMLEngine_split_catalogs_Attribute, root), u"True");
        EXPECT_EQ(tree->GetAttribute(kXMLEngine_locale_Attribute, root), u"English");
        if (c.mode == 2) {
            EXPECT_EQ(tree->GetAttribute(kXMLEngine_File_Tag, root), database.Path().GetUserEntryFormat());
            EXPECT_EQ(tree->GetAttribute(u"UUID", root), identity.ConvertToHex(true));
        }
        // A save names the file without its folder.
        if (c.mode == 12) {
            EXPECT_EQ(tree->GetAttribute(kXMLEngine_File_Tag, root), u"file:" + database.Path().GetName());
        }
    }
}

TEST(ObjectTransferHeaderTest, FindsTheHeaderOnlyAtTheFirstTopLevelElement) {
    // Mode 0 accepts any known root, while the other modes tried here accept only their own tag.
    // The whole name must fit, so TFSaveAsXMLs fails, and a fitting element in second place does
    // not help: Other followed by TFObjectTransfer finds nothing.
    const struct {
        std::vector<const char16_t*> topLevel;
        uint32_t mode;
        bool found;
    } cases[] = {
        {{u"TFObjectTransfer"}, 2, true},
        {{u"tfobjecttransfer"}, 2, true},
        {{u"TFAdd_on"}, 2, false},
        {{u"TFDefaultItems"}, 0, true},
        {{u"TFSaveAsXML"}, 0, true},
        {{u"TFSaveAsXMLs"}, 0, false},
        {{u"Unknown"}, 0, false},
        {{u"Other", u"TFObjectTransfer"}, 2, false},
        {{u"TFSaveAsXML", u"TFObjectTransfer"}, 12, true},
        {{}, 0, false},
        {{u"TFSNIPPET"}, 1, false},
        {{u"TFXMLSNIPPET"}, 1, true},
    };
    for (const auto& c : cases) {
        const auto tree = Tree();
        for (const char16_t* name : c.topLevel) tree->AddPeer(name, {});
        const TF_XML_Result* header = Utility::GetXML2HeaderNode(*tree, c.mode);
        EXPECT_EQ(header != nullptr, c.found) << c.mode << " " << c.topLevel.size();
        if (header) {
            EXPECT_EQ(header, tree->GetNextPeer(nullptr));
        }
    }
}

TEST(ObjectTransferHeaderTest, KnowsTheEightRootsIgnoringCase) {
    // Nine names stand for eight roots, as the last one repeats TFAdd_on in other letter case.
    for (const char16_t* name :
         {u"tfxmlsnippet", u"TFObjectTransfer", u"TFDefaultItems", u"TFDefaultFields", u"TFDynamicTemplate",
          u"TFSaveAsXML", u"TFAdd_on", u"DEVodovizIravPatch", u"tfadd_ON"}) {
        EXPECT_TRUE(ObjectTransferUtility_IsAKnownXML2RootTag(name)) << unistring(name).ToUTF8();
    }
    // Case is the only freedom: a missing underscore or a trailing space makes the name unknown,
    // so nothing is trimmed before the comparison.
    for (const char16_t* name : {u"", u"TFAddOn", u"Data", u"TFObjectTransfer "}) {
        EXPECT_FALSE(ObjectTransferUtility_IsAKnownXML2RootTag(name)) << unistring(name).ToUTF8();
    }
}

TEST(ObjectTransferHeaderTest, AnEmptyDocumentHasNoVersion) {
    const auto tree = Tree();
    EXPECT_EQ(Utility::GetVersion(*tree), u"");
    EXPECT_EQ(Utility::GetSourceVersion(*tree), u"");
    // Empty version text turns into the old copy and paste version, so a caller gets a usable
    // version even for a tree without a header.
    EXPECT_EQ(ObjectTransferXMLVersion(Utility::GetVersion(*tree)), kOldCopyPasteXMLVersion);
    // A known root that lacks the version attribute reads the same as an empty tree.
    tree->AddPeer(u"TFSaveAsXML", {});
    EXPECT_EQ(Utility::GetVersion(*tree), u"");
}

TEST(ObjectTransferVocabularyTest, WordsWhoseTextDiffersFromTheirNames) {
    // These literals are the words that stand in documents, so a constant's text has to stay as it
    // is even where it looks inconsistent with the constant's name, as in LLMTrainLoadModelname.
    EXPECT_EQ(kXMLEngine_CustomMenuItemList_Tag, u"MenuItemList");
    EXPECT_EQ(kXMLEngine_FileAuthCatalog_Tag, u"FileAccessCatalog");
    EXPECT_EQ(kXMLEngine_has_ddr_info_Attribute, u"Has_DDR_INFO");
    EXPECT_EQ(kXMLEngine_LLMRequestAnswer_Tag, u"LLAnswer");
    EXPECT_EQ(kXMLEngine_LLMRequestOptions_Tag, u"LLOptions");
    EXPECT_EQ(kXMLEngine_LLMTrainLoadModelName_Tag, u"LLMTrainLoadModelname");
    // Compared constant with constant, because what counts is that the two share one text,
    // whatever that text is. A reader cannot tell such a pair apart by the tag alone.
    EXPECT_EQ(kXMLEngine_SetLLMAccountName_Tag, kXMLEngine_LLMRequestAccountName_Tag);
    EXPECT_EQ(kXMLEngine_OAuthName_Tag, kXMLEngine_Name_Tag);
    EXPECT_EQ(KXMLEngine_BarCode_Tag, u"Barcode");
    EXPECT_EQ(KXMLEngine_Video_Tag, u"Video");
    EXPECT_EQ(kXMLEngine__GUEST__Value, u"[Guest]");
    EXPECT_EQ(kXMLEngine_2ByteKatakana_Value, u"2ByteKatakana");
    EXPECT_EQ(kXMLEngine_TFXMLREPLACE_AddonInstanceUUID, u"[<^TFXML_AddonInstanceUUID>]");
    EXPECT_EQ(kXMLEngine_ZeltoFolderEnd_Symbol, u"--");
}

}  // namespace
}  // namespace Zelto::Test
