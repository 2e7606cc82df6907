#pragma once

#include <memory>

namespace Zelto {

class TFImportTranslator;
class TFSession;
class TFTranslationProfile;
class unistring;

/// Makes the reader for a profile. An application subclasses it for readers with dialogs. It must outlive its readers.
class TFImportTranslatorService {
public:
    /// The session may be null.
    explicit TFImportTranslatorService(TFSession* session) : mSession(session) {}
    virtual ~TFImportTranslatorService() = default;

    /// Null for a file type that has no reader.
    std::unique_ptr<TFImportTranslator> Create(TFTranslationProfile& profile);
    TFSession* GetSession() const { return mSession; }

    /// Lets the user change which row holds the field names; false cancels.
    virtual bool SpecifyFirstRowIsData(const unistring& /*sourceName*/, int& /*namesRow*/, TFImportTranslator*) {
        return true;
    }

protected:
    virtual std::unique_ptr<TFImportTranslator> Construct(TFTranslationProfile& profile);

private:
    TFSession* mSession;
};

}  // namespace Zelto
