/*
 * Checks the XML that script steps produce in the newer form, and what the reader makes of that
 * XML after a test has altered it. A test sets up a step, calls Written to serialise it, and then
 * compares the text, looks up single parameters, or edits the element and passes it to Read. The
 * element from the latest Written call is kept in the fixture, and the lookup helpers work on it,
 * so Written has to come first and again after each change to the step. Expected labels come from
 * the string table by id and not from literals.
 */
#include <string>
#include <vector>

#include "StepXMLFixture.h"
#include "datacore/file/DBSession.h"
#include "datacore/plugin/DBPlugIn.h"
#include "datacore/resource/DBResource.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "support/datacore/SchemaBuilder.h"

namespace Zelto::Test {
namespace {

using enum StepId;

/// Where Save Records as PDF keeps the options that these tests use.
namespace PDFSlot {
// kFirstPageSlot and kOpenPassword index the step's formulas, while the other four index its
// stored numbers. The two kinds are numbered separately, so a formula and a number may share a
// slot number without touching each other.
enum : int16_t {
    kFirstPageSlot = 5,
    kOpenPassword = 7,
    kAllPages = 1,
    kRequireOpen = 2,
    kPageLayout = 9,
    kMagnification = 10,
};
}  // namespace PDFSlot

// Looking the label up by id keeps the expected strings independent of the language of the
// resources.
std::string LabelText(int64_t id) { return DBResource::GetResourceString(StringTable::kGeneral, id).ToUTF8(); }

/// A label as the writer escapes it in an attribute.
std::string EscapedLabel(int64_t id) {
    std::string escaped;
    // Only angle brackets are replaced and every other character is copied as it is, so the helper
    // suits labels without ampersands or quotes.
    for (char c : LabelText(id)) escaped += c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
    return escaped;
}

// Holds the element of the step written last. Parameters and ParameterOf search that element, so
// after a second call to Written they answer for the new step and no longer for the earlier one.
class ModelStepFormsTest : public StepXMLFixture {
protected:
    /// The step's "ParameterValues" in the newer form, as text.
    std::string Written(int index) {
        NewDocument(kNewerVersion);
        // The element is kept as well as returned as text, so that a test can edit it in place and
        // hand the same element to Read.
        mWritten = Write(index);
        const TF_XML_Result* parameters = Child(mWritten, u"ParameterValues");
        // A step without the element gives an empty string, which differs from the text of an
        // element that is present but has no children.
        return parameters ? Render(parameters) : std::string();
    }
    TF_XML_Result* Parameters() const { return Child(mWritten, u"ParameterValues"); }
    /// The first "Parameter" of that type.
    TF_XML_Result* ParameterOf(std::u16string_view type) const {
        return mXML->GetNextPeerByAttributeValue(u"type", type, Parameters());
    }
    /// The "type" of each "Parameter" in document order.
    std::vector<std::string> Types(const TF_XML_Result* element) const {
        std::vector<std::string> types;
        for (const TF_XML_Result* child = mXML->GetFirstChild(element); child; child = child->next) {
            // Children with other names are passed over, so an Encoding or External element does
            // not show up in the list of types.
            if (child->name == u"Parameter") types.push_back(Attribute(child, u"type"));
        }
        return types;
    }
    TF_XML_Result* AddParameter(TF_XML_Result* parent, std::u16string_view type) {
        TF_XML_Result* parameter = mXML->AddChild(u"Parameter", {}, parent);
        // An empty type leaves the attribute off altogether, which gives the malformed-input test
        // a Parameter with no type at all.
        if (!type.empty()) mXML->SetAttribute(u"type", type, parameter);
        return parameter;
    }
    void Formula(ScriptStep& step, int16_t slot) {
        // The formula is a quoted literal that names its slot, for example "c7" for slot 7, so a
        // value that lands in the wrong slot shows up in the comparison.
        SetFormula(step, slot, u"\"c" + unistring::NumToString(slot) + u"\"");
    }
    std::string Calculation(const ScriptStep& step, int16_t slot) const {
        unistring text;
        // The text stays empty when the slot holds no formula, and tests rely on this to show that
        // something was not read.
        step.GetCalculationString(*mList, text, slot);
        return text.ToUTF8();
    }

    // Null until the first call to Written.
    TF_XML_Result* mWritten = nullptr;
};

// Lists, switches and codes that the forms write themselves, as text.
TEST_F(ModelStepFormsTest, FixedFormsAreWrittenAsText) {
    ScriptStep& viewer = AddStep(kSetWebViewer);
    viewer.SetExternalID(7);
    // The number passed to Written is the step's position in the list: 0 for the viewer, then 1, 2
    // and 3 for the steps added below. The value 7 has no label here, so its name is written
    // empty.
    EXPECT_EQ(Written(0),
              "<ParameterValues membercount=\"1\"><Parameter type=\"action\"><List value=\"7\" name=\"\">"
              "</List></Parameter></ParameterValues>");

    // Find and replace writes every option, stored or not, once the step keeps data.
    ScriptStep& find = AddStep(kPerformFindReplace);
    // The 9 appears nowhere in the expected text: all four lists are written with value 0 and the
    // label that belongs to 0.
    find.SetNumericData<int32_t>(*mList, 0, 9);
    // With this flag set, the leading Boolean is written as False.
    find.SetFlag(StepFlag::kNoInteract, true);
    const auto list = [](const char* type, int value, int64_t label) {
        return "<Parameter type=\"" + std::string(type) + "\"><List value=\"" + std::to_string(value) + "\" name=\"" +
               LabelText(label) + "\"></List></Parameter>";
    };
    const auto boolean = [](const char* type, int64_t label) {
        return "<Parameter type=\"" + std::string(type) + "\"><Boolean value=\"False\" type=\"" + LabelText(label) +
               "\"></Boolean></Parameter>";
    };
    // The comparison covers the order of attributes too. The first Boolean has its type before its
    // value and carries an id, so it is spelled out instead of going through the helper. The count
    // of 9 is that Boolean, four lists, the two empty find and replace parameters, and the two
    // switches for case and whole.
    EXPECT_EQ(Written(1), "<ParameterValues membercount=\"9\"><Parameter type=\"Boolean\"><Boolean type=\"" +
                              LabelText(159) + "\" id=\"128\" value=\"False\"></Boolean></Parameter>" +
                              list("perform", 0, 890) +
                              "<Parameter type=\"find\"></Parameter><Parameter type=\"replace\"></Parameter>" +
                              list("direction", 0, 900) + boolean("case", 903) + boolean("whole", 904) +
                              list("across", 0, 905) + list("within", 0, 907) + "</ParameterValues>");

    ScriptStep& event = AddStep(kSendEvent);
    event.SetNumericData<uint32_t>(*mList, QuadChar("aevt").AsUInt32(), StepSlot::SendEvent::kEventClass);
    event.SetNumericData<uint32_t>(*mList, QuadChar("oapp").AsUInt32(), StepSlot::SendEvent::kEventID);
    // The code's bytes are 80, 41, FF and 00 in hexadecimal, and the type attribute checked below
    // shows each one widened as a signed character: 80 becomes U+FF80, 41 stays the letter A, and
    // FF becomes U+FFFF.
    event.SetNumericData<uint32_t>(*mList, 0x8041FF00, StepSlot::SendEvent::kTargetType);
    event.SetNumericData<uint16_t>(*mList, 2, StepSlot::SendEvent::kContentKind);
    event.SetTextData(*mList, u"Mail", StepSlot::SendEvent::kTargetName);
    event.SetTextData(*mList, u"hi", StepSlot::SendEvent::kText);
    const std::string written = Written(2);
    // Event codes are written twice, as four characters and as the decimal value of the same 32
    // bits. The test searches for fragments and prints the whole text on failure, so the parts
    // between them are left unchecked.
    EXPECT_NE(written.find("<Send name=\"" + LabelText(438) + "\" classString=\"aevt\" idString=\"oapp\" class=\"" +
                           std::to_string(QuadChar("aevt").AsUInt32()) + "\" id=\"" +
                           std::to_string(QuadChar("oapp").AsUInt32()) + "\"></Send>"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("<Source type=\"Text\"><Text>hi</Text></Source><Options Foreground=\"False\" "
                           "Wait=\"False\" Copy=\"False\"></Options>"),
              std::string::npos)
        << written;
    const TF_XML_Result* targetElement = mXML->GetNextChildByName(u"Target", mXML->GetFirstChild(Parameters()));
    ASSERT_TRUE(targetElement);
    // Its byte of 0, which no document can carry, is left out; the id keeps the code whole.
    EXPECT_EQ(mXML->GetAttribute(u"type", targetElement), u"\uFF80A\uFFFF");
    EXPECT_EQ(Attribute(targetElement, u"id"), std::to_string(0x8041FF00u));

    ScriptStep& encoding = AddStep(kReadFromDataFile);
    encoding.SetExternalID(0);
    // Encoding stands directly under ParameterValues, with no Parameter around it and no member
    // count. The label goes through EscapedLabel because the rendered text contains escaped
    // brackets.
    EXPECT_EQ(Written(3),
              "<ParameterValues><Encoding type=\"0\" name=\"" + EscapedLabel(165) + "\"></Encoding></ParameterValues>");
}

// The order of what a family writes follows its options.
TEST_F(ModelStepFormsTest, FamiliesWriteWhatTheirOptionsAskFor) {
    using Names = std::vector<std::string>;
    ScriptStep& account = AddStep(kSetLLMAccount);
    // Slot 2 is the endpoint's. It has a formula from the start, yet provider 5 writes no
    // LLMEndpoint; after the change to provider 20 it appears between the key and the account
    // name.
    for (int16_t slot : {1, 2, 3}) Formula(account, slot);
    account.SetExternalID(5);
    Written(0);
    EXPECT_EQ(Types(Parameters()), (Names{"Boolean", "List", "LLMAPIKey", "LLMAccountName"}));
    account.SetExternalID(20);
    Written(0);
    EXPECT_EQ(Types(Parameters()), (Names{"Boolean", "List", "LLMAPIKey", "LLMEndpoint", "LLMAccountName"}));

    // A query template writes its two prompts, SQL first; a find template never writes a stored SQL prompt.
    ScriptStep& prompts = AddStep(kConfigureLLMTemplate);
    prompts.SetListValue(*mList, StepSlot::LLMTemplate::kRequestType, 1);
    prompts.SetListValue(*mList, StepSlot::LLMTemplate::kProvider, 7);
    prompts.SetFlag(StepFlag::LLMTemplate::kQueryPrompt | StepFlag::LLMTemplate::kNaturalLanguagePrompt, true);
    for (int16_t slot : {3, 4}) Formula(prompts, slot);
    Written(1);
    EXPECT_EQ(Types(Parameters()),
              (Names{"NaturalLanguagePrompt", "SQLPrompt", "TemplateType", "ModelProvider", "List"}));
    // Provider 7 has no label, so the name is empty while the value is still written. The template
    // type of 1, by contrast, comes with its label.
    EXPECT_EQ(Render(ParameterOf(u"ModelProvider")),
              "<Parameter type=\"ModelProvider\"><List value=\"7\" name=\"\"></List></Parameter>");
    EXPECT_EQ(Render(ParameterOf(u"TemplateType")), "<Parameter type=\"TemplateType\"><List value=\"1\" name=\"" +
                                                        LabelText(1903) + "\"></List></Parameter>");
    // Both prompt flags and both formulas are still on the step, so the change of request type
    // alone makes the two prompts disappear.
    prompts.SetListValue(*mList, StepSlot::LLMTemplate::kRequestType, 2);
    Written(1);
    EXPECT_EQ(Types(Parameters()), (Names{"TemplateType", "ModelProvider", "List"}));

    // A request whose options are given by name has no action and no tables; action 30 has no tables.
    ScriptStep& request = AddStep(kLLMRequest);
    request.SetListValue(*mList, StepSlot::LLMRequest::kOptionsSelector, 1);
    request.SetFlag(StepFlag::LLMRequest::kOptionsByName, true);
    Written(2);
    EXPECT_EQ(Types(Parameters()), (Names{"Boolean", "LLMOptionsSelection"}));
    // The selector stays at 1 throughout. Once the flag is off and an action is stored, LLMAction
    // appears between the Boolean and the options selection.
    request.SetFlag(StepFlag::LLMRequest::kOptionsByName, false);
    request.SetListValue(*mList, StepSlot::LLMRequest::kAction, 30);
    Written(2);
    EXPECT_EQ(Types(Parameters()), (Names{"Boolean", "LLMAction", "LLMOptionsSelection"}));

    // A search writes the query calculations of its kind of query, whether or not the kind itself is written.
    ScriptStep& search = AddStep(kLLMSemanticSearch);
    search.SetFieldSpec(AddField(u"Embedding"));
    search.SetListValue(*mList, StepSlot::LLMSemanticSearch::kSource, 2);
    search.SetListValue(*mList, StepSlot::LLMSemanticSearch::kCondition, 6);
    search.SetFlag(StepFlag::LLMSemanticSearch::kSource | StepFlag::LLMSemanticSearch::kThreshold, true);
    // All four query slots are filled at once, so the source decides which are written: source 2
    // gives File only, and source 1 gives the account name, the model and the text.
    for (int16_t slot : {1, 2, 4, 9}) Formula(search, slot);
    Written(3);
    EXPECT_EQ(Types(Parameters()), (Names{"Query", "File", "Boolean", "Condition", "FieldReference"}));
    // Condition 6 has no label, so its name is empty.
    EXPECT_EQ(Attribute(mXML->GetFirstChild(ParameterOf(u"Condition")), u"name"), "");
    search.SetListValue(*mList, StepSlot::LLMSemanticSearch::kSource, 1);
    // Turning the flag off removes the Query parameter, but the calculations that belong to source
    // 1 are still written.
    search.SetFlag(StepFlag::LLMSemanticSearch::kSource, false);
    Written(3);
    EXPECT_EQ(Types(Parameters()),
              (Names{"AccountName", "LLMEmbeddingModel", "Text", "Boolean", "Condition", "FieldReference"}));
}

// A replace written in one language is read in any other: the auto-enter switch is the last one of its list.
TEST_F(ModelStepFormsTest, ReplaceReadsItsAutoEnterSwitchWhateverItsLabel) {
    for (bool performAutoEnter : {false, true}) {
        ScriptStep& step = AddStep(kReplaceFieldContents);
        // The flag becomes part of the name, so each pass gets a field of its own in the table.
        step.SetFieldSpec(AddField(u"Serial" + unistring::NumToString(performAutoEnter)));
        step.SetNumericData<int32_t>(*mList, 2, StepSlot::Replace::kKind);
        step.SetNumericData<bool>(*mList, performAutoEnter, StepSlot::Replace::kPerformAutoEnter);
        step.SetFlag(StepFlag::kRestore, true);
        // The step was added last, so its index comes from the count; a fixed number would be
        // wrong on the second pass, when the list already holds the steps of the first.
        Written(mList->GetCount() - 1);
        TF_XML_Result* list = mXML->GetFirstChild(ParameterOf(u"replace"));
        ASSERT_TRUE(list);
        for (TF_XML_Result* child = mXML->GetFirstChild(list); child; child = child->next) {
            // Only the label is changed, not the position or the value. The reader can then no
            // longer match the label and has to go by where the switch stands.
            if (Attribute(child, u"type") == LabelText(321))
                mXML->SetAttribute(u"type", u"Autowerte überspringen", child);
        }
        ScriptStep& copy = Read(mWritten);
        EXPECT_EQ(copy.GetNumericData<bool>(*mList, StepSlot::Replace::kPerformAutoEnter), performAutoEnter);
        // The other switch was not set on the step and must stay off, which shows that the value
        // of the relabelled one did not end up there.
        EXPECT_EQ(copy.GetNumericData<bool>(*mList, StepSlot::Replace::kUpdateNextSerial), false);
    }
}

// Lists of table occurrences and scripts keep their order and their length, a missing member included.
TEST_F(ModelStepFormsTest, MemberListsKeepTheirOrder) {
    DBFileUser& file = mDatabase.File();
    const HBAbstractKey items = AddField(u"Name").GetTableKey();
    const HBAbstractKey orders = AddTable(file, u"Orders");
    const HBAbstractKey gone = AddTable(file, u"Gone");
    {
        // The occurrence is deleted while its key stays in the variable, so the step below refers
        // to a table occurrence that no longer exists.
        DBTableAlias occurrence(file.GetTableAliasCatalog(), gone);
        Must(occurrence.Delete());
    }
    ScriptStep& request = AddStep(kLLMRequest);
    const std::vector<HBAbstractKey> tables{orders, gone, items};
    request.SetTableAliasesKey(*mList, tables, StepSlot::LLMRequest::kTableList);
    request.SetFlag(StepFlag::LLMRequest::kTableList, true);
    Written(0);
    const TF_XML_Result* list = ParameterOf(u"TableOccurrences");
    ASSERT_TRUE(list);
    std::vector<std::string> names;
    for (const TF_XML_Result* child = mXML->GetFirstChild(list); child; child = child->next) {
        const TF_XML_Result* reference = mXML->GetFirstChild(child);
        names.push_back(reference ? Attribute(reference, u"name") : "");
    }
    // The step stores Orders, the deleted one, Items, and the document lists them back to front,
    // with an empty member in the place of the deleted one. The reader turns the order round
    // again, so the copy has Orders first and Items third.
    EXPECT_EQ(names, (std::vector<std::string>{"Items", "", "Orders"}));
    const std::vector<HBAbstractKey> read = Read(mWritten).GetTableAliasesKey(*mList, StepSlot::LLMRequest::kTableList);
    // A size of 3 proves that the missing member kept its place, and it must hold before the
    // elements are indexed.
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0], orders);
    EXPECT_EQ(read[2], items);

    // An empty list of occurrences is read as one, but an empty list of scripts leaves the step's own.
    mXML->DeleteChild(ParameterOf(u"TableOccurrences"), mXML->GetFirstChild(ParameterOf(u"TableOccurrences")));
    // The first child is looked up afresh on each round, because a deleted element cannot be used
    // to reach the next one.
    while (TF_XML_Result* child = mXML->GetFirstChild(ParameterOf(u"TableOccurrences"))) {
        mXML->DeleteChild(ParameterOf(u"TableOccurrences"), child);
    }
    ScriptStep& emptied = Read(mWritten);
    EXPECT_TRUE(emptied.GetTableAliasesKey(*mList, StepSlot::LLMRequest::kTableList).empty());
    EXPECT_TRUE(emptied.Has(StepFlag::LLMRequest::kTableList));

    ScriptStep& validate = AddStep(kValidateScript);
    // The flag is set but no scripts are stored, so the Scripts parameter is written without
    // members.
    validate.SetFlag(StepFlag::ValidateScript::kScripts, true);
    const int index = mList->GetCount() - 1;
    Written(index);
    ASSERT_TRUE(ParameterOf(u"Scripts"));
    // With the options value at 0, a flag on the copy could only come from reading the Scripts
    // parameter. It stays off, so an empty script list does not turn it on.
    mXML->GetNextChildByName(u"Options", mWritten)->value = u"0";
    EXPECT_FALSE(Read(mWritten).Has(StepFlag::ValidateScript::kScripts));
}

// A field that is gone from the file leaves the step's own field and its flag as they were.
TEST_F(ModelStepFormsTest, AFieldThatIsGoneIsNotRead) {
    const DBFieldSpec body = AddField(u"Body");
    ScriptStep& step = AddStep(kLLMBulkEmbedding);
    step.SetFieldSpec(*mList, body, StepSlot::LLMFoundSet::kSourceField);
    step.SetFlag(StepFlag::LLMFoundSet::kSourceField, true);
    Written(0);
    TF_XML_Result* reference = mXML->GetFirstChild(ParameterOf(u"LLMBulkEmbeddingField"));
    ASSERT_TRUE(reference);
    // Name, id and UUID are all replaced, so none of the three can lead the reader back to the
    // real field.
    mXML->SetAttribute(u"name", u"Nothing", reference);
    mXML->SetAttribute(u"id", u"99999", reference);
    mXML->SetAttribute(u"UUID", u"00000000-0000-0000-0000-000000000001", reference);
    // The options are zeroed so that the source step's flag does not reach the copy by that way;
    // the flag could then come only from reading the field.
    mXML->GetNextChildByName(u"Options", mWritten)->value = u"0";

    const ScriptStep& copy = Read(mWritten);
    EXPECT_FALSE(copy.Has(StepFlag::LLMFoundSet::kSourceField));
    EXPECT_EQ(copy.GetFieldSpec(*mList, StepSlot::LLMFoundSet::kSourceField).GetFieldKey(), KUnknown);
}

// A field of a table in another file keeps its key there.
TEST_F(ModelStepFormsTest, AFieldOfAnotherFileComesBack) {
    const UniversalPath path = UniversalPath::FromUserEntryFormat(mDatabase.Path().GetUserEntryFormat() + u".Remote");
    std::shared_ptr<DBFileUser> other;
    ASSERT_EQ(mDatabase.Session().CreateFileUser(path, Locale(), other), Error::kNone);
    const HBAbstractKey remoteOrders = AddTable(*other, u"Orders");
    // The call is qualified because the fixture has its own AddField, which hides the function of
    // the same name in the namespace. Notes is added before Total, so a reader that simply took
    // the table's first field would fail the last comparison.
    Zelto::Test::AddField(*other, remoteOrders, u"Notes");
    const DBFieldSpec total = Zelto::Test::AddField(*other, remoteOrders, u"Total");
    DBFileReference source(mDatabase.File(), KUnknown);
    ASSERT_EQ(source.Create(), Error::kNone);
    ASSERT_EQ(source.SetName(u"Remote"), Error::kNone);
    ASSERT_EQ(source.SetUniversalPathListFromString(path.GetUserEntryFormat()), Error::kNone);
    // The reference is committed before the occurrence below is built on its key.
    ASSERT_EQ(source.Commit(), Error::kNone);
    const HBAbstractKey occurrence = AddOccurrence(mDatabase.File(), u"Remote orders", kFirstTable, source.GetKey());

    ScriptStep& step = AddStep(kLLMBulkEmbedding);
    // The specification joins an occurrence in this file with a field key from the other file, and
    // both halves have to survive the trip.
    const DBFieldSpec field(occurrence, total.GetFieldKey());
    step.SetFieldSpec(*mList, field, StepSlot::LLMFoundSet::kSourceField);
    step.SetFlag(StepFlag::LLMFoundSet::kSourceField, true);
    Written(0);
    const ScriptStep& copy = Read(mWritten);
    EXPECT_TRUE(copy.Has(StepFlag::LLMFoundSet::kSourceField));
    EXPECT_EQ(copy.GetFieldSpec(*mList, StepSlot::LLMFoundSet::kSourceField), field);
}

// What a reader does with parameters that it cannot take.
TEST_F(ModelStepFormsTest, MalformedParametersAreSkipped) {
    // A template type in other letters is read; a list without a value reads 0; an unknown type changes nothing.
    ScriptStep& prompts = AddStep(kConfigureLLMTemplate);
    prompts.SetListValue(*mList, StepSlot::LLMTemplate::kRequestType, 3);
    prompts.SetListValue(*mList, StepSlot::LLMTemplate::kProvider, 2);
    Written(0);
    mXML->SetAttribute(u"type", u"templatetype", ParameterOf(u"TemplateType"));
    // The value is emptied after writing, so the provider of 2 is gone from the document and the
    // reader has to settle on a number itself.
    mXML->SetAttribute(u"value", u"", mXML->GetFirstChild(ParameterOf(u"ModelProvider")));
    mXML->SetAttribute(u"value", u"9", mXML->AddChild(u"List", {}, AddParameter(Parameters(), u"Bogus")));
    AddParameter(Parameters(), {});
    ScriptStep& copy = Read(mWritten);
    // The fallback of -1 tells a value that was never stored from a stored 0, which is what the
    // provider on the next line must be.
    EXPECT_EQ(copy.GetListValueOr(*mList, StepSlot::LLMTemplate::kRequestType, -1), 3);
    EXPECT_EQ(copy.GetListValueOr(*mList, StepSlot::LLMTemplate::kProvider, -1), 0);

    // An older document names the request's action "LLMSync".
    ScriptStep& request = AddStep(kLLMRequest);
    request.SetListValue(*mList, StepSlot::LLMRequest::kAction, 2);
    Written(mList->GetCount() - 1);
    // The value stays as written and only the type is renamed, so the copy has to get its action
    // of 2 through the older name.
    mXML->SetAttribute(u"type", u"LLMSync", ParameterOf(u"LLMAction"));
    EXPECT_EQ(Read(mWritten).GetListValueOr(*mList, StepSlot::LLMRequest::kAction, -1), 2);

    // A custom dialog takes twelve parameters and no more: a thirteenth button is not read.
    ScriptStep& dialog = AddStep(kShowCustomDialog);
    for (int16_t slot : {0, 1, 5, 6, 7, 8, 9, 11, 12}) Formula(dialog, slot);
    for (int16_t slot = 0; slot < 3; ++slot) {
        dialog.SetFieldSpec(*mList, DBFieldSpec::Variable(), slot);
        // The name of an input variable is kept in the text slot 32 above the input's own slot, so
        // the inputs 0, 1 and 2 use 32, 33 and 34.
        dialog.SetTextData(*mList, u"$input" + unistring::NumToString(slot), slot + 32);
    }
    Written(mList->GetCount() - 1);
    // The dialog must already have written twelve parameters, or the one appended below would not
    // be the thirteenth and would prove nothing about the limit.
    ASSERT_EQ(Types(Parameters()).size(), 12u);
    TF_XML_Result* extra = mXML->AppendChild(u"Parameter", {}, Parameters());
    mXML->SetAttribute(u"type", u"Button7", extra);
    mXML->SetAttribute(u"value", u"Extra", extra);
    EXPECT_TRUE(Read(mWritten).GetTextData(*mList, StepSlot::CustomDialog::kFirstButtonLabel).empty());

    // A plug-in parameter outside the ten is ignored; a plug-in id that is not four characters stops the reader.
    ScriptStep& plugIn = AddStep(kPlugIn);
    ScriptStep::ExternalInfo info;
    info.plugInID = QuadChar("TxPl");
    info.parameterKinds[2] = ScriptStep::ExternalInfo::kBoolean;
    plugIn.SetExternalInfo(*mList, info);
    plugIn.SetPlugInID(info.plugInID);
    plugIn.SetExternalID(7);
    Written(mList->GetCount() - 1);
    // The ten parameters are numbered 0 to 9, so these are the first index above the range and the
    // first below it.
    for (const char16_t* index : {u"10", u"-1"}) {
        TF_XML_Result* outside = AddParameter(Parameters(), u"List");
        mXML->SetAttribute(u"index", index, outside);
        mXML->SetAttribute(u"value", u"4", mXML->AddChild(u"List", {}, outside));
    }
    const ScriptStep& plugInCopy = Read(mWritten);
    EXPECT_EQ(plugInCopy.GetExternalInfo(*mList).parameterKinds, info.parameterKinds);
    EXPECT_EQ(plugInCopy.GetPlugInID(), info.plugInID);
    // The test does not set this flag on the source step, yet the copy is expected to have it.
    EXPECT_TRUE(plugInCopy.Has(StepFlag::PlugIn::kDefaultsApplied));
    // Three characters make the id unusable. The index of 7 is still in the element, but the
    // reader stops before taking it, so the copy's external id is 0.
    mXML->SetAttribute(u"Source", u"ABC", Child(mWritten, u"External"));
    const ScriptStep& refused = Read(mWritten);
    EXPECT_EQ(refused.GetExternalID(), 0);
    EXPECT_TRUE(refused.GetPlugInID().IsEmpty());
}

// The option blocks label their numbers, and a reader skips what a switch turns off.
TEST_F(ModelStepFormsTest, OptionBlocksLabelTheirNumbersAndSkipWhatIsSwitchedOff) {
    ScriptStep& pdf = AddStep(kSaveRecordsAsPDF);
    pdf.SetFlag(StepFlag::kRestore, true);
    pdf.SetExternalID(2);
    pdf.SetNumericData<uint16_t>(*mList, 12, PDFSlot::kMagnification);
    pdf.SetNumericData<uint16_t>(*mList, 13, PDFSlot::kPageLayout);
    pdf.SetNumericData<bool>(*mList, true, PDFSlot::kAllPages);
    Written(0);
    const TF_XML_Result* options = mXML->GetFirstChild(ParameterOf(u"Options"));
    ASSERT_TRUE(options);
    EXPECT_EQ(Attribute(options, u"type"), LabelText(700));
    const TF_XML_Result* view = Child(options, u"View");
    // The magnification of 12 has a label of its own, while the layout of 13 falls back to string
    // id 0.
    EXPECT_EQ(Attribute(Child(view, u"Magnification"), u"name"), LabelText(763));
    EXPECT_EQ(Attribute(Child(view, u"Layout"), u"name"), LabelText(0));
    pdf.SetExternalID(7);
    Written(0);
    EXPECT_EQ(Attribute(mXML->GetFirstChild(ParameterOf(u"Options")), u"type"), LabelText(699));

    // "All" pages leaves the range unread, and a switched-off password is not read either.
    pdf.SetNumericData<bool>(*mList, false, PDFSlot::kAllPages);
    pdf.SetNumericData<bool>(*mList, true, PDFSlot::kRequireOpen);
    // The two formulas are "c5" and "c7", the texts that a reader would store if it ignored the
    // switches.
    Formula(pdf, PDFSlot::kFirstPageSlot);
    Formula(pdf, PDFSlot::kOpenPassword);
    Written(0);
    TF_XML_Result* block = mXML->GetFirstChild(ParameterOf(u"Options"));
    TF_XML_Result* include = Child(Child(block, u"Pages"), u"Include");
    TF_XML_Result* open = Child(Child(block, u"Security"), u"Open");
    ASSERT_TRUE(ParameterOf(u"Options") && include && open);
    // Both nested parameters must be in the document; otherwise the empty results below could come
    // from their absence and not from the switches.
    ASSERT_TRUE(Child(include, u"Parameter") && Child(open, u"Parameter"));
    // The switches are flipped in the element while the formulas stay beside them, a mix that the
    // step itself did not hold when it was written.
    mXML->SetAttribute(u"All", u"True", include);
    mXML->SetAttribute(u"value", u"False", open);
    const ScriptStep& copy = Read(mWritten);
    EXPECT_TRUE(copy.GetNumericData<bool>(*mList, PDFSlot::kAllPages));
    EXPECT_EQ(Calculation(copy, PDFSlot::kFirstPageSlot), "");
    EXPECT_FALSE(copy.GetNumericData<bool>(*mList, PDFSlot::kRequireOpen));
    EXPECT_EQ(Calculation(copy, PDFSlot::kOpenPassword), "");
    // The same element with the switch turned back gives "c7", so the password was there all along
    // and only the switch held it back.
    mXML->SetAttribute(u"value", u"True", open);
    EXPECT_EQ(Calculation(Read(mWritten), PDFSlot::kOpenPassword), "\"c7\"");

    // A spreadsheet's field names are on when the stored number is 0; an unlabelled record choice takes the label
    // of the id with every bit set.
    ScriptStep& sheet = AddStep(kSaveRecordsAsExcel);
    sheet.SetFlag(StepFlag::kRestore, true);
    // The attribute is inverted against the stored number: 1 is written as False, and reading
    // False stores a number that is not 0. The final check for true therefore means that field
    // names are off.
    sheet.SetNumericData<uint16_t>(*mList, 1, StepSlot::SaveRecordsAsExcel::kUseFieldNames);
    sheet.SetNumericData<int16_t>(*mList, 3, StepSlot::SaveRecordsAsExcel::kRecords);
    Written(mList->GetCount() - 1);
    const TF_XML_Result* save = Child(mXML->GetFirstChild(ParameterOf(u"Options")), u"Save");
    ASSERT_TRUE(save);
    EXPECT_EQ(Attribute(save, u"useFieldNames"), "False");
    EXPECT_EQ(Attribute(save, u"type"), LabelText(-1));
    EXPECT_TRUE(Read(mWritten).GetNumericData<bool>(*mList, StepSlot::SaveRecordsAsExcel::kUseFieldNames));

    // An event that carries something unknown is written as a document without paths, and read as one.
    ScriptStep& event = AddStep(kSendEvent);
    event.SetNumericData<uint16_t>(*mList, 5, StepSlot::SendEvent::kContentKind);
    Written(mList->GetCount() - 1);
    const TF_XML_Result* source = mXML->GetNextChildByName(u"Source", mXML->GetFirstChild(Parameters()));
    ASSERT_TRUE(source);
    EXPECT_EQ(Attribute(source, u"type"), "Document");
    // The content kind of 5 has no form of its own. It is written as a Document without children,
    // and it comes back as kind 0, so the original number is lost.
    EXPECT_EQ(mXML->GetFirstChild(source), nullptr);
    EXPECT_EQ(Read(mWritten).GetNumericData<int32_t>(*mList, StepSlot::SendEvent::kContentKind), 0);

    // An account's endpoint is read whatever its provider.
    ScriptStep& account = AddStep(kSetLLMAccount);
    account.SetExternalID(20);
    Formula(account, StepSlot::LLMAccount::kEndpoint);
    Written(mList->GetCount() - 1);
    TF_XML_Result* provider = mXML->GetFirstChild(ParameterOf(u"List"));
    // The provider is changed from 20 to 2 after writing, which leaves an endpoint in the document
    // beside a different provider. The copy must take both as they stand.
    mXML->SetAttribute(u"value", u"2", provider);
    const ScriptStep& accountCopy = Read(mWritten);
    EXPECT_EQ(accountCopy.GetExternalID(), 2);
    EXPECT_EQ(Calculation(accountCopy, StepSlot::LLMAccount::kEndpoint), "\"c2\"");
}

// A plug-in step carries a copy of the description that its plug-in registered, when that parses.
TEST_F(ModelStepFormsTest, APlugInStepCarriesItsRegisteredDescription) {
    // The parser is a local object that the transfer services are pointed at, so it has to be
    // taken out again before the test returns.
    TF_XML support;
    ObjectTransferServicesBase::SetXMLSupport(&support);
    const QuadChar plugIn("TxPl");
    // A failed ASSERT in here leaves only the lambda, and the test itself goes on.
    const auto describe = [&](int16_t id, const char16_t* definition) {
        DBPlugIn::ScriptStepInfo info;
        info.name = u"Step";
        info.definition = definition;
        const auto run = [](int16_t, const DBExpressionEnv&, const std::vector<DBData>&, DBData&) { return Error(); };
        ASSERT_EQ(DBPlugIn::RegisterScriptStep(plugIn, id, info, run), Error::kNone);
    };
    describe(1, u"<PlugInStep><Parameter Type=\"calc\" Label=\"Text\"/></PlugInStep>");
    describe(2, u"<PlugInStep><Parameter>");
    // Id 1 has a description that parses, id 2 has one that is cut short, and id 3 was not
    // registered. The last two both write an External element without a child.
    for (int16_t id : {1, 2, 3}) {
        ScriptStep& step = AddStep(kPlugIn);
        ScriptStep::ExternalInfo info;
        info.plugInID = plugIn;
        step.SetExternalInfo(*mList, info);
        step.SetPlugInID(plugIn);
        step.SetExternalID(id);
        Written(mList->GetCount() - 1);
        const TF_XML_Result* external = Child(mWritten, u"External");
        ASSERT_TRUE(external);
        EXPECT_EQ(Attribute(external, u"Source"), "TxPl");
        EXPECT_EQ(Attribute(external, u"index"), std::to_string(id));
        const TF_XML_Result* copy = mXML->GetFirstChild(external);
        if (id == 1) {
            ASSERT_TRUE(copy);
            // The attributes come out with Label before Type, the reverse of the registered text,
            // so the expected string follows the writer and not the description.
            EXPECT_EQ(Render(copy), "<PlugInStep><Parameter Label=\"Text\" Type=\"calc\"></Parameter></PlugInStep>");
            EXPECT_EQ(copy->next, nullptr);
        } else {
            EXPECT_EQ(copy, nullptr) << id;
        }
        // The description is written only; reading takes the step's own parameters.
        EXPECT_EQ(Read(mWritten).GetExternalID(), id);
        EXPECT_EQ(Parameters()->FirstChild(), nullptr);
    }
    // Registration goes through static functions and is not tied to this fixture, so the two
    // registered steps are removed by hand.
    for (int16_t id : {1, 2}) DBPlugIn::UnRegisterScriptStep(plugIn, id);
    ObjectTransferServicesBase::SetXMLSupport(nullptr);
}

}  // namespace
}  // namespace Zelto::Test
