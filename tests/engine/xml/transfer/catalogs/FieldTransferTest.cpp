#include "basekit/text/Text.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/sources/DBBaseDirectoryCatalog.h"
#include "datacore/schema/sources/DBBaseDirectoryEntry.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/catalogs/CatalogTransferFixture.h"
#include "engine/xml/transfer/catalogs/ObjectTransferFields.h"
#include "engine/xml/transfer/catalogs/ObjectTransferTables.h"

namespace Zelto::Test {
namespace {

using Selector = DBField::CalculationSelector;
using FieldType = DBField::FieldType;

struct FieldTransferTest : CatalogTransferFixture {
    FieldTransferTest() {
        TFFileUser& file = File();
        // Its formula names a field that comes after it.
        greeting = AddCalculatedField(file, customers.occurrence, u"Greeting", DBDataType::kText, u"\"Hi\"");
        label = AddField(file, customers.occurrence, u"Label", DBDataType::kText, [](DBField& field) {
            field.SetOption(DBField::kEnterConstant);
            Must(field.SetMemberData(KAutoValue, u"x"));
            field.SetValidationOptions(DBField::kNotEmpty | DBField::kInRange | DBField::kCustomMessage |
                                       DBField::kMaxLength | DBField::kValidateAlways);
            field.SetValidRangeValues(u"1", u"9");
            field.SetValidMaxDataLength(20);
            Must(field.SetMemberData(KMessage, u"Bad"));
            field.SetIndexingChoice(DBField::IndexChoice::kAll);
            Must(field.SetMemberData(KDescription, u"A label"));
            Must(field.SetMemberData(KAIAnnotation, u"What the customer is called"));
            field.AddTag(u"visible");
            field.SetHasDisplayNames(true);
            Must(field.SetCalculation(Selector::kDisplayName, KUnknown, Text(u"\"Shown\"")));
        });
        stamp = AddField(file, customers.occurrence, u"Stamp", DBDataType::kTimeStamp, [](DBField& field) {
            field.SetEntryVariable(DBField::EntryVariable::kModificationTimeStamp);
            field.SetOption(DBField::kEnterVariable);
            field.SetOption(DBField::kProhibitModification);
        });
        preference = AddField(file, customers.occurrence, u"Preference", DBDataType::kNumber,
                              [](DBField& field) { field.SetOption(DBField::kGlobal); });
        uint32_t directory = 0;
        Must(File().GetBaseDirectoryCatalog().CreateNewEntry(u"Photos/", true, directory));
        photo = AddField(file, customers.occurrence, u"Photo", DBDataType::kContainer, [&](DBField& field) {
            field.SetOption(DBField::kExternalStorage);
            field.SetOption(DBField::kFewerFolders);
            field.SetBaseDirectory(directory);
        });
        lastItem = AddField(file, customers.occurrence, u"Last Item", DBDataType::kText, [&](DBField& field) {
            field.SetOption(DBField::kEnterLookup);
            field.SetLookupDef({DBField::LookupDef::NoMatch::kConstant, true, invoices.item, customers.occurrence});
            Must(field.SetMemberData(KLookupValue, u"none"));
        });
        reading = AddField(file, customers.occurrence, u"Reading", DBDataType::kText, [&](DBField& field) {
            field.SetOption(DBField::kEnterFurigana);
            field.SetYomiganaInput(FuriganaMode::kHiragana, customers.name.GetFieldKey());
        });
        DBField calculated(file, greeting);
        Must(calculated.Open());
        Must(calculated.SetCalculation(Selector::kFormula, KUnknown, Text(u"\"Hi \" & Label")));
        Must(calculated.Commit());
    }

    HBAbstractKey TableOf(const DBFieldSpec& spec) const {
        return DBTableAlias(File(), spec.GetTableKey()).GetBaseTableKey();
    }
    DBFieldCatalog& SourceFields(const HBAbstractKey& table) const { return File().GetFieldCatalog(table); }
    DBFieldCatalog& PastedFields(const HBAbstractKey& table) const { return destination->GetFieldCatalog(table); }

    /// The destination gets the source's tables and occurrences, without fields.
    void PrepareDestination() {
        CopyTables();
        std::vector<HBAbstractKey> occurrences = File().GetTableAliasCatalog().GetMemberKeys();
        occurrences.erase(occurrences.begin());
        CopyMembers(kObjectTransferType_TableOccurrences, File().GetTableAliasCatalog(),
                    destination->GetTableAliasCatalog(), occurrences, u"TableOccurrenceCatalog");
        pasted.clear();
    }

    std::unique_ptr<ObjectTransferBase> MakeFieldTransfer(DBFieldCatalog& fields, DBFileUser& file) {
        return MakeTransfer(kObjectTransferType_Fields, fields, &file.GetTableCatalog());
    }
    std::string Copy(const HBAbstractKey& table, const std::vector<HBAbstractKey>& keys, uint32_t mode = 0) {
        const auto transfer = MakeFieldTransfer(SourceFields(table), File());
        if (mode) SetMode(*transfer, mode);
        return WriteMembers(*transfer, SourceFields(table), keys, u"FieldCatalog");
    }
    /// Reads the fields into the destination's table, then has the transfer replay what did not parse.
    std::unique_ptr<ObjectTransferBase> Paste(const HBAbstractKey& table, const std::string& document,
                                              uint32_t mode = ObjectTransferProcessingMode::kCopyPaste,
                                              bool replay = true) {
        DBFieldCatalog& fields = PastedFields(table);
        auto transfer = MakeFieldTransfer(fields, destination.File());
        SetMode(*transfer, mode);
        transfer->SetKeys(&pasted);
        EXPECT_FALSE(fields.Open());
        ReadMembers(*transfer, fields, document);
        if (replay) transfer->Replay_ProcessList();
        EXPECT_FALSE(fields.Commit());
        return transfer;
    }
    std::vector<HBAbstractKey> Keys(const HBAbstractKey& table) const { return SourceFields(table).GetMemberKeys(); }

    static unistring Calculation(const DBField& field, Selector selector) {
        HBAbstractKey context = KUnknown;
        Text text;
        if (field.GetCalculationText(selector, context, text)) return u"(none)";
        return text.GetString();
    }

    DBFieldSpec greeting, label, stamp, preference, photo, lastItem, reading;
};

TEST_F(FieldTransferTest, FieldsOfEveryKindTravelWithTheirOptions) {
    PrepareDestination();
    const HBAbstractKey customersTable = TableOf(customers.id);
    const HBAbstractKey invoicesTable = TableOf(invoices.total);
    // The invoices come first, so that the lookup of the customers finds its source field.
    Paste(invoicesTable, Copy(invoicesTable, Keys(invoicesTable)));
    EXPECT_EQ(pasted, Keys(invoicesTable));
    pasted.clear();
    Paste(customersTable, Copy(customersTable, Keys(customersTable)));
    EXPECT_EQ(pasted, Keys(customersTable));

    destination.Reopen();
    for (const HBAbstractKey& table : {customersTable, invoicesTable}) {
        for (const HBAbstractKey& key : Keys(table)) {
            const DBField source(SourceFields(table), key);
            const DBField copy(PastedFields(table), key);
            ASSERT_TRUE(copy.Exists()) << source.GetName();
            SCOPED_TRACE(source.GetName().ToUTF8());
            EXPECT_EQ(copy.GetName(), source.GetName());
            EXPECT_EQ(copy.GetFieldDefinition(), source.GetFieldDefinition());
            EXPECT_EQ(copy.GetMemberText(KDescription), source.GetMemberText(KDescription));
            EXPECT_EQ(copy.GetTagListString(), source.GetTagListString());
            EXPECT_EQ(copy.GetUUID(false), source.GetUUID(true));
            for (const Selector selector : {Selector::kFormula, Selector::kValidation, Selector::kValidationMessage,
                                            Selector::kStorageLocation, Selector::kDisplayName}) {
                EXPECT_EQ(Calculation(copy, selector), Calculation(source, selector)) << int(selector);
            }
            for (const HBAbstractKey& data :
                 {KAutoValue, KLookupValue, KMessage, KMinValue, KMaxValue, KAIAnnotation}) {
                EXPECT_EQ(copy.GetMemberText(data), source.GetMemberText(data));
            }
            // The summarized field comes back in its own table, which the source leaves unnamed.
            DBField::SummaryDef summary = source.GetSummaryDef();
            if (summary.operation != DBField::SummaryDef::Operation::kNone && summary.field.GetTableKey() == KUnknown)
                summary.field = DBFieldSpec(table, summary.field.GetFieldKey());
            EXPECT_EQ(copy.GetSummaryDef(), summary);
            EXPECT_EQ(copy.GetLookupDef(), source.GetLookupDef());
            EXPECT_EQ(copy.GetYomiganaInput(), source.GetYomiganaInput());
            EXPECT_EQ(copy.HasDisplayNames(), source.HasDisplayNames());
        }
    }
    const DBField pastedPhoto(PastedFields(customersTable), photo.GetFieldKey());
    const DBBaseDirectoryEntry directory(destination->GetBaseDirectoryCatalog(),
                                         HBInt32Key(pastedPhoto.GetBaseDirectory()));
    EXPECT_EQ(directory.GetName(), u"Photos/");
}

TEST_F(FieldTransferTest, AFormulaNamingALaterFieldIsSetAgainByTheReplay) {
    PrepareDestination();
    const HBAbstractKey table = TableOf(customers.id);
    const std::string document = Copy(table, {greeting.GetFieldKey(), label.GetFieldKey()});
    const auto transfer = Paste(table, document, ObjectTransferProcessingMode::kCopyPaste, false);
    const auto& fields = static_cast<ObjectTransferFields&>(*transfer);
    ASSERT_EQ(fields.GetReplayList().size(), 1u);
    EXPECT_EQ(fields.GetReplayList().front().kind, ObjectTransferFields::kReplayFormula);
    EXPECT_EQ(Calculation(DBField(PastedFields(table), greeting.GetFieldKey()), Selector::kFormula),
              u"/* \"Hi \" & Label */");

    Must(PastedFields(table).Open());
    transfer->Replay_ProcessList();
    Must(PastedFields(table).Commit());
    EXPECT_TRUE(fields.GetReplayList().empty());
    EXPECT_EQ(Calculation(DBField(PastedFields(table), greeting.GetFieldKey()), Selector::kFormula),
              u"\"Hi \" & Label");
}

}  // namespace
}  // namespace Zelto::Test
