/*
 * Puts questions about layouts and windows through formulas, the file's own calls and the plug-in
 * interface. The fixture adds sample records, and its helper evaluates an ObjectAttribute formula
 * in the window, so a layout has to be committed before it is asked about. Other tests find an
 * object's owner by UUID, describe a layout as JSON, solve long chains of unstored calculations
 * and start scripts as a plug-in would.
 */
#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "datacore/calc/DBExpressionEnv.h"
#include "datacore/plugin/DBPlugIn.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/GroupLayoutObject.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "support/engine/SessionFixture.h"

#include <gtest/gtest.h>
#include <json/json.h>

namespace Zelto::Test {
namespace {

struct LayoutQuestionsTest : testing::Test, SessionFixture {
    LayoutQuestionsTest() { AddSampleRecords(); }

    /// `rest` is the repetition and the portal row.
    std::string Ask(const unistring& object, const unistring& attribute, const unistring& rest = {}) {
        // Pastes the rest in as it stands, so it must begin with its own semicolon: "; 1; 2" gives
        // ObjectAttribute("item"; "content"; 1; 2), the first repetition in the second portal row.
        return Evaluate(u"ObjectAttribute(\"" + object + u"\"; \"" + attribute + u"\"" + rest + u")", &Window());
    }
};

TEST_F(LayoutQuestionsTest, ObjectsTellWhatAndWhereTheyAre) {
    LayoutBuilder editor(File(), customers.layout);
    TextLayoutObject& greeting = editor.AddText(u"Dear <<Name>>");
    greeting.SetObjectName(u"greeting");
    greeting.SetBounds({10, 20, 30, 40});
    // The angle is in tenths of a degree, and -455 is reported as -45, cut toward zero.
    greeting.SetRotation(-455);
    editor.AddText(u"No. {{RecordNumber}} on page {{PageNumber}}").SetObjectName(u"numbered");
    auto& tabs = editor.Add<TabLayoutObject>({200, 100});
    tabs.SetObjectName(u"tabs");
    tabs.CreatePanel()->SetObjectName(u"front");
    TabLayoutObject::Panel& back = *tabs.CreatePanel();
    back.SetObjectName(u"back");
    // The name goes to the field that AddField returns, not to the group around it. The unnamed
    // group is passed over in the answers: the field's parent is "back", and the children of
    // "tabs" show it directly inside that panel.
    editor.AddField(customers.city, &editor.Add<GroupLayoutObject>({160, 50}, &back)).SetObjectName(u"grouped");
    editor.Commit();

    const std::tuple<const char16_t*, const char16_t*, const char*> cases[] = {
        {u"name", u"type", "field"},
        {u"invoices", u"type", "portal"},
        {u"greeting", u"bounds", "10 20 40 60 -45"},
        {u"greeting", u"endPoint", "40 60"},
        {u"greeting", u"rotation", "-45"},
        {u"greeting", u"source", "Dear <<Name>>"},
        {u"greeting", u"content", "Dear Ada"},
        {u"numbered", u"content", "No. 1 on page ?"},
        {u"item", u"source", "Invoices::Item"},
        {u"item", u"content", "Tea"},
        {u"invoices", u"source", "Invoices"},
        {u"invoices", u"children", "item\ramount"},
        {u"tabs", u"children", "front\r<\r>\rback\r<\rgrouped\r>"},
        {u"grouped", u"parent", "back"},
        {u"name", u"parent", ""},
        {u"front", u"isFrontPanel", "1"},
        {u"back", u"isFrontPanel", "0"},
        {u"name", u"isHidden", "0"},
        {u"nothing", u"type", ""},
    };
    for (const auto& [object, attribute, result] : cases) {
        EXPECT_EQ(Ask(object, attribute), result) << unistring(object) << ' ' << unistring(attribute);
    }
    // Without a row the answer comes from the first one, Tea; row 2 holds Jam.
    EXPECT_EQ(Ask(u"item", u"content", u"; 1; 2"), "Jam");
    EXPECT_EQ(Ask(u"item", u"content", u"; 1; -1"), "");
    EXPECT_EQ(Ask(u"item", u"content", u"; 1; 9"), "");
    EXPECT_EQ(Ask(u"name", u"type", u"; 3"), "");
    EXPECT_EQ(Evaluate(u"PortalRecordIDs(\"invoices\")"), "1\r2");
}

// The field in portal row 2 has the focus, and only that object says so. The portal does not have
// the focus but contains it, and when a row is given, just in that row: 2 answers 1, and 1 answers
// 0.
TEST_F(LayoutQuestionsTest, FocusGoesByObjectAndPortalRow) {
    EXPECT_EQ(Ask(u"invoices", u"containsFocus"), "0");
    Must(Window().GetDataEntryModel().GotoField(File(), invoices.item, 2));
    EXPECT_EQ(Ask(u"item", u"hasFocus"), "1");
    EXPECT_EQ(Ask(u"amount", u"hasFocus"), "0");
    EXPECT_EQ(Ask(u"invoices", u"hasFocus"), "0");
    EXPECT_EQ(Ask(u"invoices", u"containsFocus", u"; 0; 2"), "1");
    EXPECT_EQ(Ask(u"invoices", u"containsFocus", u"; 0; 1"), "0");
}

TEST_F(LayoutQuestionsTest, AnObjectsOwnerIsFoundByItsUUID) {
    const unistring uuid(Ask(u"city", u"uuid"));
    DBData info;
    // The UUID is passed in lower case to show that case does not matter in the lookup.
    Must(File().GetLayoutObjectOwnerInfo(uuid.Lowercased(), info));
    EXPECT_EQ(info.GetAsView().find(u'\n'), unistring::npos);
    const Json::Value found = (*info.GetAsConstJsonValue())["Object"];
    EXPECT_EQ(found["Name"], "city");
    // The index counts from zero: id, name and city are the first three objects, so city has 2.
    EXPECT_EQ(found["Index"], 2);
    EXPECT_EQ(found["Owners"]["Layout"]["Name"], "Customers");

    // An object name is no UUID, yet the call succeeds. That nothing was found shows in the index
    // 4294967295, the largest unsigned 32-bit value, and in the absence of a UUID member.
    Must(File().GetLayoutObjectOwnerInfo(u"city", info));
    const Json::Value missing = (*info.GetAsConstJsonValue())["Object"];
    EXPECT_EQ(missing["Index"].asUInt(), 4294967295u);
    EXPECT_FALSE(missing.isMember("UUID"));

    const HBAbstractKey key = Window().GetLayout().GetObjectStore().FindObjectByName(u"city")->GetKey();
    unistring byKey;
    Must(File().GetLayoutObjectUUID(customers.layout, key, byKey));
    EXPECT_EQ(byKey, uuid);
    EXPECT_EQ(File().GetLayoutObjectUUID(KUnknown, key, byKey), Error::kDataMissing);
}

TEST_F(LayoutQuestionsTest, ALayoutIsDescribedByTheFieldsThatCanBeSearched) {
    const DBFieldSpec note = AddField(File(), invoices.occurrence, u"Note", DBDataType::kDate, [](DBField& field) {
        // The description comes back without the [llm] mark and the trailing spaces, while the tab
        // between the words is kept.
        field.SetMemberData(KDescription, unistring(u"[llm] Fällig\tam  "));
    });
    const DBFieldSpec scan = AddField(File(), invoices.occurrence, u"Scan", DBDataType::kContainer);
    // Of these five fields only Amount and Note are described. The container and the summary are
    // left out, the date field counts as a string, and the keys come in alphabetical order rather
    // than in that of the layout.
    AddLayout(File(), u"Sheet", invoices.occurrence, {note, scan, invoices.amount, invoices.item, invoices.total});
    AddLayout(File(), u"Scans", invoices.occurrence, {scan});
    // Goes in naming a field to leave out, whatever its case, and comes back holding the
    // description. The two failing calls must not change it, or Item would turn up in the result
    // of the third.
    unistring text = u"invoices::item";
    EXPECT_EQ(File().GenerateCurrentLayoutInfo(text, u"Sheet"), Error::kUnknown);
    Window();
    EXPECT_EQ(File().GenerateCurrentLayoutInfo(text, u"Nothing"), Error::kCommandInvalid);
    Must(File().GenerateCurrentLayoutInfo(text, u"Sheet"));
    EXPECT_EQ(text.ToUTF8(), R"({"fields" : {"Invoices::Amount" : {"type" : "number"},"Invoices::Note" : )"
                             R"({"description" : "Fällig\tam","type" : "string"}},"layout_name" : "Sheet"})");
    // The error does not keep the text from being replaced: it now describes a layout with no
    // fields.
    EXPECT_EQ(File().GenerateCurrentLayoutInfo(text, u"Scans"), Error::kNoUsableFields);
    EXPECT_EQ(text.ToUTF8(), R"({"fields" : {},"layout_name" : "Scans"})");
}

TEST_F(LayoutQuestionsTest, AChainGivesTheValueOfItsFormulasWhateverItsLinksAskOfTheSession) {
    // The first link asks what the fifth sets before it reads the fourth: solved link inside link, the first sees it
    // set, however long the chain.
    for (const int length : {6, 12, 24}) {
        // The fields of all rounds pile up in one file, so each chain needs names of its own.
        const unistring prefix = u"C" + unistring::NumToString(int64_t{length}) + u"_";
        for (int k = 1; k <= length; ++k) {
            const unistring below = prefix + unistring::NumToString(int64_t{k - 1});
            // Each link reads the one below it. With length 6, link 6 reads 5, which sets "7" and
            // only then reads 4, and so on down to link 1, which finds the 7. The setting itself
            // adds no text, or the result would be longer than "7".
            AddCalculatedField(File(), customers.occurrence, prefix + unistring::NumToString(int64_t{k}),
                               DBDataType::kText,
                               k == 1   ? u"Get ( ModelTokensUsed )"
                               : k == 5 ? u"SetModelTokensUsed ( \"7\" ) & " + below
                                        : below,
                               DBField::kUnstored);
        }
        // Clears what the previous round has set; a 7 left over would make this one pass even if
        // the chain were solved in the wrong order.
        Runtime().SetLLMTokensUsed(u"");
        EXPECT_EQ(Evaluate(prefix + unistring::NumToString(int64_t{length}), &Window()), "7") << length;
    }
}

TEST_F(LayoutQuestionsTest, PlugInsReachTheFrontWindow) {
    // A static pointer to a session that ends with this test, so the last line has to reset it.
    DBPlugIn::sDefaultSession = &Session();
    DBExpressionEnv environment;
    // Without an open window there is no current file to take the environment from. Once one is
    // open, its cursor becomes that of the environment.
    EXPECT_EQ(DBPlugIn::SetToCurrentEnv(&environment), Error::kFileMissing);
    Window();
    EXPECT_EQ(DBPlugIn::SetToCurrentEnv(&environment), Error::kNone);
    EXPECT_EQ(environment.GetCursor(), &Window().GetCursor());

    AddLoggingScript(u"first");
    AddLoggingScript(u"second");
    const auto start = [&](const unistring& name) {
        const Text file(File().GetDisplayName());
        const Text scriptName(name);
        return DBPlugIn::StartScript(&file, &scriptName, 0, nullptr);
    };
    // A missing script is reported by the call that starts it. The two that exist have run in the
    // order of their starting when the log is taken.
    EXPECT_EQ(start(u"third"), Error::kScriptMissing);
    EXPECT_EQ(start(u"first"), Error::kNone);
    EXPECT_EQ(start(u"second"), Error::kNone);
    EXPECT_EQ(TakeLog(), "first second");
    DBPlugIn::sDefaultSession = nullptr;
}

}  // namespace
}  // namespace Zelto::Test
