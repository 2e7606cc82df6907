#include "RecordsTest.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBVarMap.h"
#include "datacore/file/DBFile.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/records/cursor/DBRequestCursor.h"
#include "datacore/records/cursor/DBRowDataIterator.h"
#include "datacore/records/find/DBEmbeddingConverter.h"
#include "datacore/records/find/DBFind.h"
#include "datacore/records/find/DBQuickFind.h"
#include "datacore/records/find/DBSemanticFind.h"
#include "datacore/store/SqlDatabase.h"

namespace Zelto::Test {
namespace {

using Ids = std::vector<DBRecordId>;

class FindTest : public RecordsTest {
protected:
    /// The values get the ids 1, 2, ...; ten records with `filler` follow, so that the table is worth an index.
    void Fill(const DBFieldSpec& field, Texts values, const std::string& filler) {
        values.insert(values.end(), 10, filler);
        for (const std::string& value : values) AddRecord(File(), {{field, value}});
    }

    /// Checks the answers of the index and of a scan, the fillers aside.
    void ExpectFinds(const DBFieldSpec& field, const std::vector<std::pair<std::string, Ids>>& cases) {
        for (const auto& [criterion, expected] : cases) {
            for (const bool withoutIndexes : {false, true}) {
                const auto set = All();
                const DBRecordId lastValue = set->GetRowCount() - 10;
                const Error error =
                    set->Constrain(MakeRequests(File(), people, {MakeRequest({{field, criterion}})}), withoutIndexes);
                EXPECT_TRUE(!error || error == Error::kNoRecordsMatch) << criterion << ": " << error;
                Ids found = set->GetOrderedIds();
                std::erase_if(found, [&](DBRecordId id) { return id > lastValue; });
                EXPECT_EQ(found, expected) << criterion << (withoutIndexes ? " by a scan" : " by the index");
            }
        }
    }
};

TEST_F(FindTest, CriteriaForText) {
    Fill(name, {"Anna Müller", "ann", "Joanna Smith", "Smith\rAnn", "", "a*b = c", "ann@mail.org"}, "zzz");
    ExpectFinds(name, {
                          {"ann", {1, 2, 4, 7}},
                          {"MULL", {1}},
                          {"smi ann", {4}},
                          {"=ann", {2, 4, 7}},
                          {"==ann", {2}},
                          {"==anna muller", {1}},
                          {"==smith", {}},
                          {"=", {5}},
                          {"*", {1, 2, 3, 4, 6, 7}},
                          {"=*", {1, 2, 3, 4, 6, 7}},
                          {"*anna", {1, 3}},
                          {"*oan*", {3}},
                          {"s*h", {3, 4}},
                          {"==*smith", {3}},
                          {"\"anna m\"", {1}},
                          {"\"anna s\"", {}},
                          {"a\\*b", {6}},
                          {"\\=", {6}},
                          {"ann@mail", {7}},
                          {"*@*.org", {7}},
                          {"<b", {1, 2, 4, 6, 7}},
                          {">=smith", {4}},
                          {">smith", {}},
                          {"j...k", {3}},
                          {"=ann =smith", {4}},
                      });
    Text literal(u"a*b = c");
    ASSERT_FALSE(literal.MakeLiteral(true));
    ExpectFinds(name, {{literal.GetString().ToUTF8(), {6}}});
    EXPECT_TRUE(File().GetFile()->GetDatabase().HasTable("words_129_1"));
}

TEST_F(FindTest, AReaderFindsThroughAnIndexOfItsOwnRunAndLeavesTheFileAsItWas) {
    Fill(name, {"Anna Müller", "ann", "Joanna Smith", "Smith\rAnn"}, "zzz");
    db.Close();
    const std::string path = db.Path().GetPosixPath();
    const std::string bytes = ReadFile(path);
    db.Reopen({}, {.readOnly = true});
    ExpectFinds(name, {{"ann", {1, 2, 4}}, {"==joanna smith", {3}}, {"smi", {3, 4}}, {"zz", {}}});
    SqlDatabase& database = File().GetFile()->GetDatabase();
    EXPECT_TRUE(database.Prepare("SELECT 1 FROM temp.sqlite_schema WHERE name = 'run_words_129_1'").Step());
    EXPECT_FALSE(database.HasTable("words_129_1"));
    db.Close();
    EXPECT_TRUE(ReadFile(path) == bytes);
}

TEST_F(FindTest, AReaderBesideAWriterOfTheProcessFindsWhatTheWriterChanged) {
    // A reader of this process shares the writer's connection, and so the index that the reader builds for itself.
    Fill(name, {"Anna Müller", "ann", "Joanna Smith"}, "zzz");
    DBSession readers;
    DBSession::FileUserPtr reader;
    ASSERT_FALSE(readers.OpenFileUser(db.Path(), reader, {}, {.readOnly = true}));
    ASSERT_TRUE(reader->IsReadOnly());
    const auto find = [&](const DBFileUser& user, const std::string& criterion) {
        const auto set = DBResultSet::Create(user, people);
        const Error error = set->Constrain(MakeRequests(user, people, {MakeRequest({{name, criterion}})}));
        EXPECT_TRUE(!error || error == Error::kNoRecordsMatch) << criterion << ": " << error;
        return set->GetOrderedIds();
    };
    EXPECT_EQ(find(*reader, "ann"), (Ids{1, 2}));
    SqlDatabase& database = File().GetFile()->GetDatabase();
    EXPECT_TRUE(database.Prepare("SELECT 1 FROM temp.sqlite_schema WHERE name = 'run_words_129_1'").Step());
    EXPECT_FALSE(database.HasTable("words_129_1"));

    AddRecord(File(), {{name, "Annika"}});
    {
        DBTransaction changing;
        DBRecordCursor joanna = On(3);
        ASSERT_FALSE(PutText(changing, joanna, name, "Ann Smith"));
        DBRecordCursor first = On(1);
        ASSERT_FALSE(first.Delete(changing));
        ASSERT_FALSE(changing.Commit());
    }
    EXPECT_EQ(find(*reader, "ann"), (Ids{2, 3, 14}));
    EXPECT_EQ(find(File(), "ann"), (Ids{2, 3, 14}));
    EXPECT_EQ(find(*reader, "joanna"), Ids{});
    EXPECT_EQ(find(*reader, "annika"), Ids{14});
}

TEST_F(FindTest, CriteriaForNumbers) {
    Fill(amount, {"7", "7.0", "70", "-3.5", "", "12 kg", "none"}, "1000");
    ExpectFinds(amount, {
                            {"7", {1, 2}},
                            {"=7", {1, 2}},
                            {">7", {3, 6}},
                            {">=7", {1, 2, 3, 6}},
                            {"<7", {4}},
                            {"≤7", {1, 2, 4}},
                            {"7...12", {1, 2, 6}},
                            {"-4...-3", {4}},
                            {"...0", {4}},
                            {"=", {5}},
                            {"7*", {1, 2, 3}},
                            {"non", {7}},
                        });
}

TEST_F(FindTest, CriteriaForMoments) {
    const DBFieldSpec stamp = AddField(File(), people, u"Stamp", Type::kTimeStamp);
    Fill(stamp, {"1/14/2000 0:00", "1/14/2000 23:59:59", "1/15/2000 0:00", "12/31/1999 12:00"}, "1/1/2020 8:00");
    ExpectFinds(stamp, {
                           {"1/14/2000", {1, 2}},
                           {"<01/14/2000", {4}},
                           {"<=1/14/2000", {1, 2, 4}},
                           {">1/14/2000", {3}},
                           {"1/14/2000...1/15/2000", {1, 2, 3}},
                           {"1/14/2000 11:59:59 PM", {2}},
                       });
    const auto set = All();
    EXPECT_EQ(set->Find(MakeRequests(File(), people, {MakeRequest({{stamp, "someday"}})})), Error::kFindValueInvalid);
    EXPECT_TRUE(set->IsWholeTable());
}

TEST_F(FindTest, RequestsAddAndOmitInOrder) {
    for (const auto& [who, number] : {std::pair("a", "1"), {"a", "2"}, {"b", "2"}, {"c", "3"}}) {
        AddRecord(File(), {{name, who}, {amount, number}});
    }
    const auto set = All();
    const auto requests = [&](const std::vector<DBRequest>& list) { return MakeRequests(File(), people, list); };
    const DBRequest a = MakeRequest({{name, "a"}}), notTwo = MakeRequest({{amount, "2"}}, true),
                    b = MakeRequest({{name, "b"}});
    EXPECT_EQ(set->Find(requests({{}, MakeRequest({{name, " "}})})), Error::kFindCriteriaEmpty);
    EXPECT_TRUE(set->IsWholeTable());
    ASSERT_FALSE(set->Find(requests({a, notTwo, b})));
    EXPECT_EQ(set->GetOrderedIds(), (Ids{1, 3}));
    ASSERT_FALSE(set->Find(requests({notTwo})));
    EXPECT_EQ(set->GetOrderedIds(), (Ids{1, 4}));
    ASSERT_FALSE(set->Extend(requests({MakeRequest({{name, "a"}, {amount, "2"}})})));
    EXPECT_EQ(set->GetOrderedIds(), (Ids{1, 2, 4}));
    EXPECT_EQ(set->Constrain(requests({b})), Error::kNoRecordsMatch);
    EXPECT_TRUE(set->IsEmpty());

    DBFind find(File(), people);
    find.AddRow().OnlyAdd(name).SetValue(DBData::FromText(u"*"));
    EXPECT_EQ(set->Find(find), Error::kNoRecordsMatch);
}

TEST_F(FindTest, RequestsAreRowsOfATransaction) {
    const DBFieldSpec born = AddField(File(), people, u"Born", Type::kDate);
    const auto requests = DBRequestSet::Create(File(), people);
    DBRequestCursor cursor(requests);
    ASSERT_FALSE(cursor.Create(transaction));
    DBData german = DBData::FromText(u"31.1.2020...$last", Locale::FromIdentifier(u"de_DE"));
    ASSERT_FALSE(cursor.PutData(transaction, german, born, nullptr, true));
    ASSERT_FALSE(PutText(transaction, cursor, name, "$$who \"$$who\""));
    ASSERT_FALSE(cursor.SetOmitState(transaction, true));
    ASSERT_FALSE(transaction.Commit());
    EXPECT_EQ(PutText(transaction, cursor, born, ">never", true), Error::kFindValueInvalid);

    HBTempPosition stored;
    ASSERT_FALSE(requests->Write(stored, KRequests));
    File().GetGlobalVars().SetVariableValue(u"$$who", DBData::FromText(u"Ann"));
    File().GetScopedVars().SetVariableValue(u"$last", DBData::FromText(u"2/1/2020"));
    ASSERT_FALSE(requests->ExpandVariables(transaction));
    EXPECT_EQ(GetText(cursor, born), "1/31/2020...2/1/2020");
    EXPECT_EQ(GetText(cursor, name), "Ann \"$$who\"");
    ASSERT_FALSE(cursor.Delete(transaction));
    ASSERT_FALSE(cursor.Create(transaction));
    transaction.Abort();

    const auto loaded = DBRequestSet::Create(File());
    ASSERT_FALSE(loaded->Read(stored, KRequests));
    EXPECT_EQ(loaded->GetRequests(), requests->GetRequests());
    const DBRequestCursor first(loaded, Key(1));
    EXPECT_TRUE(first.GetOmitState());
    DBRowDataIterator fields(first, DBRowDataIterator::Position::kEnd);
    ASSERT_TRUE(fields.Prev());
    EXPECT_EQ(GetText(first, fields.GetFieldSpec()), "1/31/2020...$last");
    ASSERT_FALSE(stored.Put(KRequests, BlobProxy("\x01\x7F")));
    EXPECT_EQ(loaded->Read(stored, KRequests), Error::kFileDamaged);
}

TEST_F(FindTest, QuickFindWantsEachTermInSomeField) {
    for (const auto& [who, number] : {std::pair("Ann Lee", "12"), {"Lee Ann", "7"}, {"Room 12", "7"}}) {
        AddRecord(File(), {{name, who}, {amount, number}});
    }
    const std::pair<unistring, Ids> cases[] = {{u"le an", {1, 2}},    {u"12", {1, 3}}, {u"7 lee", {2}},
                                               {u"\"ann lee\"", {1}}, {u"x7", {}},     {u"*", {}}};
    for (const auto& [text, expected] : cases) {
        DBQuickFind find(File(), File().GetLocale(), people);
        for (const DBFieldSpec& field : {name, amount, DBFieldSpec()}) find.AddFieldSpec(field);
        ASSERT_FALSE(find.ParseString(text));
        const auto set = All();
        EXPECT_EQ(set->Find(find), expected.empty() ? Error::kNoRecordsMatch : Error::kNone);
        EXPECT_EQ(set->GetOrderedIds(), expected) << text.ToUTF8();
    }
    EXPECT_EQ(DBQuickFind(File(), Locale(), people).ParseString(u" \"\" "), Error::kFindCriteriaEmpty);
}

TEST_F(FindTest, SemanticFindRanksByCosine) {
    AddNames({"[0,1]", "[3,4]", "[2,0]", "[1,0,0]", "", "[-1,0]"});
    DBSemanticFind find(File(), Locale(), people, name, {1, 0}, 2, -0.5, DBSemanticFind::Condition::kGreater,
                        DBSemanticFind::Type::kAllRecords, true);
    const auto set = All();
    ASSERT_FALSE(set->SemanticFind(find));
    EXPECT_EQ(set->GetOrderedIds(), (Ids{3, 2}));
    DBData json, container;
    ASSERT_TRUE(find.GetResultJson(json));
    EXPECT_EQ(json.GetAsUTF8(), R"([{"recordId":"3","similarity":1},{"recordId":"2","similarity":0.6}])");

    std::vector<double> vector;
    ASSERT_FALSE(DBEmbeddingConverter::ConvertTextEmbeddingToBinary(DBData::FromText(u"[0.25,-2]"), container));
    ASSERT_FALSE(DBEmbeddingConverter::GetEmbeddings(container, vector));
    EXPECT_EQ(vector, (std::vector{0.25, -2.0}));
}

TEST(EmbeddingConverterTest, OnlyAnArrayOfNumbersOrAWholeEmbeddingFileIsAVector) {
    const std::pair<const char16_t*, int> texts[] = {
        {u"[]", 5}, {u"{\"a\": 1}", 5}, {u"7", 5}, {u"[1, \"two\"]", 5}, {u"not json", 5}, {u"[1, null, true]", 0},
    };
    for (const auto& [text, code] : texts) {
        std::vector<double> vector;
        EXPECT_EQ(static_cast<int>(DBEmbeddingConverter::GetEmbeddings(DBData::FromText(text), vector).GetCode()), code)
            << unistring(text).ToUTF8();
        if (code == 0) {
            EXPECT_EQ(vector, (std::vector{1.0, 0.0, 1.0}));
        }
    }
    // A text element stops the reading, and what came before it stays.
    std::vector<double> partial;
    EXPECT_TRUE(DBEmbeddingConverter::JsonToEmbeddingVector(DBData::FromText(u"[4, \"x\", 5]"), partial));
    EXPECT_EQ(partial, std::vector{4.0});

    DBData whole, header, empty;
    ASSERT_FALSE(DBEmbeddingConverter::ConvertEmbeddingToBinary(std::vector{1.5, -2.0, 3.0}, whole));
    std::vector<double> vector;
    EXPECT_FALSE(DBEmbeddingConverter::GetEmbeddings(whole, vector));
    EXPECT_EQ(vector, (std::vector{1.5, -2.0, 3.0}));
    // The header alone holds no number.
    DBBinaryData headerOnly = whole.GetBinaryData();
    headerOnly.Remove(QuadChar::kType_FILE);
    ASSERT_FALSE(
        headerOnly.InsertStream(QuadChar::kType_FILE, whole.GetBinaryData().GetData(QuadChar::kType_FILE).Slice(0, 8)));
    header.SetBinaryData(headerOnly);
    vector.clear();
    EXPECT_EQ(DBEmbeddingConverter::BinaryToEmbeddingVector(header, vector), Error::kWrongDataType);
    empty.SetBinaryData(DBBinaryData());
    EXPECT_EQ(DBEmbeddingConverter::BinaryToEmbeddingVector(empty, vector), Error::kDataMissing);
    // Values of other types hold no vector, which is no error.
    EXPECT_FALSE(DBEmbeddingConverter::GetEmbeddings(DBData::FromNumber(FixPt(3)), vector));
    EXPECT_TRUE(vector.empty());
}

}  // namespace
}  // namespace Zelto::Test
