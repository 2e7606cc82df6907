#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "datacore/calc/DBCalcFormula.h"
#include "support/engine/SolutionBuilder.h"

#include "StepXMLFixture.h"

namespace Zelto::Test {
namespace {

/// The elements that every step may hold, which the reference names once rather than in each row.
const std::set<std::string> kEveryStep = {"DisableStepCollapsed", "HiddenStepsCount"};

/// The names of the elements below the outermost one of a written step, each once, in the order they come.
void AddElementNames(const std::string& written, std::vector<std::string>& names) {
    for (size_t at = written.find('<', 1); at != std::string::npos; at = written.find('<', at + 1)) {
        if (written[at + 1] == '/' || written[at + 1] == '!') continue;
        const std::string name = written.substr(at + 1, written.find_first_of(" />", at) - at - 1);
        if (!kEveryStep.contains(name) && std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
    }
}

/// The rows "| id | name | elements |" of the page's table.
std::string ReadTable(const std::string& page) {
    std::istringstream lines(page);
    std::string line;
    std::string rows;
    while (std::getline(lines, line)) {
        if (line.starts_with("| ") && line.size() > 2 && std::isdigit(static_cast<unsigned char>(line[2]))) {
            rows += line + "\n";
        }
    }
    return rows;
}

class StepTableDocTest : public StepXMLTest {
protected:
    void SetUp() override {
        StepXMLTest::SetUp();
        mField = AddField(u"Name");
        mLayout = AddLayout(mDatabase.File(), u"Items", mField.GetTableKey());
        mScriptKey = AddScript(u"Other");
    }

    /// The step of that id with its defaults, the options given on, and something in each of the places that they
    /// offer for a field, a layout, a script and calculations, and `withName` in that of a variable's name, as the
    /// engine writes it; with a `choice`, that choice from its list (Go to Record's "Next", say) in place of its
    /// default.
    std::string WriteFilled(StepId id, uint32_t options, bool withName, std::optional<int16_t> choice = {}) {
        ScriptStep& step = AddStep(id, true);
        step.SetFlags(step.GetFlags() | options);
        if (choice) step.SetExternalID(*choice);
        if (options & StepFlag::kField) step.SetFieldSpec(mField);
        if (options & StepFlag::kLayout) step.SetLayoutKey(mLayout);
        if (options & StepFlag::kScript) step.SetScriptKey(mScriptKey);
        if (withName && step.GetTextData(*mList, ScriptStep::kVariableNameSlot).empty()) {
            step.SetTextData(*mList, u"$name", ScriptStep::kVariableNameSlot);
        }
        if (options & StepFlag::kCalculation) {
            for (int16_t slot = 0; slot < kCalculationSlots; ++slot) {
                if (step.GetCalculation(*mList, slot) || !step.GetTextData(*mList, slot).empty()) continue;
                (void)step.SetCalculation(*mList, KUnknown, Text(unistring(u"1")), DBDataType::kText, slot);
            }
        }
        return Write(step);
    }

    static constexpr int16_t kCalculationSlots = 12;
    /// The choices that steps keep (which record, which provider, which result) are numbered below it.
    static constexpr int16_t kLastChoice = 32;
    DBFieldSpec mField;
    HBAbstractKey mLayout;
    HBAbstractKey mScriptKey;
};

TEST_F(StepTableDocTest, TheReferenceOfStepsIsTheEnginesOwn) {
    // The data places that an option flag offers, without the switches that choose among its forms.
    constexpr uint32_t kDataFlags = StepFlag::kField | StepFlag::kText | StepFlag::kLayout | StepFlag::kFileReference |
                                    StepFlag::kPath | StepFlag::kScript | StepFlag::kCalculation | StepFlag::kBlob;
    std::string expected;
    for (int number = 1; number < kStepIdCount; ++number) {
        const StepId id = static_cast<StepId>(number);
        if (ScriptStep::IsStepIDObsolete(id)) continue;
        const uint32_t offered = ScriptStep::GetApplicableOptions(id, true);
        // Every option at once writes the forms that they choose, and the data alone its plain form.
        std::vector<std::string> names;
        AddElementNames(WriteFilled(id, offered, false), names);
        AddElementNames(WriteFilled(id, offered & kDataFlags, false), names);
        // Some elements come with one choice alone, as Go to Record's Exit with Next or Previous.
        for (int16_t choice = 0; choice <= kLastChoice; ++choice) {
            AddElementNames(WriteFilled(id, offered, false, choice), names);
        }
        // A step that sets a variable keeps its name where others keep a text: only the name's element counts.
        std::vector<std::string> named = names;
        AddElementNames(WriteFilled(id, offered & kDataFlags, true), named);
        for (const std::string& name : named) {
            if (name != "Text" && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
        std::string elements;
        for (const std::string& name : names) elements += (elements.empty() ? "`" : ", `") + name + "`";
        expected +=
            "| " + std::to_string(number) + " | " + ScriptStep::GetName(id).ToUTF8() + " | " + elements + " |\n";
    }
    EXPECT_EQ(ReadTable(ReadFile(SourcePath("docs/script-steps.md"))), expected)
        << "docs/script-steps.md should list the steps so:\n"
        << expected;
}

}  // namespace
}  // namespace Zelto::Test
