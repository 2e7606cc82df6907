#pragma once

#include "basekit/core/QuadChar.h"

/// The file types of imports and exports. The codes are stored. Some are there for applications only.
namespace Zelto::TFTranslationData {

inline constexpr QuadChar FTNone{"    "};
/// Whatever can be read: the type is guessed from the file.
inline constexpr QuadChar FTAllAvailable{"ALL "};
inline constexpr QuadChar FTTFPro{"TFPR"};
inline constexpr QuadChar FTTabSep{"TABS"};
inline constexpr QuadChar FTCommaSep{"COMS"};
/// Separated values below a row of field names.
inline constexpr QuadChar FTMerge{"MRGE"};
inline constexpr QuadChar FTHTML{"HTML"};
inline constexpr QuadChar FTXML{"XML "};
inline constexpr QuadChar FTXMLExport{"XMLE"};
inline constexpr QuadChar FTExcel2007Export{"XLXE"};
inline constexpr QuadChar FTEdition{"EDTN"};
inline constexpr QuadChar FTDBase{"DBF "};
inline constexpr QuadChar FTVWorks{"VWKS"};
inline constexpr QuadChar FTODBC{"ODBC"};
inline constexpr QuadChar FTVWorksJ{"VWKJ"};
inline constexpr QuadChar FTExcel2003{"XLS "};
inline constexpr QuadChar FTExcel2007{"XLSX"};
inline constexpr QuadChar FTTextClip{"clpt"};
inline constexpr QuadChar FTPictClip{"clpp"};
inline constexpr QuadChar FTSndClip{"clps"};
inline constexpr QuadChar FTApplication{"APPL"};
/// A folder of files.
inline constexpr QuadChar FTBatchFile{"BTCH"};
inline constexpr QuadChar FTTFTheme{"TFTH"};
inline constexpr QuadChar FTAddOnArchive{"ADON"};
inline constexpr QuadChar FTUserDict{"UPR "};

/// Stored settings of this type stand for FTExcel2007Export.
inline constexpr QuadChar FTExcel2003Export_Obsolete{"XLSE"};
inline constexpr QuadChar FTKudro_Obsolete{"KUDR"};
inline constexpr QuadChar FTSYLK_Obsolete{"SYLK"};
inline constexpr QuadChar FTDIF_Obsolete{"DIF "};
inline constexpr QuadChar FTWKS_Obsolete{"WKS "};
inline constexpr QuadChar FTBasic_Obsolete{"BASC"};
inline constexpr QuadChar FTImageCapture_Obsolete{"IMGC"};

/// Whether nothing has taken the place of a type that is no longer read or written.
constexpr bool IsObsolete(QuadChar type) {
    return type == FTKudro_Obsolete || type == FTSYLK_Obsolete || type == FTDIF_Obsolete || type == FTWKS_Obsolete ||
           type == FTBasic_Obsolete || type == FTImageCapture_Obsolete;
}

}  // namespace Zelto::TFTranslationData
