#include <functional>
#include <map>
#include <string>
#include <vector>

#include "StepXMLFixture.h"
#include "datacore/resource/DBResource.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"

namespace Zelto::Test {
namespace {

using enum StepId;

/// A newer-form serialiser whose families a test calls one by one, as its dispatcher would.
struct Probe : V2_ScriptStepXML {
    using V2_ScriptStepXML::V2_ScriptStepXML;
    template <class Call>
    void AsDispatcher(Call call) {
        DispatcherScope scope(*this);
        call(*this);
    }
};
using FamilyCall = std::function<void(Probe&, TF_XML_Result*)>;

/// What a step holds in the slots that its parameters use. A number or list value of 0 reads as one not stored, and
/// the mark of a list choice is left out: reading the step's list sets it.
struct Snapshot {
    uint32_t flags = 0;
    int16_t choice = 0;
    std::map<int, std::string> calculations;
    std::map<int, std::string> texts;
    std::map<int, int32_t> lists;
    std::map<int, int32_t> numbers;
    bool operator==(const Snapshot&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Snapshot& s) {
    out << "flags " << s.flags << " choice " << s.choice;
    for (const auto& [slot, text] : s.calculations) out << " C" << slot << '=' << text;
    for (const auto& [slot, text] : s.texts) out << " T" << slot << '=' << text;
    for (const auto& [slot, value] : s.lists) out << " L" << slot << '=' << value;
    for (const auto& [slot, value] : s.numbers) out << " N" << slot << '=' << value;
    return out;
}

class ModelStepParametersTest : public StepXMLFixture {
protected:
    static constexpr int16_t kSlots = 40;

    Snapshot Take(const ScriptStep& step) const {
        Snapshot s;
        s.flags = step.GetFlags() & ~StepFlag::kChoice;
        s.choice = step.GetExternalID();
        for (int16_t slot = 0; slot < kSlots; ++slot) {
            unistring text;
            step.GetCalculationString(*mList, text, slot);
            if (!text.empty()) s.calculations[slot] = text.ToUTF8();
            if (const unistring item = step.GetTextData(*mList, slot); !item.empty()) s.texts[slot] = item.ToUTF8();
            int32_t value = 0;
            if (step.GetListValue(*mList, slot, value).IsOK() && value != 0) s.lists[slot] = value;
            if (const auto number = step.GetNumericData<int32_t>(*mList, slot); number != 0) s.numbers[slot] = number;
        }
        return s;
    }

    /// The "ParameterValues" of a "Step" element as text; empty when there is none.
    std::string Parameters(const TF_XML_Result* step) const {
        const TF_XML_Result* parameters = Child(step, u"ParameterValues");
        return parameters ? Render(parameters) : std::string();
    }

    /// The step written in the newer form and read back as a new step of the list; the test fails when a second
    /// write of the copy gives other parameters.
    ScriptStep& CopyThrough(int index) {
        NewDocument(kNewerVersion);
        TF_XML_Result* written = Write(index);
        Read(written);
        const int copyIndex = mList->GetCount() - 1;
        EXPECT_EQ(Parameters(Write(copyIndex)), Parameters(written));
        return (*mList)[copyIndex];
    }

    std::unique_ptr<Probe> MakeProbe(ScriptStep& step, TF_XML_Result* element) {
        return std::make_unique<Probe>(*mList, step, mXML, element, nullptr);
    }

    /// One family written from `step` into a new "ParameterValues" and read into a new step of the same id; the test
    /// fails when the copy writes other text.
    ScriptStep& FamilyCopy(ScriptStep& step, const FamilyCall& write, const FamilyCall& read) {
        NewDocument(kNewerVersion);
        TF_XML_Result* parameters = mXML->AddChild(u"ParameterValues", {}, mRoot);
        MakeProbe(step, parameters)->AsDispatcher([&](Probe& probe) { write(probe, parameters); });
        mWritten = Render(parameters);
        ScriptStep& copy = AddStep(step.Id());
        MakeProbe(copy, parameters)->AsDispatcher([&](Probe& probe) { read(probe, parameters); });
        TF_XML_Result* again = mXML->AddChild(u"ParameterValues", {}, mRoot);
        MakeProbe(copy, again)->AsDispatcher([&](Probe& probe) { write(probe, again); });
        EXPECT_EQ(Render(again), mWritten);
        return copy;
    }

    /// The "type" of each "Parameter" of the element, in document order.
    std::vector<std::string> Types(const TF_XML_Result* element) const {
        std::vector<std::string> types;
        for (const TF_XML_Result* child = mXML->GetFirstChild(element); child; child = child->next) {
            if (child->name == u"Parameter") types.push_back(Attribute(child, u"type"));
        }
        return types;
    }

    ScriptStep& Formulas(ScriptStep& step, std::initializer_list<int16_t> slots) {
        for (int16_t slot : slots) SetFormula(step, slot, u"\"c" + unistring::NumToString(slot) + u"\"");
        return step;
    }

    std::string mWritten;
};

// Each step's options, all of them set, come back through the step list; and so do the step's defaults.
TEST_F(ModelStepParametersTest, StepsComeBackThroughTheStepList) {
    namespace Template = StepFlag::LLMTemplate;
    namespace Space = StepFlag::RAGSpace;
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
             s.SetFlag(StepFlag::kSwitchOn | 0x700, true);
             Formulas(s, {1});
         }},
        {"query template", kConfigureLLMTemplate,
         [&](ScriptStep& s) {
             s.SetListValue(*mList, StepSlot::LLMTemplate::kProvider, 1);
             s.SetListValue(*mList, StepSlot::LLMTemplate::kRequestType, 1);
             s.SetFlag(Template::kQueryPrompt | Template::kNaturalLanguagePrompt, true);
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
             for (int16_t slot = 0; slot < 4; ++slot) s.SetNumericData<int32_t>(*mList, slot + 1, slot);
             s.SetNumericData<bool>(*mList, true, 4);
             s.SetNumericData<bool>(*mList, true, 5);
             Formulas(s, {0, 1});
         }},
        {"dialog", kShowCustomDialog,
         [&](ScriptStep& s) {
             Formulas(s, {0, 1, 5, 7, 8, 9, 11, 12});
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
             info.parameterKinds[0] = ScriptStep::ExternalInfo::kCalculation;
             info.parameterKinds[3] = ScriptStep::ExternalInfo::kBoolean;
             info.parameterKinds[5] = ScriptStep::ExternalInfo::kList;
             s.SetExternalInfo(*mList, info);
             s.SetPlugInID(info.plugInID);
             s.SetExternalID(12);
             s.SetListValue(*mList, 5, 3);
             s.SetFlag(StepFlag::kSelectAll | 0x8000 << 3 | 0x8000 << 5 | StepFlag::PlugIn::kDefaultsApplied, true);
             Formulas(s, {0});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool withOptions : {false, true}) {
            if (!withOptions && !c.defaultsToo) continue;
            ScriptStep& step = AddStep(c.id, true);
            if (withOptions) c.fill(step);
            const Snapshot original = Take(step);
            const ScriptStep& copy = CopyThrough(mList->GetCount() - 1);
            EXPECT_EQ(Take(copy), original) << withOptions;
        }
    }
}

}  // namespace
}  // namespace Zelto::Test
