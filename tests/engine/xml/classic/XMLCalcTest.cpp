/*
 * Turns formulas into calculation elements, display chunks and markup text, and reads them back to
 * check that the text survives. XMLCalc writes into the fixture's tree below its root, or appends
 * markup to a byte buffer. XMLGetCalcData and TranslateFromXML go the other way and change the
 * given string in place. One static switch, sDDR1Processing, changes how GetNode writes a formula
 * and belongs to the calling thread, so it has to be put back after use.
 */
#include "engine/xml/classic/XMLCalc.h"

#include "ClassicFixture.h"
#include "basekit/core/ByteBuffer.h"
#include "basekit/text/Text.h"
#include "datacore/schema/functions/DBFunction.h"
#include "engine/foundation/xml/XMLReading.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/transfer/ObjectTransferXMLVersion.h"
#include "support/engine/SolutionBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <thread>

#include "engine/xml/classic/XMLField.h"
#include "engine/xml/classic/XMLFunction.h"
#include "engine/xml/classic/steps/XMLScriptStep.h"

namespace Zelto::Test {
namespace {

// What a writer of the classic grammar is told to write is the thread's: a session that writes its items on one
// thread changes nothing of what another writes at the same time.
TEST(ClassicWriterSwitchesTest, EachThreadHasItsOwn) {
    // Each switch is reached through a call, not through a stored reference: the variable is a
    // different object on each thread, and the call has to run on the thread that wants its own.
    const std::function<bool&()> switches[] = {
        [] { return std::ref(XMLCalc::sDDR1Processing); },
        [] { return std::ref(XMLField::mShowDisplayCalc); },
        [] { return std::ref(XMLFunction::mShowDisplayCalc); },
        [] { return std::ref(XMLScriptStep::mShowDisplayCalc); },
    };
    for (size_t which = 0; which < std::size(switches); ++which) {
        bool& mine = switches[which]();
        const bool before = mine;
        // The two promises fix the order: this thread writes first, then the other writes the
        // opposite value, and only then does this thread read again.
        std::promise<void> set, otherSet;
        std::thread other([&] {
            set.get_future().wait();
            // If the switch were shared, this write would show up in the check below: with false
            // before, this thread would then read true.
            switches[which]() = !before;
            otherSet.set_value();
        });
        mine = before;
        set.set_value();
        otherSet.get_future().wait();
        other.join();
        EXPECT_EQ(switches[which](), before) << which;
    }
}

struct XMLCalcTest : testing::Test, SmallSolution {
    /// Each chunk as "type:text", a field chunk as "FieldRef:" and its field's attributes.
    std::string Chunks(const unistring& formula, const HBAbstractKey& occurrence) {
        const TF_XML_Result* display = XMLCalc(File(), tree).GetChunkNodes(Text(formula), occurrence, root);
        EXPECT_EQ(display->name, u"DisplayCalculation");
        std::string out;
        for (const TF_XML_Result* chunk = display->FirstChild(); chunk; chunk = chunk->next) {
            out += tree->GetAttribute(u"type", chunk).ToUTF8() + ":" + chunk->value.ToUTF8();
            // Only a chunk for a field has a child element, which carries the attributes of the
            // field.
            if (const TF_XML_Result* field = chunk->FirstChild()) {
                out += "[";
                for (const char16_t* name : {u"name", u"repetition", u"table", u"tableId"}) {
                    if (tree->FindAttribute(name, field)) out += tree->GetAttribute(name, field).ToUTF8() + ",";
                }
                // Just the presence of the id is noted, so the expected strings need not know the
                // key of a field. Item of Invoices thus appears as FieldRef:[Item,Invoices,id].
                out += tree->FindAttribute(u"id", field) ? "id]" : "]";
            }
            out += "|";
        }
        return out;
    }

    RefCountedObjPtr<TF_XML_Results> tree = MakeRefCounted<TF_XML_Results>(16);
    TF_XML_Result* root = SetupDestinationXMLDocument(tree);
};

TEST_F(XMLCalcTest, ThePlainFormHoldsTheText) {
    const XMLCalc calc(File(), tree);
    // The last argument decides whether an empty formula gets an element: with false the result is
    // null, so callers must check it.
    EXPECT_EQ(calc.GetNode(Text(), root, false), nullptr);
    const TF_XML_Result* empty = calc.GetNode(Text(), root, true);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->value, u"");
    // Text with a less-than sign is put in a CDATA section inside the element's value, while a
    // carriage return alone leaves the text plain.
    EXPECT_EQ(calc.GetNode(Text(u"1 < 2"), root, false)->value, u"<![CDATA[1 < 2]]>");
    EXPECT_EQ(calc.GetNode(Text(u"1\r2"), root, false)->value, u"1\r2");
    // Without a parent the element stands at the top level of the tree.
    const TF_XML_Result* topLevel = calc.GetNode(Text(u"x"), nullptr, false);
    ASSERT_NE(topLevel, nullptr);
    EXPECT_EQ(topLevel->parent, nullptr);
}

TEST_F(XMLCalcTest, ChunksTellTextFunctionsAndFieldsApart) {
    const HBAbstractKey occurrence = invoices.occurrence;
    // Numbers, operators and quoted strings that follow each other are joined into one chunk.
    EXPECT_EQ(Chunks(u"1 & \"a\" + 2", occurrence), "NoRef:1 & \"a\" + 2|");
    EXPECT_EQ(Chunks(u"2 * Self", occurrence), "NoRef:2 * |FunctionRef:Self|");
    // A line comment is a token of its own, which the chunks show as the name of a function.
    EXPECT_EQ(Chunks(u"Length ( Item ) /* a */ // b", occurrence),
              "FunctionRef:Length|NoRef: ( |FieldRef:[Item,Invoices,id]|NoRef: ) /* a */ |FunctionRef:// b|");
    // The table name goes into the field's attributes. The repetition stays outside as plain text,
    // and a variable such as $x is not told apart from it.
    EXPECT_EQ(Chunks(u"Customers::Name[3] & $x", occurrence), "FieldRef:[Name,Customers,id]|NoRef:[3] & $x|");
    EXPECT_EQ(Chunks(u"", occurrence), "");
    // A string that is never closed cannot be split into tokens, so the element has no chunks,
    // just as for an empty formula.
    EXPECT_EQ(Chunks(u"\"open", occurrence), "");
}

TEST_F(XMLCalcTest, CustomFunctionsAreNamedAsSuch) {
    {
        // The function is committed, and its object gone, before the formula is split, since the
        // name is looked up in the file's catalog.
        DBFunction function(File().GetFunctionCatalog());
        Must(function.Create());
        Must(function.Set(u"Twice", u"n", Text(u"n * 2")));
        Must(function.Commit());
    }
    // A function of the file gets its own chunk type, different from the built-in Length above.
    EXPECT_EQ(Chunks(u"Twice ( 3 )", invoices.occurrence), "CustomFunctionRef:Twice|NoRef: ( 3 )|");
}

TEST_F(XMLCalcTest, TextRenderingsAreMarkup) {
    ByteBuffer out;
    const short index = -3;
    // The index is passed by pointer so that it can be left out: null writes no attribute. Both
    // calls append to the same buffer.
    XMLCalc::TranslateToXML(Text(u"1 < 2"), out, &index);
    // Here the ampersand and the carriage return are escaped one by one, whereas 1 < 2 is wrapped
    // in CDATA as a whole.
    XMLCalc::TranslateToXML(Text(u"a & b\rc"), out, nullptr);
    EXPECT_EQ(out.AsStringView(),
              "<Calculation index=\"-3\"><![CDATA[1 < 2]]></Calculation>"
              "<Calculation>a &amp; b&#13;c</Calculation>");

    ByteBuffer display;
    const TF_XML xml;
    // The chunks of the display form escape the less-than sign instead of using CDATA.
    XMLCalc(File(), tree).TranslateToDDRDisplayXML(&xml, Text(u"Abs ( -1 ) < 2"), display);
    EXPECT_EQ(display.AsStringView(),
              "<DisplayCalculation><Chunk type=\"FunctionRef\">Abs</Chunk>"
              "<Chunk type=\"NoRef\"> ( -1 ) &lt; 2</Chunk></DisplayCalculation>");
}

// The text that the item exchange writes into a tree that it reads back at once must be the text itself.
TEST_F(XMLCalcTest, ACopyFromFileToFileKeepsEveryCharacter) {
    // The formulas contain what could be mistaken for markup: a written-out entity, the start and
    // end marks of CDATA, carriage returns and a comment at the end.
    const unistring formulas[] = {u"1 < 2 & \"&amp;\"", u"\"]]>\" & \"<![CDATA[\"", u"Let ( x = 1 ;\r x )\r// end",
                                  u"\"a\rb\" & \"]]>\""};
    for (const unistring& formula : formulas) {
        // The switch is on only around the one call that depends on it and goes off at once,
        // because it would otherwise stay set for later tests on this thread.
        XMLCalc::sDDR1Processing = true;
        TF_XML_Result* element = XMLCalc(File(), tree).GetNode(Text(formula), root, true);
        XMLCalc::sDDR1Processing = false;
        unistring read = element->value;
        // Works on the copy of the value, replacing it with the formula text.
        EXPECT_FALSE(XMLGetCalcData(read, File().GetTableAliasCatalog(), invoices.occurrence, false, false, nullptr));
        EXPECT_EQ(read, formula);
    }
}

TEST_F(XMLCalcTest, ADocumentCarriesEveryCharacterToAnotherProgram) {
    // The end mark of CDATA inside the text would close a section early if it were written as it
    // stands.
    const unistring formula = u"\"<\" & \"&\" & \"]]>\" &\r\"x\"";
    XMLCalc(File(), tree).GetNode(Text(formula), root, true);
    const std::string written = WriteDocument(tree);
    EXPECT_TRUE(IsWellFormed(written)) << written;
    const auto parsed = ParseDocument(written);
    // Passing null to GetNextPeer gives the top element of the parsed document, below which the
    // calculation is found.
    const TF_XML_Result* element = parsed->GetNextChildByName(u"Calculation", parsed->GetNextPeer(nullptr));
    ASSERT_NE(element, nullptr);
    unistring read = element->value;
    EXPECT_FALSE(XMLGetCalcData(read, File().GetTableAliasCatalog(), invoices.occurrence, false, false, nullptr));
    EXPECT_EQ(read, formula);
}

TEST_F(XMLCalcTest, TheTransferFormIsWrittenByTheTransferFramework) {
    const XMLCalc calc(File(), tree);
    const ObjectTransferXMLVersion version(u"2.2.3.0");
    // As with the plain form, false as the flag means that empty text gives no element.
    EXPECT_EQ(calc.GetXMLNode(Text(), root, version, false, {}), nullptr);
    const TF_XML_Result* element = calc.GetXMLNode(Text(u"1 + 2"), root, version, false, {});
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->name, u"Calculation");
    EXPECT_EQ(element->parent, root);
}

TEST_F(XMLCalcTest, TextThatDoesNotParseCanBecomeAComment) {
    unistring commented = u"1 +";
    XMLCalc::TranslateFromXML(commented, File().GetTableAliasCatalog(), invoices.occurrence, true, false, nullptr);
    EXPECT_EQ(commented, u"/*1 +*/");
    unistring kept = u"1 +\n2 +";
    // With false the text stays as it is, except that a line feed becomes a carriage return.
    XMLCalc(File(), tree).TranslateFromXML(kept, invoices.occurrence, false, false);
    EXPECT_EQ(kept, u"1 +\r2 +");
}

}  // namespace
}  // namespace Zelto::Test
