#pragma once

#include <string_view>

// The names and words of the classic XML grammar.

namespace Zelto {

using XMLWord = std::u16string_view;

// Elements
inline constexpr XMLWord sFieldElem = u"Field";
inline constexpr XMLWord sLayoutElem = u"Layout";
inline constexpr XMLWord sPrimaryFieldElem = u"PrimaryField";
inline constexpr XMLWord sSummaryFieldElem = u"SummaryField";
inline constexpr XMLWord sUniversalPathList = u"UniversalPathList";
inline constexpr XMLWord sValueListElem = u"ValueList";

// Attributes
inline constexpr XMLWord sBaseTableAttr = u"baseTable";
inline constexpr XMLWord sBaseTableIdAttr = u"baseTableId";
inline constexpr XMLWord sFieldDataTypeAttr = u"dataType";
inline constexpr XMLWord sFieldShadowTypeAttr = u"shadowType";
inline constexpr XMLWord sFieldTypeAttr = u"fieldType";
inline constexpr XMLWord sIdAttr = u"id";
inline constexpr XMLWord sNameAttr = u"name";
inline constexpr XMLWord sRepetitionAttr = u"repetition";
inline constexpr XMLWord sTableAliasAttr = u"table";
inline constexpr XMLWord sTableAliasIdAttr = u"tableId";
inline constexpr XMLWord sTypeAttr = u"type";
inline constexpr XMLWord sValueAttr = u"value";
inline constexpr XMLWord sVisibleAttr = u"visible";

// Values
inline constexpr XMLWord sOnVal = u"True";
inline constexpr XMLWord sOffVal = u"False";
inline constexpr XMLWord sFieldShadow = u"Shadow";
inline constexpr XMLWord sFieldSupplemental = u"Supplemental";

constexpr XMLWord GetStateValue(bool on) { return on ? sOnVal : sOffVal; }

// Sort orders
inline constexpr XMLWord sSortList = u"SortList";
inline constexpr XMLWord kTFXML_Sort = u"Sort";
inline constexpr XMLWord kTFXML_Maintain = u"Maintain";
inline constexpr XMLWord kTFXML_BlanksLast = u"BlanksLast";
inline constexpr XMLWord sOverrideLanguageElem = u"OverrideLanguage";
inline constexpr XMLWord sSortLanguageAttr = u"language";
inline constexpr XMLWord sAscendingVal = u"Ascending";
inline constexpr XMLWord sDescendingVal = u"Descending";
inline constexpr XMLWord sCustomVal = u"Custom";
inline constexpr XMLWord sPredefinedVal = u"Predefined";

}  // namespace Zelto
