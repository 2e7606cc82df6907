/*
 * Sends script steps through the newer XML form by way of the step list and demands that the copy
 * hold the same data as the source. Each case fills a step through raw or named slots; Take turns
 * a step into a comparable Snapshot, and CopyThrough writes it, reads it back and writes the copy
 * again. LeaveOutUncarried first removes from the source's snapshot what the PDF forms do not
 * carry. The same source is then written in the older form, where just the flags are expected to
 * survive.
 */
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "StepXMLFixture.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/resource/DBResource.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"

namespace Zelto::Test {
namespace {

using enum StepId;

/// What a step holds in the slots that its parameters use. A number or list value of 0 reads as one not stored, and
/// the mark of a list choice is left out: reading the step's list sets it.
struct Snapshot {
    uint32_t flags = 0;
    int16_t choice = 0;
    // The maps are keyed by slot and hold an entry only where the step has something, so an extra
    // value in the copy fails the comparison just as a lost one does.
    std::map<int, std::string> calculations;
    std::map<int, std::string> texts;
    std::map<int, int32_t> lists;
    std::map<int, int32_t> numbers;
    std::map<int, DBFieldSpec> fields;
    HBAbstractKey occurrence;
    std::vector<HBAbstractKey> occurrences;
    std::vector<HBAbstractKey> scripts;
    // Vectors compare by position, so occurrences, scripts and paths must come back in the same
    // order and with their duplicates.
    std::vector<UniversalPath> paths;
    // The defaulted operator compares each member, so one added later takes part without further
    // work; Take and the printing operator have to be extended by hand.
    bool operator==(const Snapshot&) const = default;
};

// GoogleTest prints both snapshots through this operator when they differ. Fields appear only as a
// variable or a field, and lists only as their length, so a difference inside those can look the
// same in the output.
std::ostream& operator<<(std::ostream& out, const Snapshot& s) {
    out << "flags " << s.flags << " choice " << s.choice;
    for (const auto& [slot, text] : s.calculations) out << " C" << slot << '=' << text;
    for (const auto& [slot, text] : s.texts) out << " T" << slot << '=' << text;
    for (const auto& [slot, value] : s.lists) out << " L" << slot << '=' << value;
    for (const auto& [slot, value] : s.numbers) out << " N" << slot << '=' << value;
    for (const auto& [slot, field] : s.fields) out << " F" << slot << (field.IsVariable() ? "=variable" : "=field");
    out << " occurrences " << s.occurrences.size() << " scripts " << s.scripts.size() << " paths " << s.paths.size();
    return out;
}

class ModelStepParametersTest : public StepXMLFixture {
protected:
    // The scan covers slots 0 to 39. The highest slot filled below is 34, the variable name of a
    // dialog's third input; anything stored from 40 up would go uncompared.
    static constexpr int16_t kSlots = 40;

    Snapshot Take(const ScriptStep& step) const {
        Snapshot s;
        // The choice flag is masked because reading a list sets it, so a copy could have it where
        // the source does not.
        s.flags = step.GetFlags() & ~StepFlag::kChoice;
        s.choice = step.GetExternalID();
        for (int16_t slot = 0; slot < kSlots; ++slot) {
            unistring text;
            step.GetCalculationString(*mList, text, slot);
            if (!text.empty()) s.calculations[slot] = text.ToUTF8();
            if (const unistring item = step.GetTextData(*mList, slot); !item.empty()) s.texts[slot] = item.ToUTF8();
            int32_t value = 0;
            // Zero is treated as absent on both sides, since the reader may store a 0 where the
            // source stored nothing.
            if (step.GetListValue(*mList, slot, value).IsOK() && value != 0) s.lists[slot] = value;
            if (const auto number = step.GetNumericData<int32_t>(*mList, slot); number != 0) s.numbers[slot] = number;
            if (const DBFieldSpec field = step.GetFieldSpec(*mList, slot); field.GetFieldKey() != KUnknown) {
                s.fields[slot] = field;
            }
        }
        // These lists are read from one fixed slot each, outside the loop, because that is where
        // the steps below keep them.
        s.occurrence = step.GetTableAliasKey(*mList, 0);
        s.occurrences = step.GetTableAliasesKey(*mList, StepSlot::LLMRequest::kTableList);
        s.scripts = step.GetScriptsKey(*mList, StepSlot::ValidateScript::kScripts);
        step.GetUniversalPathList(*mList, s.paths, 0, false);
        return s;
    }

    /// The "ParameterValues" of a "Step" element as text; empty when there is none.
    std::string Parameters(const TF_XML_Result* step) const {
        const TF_XML_Result* parameters = Child(step, u"ParameterValues");
        // An absent element gives an empty string, so two steps without parameters compare equal.
        return parameters ? Render(parameters) : std::string();
    }

    /// What a paste logs.
    struct Log : DBLogger {
        // The second argument is ignored: a message of any kind counts as a failure for
        // CopyThrough.
        void LogString(const unistring& text, int) override { lines.push_back(text.ToUTF8()); }
        std::vector<std::string> lines;
    };

    /// The step written in the newer form and read back as a new step of the list, by a paste that logs what it
    /// skips; the test fails when the paste logs anything or a second write of the copy gives other parameters.
    ScriptStep& CopyThrough(int index) {
        NewDocument(kNewerVersion);
        TF_XML_Result* written = Write(index);
        // The logger is shared with the transfer and kept here as well, so its lines can still be
        // read after the paste.
        const auto log = std::make_shared<Log>();
        const auto transfer =
            ObjectTransferServicesBase::CREATE(kObjectTransferType_ScriptSteps, kCurrentXMLVersion, nullptr);
        transfer->SetXMLDeserializeLogger(log);
        // The transfer is made for script steps and given the logger beforehand, so that skipped
        // parameters are reported. The return value is the index of the new step in the same list.
        const int16_t copyIndex = mList->DeserializeFromXML(mXML, written, transfer.get());
        EXPECT_GE(copyIndex, 0);
        // The message after the check is evaluated only when the check fails, so front is not
        // called on an empty list.
        EXPECT_TRUE(log->lines.empty()) << log->lines.front();
        // The copy is written again and compared as text. This also catches values that a snapshot
        // ignores, such as a stored 0 or a difference in the order of parameters.
        EXPECT_EQ(Parameters(Write(copyIndex)), Parameters(written));
        return (*mList)[copyIndex];
    }

    ScriptStep& Formulas(ScriptStep& step, std::initializer_list<int16_t> slots) {
        // Each formula names its slot, as in "c4" for slot 4, so two exchanged formulas are
        // noticed. The step is returned to let a call be chained.
        for (int16_t slot : slots) SetFormula(step, slot, u"\"c" + unistring::NumToString(slot) + u"\"");
        return step;
    }

    static std::vector<UniversalPath> Paths(std::initializer_list<const char16_t*> texts) {
        std::vector<UniversalPath> paths;
        for (const char16_t* text : texts) paths.push_back(UniversalPath::FromUserEntryFormat(text));
        return paths;
    }
};

/// What the forms leave out or read back otherwise by design, taken from the step as it was written.
void LeaveOutUncarried(StepId id, Snapshot& s) {
    // Only the source's snapshot is passed through here. What is erased must therefore be missing
    // from the copy too, and a form that started to carry one of these values would fail the test.
    const bool stored = (s.flags & StepFlag::kRestore) != 0;
    // Both ends are included: 0 to 10 erases eleven slots. Erasing a slot that has no entry does
    // nothing.
    const auto dropNumbers = [&](int from, int to) {
        for (int slot = from; slot <= to; ++slot) s.numbers.erase(slot);
    };
    switch (id) {
        case kSaveRecordsAsPDF:
        case kCreatePDFFile:
            // The writer's own option is not carried; the records and pages only by Save Records as PDF.
            dropNumbers(0, 0);
            // Create PDF File additionally loses number 1 and the page formulas in slots 4 to 6,
            // even when its options are stored.
            if (id == kCreatePDFFile) {
                dropNumbers(1, 1);
                for (int slot = 4; slot <= 6; ++slot) s.calculations.erase(slot);
            }
            // With kRestore set, the remaining options travel and the snapshot is finished.
            // Without it, numbers 0 to 10, the page formulas and the choice are dropped as well,
            // while formulas in other slots still have to come back.
            if (stored) break;
            dropNumbers(0, 10);
            for (int slot = 4; slot <= 6; ++slot) s.calculations.erase(slot);
            s.choice = 0;
            break;
        // For the other steps nothing is taken out, so their copies must match in full.
        default: break;
    }
}

// Each step's options, all of them set, come back through the step list; and so do the step's defaults.
TEST_F(ModelStepParametersTest, StepsComeBackThroughTheStepList) {
    namespace Template = StepFlag::LLMTemplate;
    namespace Space = StepFlag::RAGSpace;
    // Each case names a step and a function that sets its options. The functions run inside this
    // test while the fixture is alive, which is why they may capture by reference and add fields,
    // tables or scripts of their own.
    const struct {
        const char* name;
        StepId id;
        std::function<void(ScriptStep&)> fill;
        /// Without options the step sends a document, whose paths the older form carries.
        bool defaultsToo = true;
    } cases[] = {
        {"custom account", kSetLLMAccount,
         [&](ScriptStep& s) {
             s.SetExternalID(20);
             s.SetFlag(StepFlag::kVerifySSLCertificates | StepFlag::kChoice, true);
             Formulas(s, {1, 2, 3});
         }},
        {"account", kSetLLMAccount,
         [&](ScriptStep& s) {
             s.SetExternalID(4);
             Formulas(s, {1, 3});
         }},
        {"call log", kLLMDebugLog,
         [&](ScriptStep& s) {
             // 0x700 adds three more flag bits, 0x100, 0x200 and 0x400, to the switch.
             s.SetFlag(StepFlag::kSwitchOn | 0x700, true);
             Formulas(s, {1});
         }},
        {"query template", kConfigureLLMTemplate,
         [&](ScriptStep& s) {
             s.SetListValue(*mList, StepSlot::LLMTemplate::kProvider, 1);
             s.SetListValue(*mList, StepSlot::LLMTemplate::kRequestType, 1);
             s.SetFlag(Template::kQueryPrompt | Template::kNaturalLanguagePrompt, true);
             // Both prompt flags go with the two prompt formulas in slots 3 and 4; slot 1 belongs
             // to the step's general options.
             Formulas(s, {1, 3, 4});
         }},
        {"find template", kConfigureLLMTemplate,
         [&](ScriptStep& s) {
             s.SetListValue(*mList, StepSlot::LLMTemplate::kProvider, 7);
             s.SetListValue(*mList, StepSlot::LLMTemplate::kRequestType, 2);
             s.SetFlag(Template::kFindPrompt, true);
             Formulas(s, {1, 6});
         }},
        {"retrieval template", kConfigureLLMTemplate,
         [&](ScriptStep& s) {
             // No provider is chosen here, so the one that the step has by default must come back.
             s.SetListValue(*mList, StepSlot::LLMTemplate::kRequestType, 3);
             s.SetFlag(Template::kRAGPrompt, true);
             Formulas(s, {7});
         }},
        {"retrieval account", kConfigureRAGAccount,
         [&](ScriptStep& s) {
             s.SetFlag(StepFlag::kVerifySSLCertificates, true);
             Formulas(s, {1, 2, 3});
         }},
        {"add text to a space", kRAGSpace,
         [&](ScriptStep& s) {
             s.SetListValue(*mList, StepSlot::RAGSpace::kAction, 1);
             s.SetListValue(*mList, StepSlot::RAGSpace::kDataSource, 1);
             s.SetFlag(Space::kTokensPerTextChunk, true);
             Formulas(s, {1, 2, 4});
             // Slot 14 takes a number, so it gets the calculation 512 with a numeric result type
             // instead of the quoted text that Formulas would store.
             ASSERT_EQ(s.SetCalculation(*mList, KUnknown, Text(u"512"), DBDataType::kNumber, 14), Error::kNone);
         }},
        {"remove from a space", kRAGSpace,
         [&](ScriptStep& s) {
             s.SetListValue(*mList, StepSlot::RAGSpace::kAction, 2);
             s.SetFlag(Space::kParameters, true);
             Formulas(s, {1, 2, 7});
         }},
        {"web viewer URL", kSetWebViewer,
         [&](ScriptStep& s) {
             s.SetExternalID(5);
             Formulas(s, {0, 1});
         }},
        {"find and replace", kPerformFindReplace,
         [&](ScriptStep& s) {
             // Slots 0 to 3 receive 1 to 4, all different, so lists that swapped places would be
             // caught.
             for (int16_t slot = 0; slot < 4; ++slot) s.SetNumericData<int32_t>(*mList, slot + 1, slot);
             s.SetNumericData<bool>(*mList, true, 4);
             s.SetNumericData<bool>(*mList, true, 5);
             Formulas(s, {0, 1});
         }},
        {"dialog", kShowCustomDialog,
         [&](ScriptStep& s) {
             Formulas(s, {0, 1, 5, 7, 8, 9, 11, 12});
             // Text slot 1 and formula slot 1 are both filled, and so are number slot 5 and
             // formula slot 5; the kinds do not overwrite each other.
             s.SetTextData(*mList, u"OK", 1);
             s.SetNumericData<bool>(*mList, true, 3);
             s.SetNumericData<bool>(*mList, true, 5);
         }},
        {"send a calculation", kSendEvent,
         [&](ScriptStep& s) {
             s.SetNumericData<uint32_t>(*mList, QuadChar("aevt").AsUInt32(), 0);
             s.SetNumericData<uint32_t>(*mList, QuadChar("oapp").AsUInt32(), 1);
             s.SetNumericData<bool>(*mList, true, 2);
             s.SetNumericData<uint16_t>(*mList, 1, 3);
             s.SetNumericData<bool>(*mList, true, 5);
             // All four bytes are above 7F in hexadecimal, so the value depends on the numeric id
             // in the document and not on readable characters.
             s.SetNumericData<uint32_t>(*mList, 0xC1C2C3C4, 6);
             s.SetTextData(*mList, u"Mail", 0);
             Formulas(s, {0});
         },
         false},
        {"send a text", kSendEvent,
         [&](ScriptStep& s) {
             s.SetNumericData<uint16_t>(*mList, 2, 3);
             s.SetNumericData<bool>(*mList, true, 4);
             s.SetTextData(*mList, u"hello", 7);
         },
         false},
        {"plug-in", kPlugIn,
         [&](ScriptStep& s) {
             ScriptStep::ExternalInfo info;
             info.plugInID = QuadChar("TxPl");
             // The kinds sit at indexes 0, 3 and 5 with gaps between them, so parameters have to
             // be matched by index and not by order. Index 0 takes a formula, and index 5 a list
             // value of 3.
             info.parameterKinds[0] = ScriptStep::ExternalInfo::kCalculation;
             info.parameterKinds[3] = ScriptStep::ExternalInfo::kBoolean;
             info.parameterKinds[5] = ScriptStep::ExternalInfo::kList;
             s.SetExternalInfo(*mList, info);
             s.SetPlugInID(info.plugInID);
             s.SetExternalID(12);
             s.SetListValue(*mList, 5, 3);
             // Shifts bind tighter than the bitwise or, so this adds 0x40000 and 0x100000, the
             // bits that go with parameter indexes 3 and 5.
             s.SetFlag(StepFlag::kSelectAll | 0x8000 << 3 | 0x8000 << 5 | StepFlag::PlugIn::kDefaultsApplied, true);
             Formulas(s, {0});
         }},
        {"fine-tune from a file", kFineTuneLLM,
         [&](ScriptStep& s) {
             s.SetListValue(*mList, StepSlot::FineTuneLLM::kDataSource, 2);
             s.SetFlag(StepFlag::FineTuneLLM::kFromFile | StepFlag::FineTuneLLM::kParameters | StepFlag::kPath, true);
             s.SetUniversalPathList(*mList, Paths({u"file:training.jsonl"}), 0);
             Formulas(s, {1, 2, 4});
         }},
        {"fine-tune from a table", kFineTuneLLM,
         [&](ScriptStep& s) {
             const DBFieldSpec field = AddField(u"Completion");
             s.SetListValue(*mList, StepSlot::FineTuneLLM::kDataSource, 1);
             // The field's own table serves as the table occurrence, so the two references agree.
             s.SetTableAliasKey(*mList, field.GetTableKey(), 0);
             s.SetFieldSpec(*mList, field, StepSlot::FineTuneLLM::kTrainingField);
             s.SetFlag(StepFlag::FineTuneLLM::kTable | StepFlag::FineTuneLLM::kTrainingField, true);
             Formulas(s, {1, 2});
         }},
        {"JSON lines from prompts", kSaveRecordsAsJSONL,
         [&](ScriptStep& s) {
             s.SetTableAliasKey(*mList, AddField(u"Prompt").GetTableKey(), 0);
             s.SetFlag(StepFlag::SaveRecordsAsJSONL::kTable | StepFlag::SaveRecordsAsJSONL::kFineTuneFormat |
                           StepFlag::kCreateDirectories | StepFlag::kPath,
                       true);
             s.SetUniversalPathList(*mList, Paths({u"file:out.jsonl"}), 0);
             Formulas(s, {2, 3, 4});
         }},
        {"JSON lines from a field", kSaveRecordsAsJSONL,
         [&](ScriptStep& s) {
             // Here the field is the step's main target, set without a slot, and no table is
             // given. The case above has a table and formulas but no field.
             s.SetFieldSpec(AddField(u"Record"));
             s.SetUniversalPathList(*mList, Paths({u"file:out.jsonl"}), 0);
             s.SetFlag(StepFlag::kPath, true);
         }},
        {"train a model", kLLMTrain,
         [&](ScriptStep& s) {
             // An algorithm of 0 is left out of the snapshot, so it is covered only by the
             // comparison of the two written texts in CopyThrough.
             s.SetListValue(*mList, StepSlot::LLMTrain::kAlgorithm, 0);
             s.SetFieldSpec(*mList, AddField(u"Vectors"), StepSlot::LLMTrain::kVectorField);
             s.SetFieldSpec(*mList, AddField(u"Labels"), StepSlot::LLMTrain::kTargetField);
             s.SetFlag(StepFlag::LLMTrain::kVectorField | StepFlag::LLMTrain::kTargetField |
                           StepFlag::LLMTrain::kParameters | StepFlag::LLMTrain::kSkipEmptyRecords,
                       true);
             Formulas(s, {3, 4});
         }},
        {"prompt a space", kRAGSpace,
         [&](ScriptStep& s) {
             s.SetListValue(*mList, StepSlot::RAGSpace::kAction, 3);
             s.SetFlag(Space::kStream | Space::kTemplate | Space::kParameters, true);
             Formulas(s, {1, 2, 6, 7, 8, 9, 11});
         }},
        {"add files to a space", kRAGSpace,
         [&](ScriptStep& s) {
             s.SetListValue(*mList, StepSlot::RAGSpace::kAction, 1);
             s.SetListValue(*mList, StepSlot::RAGSpace::kDataSource, 3);
             // Two paths are given so that their order and number are tested as well as their
             // text.
             s.SetUniversalPathList(*mList, Paths({u"file:a.pdf", u"file:b.pdf"}), 0);
             s.SetFlag(Space::kDetectVertical | StepFlag::kPath, true);
             Formulas(s, {1, 2});
         }},
        {"add a field to a space", kRAGSpace,
         [&](ScriptStep& s) {
             s.SetListValue(*mList, StepSlot::RAGSpace::kAction, 1);
             s.SetListValue(*mList, StepSlot::RAGSpace::kDataSource, 4);
             s.SetFieldSpec(AddField(u"Document"));
             Formulas(s, {1, 2});
         }},
        {"add text with a response", kRAGSpace,
         [&](ScriptStep& s) {
             s.SetListValue(*mList, StepSlot::RAGSpace::kAction, 1);
             s.SetListValue(*mList, StepSlot::RAGSpace::kDataSource, 1);
             s.SetFieldSpec(*mList, AddField(u"Response"), StepSlot::RAGSpace::kResponseTarget);
             s.SetFlag(StepFlag::RAGSpace::kResponseTarget, true);
             Formulas(s, {1, 2, 4});
         }},
        {"search saving its result", kLLMSemanticSearch,
         [&](ScriptStep& s) {
             s.SetFieldSpec(AddField(u"Embedded"));
             // A variable as target needs two entries under the same slot number: the variable
             // marker as a field specification and the name as a text.
             s.SetFieldSpec(*mList, DBFieldSpec::Variable(), StepSlot::LLMSemanticSearch::kResultTarget);
             s.SetTextData(*mList, u"$found", StepSlot::LLMSemanticSearch::kResultTarget);
             s.SetFlag(StepFlag::LLMSemanticSearch::kResultTarget, true);
         }},
        {"request over tables", kLLMRequest,
         [&](ScriptStep& s) {
             namespace Flag = StepFlag::LLMRequest;
             s.SetListValue(*mList, StepSlot::LLMRequest::kAction, 4);
             s.SetListValue(*mList, StepSlot::LLMRequest::kTablesSelector, 0);
             const HBAbstractKey items = AddField(u"Name").GetTableKey();
             // The same occurrence is listed twice on purpose of the comparison: the copy must
             // keep both entries and not merge them.
             const std::vector<HBAbstractKey> tables{items, items};
             s.SetTableAliasesKey(*mList, tables, StepSlot::LLMRequest::kTableList);
             s.SetFlag(Flag::kParameters | Flag::kTemplate | Flag::kTableList | Flag::kStream, true);
             Formulas(s, {1, 2, 3, 4, 18});
         }},
        {"request by table names", kLLMRequest,
         [&](ScriptStep& s) {
             s.SetListValue(*mList, StepSlot::LLMRequest::kAction, 1);
             // With the table selector at 1, no list of occurrences is stored and the tables come
             // from the formula in slot 11.
             s.SetListValue(*mList, StepSlot::LLMRequest::kTablesSelector, 1);
             Formulas(s, {1, 2, 4, 11});
         }},
        {"request by options name", kLLMRequest,
         [&](ScriptStep& s) {
             s.SetListValue(*mList, StepSlot::LLMRequest::kOptionsSelector, 1);
             s.SetFlag(StepFlag::LLMRequest::kOptionsByName, true);
             Formulas(s, {1, 2, 4, 16});
         }},
        {"request with tools", kLLMRequestWithTools,
         [&](ScriptStep& s) {
             namespace Flag = StepFlag::LLMRequestWithTools;
             s.SetListValue(*mList, 18, 2);
             s.SetTextData(*mList, u"$history", StepSlot::LLMRequestWithTools::kSlidingWindowVariable);
             s.SetNumericData<int16_t>(*mList, 1, StepSlot::LLMRequestWithTools::kIncludeToolCalls);
             s.SetFlag(Flag::kParameters | Flag::kInstructions | Flag::kTemperature | Flag::kToolDefinitions |
                           Flag::kSlidingWindow | Flag::kStream | Flag::kAgenticMode,
                       true);
             Formulas(s, {1, 2, 3, 5, 13, 16});
             // These three options are numbers, so they are stored with a numeric result type; the
             // remaining slots get text from Formulas.
             for (int16_t slot : {9, 11, 12}) {
                 ASSERT_EQ(s.SetCalculation(*mList, KUnknown, Text(u"3"), DBDataType::kNumber, slot), Error::kNone);
             }
         }},
        {"request calling a web viewer", kLLMRequest,
         [&](ScriptStep& s) {
             s.SetListValue(*mList, StepSlot::LLMRequest::kAction, 30);
             // The count says how many formulas follow from slot 30: 2 here for slots 30 and 31,
             // and 1 in the next web viewer case for slot 30 alone. Count and formulas have to
             // agree for the step to be complete.
             s.SetNumericData<int32_t>(*mList, 2, StepSlot::LLM::kWebViewerParameterCount);
             s.SetFlag(StepFlag::LLMRequest::kWebViewerCallback, true);
             Formulas(s, {1, 2, 4, 20, 21, 30, 31});
         }},
        {"tools with targets and a web viewer", kLLMRequestWithTools,
         [&](ScriptStep& s) {
             namespace Flag = StepFlag::LLMRequestWithTools;
             namespace Slot = StepSlot::LLMRequestWithTools;
             s.SetFieldSpec(*mList, DBFieldSpec::Variable(), Slot::kMessages);
             // For the messages, the variable's name has a text slot with its own constant,
             // kMessagesVariable, next to the marker stored under kMessages.
             s.SetTextData(*mList, u"$messages", Slot::kMessagesVariable);
             s.SetFieldSpec(*mList, AddField(u"Calls"), Slot::kToolCallTarget);
             s.SetNumericData<int32_t>(*mList, 1, StepSlot::LLM::kWebViewerParameterCount);
             s.SetFlag(Flag::kMessages | Flag::kToolCallTarget | Flag::kWebViewerCallback, true);
             Formulas(s, {1, 2, 3, 20, 21, 30});
         }},
        {"validate scripts", kValidateScript,
         [&](ScriptStep& s) {
             // A braced list is evaluated from left to right, so the scripts are created in this
             // order. It is not alphabetical, and a reader that sorted them by name would be
             // caught.
             const std::vector<HBAbstractKey> scripts{AddScript(u"Second"), AddScript(u"First"), AddScript(u"Third")};
             s.SetScriptsKey(*mList, scripts, StepSlot::ValidateScript::kScripts);
             s.SetFlag(StepFlag::ValidateScript::kScripts, true);
             Formulas(s, {1, 2, 4});
         }},
        {"find from a model", kLLMCreateFind,
         [&](ScriptStep& s) {
             s.SetListValue(*mList, StepSlot::LLMCreateFind::kAction, 30);
             s.SetFlag(StepFlag::LLMCreateFind::kParameters | StepFlag::LLMCreateFind::kTemplate, true);
             Formulas(s, {1, 2, 3, 5, 6, 7});
         }},
        {"embedding", kLLMEmbedding,
         [&](ScriptStep& s) {
             s.SetFlag(StepFlag::LLMEmbedding::kParameters, true);
             Formulas(s, {1, 2, 3, 5});
         }},
        {"image caption", kInsertImageCaption,
         [&](ScriptStep& s) {
             s.SetFlag(StepFlag::LLMEmbedding::kParameters, true);
             Formulas(s, {1, 2, 3, 5});
         }},
        {"embeddings of a found set", kLLMBulkEmbedding,
         [&](ScriptStep& s) {
             namespace Flag = StepFlag::LLMFoundSet;
             s.SetFieldSpec(*mList, AddField(u"Body"), StepSlot::LLMFoundSet::kSourceField);
             // The three switches for overwriting, errors and the summary are plain flags, whereas
             // the source field needs both its flag and the field stored in its slot.
             s.SetFlag(Flag::kSourceField | Flag::kParameters | Flag::kOverwrite | Flag::kContinueOnError |
                           Flag::kShowSummary,
                       true);
             Formulas(s, {1, 2, 4});
         }},
        {"captions of a found set", kInsertImageCaptionInFoundSet,
         [&](ScriptStep& s) {
             s.SetFieldSpec(*mList, AddField(u"Picture"), StepSlot::LLMFoundSet::kSourceField);
             s.SetFlag(StepFlag::LLMFoundSet::kSourceField | StepFlag::LLMFoundSet::kOverwrite, true);
             Formulas(s, {1, 2});
         }},
        {"semantic search by text", kLLMSemanticSearch,
         [&](ScriptStep& s) {
             namespace Flag = StepFlag::LLMSemanticSearch;
             s.SetFieldSpec(AddField(u"Embedding"));
             s.SetListValue(*mList, StepSlot::LLMSemanticSearch::kCondition, 4);
             s.SetListValue(*mList, StepSlot::LLMSemanticSearch::kRecords, 2);
             s.SetListValue(*mList, StepSlot::LLMSemanticSearch::kSource, 1);
             s.SetFlag(Flag::kRecords | Flag::kSource | Flag::kCount | Flag::kThreshold | Flag::kParameters, true);
             Formulas(s, {1, 2, 4, 12});
             // The count and the threshold are numeric calculations, and the flags that go with
             // them are set above; slots 1, 2, 4 and 12 hold text.
             for (int16_t slot : {3, 5}) {
                 ASSERT_EQ(s.SetCalculation(*mList, KUnknown, Text(u"10"), DBDataType::kNumber, slot), Error::kNone);
             }
         }},
        {"semantic search by file", kLLMSemanticSearch,
         [&](ScriptStep& s) {
             s.SetFieldSpec(AddField(u"Vector"));
             s.SetListValue(*mList, StepSlot::LLMSemanticSearch::kSource, 2);
             s.SetFlag(StepFlag::LLMSemanticSearch::kSource, true);
             // The query by file expects container data, so the calculation is stored with that
             // result type instead of text.
             ASSERT_EQ(s.SetCalculation(*mList, KUnknown, Text(u"\"f\""), DBDataType::kContainer, 9), Error::kNone);
         }},
        {"replace with serial numbers", kReplaceFieldContents,
         [&](ScriptStep& s) {
             namespace Slot = StepSlot::Replace;
             s.SetFieldSpec(AddField(u"Serial"));
             s.SetNumericData<int32_t>(*mList, 2, Slot::kKind);
             // Increment and start value are kept in different stores, the one as a number and the
             // other as a text, which lets a serial such as A100 keep its letter.
             s.SetNumericData<int32_t>(*mList, 5, Slot::kIncrement);
             s.SetTextData(*mList, u"A100", Slot::kStartValue);
             // Both switches are on here, so this case cannot tell them apart; it shows that
             // neither is lost.
             s.SetNumericData<bool>(*mList, true, Slot::kUpdateNextSerial);
             s.SetNumericData<bool>(*mList, true, Slot::kPerformAutoEnter);
             s.SetFlag(StepFlag::kRestore, true);
         }},
        {"replace with a calculation", kReplaceFieldContents,
         [&](ScriptStep& s) {
             s.SetFieldSpec(AddField(u"Total"));
             s.SetNumericData<int32_t>(*mList, 3, StepSlot::Replace::kKind);
             s.SetFlag(StepFlag::kRestore | StepFlag::kNoInteract, true);
             // For kind 3 the new content comes from the formula in slot 0, and no serial options
             // are stored.
             Formulas(s, {0});
         }},
        {"dialog with input fields", kShowCustomDialog,
         [&](ScriptStep& s) {
             s.SetFieldSpec(*mList, AddField(u"Answer"), 0);
             s.SetFieldSpec(*mList, DBFieldSpec::Variable(), 2);
             // Input 2 is a variable, so its name goes to text slot 2 + 32 = 34. Input 1 is left
             // out, and the reader must not close the gap.
             s.SetTextData(*mList, u"$reply", 34);
             s.SetNumericData<bool>(*mList, true, 2);
             Formulas(s, {0, 2, 4});
             s.SetTextData(*mList, u"OK", 0);
         }},
        {"dialog with its second input field only", kShowCustomDialog,
         [&](ScriptStep& s) {
             // Slot 0 stays empty, so a reader that numbered the inputs by their order would move
             // this field from slot 1 to slot 0 and fail.
             s.SetFieldSpec(*mList, AddField(u"Second"), 1);
             Formulas(s, {0, 3});
         }},
        {"PDF options", kSaveRecordsAsPDF,
         [&](ScriptStep& s) {
             s.SetExternalID(3);
             s.SetFlag(StepFlag::kRestore | StepFlag::kPath | StepFlag::kCreateDirectories, true);
             s.SetUniversalPathList(*mList, Paths({u"file:out.pdf"}), 0);
             for (int16_t slot : {2, 3, 6, 7}) s.SetNumericData<bool>(*mList, true, slot);
             // Slot 1 is the switch for all pages. It has to be off, because otherwise the reader
             // skips the page range that the formulas in slots 4 to 6 give.
             s.SetNumericData<bool>(*mList, false, 1);
             for (int16_t slot : {4, 5, 8, 9, 10}) s.SetNumericData<uint16_t>(*mList, 2, slot);
             Formulas(s, {0, 1, 2, 3, 7, 8});
             // The page formulas are numeric, in contrast to the quoted texts in the other formula
             // slots.
             for (int16_t slot : {4, 5, 6}) {
                 ASSERT_EQ(s.SetCalculation(*mList, KUnknown, Text(u"2"), DBDataType::kNumber, slot), Error::kNone);
             }
         }},
        {"PDF into a variable", kSaveRecordsAsPDF,
         [&](ScriptStep& s) {
             // This case stores no detailed options itself, only the save type and the target
             // variable with its name.
             s.SetListValue(*mList, StepSlot::PDFFile::kSaveType, 1);
             s.SetFieldSpec(DBFieldSpec::Variable());
             s.SetTextData(*mList, u"$pdf", ScriptStep::kTargetVariableSlot);
         }},
        {"appending to a PDF", kSaveRecordsAsPDF,
         [&](ScriptStep& s) {
             s.SetListValue(*mList, StepSlot::PDFFile::kSaveType, 2);
             // The path needs kPath beside it, and appending is asked for twice, by save type 2
             // and by a flag; both have to come back.
             s.SetUniversalPathList(*mList, Paths({u"file:all.pdf"}), 0);
             s.SetFlag(StepFlag::kPath | StepFlag::SaveRecordsAsPDF::kAppendToExisting, true);
         }},
        {"new PDF file", kCreatePDFFile,
         [&](ScriptStep& s) {
             s.SetFlag(StepFlag::kRestore, true);
             // Records and page numbers are not set here, since Create PDF File does not carry
             // them.
             for (int16_t slot : {2, 6}) s.SetNumericData<bool>(*mList, true, slot);
             for (int16_t slot : {4, 10}) s.SetNumericData<uint16_t>(*mList, 1, slot);
             Formulas(s, {0, 3, 7});
         }},
        {"spreadsheet options", kSaveRecordsAsExcel,
         [&](ScriptStep& s) {
             s.SetFlag(StepFlag::kRestore | StepFlag::kPath, true);
             s.SetUniversalPathList(*mList, Paths({u"file:out.xlsx"}), 0);
             s.SetNumericData<bool>(*mList, true, StepSlot::SaveRecordsAsExcel::kUseFieldNames);
             s.SetNumericData<int16_t>(*mList, 2, StepSlot::SaveRecordsAsExcel::kRecords);
             Formulas(s, {0, 1, 2, 3});
         }},
        {"write with an encoding", kWriteToDataFile,
         [&](ScriptStep& s) {
             s.SetExternalID(3);
             s.SetFieldSpec(AddField(u"Line"));
             s.SetFlag(StepFlag::DataFile::kAppendLineFeed, true);
             // The second parameter of this step takes a number, so it gets the calculation 1 with
             // a numeric result.
             ASSERT_EQ(s.SetCalculation(*mList, KUnknown, Text(u"1"), DBDataType::kNumber, 0), Error::kNone);
         }},
        {"read with an encoding", kReadFromDataFile,
         [&](ScriptStep& s) {
             s.SetExternalID(2);
             s.SetFieldSpec(DBFieldSpec::Variable());
             s.SetTextData(*mList, u"$line", ScriptStep::kTargetVariableSlot);
             for (int16_t slot : {0, 1}) {
                 ASSERT_EQ(s.SetCalculation(*mList, KUnknown, Text(u"1"), DBDataType::kNumber, slot), Error::kNone);
             }
         }},
        {"send a document", kSendEvent,
         [&](ScriptStep& s) {
             // No content kind is set, so the step keeps its default one and the path has to come
             // back with it.
             s.SetUniversalPathList(*mList, Paths({u"file:letter.txt"}), 0);
             s.SetFlag(StepFlag::kPath, true);
         }},
    };
    // The case's name is added to each failure message, because the checks below are the same
    // lines for all cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first pass copies the step with its defaults alone, and the second applies the
        // case's options to a new step. Cases that exclude the defaults run the second pass only.
        for (bool withOptions : {false, true}) {
            if (!withOptions && !c.defaultsToo) continue;
            ScriptStep& step = AddStep(c.id, true);
            if (withOptions) c.fill(step);
            // The snapshot is taken before the copy is made. From then on the source is reached by
            // index, so nothing depends on the reference once reading has added a step to the
            // list.
            Snapshot original = Take(step);
            LeaveOutUncarried(c.id, original);
            const int index = mList->GetCount() - 1;
            const ScriptStep& copy = CopyThrough(index);
            EXPECT_EQ(Take(copy), original) << withOptions;

            // Copy and paste documents carry none of these parameters, only the step's flags.
            NewDocument(kOlderVersion);
            // The older document is written from the same source step, not from the copy, so a
            // fault in the newer form cannot hide one here.
            TF_XML_Result* older = Write(index);
            EXPECT_EQ(mXML->GetFirstChild(Child(older, u"ParameterValues")), nullptr);
            // Flags are compared whole, with the choice flag included, because no list is read in
            // this form that could set it.
            EXPECT_EQ(Read(older).GetFlags(), (*mList)[index].GetFlags());
        }
    }
}

}  // namespace
}  // namespace Zelto::Test
