// Writes the sample solution of the end-to-end tests to the path that it is given.

#include "datacore/schema/DocumentPrefs.h"
#include "engine/impexp/spec/TFExportOptions.h"
#include "engine/impexp/spec/TFImportOptions.h"
#include "engine/impexp/spec/TFTranslationProfile.h"
#include "engine/layout/objects/kinds/GroupLayoutObject.h"
#include "engine/layout/objects/kinds/ShapeLayoutObject.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"
#include "engine/style/properties/PropertyTable.h"
#include "support/engine/ScriptRunner.h"

using namespace Zelto;
using namespace Zelto::Test;

namespace {

/// Gives the last step a file beside the database, and has it run without dialogs.
ScriptWriter& NameFile(ScriptWriter& script, const char* name, QuadChar type) {
    // Both settings go through With, because the path list and the profile are stored with the
    // help of the step's list. The writer is returned, so that the caller can chain further
    // options onto the same step.
    return script.Flag(StepFlag::kNoInteract).With([&](ScriptStep& step, ScriptStepList& list) {
        step.SetUniversalPathList(list, {UniversalPath::FromPosixPath(name)}, 0);
        step.SetProfile(list, *TFTranslationProfile::Create(type));
    });
}

// The steps depend on their order: the export writes people.mer and the import reads that same
// name back. NoteError follows each step that may fail, and the script returns $$log at its end.
void AddTransferScripts(ScriptRunner& shop) {
    ScriptWriter transfer = shop.Script(u"Transfer");
    NameFile(transfer.Add(StepId::kExportRecords), "people.mer", TFTranslationData::FTMerge)
        .Flag(StepFlag::kRestore)
        .With([&](ScriptStep& step, ScriptStepList& list) {
            TFExportOptions options;
            options.entries = {{shop.customers.name, {}}, {shop.customers.city, {}}};
            step.SetExportSpec(list, options);
        })
        .NoteError();
    NameFile(transfer.Add(StepId::kExportFieldContents), "name.txt", TFTranslationData::FTNone)
        .Field(shop.customers.name)
        .NoteError();
    NameFile(transfer.Add(StepId::kImportRecords), "people.mer", TFTranslationData::FTMerge)
        .Flag(StepFlag::kRestore)
        .With([&](ScriptStep& step, ScriptStepList& list) {
            TFImportOptions options(shop.File());
            // No table of the shop is named as the target: the key is KNewTable, so the imported
            // rows stay apart from the sample customers that they were exported from.
            options.SetTableKey(TFImportOptions::KNewTable);
            step.SetImportSpec(list, options);
        })
        .NoteError();
    transfer.Add(StepId::kPrint).NoteError().Exit(u"Trim($$log)").Commit();
}

/// Walks the invoices, summing their amounts by a variable and naming each with its related customer.
void AddTallyScript(ScriptRunner& shop) {
    // The exit test stands after the sums and before the move to the next record, so the last
    // invoice is counted too. With three found invoices $count becomes 1, 2 and 3, the record
    // moves on twice, and the loop ends on the third. Invoices::Total and the layout name are
    // therefore read on that last record.
    shop.Script(u"Tally")
        .Add(StepId::kGoToLayout)
        .Layout(shop.invoices.layout)
        .Add(StepId::kGoToRecord)
        .Choice(StepChoice::Record::kFirst)
        .Set(u"$count", u"0")
        .Add(StepId::kLoop)
        .Set(u"$count", u"$count + 1")
        .Set(u"$sum", u"$sum + Invoices::Amount * 2")
        .Set(u"$items", u"$items & Invoices::Item & \"@\" & Customers::Name & \"/\" & Customers::City & \" \"")
        .ExitLoopIf(u"$count >= Get(FoundCount)")
        .Add(StepId::kGoToRecord)
        .Choice(StepChoice::Record::kNext)
        .Add(StepId::kEndLoop)
        .Exit(u"$sum & \" \" & Trim($items) & \" \" & Invoices::Total & \" \" & Get(LayoutName)")
        .Commit();
}

/// A layout of several kinds of objects, each with a fill of its own, and a named style on a field.
void AddBoard(ScriptRunner& shop) {
    using namespace TFStyle;
    // ChangeShop.cpp finds this layout by the name Board and the text below by the name greeting,
    // so a new name here needs the same change there.
    LayoutBuilder board(shop.File(), u"Board", shop.customers.occurrence);
    auto& field = board.AddField(shop.customers.name);
    field.SetObjectName(u"name");
    board.AddText(u"Dear <<Name>>").SetObjectName(u"greeting");
    board.Add<ShapeLayoutObject>({30, 30}, nullptr, LayoutObjectType::kRoundedRect).SetObjectName(u"badge");
    auto& group = board.Add<GroupLayoutObject>({200, 60});
    group.SetObjectName(u"group");
    // The group is passed as the parent, which puts this text inside it instead of directly on the
    // layout.
    board.AddText(u"Grouped", &group).SetObjectName(u"in group");
    board.AddButton(u"Tally", shop.script).SetObjectName(u"button");
    board.Add<TabLayoutObject>({300, 120}).SetObjectName(u"tabs");
    // The shade grows by 20 for each object: the first gets red 20 and blue 235, the second red 40
    // and blue 215, so no two fills are alike. Twelve objects reach 240; a thirteenth would reach
    // 260, past the 255 that the division expects.
    int shade = 0;
    for (LayoutObject* object : board->GetObjectStore().GetRoot().GetPreorderList()) {
        shade += 20;
        object->GetStyle().SetValue(kSelf, kNormal, kBackgroundColor,
                                    Color(shade / 255.0f, 128 / 255.0f, (255 - shade) / 255.0f, 1));
    }
    // The border is set before the style is made, since Accent is created from the field's style
    // as it stands then, with the fill from the loop. CreateNewStyle hands back the key in accent,
    // and the field is then bound to the style by that key.
    field.GetStyle().SetValue(kSelf, kNormal, kBorderTopColor, Color(0, 0, 1, 1));
    unistring accent;
    Must(board->CreateNewStyle(u"Accent", field.GetStyle(), accent));
    field.GetStyle().SetCustomStyleName(accent);
    board.Commit();
}

}  // namespace

int main(int, char** words) {
    ScriptRunner shop;
    shop.AddSampleRecords();
    // The rule that a city must not be empty is set after the sample records are added, so it
    // applies to later entries and imports, not to the making of those records.
    DBField city(shop.File(), shop.customers.city);
    Must(city.Open());
    city.SetValidationOptions(DBField::kNotEmpty | DBField::kValidateAlways | DBField::kNoOverride);
    Must(city.Commit());

    shop.Script(u"Shout").Exit(u"Upper(Get(ScriptParameter)) & \"¶\" & Get(FoundCount)").Commit();
    shop.Script(u"Omit").Add(StepId::kOmitRecord).Commit();
    shop.Script(u"Fail").Add(StepId::kPrint).Commit();
    // The loop has no exit step, so this script does not end by itself.
    shop.Script(u"Spin").Add(StepId::kPrint).Add(StepId::kLoop).Add(StepId::kEndLoop).Commit();
    shop.Script(u"Keyboard").Add(StepId::kToggleTouchKeyboard).Exit(u"Get(LastError)").Commit();
    AddTransferScripts(shop);
    AddTallyScript(shop);
    AddBoard(shop);

    // The key of the set is needed for the account, so the set comes first. Readers may view all
    // rows of any table by default, and get no right here to change them.
    const HBAbstractKey readers = AddPrivilegeSet(shop.File(), u"Readers", [](DBPrivileges& set) {
        DBAccess access;
        access.SetRowAccessLevel(DBAccess::Selector::kView, DBAccess::RowLevel::kAll);
        Must(set.SetDefaultTableAccess(access));
        Must(TFLayoutCatalog::SetDefaultPrivileges(set, DBAccessLevel::kReadOnly, DBAccessLevel::kReadOnly));
    });
    AddAccount(shop.File(), u"Reader", readers, u"secret");
    shop->GetPreferences().defaultLayout = shop.customers.layout;
    Must(shop->SavePreferences());

    // The file is closed before it is copied, so that the copy holds everything that was written.
    // copy_file throws if the target already exists.
    shop.Close();
    std::filesystem::copy_file(shop.Path().GetPosixPath(), words[1]);
}
