#include <memory>
#include <set>
#include <string>
#include <vector>

#include "StepXMLFixture.h"
#include "datacore/resource/DBLogger.h"
#include "engine/script/StepFlags.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferXMLVersion.h"
#include "engine/xml/transfer/PassedOverAttributes.h"
#include "engine/xml/transfer/steps/StepParameterTable.h"

namespace Zelto::Test {
namespace {

// With every option switched on, these steps hold options that contradict each other or the data they keep, and a
// first reading in the newer form settles them: print restoring settings it does not keep gets the default settings,
// training from a file whose source choice says otherwise follows the choice, and a sliding window without its
// tool-call count gets 0.
const std::set<int> kSettledByReading = {43, 213, 220};

class EveryStepTest : public StepXMLFixture {
protected:
    /// The index of a new step with the options a new one has, or with every option it can have.
    int NewStep(int id, bool everyOption) {
        ScriptStep& step = AddStep(static_cast<StepId>(id), true);
        if (!everyOption) return mList->GetCount() - 1;
        step.SetFlag(ScriptStep::GetApplicableOptions(static_cast<StepId>(id), true), true);
        if (kSettledByReading.contains(id)) {
            NewDocument(kNewerVersion);
            Read(Write(mList->GetCount() - 1));
        }
        return mList->GetCount() - 1;
    }
    std::string Parameters(const TF_XML_Result* step) const {
        const TF_XML_Result* parameters = Child(step, u"ParameterValues");
        return parameters ? Render(parameters) : std::string();
    }
};

// The flags that a step with every option loses in the newer form, whose readers set them only from what they find:
// a data source key that none of the steps keeps, texts that Send Event keeps none of, and the certificate switch
// that Set LLM Account keeps only for an account of its own endpoint.
constexpr struct {
    StepId id;
    uint32_t lost;
} kLostWithEveryOption[] = {{StepId::kOpenFile, StepFlag::kFileReference},
                            {StepId::kCloseFile, StepFlag::kFileReference},
                            {StepId::kRelogin, StepFlag::kFileReference},
                            {StepId::kSendEvent, StepFlag::kText},
                            {StepId::kSetLLMAccount, StepFlag::kVerifySSLCertificates}};

uint32_t LostWithEveryOption(int id) {
    for (const auto& entry : kLostWithEveryOption) {
        if (static_cast<int>(entry.id) == id) return entry.lost;
    }
    return 0;
}

// Every step, with the options a new one has and with every option it can have, is written and read in both forms,
// keeps its flags and gains none, and its copy writes the same parameters again.
TEST_F(EveryStepTest, EveryStepComesBackInBothForms) {
    for (int id = 1; id < kStepIdCount; ++id) {
        for (const bool everyOption : {false, true}) {
            for (const char16_t* version : {kOlderVersion, kNewerVersion}) {
                const int original = NewStep(id, everyOption);
                const int16_t signedId = (*mList)[original].GetSignedID();
                NewDocument(version);
                const std::string where =
                    std::to_string(id) + (everyOption ? " every option " : " defaults ") + unistring(version).ToUTF8();
                const uint32_t flags = (*mList)[original].GetFlags();
                TF_XML_Result* written = Write(original);
                ASSERT_TRUE(written) << where;
                const ScriptStep& copy = Read(written);
                EXPECT_EQ(copy.GetSignedID(), signedId) << where;
                const bool newer = version == kNewerVersion;
                EXPECT_EQ(flags & ~copy.GetFlags(), everyOption && newer ? LostWithEveryOption(id) : 0u) << where;
                // Nor does it gain one: a reader sets no flag that the step did not have as it was written.
                EXPECT_EQ(copy.GetFlags() & ~(*mList)[original].GetFlags(), 0u) << where;
                EXPECT_EQ(Parameters(Write(mList->GetCount() - 1)), Parameters(written)) << where;
            }
        }
    }
}

// Every step, with the options a new one has and with every option it can have, written in either form and read
// again, leaves no attribute unread but those that the readers pass over on purpose, such as the names of the numbers
// beside them. (This file has none of the fields, layouts and scripts that the steps name, so their references stay
// unread here.)
TEST_F(EveryStepTest, EveryStepReadsAllThatItsElementSays) {
    for (int id = 1; id < kStepIdCount; ++id) {
        for (const bool everyOption : {false, true}) {
            for (const char16_t* version : {kOlderVersion, kNewerVersion}) {
                const int original = NewStep(id, everyOption);
                NewDocument(version);
                TF_XML_Result* written = Write(original);
                ASSERT_TRUE(written);
                Read(written);
                std::string unread;
                for (const auto& each : mXML->FindUnread(written, 20, &kPassedOverAttributes).names) {
                    if (each.attribute) unread += " " + each.place.ToUTF8();
                }
                EXPECT_EQ(unread, "") << id << (everyOption ? " every option " : " defaults ")
                                      << unistring(version).ToUTF8();
            }
        }
    }
}

// A step that the older form carries loses nothing in it: its copy writes the same newer parameters as the step.
TEST_F(EveryStepTest, TheOlderFormLosesNothingOfTheStepsItCarries) {
    for (int id = 1; id < kStepIdCount; ++id) {
        if (GetClassicStepParameters(static_cast<int16_t>(id)).empty()) continue;
        for (const bool everyOption : {false, true}) {
            const int original = NewStep(id, everyOption);
            const std::string where = std::to_string(id) + (everyOption ? " every option" : " defaults");
            NewDocument(kNewerVersion);
            const std::string newer = Parameters(Write(original));
            NewDocument(kOlderVersion);
            Read(Write(original));
            NewDocument(kNewerVersion);
            EXPECT_EQ(Parameters(Write(mList->GetCount() - 1)), newer) << where;
        }
    }
}

// Reading every step from its own newer document logs nothing, and a parameter of a type that no reader of the step
// takes is logged once, by its type; only the readers of Send Event, which takes its one parameter whatever its type,
// and of Show Custom Dialog, which takes numbered buttons and fields, cannot tell.
TEST_F(EveryStepTest, EveryStepLogsOnlyTheParametersItDoesNotTake) {
    const std::set<int> takingAnyType = {static_cast<int>(StepId::kSendEvent),
                                         static_cast<int>(StepId::kShowCustomDialog)};
    struct Log : DBLogger {
        void LogString(const unistring& text, int) override { lines.push_back(text.ToUTF8()); }
        std::vector<std::string> lines;
    };
    for (int id = 1; id < kStepIdCount; ++id) {
        for (const bool everyOption : {false, true}) {
            const int original = NewStep(id, everyOption);
            for (const bool stray : {false, true}) {
                const std::string where = std::to_string(id) + (everyOption ? " every option" : " defaults") +
                                          (stray ? " with a stray parameter" : "");
                NewDocument(kNewerVersion);
                TF_XML_Result* written = Write(original);
                if (stray) {
                    TF_XML_Result* parameters = Child(written, u"ParameterValues");
                    if (!parameters) parameters = mXML->AddChild(u"ParameterValues", {}, written);
                    mXML->SetAttribute(u"type", u"Stray", mXML->AddChild(u"Parameter", {}, parameters));
                }
                const auto log = std::make_shared<Log>();
                const auto transfer =
                    ObjectTransferServicesBase::CREATE(kObjectTransferType_ScriptSteps, kCurrentXMLVersion, nullptr);
                transfer->SetXMLDeserializeLogger(log);
                EXPECT_GE(mList->DeserializeFromXML(mXML, written, transfer.get()), 0) << where;
                const bool logged = stray && !takingAnyType.contains(id);
                EXPECT_EQ(log->lines.size(), logged ? 1u : 0u)
                    << where << ": " << (log->lines.empty() ? "" : log->lines[0]);
                if (logged && !log->lines.empty()) {
                    EXPECT_NE(log->lines[0].find("\"Stray\""), std::string::npos) << where;
                }
            }
        }
    }
}

}  // namespace
}  // namespace Zelto::Test
