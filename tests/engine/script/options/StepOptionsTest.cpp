/*
 * Checks that the options of script steps survive being stored and loaded, and what happens to
 * values that cannot be kept as they are. The tests put a step into an open script, save an option
 * object into it and load a second, fresh object, so that a value can only match if it went
 * through the step. Where the file itself matters, the database is reopened first. Bad values are
 * handled in different ways: some are corrected on load, some make the save report failure, and a
 * stream that ends early keeps what was read.
 */
#include "basekit/stream/StringSwapStream.h"
#include "datacore/calc/DBData.h"
#include "engine/impexp/spec/TFExportOptions.h"
#include "engine/impexp/spec/TFImportOptions.h"
#include "engine/impexp/spec/TFTranslationProfile.h"
#include "engine/script/options/FileFilterSpec.h"
#include "engine/script/options/PDFSettings.h"
#include "engine/script/options/TFMailOptions.h"
#include "support/engine/ScriptFixture.h"

namespace Zelto {
namespace {

/// An open script to put steps in.
class StepOptionsTest : public Test::ScriptFixture {
protected:
    ScriptStep& Add(StepId id) { return mList[mList.Add(id)]; }

    std::unique_ptr<TFScript> mScript = BeginScript(u"Options");
    // Refers into the script held by mScript, which must therefore be declared, and so
    // initialised, before it.
    ScriptStepList& mList = *mScript->GetStepList();
};

TEST_F(StepOptionsTest, PDFOptionsComeFromTheStepOnlyWhenItRestoresThem) {
    ScriptStep& step = Add(StepId::kSaveRecordsAsPDF);
    step.SetStepEnabled(false);
    step.SetFlag(StepFlag::kAutoOpen | StepFlag::kCreateEmail, true);
    step.SetCalculation(mList, KUnknown, Text(u"\"pass\" & 1"), DBDataType::kText, PDFSettings::kOpenPasswordSlot);
    step.SetNumericData(mList, PDFSettings::kNoPrinting, PDFSettings::kPrintingSlot);
    step.SetNumericData(mList, PDFSettings::kFillForms, PDFSettings::kEditingSlot);
    // Stands in for the engine's evaluation. It fails for a slot without a formula, such as the
    // first page here, and for the last page in any case, so the load has to cope with failing
    // slots.
    const PDFSettings::Solver solve = [&](int16_t slot, DBData& result) -> Error {
        const DBCalcFormulaPtr formula = step.GetCalculation(mList, slot);
        return formula && slot != PDFSettings::kLastPageSlot ? formula->Solve(result) : Error::kCalculationMissing;
    };

    PDFSettings settings;
    ASSERT_TRUE(settings.LoadFromStep(step, &mList, solve));
    EXPECT_TRUE(settings.autoOpen && !settings.createEmail);
    // Without kRestore the printing and editing choices stored above have no effect, and the full
    // permission set remains.
    EXPECT_EQ(settings.GetPermissionFlagSet(), 0xFFu);

    step.SetFlag(StepFlag::kRestore, true);
    ASSERT_TRUE(settings.LoadFromStep(step, &mList, solve));
    EXPECT_EQ(settings.openPassword, u"pass1");
    // The two stored choices now clear 0x4F from 0xFF, which leaves 0xB0.
    EXPECT_EQ(settings.GetPermissionFlagSet(), 0xB0u);
    EXPECT_EQ(settings.magnification, 7);
    // Neither page could be solved, so the load still succeeds and gives first page 1 and last
    // page 0.
    EXPECT_EQ(settings.firstPage, 1);
    EXPECT_EQ(settings.lastPage, 0);
    // A step of another kind is refused by the return value.
    EXPECT_FALSE(settings.LoadFromStep(Add(StepId::kPrint), &mList, solve));
}

TEST(PDFSettingsTest, AStreamThatEndsEarlyLeavesTheRestAsItWas) {
    StringSwapStream stream;
    stream << true << false << unistring(u"Title");
    PDFSettings settings;
    // Failure does not roll back: the title read before the end stays, and members that were not
    // reached keep their defaults.
    EXPECT_FALSE(settings.Read(stream));
    EXPECT_EQ(settings.title, u"Title");
    EXPECT_TRUE(settings.autoOpen && settings.enableCopying);
}

TEST_F(StepOptionsTest, MailOptionsOfAStepAreCorrectedWhenLoaded) {
    TFMailOptions options;
    options.collectCC = options.mailPerRecord = options.viaSMTP = true;
    // 7 and 3 name no valid choice. Saving accepts them, and it is the load that replaces them
    // below.
    options.authentication = TFMailOptions::Authentication{7};
    options.oauthProvider = TFMailOptions::OAuthProvider{3};
    options.encryption = TFMailOptions::Encryption::kStartTLS;
    options.attachments = {UniversalPath::FromUserEntryFormat(u"file:a.pdf")};
    options.calculations[TFMailOptions::kMicrosoftClientSecret].text.Set(u"$secret");
    ScriptStep& step = Add(StepId::kSendMail);
    ASSERT_TRUE(options.SaveSettings(step, mList));

    TFMailOptions loaded;
    loaded.LoadSettings(step, mList);
    // collectCC and mailPerRecord were both set, and mailPerRecord wins.
    EXPECT_TRUE(loaded.mailPerRecord && loaded.viaSMTP && !loaded.collectCC);
    EXPECT_EQ(loaded.authentication, TFMailOptions::Authentication::kNone);
    EXPECT_EQ(loaded.oauthProvider, TFMailOptions::OAuthProvider::kGoogle);
    EXPECT_EQ(loaded.encryption, TFMailOptions::Encryption::kStartTLS);
    EXPECT_EQ(loaded.attachments, options.attachments);
    EXPECT_EQ(loaded.calculations[TFMailOptions::kMicrosoftClientSecret].text.GetString(), u"$secret");
    EXPECT_TRUE(loaded.calculations[TFMailOptions::kMicrosoftClientSecret].formula);
    // A slot that was left without text comes back without a formula, so callers must test the
    // pointer before using it.
    EXPECT_FALSE(loaded.calculations[TFMailOptions::kTo].formula);
}

TEST_F(StepOptionsTest, AFilesMailSettingsKeepWhatCanBeStoredAndReportTheRest) {
    TFMailOptions options;
    options.authentication = TFMailOptions::Authentication{7};
    options.calculations[TFMailOptions::kTo].text.Set(u"1 +");
    options.calculations[TFMailOptions::kSubject].text.Set(u"\"Hello\"");
    // The text 1 + does not compile, which makes the result false, yet the other settings are
    // still stored.
    EXPECT_FALSE(options.SaveSettings(mDatabase.File(), KStatus));

    TFMailOptions loaded;
    loaded.LoadSettings(mDatabase.Reopen(), KStatus);
    // Unlike the load from a step, the load from a file leaves the odd value 7 unchanged.
    EXPECT_EQ(loaded.authentication, options.authentication);
    EXPECT_EQ(loaded.calculations[TFMailOptions::kSubject].text.GetString(), u"\"Hello\"");
    // This succeeds because the text that did not compile was never stored and so was not loaded
    // either.
    EXPECT_TRUE(loaded.SaveSettings(mDatabase.File(), KStatus));
}

TEST_F(StepOptionsTest, ImportAndExportOptionsSurviveReopening) {
    const DBFieldSpec city = AddField(u"City");
    const DBFieldSpec zip = AddField(u"Zip");
    using MappingOption = TFImportOptions::MappingOption;
    // Zip comes before City, against the order in which the fields were added, so the comparison
    // after reopening also covers the order of the map.
    const TFImportOptions::FieldMap map{{zip.GetFieldKey(), MappingOption::kImport, true, 0},
                                        {city.GetFieldKey(), MappingOption::kDoNotImport, true, 0}};
    const std::vector<TFExportOptions::Entry> entries{{city, {}}, {zip, city}};
    {
        auto profile = TFTranslationProfile::Create(TFTranslationData::FTTabSep);
        profile->SetFieldNameRow(3);
        profile->SetFieldDelimiter(2, u";");
        TFImportOptions options(mDatabase.File());
        options.SetTableKey(city.GetTableKey());
        options.SetAction(TImportAction::kUpdateOnMatch);
        options.SetFlag(TImportFlags::kSplitRepetitions, true);
        options.GetFieldMap() = map;
        ScriptStep& import = Add(StepId::kImportRecords);
        import.SetProfile(mList, *profile);
        import.SetImportSpec(mList, options);

        TFExportOptions exported;
        exported.entries = entries;
        exported.groupBy = {{city, true}};
        exported.options.characterSet = 2;
        ScriptStep& exporting = Add(StepId::kExportRecords);
        // A step that was given no profile reports FTNone, which needs no check for a missing
        // profile first.
        EXPECT_EQ(exporting.GetProfileType(mList), TFTranslationData::FTNone);
        exporting.SetProfile(mList, *TFTranslationProfile::Create(TFTranslationData::FTExcel2003Export_Obsolete));
        exporting.SetExportSpec(mList, exported);
        // The reopened file is read further down, so the steps have to be committed before that.
        ASSERT_EQ(mScript->Commit(), Error::kNone);
    }

    TFScript script(mDatabase.Reopen().GetScriptCatalog(), mScript->GetKey());
    const ScriptStepList& list = *script.GetStepList();
    ASSERT_EQ(list.GetCount(), 2);
    const auto profile = list[0].GetProfile(list);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->GetFileType(), TFTranslationData::FTTabSep);
    EXPECT_EQ(profile->GetFieldNameRow(), 3);
    int choice = 0;
    unistring delimiter;
    ASSERT_TRUE(profile->GetFieldDelimiter(choice, delimiter));
    EXPECT_EQ(choice, 2);
    EXPECT_EQ(delimiter, u";");
    TFImportOptions options(mDatabase.File());
    list[0].GetImportSpec(list, options);
    EXPECT_EQ(options.GetTable(), city.GetTableKey());
    EXPECT_EQ(options.GetAction(), TImportAction::kUpdateOnMatch);
    EXPECT_TRUE(options.HasFlag(TImportFlags::kSplitRepetitions));
    EXPECT_EQ(options.GetFieldMap(), map);

    // The obsolete Excel 2003 type stored above is read back as the 2007 one.
    EXPECT_EQ(list[1].GetProfileType(list), TFTranslationData::FTExcel2007Export);
    TFExportOptions exported;
    list[1].GetExportSpec(list, exported);
    EXPECT_EQ(exported.entries, entries);
    ASSERT_EQ(exported.groupBy.size(), 1u);
    EXPECT_EQ(exported.groupBy[0], (TFExportOptions::GroupByEntry{city, true}));
    EXPECT_EQ(exported.options.characterSet, 2);
    EXPECT_FALSE(exported.options.formatUsingLayout);
}

TEST(FileFilterSpecTest, TakesWhatFollowsTheLastStopOfEachItem) {
    const struct {
        const char16_t* typed;
        std::vector<unistring> extensions;
        bool valid = true;
    } cases[] = {
        {u"", {}},
        {u"*.jpg;*.png", {u"jpg", u"png"}},
        {u"a.b.c d, *", {u"c", u"d", u"*"}},
        {u"a;\u0301b", {u"a;\u0301b"}},
        {u" ,; name.", {}, false},
    };
    // Semicolons, commas and blanks separate items. From a.b.c comes c, while d has no stop and is
    // taken whole. A semicolon that carries a combining accent separates nothing. Empty input is
    // valid, but name. has nothing after its stop and is refused.
    for (const auto& c : cases) {
        std::vector<unistring> extensions;
        EXPECT_EQ(FileFilterSpec::ParseUserEnteredList(c.typed, extensions), c.valid);
        EXPECT_EQ(extensions, c.extensions);
    }
}

TEST_F(StepOptionsTest, FileFiltersAreStoredWholeOrNotAtAll) {
    FileFilterSpec spec;
    spec.SetDialogTitleCalcText(u"\"Pick \" & 1");
    spec.SetStorageSetting(FileFilterSpec::Storage::kReference);
    spec.ValidateAndResolveStorageSettings();
    spec.AppendFilter(Text(u"Upper ( \"pictures\" )"), u"*.jpg *.png");
    // A solved name is plain text, whereas AppendFilter takes a formula. The quotes in this name
    // have to come back unchanged after being stored and solved.
    spec.AppendSolvedFilter(u"All \"files\"", u"*");
    EXPECT_FALSE(spec.Save(Add(StepId::kInsertPicture), mList));
    ScriptStep& step = Add(StepId::kInsertFile);
    ASSERT_TRUE(step.SetFileFilterSpec(mList, spec));
    EXPECT_TRUE(step.Has(StepFlag::kStoreReference));

    spec.SetFilterName(1, Text(u"( broken"));
    // One formula that does not compile fails the whole save. The step keeps both earlier filters,
    // which the object loaded next shows.
    EXPECT_FALSE(spec.Save(step, mList));

    FileFilterSpec loaded(step, mList);
    // Evaluates the stored formulas, and has to run before the solved title and names are read.
    loaded.UpdateSolvedResults(step, mList, nullptr);
    EXPECT_EQ(loaded.GetDialogTitle_Solved(), u"Pick 1");
    EXPECT_EQ(loaded.GetCompressSetting(), FileFilterSpec::Compress::kNever);
    EXPECT_EQ(loaded.GetFilterName_Solved(0), u"PICTURES");
    EXPECT_EQ(loaded.GetFilterName_Solved(1), u"All \"files\"");
    EXPECT_EQ(loaded.GetFilterExtension(0, 1), u"png");
    // There are only filters 0 and 1. An index past the end gives an empty string.
    EXPECT_EQ(loaded.GetFilterExtension(2, 0), u"");

    loaded.DeleteFilter(0);
    // The second filter has moved down to 0, so the same index removes it too.
    loaded.DeleteFilter(0);
    ASSERT_TRUE(loaded.Save(step, mList));
    EXPECT_FALSE(FileFilterSpec(step, mList).HasFilterList());
}

}  // namespace
}  // namespace Zelto
