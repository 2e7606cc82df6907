/*
 * Round-trip tests for script steps that handle windows, related records, URLs and selections.
 * Each case adds a step to the list, fills in its parameters, sends it through a fresh document
 * with CopyThrough and compares the step that comes back. The loops repeat this for the older and
 * the newer document form. Originals and copies stay in one list, which grows as a test runs, so a
 * step's index has to be taken right after it is added.
 */
#include "StepXMLFixture.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/SolutionBuilder.h"

namespace Zelto::Test {
namespace {

using enum StepId;
namespace Window = StepSlot::Window;
namespace Related = StepFlag::GoToRelatedRecord;

class WindowAndURLParametersTest : public StepXMLFixture {
protected:
    // The formula is looked up through `mList`, so `step` has to belong to that list.
    std::string Calculation(const ScriptStep& step, int16_t slot) const {
        unistring text;
        step.GetCalculationString(*mList, text, slot);
        return text.ToUTF8();
    }
    // Replaces `mXML` and `mRoot`, so elements of an earlier document must not be used after this
    // call.
    ScriptStep& CopyThrough(const char16_t* version, int index) {
        NewDocument(version);
        return RoundTrip(index);
    }
    uint32_t Style(const ScriptStep& step) const { return step.GetNumericData<uint32_t>(*mList, Window::kStyle); }
};

TEST_F(WindowAndURLParametersTest, WindowStepsComeBackInBothForms) {
    const HBAbstractKey layout = AddLayout(mDatabase.File(), u"Popup", AddTable(mDatabase.File(), u"Notes"));
    for (const char16_t* version : {kOlderVersion, kNewerVersion}) {
        ScriptStep& window = AddStep(kNewWindow, true);
        window.SetExternalID(5);
        window.SetLayoutKey(layout);
        // This differs from the 0x370602 expected of a step without a style, so a style lost on
        // the way and replaced by the default would fail the comparison.
        window.SetNumericData<uint32_t>(*mList, 0x10602, Window::kStyle);
        SetFormula(window, Window::kName, u"\"Notes\"");
        SetFormula(window, Window::kHeight, u"300");
        SetFormula(window, Window::kLeft, u"40");
        // The count is read before the copy joins the list, so the index names the step just
        // added: with three steps there before, the count is 4 and the index 3.
        const ScriptStep& copy = CopyThrough(version, mList->GetCount() - 1);
        EXPECT_EQ(copy.GetReferenceKey(), layout) << unistring(version).ToUTF8();
        EXPECT_EQ(Style(copy), 0x10602u);
        EXPECT_EQ(Calculation(copy, Window::kName), "\"Notes\"");
        EXPECT_EQ(Calculation(copy, Window::kHeight), "300");
        EXPECT_EQ(Calculation(copy, Window::kLeft), "40");

        ScriptStep& select = AddStep(kSelectWindow, true);
        select.SetExternalID(1);
        select.SetFlag(StepFlag::kLimitToCurrentFile, true);
        SetFormula(select, Window::kName, u"\"Main\"");
        const ScriptStep& selected = CopyThrough(version, mList->GetCount() - 1);
        EXPECT_EQ(selected.GetExternalID(), 1);
        EXPECT_TRUE(selected.Has(StepFlag::kLimitToCurrentFile));
        EXPECT_EQ(Calculation(selected, Window::kName), "\"Main\"");

        ScriptStep& current = AddStep(kCloseWindow, true);
        current.SetExternalID(0);
        EXPECT_EQ(CopyThrough(version, mList->GetCount() - 1).GetExternalID(), 0);
    }
    // Without a style of its own a new window is written with the default one.
    ScriptStep& plain = AddStep(kNewWindow, false);
    // Not an identity round trip: 0 goes in and 0x370602 comes back, because a zero style counts
    // as none.
    plain.SetNumericData<uint32_t>(*mList, 0, Window::kStyle);
    EXPECT_EQ(Style(CopyThrough(kOlderVersion, mList->GetCount() - 1)), 0x370602u);
}

TEST_F(WindowAndURLParametersTest, RelatedRecordsComeBackWithTheirOptions) {
    const HBAbstractKey occurrence = AddTable(mDatabase.File(), u"Lines");
    const HBAbstractKey layout = AddLayout(mDatabase.File(), u"Lines", occurrence);
    for (const char16_t* version : {kOlderVersion, kNewerVersion}) {
        for (const bool newWindow : {false, true}) {
            ScriptStep& related = AddStep(kGoToRelatedRecord, true);
            related.SetTableAliasKey(*mList, occurrence, StepSlot::kMain);
            related.SetExternalID(5);
            related.SetLayoutKey(layout);
            related.SetFlag(Related::kShowOnlyRelated | Related::kMatchAllRecords, true);
            related.SetFlag(Related::kShowInNewWindow, newWindow);
            // Set in both passes, but compared only in the one without a new window.
            related.SetListValue(*mList, ScriptStep::kAnimationSlot, 4);
            if (newWindow) SetFormula(related, Window::kName, u"\"Lines\"");
            // Copied by value before reading adds a step to the list, so the flags compared below
            // don't depend on what `related` refers to by then.
            const ScriptStep original = related;
            const ScriptStep& copy = CopyThrough(version, mList->GetCount() - 1);
            EXPECT_EQ(copy.GetTableAliasKey(*mList, StepSlot::kMain), occurrence) << unistring(version).ToUTF8();
            EXPECT_EQ(copy.GetReferenceKey(), layout);
            // Compares the whole set of flags, so one that reading adds fails as surely as one
            // that it drops.
            EXPECT_EQ(copy.GetFlags(), original.GetFlags());
            if (newWindow) {
                EXPECT_EQ(Calculation(copy, Window::kName), "\"Lines\"");
            } else {
                // The fallback of -1 can't equal 4, so a missing value fails too.
                EXPECT_EQ(copy.GetListValueOr(*mList, ScriptStep::kAnimationSlot, -1), 4);
            }
        }
    }
}

TEST_F(WindowAndURLParametersTest, URLsAndSelectionsComeBackInBothForms) {
    namespace Selection = StepSlot::SetSelection;
    for (const char16_t* version : {kOlderVersion, kNewerVersion}) {
        for (const bool encode : {true, false}) {
            ScriptStep& open = AddStep(kOpenURL, true);
            // The space would show any encoding applied during the transfer: the formula has to
            // come back unchanged whether the flag is set or not.
            SetFormula(open, 0, u"\"https://example.org/a b\"");
            // The flag is the negative of `encode`: true leaves it clear, false sets it.
            open.SetFlag(StepFlag::InsertFromURL::kDontEncodeURL, !encode);
            const ScriptStep& copy = CopyThrough(version, mList->GetCount() - 1);
            EXPECT_EQ(Calculation(copy, 0), "\"https://example.org/a b\"");
            EXPECT_EQ(copy.Has(StepFlag::InsertFromURL::kDontEncodeURL), !encode) << unistring(version).ToUTF8();
        }
        const DBFieldSpec notes = AddField(u"Notes" + unistring(version));
        ScriptStep& select = AddStep(kSetSelection, true);
        select.SetFieldSpec(notes);
        SetFormula(select, Selection::kStart, u"2");
        SetFormula(select, Selection::kEnd, u"5");
        const ScriptStep& selected = CopyThrough(version, mList->GetCount() - 1);
        EXPECT_EQ(selected.GetFieldSpec().GetFieldKey(), notes.GetFieldKey());
        EXPECT_EQ(Calculation(selected, Selection::kStart), "2");
        EXPECT_EQ(Calculation(selected, Selection::kEnd), "5");
    }
}

}  // namespace
}  // namespace Zelto::Test
