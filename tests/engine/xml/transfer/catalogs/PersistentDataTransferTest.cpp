#include "basekit/locale/Locale.h"
#include "basekit/number/FixPt.h"
#include "basekit/text/Text.h"
#include "basekit/time/DateTime.h"
#include "datacore/calc/DBData.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/library/DBLibrary.h"
#include "datacore/library/DBPStoreCatalog.h"
#include "datacore/library/DBPersistentStore.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/catalogs/CatalogTransferFixture.h"

namespace Zelto::Test {
namespace {

DBData Value(const DBFileUser& file, const HBAbstractKey& key) {
    DBData value;
    static_cast<void>(DBPersistentStore(file.GetPStoreCatalog(), key).GetValue(value));
    return value;
}

struct PersistentDataTransferTest : CatalogTransferFixture {
    PersistentDataTransferTest() {
        const Locale canonical(LocaleType::kCanonical);
        DBData value;
        Must(value.SetAsText(u"Hello", canonical));
        text = Put(u"Greeting", value, u"en");
        value.SetAsNumber(FixPt(u"-12.25", canonical));
        number = Put(u"Limit", value);
        DateTime date;
        EXPECT_TRUE(date.SetDateFromText(u"01/31/2020", canonical));
        value.SetDateTime(date, DBDataType::kDate);
        day = Put(u"Start", value);
        DateTime stamp;
        EXPECT_TRUE(stamp.SetTimeStampFromText(u"02/29/2024 13:05:09", canonical));
        value.SetDateTime(stamp, DBDataType::kTimeStamp);
        moment = Put(u"Moment", value);
        value.SetAsNumber(FixPt(1), DBDataType::kBoolean);
        flag = Put(u"Flag", value);
    }
    DBPStoreCatalog& Stores() const { return File().GetPStoreCatalog(); }
    DBPStoreCatalog& Pasted() const { return destination->GetPStoreCatalog(); }
    HBAbstractKey Put(const unistring& name, const DBData& value, const unistring& instance = {}) {
        Must(DBPStoreCatalog::SetPStore(File(), name, value, instance));
        return Stores().Find(name, instance);
    }
    std::string Copy(const std::vector<HBAbstractKey>& keys) {
        const auto transfer = MakeTransfer(kObjectTransferType_PersistentDatas, Stores());
        return WriteMembers(*transfer, Stores(), keys, u"PersistentStoreCatalog");
    }
    std::unique_ptr<ObjectTransferBase> Paste(const std::string& document,
                                              uint32_t mode = ObjectTransferProcessingMode::kCopyPaste) {
        auto transfer = MakeTransfer(kObjectTransferType_PersistentDatas, Pasted());
        SetMode(*transfer, mode);
        transfer->SetKeys(&pasted);
        ReadMembers(*transfer, Pasted(), document);
        return transfer;
    }
    std::string Bare(const std::string& attributes, const std::string& content) {
        return "<R><PersistentStoreCatalog><PersistentStore id=\"" + std::to_string(flag.GetSerialKeyValue() + ++bare) +
               "\" " + attributes + ">" + content + "</PersistentStore></PersistentStoreCatalog></R>";
    }
    static std::string Styled(const std::string& type, const std::string& text) {
        return "<Value" + (type.empty() ? "" : " type=\"" + type + "\"") + "><StyledText><Data>" + text +
               "</Data></StyledText></Value>";
    }

    HBAbstractKey text, number, day, moment, flag;
    uint64_t bare = 0;
};

TEST_F(PersistentDataTransferTest, ValuesOfEachTypeComeBackWithTheirNames) {
    const std::vector<HBAbstractKey> keys{text, number, day, moment, flag};
    Paste(Copy(keys));
    EXPECT_EQ(pasted, keys);

    destination.Reopen();
    for (const HBAbstractKey& key : keys) {
        const DBPersistentStore source(Stores(), key);
        const DBPersistentStore copy(Pasted(), key);
        ASSERT_TRUE(copy.Exists());
        EXPECT_EQ(copy.GetDisplayKey(), source.GetDisplayKey());
        EXPECT_EQ(copy.GetInstanceId(), source.GetInstanceId());
        EXPECT_EQ(copy.GetUUID(false), source.GetUUID(true));
    }
    const Locale canonical(LocaleType::kCanonical);
    EXPECT_EQ(Value(destination.File(), text).GetAsText().GetString(), u"Hello");
    EXPECT_EQ(Value(destination.File(), number).GetDataType(), DBDataType::kNumber);
    EXPECT_EQ(Value(destination.File(), number).GetAsNumber(), FixPt(u"-12.25", canonical));
    EXPECT_EQ(Value(destination.File(), day).GetDataType(), DBDataType::kDate);
    EXPECT_EQ(Value(destination.File(), day).GetAsDate().GetText(canonical), u"01/31/2020");
    EXPECT_EQ(Value(destination.File(), moment).GetDataType(), DBDataType::kTimeStamp);
    EXPECT_EQ(Value(destination.File(), moment).GetAsTimeStamp(), Value(File(), moment).GetAsTimeStamp());
    // A condition travels as its text and comes back as text.
    ASSERT_EQ(Value(File(), flag).GetDataType(), DBDataType::kBoolean);
    EXPECT_EQ(Value(destination.File(), flag).GetDataType(), DBDataType::kText);
    EXPECT_EQ(Value(destination.File(), flag).GetAsText().GetString(), Value(File(), flag).GetAsText().GetString());
}

TEST_F(PersistentDataTransferTest, AContainerValueFindsItsPictureInThePastedLibrary) {
    DBBinaryData picture;
    Must(picture.InsertStream(QuadChar::kType_FILE, "contents"));
    DBData value;
    value.SetBinaryData(picture);
    const HBAbstractKey container = Put(u"Picture", value);

    DBLibrary& library = File().GetLibraryCatalog();
    const auto writer = MakeTransfer(kObjectTransferType_Library, library);
    const std::string members = WriteMembers(*writer, library, library.GetMemberKeys(), u"LibraryCatalog");
    ReadMembers(*MakeTransfer(kObjectTransferType_Library, destination->GetLibraryCatalog()),
                destination->GetLibraryCatalog(), members);
    Paste(Copy({container}));
    ASSERT_EQ(pasted, (std::vector<HBAbstractKey>{container}));

    destination.Reopen();
    const DBData copy = Value(destination.File(), container);
    EXPECT_EQ(copy.GetDataType(), DBDataType::kContainer);
    EXPECT_TRUE(copy.GetBinaryData() == picture);
}

TEST_F(PersistentDataTransferTest, AValueIsWrittenAsItsElement) {
    const std::string document = WithoutUUIDs(Copy({text, number}));
    EXPECT_NE(document.find("<PersistentStore name=\"Greeting\" instanceID=\"en\" id=\"" +
                            std::to_string(text.GetSerialKeyValue()) +
                            "\"><UUID/><Value type=\"Text\"><StyledText><Data><![CDATA[Hello]]></Data>"),
              std::string::npos)
        << document;
    EXPECT_NE(document.find("<PersistentStore name=\"Limit\" instanceID=\"\" id=\"" +
                            std::to_string(number.GetSerialKeyValue()) +
                            "\"><UUID/><Value type=\"Number\"><StyledText><Data><![CDATA[-12.25]]></Data>"),
              std::string::npos)
        << document;
}

TEST_F(PersistentDataTransferTest, TypesAreReadIgnoringCaseAndUnknownOnesLeaveTheValue) {
    Paste(Bare("name=\"Count\"", Styled("number", "7.5")));
    ASSERT_EQ(pasted.size(), 1u);
    EXPECT_EQ(Value(destination.File(), pasted[0]).GetDataType(), DBDataType::kNumber);
    EXPECT_EQ(Value(destination.File(), pasted[0]).GetAsNumber(), FixPt(u"7.5", Locale(LocaleType::kCanonical)));
    EXPECT_EQ(DBPersistentStore(Pasted(), pasted[0]).GetInstanceId(), u"");

    Paste(Bare("name=\"Odd\" instanceID=\"x\"", Styled("", "ignored")));
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_EQ(Value(destination.File(), pasted[1]).GetDataType(), DBDataType::kNone);
    EXPECT_EQ(DBPersistentStore(Pasted(), pasted[1]).GetInstanceId(), u"x");
}

TEST_F(PersistentDataTransferTest, TakenIdsAreRefusedAndReplaceNeedsAValueThatExists) {
    const std::string document = Copy({text});
    Paste(document);
    const auto transfer = Paste(document);
    EXPECT_EQ(pasted.size(), 1u);
    EXPECT_EQ(transfer->GetClashCount(), 1u);
    ASSERT_EQ(logger->entries.size(), 1u);
    EXPECT_EQ(logger->entries[0].message, (ResourceId{165, 8}));
    Paste(document, ObjectTransferProcessingMode::kAddonUpdate);
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_NE(pasted[1], text);

    const auto parsed = FirstMember(Copy({number}));
    const auto replacer = MakeTransfer(kObjectTransferType_PersistentDatas, Pasted());
    const HBAbstractKey missing = HBAbstractKey::FromSerial(flag.GetSerialKeyValue() + 40);
    replacer->SetReplacementMode(nullptr, &missing);
    EXPECT_TRUE(replacer->Replace(*parsed.tree, parsed.element).IsOK());
    EXPECT_FALSE(DBPersistentStore(Pasted(), missing).Exists());
    replacer->SetReplacementMode(nullptr, &text);
    EXPECT_TRUE(replacer->Replace(*parsed.tree, parsed.element).IsOK());
    EXPECT_EQ(DBPersistentStore(Pasted(), text).GetDisplayKey(), u"Limit");
    EXPECT_EQ(Value(destination.File(), text).GetDataType(), DBDataType::kNumber);
}

}  // namespace
}  // namespace Zelto::Test
