/*
 * Checks that steps which refer to scripts, files, menu sets or privilege sets find the same
 * objects again after being written to XML and read back, together with their formulas and
 * options. Most tests use the fixture's whole round trip with a new document for each step. The
 * callback and insert file tests instead drive single serialiser methods through Probe on a
 * ParameterValues element they add themselves. References to another file use a second database
 * and a data source in this file that points to it; a script key from there means something only
 * along with that data source.
 */
#include "StepXMLFixture.h"
#include "datacore/file/DBSession.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "datacore/security/DBPrivileges.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/options/FileFilterSpec.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/SolutionBuilder.h"

namespace Zelto::Test {
namespace {

using enum StepId;
namespace Flag = StepFlag::PerformScript;
namespace Slot = StepSlot::PerformScript;

/// A newer-form serialiser whose parameter kinds a test calls one by one, as its dispatcher would.
struct Probe : V2_ScriptStepXML {
    using V2_ScriptStepXML::V2_ScriptStepXML;
    // Runs the given calls while a DispatcherScope is open on this probe. Some parameter kinds
    // behave differently without one: the callback state, for instance, returns null and writes
    // nothing.
    template <class Call>
    void AsDispatcher(Call call) {
        // The scope needs a name. An unnamed temporary would end at the semicolon, before the call
        // runs.
        DispatcherScope scope(*this);
        call(*this);
    }
};

// Adds to the fixture what cross-file references need: a second database, a data source pointing
// to it, and a probe for calling one parameter kind at a time.
class ReferenceParametersTest : public StepXMLFixture {
protected:
    // Holds the two sides of a cross-file reference: the data source key as this file knows it,
    // and the open user of the other file. The shared pointer keeps that user open while the test
    // adds scripts through it.
    struct OtherFile {
        HBAbstractKey reference;
        std::shared_ptr<DBFileUser> file;
        // The cast is unchecked, so it relies on the file user being a TFFileUser and on the file
        // having been opened; a null pointer must not get here.
        TFFileUser& operator*() const { return static_cast<TFFileUser&>(*file); }
    };
    /// Another database file, and this file's data source for it.
    OtherFile AddOtherFile(const unistring& name) {
        OtherFile other;
        // The other file's path is this database's path with a dot and the name added, so "Tools"
        // and "Library" give different files beside it. A name must not be used twice within one
        // test.
        const UniversalPath path =
            UniversalPath::FromUserEntryFormat(mDatabase.Path().GetUserEntryFormat() + u"." + name);
        // EXPECT is used here because an ASSERT returns without a value, which does not compile in
        // a function that returns one. After a failure the function runs on, and the test is still
        // marked as failed.
        EXPECT_EQ(mDatabase.Session().CreateFileUser(path, Locale(), other.file), Error::kNone);
        other.reference = AddDataSource(name, path.GetUserEntryFormat());
        return other;
    }
    // Creates and commits a data source in this file and returns its key. The paths are only
    // stored, not opened, so a source may point to a file that does not exist, which one of the
    // tests uses.
    HBAbstractKey AddDataSource(const unistring& name, const unistring& paths) {
        DBFileReference reference(mDatabase.File(), KUnknown);
        EXPECT_EQ(reference.Create(), Error::kNone);
        EXPECT_EQ(reference.SetName(name), Error::kNone);
        EXPECT_EQ(reference.SetUniversalPathListFromString(paths), Error::kNone);
        // The name and paths are set between Create and Commit, so the source is stored complete
        // before its key is handed out.
        EXPECT_EQ(reference.Commit(), Error::kNone);
        return reference.GetKey();
    }
    // The probe works on the caller's step and element. The tests use it as a temporary, which
    // lives until the end of the full expression, long enough for the call made on it and for
    // checking its result.
    std::unique_ptr<Probe> MakeProbe(ScriptStep& step, TF_XML_Result* element) {
        return std::make_unique<Probe>(*mList, step, mXML, element, nullptr);
    }
    // A slot that holds no formula is expected to give an empty string, which the account test
    // uses to show that a password was dropped.
    std::string Calculation(const ScriptStep& step, int16_t slot) const {
        unistring text;
        step.GetCalculationString(*mList, text, slot);
        return text.ToUTF8();
    }
};

TEST_F(ReferenceParametersTest, AScriptOfThisFileOrOfAnotherComesBack) {
    const HBAbstractKey greet = AddScript(u"Greet");
    ScriptStep& timer = AddStep(kInstallTimerScript, true);
    timer.SetScriptKey(greet);
    SetFormula(timer, StepSlot::InstallTimerScript::kInterval, u"30");
    NewDocument(kNewerVersion);
    ScriptStep& copy = RoundTrip(0);
    EXPECT_EQ(copy.GetReferenceKey(), greet);
    EXPECT_EQ(Calculation(copy, StepSlot::InstallTimerScript::kInterval), "30");

    // A script of another file is found there, not among this file's scripts of that name.
    const OtherFile other = AddOtherFile(u"Tools");
    for (const char16_t* name : {u"Setup", u"Open", u"Close"}) Zelto::Test::AddScript(*other, name);
    // Three scripts are added there before this one, so "Greet" has another key than its namesake
    // here, which the assertion confirms. With equal keys, a lookup in the wrong file would go
    // unnoticed.
    const HBAbstractKey remote = Zelto::Test::AddScript(*other, u"Greet");
    ASSERT_NE(remote, greet);
    ScriptStep& far = AddStep(kInstallTimerScript, true);
    far.SetScriptKey(remote);
    // The script key alone does not say which file it belongs to; the file reference key set here
    // does.
    far.SetFileReferenceKey(*mList, other.reference);
    NewDocument(kNewerVersion);
    TF_XML_Result* written = Write(mList->GetCount() - 1);
    const TF_XML_Result* parameter =
        mXML->GetNextPeerByAttributeValue(u"type", u"ScriptReference", Child(written, u"ParameterValues"));
    ASSERT_TRUE(parameter);
    EXPECT_TRUE(Child(parameter, u"DataSourceReference"));
    // Reads the same elements that were just inspected. They are kept for the last part of the
    // test, which changes one attribute and reads them again.
    ScriptStep& farCopy = Read(written);
    EXPECT_EQ(farCopy.GetReferenceKey(), remote);
    EXPECT_EQ(farCopy.GetFileReferenceKey(*mList), other.reference);

    // A file out of reach keeps the script's key there.
    const HBAbstractKey lost = AddDataSource(u"Lost", u"file:nowhere/lost.tfp12");
    // Renaming the source in the document points the same script reference to "Lost", which shows
    // that the data source is looked up by its name. The script cannot be looked up there, so the
    // key in the document is all there is to go by.
    mXML->SetAttribute(u"name", u"Lost", Child(parameter, u"DataSourceReference"));
    ScriptStep& lostCopy = Read(written);
    EXPECT_EQ(lostCopy.GetFileReferenceKey(*mList), lost);
    EXPECT_EQ(lostCopy.GetReferenceKey(), remote);
}

// Each pass writes three steps, each into its own document: a script of this file, one of another
// file, and one given by name.
TEST_F(ReferenceParametersTest, PerformScriptComesBackInBothForms) {
    const OtherFile other = AddOtherFile(u"Library");
    for (const char16_t* name : {u"One", u"Two"}) Zelto::Test::AddScript(*other, name);
    const HBAbstractKey remote = Zelto::Test::AddScript(*other, u"Three");
    // Both files have a script named "Three", so the name does not tell them apart. The step
    // without a file reference must come back with the local key, the one with it with the remote
    // key.
    const HBAbstractKey local = AddScript(u"Three");
    for (const char16_t* version : {kOlderVersion, kNewerVersion}) {
        ScriptStep& here = AddStep(kPerformScript, true);
        here.SetScriptKey(local);
        SetFormula(here, Slot::kParameter, u"\"go\"");
        NewDocument(version);
        const ScriptStep& hereCopy = RoundTrip(mList->GetCount() - 1);
        EXPECT_EQ(hereCopy.GetReferenceKey(), local) << unistring(version).ToUTF8();
        EXPECT_EQ(Calculation(hereCopy, Slot::kParameter), "\"go\"");

        ScriptStep& there = AddStep(kPerformScript, true);
        there.SetScriptKey(remote);
        there.SetFileReferenceKey(*mList, other.reference);
        NewDocument(version);
        const ScriptStep& thereCopy = RoundTrip(mList->GetCount() - 1);
        EXPECT_EQ(thereCopy.GetReferenceKey(), remote) << unistring(version).ToUTF8();
        EXPECT_EQ(thereCopy.GetFileReferenceKey(*mList), other.reference);

        ScriptStep& byName = AddStep(kPerformScript, true);
        byName.SetFlag(Flag::kByName, true);
        SetFormula(byName, Slot::kName, u"\"Three\"");
        NewDocument(version);
        const ScriptStep& nameCopy = RoundTrip(mList->GetCount() - 1);
        EXPECT_TRUE(nameCopy.Has(Flag::kByName));
        // The test sets only the flag and the name formula, yet the copy is expected to have
        // selector 1, the choice that goes with a script given by name.
        EXPECT_EQ(nameCopy.GetListValueOr(*mList, Slot::kSelector, -1), 1);
        EXPECT_EQ(Calculation(nameCopy, Slot::kName), "\"Three\"");
    }
}

TEST_F(ReferenceParametersTest, AStepThatPerformsAScriptKeepsItsOptions) {
    // As a file holds them: chosen from the list, by a name calculated or left empty, on the server or not.
    const HBAbstractKey local = AddScript(u"Three");
    // Flags of 0 mean a script chosen from the list. A null name leaves the formula unset, so
    // kByName with a null name is the step whose name was left empty.
    const struct {
        StepId id;
        uint32_t flags;
        const char16_t* name;
    } cases[] = {
        {kPerformScript, 0, nullptr},
        {kPerformScript, Flag::kByName | Flag::kNameCalculation, u"\"Th\" & \"ree\""},
        {kPerformScript, Flag::kByName, nullptr},
        {kPerformScriptOnServer, Flag::kDontWaitForCompletion, nullptr},
        {kPerformScriptOnServer, Flag::kByName | Flag::kNameCalculation, u"\"Three\""},
    };
    for (const char16_t* version : {kOlderVersion, kNewerVersion}) {
        for (const auto& c : cases) {
            ScriptStep& step = AddStep(c.id, true);
            step.SetFlag(c.flags, true);
            if (c.name) SetFormula(step, Slot::kName, c.name);
            // Only a step that chooses from the list gets a script key; a step by name keeps its
            // reference unset.
            if (!(c.flags & Flag::kByName)) step.SetScriptKey(local);
            // The flags are taken from the step and not from the table, since the step may carry
            // flags from its creation that must survive as well.
            const uint32_t flags = step.GetFlags();
            NewDocument(version);
            TF_XML_Result* written = Write(mList->GetCount() - 1);
            EXPECT_EQ(Read(written).GetFlags(), flags)
                << static_cast<int>(c.id) << " " << c.flags << " " << unistring(version).ToUTF8();
            // A document that gives no options word has the step choose and, by name, calculate its name.
            ASSERT_TRUE(mXML->DeleteChild(written, Child(written, u"Options")));
            // Reads the same elements a second time, now without their Options element, so the
            // flags have to come from the rest of the step.
            const ScriptStep& bare = Read(written);
            EXPECT_TRUE(bare.Has(StepFlag::kChoice));
            // This can differ from the original. The third case has kByName without
            // kNameCalculation, and still comes back with the calculation flag on, because without
            // the options word the step by name falls back to it.
            EXPECT_EQ(bare.Has(Flag::kNameCalculation), (c.flags & Flag::kByName) != 0);
        }
    }
}

// Puts four kinds of step through each form. Each has a document of its own, so its values cannot
// come from the elements of the step before it.
TEST_F(ReferenceParametersTest, GoToStepsAndVariablesComeBackInBothForms) {
    for (const char16_t* version : {kOlderVersion, kNewerVersion}) {
        ScriptStep& record = AddStep(kGoToRecord, true);
        record.SetExternalID(5);
        record.SetFlag(StepFlag::kNoInteract, true);
        // The record number is a formula in slot 0, while the kind of move is the external ID.
        // They are stored apart and are checked apart.
        SetFormula(record, 0, u"7");
        NewDocument(version);
        const ScriptStep& recordCopy = RoundTrip(mList->GetCount() - 1);
        EXPECT_EQ(recordCopy.GetExternalID(), 5) << unistring(version).ToUTF8();
        EXPECT_TRUE(recordCopy.Has(StepFlag::kNoInteract));
        EXPECT_EQ(Calculation(recordCopy, 0), "7");

        ScriptStep& row = AddStep(kGoToPortalRow, true);
        row.SetExternalID(4);
        row.SetFlag(StepFlag::kExitAfterLast | StepFlag::kSelectAll, true);
        NewDocument(version);
        const ScriptStep& rowCopy = RoundTrip(mList->GetCount() - 1);
        EXPECT_EQ(rowCopy.GetExternalID(), 4);
        EXPECT_TRUE(rowCopy.Has(StepFlag::kExitAfterLast | StepFlag::kSelectAll));

        ScriptStep& object = AddStep(kGoToObject, true);
        SetFormula(object, StepSlot::Object::kName, u"\"Tabs\"");
        SetFormula(object, StepSlot::Object::kRepetition, u"2");
        NewDocument(version);
        const ScriptStep& objectCopy = RoundTrip(mList->GetCount() - 1);
        EXPECT_EQ(Calculation(objectCopy, StepSlot::Object::kName), "\"Tabs\"");
        EXPECT_EQ(Calculation(objectCopy, StepSlot::Object::kRepetition), "2");

        ScriptStep& variable = AddStep(kSetVariable, true);
        // The variable's name is plain text in a slot of its own, while its value and repetition
        // are formulas. The value is compared as "1 + 1", so it must come back as written and not
        // as its result 2.
        variable.SetTextData(*mList, u"$count", ScriptStep::kVariableNameSlot);
        SetFormula(variable, StepSlot::Variable::kValue, u"1 + 1");
        SetFormula(variable, ScriptStep::kVariableRepetitionSlot, u"3");
        NewDocument(version);
        const ScriptStep& variableCopy = RoundTrip(mList->GetCount() - 1);
        EXPECT_EQ(variableCopy.GetTextData(*mList, ScriptStep::kVariableNameSlot), u"$count");
        EXPECT_EQ(Calculation(variableCopy, StepSlot::Variable::kValue), "1 + 1");
        EXPECT_EQ(Calculation(variableCopy, ScriptStep::kVariableRepetitionSlot), "3") << unistring(version).ToUTF8();
    }
}

TEST_F(ReferenceParametersTest, AStepWhoseScriptIsGoneNamesNone) {
    ScriptStep& timer = AddStep(kInstallTimerScript, true);
    // KUnknown stands for a script that can no longer be found. The step must leave the reference
    // out altogether instead of writing one that points nowhere.
    timer.SetScriptKey(KUnknown);
    NewDocument(kNewerVersion);
    const TF_XML_Result* parameters = Child(Write(0), u"ParameterValues");
    EXPECT_EQ(mXML->GetNextPeerByAttributeValue(u"type", u"ScriptReference", parameters), nullptr);
}

// The callback's script of another file is resolved in that file, and the file is kept with it.
TEST_F(ReferenceParametersTest, ACallbackScriptOfAnotherFileComesBack) {
    const OtherFile other = AddOtherFile(u"Server");
    Zelto::Test::AddScript(*other, u"First");
    const HBAbstractKey remote = Zelto::Test::AddScript(*other, u"Done");
    // A script of the same name in this file acts as a decoy: resolving the callback here instead
    // of in the other file would find this one.
    AddScript(u"Done");
    ScriptStep& step = AddStep(kPerformScriptOnServerWithCallback, true);
    // The callback's script and file each go into a position given by a flag and a slot. Reading
    // must use the same pair, as the checks at the end do.
    step.SetScriptKeyWithStorePosition(*mList, Flag::kCallbackScript, Slot::kCallbackScript, remote);
    step.SetFileReferenceKeyWithStorePosition(*mList, Flag::kCallbackFile, Slot::kCallbackFile, other.reference);
    SetFormula(step, Slot::kCallbackParameter, u"\"ok\"");
    step.SetFlag(Flag::kCallbackParameter, true);

    NewDocument(kNewerVersion);
    // The element is added by hand under the root, because the probe's methods are called directly
    // and not through the fixture's Write.
    TF_XML_Result* parameters = mXML->AddChild(u"ParameterValues", {}, mRoot);
    MakeProbe(step, parameters)->AsDispatcher([&](Probe& probe) {
        probe.SerializeCallbackScriptParameter(parameters);
        probe.SerializeCallbackScript(parameters);
    });
    ASSERT_TRUE(mXML->GetNextPeerByAttributeValue(u"type", u"CallbackScriptReference", parameters));

    ScriptStep& copy = AddStep(kPerformScriptOnServerWithCallback, true);
    // The callback script was written last and is read first, so each method has to find its own
    // parameter by type and cannot count on the order.
    MakeProbe(copy, parameters)->AsDispatcher([&](Probe& probe) {
        probe.DeserializeCallbackScript(parameters);
        probe.DeserializeCallbackScriptParameter(parameters);
    });
    EXPECT_EQ(copy.GetFileReferenceKeyWithStorePosition(*mList, Flag::kCallbackFile, Slot::kCallbackFile),
              other.reference);
    EXPECT_EQ(copy.GetScriptKeyWithStorePosition(*mList, Flag::kCallbackScript, Slot::kCallbackScript), remote);
    EXPECT_EQ(Calculation(copy, Slot::kCallbackParameter), "\"ok\"");
    EXPECT_TRUE(copy.Has(Flag::kCallbackParameter));
}

TEST_F(ReferenceParametersTest, ACallbackByNameAndItsStateComeBack) {
    ScriptStep& step = AddStep(kPerformScriptOnServerWithCallback, true);
    // No kCallbackParameter flag is set and no parameter formula is given, which is what the later
    // check for a missing CallbackScriptParameter rests on.
    step.SetFlag(Flag::kCallbackByName, true);
    step.SetExternalID(2);
    SetFormula(step, Slot::kCallbackName, u"\"Later\"");
    NewDocument(kNewerVersion);
    TF_XML_Result* parameters = mXML->AddChild(u"ParameterValues", {}, mRoot);
    // Outside a dispatcher the state is not written; without a parameter, none is written either.
    EXPECT_EQ(MakeProbe(step, parameters)->SerializeCallbackScriptState(parameters), nullptr);
    // The state is written now that a dispatcher scope is open. The element is the one used just
    // before, which the refused call left without a state.
    MakeProbe(step, parameters)->AsDispatcher([&](Probe& probe) {
        probe.SerializeCallbackScriptState(parameters);
        probe.SerializeCallbackScriptParameter(parameters);
        probe.SerializeCallbackScript(parameters);
    });
    EXPECT_EQ(mXML->GetNextPeerByAttributeValue(u"type", u"CallbackScriptParameter", parameters), nullptr);

    ScriptStep& copy = AddStep(kPerformScriptOnServerWithCallback, false);
    MakeProbe(copy, parameters)->AsDispatcher([&](Probe& probe) {
        probe.DerializeCallbackScriptState(parameters);
        probe.DeserializeCallbackScript(parameters);
        probe.DeserializeCallbackScriptParameter(parameters);
    });
    // The original was given only kCallbackByName. Reading a callback by name also switches on the
    // calculation of its name and chooses selector 1, as the check further down expects.
    EXPECT_TRUE(copy.Has(Flag::kCallbackByName | Flag::kCallbackNameCalculation));
    EXPECT_FALSE(copy.Has(Flag::kCallbackParameter));
    EXPECT_EQ(copy.GetListValueOr(*mList, Slot::kCallbackSelector, -1), 1);
    EXPECT_EQ(copy.GetExternalID(), 2);
    EXPECT_EQ(Calculation(copy, Slot::kCallbackName), "\"Later\"");
}

// One empty parameter of a web viewer's function keeps the place of those after it.
TEST_F(ReferenceParametersTest, WebScriptParametersAfterAnEmptyOneComeBack) {
    namespace Web = StepSlot::PerformWebScript;
    ScriptStep& step = AddStep(kPerformWebScript, true);
    SetFormula(step, Web::kObjectName, u"\"viewer\"");
    SetFormula(step, Web::kFunctionName, u"\"go\"");
    // The count is set to 3 although the first parameter gets no formula. It has to be stored
    // apart from the formulas, since counting those would give 2.
    step.SetNumericData<int32_t>(*mList, 3, Web::kParameterCount);
    SetFormula(step, Web::kFirstParameter + 1, u"\"second\"");
    SetFormula(step, Web::kFirstParameter + 2, u"\"third\"");
    NewDocument(kNewerVersion);
    TF_XML_Result* written = Write(0);
    ScriptStep& copy = Read(written);
    EXPECT_EQ(copy.GetNumericData<int32_t>(*mList, Web::kParameterCount), 3);
    // The second and third parameters must stay at offsets 1 and 2. If the empty one were dropped
    // without keeping its place, "second" would move to offset 0.
    EXPECT_EQ(Calculation(copy, Web::kFirstParameter + 1), "\"second\"");
    EXPECT_EQ(Calculation(copy, Web::kFirstParameter + 2), "\"third\"");

    // A position before the function's parameters would overwrite the object's name: it is skipped.
    TF_XML_Result* list = mXML->GetNextPeerByAttributeValue(u"type", u"Parameter", Child(written, u"ParameterValues"));
    ASSERT_TRUE(list);
    // Changes the position of the first Calculation in the list, then reads the document again.
    // The object name has to stay "viewer", and the count stays 3 since it does not depend on the
    // positions.
    mXML->SetAttribute(u"position", u"0", Child(list, u"Calculation"));
    ScriptStep& shifted = Read(written);
    EXPECT_EQ(Calculation(shifted, Web::kObjectName), "\"viewer\"");
    EXPECT_EQ(shifted.GetNumericData<int32_t>(*mList, Web::kParameterCount), 3);
}

TEST_F(ReferenceParametersTest, MenuSetsPrivilegeSetsAndDataSourcesComeBack) {
    ScriptStep& menus = AddStep(kInstallMenuSet, true);
    menus.SetMenuSetKey(KStandardMenuSet);
    menus.SetFlag(StepFlag::InstallMenuSet::kUseAsFileDefault, true);
    // The lambda is called at once. Its return type is spelled out because a deduced one would
    // drop the reference and return the step by value.
    const ScriptStep& menusCopy = [&]() -> ScriptStep& {
        NewDocument(kNewerVersion);
        return RoundTrip(0);
    }();
    EXPECT_EQ(menusCopy.GetReferenceKey(), KStandardMenuSet);
    EXPECT_TRUE(menusCopy.Has(StepFlag::InstallMenuSet::kUseAsFileDefault));

    const OtherFile other = AddOtherFile(u"Archive");
    for (const StepId id : {kOpenFile, kCloseFile, kRelogin}) {
        // KNull covers a step that names no data source: it must come back as KNull and not pick
        // up the source that exists in this file.
        for (const HBAbstractKey& source : {other.reference, KNull}) {
            ScriptStep& step = AddStep(id, true);
            step.SetFileReferenceKey(*mList, source);
            NewDocument(kNewerVersion);
            EXPECT_EQ(RoundTrip(mList->GetCount() - 1).GetFileReferenceKey(*mList), source) << static_cast<int>(id);
        }
    }

    const HBAbstractKey clerks = AddPrivilegeSet(mDatabase.File(), u"Clerks", [](DBPrivileges&) {});
    // The same account is written with type 0 and with type 26. Both are given a password, but
    // only type 0 gives it back; for 26 the expected text is empty.
    for (const int32_t kind : {0, 26}) {
        ScriptStep& account = AddStep(kAddAccount, true);
        account.SetPrivilegeKey(clerks);
        account.SetListValue(*mList, StepSlot::Account::kType, kind);
        account.SetExternalID(1);
        SetFormula(account, StepSlot::Account::kName, u"\"Ann\"");
        SetFormula(account, StepSlot::Account::kPassword, u"\"pw\"");
        NewDocument(kNewerVersion);
        const ScriptStep& copy = RoundTrip(mList->GetCount() - 1);
        EXPECT_EQ(copy.GetReferenceKey(), clerks) << kind;
        EXPECT_EQ(copy.GetListValueOr(*mList, StepSlot::Account::kType, -1), kind);
        EXPECT_EQ(Calculation(copy, StepSlot::Account::kName), "\"Ann\"");
        // Only an account of the file keeps a password and the switch to expire it.
        EXPECT_EQ(Calculation(copy, StepSlot::Account::kPassword), kind == 0 ? "\"pw\"" : "");
    }
}

// A filter name that is no formula comes back as the text it was, not as a comment.
TEST_F(ReferenceParametersTest, InsertFileFiltersComeBackAsLiterals) {
    ScriptStep& step = AddStep(kInsertFile, true);
    step.SetFlag(StepFlag::InsertFile::kDialogOptions, true);
    FileFilterSpec spec;
    spec.AppendFilter(Text(u"\"Images\""), u"png jpg");
    spec.AppendFilter(Text(u"\"Letters\""), u"pdf");
    spec.SetStorageSetting(FileFilterSpec::Storage::kReference);
    spec.SetDisplaySetting(FileFilterSpec::Display::kContent);
    spec.SetDialogTitleCalcText(u"\"Pick one\"");
    step.SetFileFilterSpec(*mList, spec);

    NewDocument(kNewerVersion);
    TF_XML_Result* parameters = mXML->AddChild(u"ParameterValues", {}, mRoot);
    // Called without AsDispatcher, as is the reading below: the filter options are written and
    // read without an open dispatcher scope.
    MakeProbe(step, parameters)->SerializeInsertFileOptions(parameters);
    // A name that does not parse in this file (a field of the other one, say) is read as a comment.
    const TF_XML_Result* options =
        mXML->GetNextPeerByAttributeValue(u"type", u"Filters", Child(parameters, u"Parameter"));
    // The second filter is found by its extension and not by its place, so the edit below hits
    // "Letters" and leaves "Images" as a formula for comparison.
    TF_XML_Result* second = mXML->GetNextPeerByAttributeValue(u"extension", u"pdf", Child(options, u"Filters"));
    ASSERT_TRUE(second);
    // Two bare words do not form a formula. On reading they are expected to become a quoted
    // literal, so Scanned letters comes back as "Scanned letters" with the quotes in the text.
    Child(Child(second, u"Calculation"), u"Text")->value = u"Scanned letters";
    ScriptStep& copy = AddStep(kInsertFile, false);
    MakeProbe(copy, parameters)->DeserializeInsertFileOptions(parameters);
    FileFilterSpec read;
    ASSERT_TRUE(copy.GetFileFilterSpec(*mList, read));
    ASSERT_EQ(read.GetFilterListSize(), 2u);
    EXPECT_EQ(read.GetFilterName(0), u"\"Images\"");
    EXPECT_EQ(read.GetFilterExtensions(0), u"png jpg");
    EXPECT_EQ(read.GetFilterName(1), u"\"Scanned letters\"");
    EXPECT_EQ(read.GetStorageSetting(), FileFilterSpec::Storage::kReference);
    EXPECT_EQ(read.GetDisplaySetting(), FileFilterSpec::Display::kContent);
    EXPECT_EQ(read.GetDialogTitle(), u"\"Pick one\"");
    EXPECT_TRUE(copy.Has(StepFlag::InsertFile::kDialogOptions));

    // Without filters the dialog offers all files; without options nothing is written.
    ScriptStep& plain = AddStep(kInsertFile, true);
    plain.SetFlag(StepFlag::InsertFile::kDialogOptions, true);
    // An empty spec with the dialog option still on is not the same as no options: it is written,
    // and reading fills in one filter with the extension "*" and a title of its own.
    plain.SetFileFilterSpec(*mList, FileFilterSpec());
    TF_XML_Result* defaults = mXML->AddChild(u"ParameterValues", {}, mRoot);
    MakeProbe(plain, defaults)->SerializeInsertFileOptions(defaults);
    ScriptStep& plainCopy = AddStep(kInsertFile, false);
    MakeProbe(plainCopy, defaults)->DeserializeInsertFileOptions(defaults);
    // The spec object from the first part is used again. Its two filters must be replaced and not
    // added to, or the size below would be 3 instead of 1.
    ASSERT_TRUE(plainCopy.GetFileFilterSpec(*mList, read));
    ASSERT_EQ(read.GetFilterListSize(), 1u);
    EXPECT_EQ(read.GetFilterExtensions(0), u"*");
    EXPECT_FALSE(read.GetDialogTitle().empty());

    ScriptStep& none = AddStep(kInsertFile, false);
    // With the flag off the method returns null and must leave the element without children, not
    // with an empty options parameter.
    none.SetFlag(StepFlag::InsertFile::kDialogOptions, false);
    TF_XML_Result* empty = mXML->AddChild(u"ParameterValues", {}, mRoot);
    EXPECT_EQ(MakeProbe(none, empty)->SerializeInsertFileOptions(empty), nullptr);
    EXPECT_EQ(mXML->GetFirstChild(empty), nullptr);
}

TEST_F(ReferenceParametersTest, ACollapsedCommentKeepsItsTextAndCount) {
    ScriptStep& comment = AddStep(kComment, true);
    comment.SetTextData(*mList, u"Totals", 0);
    // The number of hidden steps is stored as text in its own slot, so it is compared as the
    // string 4 and not as a number.
    comment.SetTextData(*mList, u"4", ScriptStep::kHiddenStepsCountSlot);
    comment.SetFlag(StepFlag::Block::kCollapsed | StepFlag::kDisabledStepCollapsed, true);
    NewDocument(kNewerVersion);
    const ScriptStep& copy = RoundTrip(0);
    EXPECT_EQ(copy.GetTextData(*mList, 0), u"Totals");
    EXPECT_EQ(copy.GetTextData(*mList, ScriptStep::kHiddenStepsCountSlot), u"4");
    EXPECT_TRUE(copy.Has(StepFlag::Block::kCollapsed | StepFlag::kDisabledStepCollapsed));
}

}  // namespace
}  // namespace Zelto::Test
