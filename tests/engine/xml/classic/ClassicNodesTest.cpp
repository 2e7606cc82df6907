#include "basekit/core/ByteBuffer.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "engine/xml/classic/TF_XML_CatalogMember.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/XMLField.h"
#include "engine/xml/classic/XMLTableAlias.h"
#include "engine/xml/classic/XMLValueList.h"
#include "support/engine/SolutionBuilder.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

std::string Render(const TF_XML_Result* node) {
    ByteBuffer out;
    TF_XML_Translation::RenderToCharXML(node, out);
    return std::string(out.AsStringView());
}

TEST(ClassicNodesTest, ASnippetHasOneRootOfItsType) {
    RefCountedObjPtr<TF_XML_Results> none;
    EXPECT_EQ(SetupDestinationXMLDocument(none), nullptr);

    auto tree = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* root = SetupDestinationXMLDocument(tree);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(SetupDestinationXMLDocument(tree), root);
    EXPECT_EQ(Render(root), R"(<tfxmlsnippet type="TFObjectList"></tfxmlsnippet>)");
    EXPECT_EQ(tree->GetNextPeer(root), nullptr);

    auto parsed = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* other = parsed->AppendChild(u"Other", {}, nullptr, nullptr, true);
    EXPECT_EQ(SetupDestinationXMLDocument(parsed), other);
}

TEST(ClassicNodesTest, RenderingWritesTagsAndAttributesAsTheyStand) {
    auto tree = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* root = TF_XML_Translation::AppendChild(tree, nullptr, u"Root", u"not written");
    TF_XML_Result* first = TF_XML_Translation::AppendChild(tree, root, u"Empty", {});
    TF_XML_Translation::SetAttribute(tree, first, u"blank", {});
    TF_XML_Result* second = TF_XML_Translation::AppendChild(tree, root, u"Quote", u"a < b");
    TF_XML_Translation::SetAttribute(tree, second, u"say", u"\"<hi>\" & more");
    TF_XML_Translation::AppendChild(tree, second, u"Inner", {});
    EXPECT_EQ(Render(root),
              R"(<Root><Empty blank=""></Empty><Quote say=""<hi>" & more"><Inner></Inner></Quote></Root>)");
    EXPECT_EQ(Render(nullptr), "");
    TF_XML_Translation::AppendChild(tree, nullptr, u"Second", {});
    EXPECT_EQ(tree->GetNextPeer(root)->name, u"Second");
}

TEST(ClassicNodesTest, KeysGiveTheirNumbersAndOtherKeysNothing) {
    const std::pair<HBAbstractKey, const char16_t*> cases[] = {
        {HBAbstractKey::FromSerial(42), u"42"},
        {HBInt32Key(70000), u"70000"},
        {HBInt16Key(12), u"12"},
        {KUnknown, u"0"},
        {KNull, u"kept"},
        {HBAbstractKey::FromSerial(3).Concat(HBAbstractKey::FromSerial(4)), u"kept"},
    };
    for (const auto& [key, expected] : cases) {
        unistring text = u"kept";
        GetKeyIdStr(key, text);
        EXPECT_EQ(text, expected);
    }
}

struct ValueListFunctor : CatalogMemberXMLFunctor<DBValueList> {
    bool operator()(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent,
                    const DBValueList& list) const override {
        mLastNode = XMLValueList(results, list).GetNode(parent, true);
        return mLastNode != nullptr;
    }
};

struct CountDown : CatalogMemberXMLConditionFunctor {
    explicit CountDown(int answers) : left(answers) {}
    bool operator()() const override { return left-- > 0; }
    mutable int left;
};

struct ClassicReferenceTest : testing::Test, SmallSolution {
    RefCountedObjPtr<TF_XML_Results> tree = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* root = SetupDestinationXMLDocument(tree);
};

TEST_F(ClassicReferenceTest, CatalogWalksWriteWhatTheConditionAllows) {
    AddValueList(File(), u"Sizes", u"S\rM");
    AddValueList(File(), u"Colours", u"Red");
    using Lists = DBKeyIterator<DBValueListCatalog, DBValueList>;
    const ValueListFunctor functor;
    {
        Lists lists(File().GetValueListCatalog());
        EXPECT_FALSE(ForEachCatalogElementIf(root, tree, lists, functor, CatalogMemberXMLConditionFunctor()));
        EXPECT_EQ(root->FirstChild(), nullptr);
    }
    {
        Lists lists(File().GetValueListCatalog());
        EXPECT_TRUE(ForEachCatalogElementIf(root, tree, lists, functor, CountDown(1)));
        EXPECT_EQ(Render(root),
                  R"(<tfxmlsnippet type="TFObjectList"><ValueList id="1" name="Sizes"></ValueList></tfxmlsnippet>)");
    }
    {
        TF_XML_Result* all = TF_XML_Translation::AppendChild(tree, nullptr, u"All", {});
        Lists lists(File().GetValueListCatalog());
        EXPECT_TRUE(ForEachCatalogElement(all, tree, lists, functor));
        EXPECT_EQ(
            Render(all),
            R"(<All><ValueList id="1" name="Sizes"></ValueList><ValueList id="2" name="Colours"></ValueList></All>)");
        EXPECT_EQ(functor.GetLastNode(), all->FirstChild()->next);
    }
    const TF_XML_Result* none =
        XMLValueList::GetCatalogNodeIf(root, tree, File().GetValueListCatalog(), CatalogMemberXMLConditionFunctor());
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->name, u"ValueListCatalog");
    EXPECT_EQ(none->FirstChild(), nullptr);
}

TEST_F(ClassicReferenceTest, FieldsNameTheirRepetitionOnlyWhenItIsNotTheFirst) {
    const DBField amount(File(), invoices.amount);
    const DBTableAlias occurrence(File(), invoices.occurrence);
    const XMLField writer(tree, amount);
    unistring id;
    writer.GetIdStr(id);
    EXPECT_EQ(Render(writer.GetNode(root, occurrence, true, 1, true, false)),
              "<Field table=\"Invoices\" id=\"" + id.ToUTF8() + "\" name=\"Amount\"></Field>");
    TF_XML_Result* third = writer.GetNode(root, occurrence, true, 3, false, true);
    EXPECT_EQ(tree->GetAttribute(u"repetition", third), u"3");
    EXPECT_EQ(tree->GetAttribute(u"tableId", third), unistring::NumToString(invoices.occurrence.GetSerialKeyValue()));
    EXPECT_EQ(tree->FindAttribute(u"id", third), nullptr);
    EXPECT_EQ(tree->GetAttribute(u"baseTable", writer.GetNode(root, true, true, true, false, 3, false)), u"Invoices");
}

TEST_F(ClassicReferenceTest, ASupplementalFieldSaysSo) {
    const DBFieldSpec note = AddField(File(), invoices.occurrence, u"Note", DBDataType::kText, [](DBField& field) {
        field.SetOptions(field.GetOptions() | DBFieldDefinition::kSupplemental);
    });
    const DBField field(File(), note);
    EXPECT_EQ(
        tree->GetAttribute(u"shadowType", XMLField(tree, field).GetNode(root, false, false, false, false, 1, false)),
        u"Supplemental");
}

TEST_F(ClassicReferenceTest, TablesWriteWhatTheFlagsAsk) {
    const DBTableAlias occurrence(File(), invoices.occurrence);
    const XMLTableAlias writer(tree, occurrence);
    EXPECT_EQ(Render(writer.GetNode(root, false, false, false)), R"(<Table name="Invoices"></Table>)");
    TF_XML_Result* full = writer.GetNode(root, true, true, true);
    EXPECT_EQ(tree->GetAttribute(u"baseTable", full), u"Invoices");
    EXPECT_EQ(tree->GetAttribute(u"baseTableId", full),
              unistring::NumToString(occurrence.GetBaseTableKey().GetSerialKeyValue()));
    EXPECT_EQ(tree->GetAttribute(u"color", full), u"#777777");
    EXPECT_EQ(tree->GetAttribute(u"id", full), unistring::NumToString(invoices.occurrence.GetSerialKeyValue()));
}

TEST_F(ClassicReferenceTest, ANullKeyWritesNoElement) {
    const DBTableAlias occurrence(File().GetTableAliasCatalog(), KNull);
    const DBValueList list(File().GetValueListCatalog(), KNull);
    const DBField field(File().GetFieldCatalog(invoices.occurrence), KNull);
    EXPECT_EQ(XMLTableAlias(tree, occurrence).GetNode(root, true, true, true), nullptr);
    EXPECT_EQ(XMLValueList(tree, list).GetNode(root, true), nullptr);
    EXPECT_EQ(XMLField(tree, field).GetNode(root, occurrence, true, 2, true, true), nullptr);
    EXPECT_EQ(root->FirstChild(), nullptr);
}

TEST_F(ClassicReferenceTest, APastedMemberTakesTheUUIDOfItsSource) {
    const HBAbstractKey key = AddValueList(File(), u"Sizes", u"S");
    DBValueList list(File().GetValueListCatalog(), key);
    TF_XML_Result* element = XMLValueList(tree, list).GetNode(root, true);
    CopyPaste_ExtractZeltoSourceGUID(list, element, tree);
    EXPECT_FALSE(list.HasUUID(false));

    // A copy names the source of what it copies.
    const HBAbstractKey copied = AddValueList(File(), u"Copied", u"S");
    DBValueList source(File().GetValueListCatalog(), copied);
    Must(source.Open());
    ASSERT_TRUE(source.SetUUID(u"0123456789ABCDEF0123456789ABCDEF", false));
    Must(source.Commit());
    CopyPaste_EmbedZeltoSourceGUID(source, element, tree);
    ASSERT_NE(FindChildNamed(element, u"SourceUUID"), nullptr);
    CopyPaste_ExtractZeltoSourceGUID(list, element, tree);
    EXPECT_FALSE(list.IsOpen());
    EXPECT_EQ(DBValueList(File().GetValueListCatalog(), key).GetUUID(false), source.GetUUID(false));
}

}  // namespace
}  // namespace Zelto::Test
