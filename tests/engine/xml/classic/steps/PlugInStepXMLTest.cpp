// A plug-in's step: its plug-in, its step number, its target and its parameters, and the plug-in's own definition of
// the step copied in.

#include <string>

#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/plugin/DBPlugIn.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "support/datacore/SchemaBuilder.h"

#include "StepXMLFixture.h"

namespace Zelto::Test {
namespace {

using Kind = ScriptStep::ExternalInfo::ParameterKind;

// The id has exactly four characters because the reader takes a plug-in only from a Source of that
// length; the last loop of the parameter test tries three, five and none.
constexpr QuadChar kPlugIn{"Tst1"};
constexpr int16_t kStepNumber = 5;

// Each parameter owns one bit, counted up from the first parameter's, so ParameterFlag(2) is
// kFirstParameter times four. The index must stay within 0 to 9, the range of the ten-element
// kinds array.
uint32_t ParameterFlag(int index) { return StepFlag::PlugIn::kFirstParameter << index; }

class PlugInStepXMLTest : public StepFieldTest {
protected:
    // The plug-in id goes in twice, on the step and in its external info, and the tests check both
    // after a paste. Kinds not listed by the caller are value-initialised. Finish with the
    // returned step before adding another to the same list, since adding moves the others.
    ScriptStep& AddPlugInStep(std::array<Kind, 10> kinds) {
        ScriptStep& step = AddStep(StepId::kPlugIn, false);
        step.SetPlugInID(kPlugIn);
        step.SetExternalID(kStepNumber);
        step.SetExternalInfo(*mList, {.plugInID = kPlugIn, .parameterKinds = kinds});
        return step;
    }
};

TEST_F(PlugInStepXMLTest, ParametersOfEachKindComeBack) {
    ScriptStep& step = AddPlugInStep({Kind::kCalculation, Kind::kBoolean, Kind::kList});
    SetFormula(step, 0, u"\"x\"");
    // A Boolean parameter has no stored value of its own: the flag is the value, written as True.
    step.SetFlag(ParameterFlag(1), true);
    step.SetListValue(*mList, 2, 2);
    const std::string written = Write(step);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: 0 when it matches, npos otherwise.
    EXPECT_EQ(written.rfind("<Step index=\"5\" Source=\"Tst1\" enable=\"True\" id=\"186\"", 0), 0u) << written;
    EXPECT_EQ(ElementNamed(written, "ParameterValues"),
              "<ParameterValues><Object index=\"0\" type=\"Calc\"><Calculation><![CDATA[\"x\"]]></Calculation>"
              "</Object><Object index=\"1\" type=\"Bool\">True</Object><Object index=\"2\" type=\"List\">2</Object>"
              "</ParameterValues>");

    const ScriptStep& pasted = Read(written);
    EXPECT_EQ(pasted.GetPlugInID(), kPlugIn);
    EXPECT_EQ(pasted.GetExternalID(), kStepNumber);
    // The pasted step lives in the other list, so whatever it keeps outside itself has to be
    // looked up through Pasted(), not mList.
    const ScriptStep::ExternalInfo info = pasted.GetExternalInfo(Pasted());
    EXPECT_EQ(info.plugInID, kPlugIn);
    EXPECT_EQ(info.parameterKinds, (std::array<Kind, 10>{Kind::kCalculation, Kind::kBoolean, Kind::kList}));
    // The list's value sets its flag too, and a switch among the parameters marks the step.
    EXPECT_EQ(pasted.GetFlags() & ~StepFlag::kCalculation,
              ParameterFlag(1) | ParameterFlag(2) | StepFlag::PlugIn::kDefaultsApplied);
    // The stored form keys its values by parameter index, and at() throws if an index is missing,
    // so a lost value cannot pass as a default one.
    const StoredStep stored = StoredPasted(pasted);
    EXPECT_EQ(stored.calculations.at(0), "\"x\"");
    EXPECT_EQ(stored.listValues.at(2), 2);
}

TEST_F(PlugInStepXMLTest, ATargetAndTheFlagElementOfTheStep) {
    ScriptStep& chosen = AddPlugInStep({});
    chosen.SetFlag(StepFlag::PlugIn::kHasTarget | StepFlag::kSelectAll, true);
    chosen.SetFieldSpec(mField);
    const std::string written = Write(chosen);
    EXPECT_NE(written.find("<Field table=\"Items\""), std::string::npos) << written;
    const ScriptStep& pasted = Read(written);
    // The field comes back as mOtherField, not the mField that was written: the document carries
    // names, and the paste finds its own side's field by them.
    EXPECT_EQ(pasted.GetFieldSpec(), mOtherField);
    EXPECT_TRUE(pasted.Has(StepFlag::PlugIn::kHasTarget | StepFlag::kSelectAll));

    // A target not yet chosen is an empty element, which marks the step as having one.
    ScriptStep& open = AddPlugInStep({});
    // Only the flag is set and no field is given, which is what makes the target open.
    open.SetFlag(StepFlag::PlugIn::kHasTarget, true);
    const std::string empty = Write(open);
    EXPECT_NE(empty.find("<Field></Field><ParameterValues>"), std::string::npos) << empty;
    const ScriptStep& read = Read(empty);
    EXPECT_TRUE(read.Has(StepFlag::PlugIn::kHasTarget));
    // The two flags part here: kHasTarget says that the step takes a target, kField that one has
    // been chosen.
    EXPECT_FALSE(read.Has(StepFlag::kField));

    // A step whose plug-in was never described names none.
    EXPECT_EQ(Write(AddStep(StepId::kPlugIn, false)),
              "<Step index=\"0\" Source=\"\" enable=\"True\" id=\"186\" name=\"Plug-In Step\"><ParameterValues>"
              "</ParameterValues></Step>");
}

TEST_F(PlugInStepXMLTest, UnusableParametersAndPlugInsAreSkipped) {
    // Of these entries only 3 and 4 count. Index 10 and index -1 lie outside the ten parameters, 5
    // has no value, Text is no known kind and Other is no parameter element. Index 4 also shows
    // that the case of the element and of its type does not matter.
    const ScriptStep& step = Read(
        "<Step enable=\"True\" id=\"186\" Source=\"Tst1\" index=\"65534\"><ParameterValues>"
        "<Object type=\"bool\" index=\"3\">false</Object><Object type=\"Calc\" index=\"10\"><Calculation>1"
        "</Calculation></Object><Object type=\"List\" index=\"-1\">4</Object><object type=\"LIST\" index=\"4\">7"
        "</object><Object type=\"List\" index=\"5\"></Object><Object type=\"Text\" index=\"6\">a</Object>"
        "<Other index=\"7\" type=\"Bool\">True</Other></ParameterValues></Step>");
    EXPECT_EQ(step.GetPlugInID(), kPlugIn);
    // The step number is a signed 16-bit value, so 65534 wraps to 65534 - 65536 = -2.
    EXPECT_EQ(step.GetExternalID(), -2);
    const ScriptStep::ExternalInfo info = step.GetExternalInfo(Pasted());
    const std::array<Kind, 10> kinds = {Kind::kNone, Kind::kNone, Kind::kNone, Kind::kBoolean, Kind::kList};
    EXPECT_EQ(info.parameterKinds, kinds);
    // A switch written "false" leaves its flag alone, but still marks the step.
    EXPECT_EQ(step.GetFlags(), ParameterFlag(4) | StepFlag::PlugIn::kDefaultsApplied);
    const StoredStep stored = StoredPasted(step);
    // Comparing the whole map also proves that the entries at 5, 10 and -1 left nothing behind
    // under another index.
    EXPECT_EQ(stored.listValues, (std::map<int, int32_t>{{4, 7}}));
    EXPECT_TRUE(stored.calculations.empty());

    // A plug-in id of other than four characters reads nothing of the plug-in, not even its step number.
    for (const char* source : {"Tst", "Tst12", ""}) {
        const ScriptStep& odd = Read(std::string("<Step enable=\"True\" id=\"186\" Source=\"") + source +
                                     "\" index=\"9\"><ParameterValues><Object type=\"List\" index=\"0\">1</Object>"
                                     "</ParameterValues></Step>");
        EXPECT_EQ(odd.GetExternalID(), 0) << source;
        EXPECT_EQ(odd.GetPlugInID(), QuadChar()) << source;
        EXPECT_EQ(odd.GetExternalInfo(Pasted()).parameterKinds, (std::array<Kind, 10>{})) << source;
    }
}

/// Lends the transfer services an XML toolkit, and takes it back, with the plug-in's step, at the end.
struct LentToolkit {
    LentToolkit() { ObjectTransferServicesBase::SetXMLSupport(&xml); }
    // The body of a destructor runs before the members are destroyed, so the services let go of
    // the toolkit while it still exists.
    ~LentToolkit() {
        ObjectTransferServicesBase::SetXMLSupport(nullptr);
        // Registrations are held by DBPlugIn itself, not by a fixture, so one left here would
        // reach later tests.
        DBPlugIn::UnRegisterScriptStep(kPlugIn, kStepNumber);
    }
    TF_XML xml;
};

TEST_F(PlugInStepXMLTest, ThePlugInsDefinitionIsCopiedWhenItParses) {
    const LentToolkit toolkit;
    // Unregistering first lets each call replace the definition under the same id and step number.
    // The callback does nothing, because only the definition text matters to the writer.
    const auto registerDefinition = [](const unistring& definition) {
        DBPlugIn::UnRegisterScriptStep(kPlugIn, kStepNumber);
        Must(DBPlugIn::RegisterScriptStep(
            kPlugIn, kStepNumber, {.name = u"Join", .definition = definition},
            [](int16_t, const DBExpressionEnv&, const std::vector<DBData>&, DBData&) -> Error { return {}; }));
    };
    ScriptStep& step = AddPlugInStep({Kind::kBoolean});

    registerDefinition(u"<PlugInStep><Parameter Type=\"boolean\" Label=\"Loud\"/></PlugInStep>");
    const std::string written = Write(step);
    // The copy is written from the parsed tree, not from the registered text: Label now precedes
    // Type, and the self-closed element has an end tag. It stands between the step's start tag and
    // its parameter values.
    EXPECT_NE(written.find("\"><PlugInStep><Parameter Label=\"Loud\" Type=\"boolean\"></Parameter></PlugInStep>"
                           "<ParameterValues>"),
              std::string::npos)
        << written;
    EXPECT_EQ(Read(written).GetExternalInfo(Pasted()).parameterKinds[0], Kind::kBoolean);

    // The missing end tags make this definition fail to parse, and the step is then written
    // without it.
    registerDefinition(u"<PlugInStep><Parameter>");
    EXPECT_EQ(Write(step).find("<PlugInStep>"), std::string::npos);

    // This definition is well formed, so the toolkit taken away on the next line is the only
    // reason for its absence.
    registerDefinition(u"<PlugInStep/>");
    ObjectTransferServicesBase::SetXMLSupport(nullptr);
    EXPECT_EQ(Write(step).find("<PlugInStep>"), std::string::npos);
}

}  // namespace
}  // namespace Zelto::Test
