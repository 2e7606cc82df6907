#pragma once

// The named keys. Their values are part of the file format: they never change, and a new one takes the next free value.
// Tags are one byte. Those from 4 to 15 and from 120 to 127 are free for a class to give meanings under its own nodes.

#include "datacore/store/HBAbstractKey.h"

namespace Zelto {

/// No key. As a path, the node itself.
inline constexpr HBAbstractKey KNull{};
/// Names nothing: not created yet, not found or not resolved. Its serial number is 0.
inline constexpr HBAbstractKey KUnknown = HBAbstractKey::Reserved(0);
/// Before and after every member and record.
inline constexpr HBAbstractKey KBegin{0};
inline constexpr HBAbstractKey KEnd = HBAbstractKey::Reserved(0xEF);
/// The data source of a table that is in the file itself.
inline constexpr HBAbstractKey KLocalToFile = HBAbstractKey::Reserved(1);
/// The last serial key that a node has given out, as a key. It sorts before them all.
inline constexpr HBAbstractKey KSerNum{0};

// These three are also the keys of the built-in privilege sets.
inline constexpr HBAbstractKey KIndex{1};
inline constexpr HBAbstractKey KType{2};
inline constexpr HBAbstractKey KCatalog{3};

inline constexpr HBAbstractKey KStandardMenuSet{1};
inline constexpr HBAbstractKey KStepList{4};
inline constexpr HBAbstractKey KSRuntimeKey{77};

/// Base tables count up from the first of these; table occurrences from the second, up to the third.
inline constexpr uint64_t kTableSerialBase = 128;
inline constexpr uint64_t kTableAliasSerialBase = 0x104080;
inline constexpr uint64_t kLastTableAliasSerial = 0x20407F;

// What every catalog and member may hold
inline constexpr HBAbstractKey KName{16};
inline constexpr HBAbstractKey KDescription{17};
inline constexpr HBAbstractKey KItems{18};
inline constexpr HBAbstractKey KList{19};
inline constexpr HBAbstractKey KNameList{20};
inline constexpr HBAbstractKey KCustomList{21};
inline constexpr HBAbstractKey KDefaults{22};
inline constexpr HBAbstractKey KGlobal{23};
inline constexpr HBAbstractKey KLastViewOrdering{24};
inline constexpr HBAbstractKey KMemberFlags{25};
inline constexpr HBAbstractKey KPrivateMemberFlags{26};
inline constexpr HBAbstractKey KModCount{27};
inline constexpr HBAbstractKey KModInfo{28};
inline constexpr HBAbstractKey KUniqueID{29};
inline constexpr HBAbstractKey KSourceUUID{30};
inline constexpr HBAbstractKey KOwnerID{31};
inline constexpr HBAbstractKey KTags{33};

// General properties
inline constexpr HBAbstractKey KBlob{34};
inline constexpr HBAbstractKey KCount{35};
inline constexpr HBAbstractKey KFilter{36};
inline constexpr HBAbstractKey KFlags{37};
inline constexpr HBAbstractKey KFormat{38};
inline constexpr HBAbstractKey KLookup{39};
inline constexpr HBAbstractKey KParameter{40};
inline constexpr HBAbstractKey KPathString{41};
inline constexpr HBAbstractKey KSecondaryData{42};
inline constexpr HBAbstractKey KSortOrder{43};
inline constexpr HBAbstractKey KState{44};
inline constexpr HBAbstractKey KUnique{45};
inline constexpr HBAbstractKey KValue{46};
inline constexpr HBAbstractKey KVersion{47};
inline constexpr HBAbstractKey KAliases{48};
inline constexpr HBAbstractKey KRequests{49};

// Formulas
inline constexpr HBAbstractKey KFormula{50};
inline constexpr HBAbstractKey KPolish{51};
inline constexpr HBAbstractKey KStorageFormula{52};
inline constexpr HBAbstractKey KValidateFormula{53};
inline constexpr HBAbstractKey KValidateMessageFormula{54};

// Fields
inline constexpr HBAbstractKey KAIAnnotation{55};
inline constexpr HBAbstractKey KAdvancedFlags{56};
inline constexpr HBAbstractKey KAutoValue{57};
inline constexpr HBAbstractKey KLookupValue{58};
inline constexpr HBAbstractKey KMaxValue{59};
inline constexpr HBAbstractKey KMessage{60};
inline constexpr HBAbstractKey KMinValue{61};

// Catalogs whose keys also name properties
inline constexpr HBAbstractKey KBaseDirectories{62};
inline constexpr HBAbstractKey KCustomMenuSets{63};
inline constexpr HBAbstractKey KCustomMenus{64};
inline constexpr HBAbstractKey KFileReferences{65};
inline constexpr HBAbstractKey KLayoutDefs{66};
inline constexpr HBAbstractKey KScriptDefs{67};
inline constexpr HBAbstractKey KThemeDefs{68};
inline constexpr HBAbstractKey KValueLists{69};

// Layouts, their objects and themes
inline constexpr HBAbstractKey KAccessibilityHelpKey{70};
inline constexpr HBAbstractKey KAccessibilityTitleKey{71};
inline constexpr HBAbstractKey KActiveObjectCalc{72};
inline constexpr HBAbstractKey KBaseThemeName{73};
inline constexpr HBAbstractKey KBaseThemeVersion{74};
inline constexpr HBAbstractKey KCFConditions{75};
inline constexpr HBAbstractKey KExternalOptions{76};
inline constexpr HBAbstractKey KFieldEntryCalc{78};
inline constexpr HBAbstractKey KGuides{79};
inline constexpr HBAbstractKey KHideCondition{80};
inline constexpr HBAbstractKey KLabelCalc{81};
inline constexpr HBAbstractKey KLayoutCalcs{82};
inline constexpr HBAbstractKey KLayoutStyleDefs{83};
inline constexpr HBAbstractKey KMasterList{84};
inline constexpr HBAbstractKey KMetadataDefs{85};
inline constexpr HBAbstractKey KPlaceholderText{86};
inline constexpr HBAbstractKey KScriptTriggers{87};
inline constexpr HBAbstractKey KStyleDefs{88};
inline constexpr HBAbstractKey KTabOrder{89};
inline constexpr HBAbstractKey KTempTextLayoutCalc{90};

// Scripts, and the settings that steps and files keep
inline constexpr HBAbstractKey KCompatibility{91};
inline constexpr HBAbstractKey KExportOrder{92};
inline constexpr HBAbstractKey KFileFilterSpec{93};
inline constexpr HBAbstractKey KImportODBCAuthCalc{94};
inline constexpr HBAbstractKey KImportOrder{95};
inline constexpr HBAbstractKey KImportProfileEx{96};
inline constexpr HBAbstractKey KMailOptions{97};
inline constexpr HBAbstractKey KPageFormat{98};
inline constexpr HBAbstractKey KPasswordCalc{99};
inline constexpr HBAbstractKey KPrintSettings{100};
inline constexpr HBAbstractKey KProfile{101};
inline constexpr HBAbstractKey KProfileExtended{102};
inline constexpr HBAbstractKey KSSpellOptions{103};
inline constexpr HBAbstractKey KUserNameCalc{104};

// The state of a file
inline constexpr HBAbstractKey KStatus{105};
inline constexpr HBAbstractKey KHibernation{106};
inline constexpr HBAbstractKey KOrigThumbImg{107};
inline constexpr HBAbstractKey KThumbNails{108};
inline constexpr HBAbstractKey KLargeIcon{109};
inline constexpr HBAbstractKey KSmallIcon{110};
inline constexpr HBAbstractKey KMiniIcon{111};
inline constexpr HBAbstractKey KLocale{112};

// The other catalogs. These sort after every serial key, so KRelations also ends a walk over field keys.
inline constexpr HBAbstractKey KRelations = HBAbstractKey::Reserved(2);
inline constexpr HBAbstractKey KTableDefs = HBAbstractKey::Reserved(3);
inline constexpr HBAbstractKey KFieldDefs = HBAbstractKey::Reserved(4);
inline constexpr HBAbstractKey KTableAliasDefs = HBAbstractKey::Reserved(5);
inline constexpr HBAbstractKey KFunctionDefs = HBAbstractKey::Reserved(6);
inline constexpr HBAbstractKey KFontDefs = HBAbstractKey::Reserved(7);
inline constexpr HBAbstractKey KLibraryDefs = HBAbstractKey::Reserved(8);
inline constexpr HBAbstractKey KPStoreDefs = HBAbstractKey::Reserved(9);
inline constexpr HBAbstractKey KAccountDefs = HBAbstractKey::Reserved(10);
inline constexpr HBAbstractKey KPrivilegeDefs = HBAbstractKey::Reserved(11);
inline constexpr HBAbstractKey KPrivilegeExtensionDefs = HBAbstractKey::Reserved(12);
inline constexpr HBAbstractKey KAuthFileDefs = HBAbstractKey::Reserved(13);
inline constexpr HBAbstractKey KFileDefaults = HBAbstractKey::Reserved(14);
inline constexpr HBAbstractKey KRecords = HBAbstractKey::Reserved(15);

}  // namespace Zelto
