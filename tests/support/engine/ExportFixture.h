/*
 * Runs TFExportManager exports without a user: TryExport fills a ScriptedExport, and PerformExport
 * comes back to its overrides for path, type, options and delimiter. A new manager is built for
 * each export, so no answer carries over to the next, while the target path stays the same. Export
 * and Python then look at the file written there.
 */
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/impexp/export/TFExportManager.h"
#include "engine/impexp/spec/TFTranslationData.h"
#include "engine/impexp/spec/TFXMLExportProfile.h"
#include "engine/session/TFWindowModel.h"
#include "support/datacore/RecordBuilder.h"
#include "support/engine/SessionFixture.h"

namespace Zelto::Test {

using namespace TFTranslationData;

/// Answers the questions of an export from its members, as a user would.
class ScriptedExport : public TFExportManager {
public:
    std::filesystem::path target;
    QuadChar type = FTTabSep;
    TFExportOptions choices;
    /// Leaves the options as the file remembers them.
    bool keepsOptions = false;
    bool acceptsOptions = true;
    bool opened = false;
    TFXMLExportProfile xml;
    char16_t mergeDelimiter = u';';

protected:
    bool AskForExportFile(UniversalPath& path, DataExportInfo& info, TFExportOptions&) override {
        path = UniversalPath::FromPosixPath(target);
        info.fileType = type;
        // Asks for the file to be opened after the export, which reaches OpenExportedFile and lets
        // TryExport check `opened`.
        info.autoOpen = true;
        return true;
    }
    std::unique_ptr<TFExportTranslator> CreateExportTranslator(QuadChar fileType, TFWindowModel& window) override {
        // The cast gives null for a profile of another kind, so `xml` counts only in an XML
        // export. It is copied before the base class makes the translator.
        if (auto* profile = dynamic_cast<TFXMLExportProfile*>(mInfo.profile.get())) *profile = xml;
        return TFExportManager::CreateExportTranslator(fileType, window);
    }
    bool ShowExportOrderDialog(TFWindowModel&, TFExportOptions& options) override {
        if (!keepsOptions) options = choices;
        // A refusal skips CleanUpExportOrder; with acceptance, a true result from it still turns
        // the dialog's answer into false.
        return acceptsOptions && !CleanUpExportOrder();
    }
    DBError OpenExportedFile(UniversalPath&) override {
        opened = true;
        return {};
    }
    char16_t GetMergeDelimiter() const override { return mergeDelimiter; }
};

class ExportFixture : public testing::Test, public SessionFixture {
protected:
    using Fields = std::vector<DBFieldSpec>;
    using Configure = std::function<void(ScriptedExport&)>;

    std::filesystem::path Target() const { return Folder() / "target"; }

    /// In UTF-8 unless `configure` says otherwise.
    Error TryExport(QuadChar type, const Fields& fields, const Configure& configure = {}) {
        ScriptedExport manager;
        manager.target = Target();
        manager.type = type;
        manager.choices.options.characterSet = ExportCharSet::kUTF8;
        for (const DBFieldSpec& field : fields) manager.choices.entries.push_back({field, {}});
        // Runs last, so it can replace the defaults above, the UTF-8 character set among them.
        if (configure) configure(manager);
        const Error error = manager.PerformExport(Window());
        // The file must have been opened exactly when the export succeeded or ended in a mere
        // warning.
        EXPECT_EQ(manager.opened, !error || TFExportManager::IsWarning(error));
        return error;
    }

    std::string Export(QuadChar type, const Fields& fields, const Configure& configure = {}) {
        // A warning fails here too, so a test that expects one calls TryExport.
        EXPECT_EQ(TryExport(type, fields, configure), Error::kNone);
        return ReadFile(Target());
    }

    static Configure In(ExportCharSet::Code charSet) {
        return [charSet](ScriptedExport& manager) { manager.choices.options.characterSet = charSet; };
    }

    DBFieldSpec AddCustomerField(const unistring& name, DBDataType type = DBDataType::kText, uint16_t repetitions = 1) {
        return AddField(File(), customers.occurrence, name, type,
                        [repetitions](DBField& field) { field.SetMaxRepetitions(repetitions); });
    }

    /// What Python prints about the exported file, whose name it has as `path`.
    std::string Python(const std::string& source) const {
        const ProgramResult result = RunPython("import sys\npath = sys.argv[1]\n" + source, {Target()});
        EXPECT_EQ(result.status, 0);
        return result.output;
    }
};

}  // namespace Zelto::Test
