#pragma once

#include <cstdint>

namespace Zelto {

/// What Get() can be asked for; each is spelled in a formula as it is here, without the "k". The numbers are stored.
/// `DBFileUser::GetValue` answers them: the first group by itself, the second only through an application's override.
enum class DBGetId : uint16_t {
    kPlatform = 1001,  ///< 1 macOS, 2 Windows, 8 anything else.
    kCurrentDate = 1002,
    kFileName = 1005,
    kFilePath = 1006,
    kFoundCount = 1007,
    kAccountName = 1008,
    kPrivilegeSetName = 1012,
    kUserName = 1014,
    kPageNumber = 1015,
    kUUID = 1016,
    kTableRecordCount = 1019,
    kRecordNumber = 1020,
    kSortState = 1027,  ///< 0 unsorted, 1 sorted, 2 partly sorted.
    kCurrentTime = 1029,
    kRecordID = 1037,
    kRecordModificationCount = 1038,
    kRecordAccess = 1043,  ///< 0 none, 1 view, 2 edit.
    kCurrentTimeStamp = 1063,
    kCurrentTimeStampUTC = 1068,
    kEvaluatedRepetition = 1069,
    kPageCount = 1125,

    kLastError = 1003,
    kActiveFieldName = 1004,
    kLayoutCount = 1009,
    kLayoutName = 1010,
    kLayoutNumber = 1011,
    kWindowMode = 1013,
    kActivePortalRow = 1017,
    kActiveRepetition = 1021,
    kRequestCount = 1022,
    kScreenDepth = 1023,
    kScreenHeight = 1024,
    kScreenWidth = 1025,
    kScriptName = 1026,
    kSystemVersion = 1028,
    kLastMessageChoice = 1033,
    kModifierKeys = 1035,
    kActiveFieldValue = 1039,
    kLastErrorDetail = 1041,
    kLayoutAccess = 1042,
    kHighContrast = 1044,
    kToolbarState = 1046,
    kViewStyle = 1047,
    kWindowName = 1048,
    kWindowHeight = 1049,
    kWindowLeft = 1050,
    kWindowTop = 1051,
    kWindowVisible = 1052,
    kWindowWidth = 1053,
    kActiveTableName = 1056,
    kSelectionLength = 1057,
    kSelectionStart = 1058,
    kSystemLanguage = 1059,
    kLayoutTableName = 1061,
    kScriptParameter = 1062,
    kDesktopHeight = 1064,
    kDesktopWidth = 1065,
    kContentHeight = 1066,
    kContentWidth = 1067,
    kAllowAbort = 1070,
    kErrorCapture = 1071,
    kRequestOmits = 1076,
    kOpenRecordCount = 1078,
    kRecordState = 1079,
    kScriptResult = 1080,
    kQuickFindEnabled = 1082,
    kFormattingBarAllowed = 1083,
    kUsesSystemFormats = 1084,
    kWindowZoom = 1085,
    kMenuSetName = 1086,
    kActiveObjectName = 1088,
    kTriggerCurrentPanel = 1097,
    kTriggerTargetPanel = 1098,
    kWindowStyle = 1099,
    kWindowOrientation = 1106,
    kScriptAnimation = 1109,
    kModifiedFields = 1110,
    kScreenScale = 1113,
    kTouchKeyboard = 1117,
    kMenuBarState = 1118,
    kActiveRecordNumber = 1121,
    kOpenDataFiles = 1123,
    kTransactionOpen = 1132,
    kLastErrorLocation = 1134,
    kModelTokensUsed = 1135,
    kTransactionAborts = 1136,
    kWindowUUID = 1140,
};

/// A token holds an id less this base, in one byte.
inline constexpr uint16_t kDBGetIdBase = 1000;
inline constexpr uint16_t kDBFirstGetId = 1001;
inline constexpr uint16_t kDBLastGetId = 1141;

inline constexpr DBGetId kDBCurrentDateOp = DBGetId::kCurrentDate;
inline constexpr DBGetId kDBCurrentTimeOp = DBGetId::kCurrentTime;
inline constexpr DBGetId kDBLocalTimeStampOp = DBGetId::kCurrentTimeStamp;

}  // namespace Zelto
