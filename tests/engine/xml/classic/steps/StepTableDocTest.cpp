#include <algorithm>
#include <map>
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

/// The elements below the outermost one of written steps, each once, in the order they come, with the words that
/// each gives as its `value`: the choices of a choice element. An element inside another is named by its path from the
/// step, "Layout/Calculation".
struct StepElements {
    std::vector<std::string> names;
    std::map<std::string, std::vector<std::string>> words;

    void Add(const std::string& written) {
        std::vector<std::string> open;
        for (size_t at = written.find('<', 1); at != std::string::npos; at = written.find('<', at + 1)) {
            if (written[at + 1] == '!') continue;
            if (written[at + 1] == '/') {
                if (!open.empty()) open.pop_back();
                continue;
            }
            const size_t end = written.find('>', at);
            const std::string tag = written.substr(at, end == std::string::npos ? std::string::npos : end - at);
            const std::string own = tag.substr(1, tag.find_first_of(" /") - 1);
            const std::string name = open.empty() ? own : open.back() + "/" + own;
            if (!tag.ends_with("/")) open.push_back(name);
            if (kEveryStep.contains(own)) continue;
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
            const size_t value = tag.find(" value=\"");
            if (value == std::string::npos) continue;
            const size_t from = value + 8;
            const std::string word = tag.substr(from, tag.find('"', from) - from);
            if (word.empty()) continue;
            std::vector<std::string>& known = words[name];
            if (std::find(known.begin(), known.end(), word) == known.end()) known.push_back(word);
        }
    }

    bool Has(const std::string& name) const { return std::find(names.begin(), names.end(), name) != names.end(); }

    /// "`Name`" for each element, and "(`First`, `Last`)" after one that gives words. An element that gives none is
    /// implied by those inside it.
    std::string Cell() const {
        std::string cell;
        for (const std::string& name : names) {
            const bool holds =
                std::ranges::any_of(names, [&](const std::string& other) { return other.starts_with(name + "/"); });
            if (holds && !words.contains(name)) continue;
            cell += (cell.empty() ? "`" : ", `") + name + "`";
            const auto found = words.find(name);
            if (found == words.end()) continue;
            std::string list;
            for (const std::string& word : found->second) list += (list.empty() ? "`" : ", `") + word + "`";
            cell += " (" + list + ")";
        }
        return cell;
    }
};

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

/// Where a step keeps a choice from a list, such as which record Go to Record goes to.
enum class Place : uint8_t { kStep, kList, kShortNumber, kNumber };

/// One choice of a step: the number, and in which of its slots unless it is the step's own.
struct Choice {
    Place place;
    int16_t number;
    int16_t slot = 0;

    /// Gives a step this choice but for the step's own number, which is set before the rest.
    void Set(ScriptStep& step, DBCatalogItemList& list) const {
        switch (place) {
            case Place::kStep: break;
            case Place::kList: step.SetListValue(list, slot, number); break;
            case Place::kShortNumber: step.SetNumericData<int16_t>(list, number, slot); break;
            case Place::kNumber: step.SetNumericData<int32_t>(list, number, slot); break;
        }
    }
};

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
    /// engine writes it, with the `choice` in place of its default.
    std::string WriteFilled(StepId id, uint32_t options, bool withName, std::optional<Choice> choice = {}) {
        ScriptStep& step = AddStep(id, true);
        step.SetFlags(step.GetFlags() | options);
        if (choice && choice->place == Place::kStep) step.SetExternalID(choice->number);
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
        if (choice) choice->Set(step, *mList);
        std::string written = Write(step);
        // A script holds at most 32,767 steps, fewer than the test writes.
        mList->Delete(mList->GetCount() - 1);
        return written;
    }

    static constexpr int16_t kCalculationSlots = 12;
    /// The choices that steps keep as their own number (which record, which provider, which result) are numbered
    /// below it.
    static constexpr int16_t kLastChoice = 32;
    /// And those kept in a slot, the slots of which lie below kChoiceSlots.
    static constexpr int16_t kLastSlotChoice = 8;
    static constexpr int16_t kChoiceSlots = 40;
    DBFieldSpec mField;
    HBAbstractKey mLayout;
    HBAbstractKey mScriptKey;
};

TEST_F(StepTableDocTest, TheReferenceOfStepsIsTheEnginesOwn) {
#if defined(__SANITIZE_ADDRESS__)
    // The page is the same in every build; the address checks would make its quarter of a million writes of steps
    // take most of the test's time bound, so the optimised build alone holds it to the engine.
    GTEST_SKIP() << "checked by the build without address checks";
#endif
    // The data places that an option flag offers, without the switches that choose among its forms.
    constexpr uint32_t kDataFlags = StepFlag::kField | StepFlag::kText | StepFlag::kLayout | StepFlag::kFileReference |
                                    StepFlag::kPath | StepFlag::kScript | StepFlag::kCalculation | StepFlag::kBlob;
    std::string expected;
    for (int number = 1; number < kStepIdCount; ++number) {
        const StepId id = static_cast<StepId>(number);
        if (ScriptStep::IsStepIDObsolete(id)) continue;
        const uint32_t offered = ScriptStep::GetApplicableOptions(id, true);
        // Every option at once writes the forms that they choose, and the data alone its plain form.
        StepElements elements;
        elements.Add(WriteFilled(id, offered, false));
        elements.Add(WriteFilled(id, offered & kDataFlags, false));
        // Some elements come with one choice alone, kept as the step's number (Go to Record's Exit with Next or
        // Previous) or in one of its slots (Go to Layout's Animation, Use Retrieval Space's action).
        for (int16_t number = 0; number <= kLastChoice; ++number) {
            elements.Add(WriteFilled(id, offered, false, Choice{Place::kStep, number}));
            for (int16_t slot = 0; slot < kChoiceSlots && number <= kLastSlotChoice; ++slot) {
                for (const Place place : {Place::kList, Place::kShortNumber, Place::kNumber}) {
                    elements.Add(WriteFilled(id, offered, false, Choice{place, number, slot}));
                }
            }
        }
        // A step that sets a variable keeps its name where others keep a text: only the name's element counts.
        StepElements named;
        named.Add(WriteFilled(id, offered & kDataFlags, true));
        for (const std::string& name : named.names) {
            const bool known = std::find(elements.names.begin(), elements.names.end(), name) != elements.names.end();
            if (name != "Text" && !known) elements.names.push_back(name);
        }
        // The reader takes a calculation straight inside the step from each step that writes one there.
        if (elements.Has("Calculation")) {
            EXPECT_TRUE(XMLScriptStep::WritesBareCalculation(id)) << number;
        }
        expected +=
            "| " + std::to_string(number) + " | " + ScriptStep::GetName(id).ToUTF8() + " | " + elements.Cell() + " |\n";
    }
    EXPECT_EQ(ReadTable(ReadFile(SourcePath("docs/script-steps.md"))), expected)
        << "docs/script-steps.md should list the steps so:\n"
        << expected;
}

}  // namespace
}  // namespace Zelto::Test
