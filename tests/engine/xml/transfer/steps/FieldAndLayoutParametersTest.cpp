/*
 * Puts script steps through transfer XML and back, and checks that the fields, layouts,
 * repetitions, sort orders and data sources they refer to survive. Most cases fill a new step at
 * the end of mList, write it into a fresh document of one version, and compare the copy that
 * reading adds to the same list. Formulas, texts and list values are reached through mList by slot
 * number, so a check needs both the list and the step. The case with a second file instead calls
 * the writer and reader of the layout reference directly, on a parameters element built by hand.
 */
#include "StepXMLFixture.h"
#include "datacore/file/DBSession.h"
#include "datacore/schema/DBSortSpec.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/xml/transfer/steps/ScriptStepXML.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/SolutionBuilder.h"

namespace Zelto::Test {
namespace {

using enum StepId;

class FieldAndLayoutParametersTest : public StepXMLFixture {
protected:
    // Gives the formula held in the slot as UTF-8, so that tests can compare it with a plain
    // string literal.
    std::string Calculation(const ScriptStep& step, int16_t slot) const {
        unistring text;
        step.GetCalculationString(*mList, text, slot);
        return text.ToUTF8();
    }
    /// The step at `index` written in the form of `version` and read back as a new step.
    ScriptStep& CopyThrough(const char16_t* version, int index) {
        // The document has to come first, since it settles which form the step is written in.
        NewDocument(version);
        return RoundTrip(index);
    }
};

TEST_F(FieldAndLayoutParametersTest, FieldsAndTargetsComeBackWithTheirRepetitions) {
    const DBFieldSpec name = AddField(u"Name");
    for (const char16_t* version : {kOlderVersion, kNewerVersion}) {
        // A field with a fixed repetition.
        ScriptStep& field = AddStep(kGoToField, true);
        field.SetFieldSpec(DBFieldSpec(name.GetTableKey(), name.GetFieldKey(), 3));
        // The index is taken before the trip, while the new step is still last; afterwards the
        // last entry is the copy.
        const ScriptStep& fieldCopy = CopyThrough(version, mList->GetCount() - 1);
        EXPECT_EQ(fieldCopy.GetFieldSpec(), DBFieldSpec(name.GetTableKey(), name.GetFieldKey(), 3))
            << unistring(version).ToUTF8();

        // A target field whose repetition a calculation gives: it stays a calculation in its slot.
        ScriptStep& target = AddStep(kInsertCurrentDate, true);
        // The spec leaves the repetition open and the formula in the slot supplies it, so the two
        // have to travel together.
        target.SetFieldSpec(DBFieldSpec(name.GetTableKey(), name.GetFieldKey(), DBFieldSpec::kAnyRepetition));
        SetFormula(target, ScriptStep::kTargetRepetitionSlot, u"2 + 1");
        const ScriptStep& targetCopy = CopyThrough(version, mList->GetCount() - 1);
        EXPECT_EQ(targetCopy.GetFieldSpec().GetFieldKey(), name.GetFieldKey());
        // Had the formula been worked out on the way, the spec would hold 3 here instead of
        // staying open.
        EXPECT_EQ(targetCopy.GetFieldSpec().GetRepetition(), DBFieldSpec::kAnyRepetition);
        EXPECT_EQ(Calculation(targetCopy, ScriptStep::kTargetRepetitionSlot), "2 + 1") << unistring(version).ToUTF8();

        // A variable target keeps its name and repetition.
        ScriptStep& variable = AddStep(kInsertCurrentTime, true);
        // The spec of a variable holds just the repetition; the name sits in a text slot of its
        // own, so each is checked separately.
        variable.SetFieldSpec(DBFieldSpec::Variable(4));
        variable.SetTextData(*mList, u"$when", ScriptStep::kTargetVariableSlot);
        const ScriptStep& variableCopy = CopyThrough(version, mList->GetCount() - 1);
        EXPECT_TRUE(ScriptStep::IsVariable(variableCopy.GetFieldSpec()));
        EXPECT_EQ(variableCopy.GetFieldSpec().GetRepetition(), 4);
        EXPECT_EQ(variableCopy.GetTextData(*mList, ScriptStep::kTargetVariableSlot), u"$when");
    }
}

// A formula that begins with digits is no fixed repetition.
TEST_F(FieldAndLayoutParametersTest, OnlyAWholeNumberIsAFixedRepetition) {
    const DBFieldSpec name = AddField(u"Name");
    const struct {
        const char16_t* formula;
        // What the copy's spec should hold, where 0 means that the repetition stays open and the
        // formula remains in its slot.
        int16_t repetition;
    } cases[] = {{u"2", 2}, {u"12", 12}, {u"2 + 1", 0}, {u"3 * 2", 0}, {u"0", 0}};
    for (const auto& c : cases) {
        ScriptStep& step = AddStep(kInsertCurrentDate, true);
        step.SetFieldSpec(DBFieldSpec(name.GetTableKey(), name.GetFieldKey(), DBFieldSpec::kAnyRepetition));
        SetFormula(step, ScriptStep::kTargetRepetitionSlot, c.formula);
        const ScriptStep& copy = CopyThrough(kNewerVersion, mList->GetCount() - 1);
        EXPECT_EQ(copy.GetFieldSpec().GetRepetition(), c.repetition) << unistring(c.formula).ToUTF8();
        if (c.repetition == 0) {
            EXPECT_EQ(Calculation(copy, ScriptStep::kTargetRepetitionSlot), unistring(c.formula).ToUTF8());
        }
    }
}

TEST_F(FieldAndLayoutParametersTest, LayoutsTransitionsAndRestoreComeBack) {
    const HBAbstractKey occurrence = AddTable(mDatabase.File(), u"Orders");
    // Added ahead of the wanted layout, so that a reader settling for the first layout would be
    // caught.
    AddLayout(mDatabase.File(), u"List", occurrence);
    const HBAbstractKey detail = AddLayout(mDatabase.File(), u"Detail", occurrence);
    for (const char16_t* version : {kOlderVersion, kNewerVersion}) {
        ScriptStep& go = AddStep(kGoToLayout, true);
        go.SetExternalID(5);
        go.SetLayoutKey(detail);
        go.SetListValue(*mList, ScriptStep::kAnimationSlot, 13);
        const ScriptStep& copy = CopyThrough(version, mList->GetCount() - 1);
        EXPECT_EQ(copy.GetReferenceKey(), detail) << unistring(version).ToUTF8();
        EXPECT_EQ(copy.GetExternalID(), 5);
        // The fallback of -1 keeps a lost list value from passing as the expected 13.
        EXPECT_EQ(copy.GetListValueOr(*mList, ScriptStep::kAnimationSlot, -1), 13);

        ScriptStep& byName = AddStep(kGoToLayout, true);
        byName.SetExternalID(3);
        SetFormula(byName, StepSlot::Layout::kCalculation, u"\"Detail\"");
        const ScriptStep& nameCopy = CopyThrough(version, mList->GetCount() - 1);
        EXPECT_EQ(nameCopy.GetExternalID(), 3);
        EXPECT_EQ(Calculation(nameCopy, StepSlot::Layout::kCalculation), "\"Detail\"");

        // Both passes add to the same file, so the version in the name keeps the second field from
        // repeating the first one's name.
        const DBFieldSpec amount = AddField(u"Amount" + unistring(version));
        ScriptStep& sort = AddStep(kSortRecords, true);
        sort.SetFlag(StepFlag::kRestore, true);
        sort.SetSortSpec(*mList, DBSortSpec{DBSortSpec::Entry(amount)});
        const ScriptStep& sortCopy = CopyThrough(version, mList->GetCount() - 1);
        EXPECT_TRUE(sortCopy.Has(StepFlag::kRestore));
        DBSortSpec read;
        sortCopy.GetSortSpec(*mList, read);
        // Stops the test on an empty sort order, before the first entry is read.
        ASSERT_EQ(read.size(), 1u) << unistring(version).ToUTF8();
        EXPECT_EQ(read[0].field.GetFieldKey(), amount.GetFieldKey());
    }
}

// A layout of another file is found in that file, or keeps its id there when the file is out of reach.
TEST_F(FieldAndLayoutParametersTest, ALayoutOfAnotherFileComesBack) {
    const UniversalPath path = UniversalPath::FromUserEntryFormat(mDatabase.Path().GetUserEntryFormat() + u".Remote");
    std::shared_ptr<DBFileUser> other;
    ASSERT_EQ(mDatabase.Session().CreateFileUser(path, Locale(), other), Error::kNone);
    // The cast is unchecked and relies on the session creating a TFFileUser; `other` owns the file
    // and must outlive this reference.
    TFFileUser& remote = static_cast<TFFileUser&>(*other);
    AddLayout(remote, u"First", kFirstOccurrence);
    AddLayout(remote, u"Second", kFirstOccurrence);
    const HBAbstractKey wanted = AddLayout(remote, u"Wanted", kFirstOccurrence);
    // Shares its name with the remote layout, so a lookup by name in the wrong file would find
    // this one. The two layouts added before the remote one help to keep the keys of the pair
    // apart.
    AddLayout(mDatabase.File(), u"Wanted", AddTable(mDatabase.File(), u"Local"));

    DBFileReference source(mDatabase.File(), KUnknown);
    ASSERT_EQ(source.Create(), Error::kNone);
    ASSERT_EQ(source.SetName(u"Remote"), Error::kNone);
    ASSERT_EQ(source.SetUniversalPathListFromString(path.GetUserEntryFormat()), Error::kNone);
    ASSERT_EQ(source.Commit(), Error::kNone);
    // This occurrence links the step to the other file: the step names the occurrence, the
    // occurrence names the data source, and the source holds the path.
    const HBAbstractKey occurrence = AddOccurrence(mDatabase.File(), u"Remote orders", kFirstTable, source.GetKey());

    ScriptStep& related = AddStep(kGoToRelatedRecord, true);
    related.SetExternalID(5);
    // With this option on, the layout key below belongs to the file behind the occurrence and not
    // to the local one.
    related.SetFlag(StepFlag::GoToRelatedRecord::kUseExternalLayouts, true);
    related.SetTableAliasKey(*mList, occurrence, StepSlot::kMain);
    related.SetLayoutKey(wanted);

    NewDocument(kNewerVersion);
    TF_XML_Result* parameters = mXML->AddChild(u"ParameterValues", {}, mRoot);
    const auto writer = ScriptStepXML::CREATE(&related, mList, kCurrentXMLVersion, mXML, parameters);
    TF_XML_Result* reference = writer->SerializeLayoutReference(parameters);
    ASSERT_TRUE(reference);
    ASSERT_TRUE(Child(reference, u"DataSourceReference"));

    // Held by value, so the reader fills this local object while mList keeps the step as it was
    // added.
    ScriptStep copy = AddStep(kGoToRelatedRecord, false);
    ScriptStepXML::CREATE(&copy, mList, kCurrentXMLVersion, mXML, parameters)->DeserializeLayoutReference(parameters);
    EXPECT_EQ(copy.GetReferenceKey(), wanted);

    // Out of reach, the layout keeps the id it has there.
    const HBAbstractKey lost = [&] {
        // The checks in this lambda are EXPECTs because a GoogleTest ASSERT returns without a
        // value, which a function returning a key cannot do.
        DBFileReference missing(mDatabase.File(), KUnknown);
        EXPECT_EQ(missing.Create(), Error::kNone);
        EXPECT_EQ(missing.SetName(u"Lost"), Error::kNone);
        EXPECT_EQ(missing.SetUniversalPathListFromString(u"file:nowhere/lost.tfp12"), Error::kNone);
        EXPECT_EQ(missing.Commit(), Error::kNone);
        return missing.GetKey();
    }();
    ASSERT_NE(lost, KUnknown);
    // Only the data source's name changes, which points the same reference at a source whose file
    // does not exist. The layout's own name and id stay as written.
    mXML->SetAttribute(u"name", u"Lost", Child(reference, u"DataSourceReference"));
    ScriptStep lostCopy = AddStep(kGoToRelatedRecord, false);
    ScriptStepXML::CREATE(&lostCopy, mList, kCurrentXMLVersion, mXML, parameters)
        ->DeserializeLayoutReference(parameters);
    // A fallback to the local file would find its "Wanted" layout by name, so this also checks
    // that the reader does not look there.
    EXPECT_EQ(lostCopy.GetReferenceKey(), wanted);
}

}  // namespace
}  // namespace Zelto::Test
