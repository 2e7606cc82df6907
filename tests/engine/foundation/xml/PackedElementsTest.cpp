#include "engine/foundation/xml/TF_XML_PackedElements.h"

#include "XMLFixture.h"
#include "engine/foundation/xml/TF_XML_Results.h"

namespace Zelto {

namespace {

using PackedElementsTest = XMLFixture;
using Node = TF_XML_Result;

/// Everything of a node that a tree keeps, attributes and children in their order, one line for each node.
std::string Shape(const Node* node, int depth = 0) {
    std::string out(static_cast<size_t>(depth), ' ');
    out += node->name.ToUTF8() + "=" + std::to_string(node->value.size()) + ":" + node->value.ToUTF8();
    for (const Node* attribute = node->firstAttribute; attribute; attribute = attribute->next) {
        EXPECT_EQ(attribute->parent, node);
        out += " @" + attribute->name.ToUTF8() + "=" + std::to_string(attribute->value.size()) + ":" +
               attribute->value.ToUTF8();
    }
    out += "\n";
    for (const Node* child = node->FirstChild(); child; child = child->next) {
        EXPECT_EQ(child->parent, node);
        out += Shape(child, depth + 1);
    }
    return out;
}

TEST_F(PackedElementsTest, AnElementComesBackAsItWasWhereverItIsMade) {
    unistring lone = u"lone ";
    lone += char16_t{0xD800};
    const unistring values[] = {u"",  u"plain",      u"Grüße ÿ",           u"東京 \U0001F600",
                                lone, u"\x01\r\n\t", unistring(200, u'x'), unistring(20000, u'é') + u"ą"};
    auto tree = MakeRefCounted<TF_XML_Results>();
    Node* root = tree->AddPeer(u"Root", u"");
    // Attributes of names that differ only in case, as a tree may hold them, and in no order a search would make.
    Node* element = tree->AddChild(u"Élément", u"top", root);
    Node* attribute = nullptr;
    for (const char16_t* name : {u"b", u"B", u"a", u"名"})
        attribute = tree->AppendAttribute(name, lone, element, attribute);
    Node* child = nullptr;
    for (const unistring& value : values) {
        child = tree->AppendChild(u"Value", value, element, child);
        tree->SetAttribute(u"of", value, child);
    }
    Node* deep = element;
    for (int level = 0; level < 40; ++level) deep = tree->AddChild(u"Level", unistring::NumToString(level), deep);
    tree->AddChild(u"Empty", u"", element);
    const std::string shape = Shape(element);

    TF_XML_PackedElements packed;
    packed.Pack(*tree->AddPeer(u"Other", u"before"));
    const TF_XML_PackedElements::Id id = packed.Pack(*element);
    tree->Reset();

    auto again = MakeRefCounted<TF_XML_Results>();
    Node* top = packed.Unpack(id, *again, nullptr);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(Shape(top), shape);
    EXPECT_EQ(again->GetNextPeer(nullptr), top);
    // First among the children, or after one of them.
    Node* parent = again->AddPeer(u"Parent", u"");
    Node* last = again->AddChild(u"Last", u"", parent);
    Node* first = packed.Unpack(id, *again, parent);
    Node* middle = packed.Unpack(id, *again, parent, first);
    EXPECT_EQ(parent->FirstChild(), first);
    EXPECT_EQ(first->next, middle);
    EXPECT_EQ(middle->next, last);
    EXPECT_EQ(Shape(middle), shape);
    EXPECT_EQ(packed.Unpack({7, 0}, *again, parent), nullptr);
}

TEST_F(PackedElementsTest, ElementsTakeLessThanTheirText) {
    // Elements as a save holds them: many of a few names, short values, some attributes.
    std::string document = "<List>";
    for (int step = 0; step < 10000; ++step) {
        document += "<Step index=\"" + std::to_string(step) +
                    "\" id=\"141\" name=\"Set Variable\" enable=\"True\">"
                    "<UUID>8AAC63B6-5346-4806-9380-7B57A11B289B</UUID><Options>16388</Options><Parameter "
                    "type=\"Variable\"><Calculation><Text><![CDATA[$a" +
                    std::to_string(step) + " + 1]]></Text></Calculation></Parameter></Step>";
    }
    document += "</List>";
    ASSERT_FALSE(Load(document));
    TF_XML_PackedElements packed;
    std::vector<TF_XML_PackedElements::Id> ids;
    for (const Node* step = Root()->FirstChild(); step; step = step->next) ids.push_back(packed.Pack(*step));
    EXPECT_LT(packed.GetSize(), document.size());
    // Many chunks' worth, each element where it was put.
    auto again = MakeRefCounted<TF_XML_Results>();
    Node* list = again->AddPeer(u"List", u"");
    Node* after = nullptr;
    for (const TF_XML_PackedElements::Id& id : ids) after = packed.Unpack(id, *again, list, after);
    EXPECT_EQ(Shape(list), Shape(Root()));
}

TEST_F(PackedElementsTest, AStandInIsWrittenAsTheNodeThatItsSourceMakes) {
    // Stand-ins for a first, a middle, a last and an only child, one deep down, and one among children made while the
    // tree is written.
    const std::string document =
        "<Root v=\"2\"><A x=\"1\" y=\"2\">text<B>b</B><C/></A><D>d<E><F f=\"東京\">deep</F></E></D><G/>"
        "<H><I>only</I></H><J/></Root>";
    for (const uint32_t flags : {0u, uint32_t{TF_XML_Results::kLineBreaks | TF_XML_Results::kIndentation}}) {
        for (const char16_t* name : {u"A", u"D", u"F", u"I", u"J", u"K"}) {
            ASSERT_FALSE(Load(document));
            mTree->SetXMLOutputFlags(flags);
            // Children made as the tree is written follow the stand-in.
            const auto addRows = [](TF_XML_Results& scratch, Node* parent, size_t index) {
                if (index == 2) return false;
                scratch.AddChild(u"K", unistring::NumToString(index), parent);
                return true;
            };
            Node* h = mTree->GetNextByName(u"H");
            mTree->SetDeferredChildren(h, addRows);
            ASSERT_FALSE(mXML.WriteFile(mTree, PathOf("whole")));
            const std::string whole = Zelto::Test::ReadFile(mFolder / "whole");
            std::vector<std::string> pieces;
            ASSERT_FALSE(mXML.WriteBuffer_UTF8(mTree, pieces));
            ASSERT_FALSE(mXML.WriteFile_UTF16(mTree, PathOf("whole16"), true, u""));

            TF_XML_PackedElements packed;
            Node* node = mTree->GetNextByName(name);
            if (!node) {
                // A stand-in among the made children.
                mTree->SetDeferredChildren(h, [&](TF_XML_Results& scratch, Node* parent, size_t index) {
                    if (!addRows(scratch, parent, index)) return false;
                    if (index != 0) return true;
                    Node* made = parent->FirstChild();
                    const TF_XML_PackedElements::Id id = packed.Pack(*made);
                    made->value.clear();
                    scratch.SetStandIn(made, [&packed, id](TF_XML_Results& again, Node* top) {
                        return packed.Unpack(id, again, top);
                    });
                    return true;
                });
            } else {
                const TF_XML_PackedElements::Id id = packed.Pack(*node);
                while (Node* child = mTree->GetFirstChild(node)) mTree->DeleteChild(node, child);
                node->firstAttribute = nullptr;
                node->value.clear();
                mTree->SetStandIn(node, [&packed, id](TF_XML_Results& scratch, Node* top) {
                    EXPECT_EQ(scratch.GetAttribute(u"v", scratch.GetNextPeer(nullptr)), u"2");
                    return packed.Unpack(id, scratch, top);
                });
            }
            ASSERT_FALSE(mXML.WriteFile(mTree, PathOf("standing")));
            EXPECT_EQ(Zelto::Test::ReadFile(mFolder / "standing"), whole) << flags << " " << unistring(name).ToUTF8();
            std::vector<std::string> standing;
            ASSERT_FALSE(mXML.WriteBuffer_UTF8(mTree, standing));
            EXPECT_EQ(standing, pieces);
            ASSERT_FALSE(mXML.WriteFile_UTF16(mTree, PathOf("standing16"), true, u""));
            EXPECT_EQ(Zelto::Test::ReadFile(mFolder / "standing16"), Zelto::Test::ReadFile(mFolder / "whole16"));
        }
    }
}

/// A catalog of members that each hold a list of steps, as a save's scripts do, and one small member.
std::string MembersDocument() {
    std::string text = "<Root v=\"1\"><Catalog n=\"c\">";
    for (int member = 0; member < 3; ++member) {
        text += "<Member id=\"" + std::to_string(member) + "\"><UUID>u" + std::to_string(member) + "</UUID><List>";
        for (int step = 0; step < 20; ++step) {
            text += "<Step i=\"" + std::to_string(step) + "\" name=\"Gr\xC3\xBC\xC3\x9F &amp; \xE6\x9D\xB1\">";
            text += "<Text><![CDATA[$a" + std::to_string(step) + " < 2]]></Text><Options>4</Options></Step>";
        }
        text += "</List></Member>";
    }
    return text + "<Small a=\"b\"><c/></Small></Catalog></Root>";
}

TEST_F(PackedElementsTest, PackedMembersReadAsTheTreeOfTheirDocument) {
    const std::string document = MembersDocument();
    ASSERT_FALSE(Load(document));
    const std::string whole = Shape(Root());
    const std::string written = Written();

    mTree->Reset();
    mTree->SetElementDone(TF_XML_Results::PackMembers(2));
    ASSERT_FALSE(Load(document));
    Node* catalog = mTree->GetFirstChild(Root());
    Node* member = mTree->GetFirstChild(catalog);
    // Members keep their attributes as they are packed; a small one stays whole, and the catalog above them too.
    EXPECT_EQ(mTree->GetAttribute(u"id", member), u"0");
    EXPECT_TRUE(member->IsPacked());
    EXPECT_FALSE(catalog->IsPacked());
    EXPECT_FALSE(mTree->GetNextChildByName(u"Small", catalog)->IsPacked());
    EXPECT_LT(mTree->GetNumberOfParsedItems(), 20u);
    EXPECT_EQ(Shape(Root()), whole);
    EXPECT_EQ(Written(), written);
    // What a member holds is made with it.
    EXPECT_FALSE(mTree->GetNextChildByName(u"List", member)->IsPacked());
    ASSERT_NE(mTree->GetNextByName(u"Options"), nullptr);
    EXPECT_EQ(mTree->GetNextByName(u"Options")->value, u"4");

    // What was changed in a member stays when the member is folded, and walks find the member as it is now.
    for (Node* each = mTree->GetFirstChild(catalog); each; each = each->next) mTree->Fold(each);
    Node* step = mTree->GetFirstChild(mTree->GetNextChildByName(u"List", member));
    mTree->SetAttribute(u"i", u"changed", step);
    mTree->AppendChild(u"Added", u"new", step);
    mTree->AddChild(u"First", u"", mTree->GetNextChildByName(u"List", mTree->GetFirstChild(catalog)->next));
    for (Node* each = mTree->GetFirstChild(catalog); each; each = each->next) mTree->Fold(each);
    const std::string changed = Written();
    EXPECT_NE(changed.find(" i=\"changed\">"), std::string::npos);
    EXPECT_NE(changed.find("<Added>new</Added></Step>"), std::string::npos);
    // The new first child went to the second member's list.
    EXPECT_EQ(changed.find("<List><First></First><Step "), changed.find("<List>", changed.find("<UUID>u1</UUID>")));
    mTree->Fold(Root());
    EXPECT_EQ(Written(), changed);

    // A packed member copied into another tree comes whole.
    auto other = MakeRefCounted<TF_XML_Results>();
    Node* top = other->AddPeer(u"Top", u"");
    other->DuplicateNode(mTree->GetFirstChild(catalog)->next->next, top);
    EXPECT_EQ(Shape(other->GetFirstChild(top)), Shape(mTree->GetFirstChild(catalog)->next->next));
}

TEST_F(PackedElementsTest, WhatNoReaderAskedForIsFoundUnreadThroughFoldsOnce) {
    mTree->SetElementDone(TF_XML_Results::PackMembers(2));
    ASSERT_FALSE(Load(MembersDocument()));
    mTree->ForgetReads();
    Node* catalog = mTree->GetNextChildByName(u"Catalog", Root());
    const auto unread = [&] {
        std::vector<std::string> places;
        const TF_XML_Results::UnreadElements found = mTree->FindUnread(Root(), 2);
        for (const auto& name : found.names) places.push_back(name.place.ToUTF8() + " +" + std::to_string(name.more));
        places.push_back("others " + std::to_string(found.others));
        return places;
    };
    // A member is read by its attribute; of the first, its UUID and its list by name, and the list's steps but one by
    // their text; then the members fold, which keeps the marks.
    Node* member = mTree->GetFirstChild(catalog);
    for (Node* each = member; each; each = each->next) (void)mTree->GetAttribute(u"id", each);
    (void)mTree->GetNextChildByName(u"UUID", member);
    Node* list = mTree->GetNextChildByName(u"List", member);
    for (Node* step = mTree->GetFirstChild(list); step; step = step->next) {
        if (mTree->GetAttribute(u"i", step) != u"3") (void)mTree->GetNextChildByName(u"Text", step);
    }
    mTree->MarkReadWhole(mTree->GetNextChildByName(u"Options", mTree->GetFirstChild(list)));
    for (Node* each = mTree->GetFirstChild(catalog); each; each = each->next) mTree->Fold(each);
    EXPECT_TRUE(member->IsPacked());
    EXPECT_EQ(unread(), (std::vector<std::string>{
                            R"(/Root/Catalog/Member/List/Step[@name="Grüß & 東"]/Options +18)",
                            R"(/Root/Catalog/Member/List/Step[@name="Grüß & 東"]/Text +0)",
                            "others 5",
                        }));
    // The walk made the members to look into them, packed them again after, and marked nothing.
    EXPECT_FALSE(member->FirstChild() == nullptr);
    for (Node* each = mTree->GetFirstChild(catalog); each; each = each->next) mTree->Fold(each);
    EXPECT_EQ(unread().back(), "others 5");
    // Read whole, nothing in it is unread; forgetting starts over with what the tree holds as nodes.
    mTree->MarkReadWhole(Root());
    EXPECT_EQ(unread(), (std::vector<std::string>{"others 0"}));
    mTree->ForgetReads();
    EXPECT_EQ(unread(), (std::vector<std::string>{"/Root/Catalog +0", "others 0"}));
}

TEST_F(PackedElementsTest, AnAttributeThatNoReaderAskedForIsFoundUnreadThroughFolds) {
    mTree->SetElementDone(TF_XML_Results::PackMembers(2));
    ASSERT_FALSE(Load(MembersDocument()));
    mTree->ForgetReads();
    // Every element is read, and of the attributes the members' ids, the steps' names and the root's version; "i" of
    // the steps goes unread but where the filter passes it over, as does the catalog's "n" and Small's "a".
    Node* catalog = mTree->GetNextChildByName(u"Catalog", Root());
    (void)mTree->GetAttribute(u"v", Root());
    for (Node* member = mTree->GetFirstChild(catalog); member; member = member->next) {
        (void)mTree->GetAttribute(u"id", member);
        if (!member->IsPacked()) continue;
        Node* list = mTree->GetNextChildByName(u"List", member);
        (void)mTree->GetNextChildByName(u"UUID", member);
        for (Node* step = mTree->GetFirstChild(list); step; step = step->next) {
            (void)mTree->GetAttribute(u"name", step);
            mTree->MarkReadWhole(mTree->GetNextChildByName(u"Text", step));
            (void)mTree->GetNextChildByName(u"Options", step);
        }
    }
    mTree->MarkReadWhole(mTree->GetNextChildByName(u"c", mTree->GetNextChildByName(u"Small", catalog)));
    for (Node* each = mTree->GetFirstChild(catalog); each; each = each->next) mTree->Fold(each);
    const TF_XML_Results::AttributeFilter stepIndexes = [](const Node& element, const Node& attribute) {
        return element.name == u"Step" && attribute.name == u"i" && attribute.value != u"7";
    };
    std::vector<std::string> places;
    const TF_XML_Results::UnreadElements found = mTree->FindUnread(Root(), 8, &stepIndexes);
    for (const auto& name : found.names) {
        places.push_back((name.attribute ? "@" : "") + name.place.ToUTF8() + " +" + std::to_string(name.more));
    }
    EXPECT_EQ(places, (std::vector<std::string>{
                          "@/Root/Catalog/@n +0",
                          R"(@/Root/Catalog/Member/List/Step[@name="Grüß & 東"]/@i +2)",
                          "@/Root/Catalog/Small/@a +0",
                      }));
    // Without a filter only elements are named; read whole, nothing is.
    EXPECT_TRUE(mTree->FindUnread(Root(), 8).names.empty());
    mTree->MarkReadWhole(Root());
    EXPECT_TRUE(mTree->FindUnread(Root(), 8, &stepIndexes).names.empty());
}

TEST_F(PackedElementsTest, AFailedParseOfPackedMembersLeavesTheTreeAsItWas) {
    std::string document = MembersDocument();
    document.resize(document.size() - 40);
    mTree->SetElementDone(TF_XML_Results::PackMembers(2));
    EXPECT_TRUE(Load(document));
    EXPECT_EQ(mTree->GetNumberOfParsedItems(), 0u);
    EXPECT_EQ(Root(), nullptr);
}

}  // namespace
}  // namespace Zelto
