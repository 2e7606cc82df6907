// The values of Get() that a file user knows without an application.

#include "basekit/crypto/UUniqueID.h"
#include "datacore/calc/DBData.h"
#include "datacore/calc/DBGetId.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/cursor/DBCursor.h"
#include "datacore/security/DBPrivilegesCatalog.h"

namespace Zelto {

namespace {

constexpr int kOtherPlatform = 8;

}  // namespace

// Starts from an empty value in this file's locale and fills it by id. The ids that concern
// records go to the cursor, and an id with no case here gives an empty value without an error.
Error DBFileUser::GetValue(DBGetId id, const DBCursor* cursor, int16_t repetition, DBData& result) const {
    result.Clear();
    // The number and date setters below are given no locale, so it is set first; the text setters
    // are handed this file instead.
    result.SetLocale(GetLocale());
    switch (id) {
        case DBGetId::kFileName: return result.SetAsText(GetDisplayName(), *this);
        case DBGetId::kFilePath: return result.SetAsText(GetPath().GetUserEntryFormat(), *this);
        case DBGetId::kAccountName: return result.SetAsText(GetAccountName(), *this);
        case DBGetId::kUserName: return result.SetAsText(GetUserName(), *this);
        case DBGetId::kUUID: return result.SetAsText(UUniqueID::GenerateAsHex(), *this);
        case DBGetId::kPrivilegeSetName:
            return result.SetAsText(GetPrivilegesCatalog().GetMemberName(GetPrivilegesKey()), *this);
        case DBGetId::kPlatform: result.SetAsNumber(kOtherPlatform); break;
        case DBGetId::kEvaluatedRepetition: result.SetAsNumber(repetition); break;
        // Both give the number 0 here, not the empty value of an id without an answer.
        case DBGetId::kPageNumber:
        case DBGetId::kPageCount: result.SetAsNumber(0); break;
        // The clock is read anew on each call, so two calls in one evaluation can differ.
        case DBGetId::kCurrentDate: result.SetDateTime(DateTime::Now(), DBDataType::kDate); break;
        case DBGetId::kCurrentTime: result.SetDateTime(DateTime::Now(), DBDataType::kTime); break;
        case DBGetId::kCurrentTimeStamp: result.SetDateTime(DateTime::Now(), DBDataType::kTimeStamp); break;
        case DBGetId::kCurrentTimeStampUTC: result.SetDateTime(DateTime::NowUTC(), DBDataType::kTimeStamp); break;
        case DBGetId::kFoundCount:
        case DBGetId::kTableRecordCount:
        case DBGetId::kRecordNumber:
        case DBGetId::kSortState:
        case DBGetId::kRecordID:
        case DBGetId::kRecordModificationCount:
        // Without a cursor the value stays empty and the call succeeds; with one, the cursor's
        // error is passed on.
        case DBGetId::kRecordAccess: return cursor ? cursor->GetRecordValue(id, result) : Error();
        default: break;
    }
    return {};
}

}  // namespace Zelto
