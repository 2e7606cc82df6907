/*
 * Holds the settings of an XML import together with the state of one run. The settings are the
 * kinds and locations of document and stylesheet, which the Read and Write overrides carry to and
 * from the stores. The run's state is the chosen files, the error text, its type and the line and
 * column, and none of it is stored. For each source the kind selects which setting counts, so a
 * caller sets both the kind and the matching value.
 */
#pragma once

#include <array>

#include "engine/impexp/spec/TFTranslationProfile.h"
#include "engine/impexp/spec/XMLSource.h"

namespace Zelto {

class File;

/// Where an XML import finds its document and its stylesheet. The reader leaves the details of a failure here.
class TFXMLImportProfile : public TFTranslationProfile {
public:
    // The step's calculations.
    static constexpr int16_t kXMLSlot = 0;
    // Differs from the export profile, where the stylesheet's calculation is in slot 0.
    static constexpr int16_t kXSLSlot = 1;
    // The kinds of secondary error.
    static constexpr int16_t kErrorLine = 1;
    // Must stay one above kErrorLine, because the accessors subtract kErrorLine to index a
    // two-element array.
    static constexpr int16_t kErrorColumn = 2;

    /// The document of a new profile comes from an HTTP request.
    TFXMLImportProfile() : TFTranslationProfile(TFTranslationData::FTXML) {}

    XMLSourceKind GetXMLIndex() const { return mXMLKind; }
    // Leaves the file name, request and calculation in place, so switching the kind back finds
    // them again.
    void SetXMLIndex(XMLSourceKind kind) { mXMLKind = kind; }
    unistring GetXMLTypeValue() const;
    static XMLSourceKind GetXMLTypeFromValue(const unistring& value);
    const unistring& GetXMLFileName() const { return mXMLFileName; }
    void SetXMLFileName(const unistring& name) { mXMLFileName = name; }
    const unistring& GetXMLHttpString() const { return mXMLRequest; }
    void SetXMLHttpString(const unistring& request) { mXMLRequest = request; }
    const unistring& GetXMLCalcString() const { return mXMLCalculation; }
    void SetXMLCalcString(const unistring& calculation) { mXMLCalculation = calculation; }

    const XSLSource& GetStylesheet() const { return mStylesheet; }
    XMLSourceKind GetXSLIndex() const { return mStylesheet.kind; }
    void SetXSLIndex(XMLSourceKind kind) { mStylesheet.kind = kind; }
    unistring GetXSLTypeValue() const { return mStylesheet.GetTypeValue(); }
    static XMLSourceKind GetXSLTypeFromValue(const unistring& value) { return XSLSource::GetTypeFromValue(value); }
    const unistring& GetXSLFileName() const { return mXSLFileName; }
    // Changes the name that is displayed. The writers store the path list instead, and reading a
    // stylesheet with paths sets the name again from the first one.
    void SetXSLFileName(const unistring& name) { mXSLFileName = name; }
    const UniversalPathList& GetXSLUniversalPathList() const { return mStylesheet.paths; }
    // Does not update the file name, so a caller that wants the new name shown sets it too.
    void SetXSLUniversalPathList(const UniversalPathList& paths) { mStylesheet.paths = paths; }
    const unistring& GetXSLHttpString() const { return mStylesheet.request; }
    void SetXSLHttpString(const unistring& request) { mStylesheet.request = request; }
    const unistring& GetXSLCalcString() const { return mStylesheet.calculation; }
    // The kind must also be kCalculation for a writer to store this formula.
    void SetXSLCalcString(const unistring& calculation) { mStylesheet.calculation = calculation; }
    /// Whether the calculations were read from a step.
    bool AreCalculationsLoaded() const { return mCalculationsLoaded; }

    // The files as they were chosen or found. Not stored.
    const UniversalPath& GetXMLFileSpec() const { return mXMLFile; }
    // Independent of the file name and the kind, neither of which changes here.
    void SetXMLFileSpec(const UniversalPath& path) { mXMLFile = path; }
    const UniversalPath& GetXSLFileSpec() const { return mXSLFile; }
    void SetXSLFileSpec(const UniversalPath& path) { mXSLFile = path; }

    const unistring& GetError() const { return mError; }
    void SetError(const unistring& text) { mError = text; }
    int16_t GetErrorType() const { return mErrorType; }
    void SetErrorType(int16_t type) { mErrorType = type; }
    /// Both do nothing for an unknown kind.
    void GetSecondaryError(int16_t kind, int32_t& value) const;
    // Line and column are kept separately: setting one leaves the other as it was, and both start
    // at 0.
    void SetSecondaryError(int16_t kind, int32_t value);

    using TFTranslationProfile::Read;
    using TFTranslationProfile::Write;
    // As overrides of these names hide the base's other overloads, the using declarations above
    // are needed for calls such as Write(position, key).
    bool Read(SwapIStream& in) override;
    void Write(SwapOStream& out) const override;
    bool Read(const XMLResults& results, const TF_XML_Result* node, const DBCatalogItemList& items,
              const ScriptStep& step) override;
    void Write(const XMLResults& results, TF_XML_Result* node) const override;
    void Read(const DBCatalogItemList& items, const ScriptStep& step) override;
    void Write(DBCatalogItemList& items, ScriptStep& step) const override;

    void GetDisplayNamePrompt(unistring& out, DisplayVariant variant) const override;
    void GetDisplayName(unistring& out, DisplayVariant variant) const override;
    void GetDisplayNamePromptSecondary(unistring& out, DisplayVariant variant) const override;
    void GetDisplayNameSecondary(unistring& out, DisplayVariant variant) const override;

    /// For an application that asks the user; false cancels.
    virtual bool GetUserSettings(File& /*file*/, bool /*respecify*/) { return true; }

private:
    XMLSourceKind mXMLKind = XMLSourceKind::kHTTP;
    unistring mXMLFileName;
    unistring mXMLRequest;
    unistring mXMLCalculation;
    XSLSource mStylesheet;
    // The display name for a file stylesheet, kept beside mStylesheet.paths and not derived from
    // it on each call.
    unistring mXSLFileName;
    UniversalPath mXMLFile;
    UniversalPath mXSLFile;
    unistring mError;
    // Line first, then column.
    std::array<int32_t, 2> mSecondaryErrors{};
    int16_t mErrorType = 0;
    // Becomes true on reading a script step and is not reset by the other readers in this class,
    // so it holds for the object's life.
    bool mCalculationsLoaded = false;
};

}  // namespace Zelto
