#pragma once

#include "basekit/io/UniversalPath.h"
#include "engine/impexp/export/TFExportTranslator.h"

namespace Zelto {

class DBFileUser;
class TFSession;
class TFXMLExportProfile;

/// Writes records as XML, always in UTF-8. When the profile names a stylesheet, the manager's path leads to a temporary
/// document from PreprocessExport until PostProcessExport, which transforms that into the real target.
class TFExportXML : public TFExportTranslator {
public:
    TFExportXML(TFSession& session, UniversalPath& path) : TFExportTranslator(path), mSession(session) {}
    /// Removes the temporary files.
    ~TFExportXML() override;

    /// One row, in which a related field has the values of all related records.
    DBError TranslateOneRecord(const DBRecordCursor& cursor, TFExportOptions& options, const TFFileUser& source,
                               File& file, DataExportInfo& info, int level, bool first, Task& task) override;
    bool TranslateOneFieldRep(const DBRecordCursor& cursor, const TFFileUser& source, File& file, DataExportInfo& info,
                              TFExportOptions& options, int level, bool first) override;
    DBError PreprocessExport(DataExportInfo& info) override;
    /// kFileMissing when no stylesheet of a list exists; kXSLTransformFailed, with the reason as its detail.
    DBError PostProcessExport(bool success, TFFileUser& source) override;
    void GetExportDisplayName(unistring& name) const override;

protected:
    /// Lets the user change the profile; false cancels.
    virtual bool SpecifyXMLOptions(TFTranslationProfile*, const DBFileUser&) { return true; }
    /// These bracket the transformation.
    virtual void PushWait() {}
    virtual void PopWait() {}

private:
    /// Around each value. Where fields have elements of their own, a field of one value holds it without these.
    static void ExportStartOfData(File& file, DataExportInfo& info, bool repeating, bool related);
    static void ExportEndOfData(File& file, DataExportInfo& info, bool repeating, bool related);
    TFXMLExportProfile* GetXMLProfile() const;
    void SaveExportFileSpec();
    void RevertExportFileSpec();
    /// The path or the URL to hand to the transformation.
    DBError GetXSLSource(unistring& stylesheet, TFFileUser& source);
    DBError PerformTransformation(const unistring& stylesheet);

    TFSession& mSession;
    /// Each is unset unless there is a stylesheet.
    UniversalPath mSavedTarget;
    UniversalPath mDocument;
};

}  // namespace Zelto
