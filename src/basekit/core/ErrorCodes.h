#pragma once

#include <cstdint>

namespace Zelto {

/// Every error code of the system, used as Error::kName. The numbers reach scripts, logs and clients: they never
/// change. Scripts see the codes below 3000 and those from 5000 to 5499.
struct ErrorCodes {
    enum Code : int16_t {
        kUnknown = -1,
        kNone = 0,
        kUserCanceled = 1,
        kOutOfMemory = 2,
        kCommandUnavailable = 3,
        kCommandUnknown = 4,
        kCommandInvalid = 5,
        kFileReadOnly = 6,
        kLowMemory = 7,
        kEmptyResult = 8,
        kNoPrivilege = 9,
        kDataMissing = 10,
        kInvalidName = 11,
        kNameExists = 12,
        kInUse = 13,
        kOutOfRange = 14,
        kDivideByZero = 15,
        kRetry = 16,
        kInvalidEncoding = 17,

        kFileMissing = 100,
        kRecordMissing = 101,
        kFieldMissing = 102,
        kRelationshipMissing = 103,
        kScriptMissing = 104,
        kLayoutMissing = 105,
        kTableMissing = 106,
        kIndexMissing = 107,
        kValueListMissing = 108,
        kPrivilegeSetMissing = 109,

        kRecordAccessDenied = 200,
        kFieldNotModifiable = 201,
        kFileLocked = 300,
        kRecordLocked = 301,
        kNoRecordsMatch = 401,
        kXMLParseFailed = 718,
        kXSLTransformFailed = 719,
        kCannotCreateFile = 800,
        kCannotOpenFile = 802,
        kFileInUse = 803,
        kFileDamaged = 805,
        kDiskFull = 809,

        kBufferTooSmall = 20201,
        kEndOfFile = 20401,
        kPermissionDenied = 20402,
        kFileNotOpen = 20404,
        kFileNotFound = 20405,
        kFileExists = 20406,
        kShortRead = 20408,
        kShortWrite = 20409,
    };
};

}  // namespace Zelto
