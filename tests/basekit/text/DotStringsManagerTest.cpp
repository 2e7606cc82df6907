/*
 * Exercises the two-way map between string ids and texts, the search for a held id inside a longer
 * text, and the reading and writing of the map as XML or as quoted notation. The search tests take
 * as their measure a plain walk over the entries in id order, in which the first id that occurs in
 * the text wins. The file tests share a fixture that writes given bytes to a temporary folder and
 * parses them into a manager, which may already hold entries. An Error that converts to false
 * means success.
 */
#include "basekit/text/DotStringsManager.h"

#include <gtest/gtest.h>

#include <random>

#include "basekit/locale/Locale.h"
#include "support/basekit/Sandbox.h"

namespace Zelto {
namespace {

TEST(DotStringsManagerTest, ValuesBecomeIdsOnlyWithAManager) {
    EXPECT_EQ(DotStringsManager::SetValueToMap(kDotStringsLayout, u"Orders", true, nullptr), u"Orders");

    DotStringsManager strings;
    const unistring id = DotStringsManager::SetValueToMap(kDotStringsLayout, u"Orders", true, &strings);
    EXPECT_NE(id, u"Orders");
    EXPECT_TRUE(id.contains(kDotStringsLayout));
    EXPECT_EQ(strings.GetMapValue(id), u"Orders");
    // The same text under the same prefix gives the id it already has, so the count stays at one.
    EXPECT_EQ(DotStringsManager::SetValueToMap(kDotStringsLayout, u"Orders", true, &strings), id);
    EXPECT_EQ(strings.GetEntries().size(), 1u);

    // Without adding, only what is held becomes an id; blank texts are never localised.
    EXPECT_EQ(DotStringsManager::SetValueToMap(kDotStringsScript, u"Orders", false, &strings), u"Orders");
    EXPECT_EQ(DotStringsManager::SetValueToMap(kDotStringsLayout, u"Orders", false, &strings), id);
    EXPECT_EQ(DotStringsManager::SetValueToMap(kDotStringsText, u"  ", true, &strings), u"  ");
    EXPECT_EQ(DotStringsManager::SetValueToMap(kDotStringsText, u"", true, &strings), u"");
    EXPECT_EQ(strings.GetEntries().size(), 1u);
}

TEST(DotStringsManagerTest, IdsAndTextsAreLookedUpBothWays) {
    DotStringsManager strings;
    const unistring table = DotStringsManager::DeriveStringID(kDotStringsBaseTable, u"Orders");
    const unistring occurrence = DotStringsManager::DeriveStringID(kDotStringsTableOccurrence, u"Orders");
    EXPECT_NE(table, occurrence);
    // DeriveStringID is static and enters nothing; an id is held only once UpdateMapValue has put
    // it in.
    EXPECT_TRUE(strings.UpdateMapValue(occurrence, u"Orders"));
    EXPECT_TRUE(strings.UpdateMapValue(table, u"Orders"));
    // An empty id is refused, and the result says so.
    EXPECT_FALSE(strings.UpdateMapValue(u"", u"Nothing"));

    EXPECT_TRUE(strings.HasMapKey(table));
    EXPECT_TRUE(strings.HasMapValue(u"Orders"));
    EXPECT_FALSE(strings.HasMapValue(u"orders"));
    // The occurrence was entered first, yet the table's id is expected in front: the order of
    // entry does not count. GetMapKey gives the first of this list.
    EXPECT_EQ(strings.GetMapKeys(u"Orders"), (std::vector<unistring>{table, occurrence}));
    EXPECT_EQ(strings.GetMapKey(u"Orders"), table);
    // An id that is not held gives an empty text, just as one held with an empty text does;
    // HasMapKey tells the two apart.
    EXPECT_EQ(strings.GetMapValue(u"Layout.Orders"), u"");

    // Replacing the text of an id must also undo the way back from the old text: "Orders" then
    // leads to the occurrence alone, and to nothing once that is removed.
    EXPECT_TRUE(strings.UpdateMapValue(table, u"Bestellungen"));
    EXPECT_EQ(strings.GetMapValue(table), u"Bestellungen");
    EXPECT_EQ(strings.GetMapKeys(u"Orders"), std::vector<unistring>{occurrence});
    EXPECT_TRUE(strings.RemoveMapKey(occurrence));
    EXPECT_FALSE(strings.HasMapValue(u"Orders"));
}

TEST(DotStringsManagerTest, FindsAnIdInsideALongerText) {
    DotStringsManager strings;
    const unistring table = DotStringsManager::DeriveStringID(kDotStringsBaseTable, u"Orders");
    // The id stands in the text but has not been entered yet, so nothing is found.
    EXPECT_EQ(strings.ContainsMapKeyInString(u"Orders::" + table), u"");
    ASSERT_TRUE(strings.UpdateMapValue(table, u"Orders"));
    EXPECT_EQ(strings.ContainsMapKeyInString(u"Sum ( " + table + u"::Amount )"), table);
    EXPECT_EQ(strings.ContainsMapKeyInString(table), table);
    // "Orders" is a held text, not an id, and the search looks for ids only.
    EXPECT_EQ(strings.ContainsMapKeyInString(u"Orders"), u"");
    EXPECT_EQ(strings.ContainsMapKeyInString(u""), u"");
}

TEST(DotStringsManagerTest, FindsTheFirstIdInIdOrderWhereverItLies) {
    DotStringsManager strings;
    // The ids are entered out of order, and one holds "::" itself, so the search can't simply
    // split a text at the separators.
    for (const char16_t* id : {u"Text.b", u"Text.abc", u"BaseTable.Orders", u"Text.bcd", u"Layout.Orders::x"}) {
        ASSERT_TRUE(strings.UpdateMapValue(id, u"v"));
    }
    // Id order is code-unit order: "BaseTable.Orders" < "Layout.Orders::x" < "Text.abc" < "Text.b" < "Text.bcd".
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"..Text.bcd..", u"Text.b"},         // a shorter id inside a longer one
        {u"Text.bcd Text.abc", u"Text.abc"},  // a later one in the text comes first in id order
        {u"xText.abText.abc", u"Text.abc"},   // a match after a false start
        {u"Layout.Orders::x BaseTable.Orders", u"BaseTable.Orders"},
        {u"BaseTable.Order", u""},
        {u"Text.", u""},
    };
    for (const auto& [text, id] : cases) EXPECT_EQ(strings.ContainsMapKeyInString(text), id) << unistring(text);

    // The search follows every change of the ids, in the manager and in its copies.
    const DotStringsManager copy = strings;
    ASSERT_TRUE(strings.RemoveMapKey(u"Text.abc"));
    EXPECT_EQ(strings.ContainsMapKeyInString(u"Text.bcd Text.abc"), u"Text.b");
    EXPECT_EQ(copy.ContainsMapKeyInString(u"Text.bcd Text.abc"), u"Text.abc");
    // "A" comes before every other id, so it wins although it stands last in the text.
    ASSERT_TRUE(strings.UpdateMapValue(u"A", u"v"));
    EXPECT_EQ(strings.ContainsMapKeyInString(u"Text.bcd A"), u"A");
}

TEST(DotStringsManagerTest, FindsWhatTryingEachIdInTurnFinds) {
    // Many ids of a small alphabet, so that they overlap and nest every way.
    std::mt19937 random(11);
    const auto word = [&](size_t longest) {
        // The length runs from 1 to longest and is never 0, because an empty id would be refused.
        std::u16string text(1 + random() % longest, u'a');
        for (char16_t& unit : text) unit = static_cast<char16_t>(u'a' + random() % 3);
        return text;
    };
    DotStringsManager strings;
    // Some words come up twice; they then merely set the same entry again, so fewer than 300 ids
    // may be held.
    for (int i = 0; i < 300; ++i) (void)strings.UpdateMapValue(word(6), u"v");
    for (int i = 0; i < 500; ++i) {
        const std::u16string text = word(12);
        unistring expected;
        // The entries come in id order, so the first id that occurs in the text is the one the
        // search has to name. If none occurs, expected stays empty, which is also the answer of a
        // search that finds nothing.
        for (const auto& [id, value] : strings.GetEntries()) {
            if (text.find(id.view()) != std::u16string::npos) {
                expected = id;
                break;
            }
        }
        ASSERT_EQ(strings.ContainsMapKeyInString(text), expected) << unistring(text);
    }
}

TEST(DotStringsManagerTest, FindsAmongLongIdsWhatTryingEachIdInTurnFinds) {
    // Long ids made of a few long pieces and single units, so that they share long beginnings, part inside long runs,
    // and hold each other's beginnings and ends far inside; the texts are cut from the ids and glued.
    std::mt19937 random(23);
    const std::u16string pieces[] = {std::u16string(40, u'a'),       std::u16string(25, u'b') + u"a", u"ab", u"b", u"c",
                                     std::u16string(60, u'a') + u"c"};
    const auto id = [&] {
        std::u16string text;
        // One to six pieces are joined, the longest having 61 units, so an id has at most 366.
        for (size_t count = 1 + random() % 6; count > 0; --count) text += pieces[random() % std::size(pieces)];
        return text;
    };
    for (int round = 0; round < 4; ++round) {
        DotStringsManager strings;
        std::vector<std::u16string> ids;
        for (int i = 0; i < 40; ++i) {
            ids.push_back(id());
            (void)strings.UpdateMapValue(ids.back(), u"v");
        }
        for (int i = 0; i < 300; ++i) {
            std::u16string text;
            for (size_t count = 1 + random() % 4; count > 0; --count) {
                // Two cuts in three come from an id, the others from a bare piece. The 6 is the
                // number of pieces and has to change with that array.
                const std::u16string& from = random() % 3 ? ids[random() % ids.size()] : pieces[random() % 6];
                const size_t start = random() % from.size();
                // start lies below the size, so at least one unit is left to take: from 40 units
                // with start 39 the length is 1 + random() % 1, which is 1. An empty source would
                // divide by zero.
                text += from.substr(start, 1 + random() % (from.size() - start));
            }
            unistring expected;
            for (const auto& [key, value] : strings.GetEntries()) {
                if (text.find(key.view()) != std::u16string::npos) {
                    expected = key;
                    break;
                }
            }
            ASSERT_EQ(strings.ContainsMapKeyInString(text), expected) << unistring(text);
        }
    }
}

TEST(DotStringsManagerTest, FindsWhereEveryPlaceOfLongIdsEndsInTheBeginningOfAnother) {
    // Every pair of units begins an id, so that nearly every place of the long ids falls back to two units or more.
    std::mt19937 random(31);
    const std::u16string pieces[] = {u"a", u"b", u"aab", u"abab", std::u16string(30, u'a')};
    // The limit is drawn anew before each piece, and the last piece is added whole. A word thus
    // has at least `least` units but may pass `most`: word(4, 12) can reach 10 units and then take
    // the piece of 30, which makes 40.
    const auto word = [&](size_t least, size_t most) {
        std::u16string text;
        while (text.size() < least + random() % (most - least)) text += pieces[random() % std::size(pieces)];
        return text;
    };
    for (int round = 0; round < 4; ++round) {
        DotStringsManager strings;
        // No piece holds a z, so these four ids never lie inside the words. They share their first
        // two units with them, which keeps the search on their track, and match only where the
        // texts below get a z.
        for (const char16_t* pair : {u"aaz", u"abz", u"baz", u"bbz"}) (void)strings.UpdateMapValue(pair, u"v");
        std::vector<std::u16string> ids;
        // The thirty long ids have to come first, because the texts are cut from ids[random() %
        // 30].
        for (int i = 0; i < 30; ++i) ids.push_back(word(100, 1500));
        for (int i = 0; i < 10; ++i) ids.push_back(word(4, 12));
        for (const std::u16string& id : ids) (void)strings.UpdateMapValue(id, u"v");
        for (int i = 0; i < 200; ++i) {
            std::u16string text;
            for (size_t count = 1 + random() % 3; count > 0; --count) {
                const std::u16string& from = ids[random() % 30];
                const size_t start = random() % from.size();
                text += from.substr(start, 1 + random() % (from.size() - start));
                // About one cut in four is followed by a z, which can complete one of the four
                // short ids, as in "aa" + "z".
                if (random() % 4 == 0) text += u'z';
            }
            unistring expected;
            for (const auto& [key, value] : strings.GetEntries()) {
                if (text.find(key.view()) != std::u16string::npos) {
                    expected = key;
                    break;
                }
            }
            ASSERT_EQ(strings.ContainsMapKeyInString(text), expected) << unistring(text);
        }
    }
}

TEST(DotStringsManagerTest, FindsAmongIdsOfEveryShapeWhatTryingEachIdInTurnFinds) {
    // Ids of one to four letters or of 26, random and periodic, short and long, ids cut from others and others wrapped
    // around them, so that single letters and short ids lie inside long runs and places fall back inside runs and onto
    // nodes; the texts are cut from the ids, glued and changed here and there. Copies and moves answer from their own
    // ids.
    std::mt19937 random(41);
    // The measure for this test: the first id in id order that occurs in the text, or an empty
    // one. It takes the manager as an argument so that copies and moved managers are each judged
    // by their own entries.
    const auto first = [](const DotStringsManager& strings, const std::u16string& text) {
        for (const auto& [id, value] : strings.GetEntries()) {
            if (text.find(id.view()) != std::u16string::npos) return id;
        }
        return unistring();
    };
    for (int round = 0; round < 300; ++round) {
        // Every third round, starting with round 0, uses all 26 letters; the others use one to
        // four. With one letter, each word is a run of a, so the ids differ in length alone.
        const unsigned letters = round % 3 ? 1 + random() % 4 : 26;
        const auto word = [&](size_t length) {
            std::u16string text(length, u'a');
            for (char16_t& unit : text) unit = static_cast<char16_t>(u'a' + random() % letters);
            return text;
        };
        // Repeats a period of one to four units and cuts it to length. Half of the time one unit
        // is overwritten, which breaks the run at a single place. The length must be at least 1,
        // since the place is drawn modulo the length.
        const auto periodic = [&](size_t length) {
            const std::u16string period = word(1 + random() % 4);
            std::u16string text;
            while (text.size() < length) text += period;
            text.resize(length);
            if (random() % 2) text[random() % length] = word(1)[0];
            return text;
        };
        // Takes a part of one unit or more; `from` must not be empty.
        const auto cut = [&](const std::u16string& from) {
            const size_t start = random() % from.size();
            return from.substr(start, 1 + random() % (from.size() - start));
        };
        DotStringsManager strings;
        std::vector<std::u16string> ids;
        // The count is drawn once, from 1 to 40, and the push_back at the end of the body moves
        // the loop on. The same id may be drawn twice, so the manager can hold fewer ids than the
        // list.
        for (size_t count = 1 + random() % 40; ids.size() < count;) {
            std::u16string id;
            switch (random() % 6) {
                case 0: id = word(1 + random() % 8); break;
                case 1: id = periodic(1 + random() % 300); break;
                case 2: id = word(1 + random() % 200); break;
                // The first id has no earlier one to be cut from, so a single letter stands in for
                // it.
                case 3: id = ids.empty() ? word(1) : cut(ids[random() % ids.size()]); break;
                // word(random() % 3) may be empty, and so may the middle while there are no ids
                // yet; the last letter keeps the whole from being empty, which UpdateMapValue
                // would refuse and cut() could not take.
                case 4: id = word(random() % 3) + (ids.empty() ? u"" : ids[random() % ids.size()]) + word(1); break;
                default: id = periodic(20 + random() % 60) + word(random() % 3); break;
            }
            ids.push_back(id);
            ASSERT_TRUE(strings.UpdateMapValue(id, u"v"));
        }
        for (int i = 0; i < 40; ++i) {
            std::u16string text;
            for (size_t count = 1 + random() % 4; count > 0; --count) {
                text += random() % 4 ? cut(ids[random() % ids.size()])
                                     : (random() % 2 ? word(1 + random() % 10) : periodic(1 + random() % 400));
            }
            // Changes up to two units, possibly the same one twice. Each part of the text has at
            // least one unit, so there is always a place to change.
            for (size_t changes = random() % 3; changes > 0; --changes) text[random() % text.size()] = word(1)[0];
            ASSERT_EQ(strings.ContainsMapKeyInString(text), first(strings, text)) << round << ' ' << unistring(text);
        }

        DotStringsManager copy(strings);
        // The target of each assignment first holds an id of its own and has been searched with
        // it. After the assignment it must answer from the entries it was given, not from what
        // that search left behind.
        DotStringsManager assigned;
        ASSERT_TRUE(assigned.UpdateMapValue(u"z", u"v"));
        ASSERT_EQ(assigned.ContainsMapKeyInString(u"z"), u"z");
        assigned = copy;
        DotStringsManager moved(std::move(strings));
        DotStringsManager moveAssigned;
        ASSERT_TRUE(moveAssigned.UpdateMapValue(u"y", u"v"));
        ASSERT_EQ(moveAssigned.ContainsMapKeyInString(u"y"), u"y");
        moveAssigned = std::move(assigned);
        // Only the copy gets "z", after `assigned` was filled from it. Each text below ends in z,
        // so in rounds of at most four letters the copy can answer "z" where the other two must
        // find nothing.
        ASSERT_TRUE(copy.UpdateMapValue(u"z", u"v"));
        for (int i = 0; i < 10; ++i) {
            const std::u16string text = cut(ids[random() % ids.size()]) + u"z";
            for (const DotStringsManager* each : {&copy, &moved, &moveAssigned}) {
                ASSERT_EQ(each->ContainsMapKeyInString(text), first(*each, text)) << round << ' ' << unistring(text);
            }
        }
    }
}

// If one prefix lay inside another, an id of one kind could turn up within an id of the other, and
// the search would name the wrong one. A new prefix is checked only once it is in this list.
TEST(DotStringsManagerTest, NoPrefixLiesInsideAnother) {
    const std::u16string_view prefixes[] = {kDotStringsBaseTable,
                                            kDotStringsBaseTableField,
                                            kDotStringsTableOccurrence,
                                            kDotStringsTableOccurrenceField,
                                            kDotStringsValueList,
                                            kDotStringsLayout,
                                            kDotStringsLayoutFolder,
                                            kDotStringsLayoutObject,
                                            kDotStringsScript,
                                            kDotStringsScriptFolder,
                                            kDotStringsScriptStep,
                                            kDotStringsCalculation,
                                            kDotStringsDataSource,
                                            kDotStringsExternalDataSource,
                                            kDotStringsFile,
                                            kDotStringsBaseDirectory,
                                            kDotStringsCustomMenuSet,
                                            kDotStringsPrivilegeSet,
                                            kDotStringsAccount,
                                            kDotStringsExtPriv,
                                            kDotStringsText};
    for (std::u16string_view a : prefixes) {
        for (std::u16string_view b : prefixes) {
            // A text is always found in itself, so equal ones are passed over. Both orders of each
            // pair are tried, since either could hold the other.
            if (a == b) continue;
            EXPECT_EQ(b.find(a), std::u16string_view::npos) << unistring(a) << " in " << unistring(b);
        }
    }
}

struct StringsFileTest : testing::Test {
    UniversalPath PathOf(const std::string& name) const {
        return UniversalPath::FromPosixPath((folder / name).string());
    }
    /// A manager that has read the bytes as a strings file.
    Error Parse(const std::string& bytes, DotStringsManager& strings) const {
        // The name stays the same whatever the bytes are, and XML is passed here too, so the form
        // has to be told from the content and not from the extension.
        Zelto::Test::WriteFile(folder / "in.strings", bytes);
        // The manager keeps the entries it had before, which the tests of merging and of damaged
        // files rely on.
        strings.SetFilePath(PathOf("in.strings"));
        return strings.ParseFile();
    }

    Zelto::Test::TempFolder folder;
};

TEST_F(StringsFileTest, EachFormReadsBackWhatItWrote) {
    DotStringsManager written;
    // Each text holds something that one form or the other must escape: quotes and backslashes for
    // the notation, markup characters for XML. The carriage return matters too, because an XML
    // reader turns a bare one into a line feed. The trailing space and the empty text must survive
    // as well.
    const std::pair<unistring, unistring> entries[] = {
        {u"BaseTable.Orders", u"Orders"},
        {u"Text.Quoted", u"Say \"hi\" & <bye>; back\\slash = 'x'"},
        {u"Text.Lines", u"one\ntwo\r\tthree "},
        {u"Layout.Städte", u"Zürich | Киев | 東京 😀"},
        {u"Text.Empty", u""},
        {u"Calculation.Text.\"odd\" = id;", u"/* not a comment */ // nor this"},
    };
    for (const auto& [id, text] : entries) ASSERT_TRUE(written.UpdateMapValue(id, text));

    for (const auto form : {DotStringsManager::FileForm::kXML, DotStringsManager::FileForm::kNotation}) {
        const UniversalPath path = PathOf(form == DotStringsManager::FileForm::kXML ? "en.xml" : "en.strings");
        written.SetFilePath(path);
        ASSERT_FALSE(written.WriteFile(form));
        DotStringsManager read(path);
        ASSERT_FALSE(read.ParseFile());
        EXPECT_EQ(read.GetEntries(), written.GetEntries()) << static_cast<int>(form);
    }
    // An independent reader takes the XML form as well-formed, and the file starts with its byte-order mark.
    EXPECT_EQ(Zelto::Test::RunProgram({"xmllint", "--noout", (folder / "en.xml").string()}).status, 0);
    EXPECT_TRUE(Zelto::Test::ReadFile(folder / "en.xml").starts_with("\xEF\xBB\xBF<?xml"));
    // The notation is written without a mark, and its first line is the least id, as the entries
    // go out in id order.
    EXPECT_TRUE(Zelto::Test::ReadFile(folder / "en.strings").starts_with("\"BaseTable.Orders\" = \"Orders\";\n"));
}

TEST_F(StringsFileTest, OnlyTheNotationKeepsControlCharacters) {
    DotStringsManager written;
    // \x takes in every hex digit that follows; the z is none, so the escape ends at 07.
    ASSERT_TRUE(written.UpdateMapValue(u"Text.Bell", u"a\x07z"));
    written.SetFilePath(PathOf("x.strings"));
    ASSERT_FALSE(written.WriteFile(DotStringsManager::FileForm::kNotation));
    EXPECT_EQ(Zelto::Test::ReadFile(folder / "x.strings"), "\"Text.Bell\" = \"a\\u0007z\";\n");
    written.SetFilePath(PathOf("x.xml"));
    // XML 1.0 has no way to hold U+0007, not even as a character reference, so the character is
    // left out and the text reads back as "az".
    ASSERT_FALSE(written.WriteFile(DotStringsManager::FileForm::kXML));

    for (const char* name : {"x.strings", "x.xml"}) {
        DotStringsManager read(PathOf(name));
        ASSERT_FALSE(read.ParseFile());
        EXPECT_EQ(read.GetMapValue(u"Text.Bell"), std::string_view(name) == "x.xml" ? u"az" : u"a\x07z") << name;
    }
}

TEST_F(StringsFileTest, ReadsFilesThatOthersWrote) {
    DotStringsManager strings;
    ASSERT_FALSE(
        Parse("<?xml version='1.0'?>\n<!-- translated -->\n<DotStrings lang='de'>\n"
              "  <String id='Layout.A'><![CDATA[<Kunden> & Co]]></String>\n"
              "  <String id=\"Layout.B\">&#x4E2D;&#25991; &lt;&gt;<!-- note --></String>\n"
              "  <String id=\"Layout.C\"/>\n"
              "  <Other id=\"Layout.D\">not an entry</Other>\n"
              "</DotStrings>\n",
              strings));
    EXPECT_EQ(strings.GetMapValue(u"Layout.A"), u"<Kunden> & Co");
    EXPECT_EQ(strings.GetMapValue(u"Layout.B"), u"中文 <>");
    // An element without content is an entry with an empty text. Its value would look the same if
    // the id were absent, so the key is asked for instead.
    EXPECT_TRUE(strings.HasMapKey(u"Layout.C"));
    EXPECT_FALSE(strings.HasMapKey(u"Layout.D"));

    // The notation with comments, in UTF-16 with its mark.
    DotStringsManager notation;
    // Tabs around the equals sign, both kinds of comment and an escape with a capital U, where the
    // writer puts a small one.
    const std::u16string text =
        u"/* Strings */\n\"Script.Run\"\t=\t\"Lancer\"; // the verb\n\"Script.Éé\" = \"\\U00e9\";";
    std::string bytes = "\xFF\xFE";
    // Little-endian order, as the mark announces: é, 0x00E9, becomes the bytes E9 00.
    for (char16_t unit : text) bytes += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    ASSERT_FALSE(Parse(bytes, notation));
    EXPECT_EQ(notation.GetMapValue(u"Script.Run"), u"Lancer");
    EXPECT_EQ(notation.GetMapValue(u"Script.Éé"), u"é");
}

TEST_F(StringsFileTest, AFileReadsAsAWholeWhereverItsPiecesEnd) {
    // Characters of one to four bytes, and of a surrogate pair, over a file much longer than the pieces it is read in.
    std::map<unistring, unistring> expected;
    std::u16string xml = u"<DotStrings>\n";
    std::u16string notation;
    for (int n = 0; n < 6000; ++n) {
        const std::u16string number = unistring::NumToString(static_cast<uint64_t>(n)).view().data();
        // The changing number of ü here and of x in the text shifts the characters from entry to
        // entry, so that the ends of the pieces fall at different places within them.
        const std::u16string id = u"Text.é€😀" + number + std::u16string(n % 7, u'ü');
        std::u16string text = std::u16string(n % 5, u'x') + u"Zürich 東京 😀 " + number;
        // Every third entry gets fifty surrogate pairs more, a long stretch in which a piece may
        // end between two halves.
        for (int pairs = n % 3 ? 0 : 50; pairs > 0; --pairs) text += u"😀";
        expected.emplace(id, text);
        xml += u"<String id=\"" + id + u"\">" + text + u"</String>\n";
        notation += u"\"" + id + u"\" = \"" + text + u"\";\n";
    }
    xml += u"</DotStrings>\n";
    const auto utf16 = [](std::u16string_view text, bool little) {
        std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
        for (const char16_t unit : text) {
            const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
            bytes += little ? std::string{low, high} : std::string{high, low};
        }
        return bytes;
    };
    // Both forms in UTF-8, one without and one with a mark, then XML in little-endian and the
    // notation in big-endian UTF-16.
    for (const std::string& bytes : {unistring(xml).ToUTF8(), "\xEF\xBB\xBF" + unistring(notation).ToUTF8(),
                                     utf16(xml, true), utf16(notation, false)}) {
        DotStringsManager strings;
        // The message quotes just the first forty bytes, as the whole file would swamp it.
        ASSERT_FALSE(Parse(bytes, strings)) << bytes.substr(0, 40);
        EXPECT_EQ(strings.GetEntries(), expected) << bytes.substr(0, 40);
    }

    // Malformed sequences read as they do in the whole text, one replacement character for each.
    std::string malformed = "<DotStrings>";
    std::map<unistring, unistring> replaced;
    for (int n = 0; n < 6000; ++n) {
        const std::string id = "Text." + std::to_string(n);
        // A three-byte sequence cut short, two stray continuation bytes, a four-byte one cut short
        // and a lead byte followed by a digit. AppendUTF8 over the whole text, below, sets what
        // they must become.
        const std::string text = std::string(n % 4, 'x') + "\xE2\x82 \x80\x80\xF0\x9F\x98\xC3" + std::to_string(n);
        malformed += "<String id=\"" + id + "\">" + text + "</String>\n";
        replaced.emplace(unistring::FromUTF8(id), unistring().AppendUTF8(text));
    }
    DotStringsManager lenient;
    ASSERT_FALSE(Parse(malformed + "</DotStrings>", lenient));
    EXPECT_EQ(lenient.GetEntries(), replaced);

    // A fault far into the file is told by its line and column, with the characters around it.
    std::string broken = unistring(xml.substr(0, xml.rfind(u"</DotStrings>"))).ToUTF8();
    broken += "<String id=\"Text.Last\">Zürich <Bad</String>\n</DotStrings>\n";
    DotStringsManager strings;
    ASSERT_TRUE(strings.UpdateMapValue(u"Layout.A", u"Before"));
    EXPECT_EQ(Parse(broken, strings), Error::kFileDamaged);
    // Six thousand sound entries come before the fault, and still none of them is entered.
    EXPECT_EQ(strings.GetEntries().size(), 1u);
    EXPECT_EQ(strings.GetParseStop().line, 6002u);
    // The reading stops after "<Bad", 34 units into its line; 40 units on each side, its line breaks as spaces.
    EXPECT_EQ(strings.GetParseStop().column, 35u);
    // Before the stop there are 34 units of this line, one line break and "ring>" from the line
    // above, 40 in all. After it the file has only 24 left, so that side is shorter.
    EXPECT_EQ(strings.GetParseStop().around, u"ring> <String id=\"Text.Last\">Zürich <Bad</String> </DotStrings> ");
}

TEST_F(StringsFileTest, AFileAddsToTheTextsAndReplacesThoseOfItsIds) {
    DotStringsManager strings;
    ASSERT_TRUE(strings.UpdateMapValue(u"Layout.Kept", u"Kept"));
    ASSERT_TRUE(strings.UpdateMapValue(u"Layout.Orders", u"Orders"));
    ASSERT_FALSE(Parse("\"Layout.Orders\" = \"Bestellungen\";\n\"Layout.New\" = \"Neu\";", strings));
    EXPECT_EQ(strings.GetEntries(),
              (std::map<unistring, unistring>{
                  {u"Layout.Kept", u"Kept"}, {u"Layout.New", u"Neu"}, {u"Layout.Orders", u"Bestellungen"}}));
}

TEST_F(StringsFileTest, ADamagedFileEntersNothing) {
    // The XML cases are, in turn: an end in mid-text, a closing tag that does not match, an entity
    // XML does not define, a reference to character 0, an entity declared in a DOCTYPE, a second
    // root, a bare < in an attribute and a foreign root. The notation cases are an unclosed
    // string, a missing semicolon, an unknown escape, a missing equals sign, an unquoted id and an
    // unclosed comment.
    const char* damaged[] = {
        "<?xml version=\"1.0\"?>\n<DotStrings>\n\t<String id=\"Layout.A\">Kunden</String>\n\t<String "
        "id=\"Layout.B\">Ha",
        "<DotStrings><String id=\"Layout.A\">A</Strin></DotStrings>",
        "<DotStrings><String id=\"Layout.A\">A &nbsp; B</String></DotStrings>",
        "<DotStrings><String id=\"Layout.A\">&#0;</String></DotStrings>",
        "<!DOCTYPE d [<!ENTITY a \"aaaa\">]><DotStrings><String id=\"Layout.A\">&a;</String></DotStrings>",
        "<DotStrings><String id=\"Layout.A\">A</String></DotStrings><DotStrings/>",
        "<DotStrings><String id=\"Lay<out\">A</String></DotStrings>",
        "<TFSaveAsXML version=\"2.3.0.0\"></TFSaveAsXML>",
        "\"Layout.A\" = \"Kunden\";\n\"Layout.B\" = \"Ha",
        "\"Layout.A\" = \"Kunden\"\n\"Layout.B\" = \"B\";",
        "\"Layout.A\" = \"bad \\q escape\";",
        "\"Layout.A\" \"missing equals\";",
        "Layout.A = \"unquoted\";",
        "/* never closed",
    };
    for (const char* bytes : damaged) {
        DotStringsManager strings;
        ASSERT_TRUE(strings.UpdateMapValue(u"Layout.A", u"Before"));
        EXPECT_EQ(Parse(bytes, strings), Error::kFileDamaged) << bytes;
        // Several of these files hold a complete entry for Layout.A ahead of the fault. "Before"
        // must survive it, so nothing may be entered until the whole file has been read.
        EXPECT_EQ(strings.GetEntries(), (std::map<unistring, unistring>{{u"Layout.A", u"Before"}})) << bytes;
    }
    // Deep nesting is refused within bounded depth rather than followed.
    std::string deep = "<DotStrings>";
    // A reader that called itself once for each of the 100,000 levels could exhaust the stack.
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    DotStringsManager strings;
    EXPECT_EQ(Parse(deep, strings), Error::kFileDamaged);

    DotStringsManager missing(PathOf("none.xml"));
    EXPECT_EQ(missing.ParseFile(), Error::kFileNotFound);
    // This manager was never given a path, so there is nowhere to write.
    EXPECT_EQ(DotStringsManager().WriteFile(DotStringsManager::FileForm::kXML), Error::kCommandInvalid);
}

TEST_F(StringsFileTest, AnIdPastItsBoundIsRefusedWhereItStartsAndNoneIsMade) {
    constexpr size_t kMost = DotStringsManager::kMaxIdLength;
    // The bound itself is still allowed, and one unit more is refused.
    for (const size_t length : {kMost, kMost + 1, size_t{10'000'000}}) {
        // "Text." takes five units, so length - 5 letters bring the id to exactly the length
        // wanted.
        const std::string id = "Text." + std::string(length - 5, 'x');
        for (const std::string& bytes :
             {"<DotStrings>\n<String id=\"" + id + "\">long</String></DotStrings>", "\n\"" + id + "\" = \"long\";"}) {
            DotStringsManager strings;
            const Error error = Parse(bytes, strings);
            if (length <= kMost) {
                EXPECT_FALSE(error);
                EXPECT_EQ(strings.GetEntries().size(), 1u);
                continue;
            }
            EXPECT_EQ(error, Error::kFileDamaged);
            EXPECT_TRUE(strings.GetEntries().empty());
            // The full length is reported even for ten million units, although no such id enters
            // the map.
            EXPECT_EQ(strings.GetParseStop().idLength, length);
            EXPECT_EQ(strings.GetParseStop().line, 2u);
        }
    }
    // A text whose id would be longer stays as it is in its document.
    DotStringsManager strings;
    // The text alone already has kMost units, so the prefix would take its id past the bound. The
    // text then comes back unchanged and nothing is entered.
    const unistring text(kMost, u'y');
    EXPECT_EQ(DotStringsManager::SetValueToMap(kDotStringsText, text, true, &strings), text);
    EXPECT_TRUE(strings.GetEntries().empty());
}

TEST(DotStringsManagerTest, NamesTheFileOfALanguage) {
    using Form = DotStringsManager::FileForm;
    const struct {
        // The last case uses a form that is none of the named ones and gets an empty name.
        LocaleType type;
        Form form;
        std::u16string_view name;
    } cases[] = {
        {LocaleType::kEnglish, Form::kXML, u"en.xml"},
        {LocaleType::kGerman, Form::kXML, u"de.xml"},
        {LocaleType::kJapanese, Form::kNotation, u"ja.strings"},
        {LocaleType::kFrench, static_cast<Form>(3), u""},
    };
    for (const auto& c : cases) EXPECT_EQ(DotStringsManager::GetLanguageFile(c.type, c.form), c.name);
    // The system's language depends on the machine, so the expected name is worked out from the
    // default Locale instead of being written down.
    EXPECT_EQ(DotStringsManager::GetLanguageFile(LocaleType::kSystem, Form::kXML),
              Locale::GetISO639_1FromType(Locale().GetType()) + u".xml");
}

}  // namespace
}  // namespace Zelto
