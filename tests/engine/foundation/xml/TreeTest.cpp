/*
 * Exercises the TF_XML_Results tree: adding, moving, deleting, searching and copying nodes,
 * reading typed values and fonts, and writing it all out. Small trees are checked through the text
 * that Written() gives. The tests of writing compare several routes to the same text: a tree built
 * whole, children made while writing, ready UTF-8 text, and templates with holes. Those that read
 * files back, or expect an old file untouched after a failure, cover what must survive a write.
 * Many expected orders rest on one rule: AddChild() puts a node first, AppendChild() puts it last.
 */
#include <algorithm>
#include <climits>
#include <optional>

#include "XMLFixture.h"
#include "basekit/text/Unicode.h"
#include "basekit/thread/Task.h"
#include "basekit/thread/TaskHandler.h"
#include "datacore/library/StoredFontInfo.h"
#include "engine/foundation/xml/TF_XML_Losses.h"
#include "engine/foundation/xml/TF_XML_Results_SnippetBuilder.h"
#include "engine/foundation/xml/XMLFonts.h"
#include "support/basekit/FileSizeLimit.h"

namespace Zelto {

namespace {

using TreeTest = XMLFixture;
using Node = TF_XML_Result;
using Zelto::Test::FileSizeLimit;
using Zelto::Test::ReadFile;

TEST_F(TreeTest, EachWayOfAddingHasItsPlace) {
    EXPECT_EQ(Root(), nullptr);
    Node* root = mTree->AddPeer(u"r", u"");
    Node* b = mTree->AppendChild(u"b", u"", root);
    Node* e = mTree->AppendChild(u"e", u"", root);
    mTree->AddChild(u"a", u"", root);
    mTree->AppendChild(u"c", u"", root, b);
    // Given a node, AddPeer() puts the new one at the front of that node's list and not beside it,
    // which is why "first" comes before a. AddPeerAfter() is the one that uses the exact place.
    mTree->AddPeer(u"first", u"", e);
    mTree->AddPeerAfter(u"f", u"", e);
    mTree->AppendChild(u"g", u"", root);
    mTree->AppendChild(u"s", u"", nullptr, nullptr, true);
    // With no node to follow, the new one is linked nowhere and so does not appear in the text.
    mTree->AddPeerAfter(u"alone", u"", nullptr);
    // New attributes go to the front, so y comes before x. X finds x without regard to case and
    // replaces its value, but leaves its name and place.
    for (const char16_t* name : {u"x", u"y", u"X"}) mTree->SetAttribute(name, name, root);
    EXPECT_EQ(Written(), R"(<r y="y" x="X"><first></first><a></a><b></b><c></c><e></e><f></f><g></g></r><s></s>)");
    EXPECT_EQ(mTree->FindPreviousItem(b, root)->name, u"a");
    EXPECT_EQ(mTree->FindPreviousItem(root->FirstChild(), root), nullptr);
    // Top-level nodes have no parent, so null stands for their list.
    EXPECT_EQ(mTree->FindPreviousItem(root->next, nullptr), root);
}

TEST_F(TreeTest, ADeletedChildAnchorsNeitherAppendsNorSearches) {
    Node* root = mTree->AddPeer(u"r", u"");
    Node* first = mTree->AppendChild(u"a", u"1", root);
    Node* last = mTree->AppendChild(u"a", u"2", root);
    // Deleting works on a parent's own child: it fails for a node of another list, and for one
    // that was already taken out.
    EXPECT_FALSE(mTree->DeleteChild(first, last));
    EXPECT_TRUE(mTree->DeleteChild(root, last));
    EXPECT_FALSE(mTree->DeleteChild(root, last));
    // The deleted node was the last child. If the tree still remembered it as the end of the list,
    // the new node would hang on a node that nobody reaches.
    mTree->AppendChild(u"a", u"3", root);
    EXPECT_EQ(Written(), "<r><a>1</a><a>3</a></r>");
    // A deleted node is no place to continue from, so the search begins again at the first child.
    EXPECT_EQ(mTree->GetNextChildByName(u"a", root, last), first);
    // The root and three children: a deleted node leaves the list but stays in the count.
    EXPECT_EQ(mTree->GetNumberOfParsedItems(), 4u);
}

TEST_F(TreeTest, AMovedChildEndsTheListAndAppendsFollowIt) {
    Node* root = mTree->AddPeer(u"r", u"");
    Node* a = mTree->AppendChild(u"a", u"", root);
    Node* b = mTree->AppendChild(u"b", u"", root);
    mTree->AppendChild(u"x", u"", b);
    Node* c = mTree->AppendChild(u"c", u"", root);
    // The order goes from a b c to a c b, then to c b a; moving a once more changes nothing. The
    // subtree of b travels with it, and d, appended later, has to follow a, the new end.
    EXPECT_TRUE(mTree->MoveChildToEnd(root, b));
    EXPECT_TRUE(mTree->MoveChildToEnd(root, a));
    EXPECT_TRUE(mTree->MoveChildToEnd(root, a)) << "the last one stays last";
    // c is a child of the root and not of b, so nothing is moved.
    EXPECT_FALSE(mTree->MoveChildToEnd(b, c));
    mTree->AppendChild(u"d", u"", root);
    EXPECT_EQ(Written(), "<r><c></c><b><x></x></b><a></a><d></d></r>");
    EXPECT_TRUE(mTree->DeleteChild(root, c));
    EXPECT_FALSE(mTree->MoveChildToEnd(root, c)) << "a deleted child is no child";
}

// Names and values match without regard to case, and a search given an earlier hit goes on after
// it. Exceptions are checked too: reading a child's value by name and looking up a quick-mapped
// node both need the exact spelling.
TEST_F(TreeTest, SearchesIgnoreCaseAndContinueAfterAHit) {
    ASSERT_FALSE(Load("<r><Item id='1'>One</Item><Item id='2'>Two<Ref k='v'>x</Ref></Item><Other/></r>"));
    Node* one = Root()->FirstChild();
    Node* two = one->next;
    EXPECT_EQ(mTree->GetNextPeerByName(u"R"), Root());
    EXPECT_EQ(mTree->GetNextPeerByName(u"item", nullptr, one), two);
    EXPECT_EQ(mTree->GetNextChildByName(u"item", Root(), two), nullptr);
    EXPECT_EQ(mTree->GetNextChildByValue(u"TWO", Root()), two);
    EXPECT_EQ(mTree->GetNextPeerByNameAndValue(u"item", u"two", Root()), two);
    // An attribute that is missing counts as empty, so the first match is Other, which has no id,
    // and not one of the two items.
    EXPECT_EQ(mTree->GetNextPeerByAttributeValue(u"ID", u"", Root()), two->next);
    EXPECT_EQ(mTree->GetNextChildByNameAndGrandChildNameValue(u"item", u"ref", u"X", Root()), two);
    EXPECT_EQ(mTree->GetNextChildByNameAndGrandChildAttributeValue(u"item", u"ref", u"K", u"V", Root()), two);
    EXPECT_EQ(mTree->GetNextByName(u"ref"), two->FirstChild());
    EXPECT_EQ(mTree->GetChildNodeValueByNameWithoutCDATAIfPresent(Root(), u"item"), u"");
    EXPECT_EQ(mTree->GetChildNodeValueByNameWithoutCDATAIfPresent(Root(), u"Item"), u"One");

    Node* made = mTree->CreateQuickMapNode(u"List", Root());
    // Creation finds the existing List element despite the different case and returns it, and the
    // new spelling is not entered in the map, as the null for "list" shows.
    EXPECT_EQ(mTree->CreateQuickMapNode(u"list", Root()), made);
    EXPECT_EQ(mTree->GetQuickMappedNode(u"List"), made);
    EXPECT_EQ(mTree->GetQuickMappedNode(u"list"), nullptr);
    mTree->SetQuickMappedNode(u"List", Root());
    EXPECT_EQ(mTree->GetQuickMappedNode(u"List"), Root());
    mTree->SetQuickMappedNode(u"List", nullptr);
    EXPECT_EQ(mTree->GetQuickMappedNode(u"List"), nullptr);
    mTree->SetQuickMappedNode(u"List", made);
    // The mapping is set just before, so the null that follows is the work of Reset(). A mapping
    // that outlived it would lead to a node the tree has given up.
    mTree->Reset();
    EXPECT_EQ(mTree->GetQuickMappedNode(u"List"), nullptr);
}

TEST_F(TreeTest, ANameSearchReachesEveryLevelInDocumentOrder) {
    ASSERT_FALSE(
        Load("<t k='v'><r><a><b><Layout n='1'/></b></a><c k='v'/><d k='v'><Layout n='2'/></d></r>"
             "<Layout n='3'/></t>"));
    Node* r = Root()->FirstChild();
    Node* first = mTree->GetNextByName(u"layout");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(mTree->GetAttribute(u"n", first), u"1");
    // From an element on, its later peers and what lies below them.
    EXPECT_EQ(mTree->GetAttribute(u"n", mTree->GetNextByName(u"Layout", r->FirstChild())), u"2");
    EXPECT_EQ(mTree->GetAttribute(u"n", mTree->GetNextByName(u"Layout", r)), u"3");
    // Among the children of the parent, not the top level.
    Node* c = mTree->GetNextPeerByAttributeValue(u"k", u"V", r);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name, u"c");
    EXPECT_EQ(mTree->GetNextPeerByAttributeValue(u"k", u"v", r, c)->name, u"d");

    std::string deep;
    // The search goes down a limited number of levels. Here x lies below 102 nested elements and
    // is not found, although it exists, while n matches at the top.
    for (int level = 0; level < 102; ++level) deep += "<n>";
    deep += "<x/>";
    for (int level = 0; level < 102; ++level) deep += "</n>";
    ASSERT_FALSE(Load(deep));
    EXPECT_EQ(mTree->GetNextByName(u"x"), nullptr);
    EXPECT_NE(mTree->GetNextByName(u"n"), nullptr);
}

TEST_F(TreeTest, CopiesSnippetsAndSubtrees) {
    ASSERT_FALSE(Load("<r><old/></r>"));
    {
        TF_XML_Snippet snippet;
        TF_XML_Results::SnippetBuilder builder(snippet);
        Node* top = builder.CreateMainParentNode(u"s");
        // A snippet has one main parent, and a second request gives null and adds nothing.
        EXPECT_EQ(builder.CreateMainParentNode(u"again"), nullptr);
        builder.SetValue(builder.NewChild(u"b", top), 2u);
        builder.NewChild(u"a", top);
        // 5000000000 is more than 32 bits can hold, so a narrower number on the way would change
        // the text.
        builder.NewAttribute(top, u"q", 5000000000u);
        builder.NewAttribute(top, u"p", u"1");
        builder.NewPeer(u"t", top);
        // A snippet is copied, not moved, so it can be used twice: one s and t land on each side
        // of the old element. The block then ends and the snippet goes with it, so the copies must
        // hold up by themselves when the tree is written.
        mTree->CopyNodesAsPeers(snippet, Root()->FirstChild());
        mTree->CopyNodesAsChildren(snippet, Root());
    }
    const std::string s = R"(<s p="1" q="5000000000"><a></a><b>2</b></s>)";
    const std::string inside = s + "<t></t><old></old>" + s + "<t></t>";
    EXPECT_EQ(Written(), "<r>" + inside + "</r>");

    EXPECT_EQ(mTree->DuplicateNode(Root(), nullptr, Root()->FirstChild()), nullptr);
    // The root is copied into itself. The copy has to hold the children as they were before, or it
    // would take in itself without end.
    mTree->DuplicateNode(Root(), Root());
    EXPECT_EQ(Written(), "<r><r>" + inside + "</r>" + inside + "</r>");
}

TEST_F(TreeTest, ReadsTypedValues) {
    const auto node = [&](const char16_t* value) { return mTree->AddPeer(u"v", value); };
    // Numbers wrap at 32 bits: -1 becomes 4294967295, and 4294967298, which is 2 to the 32nd plus
    // 2, becomes 2.
    EXPECT_EQ(mTree->GetNodeValueAsUnsignedNumber(node(u"-1")), 4294967295u);
    EXPECT_EQ(mTree->GetNodeValueAsSignedNumber(node(u"4294967298")), 2);
    EXPECT_EQ(mTree->GetNodeValueAsRealNumber(node(u"-12.5")), -12.5);
    // The lowercase ff is skipped, and reading stops after eight digits, so 5E is left out: 1A 2B
    // 3C 4D remain.
    EXPECT_EQ(mTree->GetNodeHexValueAsUnsignedNumber(node(u"#1A2Bff3C4D5E")), 0x1A2B3C4Du);
    EXPECT_EQ(mTree->GetNodeValueWithoutCDATAIfPresent(node(u"<![CDATA[x]]>")), u"x");
    // The wrapping is taken off when the value starts with it; a blank in front leaves the value
    // as it is.
    EXPECT_EQ(mTree->GetNodeValueWithoutCDATAIfPresent(node(u" <![CDATA[x]]>")), u" <![CDATA[x]]>");

    uint8_t rgb[3];
    mTree->GetNodeHexValueAsRGB(node(u"#FF8001"), rgb[0], rgb[1], rgb[2]);
    EXPECT_THAT(rgb, testing::ElementsAre(255, 128, 1));
    // The three-digit form is not expanded. All three parts are set to 0, so no colour from the
    // call before is left in them.
    mTree->GetNodeHexValueAsRGB(node(u"#FFF"), rgb[0], rgb[1], rgb[2]);
    EXPECT_THAT(rgb, testing::Each(0));
}

// The first two subtrees have different element and attribute names but equal values in the same
// order, so their hashes agree; the third differs by a capital Y. What follows a node does not
// count, since the first two have different nodes after them.
TEST_F(TreeTest, TheHashCoversTheValuesOfOneSubtree) {
    ASSERT_FALSE(
        Load("<r><a k='1'><a>x</a><b>y</b></a><z j='1'><c>x</c><d>y</d></z><a k='1'><a>x</a><b>Y</b></a></r>"));
    Node* first = Root()->FirstChild();
    EXPECT_EQ(mTree->GetNodeAllDataAsHash(first), mTree->GetNodeAllDataAsHash(first->next));
    EXPECT_NE(mTree->GetNodeAllDataAsHash(first), mTree->GetNodeAllDataAsHash(first->next->next));
}

TEST_F(TreeTest, FontsTravelAsElements) {
    using CodeSet = SystemFontID::CodeSet;
    Node* root = mTree->AddPeer(u"r", u"");
    StoredFontInfo font;
    // A font left at its defaults is written as its name alone, without attributes.
    mTree->SaveFontInfoToFontNode(root, font);
    font.fontID = 7;
    font.name = u"Serif";
    font.codeset = CodeSet::kGreek;
    const Node* saved = mTree->SaveFontInfoToFontNode(root, font);
    EXPECT_EQ(Written(), R"(<r><font-family>Arial</font-family>)"
                         R"(<font-family fontID="7" postscript="" codeset="Greek">Serif</font-family></r>)");

    // A node that holds no font gives null, and the font passed in is reset: its ID of 7 becomes
    // 0.
    EXPECT_EQ(mTree->LoadFontInfoFromFontNode(root, font), nullptr);
    EXPECT_EQ(font.fontID, 0);
    EXPECT_EQ(mTree->LoadFontInfoFromFontNode(saved, font), saved);
    EXPECT_EQ(std::tie(font.fontID, font.name, font.codeset), std::make_tuple(7, unistring(u"Serif"), CodeSet::kGreek));
    EXPECT_EQ(MapCharToCodeSet(u"Symbol"), CodeSet::kOther);
    // Turkish is read as kOther, which is written as "Other", so the name does not survive the
    // round trip.
    EXPECT_TRUE(MapCodeSetToChar(MapCharToCodeSet(u"Turkish")) == u"Other");
}

// Elements with child elements get lines of their own for both tags. An element with text or with
// nothing in it stays on one line, as a break inside it would become part of its value.
TEST_F(TreeTest, WritesLineBreaksAndIndentationOnRequest) {
    ASSERT_FALSE(Load("<a><b>x</b><c><d/></c></a>"));
    mTree->SetXMLOutputFlags(TF_XML_Results::kLineBreaks | TF_XML_Results::kIndentation);
    EXPECT_EQ(Written(), "<a>\n\t<b>x</b>\n\t<c>\n\t\t<d></d>\n\t</c>\n</a>\n");
}

TEST_F(TreeTest, ChildrenMadeWhileWritingReadAsTheTreeWouldHaveThem) {
    // Enough rows to pass the point at which the writer hands its text on, some with children and a non-Latin value;
    // every seventh number makes no row, the first of seven rows among them.
    constexpr int kRows = 30000;
    const auto addRow = [](TF_XML_Results& tree, Node* parent, Node* after, int number) {
        Node* row = tree.AppendChild(u"Row", u"", parent, after);
        tree.SetAttribute(u"id", unistring::NumToString(number), row);
        // The "&" has to be escaped, so the ready text is checked for that as well as for
        // characters beyond ASCII.
        if (number % 3 == 0) tree.AddChild(u"Cell", u"東京 & " + unistring::NumToString(number), row);
        return row;
    };
    enum class Form { kWhole, kTrees, kText };
    for (const uint32_t flags : {0u, uint32_t{TF_XML_Results::kLineBreaks}, uint32_t{TF_XML_Results::kIndentation},
                                 uint32_t{TF_XML_Results::kLineBreaks | TF_XML_Results::kIndentation}}) {
        // Builds one document in three forms. kWhole puts the rows into the tree, kTrees makes
        // them from a source while writing, and kText adds a second source that gives ready UTF-8
        // on top of that.
        const auto build = [&](TF_XML_Results& tree, Form form, int rows) {
            tree.SetXMLOutputFlags(flags);
            Node* root = tree.AddPeer(u"Root", u"");
            tree.SetAttribute(u"version", u"2", root);
            Node* list = tree.AddChild(u"RowList", u"", root);
            tree.AddPeer(u"Head", u"", list);
            tree.AppendChild(u"Tail", u"", root);
            if (form == Form::kWhole) {
                // Numbers run down from the count, which the sources below repeat as rows - index.
                // The last row made is passed on, so the next one goes after it.
                for (Node* after = nullptr; rows > 0; --rows) {
                    if (rows % 7 != 0) after = addRow(tree, list, after, rows);
                }
                return;
            }
            // The index rises until the source returns false; true without a row just skips that
            // number. With 7 rows, index 0 stands for number 7 and makes nothing, index 6 stands
            // for 1, and index 7 ends the list. The counts and the helper are held by value
            // because the source runs after this function has returned.
            tree.SetDeferredChildren(list, [rows, addRow](TF_XML_Results& scratch, Node* parent, size_t index) {
                // The scratch tree carries the document's first node, so that its header can be read.
                EXPECT_EQ(scratch.GetAttribute(u"version", scratch.GetNextPeer(nullptr)), u"2");
                if (index >= static_cast<size_t>(rows)) return false;
                const int number = rows - static_cast<int>(index);
                if (number % 7 != 0) addRow(scratch, parent, nullptr, number);
                return true;
            });
            if (form != Form::kText) return;
            tree.SetDeferredText(
                list, [rows, addRow](const TF_XML_Results& document, std::string& out, int depth, size_t index) {
                    EXPECT_EQ(document.GetAttribute(u"version", document.GetNextPeer(nullptr)), u"2");
                    if (index >= static_cast<size_t>(rows)) return false;
                    const int number = rows - static_cast<int>(index);
                    if (number % 7 == 0) return true;
                    // The scratch tree takes over the document's output flags, and the row is
                    // written at the depth passed in; otherwise its breaks and indentation would
                    // differ from those around it.
                    TF_XML_Results scratch(document.GetXMLOutputFlags());
                    const Node* row = addRow(scratch, scratch.AddPeer(u"RowList", u""), nullptr, number);
                    out += TF_XML::WriteTemplate_UTF8(scratch, row, depth).front();
                    return true;
                });
        };
        for (const int rows : {0, 1, 7, kRows}) {
            const bool oneOfTwoFlags = flags == TF_XML_Results::kLineBreaks || flags == TF_XML_Results::kIndentation;
            if (rows == kRows && oneOfTwoFlags) continue;
            auto whole = MakeRefCounted<TF_XML_Results>();
            build(*whole, Form::kWhole, rows);
            ASSERT_FALSE(mXML.WriteFile(whole, PathOf("whole")));
            const std::string written = ReadFile(mFolder / "whole");
            ASSERT_FALSE(mXML.WriteFile_UTF16(whole, PathOf("whole16"), true, u""));
            for (const Form form : {Form::kTrees, Form::kText}) {
                auto deferred = MakeRefCounted<TF_XML_Results>();
                build(*deferred, form, rows);
                // Each writing makes the children anew; walks do not see them.
                for (int writing = form == Form::kText ? 0 : 1; writing < 2; ++writing) {
                    ASSERT_FALSE(mXML.WriteFile(deferred, PathOf("deferred")));
                    EXPECT_EQ(ReadFile(mFolder / "deferred"), written) << flags << " " << rows;
                }
                // Text of other encodings comes from the trees.
                Text text;
                ASSERT_FALSE(mXML.WriteBuffer(deferred, text));
                // A file begins with the XML declaration on a line of its own, which a buffer does
                // not have, so the comparison starts after the first line break.
                EXPECT_EQ(text.GetString().ToUTF8(), written.substr(written.find('\n') + 1)) << flags << " " << rows;
                ASSERT_FALSE(mXML.WriteFile_UTF16(deferred, PathOf("deferred16"), true, u""));
                EXPECT_EQ(ReadFile(mFolder / "deferred16"), ReadFile(mFolder / "whole16")) << flags << " " << rows;
                EXPECT_EQ(deferred->GetNextByName(u"Row"), nullptr);
            }
        }
    }
}

TEST_F(TreeTest, ChildrenMadeInBatchesAfterANodesOwnReadAsTheTreeWouldHaveThem) {
    // Enough rows, with a non-Latin value, to pass the point at which the writer hands its text on many times, and to
    // make batches of every size; every seventh number makes no row.
    constexpr int kRows = 40000;
    const auto addRow = [](TF_XML_Results& tree, Node* parent, int number) {
        // Number 0 divides by 7 as well, so the batch that begins the list starts with a gap, and
        // a count of 1 makes no rows at all.
        if (number % 7 == 0) return;
        Node* row = tree.AddChild(u"Row", u"", parent);
        tree.SetAttribute(u"id", unistring::NumToString(number), row);
        if (number % 3 == 0) tree.AddChild(u"Cell", u"東京 & " + unistring::NumToString(number), row);
    };
    for (const uint32_t flags : {0u, uint32_t{TF_XML_Results::kLineBreaks | TF_XML_Results::kIndentation}}) {
        for (const int rows : {0, 1, 65, kRows}) {
            // The list has children of its own, which the made ones follow, and a peer after it.
            const auto build = [&](TF_XML_Results& tree, bool deferred) {
                tree.SetXMLOutputFlags(flags);
                Node* root = tree.AddPeer(u"Root", u"");
                tree.AppendChild(u"Tail", u"", root);
                Node* list = tree.AddChild(u"List", u"", root);
                if (deferred) {
                    tree.SetDeferredChildren(list, TF_XML_Results::MakeBatchedSource(
                                                       rows, [&](TF_XML_Results& scratch, Node* parent, size_t index) {
                                                           addRow(scratch, parent, static_cast<int>(index));
                                                           return true;
                                                       }));
                } else {
                    // AddChild() puts each row first, so counting down leaves them in rising
                    // order, the order in which the batched source gives them.
                    for (int number = rows - 1; number >= 0; --number) addRow(tree, list, number);
                }
                // Both go to the front, the later one before the earlier, so the list reads first,
                // second, then the rows.
                tree.AddChild(u"Own", u"second", list);
                tree.AddChild(u"Own", u"first", list);
            };
            auto whole = MakeRefCounted<TF_XML_Results>();
            build(*whole, false);
            ASSERT_FALSE(mXML.WriteFile(whole, PathOf("whole")));
            const std::string written = ReadFile(mFolder / "whole");
            Text text;
            ASSERT_FALSE(mXML.WriteBuffer(whole, text));
            ASSERT_EQ(text.GetString().ToUTF8(), written.substr(written.find('\n') + 1)) << flags << " " << rows;

            auto deferred = MakeRefCounted<TF_XML_Results>();
            build(*deferred, true);
            ASSERT_FALSE(mXML.WriteFile(deferred, PathOf("deferred")));
            EXPECT_EQ(ReadFile(mFolder / "deferred"), written) << flags << " " << rows;
            std::vector<std::string> pieces;
            ASSERT_FALSE(mXML.WriteBuffer_UTF8(deferred, pieces));
            std::string bytes;
            for (const std::string& piece : pieces) bytes += piece;
            EXPECT_EQ(bytes, written.substr(written.find('\n') + 1)) << flags << " " << rows;
            // Pieces end between nodes, where no character is cut in two.
            for (const std::string& piece : pieces) {
                EXPECT_THAT(piece.back(), testing::AnyOf('>', '\n', '\t')) << flags << " " << rows;
            }
            ASSERT_FALSE(mXML.WriteBuffer(deferred, text));
            EXPECT_EQ(text.GetString().ToUTF8(), bytes) << flags << " " << rows;
        }
    }
}

TEST_F(TreeTest, TemplatesAndValuesWrittenAsUTF8ReadAsTheWriterWritesThem) {
    unistring lone = u"lone ";
    // A lone half of a surrogate pair cannot be written as an escape in a string literal, so it is
    // added as a single unit.
    lone += char16_t{0xD800};
    // The values stand at the edges of the encoding: U+07FF is the last character of two bytes in
    // UTF-8, U+0800 the first of three, and U+D7FF the last before the surrogates. "]]>" would end
    // a CDATA section early.
    const unistring values[] = {u"",
                                u"plain",
                                u"Grüße 東京 \u07FF\u0800\uD7FF\uFFFD",
                                u"Grüße 東京 \U0001F600",
                                u"a\rb",
                                u"tab\tand\nline",
                                u"x]]>y",
                                u"]] ]> ]",
                                u"<![CDATA[kept]]>",
                                u"\x01 and \x1F go",
                                lone,
                                u"\uFFFE\uFFFF end",
                                u"\uE000 private",
                                u"&<>\"'"};
    for (const uint32_t flags : {0u, uint32_t{TF_XML_Results::kLineBreaks | TF_XML_Results::kIndentation}}) {
        for (const unistring& value : values) {
            auto tree = MakeRefCounted<TF_XML_Results>(flags);
            Node* root = tree->AddPeer(u"r", u"");
            Node* cell = tree->AddChild(u"c", u"", root);
            tree->SetAttribute(u"a", u"1", cell);
            Node* data = tree->AddChild(u"d", u"", cell);
            tree->SetValueAsCDATA(data, value);
            tree->AddChild(u"e", u"", cell);
            Text whole;
            ASSERT_FALSE(mXML.WriteBuffer(tree, whole));
            const std::string expected = whole.GetString().ToUTF8();

            // The text of the subtree at depth 1, cut at the attribute and at the value.
            const Node* holes[] = {cell->firstAttribute, data};
            const std::vector<std::string> pieces = TF_XML::WriteTemplate_UTF8(*tree, cell, 1, holes);
            ASSERT_EQ(pieces.size(), 3u);
            std::string made = "<r>";
            // The template begins at the element itself, so its caller writes the break and
            // indentation before it, and also what belongs before and after the root's closing
            // tag.
            TF_XML::AppendLineStart_UTF8(made, flags, 1);
            made += pieces[0] + "1" + pieces[1];
            TF_XML::AppendCDATAValue_UTF8(made, value);
            made += pieces[2];
            TF_XML::AppendLineStart_UTF8(made, flags, 0);
            made += "</r>";
            TF_XML::AppendLineStart_UTF8(made, flags, 0);
            EXPECT_EQ(made, expected) << value.ToUTF8();
        }
    }
}

TEST_F(TreeTest, OnlyValuesThatStandInOneSectionAsTheyAreAreWrittenPlainly) {
    unistring lone = u"lone ";
    lone += char16_t{0xD800};
    struct Case {
        unistring value;
        bool plain;
    };
    // A raw carriage return would be read back as a line feed, so such a value is not plain. The
    // emoji is valid XML but is left to the general writer too, as are the empty value and
    // characters XML forbids.
    const Case cases[] = {{u"plain", true},
                          {u"tab\tand\nline", true},
                          {u"]] ]> ]", true},
                          {u"&<>\"'", true},
                          {u"Grüße 東京 \u07FF\u0800\uD7FF\uE000\uFFFD", true},
                          {u"", false},
                          {u"a\rb", false},
                          {u"x]]>y", false},
                          {u"ends ]]>", false},
                          {u"\x01 and \x1F go", false},
                          {u"\x7F is kept", true},
                          {lone, false},
                          {u"\U0001F600", false},
                          {u"\uFFFE end", false},
                          {u"\uFFFF end", false}};
    for (const auto& [value, plain] : cases) {
        // What a plain writing appends is what the writer of the tree writes; any other appends nothing.
        std::string written = "<d>";
        EXPECT_EQ(TF_XML::AppendPlainCDATAValue_UTF8(written, value), plain) << value.ToUTF8();
        EXPECT_EQ(written, plain ? "<d><![CDATA[" + value.ToUTF8() + "]]>" : "<d>") << value.ToUTF8();
        auto tree = MakeRefCounted<TF_XML_Results>(0u);
        tree->SetValueAsCDATA(tree->AddPeer(u"d", u""), value);
        Text whole;
        ASSERT_FALSE(mXML.WriteBuffer(tree, whole));
        if (plain) {
            EXPECT_EQ(written + "</d>", whole.GetString().ToUTF8()) << value.ToUTF8();
        }

        // The variant for ASCII may be given just units below 0x80. An empty value passes this
        // check too and must be refused by both; \x7F is the highest one tried.
        const bool ascii = std::ranges::all_of(value, [](char16_t unit) { return unit < 0x80; });
        if (!ascii) continue;
        std::string bytes = "<d>";
        EXPECT_EQ(TF_XML::AppendPlainCDATAValue_ASCII(bytes, value.ToUTF8()), plain) << value.ToUTF8();
        EXPECT_EQ(bytes, written) << value.ToUTF8();
    }
}

TEST_F(TreeTest, AwkwardValuesSurviveFilesOfBothEncodings) {
    const unistring awkward = u"<&\"'>\r\n\t]]> \u00E9\U0001F600";
    Node* root = mTree->AddPeer(u"r", awkward);
    mTree->SetAttribute(u"a", awkward, root);
    mTree->SetAttribute(u"b", u"<![CDATA[x]]>", root);
    mTree->SetValueAsCDATA(mTree->AddChild(u"c", u"", root), u"1 < 2");

    // The file already holds 3000 bytes, more than the new document, so a write that did not
    // replace it whole would leave old text at its end.
    ASSERT_FALSE(mXML.WriteFile(mTree, FileWith("plain", Repeat("old", 1000))));
    ASSERT_FALSE(mXML.WriteFile_UTF8(mTree, PathOf("8"), u"<!--x-->", true));
    ASSERT_FALSE(mXML.WriteFile_UTF16(mTree, PathOf("16"), true, u"<!--x-->"));
    ASSERT_FALSE(mXML.WriteFile_UTF16(mTree, PathOf("16 without mark"), false, u""));
    EXPECT_THAT(ReadFile(mFolder / "8"),
                testing::StartsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--x-->\n<r"));
    EXPECT_TRUE(unistring(ReadFile(mFolder / "16"), Unicode::Encoding::kUTF16LE)
                    .starts_with(u"\uFEFF<?xml version=\"1.0\"?>\n<!--x-->\n<r"));

    const auto parser = Parser(TF_XML_Parser::kDOM, 0);
    for (const char* name : {"plain", "8", "16", "16 without mark"}) {
        mTree->Reset();
        ASSERT_FALSE(parser->GetResults(parser->GetInputSource(PathOf(name)), mTree)) << name;
        // XML readers turn a raw CR LF into LF, so an equal value shows that the carriage return
        // was written as a character reference.
        EXPECT_EQ(Root()->value, awkward) << name;
        EXPECT_EQ(mTree->GetAttribute(u"a", Root()), awkward) << name;
        // In an attribute the CDATA marks are ordinary text and must come back as they were, not
        // be taken off.
        EXPECT_EQ(mTree->GetAttribute(u"b", Root()), u"<![CDATA[x]]>") << name;
        EXPECT_EQ(Root()->FirstChild()->value, u"1 < 2") << name;
    }
}

TEST_F(TreeTest, LongValuesAreWrittenInPiecesThatCutNoCharacter) {
    // Each value is longer than the piece that the writer hands on at once, 64 Ki units from the start of what it
    // writes of the value, and a surrogate pair stands across that end.
    constexpr size_t kPiece = size_t{1} << 16;
    const unistring face = u"\U0001F600";
    // The opening mark and the letters fill 65535 units, so the two halves of the face are the
    // last unit of the first piece and the first unit of the next.
    const unistring wrapped =
        unistring(kPiece - 1 - Unicode::kTFXML_BeginCDATA.size(), u'a') + face + unistring(kPiece + 7, u'b');
    // No mark stands in front here, so 65535 letters lead to the same place. Behind the face come
    // characters that need escaping, at the start of the second piece.
    const unistring escaped = unistring(kPiece - 1, u'c') + face + u"&\r" + unistring(kPiece + 7, u'd');
    Node* root = mTree->AddPeer(u"r", {});
    mTree->SetValueAsCDATA(mTree->AddChild(u"w", {}, root), wrapped);
    mTree->AddChild(u"e", escaped, root);

    ASSERT_FALSE(mXML.WriteFile(mTree, PathOf("8")));
    ASSERT_FALSE(mXML.WriteFile_UTF16(mTree, PathOf("16"), true, u""));
    const auto parser = Parser(TF_XML_Parser::kDOM, 0);
    for (const char* name : {"8", "16"}) {
        mTree->Reset();
        ASSERT_FALSE(parser->GetResults(parser->GetInputSource(PathOf(name)), mTree)) << name;
        // Compared within EXPECT_TRUE, so a mismatch does not print values of more than 130000
        // units.
        EXPECT_TRUE(mTree->GetNextChildByName(u"w", Root())->value == wrapped) << name;
        EXPECT_TRUE(mTree->GetNextChildByName(u"e", Root())->value == escaped) << name;
    }
}

TEST_F(TreeTest, AWriteThatItsTaskStopsLeavesTheFileAsItWas) {
    Node* root = mTree->AddPeer(u"r", u"");
    for (int i = 0; i < 5000; ++i) mTree->AddChild(u"c", u"x", root);
    ASSERT_FALSE(mXML.WriteFile(mTree, PathOf("without a task")));
    const std::string whole = ReadFile(mFolder / "without a task");

    /// Says stop at one of its questions, and counts them.
    class StopAt : public TaskHandler {
    public:
        explicit StopAt(int question) : mQuestion(question) {}
        // With 2, the first question is answered with go on and the second with stop.
        bool Continue(Task&) override { return ++mAsked < mQuestion; }
        int mAsked = 0;

    private:
        const int mQuestion;
    };
    const std::string old = Repeat("old", 1000);
    // A task that goes on is asked every so many nodes and changes nothing; one that says stop leaves the old file.
    for (const int stopAt : {INT_MAX, 2}) {
        StopAt handler(stopAt);
        Task task(0, Task::kCancellable, 0, 0, &handler);
        const Error error = mXML.WriteFile(mTree, FileWith("file", old), &task);
        if (stopAt == INT_MAX) {
            EXPECT_FALSE(error);
            // The tree has 5001 nodes, so the task must be asked several times on the way and not
            // just at the start and the end.
            EXPECT_GE(handler.mAsked, 4);
            EXPECT_EQ(ReadFile(mFolder / "file"), whole);
        } else {
            EXPECT_EQ(error, Error::kUserCanceled);
            // The write must not ask again after the answer was stop.
            EXPECT_EQ(handler.mAsked, 2);
            EXPECT_EQ(ReadFile(mFolder / "file"), old);
        }
    }
}

TEST_F(TreeTest, TheWriterNotesWhereItLeavesOutWhatXMLCannotCarry) {
    using Place = TF_XML_Losses::Place;
    Node* root = mTree->AddPeer(u"Root", u"");
    Node* table = mTree->AddChild(u"BaseTable", u"", root);
    mTree->SetAttribute(u"name", u"T\u0001b", table);
    // The losing element lies two levels below the table, and Inside has no name, so the place is
    // given by the closest element above that has one: BaseTable, Tb, with Text as the part.
    mTree->AddChild(u"Text", u"a\u0002b\u001Fc", mTree->AddChild(u"Inside", u"", table));
    mTree->SetAttribute(u"v", u"\uFFFEkept\U0001F600", mTree->AddChild(u"x", u"", root));
    // Tab, CR and LF are the control characters below U+0020 that XML 1.0 allows, so this value
    // loses nothing and adds no place.
    mTree->AddChild(u"y", u"\t\r\n\u00E9", root);
    ASSERT_FALSE(mXML.WriteFile(mTree, PathOf("unnoted")));

    auto losses = std::make_shared<TF_XML_Losses>();
    mTree->SetLosses(losses);
    // Noting must not change what is written: the file has to equal the one written without a list
    // of losses.
    ASSERT_FALSE(mXML.WriteFile(mTree, PathOf("noted")));
    EXPECT_EQ(ReadFile(mFolder / "noted"), ReadFile(mFolder / "unnoted"));
    EXPECT_THAT(ReadFile(mFolder / "noted"), testing::HasSubstr("<BaseTable name=\"Tb\"><Inside><Text>abc</Text>"));
    // Each child went first among its parent's children.
    EXPECT_TRUE(
        losses->GetKept() ==
        (std::vector<Place>{{u"x", u"", u"v"}, {u"BaseTable", u"Tb", u"name"}, {u"BaseTable", u"Tb", u"Text"}}));
    // Written again, each place is noted once.
    ASSERT_FALSE(mXML.WriteFile(mTree, PathOf("noted")));
    EXPECT_EQ(losses->GetCount(), 3u);

    // These differ in their record alone and still count as 30 places. Counting goes on to 33,
    // while the list of kept places stops at its limit.
    for (int index = 0; index < 30; ++index) losses->Note({.name = u"t", .part = u"f", .record = index});
    EXPECT_EQ(losses->GetCount(), 3u + 30u);
    EXPECT_EQ(losses->GetKept().size(), TF_XML_Losses::kMostKept);
}

TEST_F(TreeTest, AFailedWriteIsReportedAndLeavesTheFileAsItWas) {
    mTree->AddPeer(u"r", unistring(1000, u'x'));
    EXPECT_TRUE(mXML.WriteFile(mTree, PathOf("missing/file")));

    const std::string old = Repeat("old", 1000);
    const UniversalPath utf8 = FileWith("8", old);
    const UniversalPath utf16 = FileWith("16", old);
    std::vector<Error> errors;
    {
        // The limit of 100 bytes is below the 1000 characters of the value, so both writes run out
        // of room. Their results are collected and checked after the limit is gone, so that it
        // cannot touch the test's own output.
        const FileSizeLimit limit(100);
        errors = {mXML.WriteFile(mTree, utf8), mXML.WriteFile_UTF16(mTree, utf16, true, u"")};
    }
    for (const Error& error : errors) EXPECT_TRUE(error);
    EXPECT_EQ(ReadFile(mFolder / "8"), old);
    EXPECT_EQ(ReadFile(mFolder / "16"), old);
}

TEST_F(TreeTest, AWriteThatFailsUnderOneListOfChildrenFailsTheDocumentWhateverFollows) {
    // The first list's text outgrows the limit, which the second list lifts once a piece of its own has followed the
    // first one, which is written before it: the writes after that would succeed, and the document must still be
    // refused whole.
    std::optional<FileSizeLimit> limit;
    Node* root = mTree->AddPeer(u"r", u"");
    Node* second = mTree->AddChild(u"second", u"", root);
    // Added last and so standing first, which means its text is written before that of the second
    // list.
    Node* first = mTree->AddChild(u"first", u"", root);
    constexpr size_t kPiece = size_t{2} << 20;
    mTree->SetDeferredText(first, [](const TF_XML_Results&, std::string& out, int, size_t index) {
        if (index > 0) return false;
        out.append(kPiece, 'x');
        return true;
    });
    // Index 0 gives 2 MiB, still under the limit. Index 1 lifts the limit and gives 10 bytes that
    // could be written, and index 2 ends the list. A writer that looked just at its latest write
    // would take the document for good.
    mTree->SetDeferredText(second, [&limit](const TF_XML_Results&, std::string& out, int, size_t index) {
        if (index > 1) return false;
        if (index == 1) limit.reset();
        out.append(index == 0 ? kPiece : 10, 'x');
        return true;
    });
    for (Node* list : {first, second})
        mTree->SetDeferredChildren(list, [](TF_XML_Results&, Node*, size_t) { return false; });
    const std::string before = Repeat("old", 10);
    const UniversalPath path = FileWith("target", before);
    // The limit is set after the old file has been written and lifted again below, in case the
    // second list was never asked as far as index 1.
    limit.emplace(100000);
    EXPECT_TRUE(mXML.WriteFile(mTree, path));
    limit.reset();
    EXPECT_TRUE(ReadFile(mFolder / "target") == before);
}

TEST_F(TreeTest, PrettyFormatBreaksBetweenTags) {
    // The text is formatted tag by tag and need not be well-formed: in the last case, closing tags
    // without opening ones stay at the left edge. A comment or an empty element does not deepen
    // the indentation, but "<?xml?>" does, so the element after it is indented.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"", u""},
        {u"<a><!--c--><b>x</b><c/></a>", u"<a>\n     <!--c-->\n     <b>x</b>\n     <c/>\n</a>"},
        {u"<?xml?><a></a>", u"<?xml?>\n     <a>\n     </a>"},
        {u"</a></b><c><d/></c>", u"</a>\n</b>\n<c>\n     <d/>\n</c>"},
    };
    for (const auto& [in, expected] : cases) {
        // The output starts with old text, which must be replaced even when the input is empty.
        Text out(u"old");
        mTree->PrettyFormat(Text(in), out);
        EXPECT_EQ(out.GetString(), expected);
    }
}

}  // namespace

}  // namespace Zelto
