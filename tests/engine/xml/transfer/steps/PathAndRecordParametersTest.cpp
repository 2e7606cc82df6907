/*
 * Builds script steps that carry paths, formulas, list choices, print settings, file filters or
 * mail options, writes them to XML and checks what reading gives back. A test adds a step to the
 * fixture's list, opens a new document in the older or newer form, writes the step, reads it into
 * a copy and compares slots and flags. The list outlives the single document, so tests that loop
 * keep adding steps and address the newest as the count minus one. Some tests also inspect or edit
 * the written elements before reading them.
 */
#include <vector>

#include "StepXMLFixture.h"
#include "basekit/io/UniversalPath.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/options/FileFilterSpec.h"
#include "engine/script/options/PageFormatScripting.h"
#include "engine/script/options/PrintSettingsScripting.h"
#include "engine/script/options/TFMailOptions.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/SolutionBuilder.h"

namespace Zelto::Test {
namespace {

using enum StepId;

// Step accessors take the owning list as their first argument. The helpers pass mList for the
// original and for the copy alike, so both are read in the same way and can be compared directly.
class PathAndRecordParametersTest : public StepXMLFixture {
protected:
    // Gives the formula text of one slot as UTF-8. The tests rely on a slot without a formula
    // giving an empty string, which is how they check that a value is absent.
    std::string Calculation(const ScriptStep& step, int16_t slot) const {
        unistring text;
        step.GetCalculationString(*mList, text, slot);
        return text.ToUTF8();
    }
    // Opens a fresh document of the given form before the round trip, so that nothing written for
    // an earlier step or in the other form is left to be read. The index names a step already in
    // mList and is fixed by the caller before the copy is made.
    ScriptStep& CopyThrough(const char16_t* version, int index) {
        NewDocument(version);
        return RoundTrip(index);
    }
    // The texts are in user entry form, such as file:clips/a.mov, the same form that PathTexts
    // gives back, so expected and actual values can be compared as plain text.
    static std::vector<UniversalPath> Paths(std::initializer_list<const char16_t*> texts) {
        std::vector<UniversalPath> paths;
        for (const char16_t* text : texts) paths.push_back(UniversalPath::FromUserEntryFormat(text));
        return paths;
    }
    // Reads the path list from slot 0, the slot number the tests pass when they store one. A test
    // that stored its paths under another number would have to change this helper too.
    std::vector<unistring> PathTexts(const ScriptStep& step) const {
        std::vector<UniversalPath> paths;
        step.GetUniversalPathList(*mList, paths, 0, false);
        std::vector<unistring> texts;
        for (const UniversalPath& path : paths) texts.push_back(path.GetUserEntryFormat());
        return texts;
    }
};

TEST_F(PathAndRecordParametersTest, FilePathsComeBackInBothForms) {
    for (const char16_t* version : {kOlderVersion, kNewerVersion}) {
        // The step is added anew for each form, so the second pass writes a step that the first
        // pass has not touched. It is the last one in the list at that moment, which is why the
        // index is the count minus one.
        ScriptStep& insert = AddStep(kInsertAudioVideo, true);
        insert.SetUniversalPathList(*mList, Paths({u"file:clips/a.mov", u"file:clips/b.mov"}), 0);
        insert.SetFlag(StepFlag::kPath | StepFlag::kStoreReference | StepFlag::kAutoOpen, true);
        // A copy by value, taken before the round trip, keeps the expected paths and flags
        // independent of whatever happens to the list while the copy is read.
        const ScriptStep original = insert;
        const ScriptStep& copy = CopyThrough(version, mList->GetCount() - 1);
        EXPECT_EQ(PathTexts(copy), PathTexts(original)) << unistring(version).ToUTF8();
        EXPECT_EQ(copy.GetFlags(), original.GetFlags());
    }
    // Without paths the step writes none.
    ScriptStep& none = AddStep(kInsertAudioVideo, true);
    // The path flag is cleared explicitly, so the expectation does not depend on the flags a new
    // step starts with.
    none.SetFlag(StepFlag::kPath, false);
    NewDocument(kNewerVersion);
    const TF_XML_Result* parameters = Child(Write(mList->GetCount() - 1), u"ParameterValues");
    EXPECT_EQ(mXML->GetNextPeerByAttributeValue(u"type", u"UniversalPathList", parameters), nullptr);
}

TEST_F(PathAndRecordParametersTest, PersistentDataComesBackInBothForms) {
    namespace Slot = StepSlot::SetPersistentData;
    for (const char16_t* version : {kOlderVersion, kNewerVersion}) {
        // Storing and deleting are both tried in each form, four steps in all. A deleting step is
        // given a name and an instance but no value.
        for (const bool remove : {false, true}) {
            ScriptStep& store = AddStep(kSetPersistentData, true);
            store.SetTextData(*mList, u"Prefs", 0);
            SetFormula(store, Slot::kInstanceID, u"\"one\"");
            if (remove) {
                store.SetFlag(StepFlag::SetPersistentData::kDelete, true);
            } else {
                SetFormula(store, Slot::kValue, u"\"dark\"");
            }
            const ScriptStep& copy = CopyThrough(version, mList->GetCount() - 1);
            EXPECT_EQ(copy.GetTextData(*mList, 0), u"Prefs");
            EXPECT_EQ(Calculation(copy, Slot::kInstanceID), "\"one\"");
            EXPECT_EQ(copy.Has(StepFlag::SetPersistentData::kDelete), remove);
            // The value must match the mode: a storing step gives back "dark" with its quotes, a
            // deleting step gives back an empty text and not some default formula.
            EXPECT_EQ(Calculation(copy, Slot::kValue), remove ? "" : "\"dark\"") << unistring(version).ToUTF8();
        }
    }
}

// Covers the two ways a PDF step names its file. Save type 0 goes with a path list, as in the
// append step, and save type 1 goes with a target, here the variable $pdf of the close step.
TEST_F(PathAndRecordParametersTest, PDFFileStepsKeepTheirFileOrTarget) {
    namespace Slot = StepSlot::PDFFile;
    ScriptStep& append = AddStep(kAppendPDFFile, true);
    append.SetListValue(*mList, Slot::kSaveType, 0);
    append.SetUniversalPathList(*mList, Paths({u"file:out/report.pdf"}), 0);
    append.SetFlag(StepFlag::kPath | StepFlag::kCreateDirectories | StepFlag::PDFFile::kPassword, true);
    SetFormula(append, Slot::kPassword, u"\"secret\"");
    const ScriptStep& appended = CopyThrough(kNewerVersion, mList->GetCount() - 1);
    EXPECT_EQ(PathTexts(appended), std::vector<unistring>{u"file:out/report.pdf"});
    EXPECT_TRUE(appended.Has(StepFlag::kCreateDirectories | StepFlag::PDFFile::kPassword));
    EXPECT_EQ(Calculation(appended, Slot::kPassword), "\"secret\"");

    ScriptStep& close = AddStep(kClosePDFFile, true);
    close.SetListValue(*mList, Slot::kSaveType, 1);
    // The target takes two settings: the field spec says that it is a variable, and the variable
    // slot holds its name. The name alone would not mark the target as a variable.
    close.SetFieldSpec(DBFieldSpec::Variable());
    close.SetTextData(*mList, u"$pdf", ScriptStep::kTargetVariableSlot);
    SetFormula(close, Slot::kFileName, u"\"Report.pdf\"");
    NewDocument(kNewerVersion);
    // This first writing only serves to look at the text. CopyThrough below opens another document
    // and writes the step again, so the checks here leave the round trip untouched.
    const std::string written = Render(Child(Write(mList->GetCount() - 1), u"ParameterValues"));
    EXPECT_NE(written.find("type=\"SaveTo\""), std::string::npos);
    // With save type 1 the target stands in for the path, so a path list in the text would mean
    // that both branches were written.
    EXPECT_EQ(written.find("UniversalPathList"), std::string::npos);
    const ScriptStep& closed = CopyThrough(kNewerVersion, mList->GetCount() - 1);
    // The fallback of -1 differs from the stored 1, so a list value that got lost on the way fails
    // the check instead of passing by default.
    EXPECT_EQ(closed.GetListValueOr(*mList, Slot::kSaveType, -1), 1);
    EXPECT_EQ(closed.GetTextData(*mList, ScriptStep::kTargetVariableSlot), u"$pdf");
    EXPECT_EQ(Calculation(closed, Slot::kFileName), "\"Report.pdf\"");
}

TEST_F(PathAndRecordParametersTest, ARecordListKeepsItsLayoutAndRecords) {
    const HBAbstractKey layout = AddLayout(mDatabase.File(), u"Picked", AddTable(mDatabase.File(), u"People"));
    ScriptStep& list = AddStep(kGoToRecordList, true);
    list.SetExternalID(5);
    list.SetLayoutKey(layout);
    list.SetListValue(*mList, ScriptStep::kAnimationSlot, 2);
    // The doubled backslash leaves a backslash and the letter r in the formula text, not a
    // carriage return. The text has to come back with that escape unchanged.
    SetFormula(list, StepSlot::Layout::kRecordList, u"\"1\\r2\"");
    // Index 0 is enough here, because the test adds a single step and makes a single round trip.
    const ScriptStep& copy = CopyThrough(kNewerVersion, 0);
    EXPECT_EQ(copy.GetReferenceKey(), layout);
    EXPECT_EQ(copy.GetListValueOr(*mList, ScriptStep::kAnimationSlot, -1), 2);
    EXPECT_EQ(Calculation(copy, StepSlot::Layout::kRecordList), "\"1\\r2\"");
}

TEST_F(PathAndRecordParametersTest, PrintOptionsComeBackInBothForms) {
    for (const char16_t* version : {kOlderVersion, kNewerVersion}) {
        ScriptStep& print = AddStep(kPrint, true);
        print.SetFlag(StepFlag::kRestore | StepFlag::kSpecification, true);
        PageFormatScripting format;
        format.SetPageOrientation(PageFormatCommon::kLandscape);
        format.SetScaling(0.75);
        // The size is in points at 72 to the inch and is written in hundredths of an inch: 612 /
        // 72 * 100 = 850 and 792 / 72 * 100 = 1100, the numbers looked for in the text below.
        format.SetUnadjustedPaperRect(CoordRect(0, 0, 612, 792));
        print.SetPageFormatSpec(*mList, format);
        PrintSettingsScripting settings;
        settings.SetNumberOfCopies(2);
        settings.SetCollate(false);
        settings.SetPrintAllPages(false);
        // First page 2, last page 5 and offset 3 all differ, so two of these settings swapped in
        // writing or reading would show up in the checks.
        settings.SetFirstPage(2);
        settings.SetLastPage(5);
        settings.SetPageNumberingOffset(3);
        settings.SetPrintToFile(true);
        print.SetPrintSpec(*mList, settings);
        print.SetDocPrintType(3);

        NewDocument(version);
        const std::string written = Render(Child(Write(mList->GetCount() - 1), u"ParameterValues"));
        EXPECT_NE(written.find("<size width=\"850\" height=\"1100\">"), std::string::npos) << written;
        // The scaling factor is written as a percentage, 0.75 as 75, and must be divided again on
        // reading to give 0.75.
        EXPECT_NE(written.find("<scale value=\"75\">"), std::string::npos) << written;
        const ScriptStep& copy = CopyThrough(version, mList->GetCount() - 1);
        PageFormatScripting readFormat;
        copy.GetPageFormatSpec(*mList, readFormat);
        EXPECT_EQ(readFormat.GetPageOrientation(), PageFormatCommon::kLandscape) << unistring(version).ToUTF8();
        EXPECT_DOUBLE_EQ(readFormat.GetScaling().AsDouble(), 0.75);
        EXPECT_DOUBLE_EQ(readFormat.GetUnadjustedPaperRect().width.AsDouble(), 612);
        EXPECT_DOUBLE_EQ(readFormat.GetUnadjustedPaperRect().height.AsDouble(), 792);
        PrintSettingsScripting readSettings;
        copy.GetPrintSpec(*mList, readSettings);
        EXPECT_EQ(readSettings.GetNumberOfCopies(), 2);
        EXPECT_FALSE(readSettings.GetCollate());
        EXPECT_FALSE(readSettings.GetPrintAllPages());
        EXPECT_EQ(readSettings.GetFirstPage(), 2);
        EXPECT_EQ(readSettings.GetLastPage(), 5);
        EXPECT_EQ(readSettings.GetPageNumberingOffset(), 3);
        EXPECT_TRUE(readSettings.GetPrintToFile());
        EXPECT_EQ(copy.GetDocPrintType(), 3);
    }
    // Without stored options neither is written.
    ScriptStep& plain = AddStep(kPageSetup, true);
    // The specification flag decides whether a page setup is written at all. With it off, the name
    // PageSetup must not appear anywhere in the parameters.
    plain.SetFlag(StepFlag::kSpecification, false);
    NewDocument(kOlderVersion);
    EXPECT_EQ(Render(Child(Write(mList->GetCount() - 1), u"ParameterValues")).find("PageSetup"), std::string::npos);
}

TEST_F(PathAndRecordParametersTest, InsertFileOptionsComeBackInTheOlderForm) {
    ScriptStep& step = AddStep(kInsertFile, true);
    step.SetFlag(StepFlag::InsertFile::kDialogOptions, true);
    FileFilterSpec spec;
    spec.AppendFilter(Text(u"\"Images\""), u"png jpg");
    spec.SetCompressSetting(FileFilterSpec::Compress::kAlways);
    step.SetFileFilterSpec(*mList, spec);
    NewDocument(kOlderVersion);
    TF_XML_Result* written = Write(mList->GetCount() - 1);
    // The spec was given no dialog title, and the older form marks that with the name "default" on
    // the Title element instead of leaving the element out.
    EXPECT_EQ(Attribute(Child(Child(Child(written, u"ParameterValues"), u"Options"), u"Title"), u"name"), "default");
    const ScriptStep& copy = Read(written);
    FileFilterSpec read;
    ASSERT_TRUE(copy.GetFileFilterSpec(*mList, read));
    // The assertion stops the test when the list has another size, since the next line reads entry
    // 0.
    ASSERT_EQ(read.GetFilterListSize(), 1u);
    EXPECT_EQ(read.GetFilterName(0), u"\"Images\"");
    EXPECT_EQ(read.GetCompressSetting(), FileFilterSpec::Compress::kAlways);
    EXPECT_TRUE(copy.Has(StepFlag::InsertFile::kDialogOptions));
}

TEST_F(PathAndRecordParametersTest, SendMailComesBackInBothForms) {
    using Mail = TFMailOptions;
    for (const char16_t* version : {kOlderVersion, kNewerVersion}) {
        // Provider 0 stands for sending through an SMTP server, 1 and 2 for the two OAuth
        // accounts. With two forms that makes six mails, each with only the slots that belong to
        // its way of sending.
        for (const uint16_t provider : {uint16_t{0}, uint16_t{1}, uint16_t{2}}) {
            ScriptStep& mail = AddStep(kSendMail, true);
            SetFormula(mail, Mail::kTo, u"\"ann@example.org\"");
            SetFormula(mail, Mail::kSubject, u"\"Hello\"");
            SetFormula(mail, Mail::kMessage, u"\"Body\"");
            mail.SetNumericData<bool>(*mList, true, Mail::kCollectToSlot);
            const bool viaSMTP = provider == 0;
            // The two switches are stored as opposites, so exactly one way of sending is on for
            // each mail.
            mail.SetNumericData<bool>(*mList, viaSMTP, Mail::kViaSMTPSlot);
            mail.SetNumericData<bool>(*mList, !viaSMTP, Mail::kViaOAuthSlot);
            if (viaSMTP) {
                SetFormula(mail, Mail::kSMTPServer, u"\"smtp.example.org\"");
                SetFormula(mail, Mail::kSMTPUserName, u"\"ann\"");
                mail.SetNumericData<uint16_t>(*mList, 2, Mail::kAuthenticationSlot);
                mail.SetNumericData<int8_t>(*mList, 2, Mail::kEncryptionSlot);
            } else {
                mail.SetNumericData<uint16_t>(*mList, provider, Mail::kOAuthProviderSlot);
                SetFormula(mail, Mail::kOAuthSenderName, u"\"Ann\"");
                // The account's extra identifier has a slot per provider: provider 1 uses the
                // Google user, provider 2 the Microsoft tenant. The check at the end of the loop
                // chooses the slot by the same condition, and the two must stay in step.
                SetFormula(mail, provider == 1 ? Mail::kGoogleUserID : Mail::kMicrosoftTenantID, u"\"id\"");
            }
            const ScriptStep& copy = CopyThrough(version, mList->GetCount() - 1);
            const std::string where = unistring(version).ToUTF8() + " " + std::to_string(provider);
            EXPECT_EQ(Calculation(copy, Mail::kTo), "\"ann@example.org\"") << where;
            EXPECT_EQ(Calculation(copy, Mail::kMessage), "\"Body\"");
            EXPECT_TRUE(copy.GetNumericData<bool>(*mList, Mail::kCollectToSlot));
            EXPECT_EQ(copy.GetNumericData<bool>(*mList, Mail::kViaSMTPSlot), viaSMTP);
            if (viaSMTP) {
                EXPECT_EQ(Calculation(copy, Mail::kSMTPServer), "\"smtp.example.org\"");
                EXPECT_EQ(Calculation(copy, Mail::kSMTPUserName), "\"ann\"");
                EXPECT_EQ(copy.GetNumericData<uint16_t>(*mList, Mail::kAuthenticationSlot), 2);
                EXPECT_EQ(copy.GetNumericData<int8_t>(*mList, Mail::kEncryptionSlot), 2);
            } else {
                EXPECT_EQ(copy.GetNumericData<uint16_t>(*mList, Mail::kOAuthProviderSlot), provider);
                EXPECT_EQ(Calculation(copy, Mail::kOAuthSenderName), "\"Ann\"");
                EXPECT_EQ(Calculation(copy, provider == 1 ? Mail::kGoogleUserID : Mail::kMicrosoftTenantID), "\"id\"")
                    << where;
            }
        }
    }
}

// A mail sent through a server or an account shows no dialog, and its "Boolean" says so whatever the step's dialog
// switch: the switch comes back from the step's flags, and a document without the "Boolean" switches the dialog off.
TEST_F(PathAndRecordParametersTest, AServerMailKeepsItsDialogSwitch) {
    using Mail = TFMailOptions;
    for (const char16_t* version : {kOlderVersion, kNewerVersion}) {
        for (const bool viaSMTP : {true, false}) {
            // The flag is tried both set and cleared for each way of sending. A reader that took
            // the switch from the "Boolean" would give the same answer for both and fail one of
            // them.
            for (const bool noDialog : {true, false}) {
                ScriptStep& mail = AddStep(kSendMail, true);
                mail.SetNumericData<bool>(*mList, viaSMTP, Mail::kViaSMTPSlot);
                mail.SetNumericData<bool>(*mList, !viaSMTP, Mail::kViaOAuthSlot);
                mail.SetFlag(StepFlag::kNoInteract, noDialog);
                const std::string where = unistring(version).ToUTF8() + (viaSMTP ? " server" : " account") +
                                          (noDialog ? " without dialog" : " with dialog");
                EXPECT_EQ(CopyThrough(version, mList->GetCount() - 1).Has(StepFlag::kNoInteract), noDialog) << where;
            }
        }
        ScriptStep& mail = AddStep(kSendMail, true);
        mail.SetNumericData<bool>(*mList, true, Mail::kViaSMTPSlot);
        // The flag starts cleared, so finding it set after the "Boolean" is removed can only come
        // from reading the document without it.
        mail.SetFlag(StepFlag::kNoInteract, false);
        NewDocument(version);
        TF_XML_Result* written = Write(mList->GetCount() - 1);
        TF_XML_Result* parameters = Child(written, u"ParameterValues");
        ASSERT_TRUE(parameters);
        TF_XML_Result* holder = Child(parameters, u"Parameter");
        // The "Boolean" may sit inside a Parameter element or directly under ParameterValues. The
        // holder has to be its direct parent, because the deletion below is asked of that element.
        if (!holder) holder = parameters;
        TF_XML_Result* dialog = Child(holder, u"Boolean");
        ASSERT_TRUE(dialog);
        mXML->DeleteChild(holder, dialog);
        // The edited elements are read directly. Going through CopyThrough would write the step
        // again and bring the "Boolean" back.
        EXPECT_TRUE(Read(written).Has(StepFlag::kNoInteract)) << unistring(version).ToUTF8();
    }
}

}  // namespace
}  // namespace Zelto::Test
