/*
 * Checks the stored form of layout settings, guides, script triggers and beacon monitors, down to
 * single bytes. Most tests put a record into a temporary position, read it into an object, and
 * write that object back to compare the bytes. Others cut or damage a record to show what a reader
 * keeps and what it reports. The expected bytes are a storage format, so a change to them means
 * that existing files read differently.
 */
#include <gtest/gtest.h>

#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"
#include "engine/layout/LayoutDef.h"
#include "engine/layout/guides/GuideList.h"
#include "engine/layout/triggers/BeaconMonitorConfiguration.h"
#include "engine/layout/triggers/ScriptTriggerCache.h"
#include "support/engine/EngineDatabase.h"

namespace Zelto::Test {
namespace {

using namespace std::string_literals;

std::string Stored(const HBPosition& position, const HBAbstractKey& key) {
    std::string bytes;
    position.Get(key, bytes);
    return bytes;
}

TEST(LayoutDefTest, ReadsWhatIsPresentAndModernizesTheType) {
    HBTempPosition node;
    node.Put(KType, BlobProxy("\x10\x05\x78\x03"s));  // The occurrence 5 and the type 3
    LayoutDef settings;
    // These two values are set before the read and are not in the record. They show that Read
    // leaves alone what a record does not mention.
    settings.baseWidth = 640;
    settings.customMargins = CoordRect::FromEdges(10, 20, 40, 30);
    ASSERT_TRUE(settings.Read(node, KType));
    EXPECT_EQ(settings.layoutType, LayoutDef::LayoutType::kSmallPhone);

    // The last argument decides whether the width and the margins are written: with false they are
    // missing from the bytes, with true they come back after the Reset.
    settings.Write(node, KIndex, false);
    EXPECT_EQ(Stored(node, KIndex), "\x10\x05\x18\x00"s);
    settings.Write(node, KType, true);
    settings.Reset();
    ASSERT_TRUE(settings.Read(node, KType));
    EXPECT_EQ(settings.baseWidth, 640);
    // The edges 10, 20, 40, 30 make a width of 40 - 10 = 30 and a height of 30 - 20 = 10.
    EXPECT_EQ(settings.customMargins, CoordRect(10, 20, 30, 10));

    node.Put(KType, BlobProxy("\xFF"s));
    EXPECT_FALSE(settings.Read(node, KType));
    // A missing record fails just as an unreadable one does.
    EXPECT_FALSE(settings.Read(node, KList));
}

TEST(GuideListTest, KeepsTheGuidesBeforeABreak) {
    GuideList guides;
    guides.Add({300, 2, 7});
    guides.Add({});
    HBTempPosition node;
    guides.Write(node, KGuides);
    const std::string bytes = Stored(node, KGuides);
    // Two bytes of count and 13 for each of the two guides make 28. The first value of a guide
    // gets one byte, so 300 is stored as 300 - 256 = 44.
    ASSERT_EQ(bytes.size(), 28u);
    EXPECT_EQ(bytes.substr(0, 15), "\0\2\x2C\0\0\0\2\0\0\0\0\0\0\0\7"s);

    // Twenty bytes hold the count, one whole guide up to byte 15, and 5 bytes of the second. Read
    // reports the failure but keeps the guide that was complete.
    node.Put(KGuides, BlobProxy(bytes.data(), 20));
    EXPECT_FALSE(guides.Read(node, KGuides));
    ASSERT_EQ(guides.GetCount(), 1);
    EXPECT_EQ(guides[0], (TGuide{44, 2, 7}));
    // Here a missing record is no failure: it means an empty list, and the guide read earlier is
    // dropped.
    EXPECT_TRUE(guides.Read(node, KList));
    EXPECT_EQ(guides.GetCount(), 0);
}

TEST(ScriptTriggerTest, AnOldEventIsRenamedAndADamagedRecordEndsTheList) {
    const EngineDatabase database;
    HBTempPosition node;
    node.PutSwapped(KScriptTriggers + KCount, uint16_t{3});
    // Event 108 is an old number that is read as 110. The length of 1000 makes the second record
    // count as damaged, although its bytes are there, and so the sound third one is not read
    // either.
    for (const auto& [event, extra] : {std::pair<uint16_t, uint16_t>(108, 2), {111, 1000}, {112, 0}}) {
        HBCharOStream out(node, KScriptTriggers + KItems + HBInt16Key(event) + KValue);
        out << event << HBAbstractKey(4) << KNull << uint32_t{3} << uint32_t{9} << extra;
        out.WriteBytes(std::string(extra, 'x'));
    }
    ScriptTriggerCache triggers(true);
    triggers.Read(node, KScriptTriggers, database.File(), Locale());
    ASSERT_EQ(triggers.size(), 1u);

    triggers.Write(node, KScriptTriggers, database.File(), Locale());
    // The letter n is the byte 110, the new event number. The two extra bytes are carried along
    // unchanged.
    EXPECT_EQ(Stored(node, KScriptTriggers + KItems + HBInt16Key(110) + KValue), "\0n\1\4\0\0\0\0\3\0\0\0\x09\0\2xx"s);
    // Write also removes the records that the list no longer has.
    EXPECT_FALSE(node.Exists(KScriptTriggers + KItems + HBInt16Key(112)));
    EXPECT_EQ(ScriptTrigger::GetEventNameStr(108), u"OnViewChange");
}

TEST(LocationMonitorTest, ABeaconComesBackAndACutRecordDoesNot) {
    SwapOStream out;
    BeaconMonitorConfiguration(HBAbstractKey(4), KNull, nullptr, u"ab", kBeaconWildcardValue, 7).SerializeToStream(out);
    SwapIStream in(out.GetBytes());
    const auto read = LocationMonitorConfiguration::DeserializeFromStream(in);
    // The reader returns the general type and picks the kind from the stream. The cast to a
    // reference throws if it picked another kind.
    const auto& beacon = dynamic_cast<const BeaconMonitorConfiguration&>(*read);
    EXPECT_EQ(std::tie(beacon.scriptKey, beacon.uuid, beacon.major, beacon.minor),
              std::tuple(HBAbstractKey(4), unistring(u"ab"), -1, 7));

    // One missing byte at the end is enough for no object at all, rather than one with partly
    // filled fields.
    SwapIStream cut(out.GetBytes().data(), out.GetBytes().size() - 1);
    EXPECT_EQ(LocationMonitorConfiguration::DeserializeFromStream(cut), nullptr);
}

}  // namespace
}  // namespace Zelto::Test
