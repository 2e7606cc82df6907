/*
 * Checks that a DBData keeps its content through conversion, copying, storage and damage.
 * OneOfEachKind supplies plain, non-ASCII, styled, numeric, dated and binary values, which are
 * written with Save or AppendTo, read back and compared by ExpectSame; damaged bytes must either
 * still read or leave the value empty. FormCheck has to reach in pieces the verdict that ReadFrom
 * reaches on the whole. The last two tests turn to DBVarMap, where a slot kept by the caller must
 * not lead to a variable that the map has removed.
 */
#include "datacore/calc/DBData.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcArgs.h"
#include "datacore/calc/DBVarMap.h"
#include "datacore/library/DBBinaryData.h"
#include "support/datacore/TempDatabase.h"

namespace Zelto {
namespace {

using Type = DBDataType;

const Locale kEnglish(Locale::Type::kEnglish);
const Locale kGerman(Locale::Type::kGerman);

// The type is only a label at this point: the text stays as given, so "soon" can be a date that is
// not valid.
DBData Typed(std::u16string_view text, Type type, const Locale& locale = kEnglish) {
    DBData data;
    data.SetAsText(text, locale, type);
    return data;
}

std::vector<DBData> OneOfEachKind() {
    // The second text holds U+FFFF and half a surrogate pair, which strict Unicode conversion
    // would not let through. 3 to the 90th has 43 digits, more than a 64-bit integer holds.
    std::vector<DBData> values = {Typed(u"plain", Type::kText),   Typed(u"\xFFFF日本語\xD800", Type::kText),
                                  Typed(u"12 kg", Type::kNumber), Typed(u"soon", Type::kDate),
                                  Typed(u"bold", Type::kText),    DBData::FromNumber(FixPt(3).Power(90), kEnglish)};
    CharacterStyle large;
    large.SetSize(24);
    // Index 4 is the text "bold", so changes to the list above must keep its place.
    values[4]->SetStyle(large);
    for (const auto& [text, type] :
         {std::pair{u"1=2=2020", Type::kDate}, {u"13:05:09.5", Type::kTime}, {u"1/2/2020 1:05 PM", Type::kTimeStamp}}) {
        values.push_back(Typed(text, type));
        // Translate turns the typed text into an actual date or time; without it these values
        // would remain text with a label.
        values.back().Translate(type, kEnglish);
    }
    values.emplace_back().GetWritableBinaryData().InsertStream(QuadChar::kType_FILE, "content");
    return values;
}

void ExpectSame(const DBData& read, const DBData& value) {
    EXPECT_EQ(read.GetDataType(), value.GetDataType());
    EXPECT_TRUE(read.GetAsText() == value.GetAsText()) << read.GetAsUnistring() << " / " << value.GetAsUnistring();
    EXPECT_TRUE(read.GetBinaryData() == value.GetBinaryData());
}

TEST(DBDataTest, TranslatesValuesAndKeepsWhatIsNone) {
    // Each text is typed in English and translated under German. Text to text leaves 1.5 alone,
    // while number to text writes it anew as 1,5. A text that cannot be converted keeps its
    // wording but still takes the new type.
    const struct {
        const char16_t* text;
        Type from, to;
        const char16_t* german;
        bool valid = true;
    } cases[] = {
        {u"$1,234.50", Type::kText, Type::kNumber, u"$1.234,50"},
        {u"1.5", Type::kNumber, Type::kText, u"1,5"},
        {u"1.5", Type::kText, Type::kText, u"1.5"},
        {u"7/3/2025", Type::kText, Type::kDate, u"03.07.2025"},
        {u"7/3/2025", Type::kDate, Type::kTimeStamp, u"03.07.2025 00:00:00"},
        {u"7/3/2025 1:05 PM", Type::kText, Type::kTime, u"13:05:00"},
        {u"1:00", Type::kTime, Type::kNumber, u"3600"},
        {u"yes", Type::kText, Type::kBoolean, u"1"},
        {u"2/30/2025", Type::kText, Type::kDate, u"2/30/2025", false},
        {u"n.a.", Type::kText, Type::kNumber, u"n.a.", false},
    };
    for (const auto& [text, from, to, german, valid] : cases) {
        DBData value = Typed(text, from);
        value.Translate(to, kGerman);
        EXPECT_EQ(value.GetAsUnistring(), german);
        EXPECT_EQ(value.GetDataType(), to);
        EXPECT_EQ(value.IsValid(), valid) << unistring(text);
    }
    DBData criterion = Typed(u"7/3/2025", Type::kText);
    // A find request keeps its text as typed; without the flag, the same text becomes 03.07.2025,
    // as the table shows.
    criterion.SetFindRequest(true);
    criterion.Translate(Type::kDate, kGerman);
    EXPECT_EQ(criterion.GetAsUnistring(), u"7/3/2025");
}

TEST(DBDataTest, ABoundTextAndItsValueAreOne) {
    Text text(u"41");
    // The value works on text itself: a change to either one shows in the other, so text has to
    // outlive value.
    DBData value(nullptr, text, Type::kNumber);
    EXPECT_EQ(value.GetAsNumber().AsLong(), 41);
    text.Append(u"0");
    EXPECT_EQ(value.GetAsNumber().AsLong(), 410);

    // A copy is not bound, so it keeps 410 when the original takes 7.
    const DBData copy = value;
    value = DBData::FromNumber(7);
    EXPECT_EQ(text.GetString(), u"7");
    EXPECT_EQ(copy.GetAsUnistring(), u"410");
    value.Clear();
    EXPECT_TRUE(text.empty());
}

TEST(DBDataTest, CopiesAndPooledValuesShareNothing) {
    DBData first;
    first.GetWritableBinaryData().InsertStream(QuadChar::kType_FILE, "one");
    DBData second = first;
    second.GetWritableBinaryData().InsertStream(QuadChar::kType_FILE, "two");
    EXPECT_EQ(first.GetBinaryData().GetData(QuadChar::kType_FILE).AsStringView(), "one");

    // The handle is gone at the end of this statement, and the next call may hand out the same
    // object, which must then be empty and have the default locale.
    DBData::GetTempDBData()->SetAsText(u"[1]", kGerman);
    const DBData::Temp reused = DBData::GetTempDBData();
    EXPECT_TRUE(reused->GetAsText().empty() && reused->GetLocale() == Locale());
    reused->AppendText(u"[1");
    // Text that is not JSON gives null, but that answer must not stick: the bracket appended next,
    // through the text, completes the array.
    EXPECT_EQ(reused->GetAsConstJsonValue(), nullptr);
    (*reused)->Append(u"]");
    EXPECT_NE(reused->GetAsConstJsonValue(), nullptr);
}

TEST(DBDataTest, StoredValuesSurviveReopening) {
    Zelto::Test::TempDatabase database(kEnglish);
    const std::vector<DBData> values = OneOfEachKind();
    HBPosition position = database->GetMainFilePos().At(KValue);
    for (size_t i = 0; i < values.size(); ++i) {
        ASSERT_FALSE(values[i].Save(position, database.File(), HBInt16Key(i), values[i].GetDataType()));
    }
    ASSERT_FALSE(Typed(u"1,5", Type::kNumber, kGerman).WriteTranslatedTextData(position, KFormat));
    // The position refers into the open file, so it is released before that file is reopened.
    position.Release();

    position = database.Reopen().GetMainFilePos().At(KValue);
    DBData read;
    for (size_t i = 0; i < values.size(); ++i) {
        ASSERT_FALSE(read.Load(database.File(), position, HBInt16Key(i), Type::kUnknown));
        ExpectSame(read, values[i]);
    }
    ASSERT_FALSE(read.ReadTranslatedTextData(position, KFormat, kEnglish));
    EXPECT_EQ(read.GetAsUnistring(), u"1.5");
    // The value still holds 1.5 at this point, so the check after this one shows that a failed
    // load empties it.
    EXPECT_EQ(read.Load(database.File(), position, KName), Error::kDataMissing);
    EXPECT_TRUE(read.IsEmpty());
}

TEST(DBDataTest, DamagedBytesNeverLeaveHalfAValue) {
    for (const DBData& value : OneOfEachKind()) {
        std::string bytes;
        value.AppendTo(bytes);
        DBData read;
        ASSERT_FALSE(read.ReadFrom(bytes, kEnglish));
        ExpectSame(read, value);
        for (size_t i = 0; i < bytes.size(); ++i) {
            // Each byte is tried twice: the data ends just before it, or it becomes 0xFF. A
            // changed byte may still leave something readable, so success is allowed, but content
            // left over after a failure is not.
            for (const std::string& damaged : {bytes.substr(0, i), std::string(bytes).replace(i, 1, "\xFF")}) {
                EXPECT_TRUE(!read.ReadFrom(damaged, kEnglish) || read.IsEmpty());
            }
        }
    }
}

// Binary data: its master type, a count of streams, then each stream's type and its bytes after a four-byte length.
std::string Block(std::string_view bytes) {
    const auto size = static_cast<uint32_t>(bytes.size());
    // The length goes most significant byte first: Block("PN") is 00 00 00 02 followed by PN.
    return std::string{static_cast<char>(size >> 24), static_cast<char>(size >> 16), static_cast<char>(size >> 8),
                       static_cast<char>(size)} +
           std::string(bytes);
}

TEST(DBDataTest, AFormCheckTellsOfBinaryDataInPiecesWhatReadingItWholeTells) {
    DBData picture;
    picture.GetWritableBinaryData().InsertStream(QuadChar::kType_JPEG, "\xFF\xD8 picture");
    picture.GetWritableBinaryData().InsertStream(QuadChar::kType_FNAM, "a.jpg");
    std::string written;
    picture.AppendTo(written);
    const std::string head = "\x66JPEG";
    const std::string jpeg = "JPEG" + Block("\xFF\xD8 picture");
    // A count holds seven bits per byte, the lowest first, and a set high bit says that another
    // byte follows, so 82 80 00 is 2. Zero bytes are added as a char or with an explicit length,
    // because a plain literal would end at them.
    const std::string forms[] = {
        written,
        head + '\x00',
        head + '\x01' + "JPEG" + Block(""),
        head + '\x02' + jpeg + jpeg + "after the last stream",
        head + std::string("\x82\x80\x00", 3) + jpeg + "FNAM" + Block("a.jpg"),  // a count in more bytes than it needs
        head + '\x02' + "MAIN" + Block("PN") + jpeg,  // a master type cut short is read as it stands
        head + '\x01' + "main" + Block("PNGf"),
        "\x66",
        "\x66JP",
        head,
        head + "\x80\x80\x80\x80\x80\x80\x80\x80\x80\x01" + jpeg,  // the most bytes that a count has
        head + "\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x01" + jpeg,
        head + '\x02' + jpeg,
        head + '\x01' + std::string(4, '\0') + Block("x"),
        head + '\x01' + "JPEG" + Block("\xFF\xD8 picture").substr(0, 7),
        head + '\x01' + "JP",
        head + '\x01' + "JPEG\x35\xA4\xE9\x01",  // more than a stream holds
        head + '\x01' + "MAIN\x35\xA4\xE9\x01" + "PNGf",
    };
    int readable = 0;
    for (const std::string& form : forms) {
        DBData value;
        const bool whole = !value.ReadFrom(form, kEnglish);
        readable += whole;
        // Trying each length up to the whole form puts a border between pieces at each place,
        // inside counts and lengths too.
        for (size_t length = 1; length <= form.size(); ++length) {
            DBData::FormCheck check;
            bool taken = true;
            // Add returns false once the verdict stands, which ends the loop early. Five bytes in
            // pieces of two start at 0, 2 and 4, and the piece at 4 is marked as the last because
            // 4 + 2 >= 5.
            for (size_t at = 0; at < form.size() && taken; at += length) {
                taken = check.Add(std::string_view(form).substr(at, length), at + length >= form.size());
            }
            SCOPED_TRACE(::testing::PrintToString(form) + " in pieces of " + std::to_string(length));
            // The last piece must settle the matter: a form that ends too soon is damaged, not
            // still waiting for more.
            EXPECT_FALSE(taken);
            EXPECT_EQ(check.GetVerdict(),
                      whole ? DBData::FormCheck::Verdict::kReadable : DBData::FormCheck::Verdict::kDamaged);
        }
    }
    // The forms show both verdicts.
    EXPECT_EQ(readable, 7);
}

TEST(DBDataTest, StoredPlainTextWithOtherBytesIsDamaged) {
    // Lengths on both sides of the eight bytes that are checked at a time, with the other byte at each place.
    for (size_t length = 1; length <= 20; ++length) {
        std::string bytes;
        Typed(std::u16string(length, u'a'), Type::kText).AppendTo(bytes);
        // Byte 0 tells the kind of value, so the damage starts after it.
        for (size_t at = 1; at < bytes.size(); ++at) {
            std::string damaged = bytes;
            damaged[at] = '\xFF';
            DBData read;
            EXPECT_EQ(read.ReadFrom(damaged, kEnglish), Error::kFileDamaged) << length << " " << at;
            EXPECT_TRUE(read.IsEmpty());
        }
    }
}

TEST(DBDataTest, TextIsStoredAsASCIIOnlyWhenEveryUnitIs) {
    // Lengths on both sides of the eight units that are narrowed at a time, with one other unit at each place.
    for (size_t length = 1; length <= 20; ++length) {
        // 0x7F and 0x80 lie on either side of the limit. U+0100 has a zero low byte, so narrowing
        // it without looking at the high byte would pass it off as ASCII.
        for (const char16_t other : {u'\0', u'\x7F', u'\x80', u'é', u'\x100', u'語', u'\xFFFF'}) {
            // With at equal to length, no unit is replaced and the text is all ASCII.
            for (size_t at = 0; at <= length; ++at) {
                std::u16string text(length, u'a');
                if (at < length) text[at] = other;
                // AppendTo has to keep what the string already holds, and the x also moves the
                // value off the start of the buffer.
                std::string bytes = "x";
                Typed(text, Type::kText).AppendTo(bytes);
                const bool ascii = std::ranges::all_of(text, [](char16_t unit) { return unit < 0x80; });
                SCOPED_TRACE(std::to_string(length) + " " + std::to_string(at) + " " + std::to_string(other));
                EXPECT_EQ(bytes[0], 'x');
                // The high half of a stored value's first byte is 1 for ASCII text.
                EXPECT_EQ(static_cast<uint8_t>(bytes[1]) >> 4 == 1, ascii);
                DBData read;
                ASSERT_FALSE(read.ReadFrom(std::string_view(bytes).substr(1), kEnglish));
                EXPECT_EQ(read.GetAsUnistring().view(), text);
            }
        }
    }
}

TEST(DBDataTest, ReadingReplacesWhatTheValueHeld) {
    std::vector<DBData> values = OneOfEachKind();
    for (const FixPt& number : {FixPt(7), FixPt(-300000), FixPt::FromScaled(-25, -2), FixPt::Invalid()}) {
        values.push_back(DBData::FromNumber(number, kEnglish));
    }
    values.emplace_back().Clear(Type::kNumber);
    for (const DBData& stored : values) {
        std::string bytes;
        stored.AppendTo(bytes);
        // Old and new content are tried in each combination, since a remnant of one kind may show
        // only under a particular other kind.
        for (const DBData& before : values) {
            Text shown;
            DBData bound(nullptr, shown);
            bound = before;
            DBData copy = before;
            for (DBData* read : {&bound, &copy}) {
                read->SetFindRequest(true);
                ASSERT_FALSE(read->ReadFrom(bytes, kEnglish));
                ExpectSame(*read, stored);
                EXPECT_FALSE(read->IsFindRequest());
            }
            // A bound value keeps its content as text.
            EXPECT_TRUE(shown == stored.GetAsText()) << unistring(shown.view());
            // Only the copy is asked, because bound holds its content as text.
            EXPECT_EQ(copy.IsEmpty(), stored.IsEmpty());
            EXPECT_EQ(copy.IsFailure(), stored.IsFailure());
            EXPECT_EQ(copy.GetAsNumber(), stored.GetAsNumber());
        }
    }
}

TEST(DBDataTest, FindsWholeValuesInAList) {
    const DBData list = Typed(u"10\r1.0\rPear", Type::kText);
    size_t position = 0, length = 0;
    ASSERT_TRUE(list.FindValueInList(DBData::FromNumber(1), Type::kNumber, position, length));
    // 1 equals 1.0 as a number, and that entry starts at 3, after "10" and its separator, and is 3
    // units long. As text, 1 matches neither 10 nor 1.0, since only whole entries count.
    EXPECT_EQ(std::pair(position, length), std::pair(size_t{3}, size_t{3}));
    EXPECT_TRUE(list.FindValueInList(DBData::FromText(u"pear"), Type::kText, position, length));
    EXPECT_FALSE(list.FindValueInList(DBData::FromText(u"1"), Type::kText, position, length));
}

TEST(DBDataTest, SerialNumbersAdvanceTheirLastDigits) {
    // Only the last run of digits counts up: leading zeros keep its width, a carry out of the top
    // digit widens it, and a text without digits gets a 1. The last pair exceeds 64 bits.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"9", u"10"},     {u"A-009", u"A-010"}, {u"2024/99b", u"2024/100b"},
        {u"INV", u"INV1"}, {u"-1", u"0"},        {u"99999999999999999999", u"100000000000000000000"}};
    for (const auto& [before, after] : cases) {
        unistring serial = before;
        DBDataArg::IncrementSerialNumber(serial, 1, kEnglish);
        EXPECT_EQ(serial, after);
    }
}

TEST(DBVarMapTest, ANameWithoutRepetitionIsTheFirstInAnyCase) {
    DBVarMap variables;
    variables.SetVariableValue(u"$Total[1]", DBData::FromNumber(5));
    EXPECT_EQ(variables.GetVariableValue(u"$total")->GetAsUnistring(), u"5");
    EXPECT_FALSE(variables.GetVariableValue(u"$total[2]"));
    variables.SetVariableValue(u"$TOTAL", DBData());
    EXPECT_EQ(variables.GetCount(), 0u);

    for (const char16_t* name : {u"$x", u"$$two words[3]", u"$a.b_1[-2]"})
        EXPECT_TRUE(DBVarMap::ValidVariableName(name));
    // These lack a dollar sign or have three, have no name, contain an operator sign or word, or
    // have a repetition that is not closed or not a number.
    for (const char16_t* name : {u"", u"x", u"$", u"$$[1]", u"$a+b", u"$a and b", u"$x[?]", u"$x[1", u"$$$x"}) {
        EXPECT_FALSE(DBVarMap::ValidVariableName(name)) << unistring(name);
    }
}

TEST(DBVarMapTest, ASlotLeadsToItsVariableUntilTheMapRemovesOne) {
    DBVarMap variables;
    DBVarMap other;
    const DBVarMap::Key key(u"$n");
    DBVarMap::Slot slot;
    DBData value;
    EXPECT_FALSE(variables.GetVariableValue(key, value, &slot));
    variables.SetVariableValue(key, DBData::FromNumber(1), &slot);
    // Many more variables make the map grow past its first buckets.
    for (int i = 0; i < 500; ++i) variables.SetVariableValue(DBVarMap::Key(u"$m", i), DBData::FromNumber(i));
    // This write does not use the slot, yet the read through the slot sees 2: it leads to the
    // variable and not to an old value.
    variables.SetVariableValue(u"$N", DBData::FromNumber(2));
    ASSERT_TRUE(variables.GetVariableValue(key, value, &slot));
    EXPECT_EQ(value.GetAsUnistring(), u"2");

    // A slot of one map is nothing in another, and one that a removal may have freed is looked up again.
    other.SetVariableValue(key, DBData::FromNumber(3));
    ASSERT_TRUE(other.GetVariableValue(key, value, &slot));
    EXPECT_EQ(value.GetAsUnistring(), u"3");
    variables.SetVariableValue(key, DBData::FromNumber(4), &slot);
    variables.DeleteVariable(u"$n");
    EXPECT_FALSE(variables.GetVariableValue(key, value, &slot));
    // Removing some other variable is enough to put the slot in doubt, so the new $n has to be
    // found by its name.
    variables.SetVariableValue(DBVarMap::Key(u"$m", 7), DBData());
    variables.SetVariableValue(u"$n", DBData::FromNumber(5));
    ASSERT_TRUE(variables.GetVariableValue(key, value, &slot));
    EXPECT_EQ(value.GetAsUnistring(), u"5");
    variables.Clear();
    EXPECT_FALSE(variables.GetVariableValue(key, value, &slot));
    // Storing an empty value through a slot removes the variable.
    variables.SetVariableValue(key, DBData::FromNumber(6), &slot);
    variables.SetVariableValue(key, DBData(), &slot);
    EXPECT_EQ(variables.GetCount(), 0u);
    EXPECT_FALSE(variables.GetVariableValue(key, value, &slot));
}

}  // namespace
}  // namespace Zelto
