/*
 * Writes records as XML and, where the profile has a stylesheet, transforms that document into the
 * target. For a transformation, PreprocessExport points the manager's path at a temporary file, so
 * the records land there, and PostProcessExport puts the path back before it runs the stylesheet.
 * A non-empty `mDocument` is the sign of this detour, on which the later steps and the destructor
 * rely. Related records are nested inside their field instead of adding rows.
 */
#include "engine/impexp/export/TFExportXML.h"

#include "basekit/core/ErrorString.h"
#include "basekit/io/File.h"
#include "basekit/process/Debug.h"
#include "basekit/thread/Task.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/sets/DBRelatedSet.h"
#include "datacore/store/DBFileError.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/foundation/xml/TF_XSL.h"
#include "engine/impexp/export/DataExportInfo.h"
#include "engine/impexp/export/ExportFormats.h"
#include "engine/impexp/export/ExportFraming.h"
#include "engine/impexp/export/ExportOutput.h"
#include "engine/impexp/export/XMLWriter.h"
#include "engine/impexp/spec/TFXMLExportProfile.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"
#include "strings/export.h"

namespace Zelto {

TFExportXML::~TFExportXML() {
    // The temporary document is owned here and goes away whether the export succeeded, failed or
    // was cancelled. `mDocument` never holds the target's own path.
    if (!mDocument.IsEmpty()) File(mDocument).Delete();
}

// Replaces the base's row scheme: a record with three related records stays one record, whose
// related field holds three data elements.
DBError TFExportXML::TranslateOneRecord(const DBRecordCursor& cursor, TFExportOptions& options,
                                        const TFFileUser& source, File& file, DataExportInfo& info, int level,
                                        bool first, Task& task) {
    ExportStartOfRecord(file, info, cursor);
    ++info.rowsWritten;
    for (info.currentField = 0; info.currentField < info.fields.size(); ++info.currentField) {
        ExportStartOfField(file, info);
        std::shared_ptr<DBRelatedSet> records;
        if (info.GetField().isRelated) records = DBRelatedSet::Create(cursor, info.GetField().spec);
        // A set that is missing or unusable falls back to the record's own cursor. A usable but
        // empty set writes the field's start and end with nothing between them.
        if (records && !records->IsUnusable()) {
            for (DBRecordCursor related(records); related.GetNext() && task.Continue();) {
                TranslateOneFieldRep(related, source, file, info, options, level, first);
            }
        } else {
            TranslateOneFieldRep(cursor, source, file, info, options, level, first);
        }
        ExportEndOfField(file, info);
    }
    ExportEndOfRecord(file, info);
    return {};
}

bool TFExportXML::TranslateOneFieldRep(const DBRecordCursor& cursor, const TFFileUser&, File& file,
                                       DataExportInfo& info, TFExportOptions&, int level, bool first) {
    const ExportField& field = info.GetField();
    info.currentRecord = cursor.GetRecordId();
    // A related field is written once per call, since the caller loops over its records. Any other
    // field goes through its repetitions, so 3 of them are read as 1, 2 and 3.
    const int passes = field.isRelated ? 1 : field.repetitions;
    for (int repetition = 1; repetition <= passes; ++repetition) {
        const DBFieldSpec spec = field.spec.WithRepetition(static_cast<int16_t>(repetition));
        // ReadValue gives an error, so this skips a repetition that could not be read. It leaves
        // no data element, and the remaining ones are still tried.
        if (ReadValue(cursor, spec, info, level, first)) continue;
        // In the file's conventions, which the header declares, whatever formats the window shows.
        if (IsDateOrTimeType(field.type)) info.value.Translate(info.sourceFile.get(), field.type);
        ProcessFieldData(info, field.spec);
        ExportStartOfData(file, info, field.IsRepeating(), field.isRelated);
        bool leftOut = false;
        ExportStr(unistring::EscapeXML(info.value.GetAsView(), leftOut), file, info);
        // Escaping drops characters that XML cannot hold and reports it through `leftOut`; the
        // value is written without them, and the loss is noted.
        if (leftOut) info.NoteValue(ExportNotices::Kind::kCharactersXMLCannotCarry);
        ExportEndOfData(file, info, field.IsRepeating(), field.isRelated);
    }
    return true;
}

// The condition must stay the same as in ExportEndOfData, or start and end tags would no longer
// pair up.
void TFExportXML::ExportStartOfData(File& file, DataExportInfo& info, bool repeating, bool related) {
    if (repeating || related || UsesColumnGrammar(info)) ExportStr(Localized(StringId::kXMLDataStart), file, info);
}

void TFExportXML::ExportEndOfData(File& file, DataExportInfo& info, bool repeating, bool related) {
    if (repeating || related || UsesColumnGrammar(info)) ExportStr(Localized(StringId::kXMLDataEnd), file, info);
}

// Gives null when no profile is set or it is of another kind.
TFXMLExportProfile* TFExportXML::GetXMLProfile() const { return dynamic_cast<TFXMLExportProfile*>(mProfile); }

DBError TFExportXML::PreprocessExport(DataExportInfo& info) {
    ScriptRuntimeBase& runtime = info.window->GetScriptRuntime();
    TFXMLExportProfile* profile = GetXMLProfile();
    if (!runtime.GetCurrentStep().Has(StepFlag::kNoInteract)) {
        if (!SpecifyXMLOptions(mProfile, *info.sourceFile)) return Error::kUserCanceled;
    } else if (profile && profile->GetStylesheet().kind == XMLSourceKind::kCalculation) {
        // Without a dialog, a calculated stylesheet is solved before any record is written, and
        // its result is kept as the request. Changing the kind makes GetXSLSource use that result
        // instead of solving again.
        profile->SetHTTPRequest(runtime.SolveText(TFXMLExportProfile::kXSLSlot));
        profile->GetStylesheet().kind = XMLSourceKind::kHTTP;
    }
    // Only an export with a stylesheet is diverted; without one the records go straight to the
    // target.
    if (profile && profile->GetStylesheet().kind != XMLSourceKind::kNone) SaveExportFileSpec();
    return {};
}

DBError TFExportXML::PostProcessExport(bool success, TFFileUser& source) {
    if (mDocument.IsEmpty()) return {};
    // The path goes back before success is looked at, so the manager has its real target again
    // after a failure too.
    RevertExportFileSpec();
    if (!success) return {};
    unistring stylesheet;
    if (DBError error = GetXSLSource(stylesheet, source)) return error;
    return PerformTransformation(stylesheet);
}

void TFExportXML::GetExportDisplayName(unistring& name) const {
    // During the detour `mPath` names the temporary file, which would mean nothing to the user.
    name = (mDocument.IsEmpty() ? mPath : mSavedTarget).GetName();
}

void TFExportXML::SaveExportFileSpec() {
    mDocument = File::Temporary(u".xml").GetPath();
    // `mPath` refers to the manager's own path, so this assignment redirects the manager as well.
    // `mDocument` must be set by then, since it is what gets copied in.
    mSavedTarget = std::exchange(mPath, mDocument);
}

// `mDocument` stays set, because the transformation still reads it and the destructor deletes it.
void TFExportXML::RevertExportFileSpec() { mPath = mSavedTarget; }

DBError TFExportXML::GetXSLSource(unistring& stylesheet, TFFileUser& source) {
    // The profile can be used without a null test: this is reached only with a document set, which
    // PreprocessExport does only for a profile with a stylesheet.
    const XSLSource& origin = GetXMLProfile()->GetStylesheet();
    switch (origin.kind) {
        case XMLSourceKind::kFile: {
            // A copy, so that expanding variables leaves the profile's stored paths as they are.
            UniversalPathList candidates = origin.paths;
            source.ExpandVariables(candidates);
            if (UniversalPath found; FindFile(candidates, source.GetPath(), found)) {
                stylesheet = found.GetCommandLineFormat();
                return {};
            }
            Debug::Print(Debug::kDiagnostics)
                << "TFExportXML::GetXSLSource - filePathList was empty/didn't exist - kFileMissing";
            // The error names the first candidate, or an empty path if the list has none.
            return DBFileError(Error::kFileMissing, candidates.empty() ? UniversalPath() : candidates.front());
        }
        case XMLSourceKind::kHTTP:
            // The transformation reads a URL from its server, with what it imports and includes from there.
            stylesheet = origin.request;
            return {};
        case XMLSourceKind::kCalculation:
            stylesheet = source.GetScriptRuntime().SolveText(TFXMLExportProfile::kXSLSlot);
            return {};
        default: return Error::kExportOrderInvalid;
    }
}

DBError TFExportXML::PerformTransformation(const unistring& stylesheet) {
    TF_XML::Startup();
    TF_XSL xsl;
    PushWait();
    const bool done = xsl.transform(mDocument.GetCommandLineFormat(), stylesheet, mSavedTarget.GetCommandLineFormat());
    // The wait and the XML library are released before the result is examined, so each return
    // below leaves them balanced.
    PopWait();
    TF_XML::Shutdown();
    if (done) return {};
    // Tested before the other causes, so that a cancelled transformation is not reported as a
    // failed stylesheet.
    if (Task().IsAborted()) return Error::kUserCanceled;
    // A stylesheet whose answer passed its bound fails the export so; any other failed fetch fails the transformation
    // with its reason.
    if (xsl.fetchError == Error::kURLAnswerTooLarge) return xsl.fetchError;
    mSession.ErrorParamText(xsl.errorText);
    return ErrorString(Error::kXSLTransformFailed, xsl.errorText);
}

}  // namespace Zelto
