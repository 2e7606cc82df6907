#include "support/engine/EngineDatabase.h"

namespace Zelto::Test {
namespace {

// TODO(session): use TFSession
class EngineSession : public DBSession {
protected:
    DBError CreateFileUserObject(DBFile* file, HBFile* temporary, FileUserPtr& user) override {
        user = TFFileUser::Create(*this, file, temporary);
        return {};
    }
};

}  // namespace

EngineDatabase::EngineDatabase(const Locale& locale)
    : TempDatabase(locale, [] { return std::make_unique<EngineSession>(); }) {}

}  // namespace Zelto::Test
