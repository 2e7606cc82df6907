/*
 * Checks that steps which carry a specification (find requests, export and import orders, SQL and
 * XML profiles, device options) come back from XML as they went in. A test fills a step in the
 * fixture's list, opens a fresh document with NewDocument, writes the step by its index and reads
 * the element back, either with Write and Read or with RoundTrip, then compares the copy with what
 * was set. The list lives as long as the test and grows with each step added or read. Indexes are
 * therefore taken from GetCount right after AddStep, and references to earlier steps are not used
 * after a read.
 */
#include "StepXMLFixture.h"
#include "basekit/io/UniversalPath.h"
#include "datacore/records/sets/DBRequestSet.h"
#include "engine/impexp/spec/TFExportOptions.h"
#include "engine/impexp/spec/TFImportOptions.h"
#include "engine/impexp/spec/TFODBCConnProfile.h"
#include "engine/impexp/spec/TFTranslationData.h"
#include "engine/impexp/spec/TFTranslationProfile.h"
#include "engine/impexp/spec/TFXMLExportProfile.h"
#include "engine/impexp/spec/TFXMLImportProfile.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/xml/transfer/PassedOverAttributes.h"
#include "support/datacore/SchemaBuilder.h"

namespace Zelto::Test {
namespace {

using enum StepId;

using SpecificationParametersTest = StepXMLFixture;

// Two unlike requests show both order and omit state: swapping them, or losing the bool at the end
// of the second, makes the vectors differ. The bool is true for the request that omits.
TEST_F(SpecificationParametersTest, FindRequestsComeBackInOrderWithTheirOmitState) {
    const DBFieldSpec name = AddField(u"Name");
    for (const StepId id : {kPerformFind, kConstrainFoundSet, kEnterFindMode}) {
        ScriptStep& find = AddStep(id, true);
        // The requests depend on kSpecification: the last part of this test clears it and finds no
        // FindRequest in the output.
        find.SetFlag(StepFlag::kRestore | StepFlag::kSpecification, true);
        const std::shared_ptr<DBRequestSet> requests = DBRequestSet::Create(mDatabase.File());
        requests->AddRequest({{{name, u"=Smith"}}, false});
        requests->AddRequest({{{name, u"Jo"}}, true});
        find.SetFindRequestSet(*mList, *requests);
        NewDocument(kNewerVersion);
        // GetCount() - 1 is the step just added. Reading appends the copy behind it, so the first
        // pass writes index 0, the second index 2 and the third index 4.
        const ScriptStep& copy = RoundTrip(mList->GetCount() - 1);
        EXPECT_TRUE(copy.Has(StepFlag::kRestore | StepFlag::kSpecification));
        const std::shared_ptr<DBRequestSet> read = DBRequestSet::Create(mDatabase.File());
        copy.GetFindRequestSet(*mList, *read);
        const std::vector<DBRequest> expected = {{{{name, u"=Smith"}}, false}, {{{name, u"Jo"}}, true}};
        // The step id is streamed because three kinds share this body and a failure would not
        // otherwise say which one broke.
        EXPECT_EQ(read->GetRequests(), expected) << static_cast<int>(id);
    }
    // Without its specification a step writes no requests.
    ScriptStep& bare = AddStep(kPerformFind, true);
    // Cleared explicitly, so the case does not rest on the flags that AddStep leaves on.
    bare.SetFlag(StepFlag::kSpecification, false);
    NewDocument(kNewerVersion);
    EXPECT_EQ(Render(Write(mList->GetCount() - 1)).find("FindRequest"), std::string::npos);
}

// Covers an export order with plain entries, one summary and one group, first through a clean
// round trip and then with the written order damaged by hand.
TEST_F(SpecificationParametersTest, AnExportKeepsItsFieldsSummariesGroupsAndOptions) {
    const DBFieldSpec name = AddField(u"Name");
    const DBFieldSpec city = AddField(u"City");
    const DBFieldSpec total = AddField(u"Total");
    ScriptStep& exportStep = AddStep(kExportRecords, true);
    exportStep.SetFlag(StepFlag::kRestore, true);
    TFExportOptions options;
    // The second field of an entry is what it is summarised by. A spec of two KUnknown keys means
    // no summary, so only Total, summarised by City, carries one.
    options.entries = {{name, DBFieldSpec(KUnknown, KUnknown)}, {total, city}, {city, DBFieldSpec(KUnknown, KUnknown)}};
    options.groupBy = {{city, true}};
    options.options.formatUsingLayout = true;
    options.options.characterSet = 8;
    exportStep.SetExportSpec(*mList, options);

    NewDocument(kNewerVersion);
    // Index 0 holds because the export step is the first in this test's list. The element is kept,
    // since it is inspected, read, altered and read again.
    TF_XML_Result* written = Write(0);
    const std::string text = Render(Child(written, u"ParameterValues"));
    // The written word is checked as well as the value read back. A writer and a reader that
    // agreed on a wrong spelling would pass the round trip alone.
    EXPECT_NE(text.find("Formatting=\"True\""), std::string::npos) << text;
    ScriptStep& copy = Read(written);
    TFExportOptions read;
    copy.GetExportSpec(*mList, read);
    // A fatal check, because the lines below index into the entries and would run past the end of
    // a shorter list.
    ASSERT_EQ(read.entries.size(), 3u) << text;
    EXPECT_EQ(read.entries[0].field.GetFieldKey(), name.GetFieldKey());
    EXPECT_EQ(read.entries[1].field.GetFieldKey(), total.GetFieldKey());
    EXPECT_EQ(read.entries[1].summaryBy.GetFieldKey(), city.GetFieldKey());
    // The key that means no summary has to come back as KUnknown too, and not as the City of the
    // entry before it.
    EXPECT_EQ(read.entries[2].summaryBy.GetFieldKey(), KUnknown);
    ASSERT_EQ(read.groupBy.size(), 1u);
    EXPECT_EQ(read.groupBy[0].field.GetFieldKey(), city.GetFieldKey());
    EXPECT_TRUE(read.options.formatUsingLayout);
    EXPECT_EQ(read.options.characterSet, 8);

    // An entry that does not stand at its position ends what is read of the order.
    const TF_XML_Result* parameter =
        mXML->GetNextPeerByAttributeValue(u"type", u"Export", Child(written, u"ParameterValues"));
    TF_XML_Result* order = mXML->GetNextPeerByAttributeValue(u"type", u"Field", Child(parameter, u"Export"));
    // The lookups above give a null pointer when the element is not there, so this must hold
    // before the order is used.
    ASSERT_TRUE(order);
    // The number in value is the entry's position in the order, and 7 cannot be right in an order
    // of three.
    mXML->SetAttribute(u"value", u"7", Child(order, u"Field")->next);
    // Reading appends a step, which may move those before it.
    Read(written).GetExportSpec(*mList, read);
    // The options object still holds three entries from the first read. A size of 2 therefore also
    // shows that GetExportSpec replaces the entries it is given and does not add to them.
    EXPECT_EQ(read.entries.size(), 2u);
}

// An export to a text format keeps its format beside the file names it writes to, and both come back.
TEST_F(SpecificationParametersTest, AnExportToATextFileKeepsItsFormatAndFiles) {
    ScriptStep& exportStep = AddStep(kExportRecords, true);
    std::unique_ptr<TFTranslationProfile> profile = TFTranslationProfile::Create(TFTranslationData::FTCommaSep);
    ASSERT_TRUE(profile);
    exportStep.SetProfile(*mList, *profile);
    // The last argument is the place in the step that the list is stored under.
    // GetUniversalPathList below asks for the same 0.
    exportStep.SetUniversalPathList(*mList, {UniversalPath::FromUserEntryFormat(u"file:out/people.csv")}, 0);
    exportStep.SetFlag(StepFlag::kPath | StepFlag::kSpecification, true);

    NewDocument(kNewerVersion);
    const ScriptStep& copy = RoundTrip(mList->GetCount() - 1);
    // GetProfile hands over a profile of its own that the caller owns. It can be empty, hence the
    // assertion before it is used.
    const std::unique_ptr<TFTranslationProfile> readProfile = copy.GetProfile(*mList);
    ASSERT_TRUE(readProfile);
    EXPECT_EQ(readProfile->GetFileType(), TFTranslationData::FTCommaSep);
    std::vector<UniversalPath> paths;
    copy.GetUniversalPathList(*mList, paths, 0, false);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].GetUserEntryFormat(), u"file:out/people.csv");
}

// Runs once against an existing table and once against KNewTable, which is a marker and not the
// key of a table, so both kinds of target have to survive the file.
TEST_F(SpecificationParametersTest, AnImportKeepsItsSourceTargetAndFieldMap) {
    const DBFieldSpec name = AddField(u"Name");
    const DBFieldSpec city = AddField(u"City");
    for (const bool newTable : {false, true}) {
        ScriptStep& import = AddStep(kImportRecords, true);
        std::unique_ptr<TFTranslationProfile> profile = TFTranslationProfile::Create(TFTranslationData::FTTabSep);
        ASSERT_TRUE(profile);
        // The row belongs to the profile and not to the import options, so it is checked on
        // readProfile further down.
        profile->SetFieldNameRow(2);
        import.SetProfile(*mList, *profile);
        import.SetUniversalPathList(*mList, {UniversalPath::FromUserEntryFormat(u"file:in/people.tab")}, 0);
        import.SetFlag(StepFlag::kRestore | StepFlag::kSpecification, true);
        TFImportOptions options(mDatabase.File());
        // Both fields come from the same fixture, so the key of the table that holds Name serves
        // as the existing target.
        options.SetTableKey(newTable ? TFImportOptions::KNewTable : name.GetTableKey());
        options.SetAction(TImportAction::kUpdate);
        options.SetFlag(TImportFlags::kMatchFieldNames, true);
        // GetFieldMap returns a reference, so this replaces the whole map. One entry imports and
        // one matches: a reader that gave both the same mapping would fail on entry 1.
        options.GetFieldMap() = {{name.GetFieldKey(), TFImportFieldMapEntry::MappingOption::kImport},
                                 {city.GetFieldKey(), TFImportFieldMapEntry::MappingOption::kMatch}};
        import.SetImportSpec(*mList, options);

        NewDocument(kNewerVersion);
        // Write and Read are called apart here because FindUnread needs the written element
        // afterwards.
        TF_XML_Result* written = Write(mList->GetCount() - 1);
        const ScriptStep& copy = Read(written);
        // Nothing of the step goes unread: the names and the numbers of the map's entries are there for people.
        std::string unread;
        // Has to run after Read, since it reports what the read left untouched. Names in
        // kPassedOverAttributes are exempt, and of the rest only attributes are collected, not
        // elements.
        for (const auto& each : mXML->FindUnread(written, 20, &kPassedOverAttributes).names) {
            if (each.attribute) unread += " " + each.place.ToUTF8();
        }
        // Comparing one joined string with the empty one makes a failure list the unread places
        // together.
        EXPECT_EQ(unread, "") << newTable;
        const std::unique_ptr<TFTranslationProfile> readProfile = copy.GetProfile(*mList);
        ASSERT_TRUE(readProfile);
        EXPECT_EQ(readProfile->GetFileType(), TFTranslationData::FTTabSep);
        EXPECT_EQ(readProfile->GetFieldNameRow(), 2);
        TFImportOptions read(mDatabase.File());
        copy.GetImportSpec(*mList, read);
        EXPECT_EQ(read.GetTable(), newTable ? TFImportOptions::KNewTable : name.GetTableKey());
        EXPECT_EQ(read.GetAction(), TImportAction::kUpdate);
        EXPECT_TRUE(read.HasFlag(TImportFlags::kMatchFieldNames));
        // Guards the two index accesses that follow.
        ASSERT_EQ(read.GetFieldMap().size(), 2u) << newTable;
        EXPECT_EQ(read.GetFieldMap()[0].field, name.GetFieldKey());
        EXPECT_EQ(read.GetFieldMap()[1].mapping, TFImportFieldMapEntry::MappingOption::kMatch);
        std::vector<UniversalPath> paths;
        copy.GetUniversalPathList(*mList, paths, 0, false);
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_EQ(paths[0].GetUserEntryFormat(), u"file:in/people.tab");
    }
}

// The query is kept either as text or as a calculation, and the query type says which. Each pass
// sets and checks only the one that its type selects.
TEST_F(SpecificationParametersTest, SQLQueriesComeBackWithTheirSource) {
    for (const bool byCalculation : {false, true}) {
        ScriptStep& sql = AddStep(kExecuteSQL, true);
        TFODBCConnProfile profile;
        profile.SetDsn(u"Sales");
        profile.SetUserName(u"ann");
        profile.SetPassword(u"stored secret");
        profile.SetFlag(TFTranslationProfile::kSpecifyDSN, true);
        profile.SetQueryType(byCalculation ? TFODBCConnProfile::QueryType::kCalculation
                                           : TFODBCConnProfile::QueryType::kText);
        if (byCalculation) {
            // The inner quotes belong to the formula: it is an expression that yields the text
            // SELECT 1, whereas SetQuery takes the bare statement.
            profile.SetODBCCalcString(u"\"SELECT 1\"");
        } else {
            profile.SetQuery(u"SELECT name FROM people");
        }
        sql.SetProfile(*mList, profile);
        NewDocument(kNewerVersion);
        TF_XML_Result* written = Write(mList->GetCount() - 1);
        // A password that the profile stores stays in the file.
        EXPECT_EQ(Render(written).find("stored secret"), std::string::npos);
        const ScriptStep& copy = Read(written);
        const std::unique_ptr<TFTranslationProfile> read = copy.GetProfile(*mList);
        // GetProfile returns the base type, and the cast shows that the concrete kind survived. A
        // null profile casts to null as well, so the one assertion below covers both failures.
        const auto* odbc = dynamic_cast<const TFODBCConnProfile*>(read.get());
        ASSERT_TRUE(odbc);
        EXPECT_EQ(odbc->GetDsn(), u"Sales");
        EXPECT_TRUE(odbc->GetFlags() & TFTranslationProfile::kSpecifyDSN);
        if (byCalculation) {
            EXPECT_EQ(odbc->GetODBCCalcString(), u"\"SELECT 1\"");
        } else {
            EXPECT_EQ(odbc->GetQuery(), u"SELECT name FROM people");
        }
    }
}

// An export's style sheet comes back into the export's own profile whether or not the document names its grammar.
TEST_F(SpecificationParametersTest, XMLSourcesAndStyleSheetsComeBackIntoTheirOwnProfile) {
    for (const bool withGrammar : {true, false}) {
        ScriptStep& exporting = AddStep(kExportRecords, true);
        TFXMLExportProfile profile;
        // The value 0, cast to the enum, serves as the grammar that the document does not name.
        profile.SetGrammar(withGrammar ? TFXMLExportProfile::Grammar::kDSOResult
                                       : static_cast<TFXMLExportProfile::Grammar>(0));
        profile.GetStylesheet().kind = XMLSourceKind::kCalculation;
        // The formula set here is read back below as the calculation of the style sheet, which the
        // kind set above selects as its source.
        profile.SetCalcFormula(u"\"sheet.xsl\"");
        exporting.SetProfile(*mList, profile);
        NewDocument(kNewerVersion);
        const ScriptStep& copy = RoundTrip(mList->GetCount() - 1);
        const std::unique_ptr<TFTranslationProfile> read = copy.GetProfile(*mList);
        const auto* xml = dynamic_cast<const TFXMLExportProfile*>(read.get());
        // Without a grammar the profile could be taken for some other kind. The cast fails if it
        // comes back as anything but an XML export profile.
        ASSERT_TRUE(xml) << withGrammar;
        EXPECT_EQ(xml->GetStylesheet().kind, XMLSourceKind::kCalculation);
        EXPECT_EQ(xml->GetStylesheet().calculation, u"\"sheet.xsl\"");
        if (withGrammar) {
            EXPECT_EQ(xml->GetGrammar(), TFXMLExportProfile::Grammar::kDSOResult);
        }
    }

    ScriptStep& import = AddStep(kImportRecords, true);
    TFXMLImportProfile profile;
    // The data and the style sheet each have a kind and a text of their own. Using HTTP for one
    // and a calculation for the other makes a mix-up of the two visible.
    profile.SetXMLIndex(XMLSourceKind::kHTTP);
    profile.SetXMLHttpString(u"https://example.org/data.xml");
    profile.SetXSLIndex(XMLSourceKind::kCalculation);
    profile.SetXSLCalcString(u"\"a.xsl\"");
    import.SetProfile(*mList, profile);
    NewDocument(kNewerVersion);
    const ScriptStep& copy = RoundTrip(mList->GetCount() - 1);
    const std::unique_ptr<TFTranslationProfile> read = copy.GetProfile(*mList);
    const auto* xml = dynamic_cast<const TFXMLImportProfile*>(read.get());
    ASSERT_TRUE(xml);
    EXPECT_EQ(xml->GetXMLIndex(), XMLSourceKind::kHTTP);
    EXPECT_EQ(xml->GetXMLHttpString(), u"https://example.org/data.xml");
    EXPECT_EQ(xml->GetXSLCalcString(), u"\"a.xsl\"");
}

// The external id selects the device, and with it the slots that matter: 6 uses the barcode slots,
// 7 the signature ones and 4 the recording ones. The table step at the end uses its external id
// together with a reference key.
TEST_F(SpecificationParametersTest, DevicesAndTablesComeBackWithTheirOptions) {
    namespace Slot = StepSlot::InsertFromDevice;
    const DBFieldSpec photo = AddField(u"Photo");
    ScriptStep& barcode = AddStep(kInsertFromDevice, true);
    barcode.SetExternalID(6);
    barcode.SetFieldSpec(photo);
    // Zero does not come back as zero. It is written as 4194303, which is 0x3FFFFF or the lowest
    // 22 bits all set, and the copy holds that number.
    barcode.SetNumericData<int32_t>(*mList, 0, Slot::kBarcodeTypes);
    barcode.SetNumericData<int32_t>(*mList, 2, Slot::kResolution);
    NewDocument(kNewerVersion);
    TF_XML_Result* written = Write(mList->GetCount() - 1);
    const std::string text = Render(Child(written, u"ParameterValues"));
    EXPECT_NE(text.find("value=\"4194303\""), std::string::npos) << text;
    const ScriptStep& barcodeCopy = Read(written);
    EXPECT_EQ(barcodeCopy.GetExternalID(), 6);
    EXPECT_EQ(barcodeCopy.GetNumericData<int32_t>(*mList, Slot::kBarcodeTypes), 0x3FFFFF);
    EXPECT_EQ(barcodeCopy.GetNumericData<int32_t>(*mList, Slot::kResolution), 2);
    EXPECT_EQ(barcodeCopy.GetFieldSpec().GetFieldKey(), photo.GetFieldKey());

    ScriptStep& signature = AddStep(kInsertFromDevice, true);
    signature.SetExternalID(7);
    signature.SetNumericData<int32_t>(*mList, 1, Slot::kPresentation);
    SetFormula(signature, Slot::kSignatureTitle, u"\"Sign\"");
    SetFormula(signature, Slot::kSignaturePrompt, u"\"Here\"");
    NewDocument(kNewerVersion);
    const ScriptStep& signatureCopy = RoundTrip(mList->GetCount() - 1);
    EXPECT_EQ(signatureCopy.GetNumericData<int32_t>(*mList, Slot::kPresentation), 1);
    // Reused for the checks below. Neighbouring expectations differ ("Sign", "Here", 30), so a
    // call that left the old text in place would be noticed.
    unistring formula;
    signatureCopy.GetCalculationString(*mList, formula, Slot::kSignatureTitle);
    EXPECT_EQ(formula, u"\"Sign\"");
    signatureCopy.GetCalculationString(*mList, formula, Slot::kSignaturePrompt);
    EXPECT_EQ(formula, u"\"Here\"");

    ScriptStep& video = AddStep(kInsertFromDevice, true);
    video.SetExternalID(4);
    // Zero has to be written out as a word of its own: a step whose word is not understood reads
    // as 1, so a lost value would turn this one round.
    video.SetNumericData<int32_t>(*mList, 0, Slot::kStartImmediately);
    SetFormula(video, Slot::kMaxDuration, u"30");
    NewDocument(kNewerVersion);
    const ScriptStep& videoCopy = RoundTrip(mList->GetCount() - 1);
    EXPECT_EQ(videoCopy.GetNumericData<int32_t>(*mList, Slot::kStartImmediately), 0);
    videoCopy.GetCalculationString(*mList, formula, Slot::kMaxDuration);
    EXPECT_EQ(formula, u"30");

    ScriptStep& truncate = AddStep(kTruncateTable, true);
    truncate.SetExternalID(1);
    // The table is held by the reference key and not by the external id, so the two are checked
    // separately.
    truncate.SetReferenceKey(kFirstTable);
    NewDocument(kNewerVersion);
    const ScriptStep& truncated = RoundTrip(mList->GetCount() - 1);
    EXPECT_EQ(truncated.GetExternalID(), 1);
    EXPECT_EQ(truncated.GetReferenceKey(), kFirstTable);
}

}  // namespace
}  // namespace Zelto::Test
