#pragma once

#include "datacore/store/DBError.h"
#include "engine/impexp/import/TFImportTranslator.h"
#include "engine/impexp/import/TFSaxHandler.h"

namespace Zelto {

class TFPXMLParser;
class TFXMLImportProfile;

/// Whether a location is a URL that has to be fetched; one of a file need not be.
bool IsDownloadRequest(const unistring& location);

/// Reads a TFPXMLRESULT document from a file or a URL, perhaps after an XSLT transformation. A field has the
/// repetitions that its MAXREPEAT declares, and a column gives as many of them as it holds DATA. Containers are empty.
/// The details of a failure are left in the profile.
class TFImportXML : public TFImportTranslator {
public:
    /// The profile's error types: which of its files is at fault.
    enum ErrorType : int16_t { kDocumentError = 1, kStylesheetError = 2 };

    explicit TFImportXML(TFXMLImportProfile* profile);
    ~TFImportXML() override;

    using TFImportTranslator::OpenTranslator;
    /// Fetches, transforms and checks the whole document. `path` matters when the profile's source is a file.
    bool OpenTranslator(UniversalPath& path) override;
    void CloseTranslator() override;
    bool EditOptions(UniversalPathList& paths, const DBFileUser& file) override;
    /// kXMLInsufficient for a document without fields.
    bool RestartFile(bool loadNames) override;
    void RestartData() override;

    bool GetNextRecord() override;
    bool GetNextField(DBData* value) override;
    bool GetNextRepetition(DBData* value) override;
    int16_t GetRepetitionCount(unsigned column) const override;

    QuadChar GetFileType() const override;
    void GetDataSourceName(unistring& name) const override;

protected:
    virtual bool TranslateHeader();
    virtual bool ReadFieldInfo();
    /// Gives the session the texts for its message, and fails.
    virtual void HandleXMLError(const DBError& error);

    // The application's dialogs, for when the import runs and for when it is set up. False cancels.
    virtual bool SpecifyExecutionTimeXML(TFXMLImportProfile* /*profile*/, DBError& /*error*/) { return true; }
    virtual bool SpecifyDesignTimeXML(TFXMLImportProfile* /*profile*/, UniversalPathList& /*paths*/,
                                      const DBFileUser& /*file*/, UniversalPath& /*base*/, DBError& /*error*/) {
        return true;
    }

private:
    Error SolveLocations();
    Error DoInitFilter();
    Error SetupXMLURI(UniversalPath& document);
    /// The path of the stylesheet, or its URL, which the transformation reads from its server with what it imports
    /// and includes from there.
    Error SetupXSLURI(unistring& stylesheet);
    /// Applies the stylesheet, from a server whose certificate it checks unless the import checks none; where the
    /// certificate is refused and the user lets it pass, applies it again with the server permitted.
    Error Transform(UniversalPath& document, const unistring& stylesheet);
    /// Makes a local file of a URL or a path.
    Error Fetch(const unistring& text, const unistring& extension, UniversalPath& file);
    /// kNoPrivilege for what is no location, or one that the running script may not use.
    Error ValidateURI(const unistring& text, unistring& location) const;
    /// kXMLInsufficient unless the text is a URL or an absolute path.
    static Error SanityCheck(const unistring& text, bool& isURL);
    /// A bare file name is one beside the target file. kXMLInsufficient for any other location.
    Error PostFixLocation(unistring& location) const;
    /// Whether to go on without the check of a server's certificate; `remembered`, whether the user's answer is now
    /// kept for the server.
    bool IsPermitted(DBError& problem, const unistring& server, bool& remembered) const;
    /// Fails when the walk has; answers false.
    bool EndWalk();
    /// Sets the value from one text of the current column, read in `mValueLocale`.
    void SetValue(DBData* value, const unistring& text) const;

    TFXMLImportProfile& mXMLProfile;
    XMLParseState mState;
    std::unique_ptr<TFPXMLParser> mParser;
    std::vector<int16_t> mColumnRepetitions;
    /// The texts of the field that was read last; null before the first of a record.
    const std::vector<unistring>* mColumn = nullptr;
    /// The conventions of the values, from the first row on: the target file's, with the dates and times as the
    /// document declares them.
    Locale mValueLocale{LocaleType::kEnglish};
};

}  // namespace Zelto
