#include "DataServiceFixture.h"

#include <filesystem>

#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/security/DBAuthenticationInfo.h"
#include "engine/session/TFWindowModel.h"
#include "engine/web/data/ExecuteDAPI.h"
#include "engine/web/data/HLUtils.h"
#include "engine/web/data/client/HLClient.h"
#include "support/basekit/Sandbox.h"

namespace Zelto::Test {
namespace {

using SchemaEditTest = DataServiceTest;

std::vector<std::string> FieldNames(const std::vector<HLFieldMetaData>& fields) {
    std::vector<std::string> names;
    for (const HLFieldMetaData& field : fields) names.push_back(field.name);
    return names;
}

TEST_F(SchemaEditTest, CreatesFieldsFromDefinitions) {
    DBFieldCatalog& catalog = File().GetFieldCatalog(customers.occurrence);
    HLFieldMetaData notes;
    notes.name = "Notes";
    notes.fieldType = 1;
    notes.dataType = 2;
    notes.repetitions = 3;
    EXPECT_EQ(HLClient::CreateFieldFromFieldDef(catalog, notes), Error::kNone);
    std::vector<HLFieldMetaData> fields;
    EXPECT_EQ(HLClient::GetTableMetadata(File(), "Customers", fields), Error::kNone);
    EXPECT_EQ(FieldNames(fields), (std::vector<std::string>{"ID", "Name", "City", "Notes"}));
    EXPECT_EQ(fields[3].dataType, 2);
    EXPECT_EQ(fields[3].repetitions, 3);
    EXPECT_EQ(fields[3].displayType, HLFieldMetaData::kNoDisplayType);

    // A name in use is refused, and no field is added.
    notes.name = "Name";
    EXPECT_NE(HLClient::CreateFieldFromFieldDef(catalog, notes), Error::kNone);
    fields.clear();
    EXPECT_EQ(HLClient::GetTableMetadata(File(), "Customers", fields), Error::kNone);
    EXPECT_EQ(fields.size(), 4u);
    EXPECT_EQ(HLClient::GetTableMetadata(File(), "Nowhere", fields), Error::kTableMissing);
}

TEST_F(SchemaEditTest, EditsOnlyWhatTheMarksSelect) {
    DBField city(File(), customers.city);
    HLFieldMetaData nothing;
    nothing.repetitions = 0;
    nothing.dataType = 2;
    EXPECT_EQ(HLClient::EditField(city, nothing), Error::kNone);
    Must(city.Commit());
    EXPECT_EQ(DBField(File(), customers.city).GetDataType(), DBDataType::kText);

    HLFieldMetaData change;
    change.name = "Town";
    change.dataType = 2;
    change.dataTypeSet = 1;
    change.repetitions = 4;
    change.repetitionsSet = 1;
    EXPECT_EQ(HLClient::EditField(city, change), Error::kNone);
    Must(city.Commit());
    const DBField town(File(), customers.city);
    EXPECT_EQ(town.GetName(), u"Town");
    EXPECT_EQ(town.GetDataType(), DBDataType::kNumber);
    EXPECT_EQ(town.GetMaxRepetitions(), 4);

    HLFieldMetaData clash;
    clash.name = "Name";
    EXPECT_THROW(HLClient::EditField(city, clash), DBError);
    EXPECT_EQ(DBField(File(), customers.city).GetName(), u"Town");
}

TEST_F(SchemaEditTest, DeletesATableWithItsOccurrences) {
    const HBAbstractKey extra = AddTable(File(), u"Extra");
    AddOccurrence(File(), u"Extra again", DBTableAlias(File(), extra).GetBaseTableKey());
    EXPECT_EQ(HLClient::DeleteTable(File(), "Nowhere"), Error::kTableMissing);
    EXPECT_EQ(HLClient::DeleteTable(File(), "Extra"), Error::kNone);
    HBAbstractKey key;
    EXPECT_FALSE(File().GetTableAliasCatalog().GetKeyByName(u"Extra", key));
    EXPECT_FALSE(File().GetTableAliasCatalog().GetKeyByName(u"Extra again", key));
    EXPECT_TRUE(File().GetTableAliasCatalog().GetKeyByName(u"Customers", key));
}

TEST_F(SchemaEditTest, DeletesTheRecordsOfALayout) {
    EXPECT_EQ(HLClient::DeleteAllRecords("Nowhere", window, File()), Error::kLayoutMissing);
    EXPECT_EQ(HLClient::DeleteAllRecords("Invoices", window, File()), Error::kNone);
    EXPECT_EQ(Committed(invoices.item), Texts{});
    EXPECT_EQ(Committed(customers.name), (Texts{"Ada", "Grace", "Linus"}));
}

class UploadTest : public DataServiceTest {
protected:
    UploadTest() {
        LayoutBuilder form(File(), u"Photos", customers.occurrence);
        for (const DBFieldSpec& field : {photo, thumb, huge, customers.name}) form.AddField(field);
        Must(window->GotoLayout(form.Commit()));
        WriteFile(upload, "picture");
    }

    DBError Insert(const std::string& record, const std::string& repetition, std::optional<uint64_t> modId = {}) {
        return HLClient::insertIntoContainerField(spec, File(), window, spec.session.get(), manager.get(),
                                                  window->GetLayout(), record, "Photo", repetition, upload.string(),
                                                  modId, newModId);
    }

    const DBFieldSpec photo = AddField(File(), customers.occurrence, u"Photo", DBDataType::kContainer);
    const DBFieldSpec thumb = AddField(File(), customers.occurrence, u"Thumb", DBDataType::kContainer, [](DBField& f) {
        f.SetValidationOptions(DBField::kMaxLength);
        f.SetValidMaxDataLength(500);
    });
    const DBFieldSpec huge = AddField(File(), customers.occurrence, u"Huge", DBDataType::kContainer, [](DBField& f) {
        f.SetValidationOptions(DBField::kMaxLength);
        f.SetValidMaxDataLength(5'000'000);
    });
    const std::filesystem::path upload = Folder() / "upload.txt";
    std::string newModId;
};

TEST_F(UploadTest, ChecksThatAFieldTakesUploads) {
    struct Case {
        const char* field;
        DBError error;
        uint32_t bytes;
    };
    const Case cases[] = {
        {"Photo", {}, 1u << 30},
        {"Thumb", {}, 512'000},
        // A limit whose bytes do not fit 32 bits is the largest that does.
        {"Huge", {}, 4'294'967'295u},
        {"Name", Error::kWrongDataType, 7},
        {"Nope", Error::kFieldMissing, 7},
    };
    for (const Case& c : cases) {
        HLFieldSpec field;
        field.fieldName = c.field;
        uint32_t bytes = 7;
        EXPECT_EQ(HLClient::checkContainerField(File(), window->GetLayout(), field, bytes), c.error) << c.field;
        EXPECT_EQ(bytes, c.bytes) << c.field;
    }
}

TEST_F(UploadTest, StoresAnUploadAndDeletesTheFile) {
    const std::string ada = IdOf(customers.name, "Ada");
    DBRecordCursor cursor(File(), customers.occurrence);
    cursor.Set(HBAbstractKey::FromSerial(std::stoull(ada)));
    const uint64_t before = cursor.GetModCount().GetSerialKeyValue();

    // Refused requests leave the upload where it is.
    EXPECT_EQ(Insert(ada, "", before + 1), Error::kModCountMismatch);
    EXPECT_EQ(Insert(ada, "70000"), Error::kRepetitionInvalid);
    EXPECT_EQ(Insert(ada, "abc"), Error::kRepetitionInvalid);
    EXPECT_EQ(Insert(ada, "1e2"), Error::kRepetitionInvalid);
    EXPECT_EQ(Insert(ada, "2"), Error::kRepetitionInvalid);
    EXPECT_EQ(Insert("99", ""), Error::kRecordMissing);
    // A record is named by a whole decimal number only, never by the digits that some other text starts with.
    for (const std::string& record :
         {ada + "e2", ada + ".5", ada + "abc", "+" + ada, std::string("-1"), std::string(), std::string("0"),
          std::to_string(kMaxRequestNumber + 1), std::to_string(~uint64_t{0} - 0xFFFE)}) {
        EXPECT_EQ(Insert(record, ""), Error::kAPIInvalidValue) << record;
    }
    EXPECT_TRUE(std::filesystem::exists(upload));
    EXPECT_EQ(Committed(photo).at(0), "");

    EXPECT_EQ(Insert(ada, "1", before), Error::kNone);
    EXPECT_FALSE(std::filesystem::exists(upload));
    EXPECT_EQ(newModId, std::to_string(before + 1));
    EXPECT_NE(Committed(photo).at(0), "");
}

using CredentialsTest = DataServiceTest;

TEST_F(CredentialsTest, SignsRequestsInWithTheirCredentials) {
    using Type = DBAuthenticationInfo::Type;
    struct Case {
        const char* account;
        const char* password;
        const char* token;
        bool oAuth;
        Type type;
        const char* userName;
    };
    const Case cases[] = {
        {"ann", "secret", "", false, Type::kPassword, "ann"},
        {"", "", "", false, Type::kGuest, nullptr},
        {"", "secret", "", false, Type::kGuest, nullptr},
        {"ann", "secret", "", true, Type::kOAuth, nullptr},
        // OAuth needs both texts; else the account signs in as an ordinary one.
        {"ann", "", "", true, Type::kPassword, "ann"},
        {"", "", "tok", false, Type::kOAuth, nullptr},
    };
    for (const Case& c : cases) {
        HLResultSetSpec request;
        request.accountName = c.account;
        request.password = c.password;
        request.authToken = c.token;
        request.isOAuth = c.oAuth;
        DBAuthenticationInfo info;
        HLClient::FillInAuthenticationInfo(request, info);
        EXPECT_EQ(info.GetType(), c.type) << c.account << "/" << c.password << "/" << c.token;
        EXPECT_EQ(info.GetPrivilegeExtension(), u"tfweb");
        if (c.userName) {
            EXPECT_EQ(info.GetUserName(), unistring::FromUTF8(c.userName));
        }
        if (*c.token) {
            EXPECT_EQ(unistring(info.GetOAuthInfo().token), u"tok");
        }
        if (c.oAuth && *c.password) {
            EXPECT_EQ(unistring(info.GetOAuthInfo().identifier), u"secret");
        }
    }

    // Given to the storage engine's sign-in directly, a password without an account stands for both.
    DBAuthenticationInfo alone;
    HLUtils::SetAuthenticationInfo(u"", u"secret", false, false, false, alone);
    EXPECT_EQ(alone.GetUserName(), u"secret");

    HLDataSourceSpec source;
    HLClient::FillInDataSourceSpec(source, window);
    EXPECT_EQ(source.layoutName, "Customers");
    EXPECT_EQ(source.tableName, "Customers");
    EXPECT_EQ(source.databaseName, File().GetPath().GetBasename().ToUTF8());
    EXPECT_FALSE(source.databaseName.empty());
}

}  // namespace
}  // namespace Zelto::Test
