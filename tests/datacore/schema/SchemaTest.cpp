/*
 * Exercises the schema of a file: tables, their occurrences, fields, relationships, formulas, sort
 * orders and preferences. Objects are created or opened, changed and committed, either straight
 * through the file's catalogs or through a DBSchema, which stages the changes until its own commit
 * writes them. Many tests reopen the database or use a second session, to see what is stored and
 * not what is in memory. The others cover cancelled commits, table plans, paths through the graph,
 * and recovery.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "basekit/text/Text.h"
#include "basekit/thread/TaskHandler.h"
#include "basekit/thread/Thread.h"
#include "datacore/catalog/DBHeldCommits.h"
#include "datacore/catalog/DBSchema.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/library/DBLibrary.h"
#include "datacore/records/table/DBTableProxy.h"
#include "datacore/records/table/TablePlan.h"
#include "datacore/records/table/TableView.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DocumentPrefs.h"
#include "datacore/security/DBUserAccount.h"
#include "datacore/security/DBUserAccountCatalog.h"
#include "datacore/store/StoppableCommits.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/datacore/TempDatabase.h"

namespace Zelto {
namespace {

using namespace Zelto::Test;
using testing::ElementsAre;
using Selector = DBField::CalculationSelector;
using Side = DBRelation::Side;

// Returns the text of a formula. The table in whose context it is evaluated goes to context if the
// caller passes one, and is dropped otherwise.
unistring FormulaOf(const DBField& field, Selector selector, HBAbstractKey* context = nullptr) {
    Text text;
    HBAbstractKey table;
    field.GetCalculationText(selector, context ? *context : table, text);
    return text.view();
}

TEST(SchemaTest, ANewFileHasOneTableThatCanBeReplaced) {
    TempDatabase db;
    // The tests below rely on these keys: the first table of a new file has 129, and its
    // occurrence has a different key, 1065089.
    EXPECT_THAT(db->GetTableCatalog().GetMemberKeys(), ElementsAre(HBAbstractKey(129)));
    DBTableAlias occurrence = db->GetTableAliasCatalog().GetFirstTableAlias(HBAbstractKey(129));
    EXPECT_EQ(occurrence.GetKey().GetSerialKeyValue(), 1065089u);
    EXPECT_EQ(occurrence.GetName(), db->GetDisplayName());
    EXPECT_EQ(db->GetPreferences().flags, 0x403u);

    DBSchema schema(db.File());
    // The occurrence goes first and the table after it, both staged in the same schema, before the
    // key is used again.
    Must(DBTableAlias(schema.GetTableAliasCatalog(), kFirstOccurrence).Delete());
    DBTable table(schema.GetTableCatalog(), kFirstTable);
    Must(table.Delete());
    // A table cannot take the key of an occurrence. The failed call leaves the object usable for
    // the next one.
    EXPECT_EQ(table.Create(kFirstOccurrence), Error::kUnknown);
    Must(table.Create(kFirstTable));
    Must(table.SetName(u"Again"));
    // The field is made in the catalog of a table that is not committed yet. The commits run from
    // the inside out: the field, the table, then the schema, which writes them.
    DBField field(table.GetFieldCatalog());
    Must(field.Create());
    Must(field.SetName(u"Kept"));
    Must(field.Commit());
    Must(table.Commit());
    Must(schema.Commit());
    // The spec gives the key of the table itself and not that of an occurrence.
    EXPECT_EQ(DBFieldSpec(kFirstTable, field.GetKey()).GetName(db.File()), u"Again::Kept");
}

TEST(SchemaTest, FieldsReadBackEqual) {
    // Several values would be damaged by a field that is too narrow: 70000 needs more than 16
    // bits, 300 more than 8, the increment is negative, and the options use the highest bit.
    const DBFieldDefinition definition{.fieldType = DBField::FieldType::kNormal,
                                       .dataType = DBDataType::kNumber,
                                       .entryVariable = DBField::EntryVariable::kModificationName,
                                       .indexChoice = DBField::IndexChoice::kAll,
                                       .options = 0xC0000702,
                                       .validation = 0x9558,
                                       .serialIncrement = -5,
                                       .maxDataLength = 70000,
                                       .repetitions = 300,
                                       .indexLanguage = LocaleType::kSwedish};
    TempDatabase db;
    const HBAbstractKey other = AddOccurrence(db.File(), u"Other", kFirstTable);
    const DBFieldSpec price = AddField(db.File(), kFirstOccurrence, u"Price", DBDataType::kNumber);
    const DBField::SummaryDef summary{
        DBField::SummaryDef::Operation::kAverage, 0x13, {KUnknown, price.GetFieldKey()}, price};
    const DBField::LookupDef lookup{DBField::LookupDef::NoMatch::kNextHigher, true, price.WithRepetition(2), other};
    // The field is created as text, but the definition set inside makes it a number, and that is
    // what must be read back.
    const DBFieldSpec spec = AddField(db.File(), kFirstOccurrence, u"All", DBDataType::kText, [&](DBField& field) {
        field.SetFieldDefinition(definition);
        field.SetSummaryDef(summary);
        field.SetLookupDef(lookup);
        field.SetYomiganaInput(DBField::YomiganaInput::kHiragana, price.GetFieldKey());
        field.SetValidValueListKey(HBAbstractKey(7));
        field.SetValidRangeValues(u"1", u"9");
        field.SetBaseDirectory(0);
        field.SetHasDisplayNames(true);
        // No context is given here. It is read back below as the first occurrence.
        Must(field.SetCalculation(Selector::kAutoEnter, KUnknown, Text(u"Price * 2")));
        Must(field.SetCalculation(Selector::kValidation, other, Text(u"Price > 0")));
        Must(field.SetCalculation(Selector::kDisplayName, other,
                                  Text(uR"("{\"common\":\"Sum\",\"sort\":\"By sum\"}")")));
        // A formula that is refused must leave the earlier one in place: "Price > 0" is still
        // there after reopening.
        EXPECT_EQ(field.SetCalculation(Selector::kValidation, other, Text(u"Nothing > 0")), Error::kFieldMissing);
    });

    const DBField field(db.Reopen(), spec);
    EXPECT_EQ(field.GetFieldDefinition(), definition);
    EXPECT_EQ(field.GetSummaryDef(), summary);
    EXPECT_EQ(field.GetLookupDef(), lookup);
    EXPECT_EQ(field.GetYomiganaInput()->field, price.GetFieldKey());
    EXPECT_EQ(field.GetValidValueListKey(), HBAbstractKey(7));
    EXPECT_EQ(field.GetMemberText(KMaxValue), u"9");
    EXPECT_EQ(field.GetBaseDirectory(), 0u);
    HBAbstractKey context;
    // The formula was set as kAutoEnter and is read through kFormula.
    EXPECT_EQ(FormulaOf(field, Selector::kFormula, &context), u"Price * 2");
    EXPECT_EQ(context, kFirstOccurrence);
    EXPECT_EQ(FormulaOf(field, Selector::kValidation, &context), u"Price > 0");
    EXPECT_EQ(context, other);
    // The formula yields a JSON object with a name for each purpose. Sorting has its own, while
    // exporting has none and falls back to "common".
    EXPECT_EQ(field.GetDisplayName(DBFieldSpec::DisplayPurpose::kSort, nullptr), u"By sum");
    EXPECT_EQ(field.GetDisplayName(DBFieldSpec::DisplayPurpose::kExport, nullptr), u"Sum");

    const DBField plain(db.File(), price);
    EXPECT_FALSE(plain.GetLookupDef());
    EXPECT_EQ(plain.GetDisplayName(DBFieldSpec::DisplayPurpose::kExport, nullptr), u"Price");
    // A field that does not exist can still be asked for its properties and answers with defaults,
    // here no data type and one repetition.
    const DBField missing(db.File(), HBAbstractKey(999), HBAbstractKey(1));
    EXPECT_EQ(missing.GetDataType(), DBDataType::kNone);
    EXPECT_EQ(missing.GetMaxRepetitions(), 1);
}

TEST(SchemaTest, TablesOccurrencesRelationshipsAndPreferencesReadBackEqual) {
    TempDatabase db;
    const HBAbstractKey lines = AddTable(db.File(), u"Lines");
    const DBFieldSpec id = AddField(db.File(), kFirstOccurrence, u"Order ID");
    const DBFieldSpec parent = AddField(db.File(), lines, u"Parent");
    // The second entry has no field, so that its language and its place in the list have to
    // survive by themselves.
    DBSortSpec sort{DBSortSpec::Entry(parent, DBSortSpec::Entry::SortOrder::kDescending), DBSortSpec::Entry()};
    sort[1].language = LocaleType::kGreek;
    sort.SetBlanksLast(true);
    const HBAbstractKey key = Relate(db.File(), id, parent, DBJoinPred::Type::kLess, [&](DBRelation& relation) {
        relation.SetOption(DBRelation::kDeleteRight);
        relation.SetSortSpec(Side::kRight, sort);
        relation.SetSortRelated(Side::kRight, true);
        // The refused call must not leave half a change behind: the left table is still the first
        // occurrence when the relationship is read back.
        EXPECT_EQ(relation.SetTables(lines, KUnknown), Error::kTableMissing);
    });
    const DBTableAlias::ViewAttributes view{{1, 2, 30, 40.5}, -7, DBTableAlias::ViewState::kCollapsed, 0x11223344};
    DocumentPrefs prefs;
    {
        DBTable table(db.File(), kFirstTable);
        Must(table.Open());
        // With an ODBC identity the table counts as external, and its existing field is reported
        // as a shadow field below.
        Must(table.SetTableIdentity(ODBCTableIdentity(HBAbstractKey(3), u"c", u"s", u"t")));
        Must(table.Commit());
        DBTableAlias occurrence(db.File(), lines);
        Must(occurrence.Open());
        Must(occurrence.SetViewAttributes(view));
        DBTableAlias::InstalledAddonEntry addon;
        for (const char16_t* instance : {u"a", u"b", u"c"}) {
            addon.instanceId = instance;
            Must(occurrence.StoreAddonEntry(addon));
        }
        addon.name = u"Calendar";
        // The entry still carries the instance "c" from the last turn of the loop. Passing its key
        // replaces that entry and does not add a fourth.
        Must(occurrence.StoreAddonEntry(addon, occurrence.KeyForAddonEntry(u"c")));
        // Of a, b and c, two are left, and the renamed c comes second in the list.
        Must(occurrence.DeleteAddonEntry(occurrence.KeyForAddonEntry(u"a")));
        Must(occurrence.Commit());
        db->GetPreferences().windowCloseScript = HBAbstractKey(5);
        db->GetPreferences().windowTransactionFieldName = u"Log";
        // Changes to the preferences take effect in memory at once, but reach the file only with
        // SavePreferences. The copy is kept for comparison after reopening.
        prefs = db->GetPreferences();
        Must(db->SavePreferences());
    }

    DBFileUser& file = db.Reopen();
    const DBRelation relation(file, key);
    EXPECT_EQ(relation.GetLeftTable(), kFirstOccurrence);
    EXPECT_TRUE(relation.DeletesRecordsIn(Side::kRight));
    EXPECT_FALSE(relation.DeletesRecordsIn(Side::kLeft));
    EXPECT_TRUE(relation.GetSortRelated(Side::kRight));
    EXPECT_EQ(relation.GetSortSpec(Side::kRight), sort);
    // Seen from the right side the predicate is turned around: id < parent becomes parent > id,
    // with the two fields swapped.
    EXPECT_THAT(relation.GetJoinPredicates(Side::kRight),
                ElementsAre(DBJoinPred{parent.GetFieldKey(), DBJoinPred::Type::kGreater, id.GetFieldKey()}));
    const DBTable table(file, kFirstTable);
    // The cast to a reference throws if the table did not come back with an ODBC identity.
    EXPECT_EQ(dynamic_cast<const ODBCTableIdentity&>(*table.GetTableIdentity()).GetSchemaName(), u"s");
    EXPECT_TRUE(DBField(file, id).IsShadow());
    // The argument is the least score that a field must reach. "Order ID" is found at 25 and no
    // longer at 26.
    EXPECT_EQ(table.GetMostLikelyPrimaryKeyField(25), id.GetFieldKey());
    EXPECT_EQ(table.GetMostLikelyPrimaryKeyField(26), KUnknown);
    EXPECT_EQ(DBTableAlias(file, lines).GetViewAttributes(), view);
    const auto addons = DBTableAlias(file, lines).FetchAddonsList();
    ASSERT_EQ(addons.size(), 2u);
    EXPECT_EQ(addons[1].name, u"Calendar");
    EXPECT_EQ(file.GetPreferences(), prefs);
}

TEST(SchemaTest, AnAbortedSchemaChangesNothing) {
    TempDatabase db;
    const HBAbstractKey lines = AddTable(db.File(), u"Lines");
    const DBFieldSpec id = AddField(db.File(), kFirstOccurrence, u"ID");
    const DBFieldSpec parent = AddField(db.File(), lines, u"Parent");
    Relate(db.File(), id, parent);
    {
        // Everything up to the abort happens in this schema, while db still shows the stored
        // state.
        DBSchema schema(db.File());
        DBField field(schema.GetFieldCatalog(lines));
        for (const char16_t* name : {u"Staged", u"Twice"}) {
            Must(field.Create());
            Must(field.SetName(name));
            // The formula names Staged, which so far is committed to the schema alone. Staged
            // fields must therefore be found by later ones.
            if (field.GetName() == u"Twice")
                Must(field.SetCalculation(Selector::kFormula, lines, Text(u"Staged & Staged")));
            Must(field.Commit());
        }
        Must(DBTableAlias(schema.GetTableAliasCatalog(), kFirstOccurrence).Delete());
        Must(DBTable(schema.GetTableCatalog(), kFirstTable).Delete());
        // Deleting the occurrence takes its relationship along, but only within the schema. The
        // file still has it.
        EXPECT_EQ(schema.GetRelationCatalog().GetMemberCount(), 0u);
        EXPECT_EQ(db->GetRelationCatalog().GetMemberCount(), 1u);
        schema.Abort();
        // The abort has emptied the schema, so this commit succeeds and writes nothing. The file
        // keeps one field in lines, the first table and the relationship.
        Must(schema.Commit());
    }
    DBFileUser& file = db.Reopen();
    EXPECT_EQ(file.GetFieldCatalog(lines).GetMemberCount(), 1u);
    EXPECT_EQ(DBField(file, id).GetName(), u"ID");
    EXPECT_TRUE(file.GetTableAliasCatalog().GetNextRelation(lines, kFirstOccurrence));
}

TEST(SchemaTest, AStoppedCommitOfManyFieldsWritesNoneAndKeepsThemStaged) {
    TempDatabase db;
    const HBAbstractKey lines = AddTable(db.File(), u"Lines");
    TaskHandler stopped;
    stopped.SetCancelled(true);
    DBSchema schema(db.File());
    DBField field(schema.GetFieldCatalog(lines));
    for (int number = 0; number < 2000; ++number) {
        Must(field.Create());
        Must(field.SetName(unistring::FromUTF8("Field " + std::to_string(number))));
        // Committing a field puts it into the schema and not into the file, so the 2000 fields
        // wait there for the commit below.
        Must(field.Commit());
    }
    {
        const ScopedTaskHandler scope(&stopped);
        // A stop is heard only where it is asked for.
        const StoppableCommits stoppable;
        EXPECT_EQ(schema.Commit(), Error::kUserCanceled);
        // Another session reads the file itself, where a partly written batch would show.
        EXPECT_EQ(db.OpenInNewSession().GetFieldCatalog(lines).GetMemberCount(), 0u);
    }
    // The stopped task is no longer in force. The same schema commits again without the fields
    // being made anew, which shows that they were still staged.
    Must(schema.Commit());
    EXPECT_EQ(db.Reopen().GetFieldCatalog(lines).GetMemberCount(), 2000u);
}

TEST(SchemaTest, AStoppedReadingOfATablesFieldsKeepsNoneOfThemAndIsDoneAgain) {
    constexpr size_t kFields = 2100;
    TempDatabase db;
    const HBAbstractKey lines = AddTable(db.File(), u"Lines");
    {
        DBSchema schema(db.File());
        DBField field(schema.GetFieldCatalog(lines));
        for (size_t number = 0; number < kFields; ++number) {
            Must(field.Create());
            Must(field.SetName(unistring::FromUTF8("Field " + std::to_string(number))));
            Must(field.Commit());
        }
        Must(schema.Commit());
    }
    // The fields are written before the view is asked for its plan, so that the first reading is
    // the one that gets stopped.
    TableView& view = db.File().GetTableProxy(lines).GetView();
    TaskHandler stopped;
    stopped.SetCancelled(true);
    {
        const ScopedTaskHandler scope(&stopped);
        {
            const StoppableCommits stoppable;
            const auto plan = view.GetPlan();
            // A plan cut short says so in its status and holds no fields at all, so that nobody
            // takes a part of the table for the whole.
            EXPECT_EQ(plan->GetStatus(), Error::kUserCanceled);
            EXPECT_TRUE(plan->GetFields().empty());
        }
        // A stop is heard only where it is asked for, and the plan cut short is not kept.
        const auto plan = view.GetPlan();
        // The task is still cancelled here, but the permission to stop has ended with the inner
        // block. The plan is read again in full.
        EXPECT_FALSE(plan->GetStatus());
        EXPECT_EQ(plan->GetFields().size(), kFields);
        // A complete plan is kept: asking again returns the same object.
        EXPECT_EQ(view.GetPlan(), plan);
    }
}

/// Makes fields in one schema, and keeps them for the table's plan as they were written, but for their repetitions,
/// so that the plan shows whether it took them rather than reading them.
void MakeAndKeepFields(DBFileUser& file, const HBAbstractKey& occurrence, int count) {
    // A stored field has 1 repetition unless a test changes it, so a 5 in a plan can only come
    // from the definitions kept here.
    constexpr uint16_t kKeptRepetitions = 5;
    DBSchema schema(file);
    DBFieldCatalog& fields = schema.GetFieldCatalog(occurrence);
    MadeFields made;
    for (int number = 0; number < count; ++number) {
        DBField field(fields);
        Must(field.Create());
        Must(field.SetName(unistring::FromUTF8("Made " + std::to_string(number))));
        // This is a copy. The field itself is committed with its own repetitions, and only the
        // kept definition differs.
        DBFieldDefinition definition = field.GetFieldDefinition();
        definition.repetitions = kKeptRepetitions;
        made.fields.emplace_back(field.GetKey(), definition);
        Must(field.Commit());
    }
    Must(schema.Commit());
    // Handed over only after the schema is committed, as the definitions stand for stored fields.
    // They are filed under the key of the table, not under that of the occurrence passed in.
    TablePlan::KeepMadeFields(file, fields.GetTableKey(), std::move(made));
}

// Asks for the table's plan, which is made if there is none yet, and returns the repetitions of
// its fields in the order of the plan. This first request is what uses up the kept definitions.
std::vector<uint16_t> PlannedRepetitions(DBFileUser& file, const HBAbstractKey& occurrence) {
    std::vector<uint16_t> repetitions;
    for (const FieldPlan& field : file.GetTableProxy(occurrence).GetView().GetPlan()->GetFields())
        repetitions.push_back(field.definition.repetitions);
    return repetitions;
}

TEST(SchemaTest, ATablesNextPlanTakesTheFieldsJustMadeOnlyWhileTheyAreAllItsFieldsAsStored) {
    struct Case {
        const char* name;
        std::function<void(DBFileUser&, const HBAbstractKey&)> before;
        std::function<void(DBFileUser&, const HBAbstractKey&)> after;
        // A 5 means that the kept definition was taken, a 1 or 2 that the field was read from the
        // file.
        std::vector<uint16_t> planned;
    };
    const auto none = [](DBFileUser&, const HBAbstractKey&) {};
    // The kept definitions are used in the first case alone. An older field makes them less than
    // the whole table, and a later change to a field makes them outdated. A new field in another
    // table sets them aside too.
    const std::vector<Case> cases = {
        {"kept", none, none, {5, 5, 5}},
        {"another field before",
         [](DBFileUser& file, const HBAbstractKey& table) { AddField(file, table, u"Old"); },
         none,
         {1, 1, 1, 1}},
        {"a field changed after",
         none,
         [](DBFileUser& file, const HBAbstractKey& table) {
             DBSchema schema(file);
             // Key 2 is the second of the three fields made, hence the 2 in the middle of the
             // expected list.
             DBField field(schema.GetFieldCatalog(table), HBAbstractKey(2));
             Must(field.Open());
             field.SetMaxRepetitions(2);
             Must(field.Commit());
             Must(schema.Commit());
         },
         {1, 2, 1}},
        {"a field elsewhere after",
         none,
         [](DBFileUser& file, const HBAbstractKey&) { AddField(file, kFirstOccurrence, u"Elsewhere"); },
         {1, 1, 1}},
    };
    for (const Case& test : cases) {
        // A new database for each case, so that neither keys nor plans carry over from the one
        // before.
        TempDatabase db;
        const HBAbstractKey lines = AddTable(db.File(), u"Lines");
        test.before(db.File(), lines);
        MakeAndKeepFields(db.File(), lines, 3);
        test.after(db.File(), lines);
        EXPECT_EQ(PlannedRepetitions(db.File(), lines), test.planned) << test.name;
        // They are taken once: a plan made again reads the fields.
        db.File().GetTableProxy(lines).GetView().ForgetPlan();
        // The kept 5 would fail this limit. The stored values are at most 2, from the case that
        // changes a field.
        EXPECT_THAT(PlannedRepetitions(db.File(), lines), testing::Each(testing::Le(2))) << test.name;
    }
}

TEST(SchemaTest, ATablesPlanAfterTheFieldsJustMadeAreTakenBackHasNoneOfThem) {
    TempDatabase db;
    const HBAbstractKey lines = AddTable(db.File(), u"Lines");
    {
        // While this object lives, commits to the file are held and can still be taken back
        // together.
        DBHeldCommits held(db.File());
        Must(held.GetError());
        MakeAndKeepFields(db.File(), lines, 3);
        // Takes the fields out of the file again. The definitions kept for the plan must go with
        // them, or the plan would list fields that do not exist.
        held.Drop();
    }
    EXPECT_TRUE(PlannedRepetitions(db.File(), lines).empty());
}

TEST(SchemaTest, ATableTakesItsFieldsAndItsLibraryAlong) {
    TempDatabase db;
    const DBFieldSpec photo = AddField(db.File(), kFirstOccurrence, u"Photo", DBDataType::kContainer);
    DBBinaryData data;
    Must(data.InsertStream(QuadChar::kType_FILE, "bytes"));
    // Puts the bytes into the library of the first table, so that there is something for the
    // deletion to remove.
    Must(data.Save(db.File(), kFirstOccurrence));
    {
        DBSchema schema(db.File());
        // A change to a field is staged before its table is deleted. The commit must not write the
        // field back afterwards.
        DBField field(schema.GetFieldCatalog(kFirstTable), photo.GetFieldKey());
        Must(field.Open());
        Must(field.SetName(u"Renamed"));
        Must(field.Commit());
        DBTable table(schema.GetTableCatalog(), kFirstTable);
        Must(table.Delete());
        // Unlike in the first test, the occurrence has not been deleted here, and the key cannot
        // be taken again.
        EXPECT_EQ(table.Create(kFirstTable), Error::kInUse);
        Must(schema.Commit());
    }
    // Looks at the storage directly, since a leftover would not show through the catalogs once the
    // table is gone.
    EXPECT_FALSE(db->GetMainFilePos().Exists(KFieldDefs + kFirstTable));
    EXPECT_EQ(db->GetLibraryCatalog(kFirstTable).GetMemberCount(), 0u);
}

TEST(SchemaTest, PathsFollowTheGraphAsItChanges) {
    TempDatabase db;
    const HBAbstractKey field = AddField(db.File(), kFirstOccurrence, u"ID").GetFieldKey();
    const HBAbstractKey a = kFirstOccurrence, b = AddOccurrence(db.File(), u"B", a),
                        c = AddOccurrence(db.File(), u"C", a);
    DBTableAliasCatalog& graph = db->GetTableAliasCatalog();
    const HBAbstractKey ab = Relate(db.File(), {a, field}, {b, field});
    // Asked before the second relationship exists. This answer must not be remembered, as the same
    // question has a path shortly after.
    EXPECT_TRUE(graph.FindPath(a, c).empty());
    const HBAbstractKey cb = Relate(db.File(), {c, field}, {b, field});
    // The last value tells whether a step runs from the left side of the relationship to the
    // right. The path leaves a along ab, but enters c against the direction of cb.
    EXPECT_THAT(graph.FindPath(a, c), ElementsAre(DBRelationStep{ab, a, b, true}, DBRelationStep{cb, b, c, false}));
    EXPECT_TRUE(graph.FindPath(a, a).empty());
    // Both relationships end at b and disappear with it, so the path that was found before must be
    // forgotten.
    Must(DBTableAlias(graph, b).Delete());
    EXPECT_TRUE(graph.FindPath(a, c).empty());
    EXPECT_THAT(graph.GetAllLocalTableAliases(kFirstTable), ElementsAre(a, c));
}

TEST(SchemaTest, TheOccurrencesOfATableFollowEveryChange) {
    TempDatabase db;
    DBTableAliasCatalog& file = db->GetTableAliasCatalog();
    const HBAbstractKey a = kFirstOccurrence, lines = AddTable(db.File(), u"Lines");
    const HBAbstractKey linesTable = file.GetBaseTableKey(lines);
    EXPECT_THAT(file.GetAllLocalTableAliases(kFirstTable), ElementsAre(a));
    const HBAbstractKey b = AddOccurrence(db.File(), u"B", a);
    EXPECT_THAT(file.GetAllLocalTableAliases(kFirstTable), ElementsAre(a, b));
    {
        DBTableAlias occurrence(file, b);
        Must(occurrence.Open());
        // Moving an occurrence to another table must update two lists: it leaves that of the first
        // table and joins that of lines.
        Must(occurrence.SetBaseTableKey(linesTable));
        Must(occurrence.Commit());
    }
    EXPECT_THAT(file.GetAllLocalTableAliases(kFirstTable), ElementsAre(a));
    EXPECT_THAT(file.GetAllLocalTableAliases(linesTable), ElementsAre(lines, b));

    // A schema's pending changes show through its own catalog alone, until it commits them.
    DBSchema schema(db.File());
    DBTableAliasCatalog& staged = schema.GetTableAliasCatalog();
    EXPECT_THAT(staged.GetAllLocalTableAliases(linesTable), ElementsAre(lines, b));
    Must(DBTableAlias(staged, lines).Delete());
    EXPECT_THAT(staged.GetAllLocalTableAliases(linesTable), ElementsAre(b));
    EXPECT_EQ(staged.GetFirstTableAliasKey(linesTable), b);
    // The file's catalog still answers with the deleted occurrence, as the deletion is only
    // staged.
    EXPECT_EQ(file.GetFirstTableAliasKey(linesTable), lines);
    schema.Abort();
    // After the abort the schema's catalog agrees with the file again, and the same schema can be
    // used for the next change.
    EXPECT_THAT(staged.GetAllLocalTableAliases(linesTable), ElementsAre(lines, b));
    Must(DBTableAlias(staged, b).Delete());
    Must(schema.Commit());
    EXPECT_THAT(file.GetAllLocalTableAliases(linesTable), ElementsAre(lines));
    EXPECT_EQ(db.Reopen().GetTableAliasCatalog().GetFirstTableAliasKey(linesTable), lines);
}

TEST(SchemaTest, FieldNamesResolveBothWays) {
    TempDatabase db;
    // The name contains the separator itself, so a full name cannot simply be split at the first
    // "::".
    const HBAbstractKey table = AddTable(db.File(), u"A::B");
    const DBFieldSpec plain = AddField(db.File(), table, u"Cost");
    // This name looks like the second repetition of Cost. The field that really has it must be
    // found, with and without a repetition of its own.
    const DBFieldSpec odd = AddField(db.File(), table, u"Cost[2]");
    for (const DBFieldSpec& spec : {plain, plain.WithRepetition(3), odd, odd.WithRepetition(2)}) {
        EXPECT_EQ(DBFieldSpec(db.File(), spec.GetName(db.File()), KUnknown), spec);
        // Within its own table a field can be named without the table, and case does not matter.
        EXPECT_EQ(DBFieldSpec(db.File(), spec.GetNameIn(db.File(), table).Uppercased(), table), spec);
        // The key path made from a spec leads back to the same spec, including the repetition.
        EXPECT_EQ(DBFieldSpec(spec.GetFieldSpecKey()), spec);
    }
    EXPECT_EQ(plain.WithRepetition(3).GetName(db.File()), u"A::B::Cost[3]");
    EXPECT_EQ(DBFieldSpec().GetName(db.File()), u"<Table Missing>::<Field Missing>");

    DBFieldSpec spec = plain;
    // Repetitions count from 1, so [0] names no field. The table was found, however, and stays in
    // the spec.
    EXPECT_EQ(spec.Set(db.File(), u"A::B::Cost[0]"), Error::kFieldMissing);
    EXPECT_EQ(spec, DBFieldSpec(table, KUnknown));
    // If the table is not found, the spec is emptied completely and does not keep the table passed
    // as context.
    EXPECT_EQ(spec.Set(db.File(), u"Nowhere::Cost", table), Error::kTableMissing);
    EXPECT_EQ(spec, DBFieldSpec());

    DBField field(db.File(), plain);
    Must(field.Open());
    // Clashes with the field "Cost[2]" above, as names are compared without regard to case.
    EXPECT_EQ(field.SetName(u"cost[2]"), Error::kNameExists);
    EXPECT_EQ(field.SetName(u"Date"), Error::kNone);
    // Gets an error code of its own, distinct from that of a name already in use, because the plus
    // sign would be read as an operator in a formula.
    EXPECT_EQ(field.SetName(u"a+b"), Error::kNameAwkwardInFormulas);
}

TEST(SchemaTest, AFormulaNamesItsOwnFieldWhetherOrNotTheFieldWasCommittedYet) {
    // When the field first reaches the catalog under the name that the formula gives it.
    enum class Stage { kNew, kCommitted, kRenamed };
    struct Case {
        Selector selector;
        const char16_t* formula;
        Stage stage;
    };
    const Case cases[] = {
        {Selector::kValidation, u"Weight > 0", Stage::kNew},
        {Selector::kValidation, u"Weight > 0", Stage::kCommitted},
        {Selector::kValidation, u"Weight > 0", Stage::kRenamed},
        {Selector::kValidation, u"Visits::Weight ≤ 90", Stage::kNew},
        {Selector::kValidation, u"weight > 0", Stage::kNew},
        {Selector::kAutoEnter, u"Weight & \" kg\"", Stage::kNew},
        {Selector::kAutoEnter, u"Weight & \" kg\"", Stage::kCommitted},
        {Selector::kAutoEnter, u"Weight & \" kg\"", Stage::kRenamed},
        {Selector::kValidationMessage, u"\"Not \" & Weight", Stage::kNew},
    };
    TempDatabase db;
    const HBAbstractKey visits = AddTable(db.File(), u"Visits");
    for (const Case& c : cases) {
        const std::u16string_view formula = c.formula;
        SCOPED_TRACE(unistring(formula).ToUTF8() + " stage " + std::to_string(static_cast<int>(c.stage)));
        DBField field(db->GetFieldCatalog(visits));
        Must(field.Create());
        // In the renamed stage the catalog first learns the field as Mass, so that Weight is known
        // to the open field alone when the formula is set.
        Must(field.SetName(c.stage == Stage::kRenamed ? u"Mass" : u"Weight"));
        if (c.stage != Stage::kNew) {
            Must(field.Commit());
            // A commit ends the editing, so the field has to be opened again before it can be
            // changed.
            Must(field.Open());
        }
        if (c.stage == Stage::kRenamed) Must(field.SetName(u"Weight"));
        ASSERT_EQ(field.SetCalculation(c.selector, visits, Text(formula)), Error::kNone);
        // A formula is written back with the field's own spelling. Only the case that has "weight"
        // in small letters is changed by this.
        unistring written(formula);
        written.ReplaceAll(u"weight", u"Weight");
        EXPECT_EQ(FormulaOf(field, c.selector), written);
        Must(field.Commit());

        const DBFieldSpec self(visits, field.GetKey());
        const DBField stored(db.Reopen(), self);
        EXPECT_EQ(FormulaOf(stored, c.selector), written);
        // The stored formula refers to the field by its key, which it had from its creation,
        // before it was committed.
        EXPECT_THAT(stored.GetCalculation(c.selector)->GetAllFields(), ElementsAre(self));
        // Clears the way for the next case, which needs the name Weight again in the same table.
        Must(DBField(db->GetFieldCatalog(visits), field.GetKey()).Delete());
    }

    // Only the field itself is known before its commit, and only in its own table.
    const HBAbstractKey owners = AddTable(db.File(), u"Owners");
    DBField field(db->GetFieldCatalog(visits));
    Must(field.Create());
    Must(field.SetName(u"Weight"));
    // Owners has no field Weight, and Height exists nowhere. The open field must not be taken for
    // either.
    for (const char16_t* formula : {u"Owners::Weight > 0", u"Height > 0"}) {
        EXPECT_EQ(field.SetCalculation(Selector::kValidation, visits, Text(formula)), Error::kFieldMissing)
            << unistring(formula).ToUTF8();
    }
    // In the context of owners a bare name is looked up in that table, where this field does not
    // belong.
    EXPECT_EQ(field.SetCalculation(Selector::kValidation, owners, Text(u"Weight > 0")), Error::kFieldMissing);
}

TEST(SchemaTest, AFieldsUncommittedNameIsForgottenOnRenameAndAbort) {
    TempDatabase db;
    const HBAbstractKey visits = AddTable(db.File(), u"Visits");
    const DBFieldSpec height = AddField(db.File(), visits, u"Height", DBDataType::kNumber);

    // Renamed before its commit: the formula follows the field, and the name that it had is no field's.
    DBField field(db->GetFieldCatalog(visits));
    Must(field.Create());
    Must(field.SetName(u"Weight"));
    Must(field.SetCalculation(Selector::kValidation, visits, Text(u"Weight > 0")));
    Must(field.SetName(u"Mass"));
    // The formula holds a reference to the field and not its text, so it shows the new name
    // without being set again.
    EXPECT_EQ(FormulaOf(field, Selector::kValidation), u"Mass > 0");
    // After the rename, the old name must no longer lead to the field, although it was never
    // committed.
    EXPECT_EQ(field.SetCalculation(Selector::kAutoEnter, visits, Text(u"Weight")), Error::kFieldMissing);
    // Another field's formula does not see a name that is not committed.
    DBField other(db->GetFieldCatalog(visits), height.GetFieldKey());
    Must(other.Open());
    EXPECT_EQ(other.SetCalculation(Selector::kValidation, visits, Text(u"Mass > 0")), Error::kFieldMissing);
    // Ends the editing of Height without a change. It was opened only to try the formula.
    other.Abort();
    Must(field.Commit());
    EXPECT_EQ(FormulaOf(DBField(db.Reopen(), DBFieldSpec(visits, field.GetKey())), Selector::kValidation), u"Mass > 0");

    // Aborted: its name names nothing afterwards, for a new field of the same object or another.
    DBField aborted(db->GetFieldCatalog(visits));
    Must(aborted.Create());
    Must(aborted.SetName(u"Girth"));
    Must(aborted.SetCalculation(Selector::kValidation, visits, Text(u"Girth > 0")));
    aborted.Abort();
    // The same object starts another field, so anything it remembered of the aborted one would be
    // found here.
    Must(aborted.Create());
    Must(aborted.SetName(u"Length"));
    EXPECT_EQ(aborted.SetCalculation(Selector::kValidation, visits, Text(u"Girth > 0")), Error::kFieldMissing);
    // A second object on a committed field shows that the name was not left behind in the catalog
    // either.
    DBField reopened(db->GetFieldCatalog(visits), height.GetFieldKey());
    Must(reopened.Open());
    EXPECT_EQ(reopened.SetCalculation(Selector::kValidation, visits, Text(u"Girth > 0")), Error::kFieldMissing);
}

TEST(SchemaTest, SerialValuesMoveWithoutChangingTheSchema) {
    TempDatabase db;
    const DBFieldSpec spec = AddField(db.File(), kFirstOccurrence, u"Number");
    {
        DBField field(db.File(), spec);
        // The serial value is set without opening the field. It takes effect at once and must not
        // count as a change to the schema.
        const HBAbstractKey modCount = field.GetModCount();
        Must(field.SetNextSerialValue(u"A42"));
        EXPECT_EQ(field.GetModCount(), modCount);
        Must(field.Open());
        field.SetSerialIncrement(2);
        // Committing another property must not put back an older serial value: A42 is still there
        // after reopening.
        Must(field.Commit());
        Must(field.Open());
        // Set while the field is open, the value waits for the commit. The block ends without one,
        // so it is lost.
        Must(field.SetNextSerialValue(u"aborted"));
    }
    DBField field(db.Reopen(), spec);
    EXPECT_EQ(field.GetNextSerialValue(), u"A42");
    Must(field.Open());
    // The counterpart to the lost value above: set in an open field and then committed, it is
    // kept.
    Must(field.SetNextSerialValue(u"1"));
    Must(field.Commit());
    EXPECT_EQ(field.GetNextSerialValue(), u"1");
}

TEST(SchemaTest, SortOrdersAreChecked) {
    TempDatabase db;
    using Entry = DBSortSpec::Entry;
    const DBFieldSpec name = AddField(db.File(), kFirstOccurrence, u"Name");
    const DBFieldSpec photo = AddField(db.File(), kFirstOccurrence, u"Photo", DBDataType::kContainer);
    const DBSortSpec both{Entry(name), Entry(photo)};
    // Levels count from 1, so 0 is free to mean that the field is not in the sort order.
    EXPECT_EQ(both.FindEntryLevel(name), 2);
    EXPECT_EQ(both.FindEntryLevel(DBFieldSpec()), 0);
    // Three ways to be invalid: sorting by a container field, an entry without a field, and an
    // order by value list that names no list.
    for (const DBSortSpec& bad : {both, DBSortSpec{Entry()}, DBSortSpec{Entry(name, Entry::SortOrder::kByValueList)}}) {
        EXPECT_EQ(bad.Validate(db->GetTableAliasCatalog()), Error::kSortOrderInvalid);
    }
    // A predefined order is the exception that needs no field.
    const DBSortSpec good{Entry(name), Entry({}, Entry::SortOrder::kPredefined)};
    EXPECT_EQ(good.Validate(db->GetTableAliasCatalog()), Error::kNone);
}

TEST(SchemaTest, RecoveryRestoresALostTableAndAWayIn) {
    TempDatabase db;
    const DBFieldSpec name = AddField(db.File(), kFirstOccurrence, u"Name");
    // Removes the table definitions from the storage itself, which leaves the fields of the table
    // without their table.
    Must(db->GetMainFilePos().Delete(KTableDefs + KItems));
    // Every account with full access goes; the guest stays, so that the file still has accounts.
    for (const HBAbstractKey& administrator : db->GetUserAccountCatalog().GetAdministrators()) {
        Must(db->GetMainFilePos().Delete(KAccountDefs + KItems + administrator));
    }
    // Recovery writes its result to a new file next to the damaged one, and the checks below open
    // that file.
    const std::string log = db.Recover("recovered.tfp12");
    std::shared_ptr<DBFileUser> file;
    Must(db.Session().OpenFileUser(UniversalPath::FromPosixPath(db.Folder() / "recovered.tfp12"), file));
    // The name of the table was lost with its definition and is made up anew, while the field
    // still has its own name under the same key.
    EXPECT_TRUE(DBTable(*file, kFirstTable).GetName().starts_with(u"Recovered"));
    EXPECT_EQ(DBField(*file, name).GetName(), u"Name");
    EXPECT_TRUE(DBUserAccount(*file, DBUserAccount::kGuestKey).Exists());
    // The log must report the account problem, so that whoever recovers the file knows how it can
    // be entered again.
    EXPECT_THAT(log, testing::HasSubstr("\t0\tNo account with full access was left; 'Admin'"));
}

}  // namespace
}  // namespace Zelto
