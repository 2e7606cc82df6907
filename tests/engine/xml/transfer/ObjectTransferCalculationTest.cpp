/*
 * Checks how calculations travel through transfer documents, and how token streams are spelled out
 * to a functor. A formula goes in through Embed, which makes a new parent element and remembers
 * it, and comes back through Extract, which reads below that same parent; some tests build the
 * parent by hand instead. Untokenize covers the other path, from text to token bytes to the
 * functor. The fixture shares one transfer, one processing info and one tree, and a test changes
 * the mode by writing to the info that the transfer points to.
 */
#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "basekit/text/DotStringsManager.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcScan.h"
#include "datacore/calc/DBUnTokenizeFunctor.h"
#include "datacore/resource/DBResource.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/functions/DBFunction.h"
#include "datacore/schema/functions/DBFunctionCatalog.h"
#include "engine/template/DynTempXML_ProcessingInfo.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferText.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/ObjectTransfer_Calculation.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/SolutionBuilder.h"

#include "TransferRender.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

namespace OTU = ObjectTransferUtility;

/// Keeps what is handed on for a later attempt.
struct RecordingTransfer : ObjectTransferBase {
    RecordingTransfer() : ObjectTransferBase(kObjectTransferType_Fields) {}
    // Does not call the base, so a test sees precisely which texts were handed over and in which
    // order.
    void Replay_NoteStringData(const unistring& text) override { noted.push_back(text); }
    void Replay_FinalizeContext() override { ++finalized; }

    std::vector<unistring> noted;
    int finalized = 0;
};

/// Each token as its kind and text.
struct RecordingFunctor : DBUnTokenizeFunctor {
    // Both overloads record alike, so the tokens do not tell which of them was called.
    void operator()(DBOpcode kind, const unistring& text, const DBCalc*) override {
        tokens.emplace_back(static_cast<uint16_t>(kind), text);
    }
    void operator()(DBOpcode kind, const unistring& text, const DBFieldSpec&) override {
        tokens.emplace_back(static_cast<uint16_t>(kind), text);
    }
    // Kinds are stored as plain numbers so that expected pairs can be written with integers.
    std::vector<std::pair<uint16_t, unistring>> tokens;
};

struct ObjectTransferCalculationTest : testing::Test, SmallSolution {
    // Hands over the address and not a copy: tests change info.processingMode later and expect the
    // next call to follow it.
    ObjectTransferCalculationTest() { transfer.SetProcessingInfo(&info); }

    // Each call adds another Field to the tree and moves parent to it, so Extract sees the newest
    // one. The result is what EmbedCalculation returns, which for a tooltip is the inner
    // Calculation.
    TF_XML_Result* Embed(const unistring& formula, const HBAbstractKey& context,
                         std::u16string_view name = kXMLEngine_Calculation_Tag) {
        parent = xml.AddPeer(u"Field", {});
        return OTU::EmbedCalculation(&transfer, xml, parent, Text(formula), context, File(), name);
    }

    /// The text and context read back from the last parent; "(none)" when nothing is read.
    std::pair<unistring, HBAbstractKey> Extract(std::u16string_view name = kXMLEngine_Calculation_Tag) {
        // A marker that no formula here produces, so an argument left untouched can be told from a
        // formula that was read.
        Text calculation(u"(none)");
        // Tests that read a calculation without a table reference expect KUnknown, not this
        // starting value.
        HBAbstractKey context = KNull;
        OTU::ExtractCalculation(&transfer, xml, parent, calculation, context, Occurrences(), File(), name);
        return {calculation.GetString(), context};
    }

    // Tokenizes the formula for the given context, moves the bytes from the output to the input
    // stream and lets the functor collect them. EXPECT is used because ASSERT needs a function
    // that returns void; after a failure the tokens collected so far are still returned.
    RecordingFunctor Untokenize(const unistring& formula, const HBAbstractKey& context) {
        const DBCalcScan scanner(Locale(LocaleType::kSystem), Occurrences());
        SwapOStream written;
        // An Error converts to true when something failed, so EXPECT_FALSE checks for success.
        EXPECT_FALSE(scanner.Tokenize(written, formula, context));
        SwapIStream tokens(written.TakeBytes());
        RecordingFunctor functor;
        EXPECT_FALSE(OTU::UnTokenizeToFunctor(&transfer, tokens, functor, scanner, File()));
        return functor;
    }

    DBTableAliasCatalog& Occurrences() const { return File().GetTableAliasCatalog(); }

    RecordingTransfer transfer;
    DynTempXML_ProcessingInfo info{.processingMode = ObjectTransferProcessingMode::kCopyPaste};
    TF_XML_Results xml;
    // Null until Embed or a test sets it, which has to happen before Extract.
    TF_XML_Result* parent = nullptr;
};

// The context has to survive unchanged, KUnknown included, while the text comes back in the file's
// own spelling: "customers::city" as "Customers::City" and 2e3 as 2E+03. Spaces, comments and the
// carriage return stay as they were.
TEST_F(ObjectTransferCalculationTest, FormulasReadBackWithTheirContext) {
    const struct {
        std::u16string_view formula;
        HBAbstractKey context;
        std::u16string_view readBack;  ///< When the file spells it otherwise.
    } cases[] = {
        {u"Name & \" \" & City", customers.occurrence},
        {u"name & customers::city", customers.occurrence, u"Name & Customers::City"},
        {u"Customers::Name & Invoices::Item", invoices.occurrence},
        {u"If ( ID > 1.5 ; \"a\\\"b¶\" ; Get ( RecordID ) )  // a note", customers.occurrence},
        {u"/* total */ Sum ( Invoices::Amount ) * 2e3", customers.occurrence,
         u"/* total */ Sum ( Invoices::Amount ) * 2E+03"},
        {u"Let ( [ x = 1 ; $y = 2 ] ; x + $y )\rand not False", KUnknown},
        // A literal that opens like a CDATA section is no wrapper.
        {u"\"<![CDATA[\" & Name", customers.occurrence},
    };
    for (const auto& c : cases) {
        Embed(unistring(c.formula), c.context);
        const unistring expected(c.readBack.empty() ? c.formula : c.readBack);
        EXPECT_EQ(Extract(), std::make_pair(expected, c.context)) << unistring(c.formula);
    }
    // An empty list means that none of the formulas above was treated as unparsable.
    EXPECT_TRUE(transfer.noted.empty());
}

// Compares the rendered element in three modes. An empty formula without context leaves an empty
// element, and kDefaultFields leaves the reference out although a context is given.
TEST_F(ObjectTransferCalculationTest, TheElementHoldsTheContextThenTheText) {
    const DBTableAlias customersOccurrence(Occurrences(), customers.occurrence);
    EXPECT_EQ(Render(Embed(u"Name", customers.occurrence)),
              "<Calculation><TableOccurrenceReference id=\"" +
                  std::to_string(customers.occurrence.GetSerialKeyValue()) + "\" name=\"Customers\" UUID=\"" +
                  customersOccurrence.GetUUID().ConvertToHex().ToUTF8() +
                  "\"></TableOccurrenceReference><Text><![CDATA[Name]]></Text></Calculation>");
    EXPECT_EQ(Render(Embed(u"", KUnknown)), "<Calculation></Calculation>");

    info.processingMode = ObjectTransferProcessingMode::kDefaultFields;
    EXPECT_EQ(Render(Embed(u"1 + 2", customers.occurrence)),
              "<Calculation><Text><![CDATA[1 + 2]]></Text></Calculation>");

    info.processingMode = ObjectTransferProcessingMode::kSaveAsXML;
    // The DDR_INFO node is registered before embedding, and this mode is expected to put a DDRREF
    // between the reference and the text.
    xml.CreateQuickMapNode(kXMLEngine_DDR_INFO_Tag, xml.AddPeer(u"Root", {}));
    parent = xml.AddPeer(u"Field", {});
    const TF_XML_Result* reported = OTU::EmbedCalculation(&transfer, xml, parent, Text(u"City"), customers.occurrence,
                                                          File(), kXMLEngine_Calculation_Tag, u"the item");
    std::vector<unistring> children;
    for (const TF_XML_Result* child = reported->FirstChild(); child; child = child->next)
        children.push_back(child->name);
    EXPECT_EQ(children, (std::vector<unistring>{u"TableOccurrenceReference", u"DDRREF", u"Text"}));

    // The parent is still valid here, so the first call returns null for the transfer alone and
    // the second for the parent alone.
    EXPECT_EQ(OTU::EmbedCalculation(nullptr, xml, parent, Text(u"1"), KUnknown, File(), u"Calculation"), nullptr);
    EXPECT_EQ(OTU::EmbedCalculation(&transfer, xml, nullptr, Text(u"1"), KUnknown, File(), u"Calculation"), nullptr);
}

// With the tooltip name the calculation is nested one level deeper, and reading accepts both that
// nesting and a Tooltip that holds its Text directly.
TEST_F(ObjectTransferCalculationTest, TooltipsAreNestedAndReadBackInEveryForm) {
    const TF_XML_Result* nested = Embed(u"City", customers.occurrence, kXMLEngine_Tooltip_Tag);
    EXPECT_EQ(nested->name, u"Calculation");
    EXPECT_EQ(nested->parent->name, u"Tooltip");
    EXPECT_EQ(Extract(kXMLEngine_Tooltip_Tag), std::make_pair(unistring(u"City"), customers.occurrence));

    // The direct form of older documents.
    parent = xml.AddPeer(u"Object", {});
    TF_XML_Result* tooltip = xml.AddChild(kXMLEngine_Tooltip_Tag, {}, parent);
    xml.AddChild(kXMLEngine_Text_Tag, u"\"Hello\"", tooltip);
    EXPECT_EQ(Extract(kXMLEngine_Tooltip_Tag), std::make_pair(unistring(u"\"Hello\""), KUnknown));
}

// The same formula without Customers::Phone parses in an earlier test, so this field is what makes
// it fail. The text then comes back inside a comment, with its context intact.
TEST_F(ObjectTransferCalculationTest, TextThatNoLongerParsesIsCommentedOutAndReported) {
    parent = xml.AddPeer(u"Field", {});
    TF_XML_Result* calculation = xml.AddChild(kXMLEngine_Calculation_Tag, {}, parent);
    OTU::EmbedTableAliasReference(&transfer, xml, calculation, Occurrences(), &customers.occurrence, false);
    // AppendChild puts the text behind the reference, where AddChild would put it in front. The CR
    // LF pair is read as a single CR, as both expected texts show.
    xml.AppendChild(kXMLEngine_Text_Tag, u"<![CDATA[Name & Customers::Phone\r\n& City]]>", calculation);
    EXPECT_EQ(Extract(), std::make_pair(unistring(u"/* Name & Customers::Phone\r& City */"), customers.occurrence));
    // The noted text has the changed line end but not the comment marks, so it can be parsed again
    // later.
    EXPECT_EQ(transfer.noted, std::vector<unistring>{u"Name & Customers::Phone\r& City"});
    EXPECT_EQ(transfer.finalized, 1);

    // A comment is a formula, and comments nest, so what was commented out once stays as it is.
    for (const char16_t* commented : {u"/* Name & Customers::Phone */", u"/* Phone /* why */ */"}) {
        // The old Text goes first, so that the calculation holds just the one to be read.
        xml.DeleteChild(calculation, xml.GetNextChildByName(kXMLEngine_Text_Tag, calculation));
        xml.AppendChild(kXMLEngine_Text_Tag, commented, calculation);
        EXPECT_EQ(Extract().first, commented);
    }
    // Still the one entry from the text that failed: neither comment was reported.
    EXPECT_EQ(transfer.noted.size(), 1u);

    // A parent without a Calculation and a Calculation without a Text both leave the caller's
    // arguments untouched.
    parent = xml.AddPeer(u"Field", {});
    EXPECT_EQ(Extract().first, u"(none)");
    xml.AddChild(kXMLEngine_Calculation_Tag, {}, parent);
    EXPECT_EQ(Extract().first, u"(none)");
}

TEST_F(ObjectTransferCalculationTest, PlaceholdersAreReplacedBeforeParsing) {
    parent = xml.AddPeer(u"Field", {});
    TF_XML_Result* calculation = xml.AddChild(kXMLEngine_Calculation_Tag, {}, parent);
    xml.AppendChild(kXMLEngine_Text_Tag, unistring(u"Abs ( ") + kXMLEngine_TFXMLREPLACE_LayoutPrimaryKey + u" )",
                    calculation);
    gObjectTransferReplacementTagValuesMap[unistring(kXMLEngine_TFXMLREPLACE_LayoutPrimaryKey)] = u"12";
    const unistring read = Extract().first;
    // The map is global and outlives the fixture, so it is emptied before the result is checked;
    // otherwise later tests would see the entry.
    gObjectTransferReplacementTagValuesMap.clear();
    EXPECT_EQ(read, u"Abs ( 12 )");
}

TEST_F(ObjectTransferCalculationTest, TokensReachTheFunctorWithTheirDocumentText) {
    EXPECT_TRUE(Untokenize(u"", customers.occurrence).tokens.empty());

    // A literal arrives as one token, with its quotes and the backslash before the inner quote.
    const auto literal = Untokenize(u"\"a\\\"b\"", KUnknown).tokens;
    ASSERT_EQ(literal.size(), 1u);
    EXPECT_EQ(literal[0], std::make_pair(uint16_t{19}, unistring(u"\"a\\\"b\"")));

    // The six tokens are Get, (, RecordID, ), <= and 2, so index 4 is the operator. The ASSERT on
    // the size keeps the indexing in range.
    const auto get = Untokenize(u"Get(RecordID)<=2", KUnknown).tokens;
    ASSERT_EQ(get.size(), 6u);
    EXPECT_EQ(get[0].second, u"Get");
    EXPECT_EQ(get[1], std::make_pair(uint16_t{4}, unistring(u"(")));
    EXPECT_EQ(get[2], std::make_pair(uint16_t{1037}, unistring(u"RecordID")));
    EXPECT_EQ(get[4], std::make_pair(uint16_t{66}, unistring(u"<=")));

    // The flag belongs to the thread and not to the fixture. It is reset before the first ASSERT,
    // which could leave the test early with the flag still set.
    Thread::GetThreadStorage<DBResource::ForceEnglish>().enabled = true;
    const auto english = Untokenize(u"Sum(Invoices::Amount)", customers.occurrence).tokens;
    Thread::GetThreadStorage<DBResource::ForceEnglish>().enabled = false;
    ASSERT_EQ(english.size(), 4u);
    EXPECT_EQ(english[0].second, u"Sum");
    EXPECT_EQ(english[2], std::make_pair(uint16_t{23}, unistring(u"Invoices::Amount")));
}

TEST_F(ObjectTransferCalculationTest, WithAStringsManagerTextsBecomeStringIds) {
    transfer.SetStringsManager(std::make_shared<DotStringsManager>());
    // Blanks count as tokens: City, blank, &, blank, "x", blank and the comment make seven, which
    // puts the literal at 4 and the comment at 6.
    const auto tokens = Untokenize(u"City & \"x\" // why", customers.occurrence).tokens;
    ASSERT_EQ(tokens.size(), 7u);
    EXPECT_EQ(tokens[0], std::make_pair(uint16_t{22}, unistring(u"TableOccurrenceField.Customers::City")));
    EXPECT_EQ(tokens[4].second, u"\"Calculation.Text.x\"");
    // The blank after the slashes belongs to the comment's text and therefore to its id, and the
    // map gives it back under that id.
    EXPECT_EQ(tokens[6].second, u"//Calculation.Text. why");
    EXPECT_EQ(transfer.GetValueFromMap(u"Calculation.Text. why"), u" why");

    // The manager is still set, yet in this mode the comment keeps its own text.
    info.processingMode = ObjectTransferProcessingMode::kSnippetOther;
    EXPECT_EQ(Untokenize(u"// why", KUnknown).tokens.back().second, u"// why");
}

// The tokens are written while the function exists and read after its deletion, so the stream
// refers to something the catalog no longer holds.
TEST_F(ObjectTransferCalculationTest, AMissingCustomFunctionIsNamedAsMissing) {
    DBFunction function(File().GetFunctionCatalog());
    Must(function.Create());
    Must(function.Set(u"Twice", u"n", Text(u"n * 2")));
    // Committed before the scan so that the scanner can find the name.
    Must(function.Commit());
    const DBCalcScan scanner(Locale(LocaleType::kSystem), Occurrences());
    SwapOStream written;
    ASSERT_FALSE(scanner.Tokenize(written, u"Twice ( 3 )", KUnknown));
    Must(function.Open());
    Must(function.Delete());

    SwapIStream tokens(written.TakeBytes());
    RecordingFunctor functor;
    EXPECT_FALSE(OTU::UnTokenizeToFunctor(&transfer, tokens, functor, scanner, File()));
    ASSERT_FALSE(functor.tokens.empty());
    EXPECT_EQ(functor.tokens[0], std::make_pair(uint16_t{27}, unistring(u"<Function Missing>")));
}

// The first stream holds a lone 2, the second a 19, the kind seen above for a text literal, with
// nothing behind it. Both give the same error.
TEST_F(ObjectTransferCalculationTest, ADamagedStreamIsReported) {
    SwapOStream written;
    written.Write<uint8_t>(2);
    SwapIStream invalid(written.TakeBytes());
    RecordingFunctor functor;
    const DBCalcScan scanner(Locale(LocaleType::kSystem), Occurrences());
    EXPECT_EQ(OTU::UnTokenizeToFunctor(&transfer, invalid, functor, scanner, File()), Error::kCalcInvalidToken);

    SwapOStream cut;
    cut.Write<uint8_t>(19);
    SwapIStream truncated(cut.TakeBytes());
    EXPECT_EQ(OTU::UnTokenizeToFunctor(&transfer, truncated, functor, scanner, File()), Error::kCalcInvalidToken);
    // The functor served both streams, so this one check shows that neither handed on a token
    // before the error.
    EXPECT_TRUE(functor.tokens.empty());
}

}  // namespace
}  // namespace Zelto::Test
