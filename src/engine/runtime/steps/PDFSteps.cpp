/*
 * Carries out the script steps that create, open, append to, close and clear a PDF document, and
 * resolves the source, password and type check for printing one. The building steps all work on
 * the active document kept in the session, so create and open refuse to start while it exists, and
 * append and close refuse to run without it. A source comes from a file or from a container value,
 * is handed to the merger, and has its errors translated into codes for scripts. Closing settles
 * the destination before it ends the document, then writes the bytes to a file, a variable or a
 * field.
 */
#include "engine/runtime/ScriptRuntimeBase.h"

#include "basekit/core/ErrorDetail.h"
#include "basekit/core/ErrorString.h"
#include "basekit/io/File.h"
#include "basekit/io/FindFile.h"
#include "basekit/io/UniversalPathList.h"
#include "basekit/media/PDFFileMerger.h"
#include "basekit/process/ApplicationInfo.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/records/cursor/DBCursor.h"
#include "datacore/schema/DBField.h"
#include "datacore/store/DBFileError.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/options/PDFSettings.h"
#include "engine/session/TFWindowModel.h"
#include "strings/media.h"

namespace Zelto {

// The steps that build one PDF document over several steps, and the helpers with which an application prints one.

namespace {

// Holds the dot, since it is both appended to names and given to SameFile. The constant below
// leaves the dot out because it is searched for inside an extension.
constexpr const char16_t* kPDFExtension = u".pdf";
/// What a stored file's extension must hold for it to print as a PDF.
constexpr const char16_t* kPDFExtensionName = u"pdf";
/// The window flag under which a window has no file to take data.
constexpr TStateFlags kNoDataDestination = 0x40000;

bool IsWebClient() { return ApplicationInfo::GetApplicationType() == ApplicationType::kWebClient; }

// In other kinds of application, the web client among them, a step's wish to create directories is
// ignored.
bool MayCreateFolders() {
    const ApplicationType type = ApplicationInfo::GetApplicationType();
    return type == ApplicationType::kDesktop || type == ApplicationType::kServer || type == ApplicationType::kDataAPI;
}

/// What a source held more of than it may, with its limit.
DBError TooComplex(const DBError& error) {
    using Bound = PDFFileMerger::Bound;
    // Pairs a bound with its message. An error whose bound is not listed here goes back unchanged,
    // so a new bound needs a row to get its own text.
    static constexpr std::pair<Bound, ResourceId> kTexts[] = {
        {Bound::kPageTreeDepth, StringId::kPDFPagesTooDeep},
        {Bound::kPages, StringId::kPDFTooManyPages},
        {Bound::kObjects, StringId::kPDFTooManyObjects},
        {Bound::kRepeatedPages, StringId::kPDFPagesRepeated},
    };
    // The detail may be absent, hence the null test in the loop; without it the original error is
    // returned.
    const auto* detail = error.GetExtendedError<PDFBoundDetail>();
    for (const auto& [bound, text] : kTexts) {
        if (detail && detail->GetDetail() == static_cast<int64_t>(bound)) {
            // The texts receive the limit, the bytes and the count in this order, so their
            // placeholders have to follow it.
            const unistring limit = unistring::NumToString(detail->GetLimit());
            const unistring bytes = unistring::NumToString(static_cast<int64_t>(detail->GetBytes()));
            const unistring count = unistring::NumToString(detail->GetCount());
            return ErrorString(Error::kPDFTooComplex, FormatLocalized(text, {limit, bytes, count}));
        }
    }
    return error;
}

/// The merger's codes for a source, as scripts see them.
DBError TranslateSourceError(const DBError& error) {
    // Codes not listed pass through untouched, so errors from finding a file or reading a value
    // can take the same route.
    switch (error.GetCode()) {
        case Error::kNoPrivilege: return Error::kPDFNotPermitted;
        case Error::kPasswordInvalid: return Error::kPDFPasswordInvalid;
        case Error::kFileNotOpen: return Error::kPDFInvalid;
        case Error::kPDFTooComplex: return TooComplex(error);
        default: return error;
    }
}

// The test ignores case: "Report" becomes "Report.pdf", while "Report.PDF" stays as it is.
unistring WithPDFExtension(const unistring& name) {
    return name.CaseInsensitiveEndsWith(kPDFExtension) ? name : name + kPDFExtension;
}

}  // namespace

// A step that has no value for the save type counts as working with a file.
bool ScriptRuntimeBase::IsPDFFromFile() const {
    return mStep->GetListValueOr(GetStepList(), StepSlot::PDFFile::kSaveType, StepChoice::PDFPlace::kFile) ==
           StepChoice::PDFPlace::kFile;
}

unistring ScriptRuntimeBase::GetSourcePDFPassword() {
    // Without the flag the calculation is not evaluated, and the empty password goes to the
    // merger.
    if (!mStep->Has(StepFlag::PDFFile::kPassword)) return {};
    DBData password;
    SolveCalculation(password, StepSlot::PDFFile::kPassword);
    return password.GetAsUnistring();
}

// On a web client source is also an input: the caller's path is the sole candidate and the step's
// own path list is not read. Elsewhere the candidates come from the step, and folder is set to the
// path of the window's file. No candidate at all gives kFileMissing.
DBError ScriptRuntimeBase::FindSourcePDF(TFWindowModel& window, UniversalPath& source, UniversalPath& folder) {
    UniversalPathList candidates;
    if (IsWebClient()) {
        if (!source.IsEmpty()) candidates.push_back(source);
    } else if (mStep->Has(StepFlag::kPath)) {
        mStep->GetUniversalPathList(GetStepList(), candidates, StepSlot::kMain, true);
        folder = window.GetFileUser().GetPath();
    }
    if (candidates.empty()) return Error::kFileMissing;
    if (FindFile(candidates, folder, source)) return {};
    // The file was not found, so this second call works on names alone to fill in source, and the
    // error can then tell which file was missing.
    FindFile(candidates, folder, source, {.nameOnly = true});
    return DBFileError(Error::kFileMissing, source);
}

// Delivers the PDF bytes of a container held in a variable or a field. A container without data of
// its own may still refer to a file, which is then loaded in its place.
DBError ScriptRuntimeBase::ReadSourcePDFValue(TFWindowModel& window, ByteBuffer& pdf) {
    DBFieldSpec field;
    // SolveFieldSpec returns an error, so a true result means failure. A step without a target and
    // a target that can't be solved are both reported as kFieldMissing.
    if (!mStep->Has(StepFlag::kField) || SolveFieldSpec(field, &window.GetCursor())) return Error::kFieldMissing;
    DBData value;
    DBError error = field.IsVariable() ? GetVariable(mVariableName, mVariableRepetition, value)
                                       : window.GetActive().GetCursor(field.GetTableKey()).GetData(value, field);
    if (error) return error;
    if (value.GetDataType() != DBDataType::kContainer) return Error::kCommandUnavailable;

    DBBinaryData& binary = value.GetWritableBinaryData();
    // A total size of 0 means that nothing is embedded. The value's text must then be a valid file
    // reference that resolves to a path; otherwise the source counts as missing.
    if (binary.GetTotalSize() == 0) {
        UniversalPath referenced;
        const unistring text = value.GetAsUnistring();
        if (!DBBinaryData::IsFileReferenceValid(text) ||
            !DBBinaryData::ResolveFileReference(window.GetFileUser(), text, referenced)) {
            return Error::kFileMissing;
        }
        if (DBError failure = binary.LoadFromFile(referenced, referenced.GetType() == UniversalPath::kType_File)) {
            return failure;
        }
    }
    const QuadChar master = binary.GetMasterType();
    // This kind of master stream is written out by the binary itself, while other kinds are copied
    // byte for byte.
    if (master == QuadChar::kType_ZLIB) return binary.WriteStreamToByteBuffer(master, pdf);
    pdf = ByteBuffer(binary.GetData(master));
    return {};
}

DBError ScriptRuntimeBase::DoCreatePDFFileScriptStep(TFWindowModel& window) {
    // Registering under an id in use would replace the open document, so this test protects work
    // already begun.
    if (PDFMergerIsFileIDExist(GetActivePDFID())) return Error::kPDFAlreadyOpen;
    std::shared_ptr<PDFSettings> settings;
    // Settings exist only when the step asks for them. Otherwise a null pointer is registered, and
    // closing takes the merger's bytes directly.
    if (mStep->Has(StepFlag::kRestore)) {
        settings = std::make_shared<PDFSettings>();
        settings->LoadFromCurrentScriptStep(*this);
    }
    return PDFMergerCreatePDFDocument(window.GetFileUser(), GetActivePDFID(), std::move(settings));
}

DBError ScriptRuntimeBase::DoOpenPDFFileScriptStep(TFWindowModel& window, UniversalPath& source,
                                                   UniversalPath& folder) {
    if (PDFMergerIsFileIDExist(GetActivePDFID())) return Error::kPDFAlreadyOpen;
    const unistring password = GetSourcePDFPassword();
    DBError error;
    if (IsPDFFromFile()) {
        error = FindSourcePDF(window, source, folder);
        // The lookup runs only if the source was found. It covers documents under other ids too,
        // and the id found goes into the error.
        if (unistring open; !error && PDFMergerIsSourceFileAlreadyOpened(source, open)) {
            return DBFileError(Error::kPDFAlreadyOpen, source, open);
        }
        if (!error) error = PDFMergerBeginDocument(window.GetFileUser(), source, GetActivePDFID(), password);
    } else {
        ByteBuffer pdf;
        error = ReadSourcePDFValue(window, pdf);
        if (!error) error = PDFMergerBeginDocument(window.GetFileUser(), pdf, GetActivePDFID(), password);
    }
    // Errors from finding or reading the source and from the merger all leave through the same
    // translation.
    return TranslateSourceError(error);
}

DBError ScriptRuntimeBase::DoAppendPDFFileScriptStep(TFWindowModel& window, UniversalPath& source,
                                                     UniversalPath& folder) {
    // Tested before the password and source are resolved, so without an open document no
    // calculation is evaluated and no file is searched for.
    if (!PDFMergerIsFileIDExist(GetActivePDFID())) return Error::kNoPDFOpen;
    const unistring password = GetSourcePDFPassword();
    DBError error;
    if (IsPDFFromFile()) {
        error = FindSourcePDF(window, source, folder);
        if (!error) error = PDFMergerAppendDocument(source, GetActivePDFID(), password);
    } else {
        ByteBuffer pdf;
        error = ReadSourcePDFValue(window, pdf);
        if (!error) error = PDFMergerAppendDocument(pdf, GetActivePDFID(), password);
    }
    return TranslateSourceError(error);
}

DBError ScriptRuntimeBase::DoClosePDFFileScriptStep(TFWindowModel& window, UniversalPath& target,
                                                    UniversalPath& folder) {
    DBData name;
    // The name is solved before the test for an open document, so its calculation runs even if the
    // step then fails. ClosePDFToValue alone uses the result.
    SolveCalculation(name, StepSlot::PDFFile::kFileName);
    if (!PDFMergerIsFileIDExist(GetActivePDFID())) return Error::kCommandInvalid;
    return IsPDFFromFile() ? ClosePDFToFile(window, target, folder) : ClosePDFToValue(window, name.GetAsUnistring());
}

// Picks the file to write. created tells the caller whether target is a new file or the document's
// own source, which decides whether it may be deleted later.
DBError ScriptRuntimeBase::ChoosePDFTarget(TFWindowModel& window, UniversalPath& target, UniversalPath& folder,
                                           bool& created) {
    if (!mStep->Has(StepFlag::kPath)) return Error::kFileMissing;
    UniversalPathList candidates;
    mStep->GetUniversalPathList(GetStepList(), candidates, StepSlot::kMain, true);
    // Without a path in the list, the target is named after the window's file: a file with the
    // basename "Orders" gives "Orders.pdf".
    if (candidates.empty()) {
        UniversalPath named;
        named.SetType(UniversalPath::kType_File);
        named.SetName(window.GetFileUser().GetPath().GetBasename() + kPDFExtension);
        candidates.push_back(named);
    }
    if (IsWebClient()) {
        for (UniversalPath& candidate : candidates) {
            // The name has to be read before the candidate is overwritten. The web client keeps
            // just the name of each candidate and places it in the folder that the caller passed
            // in.
            const unistring name = candidate.GetName();
            candidate = folder;
            candidate.SetName(name);
        }
    } else {
        folder = window.GetFileUser().GetDefaultParentPath();
    }

    // Only a document's own source may be written over: any other existing file is passed over.
    FindOptions options{.createFolders = mStep->Has(StepFlag::kCreateDirectories) && MayCreateFolders(),
                        .replaceExisting = false};
    // A candidate that exists already is not taken, so success here means that target is a new
    // file.
    created = FindAndCreateFile(candidates, folder, target, options);
    if (created) return {};
    UniversalPath source;
    if (DBError error = PDFMergerTargetFilePath(GetActivePDFID(), source)) return error;
    // This call only works out the name of the target, for the comparison and for the error. If
    // the document was opened from "a.pdf", a target of "a.pdf" is accepted, while an existing
    // "b.pdf" gives kCannotCreateFile.
    options.nameOnly = true;
    FindAndCreateFile(candidates, folder, target, options);
    return target.SameFile(source, kPDFExtension) ? DBError() : DBError(DBFileError(Error::kCannotCreateFile, target));
}

// The target is chosen before the document is ended, because ending removes it from the session. A
// target that can't be used therefore leaves the document open for another attempt.
DBError ScriptRuntimeBase::ClosePDFToFile(TFWindowModel& window, UniversalPath& target, UniversalPath& folder) {
    bool created = false;
    if (DBError error = ChoosePDFTarget(window, target, folder, created)) return error;
    ByteBuffer pdf;
    if (DBError error = PDFMergerEndDocument(GetActivePDFID(), pdf)) return error;
    if (pdf.empty()) {
        // A document that came out empty must not leave an empty file, nor empty its source.
        if (created) File(target).Delete();
        return Error::kCommandInvalid;
    }

    File file(target);
    if (DBError error = file.PlatformCreate()) return DBFileError(Error::kCannotCreateFile, error, target);
    DBError error = file.Open(File::Permission::kReadWrite);
    if (!error) error = file.Write(pdf.data(), pdf.size(), 0);
    // The file is closed even after a failed write, and KeepFirst lets the earlier error win over
    // one from closing.
    error.KeepFirst(file.Close());
    // A web client stops once the file is written: opening it and creating an email are left to
    // other kinds of application.
    if (error || IsWebClient()) return error;

    if (mStep->Has(StepFlag::kAutoOpen)) {
        // Full access is passed on only while this very step is running or paused; in other cases
        // the file is opened with false.
        const bool inThisStep = (mRunning || mPaused) && mStep->Id() == StepId::kClosePDFFile;
        error = OpenAutomatically(target, inThisStep && IsRunningWithFullAccess());
    }
    if (mStep->Has(StepFlag::kCreateEmail)) error = CreateEmail({}, {}, {}, {}, {}, target, true);
    return error;
}

// Stores the finished PDF as a container in a variable or field. The destination is checked as far
// as possible before the document is ended, so an unknown field or a repetition below 1 leaves the
// document open.
DBError ScriptRuntimeBase::ClosePDFToValue(TFWindowModel& window, const unistring& name) {
    if (!mStep->Has(StepFlag::kField)) return Error::kCommandUnavailable;
    DBFieldSpec field;
    if (DBError error = SolveFieldSpec(field, &window.GetCursor())) return error;
    const bool isVariable = field.IsVariable();
    const unistring variable = isVariable ? mStep->GetTextData(GetStepList(), ScriptStep::kTargetVariableSlot) : u"";
    const DBField definition(window.GetFileUser(), field);
    if (!isVariable && (field.GetRepetition() < 1 || !definition.Exists())) return Error::kFieldMissing;

    ByteBuffer pdf;
    if (DBError error = PDFMergerEndDocument(GetActivePDFID(), pdf)) return error;
    // A document that came out empty stores nothing.
    if (pdf.empty()) return Error::kCommandInvalid;

    DBData value;
    DBBinaryData& binary = value.GetWritableBinaryData();
    // The bytes go in as the PDF stream first, and the file name is then added as a separate
    // stream of the same container.
    if (DBError error = binary.LoadFromBytes({}, QuadChar::kType_PDF, BlobProxy(pdf.data(), pdf.size()))) return error;
    // An empty name falls back to the basename of the window's file.
    const unistring fileName = WithPDFExtension(name.empty() ? window.GetFileUser().GetPath().GetBasename() : name);
    ByteBuffer names;
    // The name stream holds a path list, here with a single entry that has a name and no folder.
    if (DBError error =
            UniversalPathListToByteBuffer({UniversalPath(UniversalPath::kType_File, {}, fileName)}, names)) {
        return error;
    }
    if (DBError error = binary.InsertStream(QuadChar::kType_FNAME, BlobProxy(names.data(), names.size()))) return error;

    // Both kinds of destination need a current stack frame. Without one the step ends with
    // kCommandInvalid, as it does for a field that is not a container.
    const bool hasFrame = GetCurrentStackFrame() != nullptr;
    if (isVariable && hasFrame) return SetVariable(variable, mVariableRepetition, value, true);
    if (isVariable || !hasFrame || definition.GetDataType() != DBDataType::kContainer) return Error::kCommandInvalid;
    return InternalSetField(window, field, value, true);
}

// Ends and drops every document in the session, not just the active one.
DBError ScriptRuntimeBase::DoClearPDFFileScriptStep(TFWindowModel& /*window*/) {
    return PDFMergerDisposeAllDocuments();
}

// Printing a PDF, for an application

int ScriptRuntimeBase::PDFPrintGetSourceType() const {
    int32_t source = 0;
    // A source is taken from the step only if it could be read and is one of the two known values.
    if (!mStep->GetListValue(GetStepList(), StepSlot::PrintPDF::kSource, source) &&
        (source == StepChoice::PrintPDFSource::kFile || source == StepChoice::PrintPDFSource::kContainer)) {
        return source;
    }
    // Otherwise the path flag decides: a step with a path prints a file, one without prints a
    // container.
    return mStep->Has(StepFlag::kPath) ? StepChoice::PrintPDFSource::kFile : StepChoice::PrintPDFSource::kContainer;
}

DBError ScriptRuntimeBase::PDFPrintResolvePassword(unistring& password) {
    password.clear();
    unistring formula;
    // The formula's text is looked at first, so a password that is switched on but left blank
    // stays empty and is not evaluated.
    if (mStep->Has(StepFlag::PDFFile::kPassword) &&
        !mStep->GetCalculationString(GetStepList(), formula, StepSlot::PrintPDF::kPassword) && !formula.empty()) {
        password = SolveText(StepSlot::PrintPDF::kPassword);
    }
    return {};
}

DBError ScriptRuntimeBase::PDFPrintResolveSourceData(TFWindowModel& window, DBData& value) {
    if (PDFPrintGetSourceType() != StepChoice::PrintPDFSource::kContainer || !mStep->Has(StepFlag::kField)) {
        return Error::kCommandInvalid;
    }
    DBFieldSpec field;
    if (DBError error = SolveFieldSpec(field, &window.GetCursor())) return error;
    if (!field.IsVariable()) {
        // The field's type is checked before its data is read, so a field of another type fails
        // without a read.
        if (DBField(window.GetFileUser(), field).GetDataType() != DBDataType::kContainer) {
            return Error::kPrintNeedsContainer;
        }
        if (DBError error = window.GetData(value, field, false)) return error;
    } else {
        const unistring name = mStep->GetTextData(GetStepList(), ScriptStep::kTargetVariableSlot);
        if (name.empty()) return Error::kFieldMissing;
        // Repetitions count from 1, so a spec with 0 or less asks for repetition 1.
        const FixPt repetition = field.GetRepetition() < 1 ? FixPt(1) : FixPt(field.GetRepetition());
        // GetVariable returns an error, so the second call runs only when the first fails. It
        // tries repetition 0, and the variable counts as missing when both fail.
        if (GetVariable(name, repetition, value) && GetVariable(name, 0, value)) return Error::kFieldMissing;
    }
    // A variable can hold any type, so it is this test that rejects one without a container.
    return value.GetDataType() == DBDataType::kContainer ? Error::kNone : Error::kPrintNeedsContainer;
}

DBError ScriptRuntimeBase::PDFPrintValidateData(const DBData& value) const {
    if (!value.IsExportable()) return Error::kPrintDataUnsupported;
    const DBBinaryData& binary = value.GetBinaryData();
    // A PDF master stream is enough by itself. Other data passes if its stored file name has an
    // extension containing "pdf" in any case, so "scan.PDF" is accepted and "scan.png" gives
    // kPrintNotPDF.
    if (binary.GetMasterType() == QuadChar::kType_PDF) return {};
    return binary.GetExtensionFromFNAM().CaseInsensitiveContains(kPDFExtensionName) ? Error::kNone
                                                                                    : Error::kPrintNotPDF;
}

TFFileUser* ScriptRuntimeBase::GetDataDest() {
    TFWindowModel* window = GetWindow(true);
    // Null means that there is no file to take data. With no window at all the flag can't apply,
    // and the runtime's file is returned.
    if (window && window->HasFlag(kNoDataDestination)) return nullptr;
    return GetFileUser();
}

}  // namespace Zelto
