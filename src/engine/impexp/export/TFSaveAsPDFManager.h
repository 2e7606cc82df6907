#pragma once

#include <cstdint>

#include "basekit/core/ByteBuffer.h"
#include "basekit/io/FindFile.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/store/DBError.h"

namespace Zelto {

class PageFormatCommon;
class PrintSettingsCommon;
class ScriptRuntimeBase;
class TFWindowModel;
class Task;
struct PDFSettings;

/// Runs Save Records as PDF once, for one window: it settles the options and the target, has a subclass render the
/// pages, and delivers them to a file, to a container field or a variable, or to the PDF that the script has open.
class TFSaveAsPDFManager {
public:
    explicit TFSaveAsPDFManager(TFWindowModel& window) : mWindow(window) {}
    virtual ~TFSaveAsPDFManager() = default;

    /// Fails with kCommandInvalid for an impossible page range or a field that cannot take the document,
    /// kCannotCreateFile, kFieldMissing, kNoPDFOpen, or as the hooks do.
    DBError PerformSaveAsPDF();
    bool ScriptHasFilePath(ScriptRuntimeBase& runtime);

    const UniversalPath& GetPath() const { return mPath; }
    /// Whether the file that was to be appended to did not exist.
    bool IsNewAppendTarget() const { return mNewAppendTarget; }

protected:
    virtual unistring GetCreatorName() { return u"Zelto"; }
    /// Renders into the file at mPath, or without `toFile` into mOutput. `records` is a StepChoice::Records.
    virtual DBError DoPDFFeatureOperation_imp(const PDFSettings&, const PageFormatCommon&, const PrintSettingsCommon&,
                                              uint16_t /*records*/, Task*, bool /*toFile*/) {
        return Error::kCommandUnavailable;
    }
    /// Lets the user adjust the options of a step that names its file, and `result` with them.
    virtual void SpecifySaveAsPDFRuntimeDialog(PDFSettings&, PrintSettingsCommon&, uint16_t& /*records*/,
                                               DBError& /*result*/) {}
    /// Chooses the file when the step names none. By default it is an untitled one in the folder of `path`.
    virtual DBError SpecifySaveAsPDFFile(UniversalPath& path, PDFSettings& settings, uint16_t& records,
                                         PrintSettingsCommon& print, bool showDialog);
    /// Where relative paths start, and which files may be written.
    virtual void SetParentPath(ScriptRuntimeBase& runtime, UniversalPathList& paths, UniversalPath& parent,
                               FileFilter& filter);
    virtual DBError OpenAutomatically(const UniversalPath&, bool /*fullAccess*/) { return Error::kUnknown; }
    virtual DBError CreateEmail(const unistring& /*to*/, const unistring& /*cc*/, const unistring& /*bcc*/,
                                const unistring& /*subject*/, const unistring& /*message*/,
                                const UniversalPath& /*attachment*/, bool /*withDialog*/) {
        return Error::kUnknown;
    }
    virtual bool IgnoreScriptFilePath(ScriptRuntimeBase&) { return false; }
    // The user's last choices, for an application that keeps them
    virtual void SetOpenAfterCreateFlag(bool) {}
    virtual bool GetOpenAfterCreateFlag() { return false; }
    virtual void SetCreateEmailAttachmentFlag(bool) {}
    virtual bool GetCreateEmailAttachmentFlag() { return false; }

    TFWindowModel& mWindow;
    UniversalPath mPath;
    ByteBuffer mOutput;

private:
    DBError GetSaveAsPDFFile(ScriptRuntimeBase& runtime, PDFSettings& settings, uint16_t& records,
                             PrintSettingsCommon& print);
    DBError FindAppendTarget(const UniversalPathList& candidates, const UniversalPath& parent, const FileFilter& filter,
                             PDFSettings& settings);
    DBError SolveFieldTarget(ScriptRuntimeBase& runtime);
    DBError DeliverFile(ScriptRuntimeBase& runtime, const PDFSettings& settings);
    DBError DeliverToField(ScriptRuntimeBase& runtime);

    DBFieldSpec mField;
    unistring mVariableName;
    bool mNewAppendTarget = false;
};

}  // namespace Zelto
