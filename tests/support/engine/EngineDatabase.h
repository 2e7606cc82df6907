#pragma once

#include "engine/session/TFFileUser.h"
#include "support/datacore/TempDatabase.h"

namespace Zelto::Test {

/// A TempDatabase whose file users are the engine's, with their layouts, scripts, themes and menus.
class EngineDatabase : public TempDatabase {
public:
    /// Without `makeSession` the sessions are plain ones, which have neither windows nor a script runtime.
    explicit EngineDatabase(const Locale& locale = Locale(), SessionFactory makeSession = {});

    TFFileUser& File() const { return static_cast<TFFileUser&>(TempDatabase::File()); }
    TFFileUser* operator->() const { return &File(); }

    TFFileUser& Reopen(const DBAuthenticationInfo& credentials = {}, const DBOpenOptions& options = {}) {
        return static_cast<TFFileUser&>(TempDatabase::Reopen(credentials, options));
    }
    TFFileUser& OpenInNewSession(const DBAuthenticationInfo& credentials = {}) {
        return static_cast<TFFileUser&>(TempDatabase::OpenInNewSession(credentials));
    }
};

}  // namespace Zelto::Test
