// New database files made from template documents.

#include <fstream>
#include <regex>
#include <set>

#include "basekit/io/UniversalPath.h"
#include "basekit/text/DotStringsManager.h"
#include "basekit/thread/Task.h"
#include "basekit/thread/TaskHandler.h"
#include "basekit/thread/Thread.h"
#include "datacore/file/DBSession.h"
#include "datacore/records/sets/DBRecordSet.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/functions/DBFunction.h"
#include "datacore/schema/functions/DBFunctionCatalog.h"
#include "datacore/schema/sources/DBBaseDirectoryCatalog.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "datacore/security/DBAuthFileCatalog.h"
#include "engine/layout/LayoutPart.h"
#include "engine/layout/objects/kinds/GroupLayoutObject.h"
#include "engine/layout/objects/kinds/ShapeLayoutObject.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"
#include "engine/script/menus/TFCustomMenuCatalog.h"
#include "engine/script/menus/TFCustomMenuSet.h"
#include "engine/script/menus/TFCustomMenuSetCatalog.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/template/TemplateFixture.h"
#include "engine/web/css/WCStyleParams.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "support/basekit/FileSizeLimit.h"
#include "support/basekit/Sandbox.h"
#include "support/datacore/RecordBuilder.h"
#include "support/datacore/SchemaBuilder.h"

namespace Zelto::Test {
namespace {

using Component = DynamicTemplateXML_DirectorInterface::Component;
constexpr DynamicTemplateXML_DirectorInterface::DatabaseComponentFlags kSaved =
    Component::kTablesAndFields | Component::kTableOccurrences | Component::kValueLists | Component::kRelationships |
    Component::kRecords;

HBAbstractKey TableNamed(const DBFileUser& file, const unistring& name) {
    DBTableCatalog& tables = file.GetTableCatalog();
    for (const HBAbstractKey& key : tables.GetMemberKeys())
        if (tables.GetMemberName(key) == name) return key;
    return KUnknown;
}

/// A director whose application of a document fails after doing its work, as a full disk would make it.
struct FailingDirector : DynamicTemplateXML_Director {
    Error DeserializeFileFromXML(DBFileUser& file, Document& document, DatabaseComponentFlags mask,
                                 bool localise) override {
        (void)DynamicTemplateXML_Director::DeserializeFileFromXML(file, document, mask, localise);
        return Error::kDiskFull;
    }
};

struct CreationTest : TemplateFixture {
    /// The text without the identities that a new file gives its members: the content of every "UUID" element, the
    /// source UUIDs that members made from a document keep, the header's time and file.
    static std::string WithoutIdentity(const std::string& text) {
        static const std::regex uuid("<UUID[^>]*>[^<]*</UUID>");
        static const std::regex source("<SourceUUID>[^<]*</SourceUUID>");
        static const std::regex stamp(" (timestamp|UUID|File)=\"[^\"]*\"");
        return std::regex_replace(std::regex_replace(std::regex_replace(text, uuid, "<UUID/>"), source, ""), stamp, "");
    }

    CreationTest() {
        const HBAbstractKey table = AddTable(File(), u"Notes");
        const DBFieldSpec text = AddField(File(), table, u"Text");
        const DBFieldSpec count = AddField(File(), table, u"Count", DBDataType::kNumber);
        AddValueList(File(), u"Städte", u"Zürich\rКиев\r東京");
        AddRecord(File(), {{text, "première"}, {count, "1"}});
        AddRecord(File(), {{text, "второй"}, {count, "2"}});
        notesText = text;
    }

    /// The saved document, written into the work folder.
    /// The saved structure, written into the work folder with its records beside it.
    UniversalPath WriteTemplate(const std::string& name = "saved.xml") {
        saved = Render(Save(kSaved & ~Component::kRecords));
        std::ofstream(work / name, std::ios::binary) << saved;
        Document records = MakeRefCounted<TF_XML_Results>();
        EXPECT_FALSE(director.SerializeFileIntoXMLRecords(File(), records, Component::kRecords, false));
        savedRecords = Render(records);
        std::ofstream(work / "record.xml", std::ios::binary) << savedRecords;
        return UniversalPath::FromPosixPath((work / name).string());
    }
    UniversalPath Target(const std::string& name = "made.tfp12") const {
        return UniversalPath::FromPosixPath((work / name).string());
    }
    /// The names in the work folder but the log of the last run, which tells what went wrong.
    std::set<std::string> FilesInWork() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(work.Path()))
            if (entry.path().filename() != "Transfer.log") names.insert(entry.path().filename().string());
        return names;
    }

    TempFolder work;
    std::string saved;
    std::string savedRecords;
    DBFieldSpec notesText;
};

/// Cancels the work in hand once it has gone so many steps; counts them.
struct CancellingHandler : TaskHandler {
    explicit CancellingHandler(int64_t at = 0) : cancelAt(at) {}
    bool Continue(Task& task) override {
        if (++steps == cancelAt) SetCancelled(true);
        return TaskHandler::Continue(task);
    }
    int64_t cancelAt;
    int64_t steps = 0;
};

TEST_F(CreationTest, ACreationShowsHowFarItCameAndOneCancelledAtAnyStepLeavesNothing) {
    const UniversalPath source = WriteTemplate();
    director.SetProcessingMode(13);
    const auto create = [&](const UniversalPath& target, CancellingHandler& handler, DBError& error) {
        const ScopedTaskHandler scope(&handler);
        Task task;
        director.SetTask(&task);
        std::shared_ptr<DBFileUser> made;
        const bool created = director.CreateDatabaseFromDynamicTemplateXML(source, target, Session(), made, error);
        director.SetTask(nullptr);
        if (made) {
            EXPECT_FALSE(Session().CloseFileUser(made));
        }
        // The range is what the run counted of the document; a whole run's steps come to about as many.
        EXPECT_GT(task.GetEnd(), 0);
        if (handler.cancelAt == 0) {
            EXPECT_GE(task.GetCurrent() * 2, task.GetEnd());
        }
        return created;
    };
    CancellingHandler counting;
    DBError error;
    ASSERT_TRUE(create(Target("whole.tfp12"), counting, error)) << error;
    const std::set<std::string> before = FilesInWork();
    for (const int64_t at : {int64_t{1}, counting.steps / 2, counting.steps - 1, counting.steps}) {
        CancellingHandler cancelling(at);
        DBError cancelled;
        EXPECT_FALSE(create(Target(), cancelling, cancelled)) << at;
        EXPECT_EQ(cancelled, Error::kUserCanceled) << at;
        EXPECT_EQ(FilesInWork(), before) << at;
    }
}

TEST_F(CreationTest, AFileMadeFromItsSavedDocumentSavesTheSameDocument) {
    const UniversalPath source = WriteTemplate();
    ASSERT_TRUE(IsWellFormed(saved)) << saved;
    std::shared_ptr<DBFileUser> made;
    DBError error;
    director.SetProcessingMode(13);
    ASSERT_TRUE(director.CreateDatabaseFromDynamicTemplateXML(source, Target(), Session(), made, error)) << error;
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(error);
    EXPECT_FALSE(director.IsSuppressingLocalization());

    Document again = MakeRefCounted<TF_XML_Results>();
    director.SetProcessingMode(12);
    ASSERT_FALSE(director.SerializeFileIntoXML(*made, again, kSaved & ~Component::kRecords, false, false));
    EXPECT_EQ(WithoutMemberIdentity(Render(again)), WithoutMemberIdentity(saved));
    Document records = MakeRefCounted<TF_XML_Results>();
    ASSERT_FALSE(director.SerializeFileIntoXMLRecords(*made, records, Component::kRecords, false));
    EXPECT_EQ(WithoutMemberIdentity(Render(records)), WithoutMemberIdentity(savedRecords));
    EXPECT_EQ(GetColumn(*made, DBFieldSpec(TableNamed(*made, u"Notes"), notesText.GetFieldKey())),
              (Texts{"première", "второй"}));
}

TEST_F(CreationTest, AFileOfEveryKindOfMemberMadeFromItsDocumentSavesTheSameDocument) {
    AddAccount(File(), u"clerk", AddPrivilegeSet(File(), u"Clerks"));
    DBFunction function(File().GetFunctionCatalog());
    Must(function.Create());
    (void)function.Set(u"Twice", u"n", Text(u"n * 2"));
    Must(function.Commit());
    uint32_t directory = 0;
    Must(File().GetBaseDirectoryCatalog().CreateNewEntry(u"images/", true, directory));
    DBFileReference reference(File().GetFileRefCatalog());
    Must(reference.Create());
    Must(reference.SetName(u"Orders"));
    Must(reference.SetUniversalPathListFromString(u"file:Orders"));
    Must(reference.Commit());
    // A file's first menu set stands for the standard menus. Custom menus are left out: in a session without the
    // standard menus, the document's first menus would be taken for them.
    TFCustomMenuSet standard(File().GetMenuSetCatalog());
    Must(standard.Create(KStandardMenuSet));
    Must(standard.Commit());
    TFCustomMenuSet set(File().GetMenuSetCatalog());
    Must(set.Create());
    Must(set.SetName(u"Clerk menus"));
    Must(set.Commit());

    director.SetXMLVersion(kCurrentXMLVersion);
    saved = Render(Save(Component::kAll));
    ASSERT_TRUE(IsWellFormed(saved)) << saved;
    std::ofstream(work / "whole.xml", std::ios::binary) << saved;
    Document records = MakeRefCounted<TF_XML_Results>();
    ASSERT_FALSE(director.SerializeFileIntoXMLRecords(File(), records, Component::kRecords, false));
    const std::string recordsText = Render(records);
    std::ofstream(work / "record.xml", std::ios::binary) << recordsText;

    // The reading of the records counts the bytes of their document.
    struct BytesRead : TaskHandler {
        bool Continue(Task& task) override {
            if (task.GetEnd() == end) seen.push_back(task.GetCurrent());
            return TaskHandler::Continue(task);
        }
        int64_t end = 0;
        std::vector<int64_t> seen;
    } bytesRead;
    bytesRead.end = static_cast<int64_t>(recordsText.size());
    std::shared_ptr<DBFileUser> made;
    DBError error;
    director.SetProcessingMode(13);
    {
        const ScopedTaskHandler scope(&bytesRead);
        Task task;
        director.SetTask(&task);
        ASSERT_TRUE(director.CreateDatabaseFromDynamicTemplateXML(
            UniversalPath::FromPosixPath((work / "whole.xml").string()), Target(), Session(), made, error))
            << error;
        director.SetTask(nullptr);
    }
    EXPECT_TRUE(std::ranges::is_sorted(bytesRead.seen));
    ASSERT_FALSE(bytesRead.seen.empty());
    EXPECT_EQ(bytesRead.seen.back(), bytesRead.end);
    const std::string again = SaveOf(*made, Component::kAll);
    EXPECT_EQ(WithoutMemberIdentity(again), WithoutMemberIdentity(saved));
    EXPECT_EQ(GetColumn(*made, DBFieldSpec(TableNamed(*made, u"Notes"), notesText.GetFieldKey())),
              (Texts{"première", "второй"}));
}

TEST_F(CreationTest, AFileMadeFromItsDocumentStylesEveryObjectAsTheOriginal) {
    using namespace TFStyle;
    LayoutBuilder board(File(), u"Board", customers.occurrence);
    auto& field = board.AddField(customers.name);
    field.SetObjectName(u"field");
    board.AddText(u"Dear <<Name>>").SetObjectName(u"text");
    board.Add<ShapeLayoutObject>({30, 30}, nullptr, LayoutObjectType::kRoundedRect).SetObjectName(u"shape");
    auto& group = board.Add<GroupLayoutObject>({200, 60});
    group.SetObjectName(u"group");
    board.AddText(u"Grouped", &group).SetObjectName(u"in group");
    board.AddButton(u"Greet", script).SetObjectName(u"button");
    board.Add<TabLayoutObject>({300, 120}).SetObjectName(u"tabs");
    board.AddPortal(invoices.occurrence, {invoices.item}).SetObjectName(u"portal");
    // Each object a fill of its own, so that a style that lands on another object shows.
    int shade = 0;
    for (LayoutObject* object : board->GetObjectStore().GetRoot().GetPreorderList()) {
        shade += 12;
        object->GetStyle().SetValue(kSelf, kNormal, kBackgroundColor,
                                    Color(shade / 255.0f, 128 / 255.0f, (255 - shade) / 255.0f, 1));
    }
    field.GetStyle().SetValue(kSelf, kNormal, kBorderTopColor, Color(0, 0, 1, 1));
    unistring accent;
    Must(board->CreateNewStyle(u"Accent", field.GetStyle(), accent));
    field.GetStyle().SetCustomStyleName(accent);
    board.AddPart(PartType::kHeader).GetStyle().SetValue(kSelf, kNormal, kBackgroundColor, Color(0, 0.25f, 0.5f, 1));
    const HBAbstractKey key = board.Commit();

    director.SetXMLVersion(kCurrentXMLVersion);
    std::ofstream(work / "board.xml", std::ios::binary) << Render(Save(Component::kAllButRecordsAndSecurity));
    std::shared_ptr<DBFileUser> made;
    DBError error;
    director.SetProcessingMode(13);
    ASSERT_TRUE(director.CreateDatabaseFromDynamicTemplateXML(
        UniversalPath::FromPosixPath((work / "board.xml").string()), Target(), Session(), made, error))
        << error;

    const auto styles = [](const TFLayout& layout, const DBFileUser& file) {
        std::vector<std::string> css;
        for (const LayoutObject* object : layout.GetObjectStore().GetRoot().GetPreorderList()) {
            WCStyleParams params;
            params.perObject = true;
            const ObjectTypePath path{ObjectStyle::GetObjectType(*object).GetId()};
            static const std::regex objectKey("(tf_object_|v-tabsheet-tabitemcell-)[0-9]+");
            css.push_back(object->GetObjectName().ToUTF8() + ": " +
                          object->GetStyle().GetMergedStyle(true).SerializeToCSS(&file) + " | " +
                          std::regex_replace(object->GetStyle().SerializeToXWPCSS(file, params, &path, object),
                                             objectKey, "$1#"));
        }
        for (int16_t index = 0; index < layout.GetPartList().GetCount(); ++index)
            css.push_back(layout.GetPartList()[index].GetStyle().GetMergedStyle(true).SerializeToCSS(&file));
        return css;
    };
    const std::vector<std::string> original = styles(TFLayout(Layouts(), key), File());
    ASSERT_GT(original.size(), 10u);
    EXPECT_NE(original.front().find("border-top-color"), std::string::npos) << original.front();
    EXPECT_EQ(styles(TFLayout(static_cast<TFFileUser&>(*made).GetLayoutCatalog(), key), *made), original);
}

TEST_F(CreationTest, NamesComeFromTheLanguageFileBesideTheTemplate) {
    // A localised template names its members by ids, whose texts the strings file beside it holds.
    Document document = MakeRefCounted<TF_XML_Results>();
    director.SetProcessingMode(4);
    ASSERT_FALSE(director.SerializeFileIntoXML(File(), document, kSaved & ~Component::kRecords, true, false));
    const std::string localised = Render(document);
    std::ofstream(work / "template.xml", std::ios::binary) << localised;
    const std::shared_ptr<DotStringsManager> strings = director.GetDotStringsManager();
    ASSERT_NE(strings, nullptr);
    const unistring tableId = strings->GetMapKey(u"Notes");
    ASSERT_FALSE(tableId.empty());
    ASSERT_NE(localised.find(tableId.ToUTF8()), std::string::npos);

    // The translator's edit is what the new file is named by.
    DotStringsManager translated = *strings;
    for (const unistring& id : strings->GetMapKeys(u"Notes")) translated.UpdateMapValue(id, u"Notizen");
    translated.SetFilePath(UniversalPath::FromPosixPath((work / "en.xml").string()));
    ASSERT_FALSE(translated.WriteFile(DotStringsManager::FileForm::kXML));

    DynamicTemplateXML_Director creator;
    creator.SetXMLSupport(&xml);
    creator.SetProcessingMode(4);
    std::shared_ptr<DBFileUser> made;
    DBError error;
    ASSERT_TRUE(creator.CreateDatabaseFromDynamicTemplateXML(
        UniversalPath::FromPosixPath((work / "template.xml").string()), Target(), Session(), made, error))
        << error;
    EXPECT_NE(TableNamed(*made, u"Notizen"), KUnknown);
    EXPECT_EQ(TableNamed(*made, u"Notes"), KUnknown);
    ASSERT_NE(creator.GetDotStringsManager(), nullptr);
    EXPECT_EQ(creator.GetDotStringsManager()->GetMapValue(tableId), u"Notizen");
}

TEST_F(CreationTest, TheDocumentsOfASplitSaveTogetherMakeTheSameFile) {
    const std::string whole = Render(Save(kSaved & ~Component::kRecords));
    // One document per catalog, as a split save writes them.
    std::vector<UniversalPath> parts;
    for (const char16_t* catalog : {u"BaseTableCatalog", u"TableOccurrenceCatalog", u"ValueListCatalog",
                                    u"FieldCatalog", u"RelationshipCatalog"}) {
        director.SetProcessingMode(12);
        director.SetSkipMetadata(true);
        director.SetTargetCatalogList({catalog});
        UniversalPath path = Target("split_" + unistring(catalog).ToUTF8() + ".xml");
        ASSERT_FALSE(director.CreateTemplateFile(&File(), path, false, false, true));
        std::ifstream in(path.GetPosixPath(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        EXPECT_TRUE(IsWellFormed(text)) << text;
        parts.push_back(path);
    }
    director.SetTargetCatalogList({Director::kSupportedCatalogs.begin(), Director::kSupportedCatalogs.end()});
    director.SetSkipMetadata(false);

    // The first document makes the file; the others are applied to it in the order they were written.
    director.SetProcessingMode(13);
    std::shared_ptr<DBFileUser> made;
    DBError error;
    ASSERT_TRUE(director.CreateDatabaseFromDynamicTemplateXML(parts[0], Target(), Session(), made, error)) << error;
    for (size_t index = 1; index < parts.size(); ++index) {
        Document document;
        ASSERT_TRUE(director.GetXMLFromFile(parts[index], document, &xml));
        director.SetProcessingMode(13);
        ASSERT_FALSE(director.DeserializeFileFromXML(*made, document, kSaved & ~Component::kRecords, false));
    }
    Document again = MakeRefCounted<TF_XML_Results>();
    director.SetProcessingMode(12);
    ASSERT_FALSE(director.SerializeFileIntoXML(*made, again, kSaved & ~Component::kRecords, false, false));
    EXPECT_EQ(WithoutMemberIdentity(Render(again)), WithoutMemberIdentity(whole));
}

/// Reaches the step that empties the file-access catalog of a new file.
struct AccessDirector : DynamicTemplateXML_Director {
    using DynamicTemplateXML_Director::DeleteFileAccessEntries;
};

TEST_F(CreationTest, TheFileAccessEntriesOfAFileAreDeletedForGood) {
    ASSERT_FALSE(File().GetAuthFileCatalog().Authorize(destination.File()));
    ASSERT_EQ(File().GetAuthFileCatalog().GetMemberCount(false), 1u);
    AccessDirector access;
    ASSERT_FALSE(access.DeleteFileAccessEntries(File()));
    EXPECT_FALSE(File().GetAuthFileCatalog().IsOpen()) << "committed, so that others may change it";
    EXPECT_EQ(Reopen().GetAuthFileCatalog().GetMemberCount(false), 0u);
    EXPECT_FALSE(access.DeleteFileAccessEntries(File())) << "an empty catalog is no error";
    // The other file keeps the entry by which it reaches the first.
    EXPECT_EQ(destination.Reopen().GetAuthFileCatalog().GetMemberCount(false), 1u);
}

TEST_F(CreationTest, AFailedCreationLeavesNothingAndOverwritesNothing) {
    const UniversalPath source = WriteTemplate();
    const std::set<std::string> before = FilesInWork();
    FailingDirector failing;
    failing.SetXMLSupport(&xml);
    failing.SetProcessingMode(13);
    std::shared_ptr<DBFileUser> made;
    DBError error;
    EXPECT_FALSE(failing.CreateDatabaseFromDynamicTemplateXML(source, Target(), Session(), made, error));
    EXPECT_EQ(error, Error::kDiskFull);
    EXPECT_EQ(made, nullptr);
    EXPECT_FALSE(Target().Exists());
    EXPECT_EQ(FilesInWork(), before);
    // The localisation that a saved document turns off comes back after a failure too.
    EXPECT_FALSE(failing.IsSuppressingLocalization());

    // A disk that fills at any point of the creation: what fails leaves nothing at the target.
    int failures = 0;
    for (uint64_t room = 0; room <= (uint64_t{256} << 10); room += uint64_t{16} << 10) {
        bool created;
        {
            const FileSizeLimit full(room);
            created = director.CreateDatabaseFromDynamicTemplateXML(source, Target(), Session(), made, error);
        }
        if (created) {
            made.reset();
            std::filesystem::remove(work / "made.tfp12");
            continue;
        }
        ++failures;
        EXPECT_TRUE(error) << room;
        EXPECT_EQ(made, nullptr) << room;
        EXPECT_EQ(FilesInWork(), before) << room;
    }
    EXPECT_GT(failures, 0);

    // An existing file at the target is neither overwritten nor removed.
    std::ofstream(work / "taken.tfp12") << "mine";
    EXPECT_FALSE(director.CreateDatabaseFromDynamicTemplateXML(source, Target("taken.tfp12"), Session(), made, error));
    EXPECT_EQ(error, Error::kFileExists);
    std::ifstream kept(work / "taken.tfp12");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "mine");

    // A template that does not read makes no file.
    std::ofstream(work / "broken.xml") << saved.substr(0, saved.size() / 2);
    EXPECT_FALSE(director.CreateDatabaseFromDynamicTemplateXML(
        UniversalPath::FromPosixPath((work / "broken.xml").string()), Target(), Session(), made, error));
    EXPECT_FALSE(Target().Exists());
}

TEST_F(CreationTest, RecordsAreReadRowByRowAndADamagedDocumentLeavesNoHalfFilledFile) {
    // More rows than are stored together, in two "Records" elements; one of them breaks a rule of the file that reads
    // them.
    for (int row = 0; row < 1200; ++row)
        AddRecord(File(), {{notesText, row == 700 ? "" : "row " + std::to_string(row)}});
    const UniversalPath source = WriteTemplate();
    std::string twice = savedRecords;
    const size_t from = twice.find("<Records>");
    const size_t to = twice.find("</Records>") + std::string("</Records>").size();
    ASSERT_NE(from, std::string::npos) << twice;
    twice.insert(to, twice.substr(from, to - from));
    std::ofstream(work / "record.xml", std::ios::binary | std::ios::trunc) << twice;

    std::shared_ptr<DBFileUser> made;
    DBError error;
    director.SetProcessingMode(13);
    ASSERT_TRUE(director.CreateDatabaseFromDynamicTemplateXML(source, Target(), Session(), made, error)) << error;
    const HBAbstractKey notes = TableNamed(*made, u"Notes");
    // Both elements are read whole.
    EXPECT_EQ(DBRecordSet::Create(*made, notes)->GetRowCount(), 2 * 1202);
    ASSERT_FALSE(Session().CloseFileUser(made));
    std::filesystem::remove(work / "made.tfp12");

    // A record that the rule refuses would be lost: the creation fails, naming it, and leaves nothing at the target.
    DBField field(File(), notesText);
    ASSERT_FALSE(field.Open());
    field.SetValidationOptions(DBField::kNotEmpty | DBField::kValidateAlways | DBField::kNoOverride);
    ASSERT_FALSE(field.Commit());
    std::ofstream(work / "saved.xml", std::ios::binary | std::ios::trunc)
        << Render(Save(kSaved & ~Component::kRecords));
    made.reset();
    EXPECT_FALSE(director.CreateDatabaseFromDynamicTemplateXML(source, Target(), Session(), made, error));
    EXPECT_EQ(error, Error::kValueRequired);
    const ExtendedError* detail = Error(error).GetExtendedError();
    ASSERT_NE(detail, nullptr);
    EXPECT_NE(detail->GetText().find(u"\"Notes\", row 703: the field \"Text\""), unistring::npos) << detail->GetText();
    EXPECT_EQ(made, nullptr);
    EXPECT_FALSE(Target().Exists());
    ASSERT_FALSE(field.Open());
    field.SetValidationOptions(0);
    ASSERT_FALSE(field.Commit());
    std::ofstream(work / "saved.xml", std::ios::binary | std::ios::trunc)
        << Render(Save(kSaved & ~Component::kRecords));

    // Broken off near its end, after rows were stored: the creation fails and leaves nothing at the target.
    std::ofstream(work / "record.xml", std::ios::binary | std::ios::trunc) << twice.substr(0, twice.size() - 40);
    made.reset();
    EXPECT_FALSE(director.CreateDatabaseFromDynamicTemplateXML(source, Target(), Session(), made, error));
    EXPECT_EQ(error, Error::kXMLParseFailed);
    EXPECT_EQ(made, nullptr);
    EXPECT_FALSE(Target().Exists());

    // Unreadable from its start: the file is made without records, as before, unless the records must come in.
    std::ofstream(work / "record.xml", std::ios::binary | std::ios::trunc) << "<not";
    director.SetRecordsMustRead(true);
    EXPECT_FALSE(director.CreateDatabaseFromDynamicTemplateXML(source, Target(), Session(), made, error));
    EXPECT_EQ(error, Error::kXMLParseFailed);
    EXPECT_FALSE(Target().Exists());
    director.SetRecordsMustRead(false);
    ASSERT_TRUE(director.CreateDatabaseFromDynamicTemplateXML(source, Target(), Session(), made, error)) << error;
    EXPECT_EQ(DBRecordSet::Create(*made, TableNamed(*made, u"Notes"))->GetRowCount(), 0);
    ASSERT_FALSE(Session().CloseFileUser(made));
}

TEST_F(CreationTest, ACellOfARepetitionThatItsFieldLacksFailsTheCreationWhetherOrNotRecordsMustRead) {
    const UniversalPath source = WriteTemplate();
    const size_t at = savedRecords.find(" repetition=\"1\"", savedRecords.find("<Row id=\"2\""));
    ASSERT_NE(at, std::string::npos) << savedRecords;
    std::string refused = savedRecords;
    refused.replace(at, std::string(" repetition=\"1\"").size(), " repetition=\"3\"");
    std::ofstream(work / "record.xml", std::ios::binary | std::ios::trunc) << refused;
    director.SetProcessingMode(13);
    std::shared_ptr<DBFileUser> made;
    DBError error;
    EXPECT_FALSE(director.CreateDatabaseFromDynamicTemplateXML(source, Target(), Session(), made, error));
    EXPECT_EQ(error, Error::kRepetitionInvalid);
    const ExtendedError* detail = Error(error).GetExtendedError();
    ASSERT_NE(detail, nullptr);
    EXPECT_NE(detail->GetText().find(u"row 2"), unistring::npos) << detail->GetText();
    EXPECT_NE(detail->GetText().find(u"\"Notes\""), unistring::npos) << detail->GetText();
    EXPECT_EQ(director.GetFailedRecordsPath().GetName(), u"record.xml");
    EXPECT_EQ(made, nullptr);
    EXPECT_FALSE(Target().Exists());

    std::ofstream(work / "record.xml", std::ios::binary | std::ios::trunc) << savedRecords;
    ASSERT_TRUE(director.CreateDatabaseFromDynamicTemplateXML(source, Target(), Session(), made, error)) << error;
    EXPECT_TRUE(director.GetFailedRecordsPath().IsEmpty());
    EXPECT_EQ(DBRecordSet::Create(*made, TableNamed(*made, u"Notes"))->GetRowCount(), 2);
    ASSERT_FALSE(Session().CloseFileUser(made));
}

TEST_F(CreationTest, FromTextAFileIsMadeOnlyWhenTheTemplateApplies) {
    // A template of the kind that text creations read.
    saved = Render(Save(kSaved & ~Component::kRecords, 4));
    std::shared_ptr<DBFileUser> made;
    DBError error;
    EXPECT_TRUE(director.CreateDatabaseFromDynamicTemplateXMLString(unistring::FromUTF8(saved), Target(), Session(),
                                                                    made, error, {}, false));
    ASSERT_NE(made, nullptr);

    std::shared_ptr<DBFileUser> none;
    EXPECT_FALSE(director.CreateDatabaseFromDynamicTemplateXMLString(u"<TFSaveAsXML", Target("other.tfp12"), Session(),
                                                                     none, error, {}, false));
    EXPECT_EQ(none, nullptr);
    EXPECT_FALSE(Target("other.tfp12").Exists());
}

TEST_F(CreationTest, FromTextTheRecordsOfATemplateArriveWhateverModeTheDirectorWasLeftIn) {
    saved = Render(Save(kSaved & ~Component::kRecords, 4));
    Document records = MakeRefCounted<TF_XML_Results>();
    ASSERT_FALSE(director.SerializeFileIntoXMLRecords(File(), records, Component::kRecords, false));
    // An earlier save as XML left the director in its own mode.
    director.SetProcessingMode(12);
    std::shared_ptr<DBFileUser> made;
    DBError error;
    ASSERT_TRUE(director.CreateDatabaseFromDynamicTemplateXMLString(
        unistring::FromUTF8(saved), Target(), Session(), made, error, unistring::FromUTF8(Render(records)), false));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(GetColumn(*made, DBFieldSpec(TableNamed(*made, u"Notes"), notesText.GetFieldKey())),
              (Texts{"première", "второй"}));
}

}  // namespace
}  // namespace Zelto::Test

namespace Zelto::Test {
namespace {

struct TemplateFileTest : CreationTest {
    TemplateFileTest() {
        director.SetProcessingMode(12);
        director.SetSkipMetadata(true);
        director.SetTargetCatalogList({u"ValueListCatalog"});
    }
    std::string Read(const UniversalPath& path) const {
        std::ifstream in(path.GetPosixPath(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(TemplateFileTest, WritesTheDocumentUnderAnXMLNameThatIsFree) {
    UniversalPath path = Target("Saved.XML");
    ASSERT_FALSE(director.CreateTemplateFile(&File(), path, true, false, true));
    EXPECT_EQ(path.GetName(), u"Saved.xml");
    const std::string text = Read(path);
    EXPECT_TRUE(IsWellFormed(text)) << text;
    EXPECT_NE(text.find("<TFSaveAsXML"), std::string::npos);
    EXPECT_NE(text.find("Städte"), std::string::npos);

    UniversalPath second = Target("Saved.xml");
    ASSERT_FALSE(director.CreateTemplateFile(&File(), second, true, false, true));
    EXPECT_EQ(second.GetName(), u"Saved 2.xml");
    UniversalPath third = Target("Saved.xml");
    ASSERT_FALSE(director.CreateTemplateFile(&File(), third, true, false, true));
    EXPECT_EQ(third.GetName(), u"Saved 3.xml");

    UniversalPath none = Target("none.xml");
    EXPECT_EQ(director.CreateTemplateFile(nullptr, none, false, false, true), Error::kCommandInvalid);
    EXPECT_FALSE(none.Exists());
}

TEST_F(TemplateFileTest, ATemplateWhoseRecordsCannotBeWrittenBesideItFails) {
    director.SetProcessingMode(ObjectTransferProcessingMode::kDynamicTemplate);
    UniversalPath path = Target("Template.xml");
    UniversalPath records = path;
    records.SetName(ObjectTransferUtility::DetermineRecordsXMLFilename(File(), UniversalPath(), true));
    ASSERT_FALSE(director.CreateTemplateFile(&File(), path, false, false, true));
    EXPECT_NE(Read(records).find("première"), std::string::npos);

    // A folder where the records go cannot be written over.
    std::filesystem::remove(records.GetPosixPath());
    std::filesystem::create_directory(records.GetPosixPath());
    EXPECT_TRUE(director.CreateTemplateFile(&File(), path, false, false, true));
}

}  // namespace
}  // namespace Zelto::Test

namespace Zelto::Test {
namespace {

using DefinitionFilesTest = TemplateFileTest;

TEST_F(DefinitionFilesTest, WriteTheFieldsOfATableAndNeverLoseAnExistingFile) {
    // Neither writer gives up a file that is there without overwrite, whatever its name.
    std::ofstream(work / "fields.xml") << "mine";
    UniversalPath fields = Target("fields.xml");
    const HBAbstractKey notes = TableNamed(File(), u"Notes");
    EXPECT_EQ(director.CreateFieldDefsFile(&File(), &File().GetFieldCatalog(notes), fields, false), Error::kFileExists);
    EXPECT_EQ(Read(fields), "mine");
    // Without a "TFDefaultFields" table the old file stays, also with overwrite.
    EXPECT_EQ(director.CreateDefaultFieldsFile(&File(), fields, true), Error::kTableMissing);
    EXPECT_EQ(Read(fields), "mine");

    ASSERT_FALSE(director.CreateFieldDefsFile(&File(), &File().GetFieldCatalog(notes), fields, true));
    const std::string text = Read(fields);
    EXPECT_TRUE(IsWellFormed(text)) << text;
    EXPECT_NE(text.find("<TFDefaultFields"), std::string::npos) << text;
    EXPECT_NE(text.find("<ObjectList membercount=\"2\">"), std::string::npos) << text;
    EXPECT_LT(text.find("name=\"Text\""), text.find("name=\"Count\"")) << text;
    EXPECT_EQ(director.GetProcessingMode(), 3u);

    const HBAbstractKey defaults = AddTable(File(), u"TFDefaultFields");
    AddField(File(), defaults, u"Created", DBDataType::kTimeStamp);
    UniversalPath unnamed = Target("defaults/x");
    unnamed.SetName({});
    std::filesystem::create_directories(work / "defaults");
    ASSERT_FALSE(director.CreateDefaultFieldsFile(&File(), unnamed, false));
    EXPECT_EQ(unnamed.GetName(), u"TFDefaultFields.xml");
    EXPECT_NE(Read(unnamed).find("name=\"Created\""), std::string::npos);

    UniversalPath functions = Target("functions.xml");
    ASSERT_FALSE(director.CreateFunctionsDefsFile(&File(), &File().GetFunctionCatalog(), functions, false));
    EXPECT_NE(Read(functions).find("<ObjectList membercount=\"0\">"), std::string::npos) << Read(functions);
}

}  // namespace
}  // namespace Zelto::Test
