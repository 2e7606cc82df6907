/*
 * Prepares an XML result document on disk and then walks it as a stream of events. Downloads and
 * transformations go into temporary files that last as long as this object. ValidationPass parses
 * the whole document and must succeed before a walk, since it sets the document to walk. Restart
 * rewinds, and the reading methods share NextEvent, which moves the parser on until the handler
 * has an event. The walk only goes forward, so fields are read before rows, and columns after
 * their row has been started.
 */
#include "engine/impexp/import/TFPXMLParser.h"

#include "basekit/io/File.h"
#include "basekit/thread/Task.h"
#include "datacore/store/DBFileError.h"
#include "engine/foundation/xml/TF_XSL.h"
#include "engine/foundation/xml/libxml/LibxmlFile.h"
#include "engine/impexp/export/XMLReceiver.h"

namespace Zelto {

TFPXMLParser::TFPXMLParser(XMLParseState& state) : mState(state), mHandler(state) {
    static_cast<void>(TF_XML::Startup());
    mParser = mToolkit.GetParser(TF_XML_Parser::kSAX);
    const auto settings = mParser->GetSettings();
    settings->SetOption(TF_XML_Settings::kNoDTDValidation, true);
    static_cast<void>(mParser->Initialize(settings));
    mParser->SetSAXHandler(&mHandler);
}

TFPXMLParser::~TFPXMLParser() {
    // Released before Shutdown, while the toolkit it came from is still up. The files go last,
    // when no parser can be using them.
    mParser = nullptr;
    static_cast<void>(TF_XML::Shutdown());
    for (const UniversalPath& path : mTemporaryFiles) static_cast<void>(File(path).Delete());
}

// Preparing

const UniversalPath& TFPXMLParser::MakeTemporaryFile(const unistring& extension) {
    // Listed as soon as it is made, so the destructor deletes it even if the step that should fill
    // it fails.
    return mTemporaryFiles.emplace_back(File::Temporary(extension).GetPath());
}

Error TFPXMLParser::DownloadURLToFile(const unistring& url, const unistring& extension, bool checkCertificates,
                                      UniversalPath& file) {
    file = MakeTemporaryFile(extension);
    if (!file.IsValid()) return Error::kFileNotFound;
    return XMLReceiver::DownloadTo(url, file, checkCertificates);
}

DBError TFPXMLParser::ApplyTransformation(UniversalPath& document, const unistring& stylesheet) {
    const UniversalPath output = MakeTemporaryFile(u".outtemp");
    TF_XSL transformer;
    if (!transformer.transform(document.GetCommandLineFormat(), stylesheet, output.GetCommandLineFormat())) {
        // Replaces the whole state, so no place from an earlier parse stays beside this message.
        mState = {transformer.errorText};
        // Asked first, because an aborted transformation also comes back as a failed one.
        if (Task().IsAborted()) return Error::kUserCanceled;
        const DBError fetch = transformer.fetchError;
        // A server that answers without success says so, with its status, as it does for the document.
        if (fetch == Error::kURLAnswerTooLarge || fetch == Error::kFileNotFound || fetch.IsConnectionEncryptionError())
            return fetch;
        return Error::kXSLTransformFailed;
    }
    document = output;
    mTransformed = true;
    return {};
}

Error TFPXMLParser::ValidationPass(const UniversalPath& document) {
    Restart();
    mHandler.Begin(TFSaxHandler::Pass::kCounting);
    if (mParser->Parse(mParser->GetInputSource(document)) || mHandler.HasError()) return GetParseError();
    // Set after the pass has succeeded, so a walk does not start on a document that failed it.
    mDocument = document;
    return {};
}

// Walking

void TFPXMLParser::Restart() {
    mParser->ParseReset();
    mWalkOpen = mWalkEnded = mInRow = false;
    mWalkError.Clear();
}

TFPXMLParser::Event TFPXMLParser::NextEvent() {
    // The document is opened by the first call after Restart, not by Restart itself.
    if (!std::exchange(mWalkOpen, true)) {
        mHandler.Begin(TFSaxHandler::Pass::kWalking);
        // Must exist before ParseFirst, to see the opening of the file.
        const LibxmlFile::Watch files;
        mWalkEnded = !mParser->ParseFirst(mParser->GetInputSource(mDocument));
        // A document that could not be opened for a limit of the process is told as that limit.
        const Error opening = files.ParseError();
        if (mWalkEnded) mWalkError = DBFileError::IsLimit(opening) ? opening : Error(Error::kCannotOpenFile);
    }
    while (!mWalkEnded) {
        // An event that is already waiting is handed out before the parser moves on.
        if (const Event event = mHandler.TakeEvent(); event != Event::kNone) return event;
        mWalkEnded = !mParser->ParseNext();
        // The pull parser tells of warnings in the same way, so a message counts only when the walk stops.
        if (mWalkEnded && mHandler.HasError() && !mHandler.HasReachedEnd()) mWalkError = GetParseError();
    }
    return Event::kNone;
}

bool TFPXMLParser::GetNextFieldDef(unistring& name, DBDataType& type, int16_t& repetitions) {
    for (Event event; (event = NextEvent()) != Event::kField;) {
        // The end and a failure look alike here; the caller tells them apart by the walk's error.
        if (event == Event::kNone) return false;
    }
    name = mHandler.GetFieldName();
    type = mHandler.GetFieldType();
    repetitions = mHandler.GetFieldRepetitions();
    return true;
}

bool TFPXMLParser::StartRecordData() {
    for (Event event; (event = NextEvent()) != Event::kRow;) {
        // Ends the walk without reading on and without an error. Columns left over from the
        // previous row are passed over by this loop.
        if (event == Event::kResultSetEnd) mWalkEnded = true;
        if (mWalkEnded) return mInRow = false;
    }
    return mInRow = true;
}

const std::vector<unistring>* TFPXMLParser::GetNextColumn() {
    while (mInRow) {
        const Event event = NextEvent();
        if (event == Event::kColumnEnd) return &mHandler.GetColumnValues();
        // After the row's end, further calls answer null until StartRecordData finds another row.
        mInRow = event != Event::kRowEnd && event != Event::kNone;
    }
    return nullptr;
}

}  // namespace Zelto
