#include "datacore/calc/DBData.h"
#include "datacore/records/table/DBTableProxy.h"
#include "engine/session/TFFileUser.h"

namespace Zelto {

// TODO(session): pass these on to the windows and the runtime
using Key = const HBAbstractKey;
std::unique_ptr<DBTableProxy> TFFileUser::ResetTableProxy(Key& t) { return DBFileUser::ResetTableProxy(t); }
void TFFileUser::OnCatalogChange(Key& c, Key& m) { DBFileUser::OnCatalogChange(c, m); }
DBError TFFileUser::OnDataRequest(const DBCursor&, const DBField&, int16_t, DBData&) { return Error::kDataMissing; }
void TFFileUser::OnDataChange(uint32_t c, DBTableProxy& t, Key* r, const DBField* f) {
    DBFileUser::OnDataChange(c, t, r, f);
}
void TFFileUser::OnDataChange(uint32_t c, DBTableProxy& t, const DBRidList& r, const DBField* f) {
    DBFileUser::OnDataChange(c, t, r, f);
}
void TFFileUser::OnFindRequestChange(uint32_t, DBTableProxy&, const DBRequestSet&, Key*, const DBField*) {}
void TFFileUser::OnRelationChange(Key&, Key&, Key*, Key*) {}
void TFFileUser::OnRelationChange(Key&, Key&, const DBRidList&, Key*) {}
DBVarMap& TFFileUser::GetScopedVars() const { return DBFileUser::GetScopedVars(); }
Error TFFileUser::GetValue(DBGetId i, const DBCursor* c, int16_t r, DBData& v) const {
    return DBFileUser::GetValue(i, c, r, v);
}
bool TFFileUser::GetSystemLocale(Locale& l) const { return DBFileUser::GetSystemLocale(l); }
void TFFileUser::GatherModCounts(HBPosition& p) { DBFileUser::GatherModCounts(p); }
void TFFileUser::Recover(Task& t, RecoverInfo& i) { DBFileUser::Recover(t, i); }

}  // namespace Zelto
