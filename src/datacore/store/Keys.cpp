// What the rest of the system relies on in the encoding of keys and in the values of the named ones.

#include "datacore/store/Keys.h"

#include <algorithm>

namespace Zelto {
namespace {

// The list has to be in ascending order of key, since the check below compares neighbours only. A
// new tag goes where its value places it; one that is out of order or repeats a value stops the
// build. Each must also pass IsFreeTag.
constexpr HBAbstractKey kTags[] = {KName,
                                   KDescription,
                                   KItems,
                                   KList,
                                   KNameList,
                                   KCustomList,
                                   KDefaults,
                                   KGlobal,
                                   KLastViewOrdering,
                                   KMemberFlags,
                                   KPrivateMemberFlags,
                                   KModCount,
                                   KModInfo,
                                   KUniqueID,
                                   KSourceUUID,
                                   KOwnerID,
                                   KTags,
                                   KBlob,
                                   KCount,
                                   KFilter,
                                   KFlags,
                                   KFormat,
                                   KLookup,
                                   KParameter,
                                   KPathString,
                                   KSecondaryData,
                                   KSortOrder,
                                   KState,
                                   KUnique,
                                   KValue,
                                   KVersion,
                                   KAliases,
                                   KRequests,
                                   KFormula,
                                   KPolish,
                                   KStorageFormula,
                                   KValidateFormula,
                                   KValidateMessageFormula,
                                   KAIAnnotation,
                                   KAdvancedFlags,
                                   KAutoValue,
                                   KLookupValue,
                                   KMaxValue,
                                   KMessage,
                                   KMinValue,
                                   KBaseDirectories,
                                   KCustomMenuSets,
                                   KCustomMenus,
                                   KFileReferences,
                                   KLayoutDefs,
                                   KScriptDefs,
                                   KThemeDefs,
                                   KValueLists,
                                   KAccessibilityHelpKey,
                                   KAccessibilityTitleKey,
                                   KActiveObjectCalc,
                                   KBaseThemeName,
                                   KBaseThemeVersion,
                                   KCFConditions,
                                   KExternalOptions,
                                   KFieldEntryCalc,
                                   KGuides,
                                   KHideCondition,
                                   KLabelCalc,
                                   KLayoutCalcs,
                                   KLayoutStyleDefs,
                                   KMasterList,
                                   KMetadataDefs,
                                   KPlaceholderText,
                                   KScriptTriggers,
                                   KStyleDefs,
                                   KTabOrder,
                                   KTempTextLayoutCalc,
                                   KCompatibility,
                                   KExportOrder,
                                   KFileFilterSpec,
                                   KImportODBCAuthCalc,
                                   KImportOrder,
                                   KImportProfileEx,
                                   KMailOptions,
                                   KPageFormat,
                                   KPasswordCalc,
                                   KPrintSettings,
                                   KProfile,
                                   KProfileExtended,
                                   KSSpellOptions,
                                   KUserNameCalc,
                                   KStatus,
                                   KHibernation,
                                   KOrigThumbImg,
                                   KThumbNails,
                                   KLargeIcon,
                                   KSmallIcon,
                                   KMiniIcon,
                                   KLocale};

// This list is checked for order alone and not with IsFreeTag, so its keys need not be single
// bytes. KUnknown stands first and KEnd last, so whatever is added between them must also sort
// between them.
constexpr HBAbstractKey kReserved[] = {
    KUnknown,      KLocalToFile, KRelations,  KTableDefs,   KFieldDefs,     KTableAliasDefs,         KFunctionDefs,
    KFontDefs,     KLibraryDefs, KPStoreDefs, KAccountDefs, KPrivilegeDefs, KPrivilegeExtensionDefs, KAuthFileDefs,
    KFileDefaults, KRecords,     KEnd};

// Looks for neighbours of which the left is equal to or above the right, and holds when there are
// none. Equality counts as a failure: in 3, 5, 5 the pair 5, 5 is found and the answer is false.
// Passing therefore also proves that no key occurs twice anywhere in the list.
constexpr bool IsAscending(std::span<const HBAbstractKey> keys) {
    return std::ranges::adjacent_find(keys, std::greater_equal<>()) == keys.end();
}

constexpr bool IsFreeTag(const HBAbstractKey& tag) {
    constexpr HBAbstractKey variableField{32};
    // Both bounds are exclusive, so 15 and 120 are themselves refused. Key 32 and KSRuntimeKey are
    // ruled out one by one, since the bounds alone would not tell them from tags.
    return tag.size() == 1 && tag > HBAbstractKey(15) && tag < HBAbstractKey(120) && tag != variableField &&
           tag != KSRuntimeKey;
}

// Every position holds a key by value, so a larger key would make each position larger too.
static_assert(sizeof(HBAbstractKey) == 16);
static_assert(IsAscending(kTags) && IsAscending(kReserved), "named keys are distinct");
static_assert(std::ranges::all_of(kTags, IsFreeTag));
// GenerateSerialKey answers KUnknown when there is no tree. That must not be mistaken for KNull,
// which means the anchor itself, or for KBegin, which GetKey gives before the first child.
static_assert(KNull != KUnknown && KBegin != KUnknown && KSerNum != KUnknown);
// Walks go in key order, so the counter stored under KSerNum comes ahead of the children numbered
// from 1.
static_assert(KSerNum < HBAbstractKey(1) && KBegin < HBAbstractKey(1));
// Even the largest serial sorts below KRelations, so a walk meets a numbered child before that
// named one.
static_assert(HBAbstractKey(HBAbstractKey::kMaxSerial) < KRelations && HBAbstractKey(HBAbstractKey::kMaxSerial) < KEnd);

// An index is told from a named key by its length.
static_assert(HBInt16Key(0).size() == 3 && KRelations.size() < 3 && HBInt32Key(0).size() == 5);
// Rows sort by the bytes of their paths, so the number needs its high byte first: 255 as 00 FF
// comes before 256 as 01 00. With the low byte first they would be FF 00 and 00 01, and a walk
// would meet 256 before 255.
static_assert(HBInt16Key(255) < HBInt16Key(256));

// Fixed records give five bytes to a key with a 31-bit serial, or to an object's key and a tag, and nine to a record's.
static_assert(HBAbstractKey(0x7FFFFFFF).size() <= 5 && HBAbstractKey(0x0FFFFFFF).size() + KScriptDefs.size() <= 5);
static_assert(HBAbstractKey(HBAbstractKey::kMaxSerial).size() <= 9);

// These four test the edges of the range, which includes both its ends: were it 100 to 199, then
// 100 and 199 would have to be accepted, and 99 and 200 refused.
static_assert(!HBAbstractKey(kTableAliasSerialBase - 1).IsTableAliasKey());
static_assert(HBAbstractKey(kTableAliasSerialBase).IsTableAliasKey());
static_assert(HBAbstractKey(kLastTableAliasSerial).IsTableAliasKey());
static_assert(!HBAbstractKey(kLastTableAliasSerial + 1).IsTableAliasKey());

}  // namespace
}  // namespace Zelto
