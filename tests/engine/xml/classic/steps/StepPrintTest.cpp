// The page format and print settings that steps keep, pasted into another file.

#include <string>
#include <vector>

#include "datacore/catalog/DBCatalogItemList.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/options/PageFormatScripting.h"
#include "engine/script/options/PrintSettingsScripting.h"

#include "StepXMLFixture.h"

namespace Zelto::Test {
namespace {

using S = StepId;
namespace Slot = StepSlot::PrintPDF;

// Overlapping matches count too, since the next search starts one character further on: "aa" is
// found twice in "aaa". An empty part also comes to an end and gives the length plus one.
int CountOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST_F(StepXMLTest, APageFormatComesBackWithItsPlatformRecords) {
    ScriptStep& setup = AddStep(S::kPageSetup, false);
    PageFormatScripting format;
    // A right edge left of the left one is kept as a negative width.
    format.SetUnadjustedPaperRect({-18.5, -20, -40, 800.25});
    // The fractions in this format are exact in binary, so the checks after the round trip can
    // compare doubles for equality.
    format.SetPrintableDimensions({560, 752.125});
    format.SetScaling(0.75);
    format.SetPageOrientation(PageFormatCommon::kLandscape);
    // Two records go in: one with a tag of two letters padded with zeros and the bytes 01 and AB,
    // and one with a tag but no bytes.
    format.SetOpaqueTaggedData({{QuadChar('A', 'B', 0, 0), ByteBuffer{0x01, 0xAB}}, {QuadChar("Empt"), ByteBuffer()}});
    setup.SetPageFormatSpec(*mList, format);
    const std::string written = Write(setup);
    EXPECT_NE(written.find("<PlatformData PlatformType=\"AB\"><![CDATA[01AB]]></PlatformData>"), std::string::npos)
        << written;
    // The record without bytes is left out, so one of the two remains. Its tag is written without
    // the zeros at the end and its bytes as hexadecimal digits.
    EXPECT_EQ(CountOf(written, "<PlatformData"), 1) << written;
    EXPECT_NE(written.find("PageOrientation=\"Landscape\""), std::string::npos) << written;

    DBError error;
    const ScriptStep& pasted = Read(written, &error);
    EXPECT_EQ(error.GetNumber(), 0);
    EXPECT_TRUE(pasted.Has(StepFlag::kSpecification));
    PageFormatScripting read;
    pasted.GetPageFormatSpec(Pasted(), read);
    const CoordRect paper = read.GetUnadjustedPaperRect();
    EXPECT_EQ(paper.left.AsDouble(), -18.5);
    EXPECT_EQ(paper.top.AsDouble(), -20);
    // The rectangle keeps a width and not a right edge: left -18.5 and width -40 put the right
    // edge at -58.5.
    EXPECT_EQ(paper.width.AsDouble(), -40);
    EXPECT_EQ(paper.height.AsDouble(), 800.25);
    EXPECT_EQ(read.GetPrintableHeight().AsDouble(), 752.125);
    EXPECT_EQ(read.GetScaling().AsDouble(), 0.75);
    EXPECT_EQ(read.GetPageOrientation(), PageFormatCommon::kLandscape);
    // The tag read from "AB" must be padded with zeros again, or it would differ from the one that
    // was set.
    const std::vector<OpaqueTaggedData> platform = {{QuadChar('A', 'B', 0, 0), ByteBuffer{0x01, 0xAB}}};
    EXPECT_EQ(read.GetOpaqueTaggedData(), platform);
    EXPECT_EQ(WritePasted(pasted), written);

    // A step without a stored record writes none, and reads back without one.
    ScriptStep& plain = AddStep(S::kPageSetup, false);
    EXPECT_EQ(Write(plain).find("PageFormat"), std::string::npos);
    EXPECT_FALSE(Read(Write(plain)).Has(StepFlag::kSpecification));
}

TEST_F(StepXMLTest, AnEmptyPageFormatIsReportedAndKeepsItsDefaults) {
    StepLog log;
    // The element lacks its measurements and has a bad orientation, a platform record without a
    // type, one with an odd number of digits and an unknown child. They share one paste, so a
    // first complaint must not end the reading.
    const ScriptStep& step = Read(StepWith(42,
                                           "<PageFormat PageOrientation=\"Sideways\"><PlatformData>0AB"
                                           "</PlatformData><PlatformData PlatformType=\"XY\">0AB</PlatformData>"
                                           "<Other/></PageFormat>"),
                                  nullptr, &log);
    // The first three and PlatformType are missing attributes, Sideways is a value without a
    // meaning, and Other is an unknown element.
    for (const char* named : {"PaperLeft", "PrintableWidth", "ScaleFactor", "Sideways", "PlatformType", "Other"}) {
        EXPECT_NE(log.lines.find(named), std::string::npos) << named << "\n" << log.lines;
    }
    PageFormatScripting read;
    step.GetPageFormatSpec(Pasted(), read);
    // The step still gets a page format, with these values where the text gave none that could be
    // used.
    EXPECT_EQ(read.GetUnadjustedPaperRect().width.AsDouble(), 612);
    EXPECT_EQ(read.GetPrintableWidth().AsDouble(), 540);
    EXPECT_EQ(read.GetScaling().AsDouble(), 1);
    EXPECT_EQ(read.GetPageOrientation(), PageFormatCommon::kPortrait);
    // Three digits make no bytes: that record is left out without a report.
    EXPECT_TRUE(read.GetOpaqueTaggedData().empty());
}

TEST_F(StepXMLTest, PrintSettingsAndTheirPageRange) {
    ScriptStep& print = AddStep(S::kPrint, false);
    PrintSettingsScripting settings;
    settings.SetPrintAllPages(false);
    settings.SetFirstPage(3);
    settings.SetLastPage(7);
    settings.SetNumberOfCopies(2);
    settings.SetCollate(false);
    settings.SetPageNumberingOffset(-4);
    print.SetPrintSpec(*mList, settings);
    // The 9 does not survive: it is written as BrowsedRecords and so comes back as 1.
    print.SetDocPrintType(9);
    const std::string written = Write(print);
    // The whole tag is compared, so the order of the attributes counts. FromPage and ToPage are
    // there because AllPages is False.
    EXPECT_NE(written.find("<PrintSettings PageNumberingOffset=\"-4\" PrintToFile=\"False\" ToPage=\"7\" "
                           "FromPage=\"3\" AllPages=\"False\" collated=\"False\" NumCopies=\"2\" "
                           "PrintType=\"BrowsedRecords\"></PrintSettings>"),
              std::string::npos)
        << written;
    const ScriptStep& pasted = Read(written);
    PrintSettingsScripting read;
    pasted.GetPrintSpec(Pasted(), read);
    EXPECT_FALSE(read.GetPrintAllPages());
    EXPECT_EQ(read.GetFirstPage(), 3);
    EXPECT_EQ(read.GetLastPage(), 7);
    EXPECT_EQ(read.GetNumberOfCopies(), 2);
    EXPECT_FALSE(read.GetCollate());
    EXPECT_EQ(read.GetPageNumberingOffset(), -4);
    EXPECT_EQ(pasted.GetDocPrintType(), 1);

    // All pages need no range; a print type in the wrong case is reported and read as the browsed records.
    StepLog log;
    DBError error;
    const ScriptStep& all = Read(StepWith(43,
                                          "<PrintSettings PrintType=\"browsedrecords\" NumCopies=\"1\" "
                                          "collated=\"True\" AllPages=\"True\" PrintToFile=\"False\" "
                                          "PageNumberingOffset=\"0\"/>"),
                                 &error, &log);
    EXPECT_EQ(error.GetNumber(), Error::kInvalidName) << log.lines;
    // A single line in the log means that the print type was the one complaint: with AllPages set
    // to True, the absent FromPage and ToPage are not reported.
    EXPECT_EQ(CountOf(log.lines, "\n"), 1) << log.lines;
    // The object still holds 3 and 7 from the first paste, so the 1 and 9999 below show that the
    // range is overwritten.
    all.GetPrintSpec(Pasted(), read);
    EXPECT_EQ(read.GetFirstPage(), 1);
    EXPECT_EQ(read.GetLastPage(), 9999);
    EXPECT_EQ(all.GetDocPrintType(), 1);
}

TEST_F(StepXMLTest, PrintPDFKeepsWhereItsOptionsComeFromAndGo) {
    ScriptStep& pdf = AddStep(S::kPrintPDF, false);
    // The flag kSavePrintOptionsTo is set without a field to go with it, and the expected text has
    // no element for it. The other two flags give UsePrintOptionsFrom and SaveType.
    pdf.SetFlag(StepFlag::PDFFile::kSavePrintOptionsTo | StepFlag::PDFFile::kUsePrintOptionsFrom |
                    StepFlag::PDFFile::kSaveTypeFile,
                true);
    // A variable takes two entries under the same slot: a field spec that marks it as a variable
    // and a text with its name.
    pdf.SetFieldSpec(*mList, DBFieldSpec::Variable(), Slot::kUsePrintOptionsFrom);
    pdf.SetTextData(*mList, u"$options", Slot::kUsePrintOptionsFrom);
    const std::string written = Write(pdf);
    // Without a stored record the settings are those of a new one.
    EXPECT_NE(written.find("<PrintSettings PageNumberingOffset=\"0\" PrintToFile=\"False\" AllPages=\"True\" "
                           "collated=\"True\" NumCopies=\"1\" PrintType=\"BrowsedRecords\"><UsePrintOptionsFrom>"
                           "<Field>$options</Field></UsePrintOptionsFrom><SaveType>File</SaveType></PrintSettings>"),
              std::string::npos)
        << written;

    DBError error;
    const ScriptStep& pasted = Read(written, &error);
    EXPECT_EQ(error.GetNumber(), 0);
    // The source step stored no settings, but the PrintSettings it wrote are read as a record of
    // the pasted step.
    EXPECT_TRUE(pasted.Has(StepFlag::kSpecification));
    EXPECT_EQ(pasted.GetFieldSpec(Pasted(), Slot::kUsePrintOptionsFrom), DBFieldSpec::Variable());
    const StoredStep stored = StoredPasted(pasted);
    EXPECT_EQ(stored.texts.at(Slot::kUsePrintOptionsFrom), "$options");
    EXPECT_EQ(stored.listValues.at(Slot::kSource), 1);

    // Only the exact word is a file.
    const ScriptStep& source = Read(StepWith(242, "<PrintSettings><SaveType>file</SaveType></PrintSettings>"));
    // The word File gave 1 above; in lower case it is not recognised and gives 2.
    EXPECT_EQ(StoredPasted(source).listValues.at(Slot::kSource), 2);
}

}  // namespace
}  // namespace Zelto::Test
