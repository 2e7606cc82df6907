// The PDF options of Save Records as PDF and of the steps that make, extend, open and close PDF files.

#include <string>

#include "datacore/catalog/DBCatalogItemList.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/options/PDFSettings.h"

#include "StepXMLFixture.h"

namespace Zelto::Test {
namespace {

using S = StepId;
using P = PDFSettings;
// In Save Records as PDF a 0 in this list value slot is written as File and a 2 as Append. The
// append and close steps keep a save type in the same slot.
constexpr int16_t kSaveType = StepSlot::PDFFile::kSaveType;

TEST_F(StepXMLTest, SaveRecordsAsPDFKeepsEveryOption) {
    ScriptStep& pdf = AddStep(S::kSaveRecordsAsPDF, false);
    // A step of a script has stored data, so its option groups are written with their defaults.
    const std::string fresh = ElementOf(Write(pdf), "PDFOptions");
    // A search from the end that may start no later than position 0 is a prefix test: it gives 0
    // or npos. The closed tag also shows that a fresh step writes no appearance.
    EXPECT_EQ(fresh.rfind("<PDFOptions source=\"RecordsBeingBrowsed\"><PDFSaveType>File</PDFSaveType><Document>", 0),
              0u)
        << fresh;
    const ScriptStep& plain = Read(Write(pdf));
    EXPECT_EQ(plain.GetDocPrintType(), 1);
    EXPECT_EQ(StoredPasted(plain).listValues.at(kSaveType), 0);

    // This one number becomes two attributes below: 5 is written as source BlankRecord together
    // with appearance WithUnderlines.
    pdf.SetDocPrintType(5);
    pdf.SetListValue(*mList, kSaveType, 2);
    for (const int16_t slot : {P::kAllPagesSlot, P::kRequireOpenPasswordSlot, P::kEnableCopyingSlot}) {
        pdf.SetNumericData<bool>(*mList, true, slot);
    }
    pdf.SetNumericData<uint16_t>(*mList, P::kLowResolution, P::kPrintingSlot);
    pdf.SetNumericData<uint16_t>(*mList, P::kFillForms, P::kEditingSlot);
    pdf.SetNumericData<uint16_t>(*mList, P::kBookmarksAndPage, P::kInitialViewSlot);
    pdf.SetNumericData<uint16_t>(*mList, P::kFacing, P::kPageLayoutSlot);
    pdf.SetNumericData<uint16_t>(*mList, P::k150Percent, P::kMagnificationSlot);
    SetFormula(pdf, P::kTitleSlot, u"\"Report\"");
    SetFormula(pdf, P::kKeywordsSlot, u"\"a, b\"");
    SetFormula(pdf, P::kNumberPagesFromSlot, u"2");
    SetFormula(pdf, P::kFirstPageSlot, u"1");
    SetFormula(pdf, P::kLastPageSlot, u"9");
    SetFormula(pdf, P::kOpenPasswordSlot, u"$secret");
    const std::string written = Write(pdf);
    EXPECT_NE(written.find("<PDFOptions appearance=\"WithUnderlines\" source=\"BlankRecord\"><PDFSaveType>Append"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("<View magnification=\"150\" pageLayout=\"Facing\" show=\"BookmarksPanelAndPage\">"),
              std::string::npos)
        << written;
    DBError error;
    const ScriptStep& pasted = Read(written, &error);
    EXPECT_EQ(error.GetNumber(), 0);
    // The stored data must agree slot for slot, and the pasted step must then write the same text,
    // so an option that is lost on the way fails here.
    EXPECT_EQ(StoredPasted(pasted), Stored(pdf));
    EXPECT_EQ(WritePasted(pasted), written);

    // A range needs both bounds; a magnification outside the table is written as the actual size.
    pdf.ClearCalculation(*mList, P::kLastPageSlot);
    pdf.SetNumericData<uint16_t>(*mList, 13, P::kMagnificationSlot);
    // The first page formula is still 1, yet without the last page no PageRange comes out, and the
    // 13 is written as 100.
    const std::string open = Write(pdf);
    EXPECT_EQ(open.find("PageRange"), std::string::npos) << open;
    EXPECT_NE(open.find("magnification=\"100\""), std::string::npos) << open;
}

TEST_F(StepXMLTest, PDFOptionsThatAreMissingOrUnknown) {
    struct Case {
        std::string options;
        uint16_t printType;
        int error;
    };
    // CurrentRecord gives 2 whatever its appearance, while a blank record with boxes gives 4. An
    // unknown source is reported and read as 1, the records being browsed; a missing one is
    // reported and leaves 0.
    const Case cases[] = {
        // An appearance only counts for a blank record.
        {"<PDFOptions source=\"CurrentRecord\" appearance=\"WithBoxes\"/>", 2, 0},
        {"<PDFOptions source=\"BlankRecord\" appearance=\"WithBoxes\"/>", 4, 0},
        {"<PDFOptions source=\"Everything\"/>", 1, Error::kInvalidName},
        {"<PDFOptions/>", 0, Error::kDataMissing},
    };
    for (const Case& c : cases) {
        // Each row gets a new error, so that a row expecting 0 cannot see the one before it.
        DBError error;
        EXPECT_EQ(Read(StepWith(144, c.options), &error).GetDocPrintType(), c.printType) << c.options;
        EXPECT_EQ(error.GetNumber(), c.error) << c.options;
    }

    // One paste can report several things, so the log is checked here instead of the error, and
    // the good options around the odd ones must still be stored.
    StepLog log;
    const ScriptStep& step =
        Read(StepWith(144,
                      "<PDFOptions source=\"RecordsBeingBrowsed\"><Document><Pages><AllPages state=\"True\"/></Pages>"
                      "</Document><Security controlPrinting=\"LowResolution\" controlEditing=\"Commenting\">"
                      "<Stamp/></Security><View show=\"PageOnly\" magnification=\"Huge\"/></PDFOptions>"),
             nullptr, &log);
    // The lookups with at() throw for a slot without a value, so they also check that the paste
    // stored something there.
    const StoredStep stored = StoredPasted(step);
    EXPECT_EQ(stored.numbers.at(P::kAllPagesSlot), 1);
    EXPECT_EQ(stored.numbers.at(P::kMagnificationSlot), P::k100Percent);
    EXPECT_EQ(stored.numbers.at(P::kEditingSlot), P::kComment);
    EXPECT_NE(log.lines.find("Stamp"), std::string::npos) << log.lines;
    EXPECT_NE(log.lines.find("Huge"), std::string::npos) << log.lines;
    EXPECT_NE(log.lines.find("View|10|"), std::string::npos) << log.lines;
    EXPECT_NE(log.lines.find("pageLayout"), std::string::npos) << log.lines;
}

TEST_F(StepXMLTest, TheStepsOfPDFFiles) {
    // Only Save Records as PDF appends.
    ScriptStep& append = AddStep(S::kAppendPDFFile, false);
    // The 2 that means Append in Save Records as PDF leaves the element empty here. The password
    // flag alone writes no OpenPassword, as no formula is stored.
    append.SetListValue(*mList, kSaveType, 2);
    append.SetFlag(StepFlag::PDFFile::kPassword, true);
    EXPECT_EQ(ElementOf(Write(append), "AppendPDFFile"), "<AppendPDFFile><PDFSaveType></PDFSaveType></AppendPDFFile>");
    const ScriptStep& appended =
        Read(StepWith(244,
                      "<AppendPDFFile><PDFSaveType>Append</PDFSaveType><OpenPassword><Calculation>$pw"
                      "</Calculation></OpenPassword></AppendPDFFile>"));
    // The word Append is dropped on reading too, and the save type is 0. The element with the
    // formula gives both the flag and the calculation.
    EXPECT_EQ(StoredPasted(appended).listValues.at(kSaveType), 0);
    EXPECT_TRUE(appended.Has(StepFlag::PDFFile::kPassword));
    EXPECT_EQ(StoredPasted(appended).calculations.at(P::kOpenPasswordSlot), "$pw");

    // The name of a closed PDF is written only for a target, and read whatever the save type.
    ScriptStep& close = AddStep(S::kClosePDFFile, false);
    SetFormula(close, StepSlot::PDFFile::kFileName, u"\"out.pdf\"");
    // No save type is set yet, so the stored name stays out of the text; with 1 set below it must
    // survive the round trip.
    EXPECT_EQ(Write(close).find("PDFName"), std::string::npos);
    close.SetListValue(*mList, kSaveType, 1);
    EXPECT_EQ(StoredPasted(Read(Write(close))), Stored(close));

    ScriptStep& create = AddStep(S::kCreatePDFFile, false);
    create.SetNumericData<bool>(*mList, true, P::kRequirePermissionsPasswordSlot);
    SetFormula(create, P::kPermissionsPasswordSlot, u"$owner");
    const std::string written = Write(create);
    // Document follows the opening tag directly: this step writes no PDFSaveType before it, unlike
    // the append step.
    EXPECT_NE(written.find("<CreatePDFFile><Document>"), std::string::npos) << written;
    EXPECT_EQ(StoredPasted(Read(written)), Stored(create));
}

}  // namespace
}  // namespace Zelto::Test
