/*
 * Drives the active field of a window as a user would and checks the places where a value can
 * live: the text being edited, the open record and the file as others read it. Entering a field
 * opens no transaction; the first key does, leaving the field puts the text into the record, and
 * the commit writes it. Reverting, undo, locks and hibernation are checked against that path,
 * while checkboxes and containers reach the record at once.
 */
#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "datacore/library/DBBinaryData.h"
#include "engine/layout/LayoutFlag.h"
#include "support/engine/DataEntryFixture.h"

namespace Zelto::Test {
namespace {

using EditingTest = DataEntryFixture;
constexpr auto kUndo = UndoManager::UndoDirection::kUndo;

TEST_F(EditingTest, TypingReachesOthersOnlyWithTheCommit) {
    EXPECT_EQ(Active().DebugStr(), "[Kind:None, Owner:None, Flags:0]");
    Must(Enter(customers.name));
    EXPECT_FALSE(Window().GetTransaction().IsOpen());
    Must(Keys(u" L."));
    EXPECT_TRUE(Window().GetTransaction().IsOpen());
    Must(Tab());
    EXPECT_EQ(CurrentName(), "Ada L.");
    EXPECT_EQ(Committed(customers.name)[0], "Ada");

    // Tab has moved on to the city, so this turns London into London W1. Commit has to fetch the
    // text from the field, which has not been left.
    Must(Keys(u" W1"));
    Must(Model().Commit());
    EXPECT_FALSE(Active().IsActive());
    Reopen();
    EXPECT_EQ(GetColumn(File(), customers.name)[0], "Ada L.");
    EXPECT_EQ(GetColumn(File(), customers.city)[0], "London W1");
}

TEST_F(EditingTest, RevertAsksAndTakesBackTheRecordButNotAGlobalValue) {
    const DBFieldSpec note =
        AddShownField(u"note", DBDataType::kText, [](DBField& field) { field.SetOption(DBField::kGlobal); });
    Fill(customers.name, u"Eve");
    Fill(note, u"kept");
    Alerts().answer = 2;
    EXPECT_EQ(Model().Abort(true), Error::kUserCanceled);
    EXPECT_EQ(CurrentName(), "Eve");

    Alerts().answer = TFSession::kConfirmed;
    Must(Model().Abort(true));
    // Nothing is left to take back by now, so this call asks nothing: the two questions belong to
    // the refused and the confirmed one.
    Must(Model().Abort(true));
    EXPECT_EQ(Alerts().questions, (Numbers{3300, 3300}));
    EXPECT_EQ(CurrentName(), "Ada");
    EXPECT_EQ(GetText(Window().GetCursor(), note), "kept");
}

TEST_F(EditingTest, ALayoutThatAsksBeforeSavingFollowsTheAnswer) {
    EditLayout(
        [](LayoutBuilder& layout) { layout->SetLayoutFlags(LayoutFlag::kDefaults | LayoutFlag::kAskBeforeSaving); });
    Must(Enter(customers.name));
    Must(Model().Commit());
    EXPECT_TRUE(Alerts().questions.empty());

    Fill(customers.name, u"Eve");
    Alerts().answer = 2;
    EXPECT_EQ(Model().Commit(), Error::kUserCanceled);
    EXPECT_EQ(Edited(), "Eve");
    // Answer 3 lets the commit succeed without saving: the edit is dropped and the name is Ada
    // again, where answer 2 kept the edit open.
    Alerts().answer = 3;
    Must(Model().Commit());
    EXPECT_EQ(CurrentName(), "Ada");
    EXPECT_EQ(Alerts().questions, (Numbers{3310, 3310}));
}

TEST_F(EditingTest, UndoTakesBackARunOfTypingAsOneStep) {
    Must(Enter(customers.name));
    Must(Keys(u"m"));
    Must(Keys(u"s"));
    // Cutting the Ad of Adams ends the run of typing, so the first undo brings back only the cut
    // and the second takes m and s together.
    Active().DoSetSelection(0, 2);
    Must(Active().DoCut());
    EXPECT_EQ(Edited(), "ams");

    Window().DoUndo(kUndo);
    EXPECT_EQ(Edited(), "Adams");
    Window().DoUndo(kUndo);
    EXPECT_EQ(Edited(), "Ada");
    EXPECT_FALSE(Window().CanUndo());
    Window().DoRedo();
    Window().DoRedo();
    EXPECT_EQ(Edited(), "ams");

    // The clipboard still holds the Ad that was cut, and it goes in at the end.
    Active().DoSetSelection(3, 3);
    Must(Active().DoPaste(false));
    Must(Model().Commit());
    EXPECT_EQ(CurrentName(), "amsAd");
}

TEST_F(EditingTest, AStyledPasteIsUndoneStylesFirst) {
    Text styled;
    CharacterStyle large;
    large.SetSize(40);
    styled.Append(large, u"!");
    Must(Enter(customers.name));
    Must(Active().DoPaste(false, &styled));
    // Position 3 is the pasted character, right behind the three of Ada. Its text and its style
    // are separate steps, so one undo leaves the character without its size and a second one
    // removes it.
    EXPECT_EQ(Active().GetTextObj().GetCharacterStyle(3).size, 40);

    Window().DoUndo(kUndo);
    EXPECT_EQ(Edited(), "Ada!");
    EXPECT_NE(Active().GetTextObj().GetCharacterStyle(3).size, 40);
    Window().DoUndo(kUndo);
    EXPECT_EQ(Edited(), "Ada");
}

TEST_F(EditingTest, ALockedRecordRefusesTheFirstKeyAndIsReadAgainOnceFree) {
    Must(Enter(customers.name));
    auto lock = LockCustomer(1);
    EXPECT_EQ(Keys(u"x"), Error::kRecordLocked);
    EXPECT_EQ(Edited(), "Ada");

    lock.reset();
    // The field still shows Ada while the file says Augusta. The accepted key first reads the
    // record again; otherwise the result would be Ada! and the other user's change would be lost.
    EditRecord(OtherUser(), Window().GetCursor().GetRowKey(), {{customers.name, "Augusta"}});
    Must(Keys(u"!"));
    EXPECT_EQ(Edited(), "Augusta!");
}

TEST_F(EditingTest, EntryModesAndFieldTypesDecideWhatCanBeEnteredAndChanged) {
    using Mode = FieldLayoutObject::FieldEntryFlagValues;
    const DBFieldSpec upper =
        AddCalculatedField(File(), customers.occurrence, u"Upper", DBDataType::kText, u"Upper(Name)");
    EditLayout([&](LayoutBuilder& layout) {
        layout.AddField(upper);
        Named(layout.Layout(), u"id").SetFieldEntryMode(Mode::kNoEntry, true);
        Named(layout.Layout(), u"name").SetFieldEntryMode(Mode::kSelectOnly, true);
    });
    EXPECT_EQ(Enter(customers.id), Error::kFieldMissing);
    EXPECT_EQ(Enter(customers.city.WithRepetition(2)), Error::kFieldMissing);
    for (const DBFieldSpec& field : {customers.name, upper}) {
        Must(Enter(field));
        EXPECT_EQ(Keys(u"x"), Error::kFieldNotModifiable);
    }
    EXPECT_EQ(Edited(), "ADA");

    // From here on a find request is filled in and not a record, so neither the entry modes nor
    // the calculation stand in the way.
    Must(Window().EnterFindMode(true));
    for (const DBFieldSpec& field : {customers.id, customers.name, upper}) {
        Must(Enter(field));
        EXPECT_FALSE(Keys(u"1"));
    }
}

TEST_F(EditingTest, CheckboxesAreSavedAtEachChoice) {
    const HBAbstractKey cities = AddValueList(File(), u"Cities", u"Paris\rRome\rOslo");
    EditLayout([&](LayoutBuilder& layout) {
        FieldLayoutObject& city = Named(layout.Layout(), u"city");
        city.SetDisplayType(FieldDisplayType::kCheckboxSet);
        city.SetValueListKey(cities);
        city.SetFieldFlag(FieldLayoutObject::kFieldFlagOtherItem, true);
    });
    // Reads the record right after the choice, without a commit or leaving the field in between,
    // and so shows that the choice itself saved it.
    const auto choose = [&](const unistring& value, bool add) {
        Active().PutValueListEntry(DBData::FromText(value), false, add, false);
        return GetText(Window().GetCursor(), customers.city);
    };
    Must(Enter(customers.city));
    EXPECT_EQ(choose(u"Oslo", true), "London\rOslo");
    EXPECT_EQ(choose(u"Paris", true), "London\rOslo\rParis");
    std::vector<int64_t> chosen;
    EXPECT_TRUE(Active().FindValueListSelection(chosen, false, false));
    // The numbers are positions in the list: Oslo is 2 and Paris 0, in the order chosen. London is
    // not in the list and comes last as 3, one past the final position.
    EXPECT_EQ(chosen, (std::vector<int64_t>{2, 0, 3}));

    EXPECT_EQ(choose(u"Oslo", false), "London\rParis");
    EXPECT_EQ(choose(u"Paris", false), "London");
    EXPECT_EQ(choose(u"London", false), "");
    EXPECT_EQ(choose(u"Rome", true), "Rome");
}

TEST_F(EditingTest, AContainerIsSavedAtOnceUndoneAndKeptFromAnOversizedPaste) {
    const DBFieldSpec scan = AddShownField(u"scan", DBDataType::kContainer, [](DBField& field) {
        field.SetValidationOptions(DBField::kMaxLength);
        // A maximum of 1 admits 1000 bytes and refuses 1001, as the insert and the paste below
        // show.
        field.SetValidMaxDataLength(1);
    });
    const auto fileOf = [](size_t size) {
        const std::string bytes(size, 'x');
        DBBinaryData file;
        Must(file.InsertStream(QuadChar::kType_FILE, BlobProxy(bytes.data(), size)));
        return file;
    };
    const auto storedSize = [&] {
        DBData value;
        Must(Window().GetCursor().GetData(value, scan));
        return value.GetBinaryData().GetTotalSize();
    };
    Must(Enter(scan));
    Must(Active().InsertBinaryData(UndoOperations::kInsert, fileOf(1000)));
    EXPECT_EQ(storedSize(), 1000u);
    Active().DeleteSelection(UndoOperations::kClear, true);
    EXPECT_EQ(storedSize(), 0u);
    Window().DoUndo(kUndo);
    EXPECT_EQ(storedSize(), 1000u);

    Session().GetScrap().SetBinaryData(fileOf(1001));
    EXPECT_EQ(Active().DoPaste(false), Error::kValueTooLong);
    EXPECT_EQ(Active().GetData().GetBinaryData().GetTotalSize(), 1000u);
    Must(Model().Commit());
    EXPECT_EQ(storedSize(), 1000u);
}

TEST_F(EditingTest, HibernationKeepsTheUnsavedTextAndTheSelection) {
    Must(Enter(invoices.item, 2));
    Must(Keys(u"mer"));
    Active().DoSetSelection(1, 4);
    SwapOStream out;
    Active().SaveForHibernation(out);
    Must(Model().Abort(false));

    // One byte short is enough for nothing to be restored: the call reports no error but leaves no
    // field active. This has to come before TakeBytes, which takes the bytes out of the stream.
    SwapIStream cutShort(out.GetBytes().data(), out.GetBytes().size() - 1);
    Must(Active().RestoreFromHibernation(true, cutShort));
    EXPECT_FALSE(Active().IsActive());

    SwapIStream in(out.TakeBytes());
    Must(Active().RestoreFromHibernation(true, in));
    EXPECT_EQ(Focus(), "item 2");
    EXPECT_EQ(Active().GetTextObj().GetSelectionEnd(), 4u);
    Must(Model().Commit());
    // Jam in the second row became Jammer. The edit had been reverted, so this text can only have
    // come from the saved bytes.
    EXPECT_EQ(Committed(invoices.item), (Texts{"Tea", "Jammer"}));
}

TEST_F(EditingTest, PastesFromTheLastVisitedRecordAndMovesOn) {
    EXPECT_EQ(Model().PasteCurrentDate(), Error::kCommandUnavailable);
    Must(Enter(customers.name));
    Must(Model().GotoNextRow(true));
    // Takes the name from Ada's record, the one visited before, into the second record and then
    // moves on to the city.
    Must(Model().PasteFromLastRecord(true));
    EXPECT_EQ(Focus(), "city");
    EXPECT_EQ(CurrentName(), "Ada");
}

TEST_F(EditingTest, CopiesRecordsWithALineForEachPortalRow) {
    // Tab and return separate cells and lines in the copy, so within a value they come out as a
    // space and a vertical tab.
    EditRecord(File(), HBAbstractKey::FromSerial(2), {{customers.name, "G\tH\rI"}});
    Text all;
    Must(Model().CopyRecord(true, all));
    // A second portal row leaves the record's own columns empty, hence three tabs before Jam; a
    // record without invoices still gets its cells for item and amount.
    EXPECT_EQ(all.GetString(), u"1\tAda\tLondon\tTea\t5\r\t\t\tJam\t7\r2\tG H\vI\tLondon\t\t\r3\tLinus\tHelsinki\t\t");

    Must(Model().SelectRow(3));
    Text one;
    Must(Model().CopyRecord(false, one));
    EXPECT_EQ(one.GetString(), u"3\tLinus\tHelsinki\t\t");
}

}  // namespace
}  // namespace Zelto::Test
