/*
 * Tests the bases of the catalog transfers and of the record data transfer: creation from a type
 * code, naming, progress, document roots and the clipboard. A factory turns a code into an object
 * or null, and the object's parent tag later serves to find its enclosing element in a document.
 * The strings manager and the task are optional and attached afterwards, so calls are tried with
 * and without them. The clipboard and the record data's source name are static and outlive a test,
 * so tests that set them clear them again.
 */
#include "TransferTestSupport.h"
#include "basekit/text/DotStringsManager.h"
#include "basekit/thread/Task.h"
#include "basekit/thread/TaskHandler.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/store/Keys.h"
#include "engine/template/DataTransferRecords.h"
#include "engine/xml/transfer/DataServicesBase.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/catalogs/ObjectTransferRelationships.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

using Strings = std::vector<std::string>;

// Key and logger are optional. A code the factory doesn't know gives null, so a caller that isn't
// sure of the code must check the result.
std::unique_ptr<ObjectTransferBase> Make(uint16_t type, const HBAbstractKey* key = nullptr,
                                         std::shared_ptr<DBLogger> logger = nullptr) {
    return ObjectTransferServicesBase::CREATE(type, kCurrentXMLVersion, key, std::move(logger));
}

TEST(ObjectTransferFactoryTest, MakesTheTransferOfEachCode) {
    // Code and reported type differ in two rows: 0xFF06 reports 1, and 0xFF08 reports 0xFF07.
    // GetType therefore can't be relied on to give back the code. Parent tags aren't unique
    // either: 0xFF0B and 0xFF15 share ValueListCatalog.
    const struct {
        uint16_t code;
        uint16_t type;
        const char* parent;
    } cases[] = {
        {9, 9, "CustomMenuSetCatalog"},
        {10, 10, "CustomMenuCatalog"},
        {0x6002, 0x6002, "MenuItemList"},
        {0xFF02, 0xFF02, "ExternalDataSourceCatalog"},
        {0xFF03, 0xFF03, "BaseDirectoryCatalog"},
        {0xFF04, 0xFF04, "ThemeCatalog"},
        {0xFF05, 0xFF05, "BaseTableCatalog"},
        {0xFF06, 1, "FieldCatalog"},
        {0xFF07, 0xFF07, "TableOccurrenceCatalog"},
        {0xFF08, 0xFF07, "TableOccurrenceCatalog"},
        {0xFF09, 0xFF09, "LayoutCatalog"},
        {0xFF0A, 0xFF0A, "RelationshipCatalog"},
        {0xFF0B, 0xFF0B, "ValueListCatalog"},
        {0xFF0C, 0xFF0C, "ScriptCatalog"},
        {0xFF0D, 0xFF0D, "ObjectList"},
        {0xFF0E, 0xFF0E, "FileAccessCatalog"},
        {0xFF0F, 0xFF0F, "ExtendedPrivilegesCatalog"},
        {0xFF10, 0xFF10, "PrivilegeSetsCatalog"},
        {0xFF11, 0xFF11, "AccountsCatalog"},
        {0xFF12, 0xFF12, "CustomFunctionsCatalog"},
        {0xFF13, 0xFF13, "CalcsForCustomFunctions"},
        {0xFF14, 0xFF14, "LibraryCatalog"},
        {0xFF15, 0xFF15, "ValueListCatalog"},
        {0xFF16, 0xFF16, "PersistentStoreCatalog"},
    };
    const HBAbstractKey key = HBAbstractKey::FromSerial(42);
    const auto logger = std::make_shared<DBLogger>();
    for (const auto& c : cases) {
        const auto transfer = Make(c.code, &key, logger);
        ASSERT_NE(transfer, nullptr) << c.code;
        EXPECT_EQ(transfer->GetType(), c.type) << c.code;
        EXPECT_EQ(transfer->GetXMLParentTag().ToUTF8(), c.parent) << c.code;
        EXPECT_EQ(transfer->GetXMLVersion(), kCurrentXMLVersion) << c.code;
        EXPECT_EQ(transfer->GetCatalogMemberKey(), key) << c.code;
        EXPECT_EQ(transfer->GetXMLDeserializeLogger(), logger) << c.code;
    }
    // 1 is refused although the transfer made from 0xFF06 reports it as its type, and 0xFF01
    // belongs to the record data factory tested further down.
    for (const uint16_t code : {0, 1, 8, 11, 0x6001, 0xFF00, 0xFF01, 0xFF17, 0xFFFF}) {
        EXPECT_EQ(Make(code), nullptr) << code;
    }
    EXPECT_EQ(Make(0xFF05)->GetCatalogMemberKey(), KNull);
}

TEST(ObjectTransferBaseTest, AFreshTransferHasTheInitialState) {
    const auto transfer = Make(0xFF05);
    // Changing the version of one transfer must not leak into the next, so the fresh one is made
    // afterwards. Made by its constructor instead of the factory, it starts at kTamrinXMLVersion.
    transfer->SetXMLVersion(ObjectTransferXMLVersion(u"1.0.0.0"));
    const auto fresh = std::make_unique<ObjectTransferCatalogBase>(0xFF05);
    EXPECT_EQ(fresh->GetXMLVersion(), kTamrinXMLVersion);
    EXPECT_EQ(fresh->GetCatalogMemberKey(), KNull);
    EXPECT_EQ(fresh->GetOwnerID(), u"");
    EXPECT_EQ(fresh->GetProcessingInfo(), nullptr);
    EXPECT_EQ(fresh->GetInsertionIndex(), -1);
    // The counts start at 7 so that GetActionCounts must have written the zeros; left untouched,
    // they would add up to 21.
    uint64_t counts[3] = {7, 7, 7};
    fresh->GetActionCounts(counts[0], counts[1], counts[2]);
    EXPECT_EQ(counts[0] + counts[1] + counts[2], 0u);

    const HBAbstractKey key = HBAbstractKey::FromSerial(3);
    fresh->SetCatalogMemberKey(&key);
    EXPECT_EQ(fresh->GetCatalogMemberKey(), key);
    fresh->SetCatalogMemberKey(nullptr);
    EXPECT_EQ(fresh->GetCatalogMemberKey(), KNull);

    TF_XML_Results tree;
    EXPECT_EQ(fresh->Replace(tree, nullptr), Error::kUnknown);
    EXPECT_EQ(fresh->PrecreateCatalogMember(const_cast<HBAbstractKey&>(key)), Error::kCommandInvalid);
    EXPECT_EQ(fresh->GetObjectTranfer(), nullptr);
}

TEST(ObjectTransferBaseTest, NamesPassThroughTheStringsManagerWithCrossedQuestions) {
    const auto transfer = Make(0xFF0B);
    // No strings manager is set yet. Names pass through unchanged, lookups by text come back empty
    // or false, and an update reports that it did nothing.
    EXPECT_EQ(transfer->GetValueFromMap(u"ValueList.Colours"), u"ValueList.Colours");
    EXPECT_EQ(transfer->SetValueToMap(u"ValueList.", u"Colours", true), u"Colours");
    EXPECT_EQ(transfer->GetKeyFromMap(u"Colours"), u"");
    EXPECT_FALSE(transfer->HasMapKey(u"Colours"));
    EXPECT_FALSE(transfer->HasMapValue(u"Colours"));
    EXPECT_FALSE(transfer->UpdateMapValue(u"ValueList.Colours", u"Farben"));

    const auto strings = std::make_shared<DotStringsManager>();
    transfer->SetStringsManager(strings);
    EXPECT_EQ(transfer->GetStringsManager(), strings);
    const unistring id = transfer->SetValueToMap(u"ValueList.", u"Colours", true);
    EXPECT_EQ(id, DotStringsManager::DeriveStringID(u"ValueList.", u"Colours"));
    EXPECT_EQ(transfer->GetValueFromMap(id), u"Colours");
    EXPECT_EQ(transfer->GetKeyFromMap(u"Colours"), id);
    // HasMapKey asks about texts and HasMapValue about ids.
    EXPECT_TRUE(transfer->HasMapKey(u"Colours"));
    EXPECT_FALSE(transfer->HasMapKey(id));
    EXPECT_TRUE(transfer->HasMapValue(id));
    EXPECT_FALSE(transfer->HasMapValue(u"Colours"));
    EXPECT_TRUE(transfer->UpdateMapValue(id, u"Farben"));
    EXPECT_EQ(transfer->GetValueFromMap(id), u"Farben");
    // An empty text counts as having none: the lookup then gives back the id itself, as it does
    // with no manager.
    EXPECT_TRUE(transfer->UpdateMapValue(id, u""));
    EXPECT_EQ(transfer->GetValueFromMap(id), id);
    EXPECT_EQ(transfer->GetValueFromMap(u""), u"");
}

// Adds nothing to TaskHandler; the test sets the cancelled state directly.
class CancellingHandler : public TaskHandler {};

TEST(ObjectTransferBaseTest, ProgressFollowsTheTaskAndItsCancellation) {
    const auto transfer = Make(0xFF0C);
    // With no task set, work may go on: a step is reported as allowed, and BeginTask and EndTask
    // can still be called.
    EXPECT_TRUE(transfer->IncrementTaskStep());
    EXPECT_FALSE(transfer->TaskIsAborted());
    transfer->BeginTask(u"Nothing");
    transfer->EndTask();

    CancellingHandler handler;
    const auto task = std::make_shared<Task>(0, Task::kCancellable, 0, 10, &handler);
    transfer->SetTask(task);
    transfer->BeginTask(u"Pasting scripts");
    EXPECT_TRUE(task->IsBegun());
    EXPECT_EQ(task->GetTitle(), u"Pasting scripts");
    EXPECT_TRUE(transfer->IncrementTaskStep());
    EXPECT_TRUE(transfer->IncrementTaskStep());
    EXPECT_EQ(task->GetCurrent(), 2);
    EXPECT_EQ(task->GetTitle(), u"Pasting scripts");
    // The transfer learns of the cancellation through its task. IncrementTaskStep then turns
    // false, the signal for a loop to stop, and EndTask still ends the task.
    handler.SetCancelled(true);
    EXPECT_TRUE(transfer->TaskIsAborted());
    EXPECT_FALSE(transfer->IncrementTaskStep());
    transfer->EndTask();
    EXPECT_FALSE(task->IsBegun());
}

TEST(ObjectTransferBaseTest, ANewDocumentWithoutACatalogHasOnlySourceAndVersion) {
    // This object isn't handed to anything, so its effect comes from being alive; it has to exist
    // before PrepNewXML is called.
    TransferServices services;
    const auto transfer = Make(0xFF0C);
    const auto tree = MakeRefCounted<TF_XML_Results>();
    const TF_XML_Result* root = transfer->PrepNewXML(*tree);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Rendered(tree), R"(<TFObjectTransfer version="1" Source="TransferTest"></TFObjectTransfer>)");
}

TEST(ObjectTransferBaseTest, FindsTheEnclosingElementBelowTheFirstTransferRoot) {
    const auto transfer = Make(0xFF0C);
    const auto tree = MakeRefCounted<TF_XML_Results>();
    EXPECT_EQ(transfer->LocateFirstItemNode(*tree), nullptr);
    TF_XML_Result* root = tree->AddPeer(u"TFObjectTransfer", {});
    EXPECT_EQ(transfer->LocateFirstItemNode(*tree), nullptr);
    tree->AddChild(u"LayoutCatalog", {}, root);
    // LayoutCatalog comes first but isn't the tag of 0xFF0C, so it is passed over; scriptcatalog
    // matches because case is ignored.
    TF_XML_Result* scripts = tree->AddChild(u"scriptcatalog", {}, root);
    EXPECT_EQ(transfer->LocateFirstItemNode(*tree), scripts);
}

TEST(ObjectTransferServicesTest, AdoptingAClipboardDestroysTheOneBefore) {
    bool firstGone = false, secondGone = false;
    ObjectTransferServicesBase::DestroyClipboard();
    ObjectTransferServicesBase::DestroyClipboard();
    EXPECT_EQ(ObjectTransferServicesBase::GetClipboard(), nullptr);
    auto* first = new MemoryClipboard(&firstGone);
    // Adoption takes over ownership, so there is no delete here. Once the next clipboard is
    // adopted, first points to a destroyed object and must not be used.
    ObjectTransferServicesBase::AdoptClipboard(first);
    EXPECT_EQ(ObjectTransferServicesBase::GetClipboard(), first);
    ObjectTransferServicesBase::AdoptClipboard(new MemoryClipboard(&secondGone));
    EXPECT_TRUE(firstGone);
    EXPECT_FALSE(secondGone);
    // The clipboard holds a pointer to secondGone, a local variable, so it must be destroyed
    // before this test returns.
    ObjectTransferServicesBase::DestroyClipboard();
    EXPECT_TRUE(secondGone);
    EXPECT_EQ(ObjectTransferServicesBase::GetClipboard(), nullptr);
}

TEST(ObjectTransferRelationshipsTest, SortOrdersByName) {
    const struct {
        const char16_t* name;
        uint16_t order;
    } byName[] = {{u"Ascending", 0}, {u"DESCENDING", 1}, {u"custom", 2}, {u"Unknown", 0}, {u"", 0}};
    // Names match in any case. An unknown or empty name gives 0, the same as Ascending, so the
    // order alone doesn't tell whether the name was valid.
    for (const auto& c : byName) EXPECT_EQ(ObjectTransferRelationships::GetSortOrder(c.name), c.order);
    const struct {
        uint16_t order;
        const char16_t* name;
    } byOrder[] = {{0, u"Ascending"}, {1, u"Descending"}, {2, u"Custom"}, {4, u"Custom"}, {3, u"Unknown"}};
    // The two directions aren't exact inverses: order 4 is written as Custom, which reads back as
    // 2, and order 3 is written as Unknown, which reads back as 0.
    for (const auto& c : byOrder) EXPECT_EQ(ObjectTransferRelationships::GetSortOrderValue(c.order), c.name);
}

TEST(DataTransferTest, RecordDataIsMadeForItsCodeOnly) {
    const HBAbstractKey key = HBAbstractKey::FromSerial(130);
    const auto records = DataServicesBase::CREATE(0xFF01, &key);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(records->GetType(), 0xFF01u);
    EXPECT_EQ(records->GetCatalogMemberKey(), key);
    EXPECT_EQ(records->GetXMLParentTag(), u"Data");
    EXPECT_EQ(DataServicesBase::CREATE(0xFF01, nullptr)->GetCatalogMemberKey(), KNull);
    // 0xFF02 and 0xFF05 are valid for the catalog transfer factory and must be refused here.
    for (const uint32_t code : {0u, 0xFF02u, 0xFF05u}) EXPECT_EQ(DataServicesBase::CREATE(code, &key), nullptr);
}

TEST(DataTransferTest, WithoutATaskRecordDataCountsAsAborted) {
    DataTransferRecords records;
    // The reverse of the catalog transfers: a loop that checks these calls stops at once unless
    // SetTask came first.
    EXPECT_TRUE(records.TaskIsAborted());
    EXPECT_FALSE(records.IncrementTaskStep());
    const auto task = std::make_shared<Task>(0, Task::kCancellable, 0, 5);
    records.SetTask(task);
    EXPECT_FALSE(records.TaskIsAborted());
    EXPECT_TRUE(records.IncrementTaskStep());
    EXPECT_EQ(task->GetCurrent(), 1);
}

TEST(DataTransferTest, WritesADynamicTemplateRootAndFindsDataBelowAnyKnownRoot) {
    // The source name ends up in the Source attribute of the root, so it must be set before
    // PrepNewXML.
    DataServicesBase::SetSource(u"Records");
    DataTransferRecords records;
    const auto tree = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* root = records.PrepNewXML(*tree);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Rendered(tree), R"(<TFDynamicTemplate membercount="" version="1" Source="Records"></TFDynamicTemplate>)");
    EXPECT_EQ(records.LocateFirstItemNode(*tree), nullptr);
    TF_XML_Result* data = tree->AddChild(u"Data", {}, root);
    EXPECT_EQ(records.LocateFirstItemNode(*tree), data);
    DataServicesBase::SetSource({});

    const auto saved = MakeRefCounted<TF_XML_Results>();
    // TFSaveAsXML is accepted as a root too, and the data element is matched ignoring case.
    TF_XML_Result* savedData = saved->AddChild(u"data", {}, saved->AddPeer(u"TFSaveAsXML", {}));
    EXPECT_EQ(records.LocateFirstItemNode(*saved), savedData);

    const auto unknown = MakeRefCounted<TF_XML_Results>();
    // The Data element is there, but below a root named Records, which isn't a known one, so it is
    // not found.
    unknown->AddChild(u"Data", {}, unknown->AddPeer(u"Records", {}));
    EXPECT_EQ(records.LocateFirstItemNode(*unknown), nullptr);
}

}  // namespace
}  // namespace Zelto::Test
