#pragma once

// The readers of the three kinds of separated text.

#include "engine/impexp/import/TFImportText.h"
#include "engine/impexp/spec/TFTranslationProfile.h"

namespace Zelto {

/// Values, perhaps in quotes, between commas or the profile's delimiter.
class TFImportCOMMA : public TFImportText {
public:
    explicit TFImportCOMMA(TFTranslationProfile* profile, char16_t defaultSeparator = u',') : TFImportText(profile) {
        int choice = 0;
        unistring delimiter;
        const bool chosen = profile && profile->GetFieldDelimiter(choice, delimiter) && !delimiter.empty();
        mFieldSeparator = chosen ? delimiter.front() : defaultSeparator;
    }

    QuadChar GetFileType() const override { return TFTranslationData::FTCommaSep; }
    ProgressType GetProgressType() const override { return ProgressType::kBytes; }
    int64_t GetProgressCurrent() const override { return GetTextPosition(); }
    int64_t GetProgressEnd() const override { return GetImportFileLength(); }
};

/// Values between tabs or the profile's delimiter. Quotes are characters like any other.
class TFImportTAB : public TFImportCOMMA {
public:
    explicit TFImportTAB(TFTranslationProfile* profile) : TFImportCOMMA(profile, u'\t') { mQuotesRecognized = false; }

    QuadChar GetFileType() const override { return TFTranslationData::FTTabSep; }
};

/// Values between the list separators of the target file's locale, below a row of names.
class TFImportMERGE : public TFImportCOMMA {
public:
    explicit TFImportMERGE(TFTranslationProfile* profile) : TFImportCOMMA(profile) {
        mFieldSeparator = mLocale->listSeparator;
        mNamesRowChoice = false;
    }

    using TFImportCOMMA::OpenTranslator;
    bool OpenTranslator(UniversalPath& path) override {
        const bool opened = TFImportCOMMA::OpenTranslator(path);
        mFieldSeparator = mLocale->listSeparator;
        return opened;
    }

    QuadChar GetFileType() const override { return TFTranslationData::FTMerge; }
    int GetFieldNamesRow() const override { return 0; }
};

}  // namespace Zelto
