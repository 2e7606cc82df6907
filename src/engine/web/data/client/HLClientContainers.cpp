/*
 * Stores uploads in container fields and fills in the sign-in and the data source of a request.
 * The check and the insert find their field through one shared lookup, so both accept the same
 * names; the check adds the field's type, right and size limit, while the insert moves the
 * window's own record cursor, loads the file into a buffer, writes it in the manager's transaction
 * and ends that transaction. For the sign-in, one method chooses the kind of credentials and a
 * helper stores them.
 */
#include "engine/web/data/ExecuteDAPI.h"
#include "engine/web/data/HLUtils.h"
#include "engine/web/data/client/HLClient.h"

#include "basekit/io/File.h"
#include "basekit/io/UniversalPath.h"
#include "datacore/calc/DBData.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/security/DBAuthenticationInfo.h"
#include "datacore/security/DBPrivilegeExtensions.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/layout/TFLayout.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFWindowModel.h"
#include "engine/web/data/HLTransactionMgr.h"

#include <limits>

namespace Zelto {

namespace {

/// The largest upload into a container field without a size limit of its own: 1 GiB.
constexpr uint32_t kDefaultMaxUploadBytes = 1u << 30;
/// A container's size limit counts thousands of bytes.
constexpr uint64_t kBytesPerLimitUnit = 1024;

/// Resolves a container field of the layout, as a field that a value could be written to.
DBError ResolveContainerField(const TFLayout& layout, TFFileUser& file, HLFieldSpec& spec, DBFieldSpec& fieldSpec) {
    bool related = false;
    FieldLayoutObject* object = nullptr;
    // The target is reset to unknown keys and repetition 1, so nothing of the caller's earlier
    // field can survive the lookup. The last argument of the call turns find mode off, which makes
    // the rules for writing to a record apply.
    fieldSpec = DBFieldSpec(KUnknown, KUnknown, 1);
    const DBError error = HLClient::ValidateAndGetField(layout, file, spec, fieldSpec, related, object, false);
    if (error != Error::kFieldMissing) return error;
    // The bare code is replaced by an error built from the name as the request gave it: "Image",
    // or "Photos::Image" when a table occurrence was named.
    return HLUtils::FieldMissing(spec.tableName.empty() ? spec.fieldName : spec.tableName + "::" + spec.fieldName);
}

}  // namespace

DBError HLClient::checkContainerField(TFFileUser& file, const TFLayout& layout, HLFieldSpec& spec, uint32_t& maxBytes) {
    DBFieldSpec fieldSpec;
    // A return here, or for a field of another type, leaves `maxBytes` as the caller set it.
    if (DBError error = ResolveContainerField(layout, file, spec, fieldSpec)) return error;
    const DBField field(file, fieldSpec);
    const DBField::Definition definition = field.GetFieldDefinition();
    if (!definition.IsContainer()) return Error::kWrongDataType;

    // The result is held back until `maxBytes` is filled, because the caller gets the limit even
    // when the field may not be modified.
    const DBError error = DataEntryModel::CanModifyField(field, DBAccessLevel::kReadWrite, false);
    if (definition.Has(DBField::kMaxLength)) {
        // Held in 32 bits, the largest limits would wrap round to small ones.
        const uint64_t bytes = uint64_t{definition.maxDataLength} * kBytesPerLimitUnit;
        // A limit of 5000 gives 5,120,000 bytes. A limit of 4,194,304 gives 4,294,967,296, one
        // more than 32 bits hold, and is reported as 4,294,967,295.
        maxBytes = static_cast<uint32_t>(std::min<uint64_t>(bytes, std::numeric_limits<uint32_t>::max()));
    } else {
        maxBytes = kDefaultMaxUploadBytes;
    }
    return error;
}

DBError HLClient::insertIntoContainerField(const HLResultSetSpec& spec, TFFileUser& file, TFWindowModel* window,
                                           HLSession* session, HLTransactionMgr* manager, const TFLayout& layout,
                                           const std::string& recordId, const std::string& fieldName,
                                           const std::string& repetition, const std::string& path,
                                           std::optional<uint64_t> modId, std::string& newModId) {
    // A record is named as in any other request: "1e2" or "12abc" must not pass for record 1 or 12.
    uint64_t record = 0;
    if (!ReadRequestNumber(recordId, record)) return Error::kAPIInvalidValue;
    HLFieldSpec fieldSpec;
    fieldSpec.fieldName = fieldName;
    // Without a repetition in the request, the one that a new HLFieldSpec starts with is kept.
    if (!repetition.empty()) {
        uint64_t number = 0;
        // The number is read in 64 bits and compared before the cast: 65537 cut down to 16 bits
        // would be repetition 1. Zero passes here and is left to the field lookup below.
        const bool read = HLUtils::ReadWholeUnsigned(repetition, number);
        // A number that names no repetition is refused, never cut down to one that exists, and so is "2x".
        if (!read || number > static_cast<uint64_t>(std::numeric_limits<int16_t>::max())) {
            return Error::kRepetitionInvalid;
        }
        fieldSpec.repetition = static_cast<int16_t>(number);
    }
    DBFieldSpec target;
    if (DBError error = ResolveContainerField(layout, file, fieldSpec, target)) return error;
    const DBField field(file, target);

    DBRecordCursor& cursor = window->GetRecordCursor();
    // Setting the key does not prove that the record exists; only the test after it does. As this
    // is the window's cursor and not a copy, the window stays on this record afterwards.
    cursor.Set(HBAbstractKey::FromSerial(record));
    if (!cursor.IsOnRecord()) return Error::kRecordMissing;
    // The counts are compared before the file is loaded, so a record changed in the meantime is
    // refused with nothing written. Without a `modId` the upload replaces the content whatever the
    // count.
    if (modId && GetCurrentRecordModIdAsULongLong(cursor) != *modId) return Error::kModCountMismatch;

    const UniversalPath upload = UniversalPath::FromPosixPath(path);
    DBData::Temp buffer = DBData::GetTempDBData();
    DBError error = buffer->GetWritableBinaryData().LoadFromFile(upload, false);
    if (!error) {
        // Reached only with a loaded file. The outcome of the write is handed to commitOrAbort
        // instead of being returned, since a failed write must still end the transaction. The new
        // count is read after the commit, so that it takes in this change.
        error = cursor.PutData(*manager->getTransaction(), *buffer, target, field, nullptr, false);
        error = manager->commitOrAbort(spec, error, session);
        if (!error) newModId = GetCurrentRecordModId(cursor);
    }
    // The upload has been taken, or has failed for good: either way it is not kept.
    (void)File(upload).Delete();
    return error;
}

void HLClient::FillInAuthenticationInfo(HLResultSetSpec& spec, DBAuthenticationInfo& info) {
    info.SetPrivilegeExtension(unistring(DBPrivilegeExtensions::kWebPublishing));
    const unistring account = unistring::FromUTF8(spec.accountName);
    const unistring password = unistring::FromUTF8(spec.password);
    // The order decides when several credentials are present: a token wins over account and
    // password, and the OAuth pair needs the flag and both texts. With the flag set but no
    // password, the account branch is taken.
    if (!spec.authToken.empty()) {
        HLUtils::SetAuthenticationInfo(unistring::FromUTF8(spec.authToken), {}, false, true, true, info);
    } else if (spec.isOAuth && !spec.accountName.empty() && !spec.password.empty()) {
        HLUtils::SetAuthenticationInfo(account, password, false, true, false, info);
    } else {
        HLUtils::SetAuthenticationInfo(account, password, spec.accountName.empty(), false, false, info);
    }
}

void HLClient::FillInDataSourceSpec(HLDataSourceSpec& dataSource, TFWindowModel* window) {
    // Everything is read from what the window shows now, so the wanted layout must be shown before
    // this is called.
    const TFLayout& layout = window->GetLayout();
    dataSource.layoutName = layout.GetName().ToUTF8();
    dataSource.tableName = DBTableAlias(window->GetFileUser(), layout.GetTableAliasKey()).GetName().ToUTF8();
    const UniversalPath& path = window->GetFileUser().GetPath();
    dataSource.databaseName = path.IsEmpty() ? std::string() : path.GetBasename().ToUTF8();
}

void HLUtils::SetAuthenticationInfo(const unistring& first, const unistring& second, bool guest, bool oAuth,
                                    bool tokenOnly, DBAuthenticationInfo& info) {
    // What `first` and `second` hold depends on the flags: a token and nothing, a request id and
    // an identifier, or an account and a password. `oAuth` is tested before `guest`, and
    // `tokenOnly` counts only together with `oAuth`.
    if (oAuth) {
        DBAuthenticationInfo::OAuthCredentials credentials;
        credentials.ClearCredentials();
        if (tokenOnly) {
            credentials.token = unistringSecure(first);
        } else {
            credentials.requestId = unistringSecure(first);
            credentials.identifier = unistringSecure(second);
        }
        info.SetOAuthInfo(credentials);
    } else if (guest) {
        info.SetToPredefined(DBAuthenticationInfo::Type::kGuest);
    } else {
        // A password given without an account name stands for both.
        const unistring& account = first.empty() && !second.empty() ? second : first;
        info.SetToUserNamePassword(account, second);
    }
    info.SetPrivilegeExtension(unistring(DBPrivilegeExtensions::kWebPublishing));
}

}  // namespace Zelto
