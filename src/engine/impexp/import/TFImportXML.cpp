/*
 * Imports an XML result document in two stages. OpenTranslator settles where the document and the
 * stylesheet are, lets the user change that where dialogs are allowed, and prepares one local
 * file: fetched if it is remote, transformed if there is a stylesheet, and parsed once in full
 * before any row is read. RestartFile then walks that file for the field definitions, and
 * GetNextRecord, GetNextField and GetNextRepetition take rows, columns and texts from the same
 * parser, forward only. Failures of the preparation and of the walk go to HandleXMLError, which
 * leaves the message and its place in the profile.
 */
#include "engine/impexp/import/TFImportXML.h"

#include <algorithm>
#include <optional>
#include <tuple>

#include "basekit/core/ErrorString.h"
#include "basekit/crypto/ErrorCertificate.h"
#include "basekit/io/Directory.h"
#include "basekit/io/File.h"
#include "basekit/text/ASCIICase.h"
#include "basekit/text/Unicode.h"
#include "datacore/net/DBPermittedListManager.h"
#include "datacore/net/SSLThreadStorage.h"
#include "datacore/net/TFURLParser.h"
#include "datacore/resource/DBResource.h"
#include "datacore/store/DBFileError.h"
#include "engine/impexp/import/TFPXMLParser.h"
#include "engine/impexp/spec/TFXMLImportProfile.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFSession.h"
#include "strings/common.h"

namespace Zelto {

using enum XMLSourceKind;

namespace {

constexpr std::u16string_view s_urlProtocolHttp = u"http://";
constexpr std::u16string_view s_urlProtocolHttps = u"https://";
constexpr std::u16string_view s_urlProtocolHttpPost = u"httppost://";
constexpr std::u16string_view s_urlProtocolHttpsPost = u"httpspost://";
constexpr std::u16string_view s_urlProtocolFtp = u"ftp://";
constexpr std::u16string_view s_urlProtocolFile = u"file://";
/// The protocols of the locations that are fetched; the toolkit opens the others itself.
constexpr std::u16string_view kDownloadProtocols[] = {s_urlProtocolHttp, s_urlProtocolHttps, s_urlProtocolHttpPost,
                                                      s_urlProtocolHttpsPost, s_urlProtocolFtp};

// Counted in graphemes, and applied to the message shown; the profile gets the full text.
constexpr size_t kLongestParseMessage = 140;
constexpr size_t kLongestTransformMessage = 170;

bool IsURL(const unistring& text) {
    return IsDownloadRequest(text) || text.CaseInsensitiveStartsWith(s_urlProtocolFile);
}

UniversalPath ToLocalPath(const unistring& location) {
    if (!IsURL(location)) return UniversalPath::FromPosixPath(location.ToUTF8());
    return UniversalPath::FromPosixPath(TFURLParser::PercentDecode(TFURLParser(location).GetPath().ToUTF8()));
}

/// The order and the separator of the dates that a DATEFORMAT such as "D.m.yyyy" or "yyyy-MM-dd" gives; nothing for
/// one without a day, a month and a year.
std::optional<std::pair<International::DateOrder, char16_t>> DeclaredDateOrder(std::u16string_view format) {
    // By International::DateOrder.
    constexpr std::u16string_view kOrders[] = {u"mdy", u"dmy", u"ymd", u"myd", u"dym", u"ydm"};
    // A run of equal letters counts once: "yyyy-MM-dd" collects "ymd", the third of kOrders, and
    // '-' is the first sign after the first part that is no letter. Signs before the first part
    // are passed over, as the order is still empty there.
    unistring order;
    char16_t separator = 0;
    for (const char16_t unit : format) {
        const char16_t letter = ASCIICase::ToLower(unit);
        if (letter == u'd' || letter == u'm' || letter == u'y') {
            if (order.empty() || order.back() != letter) order += letter;
        } else if (!order.empty() && !separator && !Unicode::IsASCIILetter(unit)) {
            separator = unit;
        }
    }
    const auto found = std::ranges::find(kOrders, order.view());
    // A missing or repeated part, such as "my" or "dmyd", matches no order. "ddMMyyyy" matches
    // "dmy" but has no separator, so it gives nothing either.
    if (found == std::end(kOrders) || !separator) return std::nullopt;
    return std::pair{static_cast<International::DateOrder>(found - std::begin(kOrders)), separator};
}

/// The conventions of a document's values: the file's, with the order and separator of the dates that its DATEFORMAT
/// declares, and the clock and separator of the times of its TIMEFORMAT ("h:mm:ss a", "k:mm:ss "), where they read.
Locale DeclaredLocale(const Locale& file, std::u16string_view dateFormat, std::u16string_view timeFormat) {
    // A copy, so whatever the document does not declare readably stays as the file has it.
    International conventions = file.GetInternational();
    if (const auto date = DeclaredDateOrder(dateFormat))
        std::tie(conventions.dateOrder, conventions.dateSeparator) = *date;
    // "h:mm:ss a" has its hour at 0 and ':' at 1, and its 'a' means a twelve-hour clock; "k:mm:ss
    // " has no 'a' and gives a 24-hour one. In "hhmm" the sign after the hour is a letter, so the
    // times stay as they were. Without an hour letter the second search starts at npos and finds
    // nothing.
    const size_t hour = timeFormat.find_first_of(u"hHkK");
    const size_t separator = timeFormat.find_first_not_of(u"hHkK ", hour);
    if (hour != timeFormat.npos && separator != timeFormat.npos && !Unicode::IsASCIILetter(timeFormat[separator])) {
        conventions.timeSeparator = timeFormat[separator];
        conventions.twelveHourClock = timeFormat.find(u'a') != timeFormat.npos;
    }
    return Locale(conventions);
}

}  // namespace

bool IsDownloadRequest(const unistring& location) {
    return std::ranges::any_of(kDownloadProtocols, [&](auto name) { return location.CaseInsensitiveStartsWith(name); });
}

TFImportXML::TFImportXML(TFXMLImportProfile* profile) : TFImportTranslator(profile), mXMLProfile(*profile) {
    // The names come from the document's field definitions, so there is no row of names to choose.
    mNamesRowChoice = false;
}

// Defaulted here, where TFPXMLParser is a complete type; the header merely declares it, and the
// unique_ptr could not delete it there.
TFImportXML::~TFImportXML() = default;

QuadChar TFImportXML::GetFileType() const { return TFTranslationData::FTXML; }

void TFImportXML::GetDataSourceName(unistring& name) const {
    mXMLProfile.GetDisplayName(name, TFTranslationProfile::DisplayVariant::kSourceKind);
}

bool TFImportXML::EditOptions(UniversalPathList& paths, const DBFileUser& file) {
    UniversalPath base = file.GetPath();
    DBError error;
    // A dialog that was canceled without an error of its own counts as canceled by the user.
    if (!SpecifyDesignTimeXML(&mXMLProfile, paths, file, base, error)) error.KeepFirst(Error::kUserCanceled);
    return !error || Fail(error);
}

// Opening

bool TFImportXML::OpenTranslator(UniversalPath& path) {
    mXMLProfile.SetXMLFileSpec(path);
    // Noted before SolveLocations, which turns kCalculation into kHTTP. Both are put back after
    // DoInitFilter, whether it worked or not, so that the next run solves its calculations again
    // instead of reusing this result.
    const bool calculatedDocument = mXMLProfile.GetXMLIndex() == kCalculation;
    const bool calculatedStylesheet = mXMLProfile.GetXSLIndex() == kCalculation;
    DBError error = SolveLocations();
    // respecify asks even where the step or noDialog would suppress the dialog.
    const bool asks = mSwitches.respecify || (!StepSuppressesDialogs() && !mSwitches.noDialog);
    if (!error && asks && !SpecifyExecutionTimeXML(&mXMLProfile, error)) error.KeepFirst(Error::kUserCanceled);
    if (error) return Fail(error);
    // No step is running that could solve the calculations, so nothing is prepared and mParser may
    // be null, which the reading methods check for.
    if (mDeferred) return true;

    // Read back, since the dialog may have changed the profile's file.
    path = mXMLProfile.GetXMLFileSpec();
    error = DoInitFilter();
    if (calculatedDocument) mXMLProfile.SetXMLIndex(kCalculation);
    if (calculatedStylesheet) mXMLProfile.SetXSLIndex(kCalculation);
    if (error) {
        HandleXMLError(error);
        return false;
    }
    // Tested after the indexes are put back, so a calculated location is no file here, just as a
    // URL is not, and the path takes the profile's short name.
    if (mXMLProfile.GetXMLIndex() != kFile) {
        unistring name;
        mXMLProfile.GetDisplayName(name, TFTranslationProfile::DisplayVariant::kShortName);
        path.SetName(name);
    }
    return true;
}

// Destroying the parser also deletes the temporary files of the download and the transformation.
void TFImportXML::CloseTranslator() { mParser.reset(); }

/// Turns the calculations of the running step into requests.
Error TFImportXML::SolveLocations() {
    const bool document = mXMLProfile.GetXMLIndex() == kCalculation;
    const bool stylesheet = mXMLProfile.GetXSLIndex() == kCalculation;
    if (!mXMLProfile.AreCalculationsLoaded() || (!document && !stylesheet)) return {};
    mDeferred = !IsStepRunning();
    if (mDeferred) return {};

    DBData location;
    if (document) {
        if (Error error = GetScriptRuntime()->SolveCalculation(location, TFXMLImportProfile::kXMLSlot)) return error;
        mXMLProfile.SetXMLHttpString(location.GetAsUnistring());
        // From here on a solved location is handled like an entered one. It may still be a path,
        // which Fetch and SetupXSLURI tell from a URL.
        mXMLProfile.SetXMLIndex(kHTTP);
    }
    if (stylesheet) {
        if (Error error = GetScriptRuntime()->SolveCalculation(location, TFXMLImportProfile::kXSLSlot)) return error;
        mXMLProfile.SetXSLHttpString(location.GetAsUnistring());
        mXMLProfile.SetXSLIndex(kHTTP);
    }
    return {};
}

Error TFImportXML::DoInitFilter() {
    // The parser and its handler write into this state by reference, so it is cleared first;
    // otherwise an old message could be reported for a new failure.
    mState = {};
    try {
        mParser = std::make_unique<TFPXMLParser>(mState);
        UniversalPath document;
        if (Error error = SetupXMLURI(document)) return error;
        if (mXMLProfile.GetXSLIndex() != kNone) {
            unistring stylesheet;
            if (Error error = SetupXSLURI(stylesheet)) return error;
            // Transform points document at its output, so the pass below checks what will be read
            // and not what was fetched.
            if (Error error = Transform(document, stylesheet)) return error;
        }
        return mParser->ValidationPass(document);
    } catch (const std::exception&) {
        return Error::kXMLUnexpectedFailure;
    }
}

Error TFImportXML::SetupXMLURI(UniversalPath& document) {
    if (mXMLProfile.GetXMLIndex() == kHTTP) return Fetch(mXMLProfile.GetXMLHttpString(), u".xml", document);
    document = mXMLProfile.GetXMLFileSpec();
    if (mXMLProfile.GetXMLIndex() != kFile || !document.IsValid()) return Error::kXMLInsufficient;
    // Opened just to learn early whether it can be read: the File is a temporary, and the parser
    // opens the document again by its path.
    const Error error = File(document).Open(File::Permission::kSharedRead);
    if (!error) return {};
    mXMLProfile.SetErrorType(kDocumentError);
    // A limit of the process is told as itself.
    return DBFileError(DBFileError::IsLimit(error) ? error.GetCode() : Error::kCannotOpenFile, error, document);
}

Error TFImportXML::SetupXSLURI(unistring& stylesheet) {
    if (mXMLProfile.GetXSLIndex() == kHTTP) {
        if (Error error = ValidateURI(mXMLProfile.GetXSLHttpString(), stylesheet)) return error;
        if (IsDownloadRequest(stylesheet)) {
            // The transformation connects by itself on this thread, so the host has to be in the
            // thread's storage before it starts.
            SSLThreadStorage::Get().SetHostAddress(TFURLParser(stylesheet).GetHostAddress());
        } else {
            stylesheet = ToLocalPath(stylesheet).GetCommandLineFormat();
        }
        return {};
    }
    if (mXMLProfile.GetXSLIndex() != kFile) return Error::kXMLInsufficient;

    UniversalPathList candidates = mXMLProfile.GetXSLUniversalPathList();
    UniversalPath base = mTargetPath ? *mTargetPath : Directory::GetDirectory(DirectoryType::kDocuments);
    FindOptions options;
    // A running step searches as the script's file does; otherwise the target file serves, if
    // there is one. Either replaces the base folder above and brings its own filter.
    if (const TFFileUser* file = IsStepRunning() ? GetScriptRuntime()->GetFileUser() : mTargetFile) {
        file->ExpandVariables(candidates);
        base = file->GetDefaultParentPath();
        options.filter = file->GetDefaultFileFilter();
    }
    if (candidates.empty()) {
        mXMLProfile.SetErrorType(kStylesheetError);
        return Error::kXMLInsufficient;
    }
    if (UniversalPath found; FindFile(candidates, base, found, options)) {
        stylesheet = found.GetCommandLineFormat();
        return {};
    }
    // Not handed to the transformer, which would also read a file that the filter has refused.
    mState.message = DBError(DBFileError(Error::kFileMissing, candidates.front())).GetErrorDescriptionString();
    // HandleXMLError shows mState.message for this code, so the user reads which file is missing.
    return Error::kXSLTransformFailed;
}

Error TFImportXML::SanityCheck(const unistring& text, bool& isURL) {
    isURL = IsURL(text);
    // Absolute is a letter with a colon, as in "C:/x.xml", or a slash with a letter or digit after
    // it, as in "/Users/x.xml"; "//x" and "/.x" are not.
    const bool absolute = text.size() >= 2 && ((Unicode::IsLetter(text[0]) && text[1] == u':') ||
                                               (text[0] == u'/' && Unicode::IsAlphanumeric(text[1])));
    return isURL || absolute ? Error::kNone : Error::kXMLInsufficient;
}

Error TFImportXML::PostFixLocation(unistring& location) const {
    // One dot and no slash: "data.xml" passes, while "data", "data.old.xml" and "sub/data.xml" do
    // not. Without a target path the name is accepted unchanged.
    const bool bareName = std::ranges::count(location, u'.') == 1 && !location.contains(u'/');
    if (!bareName) return Error::kXMLInsufficient;
    if (mTargetPath) location = Directory(*mTargetPath).MakeUniversalPath(location).GetCommandLineFormat();
    return {};
}

Error TFImportXML::ValidateURI(const unistring& text, unistring& location) const {
    if (text.empty()) return Error::kXMLInsufficient;
    location = text;
    bool isURL = false;
    // An Error is true when it holds a failure, so PostFixLocation runs just for text that is
    // neither a URL nor absolute, and the text is refused when both checks fail.
    if (SanityCheck(text, isURL) && PostFixLocation(location)) {
        location.clear();
        return Error::kNoPrivilege;
    }
    const ScriptRuntimeBase* runtime = GetScriptRuntime();
    // Without a script on the stack there is no file whose privileges would limit the location,
    // and it is accepted.
    const TFFileUser* scriptFile = runtime && runtime->GetCurrentStackFrame() ? runtime->GetFileUser() : nullptr;
    const unistring url = IsURL(location) ? location : s_urlProtocolFile + location;
    return !scriptFile || ScriptRuntimeBase::IsURLAcceptable(url, *scriptFile) ? Error::kNone : Error::kNoPrivilege;
}

Error TFImportXML::Fetch(const unistring& text, const unistring& extension, UniversalPath& file) {
    unistring location;
    if (Error error = ValidateURI(text, location)) return error;
    if (!IsDownloadRequest(location)) {
        // A local document is used where it lies, without a copy.
        file = ToLocalPath(location);
        return {};
    }
    const unistring server = TFURLParser(location).GetHostAddress();
    SSLThreadStorage::Get().SetHostAddress(server);
    // The document goes into a file of its own before the import begins: the session's other work goes on while the
    // server is awaited.
    const auto download = [&](bool verify) {
        // Ends with the lambda, so it is over before IsPermitted turns to the session.
        std::optional<DBSession::OutsideWork> waiting;
        if (GetSession()) waiting.emplace(*GetSession());
        return DBError(mParser->DownloadURLToFile(location, extension, verify, file));
    };
    DBError error = download(mSwitches.verify);
    bool remembered = false;
    // Just a refused encrypted connection is tried again, and just once. The second download gets
    // a new temporary file, and `file` then names that one.
    if (!error.IsConnectionEncryptionError() || !IsPermitted(error, server, remembered)) return error;
    return download(false);
}

Error TFImportXML::Transform(UniversalPath& document, const unistring& stylesheet) {
    const unistring server = TFURLParser(stylesheet).GetHostAddress();
    // The transformation fetches from the stylesheet's server itself, on this thread: an import that checks no
    // certificate reads from there unchecked, as it reads its document.
    std::optional<DBPermittedListManager::ThreadPermit> unchecked;
    if (!mSwitches.verify && IsDownloadRequest(stylesheet)) unchecked.emplace(server);
    DBError error = mParser->ApplyTransformation(document, stylesheet);
    bool remembered = false;
    if (!error.IsConnectionEncryptionError() || !IsPermitted(error, server, remembered)) return error;
    // An answer for this import alone permits the server on this thread until the transformation ends, and nowhere
    // else, as the user's answer for good does from now on.
    std::optional<DBPermittedListManager::ThreadPermit> once;
    if (!remembered) once.emplace(server, error);
    // The first attempt left document untouched, as a failed transformation does, so this one
    // starts from the same input.
    return mParser->ApplyTransformation(document, stylesheet);
}

bool TFImportXML::IsPermitted(DBError& problem, const unistring& server, bool& remembered) const {
    DBPermittedListManager& permitted = DBPermittedListManager::TheManager();
    remembered = permitted.IsPermitted(server, problem);
    if (remembered) return true;
    // The session's call takes problem by reference and may change it. The copy supplies the
    // certificate, goes into the permitted list, and is put back if problem comes out empty.
    const DBError original = problem;
    const bool trusted =
        GetSession() && GetSession()->IsHostPermitted(problem, server, ErrorCertificate::CertificateOf(original),
                                                      remembered) == TFSession::HostTrust::kTrusted;
    // An answer counts as remembered only if it was also one of trust; a refusal is never added to
    // the list.
    remembered = trusted && remembered;
    if (remembered) permitted.Permit(server, original);
    problem.KeepFirst(original);
    return trusted;
}

void TFImportXML::HandleXMLError(const DBError& error) {
    // The message and the place are in mState, which outlives the parser. Later reads find no
    // parser and fail.
    mParser.reset();
    mXMLProfile.SetError(mState.message);
    mXMLProfile.SetSecondaryError(TFXMLImportProfile::kErrorLine, mState.line);
    mXMLProfile.SetSecondaryError(TFXMLImportProfile::kErrorColumn, mState.column);
    const bool isParseError = error == Error::kXMLParseFailed;
    // Other errors explain themselves by their code; these three need the text in mState.
    if (!isParseError && error != Error::kXSLTransformFailed && error != Error::kImportXMLUnreadable) {
        Fail(error);
        return;
    }
    unistring message = mState.message;
    Unicode::TruncateGraphemes(message, isParseError ? kLongestParseMessage : kLongestTransformMessage);
    // The failure says where the parser found the fault, as the session's parameters do.
    const bool placed = isParseError && mState.line > 0;
    Fail(ErrorString(error.GetCode(), placed ? FormatLocalized(StringId::kXMLParsePlace,
                                                               {message.Trimmed(), unistring::NumToString(mState.line),
                                                                unistring::NumToString(mState.column)})
                                             : message));
    if (!GetSession()) return;
    // Line and column belong to a parse error; for the others the session gets empty texts instead
    // of numbers.
    const auto place = [&](int32_t number) { return isParseError ? unistring::NumToString(number) : unistring(); };
    GetSession()->ErrorParamText(message, place(mState.line), place(mState.column));
}

// The header

bool TFImportXML::RestartFile(bool loadNames) {
    TFImportTranslator::RestartFile(loadNames);
    mColumnRepetitions.clear();
    // ReadFieldInfo appends, so the old repetitions must be gone by now. It also moves the walk
    // past the field definitions, which is why RestartData follows, even after a failure.
    const bool succeeded = !loadNames || (mParser && TranslateHeader());
    RestartData();
    return succeeded;
}

bool TFImportXML::TranslateHeader() {
    // Without fields the count is zero, so GetNextRecord stops at once even if the document has
    // rows.
    mRecordCount = mParser->GetFieldCount() > 0 ? mParser->GetRecordCount() : 0;
    return mParser->GetFieldCount() > 0 ? ReadFieldInfo() : Fail(Error::kXMLInsufficient);
}

bool TFImportXML::ReadFieldInfo() {
    mParser->Restart();
    // The three lists grow together, one entry for each field. If the walk fails, the last entries
    // are unfilled and mColumnCount does not include them.
    for (const int64_t count = mParser->GetFieldCount(); mColumnCount < count; ++mColumnCount) {
        if (!mParser->GetNextFieldDef(mColumnNames.emplace_back(), mColumnTypes.emplace_back(),
                                      mColumnRepetitions.emplace_back())) {
            return EndWalk();
        }
    }
    return true;
}

// Records

void TFImportXML::RestartData() {
    TFImportTranslator::RestartData();
    // It points to texts that the parser's handler holds, and these do not outlast the restart.
    mColumn = nullptr;
    if (mParser) mParser->Restart();
}

bool TFImportXML::EndWalk() {
    // The code is copied first, because HandleXMLError destroys the parser. An end without an
    // error just answers false.
    if (const Error error = mParser->GetWalkError()) HandleXMLError(error);
    return false;
}

bool TFImportXML::GetNextRecord() {
    if (!mParser || HasFailed() || mRecordNumber >= mRecordCount) return false;
    mColumn = nullptr;
    if (!mParser->StartRecordData()) return EndWalk();
    // The DATABASE stands before the first row.
    if (mRecordNumber == 0) {
        // Worked out once, before the base class moves on from record 0; later rows use the same
        // conventions.
        mValueLocale = DeclaredLocale(GetValueLocale(), mParser->GetDateFormat(), mParser->GetTimeFormat());
    }
    TFImportTranslator::GetNextRecord();
    return true;
}

bool TFImportXML::GetNextField(DBData* value) {
    // mFieldIndex is the field read last, -1 before the first. With three columns, index 2 gives 2
    // + 1 >= 3 and ends the record.
    if (!mParser || mFieldIndex + 1 >= mColumnCount) return false;
    mColumn = mParser->GetNextColumn();
    if (!mColumn) return EndWalk();
    TFImportTranslator::GetNextField(value);
    // Comes after the base class has moved mFieldIndex, by which SetValue finds the type. front()
    // needs a column of at least one text.
    SetValue(value, mColumn->front());
    return true;
}

bool TFImportXML::GetNextRepetition(DBData* value) {
    // GetNextField has given repetition 1. With a MAXREPEAT of 3 and two texts, 1 >= 2 is false,
    // mRepetition becomes 2 and text [1] is read; then 2 >= 2 ends the field.
    if (!mColumn || mFieldIndex < 0 || mRepetition >= GetRepetitionCount(mFieldIndex) ||
        mRepetition >= std::ssize(*mColumn)) {
        return false;
    }
    TFImportTranslator::GetNextRepetition(value);
    SetValue(value, (*mColumn)[mRepetition - 1]);
    return true;
}

int16_t TFImportXML::GetRepetitionCount(unsigned column) const {
    return column < mColumnRepetitions.size() ? mColumnRepetitions[column] : 1;
}

void TFImportXML::SetValue(DBData* value, const unistring& text) const {
    // A caller may pass null to skip a value; the position has moved on by then.
    if (!value) return;
    const DBDataType type = GetColumnDataType(mFieldIndex);
    value->Clear();
    if (type != DBDataType::kContainer) value->SetAsText(text.view(), mValueLocale, type);
}

}  // namespace Zelto
