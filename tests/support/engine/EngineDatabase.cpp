/*
 * Opens the temporary file in a plain session when no factory is given, and makes its user a
 * TFFileUser, as the header's static_casts require.
 */
#include "support/engine/EngineDatabase.h"

namespace Zelto::Test {
namespace {

class PlainSession : public DBSession {
protected:
    DBError CreateFileUserObject(DBFile* file, HBFile* temporary, FileUserPtr& user) override {
        user = TFFileUser::Create(*this, file, temporary);
        return {};
    }
};

}  // namespace

EngineDatabase::EngineDatabase(const Locale& locale, SessionFactory makeSession)
    : TempDatabase(
          locale, makeSession ? makeSession : [] { return std::make_unique<PlainSession>(); }) {}

}  // namespace Zelto::Test
