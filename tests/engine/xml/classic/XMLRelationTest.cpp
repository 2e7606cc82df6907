/*
 * Checks the classic XML written for relationships, their join predicates and the relationship
 * graph. The fixture builds a small solution and a clipboard-form document; the writers append
 * elements below its root, and the whole document is then turned into text and searched for
 * expected fragments. Ids in those fragments come from the live schema objects, so the checks do
 * not depend on particular numbers. Type words are checked directly, without a document.
 */
#include "engine/xml/classic/XMLRelation.h"

#include "ClassicFixture.h"
#include "datacore/schema/DBRelation.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "support/engine/SolutionBuilder.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

// Says yes for the given number of calls and no afterwards. The call operator is const, so the
// counter has to be mutable; that state shows whether two callers share one condition or hold
// separate copies.
struct CountDown : CatalogMemberXMLConditionFunctor {
    explicit CountDown(int answers) : left(answers) {}
    bool operator()() const override { return left-- > 0; }
    mutable int left;
};

struct XMLRelationTest : testing::Test, SmallSolution {
    // Must stay above `root`: members are initialised in order of declaration, and `root` is made
    // inside this tree.
    RefCountedObjPtr<TF_XML_Results> tree = MakeRefCounted<TF_XML_Results>(TF_XML_Results::kClipboardForms);
    TF_XML_Result* root = SetupDestinationXMLDocument(tree);
};

TEST_F(XMLRelationTest, ARelationshipWritesItsSidesAndPredicates) {
    XMLRelation::GetCatalogNode(root, tree, File().GetRelationCatalog());
    const std::string written = WriteDocument(tree);
    const auto id = [](const DBFieldSpec& field) { return std::to_string(field.GetFieldKey().GetSerialKeyValue()); };
    EXPECT_NE(written.find("<RelationshipList><Relationship id=\"" + std::to_string(relationship.GetSerialKeyValue()) +
                           "\"><LeftTable cascadeCreate=\"False\" cascadeDelete=\"False\" name=\"Customers\">"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("<RightTable cascadeCreate=\"True\" cascadeDelete=\"True\" name=\"Invoices\">"),
              std::string::npos)
        << written;
    EXPECT_NE(
        written.find("<JoinPredicateList><JoinPredicate type=\"Equal\"><LeftField><Field table=\"Customers\" id=\"" +
                     id(customers.id) +
                     "\" name=\"ID\"></Field></LeftField><RightField><Field table=\"Invoices\" "
                     "id=\"" +
                     id(invoices.customerID) +
                     "\" name=\"CustomerID\"></Field></RightField></JoinPredicate>"
                     "</JoinPredicateList></Relationship></RelationshipList>"),
        std::string::npos)
        << written;
    EXPECT_TRUE(IsWellFormed(written));
}

TEST_F(XMLRelationTest, PredicateTypesHaveTheirWords) {
    const std::tuple<DBJoinPred::Type, int, const char16_t*> cases[] = {
        {DBJoinPred::Type::kCartesian, XMLJoinPred::kAsStored, u"CartesianProduct"},
        {DBJoinPred::Type::kLess, XMLJoinPred::kAsStored, u"LessThan"},
        {DBJoinPred::Type::kLess, 2, u"GreaterThan"},
        {DBJoinPred::Type::kInvalid, XMLJoinPred::kAsStored, u"Invalid"},
        {DBJoinPred::Type::kBetween, XMLJoinPred::kAsStored, u""},
    };
    for (const auto& [type, direction, word] : cases) {
        DBJoinPred predicate;
        predicate.type = type;
        EXPECT_EQ(unistring(XMLJoinPred::GetTypeVal(predicate, direction)), word);
    }
}

TEST_F(XMLRelationTest, TheGraphAsksOneConditionForBothWalks) {
    // The single yes is used up in the table walk, so the relationship walk gets a no and its list
    // stays empty. Had the second walk its own copy of the condition, it would find one yes left
    // and write the relationship.
    XMLRelationGraph(File(), tree).GetNodeIf(root, CountDown(1), true);
    const std::string written = WriteDocument(tree);
    EXPECT_NE(written.find("<RelationshipGraph><TableList>"), std::string::npos) << written;
    EXPECT_NE(written.find("</TableList><RelationshipList></RelationshipList></RelationshipGraph>"), std::string::npos)
        << written;
    // Goes into the same document as the graph above. That one has an empty relationship list, so
    // a join predicate found now can only come from this call, which has no condition.
    XMLRelationGraph(File(), tree).GetNode(root);
    EXPECT_NE(WriteDocument(tree).find("<JoinPredicateList><JoinPredicate"), std::string::npos);
}

}  // namespace
}  // namespace Zelto::Test
