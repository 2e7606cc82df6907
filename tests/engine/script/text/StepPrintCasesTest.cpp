/*
 * Prints script steps and compares the text with pieces looked up by number in the general string
 * table. A case adds a step to mList, stores its slots, flags and choices, and only then calls
 * Print, which reads the step as it stands. Sweeps over step ids and string numbers come first,
 * then cases for single steps, and at the end a whole script is committed and listed. AddStep
 * gives a step its defaults unless told otherwise, so a case that depends on slots nobody has
 * written asks for a step without them.
 */
#include <algorithm>

#include "basekit/io/UniversalPath.h"
#include "basekit/text/Text.h"
#include "engine/impexp/spec/TFImportOptions.h"
#include "engine/script/RunMode.h"
#include "engine/script/ScriptDDLGenerator.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/options/PageFormatScripting.h"
#include "engine/script/options/TFMailOptions.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "support/engine/ScriptFixture.h"

namespace Zelto {
namespace {

// Expected pieces are fetched by number, so they follow the string table and not a fixed wording.
// The result is a reference, which the case for kSaveAsXML keeps while it searches.
const unistring& Text129(uint32_t id) { return DBResource::GetResourceString(StringTable::kGeneral, id); }

bool Contains(const unistring& text, const unistring& part) { return text.find(part) != unistring::npos; }

/// Steps of one script, printed one at a time.
class StepPrintCasesTest : public Test::StepFixture {
protected:
    /// Steps come with their defaults here.
    ScriptStep& AddStep(StepId id, bool withDefaults = true) { return StepFixture::AddStep(id, withDefaults); }
    // Prints into a new Text each time, so nothing of an earlier print can slip into the result.
    unistring Print(const ScriptStep& step) {
        Text text;
        step.GetPrintText(*mList, text);
        return text.GetString();
    }
    /// The brackets of a printed text: what stands after the name.
    unistring Options(const ScriptStep& step) {
        // A text that does not begin with the name, as when something stands before it, comes back
        // whole. A comparison with the brackets then fails and shows the full text.
        const unistring text = Print(step);
        const unistring name = step.GetName();
        return text.starts_with(name) ? text.substr(name.size()) : text;
    }
};

TEST_F(StepPrintCasesTest, EveryStepPrintsItsNameAndNoPieceWithoutText) {
    // What an empty piece leaves behind when it is joined.
    const unistring traces[] = {u"; ;", u"[ ; ", u"; ]", u";;"};
    // Ids run from 1 to kStepIdCount - 1, and each is printed twice: with its defaults alone, and
    // with its applicable flags all switched on at once. The second pass reaches optional pieces
    // whose slots may hold nothing, which is where a stray separator would turn up.
    for (int number = 1; number < kStepIdCount; ++number) {
        const auto id = static_cast<StepId>(number);
        for (const bool everyOption : {false, true}) {
            ScriptStep& step = AddStep(id);
            if (everyOption) step.SetFlag(ScriptStep::GetApplicableOptions(id, false), true);
            const unistring text = Print(step);
            // A comment step is printed too, so that its path runs, but it shows its own text
            // after a # and not its name. The name check cannot apply to it.
            if (id == StepId::kComment) continue;
            EXPECT_TRUE(Contains(text, step.GetName())) << number << ": " << text.ToUTF8();
            for (const unistring& trace : traces) {
                EXPECT_FALSE(Contains(text, trace))
                    << number << (everyOption ? " with options" : "") << ": " << text.ToUTF8();
            }
        }
    }
}

TEST_F(StepPrintCasesTest, EveryChoiceThatAPrintedTextCanNameHasAText) {
    // A text stands at the base plus the stored value, so a run has to follow the numbering of its
    // choices. The dictionaries take 390 + 1 = 391 up to 403. A value left out is not looked up:
    // the query actions have no 3, so 1825 is not claimed. Neighbouring runs can touch: the import
    // character sets end at 804 + 9 = 813 and the export ones start at 814.
    const struct {
        uint32_t base;
        std::vector<int> values;
    } runs[] = {
        {390, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},  // dictionaries
        {420, {1, 2, 3, 4}},                                 // copies
        {699, {0, 1, 2, 3, 4, 5}},                           // records to print
        {824, {0, 1, 2}},                                    // import actions
        {804, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},               // import character sets
        {814, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},               // export character sets
        {495, {0, 1, 2, 3}},                                 // orientations
        {587, {0, 1, 2}},                                    // playback
        {595, {0, 1, 2}},                                    // sequence
        {599, {0, 1, 2, 3, 4, 5}},                           // zoom
        {231, {1, 2, 3}},                                    // SMTP authentication
        {1941, {1, 2}},                                      // OAuth providers
        {1766, {1, 2}},                                      // fine-tuning data
        {1787, {1, 2, 3}},                                   // retrieval actions
        {1779, {1, 2, 3, 4, 5}},                             // retrieval data
        {1798, {0, 1, 2, 3}},                                // training actions
        {1822, {1, 2, 4, 5, 6}},                             // query actions
        {1902, {1, 2, 3}},                                   // template types
        {1692, {0, 1, 2}},                                   // callback states
        {769, {1, 2, 3}},                                    // loop flushing
        {938, {1, 2}},                                       // records of a reference file
        {735, {0, 1, 2}},                                    // PDF printing
        {738, {0, 1, 2, 3, 4}},                              // PDF editing
        {743, {0, 1, 2}},                                    // PDF initial view
        {746, {0, 1, 2, 3, 4}},                              // PDF page layout
        {751, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},   // PDF magnification
    };
    for (const auto& run : runs) {
        // Base and value are reported apart, so an empty text can be traced to its choice at once.
        for (const int value : run.values)
            EXPECT_FALSE(Text129(run.base + value).empty()) << run.base << " + " << value;
    }
}

TEST_F(StepPrintCasesTest, NoPrintedTextShowsAPasswordOrAKey) {
    using Mail = TFMailOptions;
    const unistring secret = u"s3cret-42";
    // Each row names a step, the slots that receive the secret and the label under which each mask
    // must stand. A row may leave out flags, which are then 0 and switch nothing on, and prepare,
    // which is then empty and is not called.
    const struct {
        StepId id;
        std::vector<int16_t> slots;
        std::vector<uint32_t> labels;  ///< Under which the mask stands, one for each slot.
        uint32_t flags = 0;
        std::function<void(ScriptStep&, DBCatalogItemList&)> prepare = {};
    } cases[] = {
        {StepId::kChangePassword, {StepSlot::ChangePassword::kOld, StepSlot::ChangePassword::kNew}, {474, 475}},
        {StepId::kSendMail,
         {Mail::kSMTPPassword},
         {231},
         0,
         [](ScriptStep& s, DBCatalogItemList& l) {
             // The step is set to SMTP with authentication 2, so that the password belongs to what
             // it prints. Label 231 is also the base of the authentication texts, but their values
             // start at 1 and take 232 to 234, so the two do not collide.
             s.SetNumericData<bool>(l, true, Mail::kViaSMTPSlot);
             s.SetNumericData<int16_t>(l, 2, Mail::kAuthenticationSlot);
         }},
        {StepId::kSendMail,
         {Mail::kGooglePrivateKey},
         {1937},
         0,
         [](ScriptStep& s, DBCatalogItemList& l) {
             // The OAuth provider goes with the secret: 1 with the private key in this row, 2 with
             // the client secret in the next.
             s.SetNumericData<bool>(l, true, Mail::kViaOAuthSlot);
             s.SetNumericData<int16_t>(l, 1, Mail::kOAuthProviderSlot);
         }},
        {StepId::kSendMail,
         {Mail::kMicrosoftClientSecret},
         {1941},
         0,
         [](ScriptStep& s, DBCatalogItemList& l) {
             s.SetNumericData<bool>(l, true, Mail::kViaOAuthSlot);
             s.SetNumericData<int16_t>(l, 2, Mail::kOAuthProviderSlot);
         }},
        {StepId::kAddAccount, {StepSlot::Account::kPassword}, {472}},
        {StepId::kResetAccountPassword, {StepSlot::Account::kPassword}, {475}},
        {StepId::kRelogin, {StepSlot::Account::kPassword}, {472}},
        {StepId::kAppendPDFFile, {StepSlot::PDFFile::kPassword}, {472}, StepFlag::PDFFile::kPassword},
        {StepId::kOpenPDFFile, {StepSlot::PDFFile::kPassword}, {472}, StepFlag::PDFFile::kPassword},
        {StepId::kPrintPDF, {StepSlot::PrintPDF::kPassword}, {472}, StepFlag::PDFFile::kPassword},
        {StepId::kSetLLMAccount, {StepSlot::LLMAccount::kAPIKey}, {1760}},
        {StepId::kConfigureRAGAccount, {StepSlot::LLMAccount::kAPIKey}, {1760}},
    };
    for (const auto& c : cases) {
        ScriptStep& step = AddStep(c.id);
        if (c.prepare) c.prepare(step, *mList);
        // The PDF rows switch on their password flag here, so the formula stored next is an option
        // in use and its mask can be expected.
        step.SetFlag(c.flags, true);
        // The formula is a literal in quotes, so a print that showed the formula itself would
        // contain the secret.
        for (const int16_t slot : c.slots) SetFormula(step, slot, u"\"" + secret + u"\"");
        const unistring text = Print(step);
        EXPECT_FALSE(Contains(text, secret)) << static_cast<int>(c.id) << ": " << text.ToUTF8();
        // A step that left its password out altogether would pass the check above as well. The
        // label with text 473, the mask, directly behind it shows that the slot was reached and
        // covered.
        for (const uint32_t label : c.labels) {
            EXPECT_TRUE(Contains(text, Text129(label) + Text129(473)))
                << static_cast<int>(c.id) << ": " << text.ToUTF8();
        }
    }

    // Without a formula there is nothing to mask.
    ScriptStep& empty = AddStep(StepId::kSetLLMAccount);
    // Only the account name gets a formula. The key slot stays as it was added, so no mask may
    // appear.
    SetFormula(empty, StepSlot::LLMAccount::kName, u"\"AI\"");
    EXPECT_FALSE(Contains(Print(empty), Text129(473)));
}

TEST_F(StepPrintCasesTest, SaveAsXMLShowsTheDetailsOptionOnceAfterItsLine) {
    ScriptStep& step = AddStep(StepId::kSaveAsXML);
    step.SetFlag(StepFlag::SaveAsXML::kIncludeDetails, true);
    const unistring text = Print(step);
    const unistring& details = Text129(1992);
    const size_t first = text.find(details);
    // This has to stop the case: with npos, first + 1 would wrap round to 0 and the next search
    // would start over from the beginning.
    ASSERT_NE(first, unistring::npos) << text.ToUTF8();
    EXPECT_EQ(text.find(details, first + 1), unistring::npos) << text.ToUTF8();
    // The one hit must also be the last piece, after a separator and before the closing bracket.
    EXPECT_TRUE(text.ends_with(u"; " + details + u" ]")) << text.ToUTF8();
}

TEST_F(StepPrintCasesTest, AWebScriptPrintsARowForEachParameterUpToTheSlotsThatExist) {
    namespace Web = StepSlot::PerformWebScript;
    ScriptStep& step = AddStep(StepId::kPerformWebScript);
    SetFormula(step, Web::kFunctionName, u"\"go\"");
    // The stored count says how many rows are printed, and row n reads slot kFirstParameter + n -
    // 1. A count of 2 gives row 1 with "a" and row 2 with "b".
    step.SetNumericData<int32_t>(*mList, 2, Web::kParameterCount);
    SetFormula(step, Web::kFirstParameter, u"\"a\"");
    SetFormula(step, Web::kFirstParameter + 1, u"\"b\"");
    const unistring row = u"   " + Text129(324) + u" ";
    // The separator stands before the carriage return that opens a row. Two rows therefore bring
    // two carriage returns, and the last one ends in the bracket without a semicolon.
    EXPECT_EQ(Options(step), u" [ " + Text129(316) + Text129(573) + u"; " + Text129(322) + u"\"go\";\r" + row +
                                 u"1:  \"a\";\r" + row + u"2:  \"b\" ]");

    // The count is stored data and can be larger than the number of slots. INT32_MAX must be cut
    // down to kMaxParameters, and as each row brings one carriage return, counting those counts
    // the rows.
    step.SetNumericData<int32_t>(*mList, INT32_MAX, Web::kParameterCount);
    const unistring many = Print(step);
    EXPECT_EQ(std::ranges::count(many, u'\r'), Web::kMaxParameters);
}

TEST_F(StepPrintCasesTest, AModelRequestListsTheTableOccurrencesThatStillExist) {
    namespace Request = StepSlot::LLMRequest;
    ScriptStep& step = AddStep(StepId::kLLMRequest);
    // The head ends in an open bracket. An empty list then leaves two spaces before the closing
    // one, and a filled list puts its names between single spaces.
    const unistring head = Text129(1814) + u": " + Text129(1815) + u"; [";
    EXPECT_TRUE(Contains(Print(step), head + u"  ]")) << Print(step).ToUTF8();

    const HBAbstractKey items = AddField(u"City").GetTableKey();
    // No table occurrence has serial 999. It comes first in the list, so the print has to skip it
    // without leaving a separator in front of Items.
    const HBAbstractKey missing = HBAbstractKey::FromSerial(999);
    const HBAbstractKey keys[] = {missing, items};
    step.SetTableAliasesKey(*mList, keys, Request::kTableList);
    EXPECT_TRUE(Contains(Print(step), head + u" Items ]")) << Print(step).ToUTF8();

    // The table list stays stored, but with kNone as the action its head under label 1814 must go.
    // The option under label 1831 is still printed and reads as switched off, text 1748.
    step.SetListValue(*mList, Request::kAction, StepChoice::QueryAction::kNone);
    const unistring none = Print(step);
    EXPECT_TRUE(Contains(none, Text129(1822) + u": " + Text129(1829))) << none.ToUTF8();
    EXPECT_FALSE(Contains(none, Text129(1814))) << none.ToUTF8();
    EXPECT_TRUE(Contains(none, Text129(1831) + Text129(1748))) << none.ToUTF8();
}

TEST_F(StepPrintCasesTest, ValidateScriptNamesTheScriptsThatAreLeft) {
    ScriptStep& step = AddStep(StepId::kValidateScript);
    const unistring head = Text129(1907) + u":  [";
    EXPECT_TRUE(Contains(Print(step), head + u"  ]")) << Print(step).ToUTF8();
    // Two of these four can be named: the first script is deleted below and the third entry is the
    // start of a folder. The two that are left must keep their order, First before Second.
    const HBAbstractKey keys[] = {AddScript(u"Gone"), AddScript(u"First"),
                                  AddScript(u"Folder", {}, DBCatalogMember::kFolderStart), AddScript(u"Second")};
    // The stored list then holds a key without a script. A failed delete stops the case, because
    // Gone would still exist and could be printed.
    ASSERT_EQ(TFScript(Scripts(), keys[0]).Delete(), Error::kNone);
    step.SetScriptsKey(*mList, keys, StepSlot::ValidateScript::kScripts);
    EXPECT_TRUE(Contains(Print(step), head + u" First; Second ]")) << Print(step).ToUTF8();
}

TEST_F(StepPrintCasesTest, ANewWindowWithoutAStyleShowsTheDocumentStyle) {
    // Added without defaults, so the style slot has not been written. The print must then take the
    // document style, say yes to the four options 273 to 276 and leave out 277.
    ScriptStep& step = AddStep(StepId::kNewWindow, false);
    const unistring yes = Text129(108);
    const unistring text = Print(step);
    EXPECT_TRUE(Contains(text, Text129(267) + Text129(268))) << text.ToUTF8();
    for (const int label : {273, 275, 274, 276}) EXPECT_TRUE(Contains(text, Text129(label) + yes)) << label;
    EXPECT_FALSE(Contains(text, Text129(277))) << text.ToUTF8();

    step.SetNumericData<uint32_t>(*mList, 0x40000002, StepSlot::Window::kStyle);
    // The same stored style is printed under two modes. Text 143 shows under kMac and not under
    // kAll, so it comes from the mode and not from the style alone. The mode is static and would
    // carry over into later cases if it were not set back.
    ScriptStep::SetCompatibilityMode(RunMode::kMac);
    EXPECT_TRUE(Contains(Print(step), Text129(277) + Text129(109) + u" " + Text129(143))) << Print(step).ToUTF8();
    ScriptStep::SetCompatibilityMode(RunMode::kAll);
    EXPECT_FALSE(Contains(Print(step), Text129(143)));
}

TEST_F(StepPrintCasesTest, ACustomEventShowsItsCodesAndAKnownOneItsName) {
    namespace Event = StepSlot::SendEvent;
    ScriptStep& step = AddStep(StepId::kSendEvent);
    // Class and id are codes of four characters packed into 32 bits, the first character in the
    // highest byte: 0x61, 0x62, 0x63, 0x64 read as abcd. The pair of misc and dosc has a name of
    // its own, text 440.
    step.SetNumericData<int32_t>(*mList, 0x6D697363, Event::kEventClass);  // misc
    step.SetNumericData<int32_t>(*mList, 0x646F7363, Event::kEventID);     // dosc
    EXPECT_TRUE(Contains(Print(step), Text129(440)));
    // Only the id changes and the class stays misc. The pair has no name now, so both codes are
    // written out and text 440 disappears.
    step.SetNumericData<int32_t>(*mList, 0x61626364, Event::kEventID);  // abcd
    const unistring text = Print(step);
    EXPECT_TRUE(Contains(text, Text129(443))) << text.ToUTF8();
    EXPECT_TRUE(Contains(text, u"misc")) << text.ToUTF8();
    EXPECT_TRUE(Contains(text, u"abcd")) << text.ToUTF8();
    EXPECT_FALSE(Contains(text, Text129(440)));
}

TEST_F(StepPrintCasesTest, MailRecipientsCollectedFromTheFoundSetSaySo) {
    using Mail = TFMailOptions;
    ScriptStep& step = AddStep(StepId::kSendMail);
    SetFormula(step, Mail::kTo, u"\"a@example.com\"");
    SetFormula(step, Mail::kCC, u"\"b@example.com\"");
    // The setting belongs to the To line alone. Text 207 has to follow the first address and must
    // not follow the CC address, so both are checked.
    step.SetNumericData<bool>(*mList, true, Mail::kCollectToSlot);
    const unistring text = Print(step);
    EXPECT_TRUE(Contains(text, u"\"a@example.com\" " + Text129(207) + u"; " + Text129(201))) << text.ToUTF8();
    EXPECT_FALSE(Contains(text, u"\"b@example.com\" " + Text129(207))) << text.ToUTF8();
}

TEST_F(StepPrintCasesTest, PDFFilesSayWhereTheyComeFromAndGo) {
    namespace PDF = StepSlot::PDFFile;
    ScriptStep& open = AddStep(StepId::kOpenPDFFile);
    EXPECT_TRUE(Contains(Print(open), Text129(681) + u": " + Text129(679))) << Print(open).ToUTF8();
    const DBFieldSpec city = AddField(u"City");
    // Value 1 in kSaveType is read by the kind of step: opening prints it as text 682 and then
    // names the field under the same text, while closing prints it as text 680 further down.
    open.SetListValue(*mList, PDF::kSaveType, 1);
    open.SetFieldSpec(city);
    EXPECT_TRUE(Contains(Print(open), Text129(681) + u": " + Text129(682) + u"; " + Text129(682) + u": Items::City"))
        << Print(open).ToUTF8();

    // Without defaults no place has been chosen, but the label for it, text 767, must still come
    // first in the brackets.
    ScriptStep& save = AddStep(StepId::kSaveRecordsAsPDF, false);
    EXPECT_TRUE(Options(save).starts_with(u" [ " + Text129(767) + u": ")) << Print(save).ToUTF8();

    ScriptStep& close = AddStep(StepId::kClosePDFFile);
    close.SetListValue(*mList, PDF::kSaveType, 1);
    SetFormula(close, PDF::kFileName, u"\"out.pdf\"");
    EXPECT_TRUE(Contains(Print(close), Text129(767) + u": " + Text129(680))) << Print(close).ToUTF8();
    EXPECT_TRUE(Contains(Print(close), Text129(1716) + u":\"out.pdf\"")) << Print(close).ToUTF8();
}

TEST_F(StepPrintCasesTest, TrainingAnUnknownAlgorithmLeavesItUnnamed) {
    namespace Train = StepSlot::LLMTrain;
    ScriptStep& step = AddStep(StepId::kLLMTrain);
    step.SetListValue(*mList, Train::kAction, StepChoice::TrainAction::kTrain);
    EXPECT_TRUE(Contains(Print(step), Text129(1841) + u" " + Text129(1803))) << Print(step).ToUTF8();
    // 7 is an algorithm without a name. The print must leave it out and not fall back to string 0.
    step.SetListValue(*mList, Train::kAlgorithm, 7);
    EXPECT_FALSE(Contains(Print(step), Text129(0))) << Print(step).ToUTF8();

    // The algorithm 7 is still stored, but unloading prints just the action and the model name, so
    // the brackets can be compared in full. Text 1801 is 1798 + 3, the last of the training
    // actions.
    step.SetListValue(*mList, Train::kAction, StepChoice::TrainAction::kUnload);
    SetFormula(step, Train::kModelName, u"\"m\"");
    EXPECT_EQ(Options(step), u" [ " + Text129(1797) + u": " + Text129(1801) + u"; " + Text129(1806) + u"\"m\" ]");
}

TEST_F(StepPrintCasesTest, SmallCasesPrintWhatTheirOptionsChoose) {
    // Quotation marks depend on the language, so the expected pieces use the localized helper and
    // not fixed marks.
    const auto quoted = [](const unistring& text) { return ParameterListFactory::WrapInLocalizedSmartQuotes(text); };
    // Each row has a step, a prepare that stores what the case needs, the pieces that must show
    // and those that must not. The text in what goes into the failure message and tells rows apart
    // that share a step id.
    const struct {
        const char* what;
        StepId id;
        std::function<void(ScriptStep&)> prepare;
        std::vector<unistring> shown;
        std::vector<unistring> hidden = {};
    } cases[] = {
        {"a record step without options has no brackets", StepId::kGoToPortalRow, [](ScriptStep&) {}, {}, {u"["}},
        {"a page setup of actual size has no scale",
         StepId::kPageSetup,
         [this](ScriptStep& s) {
             PageFormatScripting format;
             // Only the orientation is set; paper size and scaling stay as a new
             // PageFormatScripting has them. Text 497 is 495 + 2 in the run of orientations. Text
             // 501 has a place for a number, so only its first five characters are looked for as
             // the piece that must be absent.
             format.SetPageOrientation(PageFormatCommon::kLandscape);
             s.SetPageFormatSpec(*mList, format);
             s.SetFlag(StepFlag::kRestore | StepFlag::kSpecification, true);
         },
         {Text129(494) + Text129(497), Text129(499) + u"8.5 x 11 in"},
         {Text129(501).substr(0, 5)}},
        {"a scaled page setup prints its scale",
         StepId::kPageSetup,
         [this](ScriptStep& s) {
             PageFormatScripting format;
             // Scaling is stored as a factor and printed as a percentage with its decimal: 0.755
             // becomes 75.5.
             format.SetScaling(0.755);
             s.SetPageFormatSpec(*mList, format);
             s.SetFlag(StepFlag::kRestore | StepFlag::kSpecification, true);
         },
         {FormatLocalized({StringTable::kGeneral, 501}, {u"75.5"})}},
        {"an account without a name still masks its password and expires it",
         StepId::kAddAccount,
         [this](ScriptStep& s) {
             // No account name is given, so text 1650 must be missing, while the password still
             // prints as label and mask. The external id 1 adds the second pair of brackets, which
             // starts after a carriage return.
             SetFormula(s, StepSlot::Account::kPassword, u"\"pw\"");
             s.SetExternalID(1);
         },
         {Text129(472) + Text129(473), u"\r[ " + Text129(470) + u" ]"},
         {Text129(1650), u"\"pw\""}},
        {"the presentation of a player falls back to its older slot",
         StepId::kAVPlayerSetOptions,
         [this](ScriptStep& s) {
             // Only the flag and the older slot are written, so the value can come from nowhere
             // but the older slot.
             s.SetFlag(StepFlag::AVPlayer::kPresentation, true);
             s.SetListValue(*mList, StepSlot::AVPlayer::kOldPresentation,
                            StepChoice::MediaPresentation::kFullScreenOnly);
         },
         {Text129(574) + u": " + Text129(576)}},
        {"a transaction aborts on its condition",
         StepId::kAbortTransaction,
         [this](ScriptStep& s) {
             // The flag switches the condition on and the slot holds its formula, which is printed
             // as it was entered, without quotation marks.
             s.SetFlag(StepFlag::AbortTransaction::kCondition, true);
             SetFormula(s, StepSlot::AbortTransaction::kCondition, u"1 = 1");
         },
         {Text129(1046) + u": 1 = 1"}},
        {"a callback by name ends with the state of the running script",
         StepId::kPerformScriptOnServerWithCallback,
         [](ScriptStep& s) {
             // The callback goes by name, but no formula for the name is stored. The state of the
             // running script must still be the last piece: text 1693 is 1692 + 1 in the run of
             // callback states.
             s.SetFlag(StepFlag::PerformScript::kCallbackByName, true);
             s.SetExternalID(StepChoice::RunningScript::kHalt);
         },
         {Text129(1691) + u" " + quoted(Text129(1693)) + u" ]"}},
        {"a URL without a callback script names none",
         StepId::kExecuteURL,
         [this](ScriptStep& s) { SetFormula(s, StepSlot::InsertFromURL::kURL, u"\"u\""); },
         {u"\"u\""},
         {Text129(1687)}},
        {"a PDF printed from two files names both",
         StepId::kPrintPDF,
         [this](ScriptStep& s) {
             // Each path gets quotation marks of its own, and text 290 joins the two.
             s.SetUniversalPathList(
                 *mList,
                 {UniversalPath::FromUserEntryFormat(u"file:a.pdf"), UniversalPath::FromUserEntryFormat(u"file:b.pdf")},
                 StepSlot::kMain);
             s.SetFlag(StepFlag::kPath, true);
         },
         {Text129(1712) + u": " + quoted(u"file:a.pdf") + Text129(290) + quoted(u"file:b.pdf")}},
        {"adding data to a retrieval space prints no parameters",
         StepId::kRAGSpace,
         [this](ScriptStep& s) {
             // The parameters are switched on and have a formula, but the add action must not
             // print them. The action decides which options count, not the flag alone.
             s.SetListValue(*mList, StepSlot::RAGSpace::kAction, StepChoice::RAGAction::kAdd);
             s.SetFlag(StepFlag::RAGSpace::kParameters, true);
             SetFormula(s, StepSlot::RAGSpace::kParameters, u"\"p\"");
         },
         {Text129(1779) + u": " + Text129(1780)},
         {Text129(1791)}},
        {"a request with tools says yes or no by its flags",
         StepId::kLLMRequestWithTools,
         [](ScriptStep& s) {
             // One flag is on and the other off, so a single print shows both answers: 1747 for on
             // and 1748 for off.
             s.SetFlag(StepFlag::LLMRequestWithTools::kStream, true);
             s.SetFlag(StepFlag::LLMRequestWithTools::kAgenticMode, false);
         },
         {Text129(1831) + Text129(1747), Text129(1863) + Text129(1748)}},
        {"an event that was never set prints no codes",
         StepId::kSendEvent,
         [this](ScriptStep& s) { s.SetNumericData<bool>(*mList, true, StepSlot::SendEvent::kWaitForCompletion); },
         {u"\r[ " + Text129(448) + u" ]"},
         {Text129(443), Text129(444), unistring(1, u'\0')}},
        {"mail by SMTP without a stored authentication names none",
         StepId::kSendMail,
         [this](ScriptStep& s) { s.SetNumericData<bool>(*mList, true, TFMailOptions::kViaSMTPSlot); },
         {Text129(211)},
         {Text129(229)}},
        {"a fine-tuning step whose list was never built reads from a table",
         StepId::kFineTuneLLM,
         [](ScriptStep&) {},
         {Text129(1766) + u": " + Text129(1767)}},
        {"a retrieval space whose list was never built adds data",
         StepId::kRAGSpace,
         [](ScriptStep&) {},
         {Text129(1787) + u": " + Text129(1788)}},
        {"a reference file names the records it saves",
         StepId::kSaveAsReferenceFile,
         [](ScriptStep& s) { s.SetExternalID(StepChoice::Records::kCurrent); },
         {Text129(940)}},
    };
    // Some rows read slots that were not written. The event expects no codes, not even the NUL
    // characters that a zero code would give, and the fine-tuning and retrieval lists expect their
    // first choice, as in 1766 + 1 = 1767.
    for (const auto& c : cases) {
        // Defaults are off, so a piece that shows comes from prepare or from what the print falls
        // back to.
        ScriptStep& step = AddStep(c.id, false);
        c.prepare(step);
        const unistring text = Print(step);
        for (const unistring& part : c.shown) EXPECT_TRUE(Contains(text, part)) << c.what << ": " << text.ToUTF8();
        for (const unistring& part : c.hidden) EXPECT_FALSE(Contains(text, part)) << c.what << ": " << text.ToUTF8();
    }
}

TEST_F(StepPrintCasesTest, AnImportPutsEachMappedFieldOnALineOfItsOwn) {
    using Entry = TFImportFieldMapEntry;
    const DBFieldSpec city = AddField(u"City");
    const DBFieldSpec name = AddField(u"Name");
    const DBFieldSpec note = AddField(u"Note");
    TFImportOptions options(mDatabase.File());
    options.SetTableKey(city.GetTableKey());
    // The place of an entry in the map is the number of its source field: City is 1, Name is 2 and
    // Note is 3. Name is not imported but still takes its place, so Note has to print as 3 and not
    // as 2.
    options.GetFieldMap() = {
        Entry{.field = city.GetFieldKey(), .mapping = Entry::MappingOption::kImport},
        Entry{.field = name.GetFieldKey(), .mapping = Entry::MappingOption::kDoNotImport},
        Entry{
            .field = note.GetFieldKey(), .mapping = Entry::MappingOption::kMatch, .options = Entry::kKeepOriginalData},
    };
    ScriptStep& step = AddStep(StepId::kImportRecords, false);
    step.SetImportSpec(*mList, options);
    step.SetFlag(StepFlag::kSpecification | StepFlag::kRestore, true);
    const unistring text = Print(step);
    // Imported and matched fields have texts of their own, 482 and 484, each filled with the
    // source number. The carriage return comes after the first field, and kKeepOriginalData shows
    // as text 258 in parentheses behind the field name.
    const unistring map = Text129(253) + FormatLocalized({StringTable::kGeneral, 482}, {u"1"}) + u"; Items::City; \r" +
                          FormatLocalized({StringTable::kGeneral, 484}, {u"3"}) + u"; Items::Note(" + Text129(258) +
                          u"); ";
    EXPECT_TRUE(Contains(text, map)) << text.ToUTF8();
    EXPECT_FALSE(Contains(text, u"Items::Name")) << text.ToUTF8();
    EXPECT_TRUE(Contains(text, Text129(250) + ParameterListFactory::WrapInLocalizedSmartQuotes(u"Items")))
        << text.ToUTF8();
}

// Listings

TEST_F(StepPrintCasesTest, AListingOfAScriptWithOptionsInEveryFamilyReadsAsReviewed) {
    using Mail = TFMailOptions;
    // The field and the helper script are made first, because steps of several families below
    // refer to them by spec or key.
    const DBFieldSpec city = AddField(u"City");
    const HBAbstractKey helper = AddScript(u"Helper");

    // Control: a script with a parameter, and a variable.
    ScriptStep& perform = AddStep(StepId::kPerformScript);
    perform.SetScriptKey(helper);
    SetFormula(perform, StepSlot::PerformScript::kParameter, u"\"x\"");
    ScriptStep& variable = AddStep(StepId::kSetVariable);
    variable.SetTextData(*mList, u"$count", ScriptStep::kVariableNameSlot);
    SetFormula(variable, StepSlot::Variable::kValue, u"1 + 1");
    // Navigation: a record by calculation.
    ScriptStep& record = AddStep(StepId::kGoToRecord);
    record.SetExternalID(StepChoice::Record::kByCalculation);
    SetFormula(record, StepSlot::kMain, u"3");
    // Windows: a named window of the default style.
    ScriptStep& window = AddStep(StepId::kNewWindow);
    // Only the name is set here. The document style, the current layout and the four options that
    // read Yes in the listing come from the defaults.
    SetFormula(window, StepSlot::Window::kName, u"\"Report\"");
    // Records: serial numbers.
    ScriptStep& replace = AddStep(StepId::kReplaceFieldContents);
    replace.SetFieldSpec(city);
    // The kind decides that a start value and an increment are printed. The start value is stored
    // as text and the increment as a number, and they read as 100 and 5. The setting for
    // auto-enter is stored too but does not show in the listing.
    replace.SetNumericData<int32_t>(*mList, StepChoice::Replacement::kSerialNumbers, StepSlot::Replace::kKind);
    replace.SetTextData(*mList, u"100", StepSlot::Replace::kStartValue);
    replace.SetNumericData<int32_t>(*mList, 5, StepSlot::Replace::kIncrement);
    replace.SetNumericData<bool>(*mList, true, StepSlot::Replace::kPerformAutoEnter);
    // Accounts: a password that is masked.
    ScriptStep& account = AddStep(StepId::kAddAccount);
    // No privilege set is chosen, which the listing shows as <unknown> in quotation marks.
    SetFormula(account, StepSlot::Account::kName, u"\"guest\"");
    SetFormula(account, StepSlot::Account::kPassword, u"\"pw-secret\"");
    // Other applications: mail by SMTP.
    ScriptStep& mail = AddStep(StepId::kSendMail);
    mail.SetNumericData<bool>(*mList, true, Mail::kViaSMTPSlot);
    // This choice reads as Plain text in the listing, followed by the user name and the masked
    // password.
    mail.SetNumericData<int16_t>(*mList, static_cast<int16_t>(Mail::Authentication::kPassword),
                                 Mail::kAuthenticationSlot);
    mail.SetNumericData<int16_t>(*mList, static_cast<int16_t>(Mail::Encryption::kSSL), Mail::kEncryptionSlot);
    SetFormula(mail, Mail::kTo, u"\"a@example.com\"");
    SetFormula(mail, Mail::kSubject, u"\"Hi\"");
    SetFormula(mail, Mail::kSMTPServer, u"\"smtp.example.com\"");
    SetFormula(mail, Mail::kSMTPUserName, u"\"me\"");
    SetFormula(mail, Mail::kSMTPPassword, u"\"smtp-secret\"");
    // Prints as a second pair of brackets after the options, not as one more piece among them.
    mail.SetFlag(StepFlag::kNoInteract, true);
    // Files: a compacted copy.
    ScriptStep& copy = AddStep(StepId::kSaveACopyAs);
    // The kind of copy is kept in the external id and gets brackets of its own, while the flag for
    // creating folders shows in the first pair.
    copy.SetExternalID(StepChoice::SaveACopy::kCompacted);
    copy.SetFlag(StepFlag::kCreateDirectories, true);
    // Printing: a PDF opened from a field.
    ScriptStep& pdf = AddStep(StepId::kOpenPDFFile);
    // The choice is called kTarget, but a step that opens a file prints it as Source, since there
    // the field is what the file is read from.
    pdf.SetListValue(*mList, StepSlot::PDFFile::kSaveType, StepChoice::PDFPlace::kTarget);
    pdf.SetFieldSpec(city);
    // Devices: a notification with a delay.
    ScriptStep& notification = AddStep(StepId::kConfigureLocalNotification);
    notification.SetScriptKey(helper);
    // The two flags go with the two formulas below. The listing shows them after the action and
    // the script, the name before the delay.
    notification.SetFlag(StepFlag::LocalNotification::kName | StepFlag::LocalNotification::kDelay, true);
    SetFormula(notification, StepSlot::LocalNotification::kName, u"\"N1\"");
    SetFormula(notification, StepSlot::LocalNotification::kDelay, u"5");
    // Language models: an account with its key, and a request.
    ScriptStep& model = AddStep(StepId::kSetLLMAccount);
    SetFormula(model, StepSlot::LLMAccount::kName, u"\"AI\"");
    // The key is stored as a formula just like the name, but the listing shows eight bullets in
    // its place.
    SetFormula(model, StepSlot::LLMAccount::kAPIKey, u"\"sk-secret\"");
    ScriptStep& request = AddStep(StepId::kLLMRequest);
    SetFormula(request, StepSlot::LLM::kAccount, u"\"AI\"");
    SetFormula(request, StepSlot::LLMRequest::kPrompt, u"\"Count the cities\"");
    // With kByName the tables come from the formula in kTableNames, which is printed as entered,
    // with its quotation marks, and not as a list of table occurrences in brackets.
    request.SetListValue(*mList, StepSlot::LLMRequest::kTablesSelector, StepChoice::QueryTables::kByName);
    SetFormula(request, StepSlot::LLMRequest::kTableNames, u"\"Items\"");
    request.SetFieldSpec(city);
    // A comment and a disabled step.
    AddStep(StepId::kComment).SetTextData(*mList, u"Done", StepSlot::kMain);
    ScriptStep& exit = AddStep(StepId::kExitScript);
    SetFormula(exit, StepSlot::kMain, u"1");
    // A disabled step keeps its number and its options in the listing and gets // in front of its
    // name.
    exit.SetStepEnabled(false);
    // The listing is made from a second TFScript that is opened by key, so the steps have to be
    // committed before it is created.
    ASSERT_EQ(mScript->Commit(), Error::kNone);

    TFScript script(Scripts(), mScript->GetKey());
    unistring listing = ScriptDDLGenerator(mDatabase.File(), script).GetText();
    // The listing separates its lines with carriage returns and the raw string below with line
    // feeds, so the two could not match without this.
    listing.ReplaceAll(u'\r', u'\n');
    // Checked line by line against what each step prints; a step's second paragraph stays on its line.
    EXPECT_EQ(listing.ToUTF8(), R"(1. Perform Script [ “Helper”; Parameter: "x" ]
2. Set Variable [ $count; Value: 1 + 1 ]
3. Go to Record [ 3 ] [ No dialog ]
4. New Window [ Style: Document; Name: "Report"; Using layout: <current layout>; Close: Yes; Minimize: Yes; Maximize: Yes; Resize: Yes ]
5. Replace Field Contents [ Items::City; Serial numbers: Custom values; Initial value: 100; Increment by: 5 ] [ No dialog ]
6. Add Account [ Authenticate via: Tessaform file; Account name: "guest"; Password: ••••••••; Privilege set: “<unknown>” ]
7. Send Mail [ Send via SMTP server; To: "a@example.com"; Subject: "Hi"; SMTP server: "smtp.example.com"; SSL; Authentication: Plain text; User name: "me"; Password: •••••••• ] [ No dialog ]
8. Save a Copy As [ Create folders: Yes ] [ Compacted copy ]
9. Open PDF [ From: Source; Source: Items::City ]
10. Configure Local Notification [ Action: Queue; Script: “Helper”; Name: "N1"; Delay: 5 ]
11. Set AI Account [ Account name: "AI"; Model provider: OpenAI; API key: •••••••• ]
12. Query by Natural Language [ Account name: "AI"; Prompt: "Count the cities"; Options specified: From list; Action: Query; Data tables: By name; "Items"; Stream: No; Response target: Items::City ]
13. #Done
14. //  Exit Script [ Result: 1 ]
)");
}

}  // namespace
}  // namespace Zelto
