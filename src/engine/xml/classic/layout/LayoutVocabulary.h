#pragma once

// The names of the layout clipboard grammar as its readers compare them, exactly, code unit by code unit.

#include "engine/xml/classic/Vocabulary.h"

namespace Zelto {

// The frame and the kinds of object
inline constexpr XMLWord kTFXML_LayoutHeaderTag = u"Layout";
inline constexpr XMLWord kTFXML_LayoutObjectTag = u"Object";
inline constexpr XMLWord kTFXML_LayoutObjectTypeAttr = u"type";
inline constexpr XMLWord kTFXML_LayoutObjectTYPETag = u"type";
inline constexpr XMLWord kTFXML_LayoutObjectTextTag = u"Text";
inline constexpr XMLWord kTFXML_LayoutObjectRectTag = u"Rect";
inline constexpr XMLWord kTFXML_LayoutObjectRRectTag = u"RRect";
inline constexpr XMLWord kTFXML_LayoutObjectOvalTag = u"Oval";
inline constexpr XMLWord kTFXML_LayoutObjectLineTag = u"Line";
inline constexpr XMLWord kTFXML_LayoutObjectGraphicTag = u"Graphic";
inline constexpr XMLWord kTFXML_LayoutObjectExternalObjectTag = u"ExternalObject";
inline constexpr XMLWord kTFXML_LayoutObjectFieldTag = u"Field";
inline constexpr XMLWord kTFXML_LayoutObjectGroupButtonTag = u"GroupButton";
inline constexpr XMLWord kTFXML_LayoutObjectTabControlTag = u"TabControl";
inline constexpr XMLWord kTFXML_LayoutObjectTabPanelTag = u"TabPanel";
inline constexpr XMLWord kTFXML_LayoutObjectDotControlTag = u"SlideControl";
inline constexpr XMLWord kTFXML_LayoutObjectDotPanelTag = u"SlidePanel";
inline constexpr XMLWord kTFXML_LayoutObjectPopoverTag = u"Popover";
inline constexpr XMLWord kTFXML_LayoutObjectPortalTag = u"Portal";
inline constexpr XMLWord kTFXML_LayoutObjectButtonTag = u"Button";
inline constexpr XMLWord kTFXML_LayoutObjectPopoverButtonTag = u"PopoverButton";
inline constexpr XMLWord kTFXML_LayoutObjectSegmentedBarTag = u"ButtonBar";
inline constexpr XMLWord kTFXML_LayoutEnclosingRectTopAttr = u"enclosingRectTop";
inline constexpr XMLWord kTFXML_LayoutEnclosingRectLeftAttr = u"enclosingRectLeft";
inline constexpr XMLWord kTFXML_LayoutEnclosingRectBottomAttr = u"enclosingRectBottom";
inline constexpr XMLWord kTFXML_LayoutEnclosingRectRightAttr = u"enclosingRectRight";
inline constexpr XMLWord kTFXML_LayObjSourceUUIDTag = u"SourceUUID";

// Common attributes and bounds
inline constexpr XMLWord kTFXML_LayObjAttribKeyTag = u"key";
inline constexpr XMLWord kTFXML_LayObjAttribNameTag = u"name";
inline constexpr XMLWord kTFXML_LayObjAttribLabelKeyTag = u"LabelKey";
inline constexpr XMLWord kTFXML_LayObjAttribFlagsTag = u"flags";
inline constexpr XMLWord kTFXML_LayObjAttribRotationTag = u"rotation";
inline constexpr XMLWord kTFXML_LayObjBoundsTag = u"Bounds";
inline constexpr XMLWord kTFXML_LayObjAttribTopTag = u"top";
inline constexpr XMLWord kTFXML_LayObjAttribLeftTag = u"left";
inline constexpr XMLWord kTFXML_LayObjAttribBottomTag = u"bottom";
inline constexpr XMLWord kTFXML_LayObjAttribRightTag = u"right";

// Children that many kinds share
inline constexpr XMLWord kTFXML_LayObjToolTipTag = u"ToolTip";
inline constexpr XMLWord kTFXML_LayObjAccTitleTag = u"AccTitle";
inline constexpr XMLWord kTFXML_LayObjAccHelpTag = u"AccHelp";
inline constexpr XMLWord kTFXML_LayObjTitleCalcTag = u"TitleCalc";
inline constexpr XMLWord kTFXML_LayObjLabelCalcTag = u"LabelCalc";
inline constexpr XMLWord kTFXML_LayObjHideConditionTag = u"HideCondition";
inline constexpr XMLWord kTFXML_LayObjFieldEntryCalcTag = u"CanEntryCalc";
inline constexpr XMLWord kTFXML_LayObjCalculationTag = u"Calculation";
inline constexpr XMLWord kTFXML_LayObjExtendedAttrsTag = u"ExtendedAttributes";
inline constexpr XMLWord kTFXML_StylesTag = u"Styles";
inline constexpr XMLWord kTFXML_LocalCSSTag = u"LocalCSS";
inline constexpr XMLWord kTFXML_CustomStylesTag = u"CustomStyles";
inline constexpr XMLWord kTFXML_CustomStyleNameTag = u"name";
inline constexpr XMLWord kTFXML_FullCSSTag = u"FullCSS";
inline constexpr XMLWord kTFXML_ThemeNameTag = u"ThemeName";

// Text blocks and style runs
inline constexpr XMLWord kTFXML_LayObjTextObjTag = u"TextObj";
inline constexpr XMLWord kTFXML_LayObjAttribTableViewVisibilityTag = u"tableViewVisibility";
inline constexpr XMLWord kTFXML_LayObjCharStyleVectTag = u"CharacterStyleVector";
inline constexpr XMLWord kTFXML_LayObjParaStyleVectTag = u"ParagraphStyleVector";
inline constexpr XMLWord kTFXML_LayObjDataTag = u"Data";
inline constexpr XMLWord kTFXML_LayObjCharacterStyleTag = u"CharacterStyle";
inline constexpr XMLWord kTFXML_LayObjParagraphStyleTag = u"ParagraphStyle";
inline constexpr XMLWord kTFXML_LayObjFontFamilyTag = u"Font-family";
inline constexpr XMLWord kTFXML_LayObjFontSizeTag = u"Font-size";
inline constexpr XMLWord kTFXML_LayObjFaceTag = u"Face";
inline constexpr XMLWord kTFXML_LayObjColorTag = u"Color";
inline constexpr XMLWord kTFXML_LayObjLeftMarginTag = u"LeftMargin";
inline constexpr XMLWord kTFXML_LayObjIndentTag = u"Indent";
inline constexpr XMLWord kTFXML_LayObjRightMarginTag = u"RightMargin";
inline constexpr XMLWord kTFXML_LayObjSpaceLeadingTag = u"SpaceLeading";
inline constexpr XMLWord kTFXML_LayObjSpaceBeforeTag = u"SpaceBefore";
inline constexpr XMLWord kTFXML_LayObjSpaceAfterTag = u"SpaceAfter";
inline constexpr XMLWord kTFXML_LayObjJustificationTag = u"Justification";
inline constexpr XMLWord kTFXML_LayObjTabTag = u"Tab";
inline constexpr XMLWord kTFXML_LayObjTabPositionTag = u"Position";
inline constexpr XMLWord kTFXML_LayObjTabTypeTag = u"type";
inline constexpr XMLWord kTFXML_LayObjTabFillCharTag = u"FillChar";
inline constexpr XMLWord kTFXML_LayObjTabAlignCharTag = u"AlignChar";
inline constexpr XMLWord kTFXML_LayObjAttribUnitsTag = u"units";

// Display formats and extended attributes
inline constexpr XMLWord kTFXML_LayObjAttribFontHeightTag = u"fontHeight";
inline constexpr XMLWord kTFXML_LayObjAttribGraphicFormatTag = u"graphicFormat";
inline constexpr XMLWord kTFXML_LayObjNumFormatTag = u"NumFormat";
inline constexpr XMLWord kTFXML_LayObjDateFormatTag = u"DateFormat";
inline constexpr XMLWord kTFXML_LayObjTimeFormatTag = u"TimeFormat";
inline constexpr XMLWord kTFXML_LayObjDateElementTag = u"DateElement";
inline constexpr XMLWord kTFXML_LayObjDateElementSepTag = u"DateElementSep";
inline constexpr XMLWord kTFXML_LayObjAttribCharStyleTag = u"charStyle";
inline constexpr XMLWord kTFXML_LayObjAttribNegativeStyleTag = u"negativeStyle";
inline constexpr XMLWord kTFXML_LayObjAttribCurrencySymbolTag = u"currencySymbol";
inline constexpr XMLWord kTFXML_LayObjAttribThousandsSepTag = u"thousandsSep";
inline constexpr XMLWord kTFXML_LayObjAttribDecimalPointTag = u"decimalPoint";
inline constexpr XMLWord kTFXML_LayObjAttribNegativeColorTag = u"negativeColor";
inline constexpr XMLWord kTFXML_LayObjAttribDecimalDigitsTag = u"decimalDigits";
inline constexpr XMLWord kTFXML_LayObjAttribTrueStringTag = u"trueString";
inline constexpr XMLWord kTFXML_LayObjAttribFalseStringTag = u"falseString";
inline constexpr XMLWord kTFXML_LayObjAttribFormatTag = u"format";
inline constexpr XMLWord kTFXML_LayObjAttribMonthStyleTag = u"monthStyle";
inline constexpr XMLWord kTFXML_LayObjAttribDayStyleTag = u"dayStyle";
inline constexpr XMLWord kTFXML_LayObjAttribSeparatorTag = u"separator";
inline constexpr XMLWord kTFXML_LayObjAttribIndexTag = u"index";
inline constexpr XMLWord kTFXML_LayObjAttribHourStyleTag = u"hourStyle";
inline constexpr XMLWord kTFXML_LayObjAttribMinSecStyleTag = u"minsecStyle";
inline constexpr XMLWord kTFXML_LayObjAttribAMStringTag = u"amString";
inline constexpr XMLWord kTFXML_LayObjAttribPMStringTag = u"pmString";
inline constexpr XMLWord kTFXML_LayObjAttribAMPMStringTag = u"ampmString";

// Shapes, graphics and stored data
inline constexpr XMLWord kTFXML_LayObjRenderFormatTag = u"RenderFormat";
inline constexpr XMLWord kTFXML_LayObjRenderTypeTag = u"renderType";
inline constexpr XMLWord kTFXML_LayObjGraphicObjTag = u"GraphicObj";
inline constexpr XMLWord kTFXML_LayObjAttribPictFormatTag = u"pictFormat";
inline constexpr XMLWord kTFXML_LayObjAttribMixColorTag = u"mixColor";
inline constexpr XMLWord kTFXML_LayObjStreamTag = u"Stream";
inline constexpr XMLWord kTFXML_LayObjSizeTag = u"Size";
inline constexpr XMLWord kTFXML_LayObjStreamTypeTag = u"type";
inline constexpr XMLWord kTFXML_LayObjReferenceTag = u"Reference";
inline constexpr XMLWord kTFXML_LayObjHexDataTag = u"HexData";
inline constexpr XMLWord kTFXML_LayObjImageTag = u"Image";

// Fields and portals
inline constexpr XMLWord kTFXML_LayObjFieldObjTag = u"FieldObj";
inline constexpr XMLWord kTFXML_LayObjAttribNumOfRepsTag = u"numOfReps";
inline constexpr XMLWord kTFXML_LayObjAttribInputModeTag = u"inputMode";
inline constexpr XMLWord kTFXML_LayObjAttribKeyboardTypeTag = u"keyboardType";
inline constexpr XMLWord kTFXML_LayObjAttribDisplayTypeTag = u"displayType";
inline constexpr XMLWord kTFXML_LayObjDDRInfoTag = u"DDRInfo";
inline constexpr XMLWord kTFXML_PlaceholderTextTag = u"PlaceholderText";
inline constexpr XMLWord kTFXML_ShowPlaceholderInFindMode = u"findMode";
inline constexpr XMLWord kTFXML_LayObjValueListTag = u"ValueList";
inline constexpr XMLWord kTFXML_LayObjPortalObjTag = u"PortalObj";
inline constexpr XMLWord kTFXML_LayObjAttribPortalFlagsTag = u"portalFlags";
inline constexpr XMLWord kTFXML_LayObjAttribNumOfRowsTag = u"numOfRows";
inline constexpr XMLWord kTFXML_LayObjAttribInitialRowTag = u"initialRow";
inline constexpr XMLWord kTFXML_LayObjTableAliasKeyTag = u"TableAliasKey";
inline constexpr XMLWord kTFXML_LayObjSortListTag = u"SortList";
inline constexpr XMLWord kTFXML_LayObjSortTag = u"Sort";
inline constexpr XMLWord kTFXML_LayObjFilterCalcTag = u"FilterCalc";
inline constexpr XMLWord kTFXML_LayObjSummaryFieldTag = u"SummaryField";
inline constexpr XMLWord kTFXML_LayObjOverrideLanguageTag = u"OverrideLanguage";
inline constexpr XMLWord kTFXML_LayObjAscendingTag = u"Ascending";
inline constexpr XMLWord kTFXML_LayObjDescendingTag = u"Descending";

// Conditional formatting and triggers
inline constexpr XMLWord kTFXML_LayObjAttribIdTag = u"id";
inline constexpr XMLWord kTFXML_LayObjConditionalFormattingTag = u"ConditionalFormatting";
inline constexpr XMLWord kTFXML_LayObjItemTag = u"Item";
inline constexpr XMLWord kTFXML_LayObjConditionTag = u"Condition";
inline constexpr XMLWord kTFXML_LayObjFormatTag = u"Format";
inline constexpr XMLWord kTFXML_LayObjOpTag = u"op";
inline constexpr XMLWord kTFXML_LayObjRangeBeginTag = u"RangeBegin";
inline constexpr XMLWord kTFXML_LayObjRangeEndTag = u"RangeEnd";
inline constexpr XMLWord kTFXML_LayObjScriptTriggersTag = u"ScriptTriggers";
inline constexpr XMLWord kTFXML_LayObjEventTag = u"event";
inline constexpr XMLWord kTFXML_LayObjScriptTag = u"Script";
inline constexpr XMLWord kTFXML_LayObjAttribTriggerFlagsTag = u"triggerFlags";
// The event names of triggers; the one of event 7 is spelled so in every document.
inline constexpr XMLWord kTFXML_TriggerName_OnObjectEnter = u"OnObjectEnter";
inline constexpr XMLWord kTFXML_TriggerName_OnObjectExit = u"OnObjectExit";
inline constexpr XMLWord kTFXML_TriggerName_OnObjectModify = u"OnObjectModify";
inline constexpr XMLWord kTFXML_TriggerName_OnObjectSave = u"OnObjectSave";
inline constexpr XMLWord kTFXML_TriggerName_OnObjectKeystroke = u"OnObjectKeystroke";
inline constexpr XMLWord kTFXML_TriggerName_OnObjectValidate = u"OnObjectValidate";
inline constexpr XMLWord kTFXML_TriggerName_OnLayoutLoad = u"OnLayoutLoad";
inline constexpr XMLWord kTFXML_TriggerName_OnLayoutKeystroke = u"OnLayoutKeystroke";
inline constexpr XMLWord kTFXML_TriggerName_OnRecordLoad = u"OnRecordLoad";
inline constexpr XMLWord kTFXML_TriggerName_OnRecordCommit = u"OnRecordCommit";
inline constexpr XMLWord kTFXML_TriggerName_OnRecordRevert = u"OnRecordRevert";
inline constexpr XMLWord kTFXML_TriggerName_OnModeEnter = u"OnModeEnter";
inline constexpr XMLWord kTFXML_TriggerName_OnModeExit = u"OnModeExit";
inline constexpr XMLWord kTFXML_TriggerName_OnViewChange = u"OnViewChange";
inline constexpr XMLWord kTFXML_TriggerName_OnLayoutSizeChange = u"OnLayoutSizeChange";
inline constexpr XMLWord kTFXML_TriggerName_OnLayoutGestureTap = u"OnLayoutGestureTap";
inline constexpr XMLWord kTFXML_TriggerName_OnPanelSwitch = u"OnPanelSitch";
inline constexpr XMLWord kTFXML_TriggerName_OnObjectAVPlayerChange = u"OnObjectAVPlayerChange";
inline constexpr XMLWord kTFXML_TriggerName_OnExternalCommandReceived = u"OnExternalCommandReceived";
inline constexpr XMLWord kTFXML_TriggerName_OnWindowOpen = u"OnWindowOpen";
inline constexpr XMLWord kTFXML_TriggerName_OnWindowClose = u"OnWindowClose";
inline constexpr XMLWord kTFXML_TriggerName_OnFileAVPlayerChange = u"OnFileAVPlayerChange";
inline constexpr XMLWord kTFXML_TriggerName_OnWindowTransaction = u"OnWindowTransaction";

// Containers and buttons
inline constexpr XMLWord kTFXML_LayObjGroupButtonObjTag = u"GroupButtonObj";
inline constexpr XMLWord kTFXML_LayObjStepTag = u"Step";
inline constexpr XMLWord kTFXML_LayObjTabControlObjTag = u"TabControlObj";
inline constexpr XMLWord kTFXML_LayObjAttribTabHeightTag = u"tabHeight";
inline constexpr XMLWord kTFXML_LayObjAttribVisPanelKeyTag = u"visPanelKey";
inline constexpr XMLWord kTFXML_LayObjAttribDefaultVisPanelKeyTag = u"defaultVisPanelKey";
inline constexpr XMLWord kTFXML_LayObjAttribVisPanelIndexTag = u"visPanelIndex";
inline constexpr XMLWord kTFXML_LayObjAttribTabWidthModifierTag = u"tabWidthModifier";
inline constexpr XMLWord kTFXML_LayObjAttribTabFlagSetTag = u"tabFlagSet";
inline constexpr XMLWord kTFXML_LayObjTabPanelObjTag = u"TabPanelObj";
inline constexpr XMLWord kTFXML_LayObjAttribTabLeftEdgeTag = u"tabLeftEdge";
inline constexpr XMLWord kTFXML_LayObjAttribTabPanelFlagSetTag = u"tabPanelFlagSet";
inline constexpr XMLWord kTFXML_LayObjAttribTabWidthTag = u"tabWidth";
inline constexpr XMLWord kTFXML_LayObjDotControlObjTag = u"SlideControlObj";
inline constexpr XMLWord kTFXML_LayObjAttribDotFlagSetTag = u"slideFlagSet";
inline constexpr XMLWord kTFXML_LayObjDotPanelObjTag = u"SlidePanelObj";
inline constexpr XMLWord kTFXML_LayObjAttribDotPanelFlagSetTag = u"slidePanelFlagSet";
inline constexpr XMLWord kTFXML_LayObjPopoverObjTag = u"PopoverObj";
inline constexpr XMLWord kTFXML_LayObjPopoverPositionTag = u"position";
inline constexpr XMLWord kTFXML_LayObjButtonObjTag = u"ButtonObj";
inline constexpr XMLWord kTFXML_LayObjPopoverButtonObjTag = u"PopoverButtonObj";
inline constexpr XMLWord kTFXML_LayObjButtonFlagsTag = u"buttonFlags";
inline constexpr XMLWord kTFXML_LayObjAttribIconSizeTag = u"iconSize";
inline constexpr XMLWord kTFXML_SegmentedBarObjTag = u"ButtonBarObj";
inline constexpr XMLWord kTFXML_ActiveSegmentCalcTag = u"ActiveSegmentCalc";
inline constexpr XMLWord kTFXML_SegmentKey = u"segmentKey";

// External objects
inline constexpr XMLWord kTFXML_LayObjExternalObjTag = u"ExternalObj";
inline constexpr XMLWord kTFXML_LayObjAttribTypeIDTag = u"typeID";
inline constexpr XMLWord kTFXML_LayObjAttribTypeIndexTag = u"typeIndex";
inline constexpr XMLWord kTFXML_LayObjAttribExtFlagSetTag = u"externalFlagSet";

}  // namespace Zelto
