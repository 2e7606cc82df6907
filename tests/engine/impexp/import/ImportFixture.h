#pragma once

#include <functional>
#include <optional>

#include "basekit/thread/Task.h"
#include "basekit/thread/TaskHandler.h"
#include "engine/impexp/import/TFImportManager.h"
#include "support/engine/ExportFixture.h"

namespace Zelto::Test {

/// Answers the questions of an import from its members, as a user would.
class ScriptedImport : public TFImportManager, public TaskHandler {
public:
    using MappingOption = TFImportOptions::MappingOption;
    using Mapping = std::vector<std::pair<DBFieldSpec, MappingOption>>;

    using TFImportManager::TFImportManager;

    std::filesystem::path source;
    QuadChar type = FTTabSep;
    TImportAction action = TImportAction::kAdd;
    /// Column by column; columns beyond it are not imported. Unless the flags match field names, it holds.
    Mapping mapping;
    std::vector<TImportFlags> flags;
    int namesRow = TFTranslationProfile::kNoNamesRow;
    /// Changes the profile before the source is opened.
    std::function<void(TFTranslationProfile&)> profile;
    /// The progress value at which the user stops the import; negative for never.
    int64_t stopAt = -1;
    /// Called once, as the user stops the import.
    std::function<void()> onStop;
    /// Whether the certificates of servers are checked, as a step may say; by default as the manager decides.
    std::optional<bool> verifies;

    struct Summary {
        bool shown = false;
        int64_t imported = 0;
        int64_t failed = 0;
        int64_t fieldErrors = 0;
        /// What the reader had to tell of the source.
        std::vector<std::string> notices;
    } summary;
    /// The progress values that were reported, in order.
    std::vector<int64_t> progress;

protected:
    Error SpecifyImportFile(UniversalPath& path, QuadChar& fileType, bool& chosenInDialog,
                            TFImportLinkToInfo*) override {
        path = UniversalPath::FromPosixPath(source);
        fileType = type;
        chosenInDialog = true;
        return {};
    }
    Error SetupImport(UniversalPath& path, bool noDialog, bool respecify, bool verify) override {
        GetProfile()->SetFieldNameRow(namesRow);
        if (profile) profile(*GetProfile());
        return TFImportManager::SetupImport(path, noDialog, respecify, verifies.value_or(verify));
    }
    Error SpecifyMapping() override {
        TFImportOptions& options = GetOptions();
        options.SetAction(action);
        options.SetFlag(TImportFlags::kMatchFieldNames, false);
        for (const TImportFlags flag : flags) options.SetFlag(flag, true);
        TFImportOptions::FieldMap& map = options.GetFieldMap();
        for (TFImportFieldMapEntry& entry : map) entry.mapping = MappingOption::kDoNotImport;
        map.resize(std::max(map.size(), mapping.size()));
        for (size_t column = 0; column < mapping.size(); ++column) {
            map[column].field = mapping[column].first.GetFieldKey();
            map[column].mapping = mapping[column].second;
        }
        return {};
    }
    void DoSummary(const unistring&, int64_t imported, int64_t failed, int64_t fieldErrors) override {
        summary = {true, imported, failed, fieldErrors, {}};
        for (const unistring& notice : GetReader()->GetNotices()) summary.notices.push_back(notice.ToUTF8());
    }
    std::unique_ptr<Task> CreateTask() const override {
        return std::make_unique<Task>(0, Task::kCancellable, GetReader()->GetProgressStart(),
                                      GetReader()->GetProgressEnd(), const_cast<ScriptedImport*>(this));
    }
    bool Continue(Task& task) override {
        if (progress.empty() || progress.back() != task.GetCurrent()) progress.push_back(task.GetCurrent());
        const bool goOn = stopAt < 0 || task.GetCurrent() < stopAt;
        if (!goOn && onStop) std::exchange(onStop, nullptr)();
        return goOn;
    }
};

class ImportFixture : public ExportFixture {
protected:
    using MappingOption = ScriptedImport::MappingOption;
    using Mapping = ScriptedImport::Mapping;
    using ConfigureImport = std::function<void(ScriptedImport&)>;

    std::filesystem::path Source() const { return Folder() / "source"; }

    /// Imports Source() into the customers, each column into the field of its place.
    Error TryImport(QuadChar type, const Fields& fields, const ConfigureImport& configure = {}) {
        ScriptedImport manager(Window());
        manager.source = Source();
        manager.type = type;
        for (const DBFieldSpec& field : fields) manager.mapping.emplace_back(field, MappingOption::kImport);
        if (configure) configure(manager);
        const Error error = manager.PerformImport();
        lastSummary = manager.summary;
        return error;
    }

    /// The values of the field in every record of its table, in the order of their creation.
    Texts Values(const DBFieldSpec& field) const { return GetColumn(File(), field); }

    ScriptedImport::Summary lastSummary;
};

}  // namespace Zelto::Test
