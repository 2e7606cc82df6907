// Writes the sample solution of the end-to-end tests to the path that it is given.

#include "datacore/schema/DocumentPrefs.h"
#include "engine/impexp/spec/TFExportOptions.h"
#include "engine/impexp/spec/TFImportOptions.h"
#include "engine/impexp/spec/TFTranslationProfile.h"
#include "support/engine/ScriptRunner.h"

using namespace Zelto;
using namespace Zelto::Test;

namespace {

/// Gives the last step a file beside the database, and has it run without dialogs.
ScriptWriter& NameFile(ScriptWriter& script, const char* name, QuadChar type) {
    return script.Flag(StepFlag::kNoInteract).With([&](ScriptStep& step, ScriptStepList& list) {
        step.SetUniversalPathList(list, {UniversalPath::FromPosixPath(name)}, 0);
        step.SetProfile(list, *TFTranslationProfile::Create(type));
    });
}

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
            options.SetTableKey(TFImportOptions::KNewTable);
            step.SetImportSpec(list, options);
        })
        .NoteError();
    transfer.Add(StepId::kPrint).NoteError().Exit(u"Trim($$log)").Commit();
}

}  // namespace

int main(int, char** words) {
    ScriptRunner shop;
    shop.AddSampleRecords();
    DBField city(shop.File(), shop.customers.city);
    Must(city.Open());
    city.SetValidationOptions(DBField::kNotEmpty | DBField::kValidateAlways | DBField::kNoOverride);
    Must(city.Commit());

    shop.Script(u"Shout").Exit(u"Upper(Get(ScriptParameter)) & \"¶\" & Get(FoundCount)").Commit();
    shop.Script(u"Omit").Add(StepId::kOmitRecord).Commit();
    shop.Script(u"Fail").Add(StepId::kPrint).Commit();
    shop.Script(u"Spin").Add(StepId::kPrint).Add(StepId::kLoop).Add(StepId::kEndLoop).Commit();
    shop.Script(u"Keyboard").Add(StepId::kToggleTouchKeyboard).Exit(u"Get(LastError)").Commit();
    AddTransferScripts(shop);

    const HBAbstractKey readers = AddPrivilegeSet(shop.File(), u"Readers", [](DBPrivileges& set) {
        DBAccess access;
        access.SetRowAccessLevel(DBAccess::Selector::kView, DBAccess::RowLevel::kAll);
        Must(set.SetDefaultTableAccess(access));
        Must(TFLayoutCatalog::SetDefaultPrivileges(set, DBAccessLevel::kReadOnly, DBAccessLevel::kReadOnly));
    });
    AddAccount(shop.File(), u"Reader", readers, u"secret");
    shop->GetPreferences().defaultLayout = shop.customers.layout;
    Must(shop->SavePreferences());

    shop.Close();
    std::filesystem::copy_file(shop.Path().GetPosixPath(), words[1]);
}
