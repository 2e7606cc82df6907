// What steps name in their file, pasted into another file that has items of the same names under other keys.

#include <string>
#include <vector>

#include "basekit/locale/Locale.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/records/sets/DBRequestSet.h"
#include "datacore/schema/DBSortSpec.h"
#include "engine/script/LayoutTransitionAnimations.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepSlots.h"
#include "engine/script/menus/TFCustomMenuSet.h"
#include "engine/script/menus/TFCustomMenuSetCatalog.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/SolutionBuilder.h"

#include "StepXMLFixture.h"

namespace Zelto::Test {
namespace {

using S = StepId;

std::string Id(const HBAbstractKey& key) { return std::to_string(key.GetSerialKeyValue()); }

// Both files have a table Items with a field Name, but the two fields have different keys. A
// result equal to mOtherField therefore shows that the paste looked the field up in its own file
// and did not copy the key.
class StepReferenceTest : public StepXMLTest {
protected:
    void SetUp() override {
        StepXMLTest::SetUp();
        mField = AddField(u"Name");
        mOtherItems = AddTable(mOther.File(), u"Items");
        // A field first, so that the field the paste must find has another key than in the source.
        Zelto::Test::AddField(mOther.File(), mOtherItems, u"Spare");
        mOtherField = Zelto::Test::AddField(mOther.File(), mOtherItems, u"Name");
    }

    // This field belongs to the file that steps are written from; the two members below belong to
    // the file they are pasted into.
    DBFieldSpec mField;
    HBAbstractKey mOtherItems;
    DBFieldSpec mOtherField;
};

TEST_F(StepReferenceTest, AScriptIsFoundByNameAndPreferablyById) {
    Zelto::Test::AddScript(mOther.File(), u"Spare");
    // Two scripts share a name, so the name alone cannot decide: the id of the second picks the
    // second, and an id that neither has falls back on the first.
    const HBAbstractKey first = Zelto::Test::AddScript(mOther.File(), u"Report");
    const HBAbstractKey second = Zelto::Test::AddScript(mOther.File(), u"Report");
    const HBAbstractKey folder = Zelto::Test::AddScript(mOther.File(), u"Tools");
    {
        // The flag turns the script Tools into the start of a folder. The braces end the life of
        // this object before the pastes search the catalog.
        TFScript marker(mOther->GetScriptCatalog(), folder);
        ASSERT_EQ(marker.Open(), Error::kNone);
        marker.SetMemberFlags(DBCatalogMember::kFolderStart);
        ASSERT_EQ(marker.Commit(), Error::kNone);
    }
    struct Case {
        std::string reference;
        HBAbstractKey expected;
        int logged;
    };
    // A good id does not make up for a wrong name: Missing with the id of the first script gives
    // KUnknown and an error. An id without a name is enough if it fits; if it does not, the key is
    // KNull and nothing is reported.
    const Case cases[] = {
        {"<Script name=\"Report\" id=\"" + Id(second) + "\"/>", second, 0},
        {"<ScriptReference name=\"Report\" id=\"9999\"/>", first, 0},
        {"<Script name=\"Missing\" id=\"" + Id(first) + "\"/>", KUnknown, Error::kScriptMissing},
        // Folder markers are no scripts.
        {"<Script name=\"Tools\" id=\"" + Id(folder) + "\"/>", KUnknown, Error::kScriptMissing},
        {"<Script id=\"" + Id(first) + "\"/>", first, 0},
        {"<Script id=\"9999\"/>", KNull, 0},
        // Without an id the name is not looked up.
        {"<Script name=\"Report\"/>", KUnknown, Error::kScriptMissing},
    };
    for (const Case& c : cases) {
        StepLog log;
        DBError error;
        const ScriptStep& step = Read(StepWith(1, c.reference), &error, &log);
        // The flag is set even when no script was found, so the key has to be looked at to tell a
        // found script from a lost one.
        EXPECT_TRUE(step.Has(StepFlag::kScript)) << c.reference;
        EXPECT_EQ(step.GetReferenceKey(), c.expected) << c.reference;
        EXPECT_EQ(error.GetNumber(), c.logged) << c.reference << log.lines;
    }
}

TEST_F(StepReferenceTest, AScriptReferenceIsWrittenAndPastedByName) {
    const HBAbstractKey source = AddScript(u"Report");
    Zelto::Test::AddScript(mOther.File(), u"Spare");
    const HBAbstractKey destination = Zelto::Test::AddScript(mOther.File(), u"Report");
    ScriptStep& perform = AddStep(S::kPerformScript, false);
    perform.SetScriptKey(source);
    const std::string written = Write(perform);
    EXPECT_NE(written.find("<Script id=\"" + Id(source) + "\" name=\"Report\"></Script>"), std::string::npos)
        << written;
    EXPECT_EQ(Read(written).GetReferenceKey(), destination);
    // Outside the older form the element carries the script's UUID as well.
    auto modern = MakeRefCounted<TF_XML_Results>(0);
    RefCountedObjPtr<DBCatalogItemList> sourceItems(mList);
    XMLScriptStep::GenerateScriptStep(modern, nullptr, sourceItems, perform, false, false, false);
    const std::string reference = WriteDocument(modern);
    // This is the UUID of the source script. The paste below still ends at the script of the same
    // name in the other file, as it did without the UUID.
    const std::string uuid = TFScript(Scripts(), source).GetUUID().ConvertToHex().ToUTF8();
    EXPECT_NE(reference.find("<ScriptReference id=\"" + Id(source) + "\" name=\"Report\" UUID=\"" + uuid + "\">"),
              std::string::npos)
        << reference;
    EXPECT_EQ(Read(reference).GetReferenceKey(), destination);

    // A paste of scripts together with a step that calls one sends it to the new script.
    const HBAbstractKey pasted = Zelto::Test::AddScript(mOther.File(), u"Report");
    // The entry leads from the name and id in the text to the script that came with the paste.
    // Without it the step would go to the destination script, the first of the two named Report,
    // as in the pastes above.
    const XMLIScriptStep::ScriptRemappings remappings = {
        {{u"Report", source.GetSerialKeyValue()}, {u"Report", source, pasted}}};
    auto tree = ParseDocument(written);
    // The importer fills a step that is already in the list, so a comment step is added first and
    // Import turns it into the step of the text.
    ScriptStep& step = Pasted()[Pasted().Add(S::kComment, false)];
    RefCountedObjPtr<DBCatalogItemList> items(&Pasted());
    XMLIScriptStep(tree, tree->GetNextPeer(nullptr), items, step, &remappings, nullptr).Import();
    EXPECT_EQ(step.GetReferenceKey(), pasted);
}

TEST_F(StepReferenceTest, AFieldIsFoundByNameThenById) {
    ScriptStep& set = AddStep(S::kSetField, false);
    set.SetFieldSpec(mField);
    StepLog log;
    // The id in the text is that of the source field, yet the field of the same name is found, and
    // without a line in the log.
    EXPECT_EQ(Read(Write(set), nullptr, &log).GetFieldSpec(), mOtherField);
    EXPECT_EQ(log.lines, "");

    // A name that the table lacks falls back on an id that it has, and is still reported.
    const std::string byId = "<Field table=\"Items\" name=\"Gone\" id=\"" + Id(mOtherField.GetFieldKey()) + "\"/>";
    DBError error;
    EXPECT_EQ(Read(StepWith(76, byId), &error).GetFieldSpec(), mOtherField);
    EXPECT_EQ(error.GetNumber(), Error::kFieldMissing);
    const ScriptStep& unknown = Read(StepWith(76, "<Field table=\"Items\" name=\"Gone\" id=\"9999\"/>"), &error);
    // The table was found, so its key is kept and just the field is KUnknown. The repetition is 1,
    // as the text gives none.
    EXPECT_EQ(unknown.GetFieldSpec(), DBFieldSpec(mOtherItems, KUnknown, 1));
    EXPECT_EQ(error.GetNumber(), Error::kFieldMissing);

    // A variable, without "name", is no field and nothing is reported.
    const ScriptStep& variable = Read(StepWith(76, "<Field repetition=\"3\">$total</Field>"), &error);
    // The spec holds the repetition, while the name of the variable goes to a text slot. The error
    // object still held kFieldMissing from the paste before, so the 0 below also shows that Read
    // sets it anew.
    EXPECT_EQ(variable.GetFieldSpec(), DBFieldSpec::Variable(3));
    EXPECT_EQ(variable.GetTextData(Pasted(), ScriptStep::kTargetVariableSlot), u"$total");
    EXPECT_EQ(error.GetNumber(), 0);
}

TEST_F(StepReferenceTest, ALayoutIsFoundByNameAndAMissingOneReportedWhenItWasChosen) {
    const HBAbstractKey layout = AddLayout(mDatabase.File(), u"List", mField.GetTableKey());
    AddLayout(mOther.File(), u"Spare", mOtherItems);
    const HBAbstractKey other = AddLayout(mOther.File(), u"List", mOtherItems);
    ScriptStep& go = AddStep(S::kGoToLayout, false);
    // The kind of destination is stored apart from the layout: this choice and its flag say that a
    // layout was selected, and the key below says which one.
    go.SetExternalID(StepChoice::Layout::kSelected);
    go.SetFlag(StepFlag::kChoice, true);
    go.SetLayoutKey(layout);
    go.SetListValue(*mList, ScriptStep::kAnimationSlot, LayoutTransitionAnimations::kSlideToBottom);
    const std::string written = Write(go);
    EXPECT_NE(written.find("<Layout id=\"" + Id(layout) + "\" name=\"List\"></Layout>"), std::string::npos) << written;
    EXPECT_NE(written.find("<Animation value=\"SlideToBottom\"></Animation>"), std::string::npos) << written;
    const ScriptStep& pasted = Read(written);
    EXPECT_EQ(pasted.GetReferenceKey(), other);
    EXPECT_EQ(StoredPasted(pasted).listValues.at(ScriptStep::kAnimationSlot),
              LayoutTransitionAnimations::kSlideToBottom);

    // The same lost layout is pasted twice, and it is an error just for the destination that needs
    // it. Its id is a valid one in the other file, but a layout is not taken by id when the name
    // does not fit: the key is KUnknown both times.
    for (const auto& [choice, logged] :
         {std::pair<const char*, int>{"SelectedLayout", Error::kLayoutMissing}, {"OriginalLayout", 0}}) {
        DBError error;
        const std::string document = std::string("<LayoutDestination value=\"") + choice +
                                     "\"/><Layout name=\"Gone\" id=\"" + Id(other) + "\"/>";
        const ScriptStep& missing = Read(StepWith(6, document), &error);
        EXPECT_EQ(error.GetNumber(), logged) << choice;
        EXPECT_TRUE(missing.Has(StepFlag::kLayout));
        EXPECT_EQ(missing.GetReferenceKey(), KUnknown);
    }

    // A new window never plays a transition.
    ScriptStep& window = AddStep(S::kNewWindow, false);
    // The value is stored, so the missing element shows that the writer leaves it out for this
    // step, not that there was nothing to write.
    window.SetListValue(*mList, ScriptStep::kAnimationSlot, LayoutTransitionAnimations::kZoomIn);
    EXPECT_EQ(Write(window).find("Animation"), std::string::npos);
}

TEST_F(StepReferenceTest, FindRequestsComeBackInOrderWithTheirOmitState) {
    ScriptStep& find = AddStep(S::kPerformFind, false);
    const std::shared_ptr<DBRequestSet> requests = DBRequestSet::Create(mDatabase.File());
    // A request is a list of pairs of field and criterion, followed by its omit state; the true of
    // the second one is written as the operation Exclude.
    requests->AddRequest({{{mField, u"=Smith"}}, false});
    requests->AddRequest({{{mField, u"$name"}}, true});
    find.SetFindRequestSet(*mList, *requests);
    const std::string written = Write(find);
    EXPECT_NE(written.find("<RequestRow operation=\"Exclude\"><Criteria><Field table=\"Items\" id=\"" +
                           Id(mField.GetFieldKey()) + "\" name=\"Name\"></Field><Text>$name</Text></Criteria>"),
              std::string::npos)
        << written;

    const ScriptStep& pasted = Read(written);
    const std::shared_ptr<DBRequestSet> read = DBRequestSet::Create(mOther.File());
    pasted.GetFindRequestSet(Pasted(), *read);
    const std::vector<DBRequest> expected = {{{{mOtherField, u"=Smith"}}, false}, {{{mOtherField, u"$name"}}, true}};
    // The criteria must stay as they were typed, $name included, while their fields are now those
    // of the other file.
    EXPECT_EQ(read->GetRequests(), expected);
    // This check starts from the text of the pasted step, because the first text carries the id of
    // the source field and would differ. From here on, reading and writing must change nothing.
    const std::string again = WritePasted(pasted);
    EXPECT_EQ(WritePasted(Read(again)), again);

    // A row of an unknown operation is a normal request; an empty criterion sets nothing.
    StepLog log;
    DBError error;
    const ScriptStep& odd = Read(StepWith(28,
                                          "<Query><RequestRow operation=\"Skip\"><Criteria><Field table=\"Items\" "
                                          "name=\"Name\" id=\"1\"/><Text></Text></Criteria></RequestRow><Bogus/>"
                                          "</Query>"),
                                 &error, &log);
    // The set still holds the two requests of the first paste and is emptied, so that what is
    // compared next comes from this step.
    read->ClearSet();
    odd.GetFindRequestSet(Pasted(), *read);
    // The row counts as a request even though its criterion is dropped: the result is one default
    // request and not an empty set.
    EXPECT_EQ(read->GetRequests(), std::vector<DBRequest>{DBRequest{}});
    EXPECT_NE(log.lines.find("operation"), std::string::npos) << log.lines;
    EXPECT_NE(log.lines.find("Bogus"), std::string::npos) << log.lines;
}

TEST_F(StepReferenceTest, FindCriteriaKeepTheirMeaningInAFileOfAnotherLanguage) {
    // The criterion of a number field travels in one fixed form, and each file reads it in its own.
    const auto amountIn = [](DBFileUser& file) {
        // The type matters: in a number field the decimal sign of a criterion depends on the
        // language of the file.
        return Zelto::Test::AddField(file, AddTable(file, u"Orders"), u"Amount", DBDataType::kNumber);
    };
    EngineDatabase english{Locale(LocaleType::kEnglish)};
    EngineDatabase german{Locale(LocaleType::kGerman)};
    const DBFieldSpec source = amountIn(english.File());
    const DBFieldSpec destination = amountIn(german.File());

    // Each file here has its own locale, so the step is built in a script of the English one, then
    // written and read without the helpers that the other tests use.
    const HBAbstractKey copied = Zelto::Test::AddScript(english.File(), u"Find", [&](ScriptStepList& steps) {
        ScriptStep& find = steps[steps.Add(S::kPerformFind, false)];
        const std::shared_ptr<DBRequestSet> requests = DBRequestSet::Create(english.File());
        requests->AddRequest({{{source, u">1.5"}}, false});
        find.SetFindRequestSet(steps, *requests);
    });
    TFScript script(english->GetScriptCatalog(), copied);
    ScriptStepListIter steps = script.GetStepList();
    auto tree = MakeRefCounted<TF_XML_Results>(16);
    RefCountedObjPtr<DBCatalogItemList> items(&*steps);
    XMLScriptStep::GenerateScriptStep(tree, nullptr, items, (*steps)[0], false, false, false);
    const std::string written = WriteDocument(tree);
    // The text has the decimal point and the > as an entity, as character data in XML may carry
    // it.
    EXPECT_NE(written.find("<Text>&gt;1.5</Text>"), std::string::npos) << written;

    TFScript pasted(german->GetScriptCatalog());
    ASSERT_EQ(pasted.Create(), Error::kNone);
    ScriptStepListIter into = pasted.GetStepList();
    ScriptStep& step = (*into)[into->Add(S::kComment, false)];
    auto parsed = ParseDocument(written);
    RefCountedObjPtr<DBCatalogItemList> destinationItems(&*into);
    XMLIScriptStep(parsed, parsed->GetNextPeer(nullptr), destinationItems, step, nullptr, nullptr).Import();
    const std::shared_ptr<DBRequestSet> read = DBRequestSet::Create(german.File());
    step.GetFindRequestSet(*into, *read);
    // The same amount now has a decimal comma: >1.5 was typed in the English file and >1,5 is what
    // the German file must hold.
    const std::vector<DBRequest> expected = {{{{destination, u">1,5"}}, false}};
    EXPECT_EQ(read->GetRequests(), expected);
}

TEST_F(StepReferenceTest, ASortOrderComesBackAndAMissingValueListIsReported) {
    ScriptStep& sort = AddStep(S::kSortRecords, false);
    DBSortSpec order;
    order.AddEntry(DBSortSpec::Entry(mField, DBSortSpec::Entry::SortOrder::kDescending));
    sort.SetSortSpec(*mList, order);
    const ScriptStep& pasted = Read(Write(sort));
    DBSortSpec read;
    pasted.GetSortSpec(Pasted(), read);
    // ASSERT ends the test here if the order is empty, since the next lines index its first entry.
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.GetEntries()[0].field, mOtherField);
    EXPECT_EQ(read.GetEntries()[0].order, DBSortSpec::Entry::SortOrder::kDescending);

    DBError error;
    // The step that comes back is not looked at. The sort field is found by its name, so the error
    // must come from the value list.
    Read(StepWith(39,
                  "<SortList value=\"True\"><Sort type=\"Custom\"><PrimaryField><Field table=\"Items\" "
                  "name=\"Name\" id=\"1\"/></PrimaryField><ValueList name=\"Gone\"/></Sort></SortList>"),
         &error);
    EXPECT_EQ(error.GetNumber(), Error::kValueListMissing);
}

TEST_F(StepReferenceTest, TheInputFieldsOfADialog) {
    ScriptStep& dialog = AddStep(S::kShowCustomDialog, false);
    dialog.SetFieldSpec(mField);
    // The first field is set without a slot. The second takes slot 1, and as it is a variable its
    // name goes to the text slot that lies one after kTargetVariableSlot.
    dialog.SetFieldSpec(*mList, DBFieldSpec::Variable(), 1);
    dialog.SetTextData(*mList, u"$code", ScriptStep::kTargetVariableSlot + 1);
    dialog.SetNumericData<bool>(*mList, true, 1);
    SetFormula(dialog, 3, u"\"Code\"");
    const ScriptStep& pasted = Read(Write(dialog));
    EXPECT_EQ(pasted.GetFieldSpec(), mOtherField);
    EXPECT_EQ(pasted.GetFieldSpec(Pasted(), 1), DBFieldSpec::Variable());
    const StoredStep stored = StoredPasted(pasted);
    EXPECT_EQ(stored.texts.at(ScriptStep::kTargetVariableSlot + 1), "$code");
    EXPECT_EQ(stored.calculations.at(3), "\"Code\"");
    EXPECT_EQ(stored.numbers.at(1), 1);

    StepLog log;
    const std::string four = "<InputFields><InputField/><InputField/><InputField/><InputField/></InputFields>";
    // Four empty fields in one dialog must leave a line in the log that names the element.
    Read(StepWith(87, four), nullptr, &log);
    EXPECT_NE(log.lines.find("|11|"), std::string::npos) << log.lines;
    EXPECT_NE(log.lines.find("InputField"), std::string::npos) << log.lines;
}

TEST_F(StepReferenceTest, APrivilegeSetIsTakenByIdOnlyWhenItIsBuiltIn) {
    const HBAbstractKey own = AddPrivilegeSet(mOther.File(), u"Clerks", [](DBPrivileges&) {});
    struct Case {
        std::string element;
        HBAbstractKey expected;
        int logged;
    };
    // KIndex is taken by its id whatever the name says. The id of Clerks is just as valid in this
    // file, but with a wrong name it is refused as a missing set. With no name and an id that is
    // not built in, the error is kDataMissing.
    const Case cases[] = {
        {"<PrivilegeSet name=\"Anything\" id=\"" + Id(KIndex) + "\"/>", KIndex, 0},
        {"<PrivilegeSet name=\"Clerks\" id=\"9999\"/>", own, 0},
        {"<PrivilegeSet name=\"Gone\" id=\"" + Id(own) + "\"/>", KUnknown, Error::kPrivilegeSetMissing},
        {"<PrivilegeSet id=\"9999\"/>", KUnknown, Error::kDataMissing},
    };
    for (const Case& c : cases) {
        DBError error;
        EXPECT_EQ(Read(StepWith(134, c.element), &error).GetReferenceKey(), c.expected) << c.element;
        EXPECT_EQ(error.GetNumber(), c.logged) << c.element;
    }
    // Written by name, and found by it.
    ScriptStep& add = AddStep(S::kAddAccount, false);
    // The source file needs a set of its own named Clerks, since the step stores a key and the
    // writer has to find the name for it.
    add.SetPrivilegeKey(AddPrivilegeSet(mDatabase.File(), u"Clerks", [](DBPrivileges&) {}));
    const std::string written = Write(add);
    EXPECT_NE(written.find("name=\"Clerks\""), std::string::npos) << written;
    EXPECT_EQ(Read(written).GetReferenceKey(), own);
}

TEST_F(StepReferenceTest, AMenuSetIsFoundByNameAndTheStandardOneById) {
    const auto addSet = [](TFFileUser& file, const unistring& name) {
        TFCustomMenuSet set(file.GetMenuSetCatalog());
        // These are EXPECT and not ASSERT because a failing ASSERT returns without a value, which
        // a lambda that returns a key cannot do.
        EXPECT_EQ(set.Create(), Error::kNone);
        EXPECT_EQ(set.SetName(name), Error::kNone);
        EXPECT_EQ(set.Commit(), Error::kNone);
        return set.GetKey();
    };
    addSet(mOther.File(), u"Spare");
    const HBAbstractKey other = addSet(mOther.File(), u"Shop");
    ScriptStep& install = AddStep(S::kInstallMenuSet, false);
    install.SetMenuSetKey(addSet(mDatabase.File(), u"Shop"));
    EXPECT_EQ(Read(Write(install)).GetReferenceKey(), other);

    // The standard set was added to neither file by this test, and its key must come back
    // unchanged.
    install.SetMenuSetKey(KStandardMenuSet);
    EXPECT_EQ(Read(Write(install)).GetReferenceKey(), KStandardMenuSet);

    DBError error;
    const ScriptStep& missing = Read(StepWith(142, "<CustomMenuSet name=\"Gone\" id=\"" + Id(other) + "\"/>"), &error);
    EXPECT_EQ(error.GetNumber(), Error::kMenuSetMissing);
    // A missing menu set leaves KNull, where a missing script with a name or a missing layout
    // leaves KUnknown. The id in the text belongs to the set Shop, which is not taken in its
    // place.
    EXPECT_EQ(missing.GetReferenceKey(), KNull);
}

}  // namespace
}  // namespace Zelto::Test
