/*
 * Defines the texts of the classic XML grammar as compile-time UTF-16 views, grouped by the part
 * of a document they belong to, with two small functions at the end that turn a bool into its
 * word. The item classes use the same constants to write a document and to recognize one. Changing
 * a text therefore changes both sides at once, and documents that carry the former text no longer
 * match. An identifier often differs from its text, so take the spelling from the literal.
 */
#pragma once

#include <string_view>

// The names and words of the classic XML grammar. Two names for one text stay two names: they mean different things.
// Readers compare element names and values exactly; attribute names match without regard to case.

namespace Zelto {

using XMLWord = std::u16string_view;

// Pieces of markup
inline constexpr XMLWord gStartDR = u"<!";
// A view on a string literal stays valid for the whole run and allocates nothing. Its size()
// leaves out the terminating null, so it is 2 here.
inline constexpr XMLWord gStartPI = u"<?";
// In XML this closes an empty element, as in <Step/>. It isn't the start of an end tag, which is
// written </Step>.
inline constexpr XMLWord gEndTagWithSlash = u"/>";
// One space, so its size is 1. In spite of the name nothing can be written through it, because a
// string_view gives read access only.
inline constexpr XMLWord gTempCharBuff = u" ";
// This name and the next two copy the view, not the characters, so they follow a change of the
// constant they are set from. Equal texts elsewhere in the grammar are spelled out again and have
// to be changed one by one.
inline constexpr XMLWord kDDR_gStartDR = gStartDR;
inline constexpr XMLWord kDDR_gStartPI = gStartPI;
inline constexpr XMLWord kDDR_gEndTagWithSlash = gEndTagWithSlash;

// The frame of a snippet
inline constexpr XMLWord kTFXML_SnippetParent = u"tfxmlsnippet";
inline constexpr XMLWord kTFXML_Type = u"type";
inline constexpr XMLWord kTFXML_TFObjectList = u"TFObjectList";
inline constexpr XMLWord kTFXML_LayoutObjectList = u"LayoutObjectList";
inline constexpr XMLWord kTFXML_UIState = u"UIState";
// The text in a document is "dummy"; a search for the words of the identifier finds nothing.
inline constexpr XMLWord kTFXML_LegacyClipboard = u"dummy";

// Flag and state words
inline constexpr XMLWord kTFXML_True = u"True";
// XMLFieldEx::IsGlobal compares with kTFXML_True alone. "False" is therefore only one of many
// texts that read as not global there: "true", "1" and a missing attribute give the same answer.
inline constexpr XMLWord kTFXML_False = u"False";
// Not interchangeable with sOnVal, whose text is "True". Writing one where a reader expects the
// other fails an exact comparison, and the same holds for kTFXML_Off, "Off", and sOffVal, "False".
inline constexpr XMLWord kTFXML_On = u"On";
inline constexpr XMLWord kTFXML_Off = u"Off";
inline constexpr XMLWord kTFXML_Active = u"Active";
inline constexpr XMLWord kTFXML_Inactive = u"Inactive";

// Elements of items
inline constexpr XMLWord kTFXML_BaseTable = u"BaseTable";
// "Table" is also the text of sTableAliasElem, which names a table occurrence. The base table
// itself is "BaseTable", the text that XMLTableExBase writes and checks through sTableElem. An
// exact comparison keeps the two apart.
inline constexpr XMLWord kTFXML_Table = u"Table";
inline constexpr XMLWord kTFXML_Script = u"Script";
inline constexpr XMLWord kTFXML_Step = u"Step";
inline constexpr XMLWord kTFXML_Group = u"Group";
// XML allows no element name that begins with a hyphen, so this text can appear only as a value or
// as content, even though it stands among the elements.
inline constexpr XMLWord kTFXML_EndScriptGroup = u"--";
inline constexpr XMLWord kTFXML_CustomFunction = u"CustomFunction";
inline constexpr XMLWord kTFXML_BaseDirectoryCatalog = u"BaseDirectoryCatalog";
inline constexpr XMLWord kTFXML_BaseDirectoryList = u"BaseDirectoryList";
// The two names above begin with this text, so a prefix test would take all three for the same
// element. Compare the whole text.
inline constexpr XMLWord kTFXML_BaseDirectory = u"BaseDirectory";
inline constexpr XMLWord kTFXML_FilterList = u"FilterList";

// Attributes that many elements share
inline constexpr XMLWord kTFXML_WebContainer = u"webContainer";
inline constexpr XMLWord kTFXML_IndexAttr = u"index";
// XMLThemeEx reads this one attribute for both GetName and GetDisplayName, so the two names of a
// theme in XML are equal. Tables and fields use sNameAttr, which has the same text; sNameElem,
// "Name", is an element instead.
inline constexpr XMLWord kTFXML_Name = u"name";
inline constexpr XMLWord kTFXML_Value = u"value";
inline constexpr XMLWord kTFXML_State = u"state";
inline constexpr XMLWord kTFXML_ID = u"id";
// Written with an underscore, as is "base_version", while other words such as "baseTableId" use a
// capital inside. The style can't be derived from the identifier.
inline constexpr XMLWord kTFXML_BaseID = u"base_id";
inline constexpr XMLWord kTFXML_Enable = u"enable";

// Elements of step options
inline constexpr XMLWord kTFXML_Calculation = u"Calculation";
inline constexpr XMLWord kTFXML_Button = u"Button";
// Four constants hold the text "Field": this one, kTFXML_FieldElem for media, sFieldElem for
// schema items and sFieldVal, which is a value. They compare equal, so only the place in the
// document tells which is meant.
inline constexpr XMLWord kTFXML_Field = u"Field";
inline constexpr XMLWord kTFXML_ExportEntry = u"ExportEntry";
inline constexpr XMLWord kTFXML_InputField = u"InputField";
inline constexpr XMLWord kTFXML_RequestRow = u"RequestRow";
inline constexpr XMLWord kTFXML_Sort = u"Sort";
// The text is the same as that of sFileRefElem among the schema items. Code that handles both must
// go by the surrounding element.
inline constexpr XMLWord kTFXML_FileReference = u"FileReference";
inline constexpr XMLWord kTFXML_UniversalPathList = u"UniversalPathList";
inline constexpr XMLWord kTFXML_Criteria = u"Criteria";
inline constexpr XMLWord kTFXML_PlatformData = u"PlatformData";
inline constexpr XMLWord kTFXML_Maintain = u"Maintain";
inline constexpr XMLWord kTFXML_BlanksLast = u"BlanksLast";

// Options of files and paths
inline constexpr XMLWord kTFXML_Remote = u"Remote";
inline constexpr XMLWord kTFXML_Secure = u"Secure";
// Documents carry "withFewerFolders", not the wording of the identifier.
inline constexpr XMLWord kTFXML_WithLessFolder = u"withFewerFolders";
// The start of the next two words as well: "relativeTo" has 10 characters, "relativeToPath" 14 and
// "relativeToAbsolute" 18. A comparison cut off at 10 characters would accept all three.
inline constexpr XMLWord kTFXML_RelativeTo = u"relativeTo";
inline constexpr XMLWord kTFXML_RelativeToPath = u"relativeToPath";
inline constexpr XMLWord kTFXML_RelativeToAbsolute = u"relativeToAbsolute";
inline constexpr XMLWord kTFXML_Location = u"Location";
inline constexpr XMLWord kTFXML_Options = u"Options";
inline constexpr XMLWord kTFXML_Size = u"Size";
inline constexpr XMLWord kTFXML_Thumbnails = u"Thumbnails";
inline constexpr XMLWord kTFXML_Temporary = u"Temporary";
inline constexpr XMLWord kTFXML_Permanent = u"Permanent";
inline constexpr XMLWord kTFXML_DialogOptions = u"DialogOptions";
inline constexpr XMLWord kTFXML_AsFile = u"asFile";
inline constexpr XMLWord kTFXML_Title = u"Title";
// XMLFieldEx::IsGlobal looks for an element of this text through the separate constant
// sStorageElem. A new text here alone would leave that lookup as it was.
inline constexpr XMLWord kTFXML_Storage = u"Storage";
inline constexpr XMLWord kTFXML_Compress = u"Compress";
inline constexpr XMLWord kTFXML_Filter = u"Filter";
inline constexpr XMLWord kTFXML_List = u"List";
inline constexpr XMLWord kTFXML_UserChoice = u"UserChoice";
inline constexpr XMLWord kTFXML_InsertOnly = u"InsertOnly";
inline constexpr XMLWord kTFXML_ReferenceOnly = u"ReferenceOnly";
inline constexpr XMLWord kTFXML_Never = u"Never";
inline constexpr XMLWord kTFXML_WhenPossible = u"WhenPossible";

// Add-ons and the metadata of themes
inline constexpr XMLWord kTFXML_Open = u"Open";
inline constexpr XMLWord kTFXML_Conditions = u"Conditions";
inline constexpr XMLWord kTFXML_Install = u"Install";
// XMLThemeEx::IsValid checks its binding against this text, so an item bound to an element of
// another name counts as not valid.
inline constexpr XMLWord kTFXML_Theme = u"Theme";
inline constexpr XMLWord kTFXML_Locale = u"locale";
inline constexpr XMLWord kTFXML_Version = u"version";
inline constexpr XMLWord kTFXML_BaseVersion = u"base_version";
// This name joins its words with a capital, while "base_version" just above uses an underscore.
// Both spellings belong to the grammar and neither should be adapted to the other.
inline constexpr XMLWord kTFXML_InternalName = u"internalName";
inline constexpr XMLWord kTFXML_CSS = u"CSS";
inline constexpr XMLWord kTFXML_Metadata = u"metadata";
inline constexpr XMLWord kTFXML_Platform = u"platform";
inline constexpr XMLWord kTFXML_PreviewImage = u"previewImage";
inline constexpr XMLWord kTFXML_ImageType = u"imageType";
// Differs from kTFXML_Group, "Group", in case alone. An exact comparison separates them; one that
// ignores case would not.
inline constexpr XMLWord kTFXML_ThemeFamily = u"group";
inline constexpr XMLWord kTFXML_CustomStyles = u"CustomStyles";
inline constexpr XMLWord kTFXML_DefaultStyles = u"DefaultStyles";
inline constexpr XMLWord kTFXML_Style = u"Style";
inline constexpr XMLWord kTFXML_OldName = u"oldName";
inline constexpr XMLWord kTFXML_Deleted = u"deleted";

// Media and their presentation
inline constexpr XMLWord kTFXML_SourceElem = u"Source";
// Lower case here, while sValueElem among the schema items is "Value". Element names are compared
// exactly, so a reader that looks for one doesn't find the other. kTFXML_Value and sValueAttr have
// this same lower-case text for attributes.
inline constexpr XMLWord kTFXML_ValueElem = u"value";
inline constexpr XMLWord kTFXML_PresentationElem = u"Presentation";
inline constexpr XMLWord kTFXML_HideControlsElem = u"HideControls";
inline constexpr XMLWord kTFXML_DisableInteractionElem = u"DisableInteraction";
inline constexpr XMLWord kTFXML_PlaybackPositionElem = u"PlaybackPosition";
inline constexpr XMLWord kTFXML_StartOffsetElem = u"StartOffset";
inline constexpr XMLWord kTFXML_EndOffsetElem = u"EndOffset";
inline constexpr XMLWord kTFXML_VolumeElem = u"Volume";
inline constexpr XMLWord kTFXML_DisableExternalControlsElem = u"DisableExternalControls";
inline constexpr XMLWord kTFXML_PauseInBackgroundElem = u"PauseInBackground";
inline constexpr XMLWord kTFXML_ZoomElem = u"Zoom";
inline constexpr XMLWord kTFXML_SequenceElem = u"Sequence";
inline constexpr XMLWord kTFXML_PresentationFullScreenOnly = u"FullScreenOnly";
inline constexpr XMLWord kTFXML_PresentationStartFullScreen = u"StartFullScreen";
inline constexpr XMLWord kTFXML_PresentationStartEmbedded = u"StartEmbedded";
// The same text as sIndexNoneVal. The similarly named sNoneVal holds "NoAccess" and can't replace
// it.
inline constexpr XMLWord kTFXML_NoneElem = u"None";
inline constexpr XMLWord kTFXML_FieldElem = u"Field";
inline constexpr XMLWord kTFXML_ObjectElem = u"Object";
inline constexpr XMLWord kTFXML_URLElem = u"URL";
inline constexpr XMLWord kTFXML_NextElem = u"Next";
inline constexpr XMLWord kTFXML_PreviousElem = u"Previous";

// Location monitoring
inline constexpr XMLWord kTFXML_MonitorTypeBeacon = u"iBeacon";
inline constexpr XMLWord kTFXML_MonitorTypeGeoLocation = u"GeoLocation";
// The ending Calc of this and the next five identifiers isn't part of the text: the document has
// "ProximityUUID", "MajorID" and so on.
inline constexpr XMLWord kTFXML_ProximityUUIDCalc = u"ProximityUUID";
inline constexpr XMLWord kTFXML_MajorIDCalc = u"MajorID";
inline constexpr XMLWord kTFXML_MinorIDCalc = u"MinorID";
inline constexpr XMLWord kTFXML_LatitudeCalc = u"Latitude";
inline constexpr XMLWord kTFXML_LongitudeCalc = u"Longitude";
inline constexpr XMLWord kTFXML_RadiusCalc = u"Radius";

// Elements of schema items
inline constexpr XMLWord sNameElem = u"Name";
inline constexpr XMLWord sValueListElem = u"ValueList";
// Four close spellings are in use: "ValueList", "ValueListList", "ValueLists" and
// "ValueListCatalog". They are separate names, and swapping two of them still compiles.
inline constexpr XMLWord sValueListListElem = u"ValueListList";
inline constexpr XMLWord sValueListsElem = u"ValueLists";
inline constexpr XMLWord sScriptsElem = u"Scripts";
inline constexpr XMLWord sValueListCatalogElem = u"ValueListCatalog";
// Also the text of kTFXML_SourceElem, which belongs to media. The parent element decides which
// meaning applies.
inline constexpr XMLWord sValueListSourceElem = u"Source";
inline constexpr XMLWord sScriptListElem = u"ScriptList";
inline constexpr XMLWord sCustomValuesElem = u"CustomValues";
inline constexpr XMLWord sTextElem = u"Text";
inline constexpr XMLWord sPrimaryFieldElem = u"PrimaryField";
inline constexpr XMLWord sSecondaryFieldElem = u"SecondaryField";
// XMLFieldEx::IsValid accepts only an item that is bound to an element of this name.
inline constexpr XMLWord sFieldElem = u"Field";
inline constexpr XMLWord sFieldCatalogElem = u"FieldCatalog";
inline constexpr XMLWord sCalculationElem = u"Calculation";
inline constexpr XMLWord sSummaryInfoElem = u"SummaryInfo";
inline constexpr XMLWord sSummaryFieldElem = u"SummaryField";
inline constexpr XMLWord sAdditionalFieldElem = u"AdditionalField";
inline constexpr XMLWord sAutoEnterElem = u"AutoEnter";
inline constexpr XMLWord sSerialElem = u"Serial";
inline constexpr XMLWord sConstDataElem = u"ConstantData";
inline constexpr XMLWord sLookupElem = u"Lookup";
inline constexpr XMLWord sNoMatchCopyOptElem = u"NoMatchCopyOption";
inline constexpr XMLWord sCopyConstantValElem = u"CopyConstantValue";
inline constexpr XMLWord sCopyEmptyContentElem = u"CopyEmptyContent";
inline constexpr XMLWord sValidationElem = u"Validation";
inline constexpr XMLWord sStrictDataTypeElem = u"StrictDataType";
inline constexpr XMLWord sNotEmptyElem = u"NotEmpty";
inline constexpr XMLWord sUniqueElem = u"Unique";
inline constexpr XMLWord sExistingElem = u"Existing";
inline constexpr XMLWord sRangeElem = u"Range";
inline constexpr XMLWord sMaxDataLengthElem = u"MaxDataLength";
inline constexpr XMLWord sStrictValidationElem = u"StrictValidation";
// The child of a field's element that carries the "global" attribute. Where the child is missing,
// XMLFieldEx::IsGlobal answers false rather than failing.
inline constexpr XMLWord sStorageElem = u"Storage";
inline constexpr XMLWord sBodyElem = u"Body";
inline constexpr XMLWord sAccountCatalogElem = u"AccountCatalog";
inline constexpr XMLWord sAccountElem = u"Account";
inline constexpr XMLWord sDescriptionElem = u"Description";
inline constexpr XMLWord sTableCatalogElem = u"BaseTableCatalog";
inline constexpr XMLWord sTableAliasListElem = u"TableAliases";
inline constexpr XMLWord sTableAliasElem = u"Table";
inline constexpr XMLWord sTableElem = u"BaseTable";
inline constexpr XMLWord sPrivilegesCatalogElem = u"PrivilegesCatalog";
inline constexpr XMLWord sPrivilegesElem = u"PrivilegeSet";
inline constexpr XMLWord sDesignElem = u"Design";
inline constexpr XMLWord sDataAccessElem = u"DataAccess";
inline constexpr XMLWord sRecordsElem = u"Records";
inline constexpr XMLWord sTableListElem = u"TableList";
inline constexpr XMLWord sViewElem = u"View";
inline constexpr XMLWord sEditElem = u"Edit";
inline constexpr XMLWord sCreateElem = u"Create";
inline constexpr XMLWord sDeleteElem = u"Delete";
inline constexpr XMLWord sFieldAccessElem = u"FieldAccess";
inline constexpr XMLWord sFieldListElem = u"FieldList";
inline constexpr XMLWord sLayoutElem = u"Layout";
inline constexpr XMLWord sLayoutsElem = u"Layouts";
inline constexpr XMLWord sLayoutListElem = u"LayoutList";
inline constexpr XMLWord sLayoutAccessElem = u"LayoutAccess";
inline constexpr XMLWord sOtherPrivilegesElem = u"OtherPrivileges";
inline constexpr XMLWord sCustomFunctionCatalogElem = u"CustomFunctionCatalog";
inline constexpr XMLWord sCustomFunctionElem = u"CustomFunction";
inline constexpr XMLWord sChunkElem = u"Chunk";
// sTableListElem has the same text, "TableList". The element name alone can't tell a list of
// tables from the catalog of occurrences, so a reader has to know the parent it came from.
inline constexpr XMLWord sTableAliasCatalogElem = u"TableList";
inline constexpr XMLWord sExternalElem = u"External";
inline constexpr XMLWord sCommentElem = u"Comment";
inline constexpr XMLWord sErrorMessageElem = u"ErrorMessage";
// The text is "MessageCalculation", without the "Error" that the identifier and the element above
// it have.
inline constexpr XMLWord sErrorMessageCalcElem = u"MessageCalculation";
inline constexpr XMLWord sShowRelatedElem = u"ShowRelated";
inline constexpr XMLWord sAccessElem = u"Access";
inline constexpr XMLWord sPrivExtCatalogElem = u"ExtendedPrivilegeCatalog";
inline constexpr XMLWord sEntryElem = u"ExtendedPrivilege";
inline constexpr XMLWord sPrivilegeSetListElem = u"PrivilegeSetList";
inline constexpr XMLWord sExtendedElem = u"Extended";
inline constexpr XMLWord sFileRefCatalogElem = u"ExternalDataSourcesCatalog";
inline constexpr XMLWord sFileRefElem = u"FileReference";
inline constexpr XMLWord sOdbcDataSourceElem = u"OdbcDataSource";
// Begins with a small letter, unlike the elements around it. Since element names are matched
// exactly, "SsoSpn" would not be found.
inline constexpr XMLWord sOdbcSsoSpnElem = u"ssoSpn";
inline constexpr XMLWord sOdbcUsernameElem = u"Username";
inline constexpr XMLWord sOdbcPasswordElem = u"Password";
inline constexpr XMLWord sOdbcFilterTablesElem = u"FilterTables";
inline constexpr XMLWord sScriptElem = u"Script";
inline constexpr XMLWord sRelationGraphElem = u"RelationshipGraph";
inline constexpr XMLWord sFuriganaElem = u"Furigana";
inline constexpr XMLWord sDisplayElem = u"DisplayCalculation";
inline constexpr XMLWord sCustomMenuSetCatalogElem = u"CustomMenuSetCatalog";
inline constexpr XMLWord sCustomMenuSetElem = u"CustomMenuSet";
inline constexpr XMLWord sCustomMenuElem = u"CustomMenu";
inline constexpr XMLWord sCustomMenuCatalogElem = u"CustomMenuCatalog";
inline constexpr XMLWord sCustomMenuListElem = u"CustomMenuList";
inline constexpr XMLWord sOptionsElem = u"Options";
inline constexpr XMLWord sTitleElem = u"Title";
inline constexpr XMLWord sBaseMenuElem = u"BaseMenu";
inline constexpr XMLWord sMenuItemElem = u"MenuItem";
inline constexpr XMLWord sMenuItemListElem = u"MenuItemList";
// The element is "Command"; the Id of the identifier doesn't appear in the document.
inline constexpr XMLWord sCommandIdElem = u"Command";
inline constexpr XMLWord sShortcutElem = u"Shortcut";
inline constexpr XMLWord sValueElem = u"Value";
inline constexpr XMLWord sAuthFileCatalogElem = u"AuthFileCatalog";
inline constexpr XMLWord sAuthFileInboundRootElem = u"Inbound";
inline constexpr XMLWord sAuthFileOutboundRootElem = u"Outbound";
// Begins with the text of its root element: "Inbound" has 7 characters, "InboundAuthorization" 20.
// The outbound pair is built the same way, so roots and entries must be told apart by their full
// names.
inline constexpr XMLWord sAuthFileInboundElem = u"InboundAuthorization";
inline constexpr XMLWord sAuthFileOutboundElem = u"OutboundAuthorization";

// Shadow kinds and data sources
inline constexpr XMLWord sFieldSupplemental = u"Supplemental";
inline constexpr XMLWord sFieldShadow = u"Shadow";
inline constexpr XMLWord sTableDataSourceRef = u"DataSourceRef";
// A word of its own beside "DataSourceRef" above, which has 13 characters to its 19 and is its
// beginning. Shortening or extending one gives the other, and the compiler won't notice.
inline constexpr XMLWord sDataSourceReference = u"DataSourceReference";
inline constexpr XMLWord sUniversalPathList = u"UniversalPathList";

// Attributes of schema items
inline constexpr XMLWord sFieldShadowTypeAttr = u"shadowType";
inline constexpr XMLWord sTableShadowAttr = u"shadow";
inline constexpr XMLWord sOdbcDSNAttr = u"DSN";
inline constexpr XMLWord sOdbcPromptForLoginAttr = u"promptForLogin";
inline constexpr XMLWord sOdbcUseSsoAttr = u"useSso";
inline constexpr XMLWord sOdbcTableNameAttr = u"tableName";
inline constexpr XMLWord sOdbcSchemaNameAttr = u"schemaName";
inline constexpr XMLWord sOdbcCatalogNameAttr = u"catalogName";
inline constexpr XMLWord sOdbcTypeBasedFilterAttr = u"typeBasedFilter";
inline constexpr XMLWord sOdbcRetrieveTablesAttr = u"retrieveTables";
inline constexpr XMLWord sOdbcRetrieveViewsAttr = u"retrieveViews";
inline constexpr XMLWord sOdbcRetrieveSystemTablesAttr = u"retrieveSystemTables";
// Here and on the next line the text says something other than the identifier:
// "restrictOldVersions" and "requireAuthorization".
inline constexpr XMLWord sAuthFileV2FormatAttr = u"restrictOldVersions";
inline constexpr XMLWord sAuthFileProtectionAttr = u"requireAuthorization";
inline constexpr XMLWord sAuthFileFilenamesAttr = u"filenames";
inline constexpr XMLWord sAuthFileUsernameAttr = u"user";
inline constexpr XMLWord sAuthFileDateAttr = u"date";
inline constexpr XMLWord sEnableAttr = u"enable";
inline constexpr XMLWord sKeyAttr = u"key";
inline constexpr XMLWord sModifierAttr = u"modifier";
inline constexpr XMLWord sRecordNumberAttr = u"records";
inline constexpr XMLWord sColorAttr = u"color";
inline constexpr XMLWord sAlwaysValidateAttr = u"alwaysValidateCalculation";
inline constexpr XMLWord sSortAttr = u"sort";
inline constexpr XMLWord sInputModeAttr = u"inputMode";
inline constexpr XMLWord sVisibleAttr = u"visible";
inline constexpr XMLWord sPathListAttr = u"pathList";
inline constexpr XMLWord sManagedExtendedAttr = u"managedExtended";
inline constexpr XMLWord sManageAccountsAttr = u"manageAccounts";
inline constexpr XMLWord sMenuAttr = u"menu";
// A description is stored in the attribute "comment": XMLTableExBase::Read writes it there and
// GetDescription reads it back. sDescriptionElem, "Description", and sCommentElem, "Comment", are
// elements and play no part in that.
inline constexpr XMLWord sDescriptionAttr = u"comment";
inline constexpr XMLWord sPrivilegeSetAttr = u"privilegeSet";
inline constexpr XMLWord sManagedByAttr = u"managedBy";
inline constexpr XMLWord sStatusAttr = u"status";
// XMLTableExBase writes the table's name under this constant and reads it back with the same one,
// so both directions stay in step. XMLFieldEx takes a field's name from it too.
inline constexpr XMLWord sNameAttr = u"name";
inline constexpr XMLWord sValueAttr = u"value";
inline constexpr XMLWord sStateAttr = u"state";
inline constexpr XMLWord sTableAliasAttr = u"table";
inline constexpr XMLWord sBaseTableAttr = u"baseTable";
inline constexpr XMLWord sFieldDataTypeAttr = u"dataType";
// DBFieldEx::Create also uses it outside a document: when a catalog takes only calculated and
// summary fields, the log entry names this attribute, with sNormalVal as the value.
inline constexpr XMLWord sFieldTypeAttr = u"fieldType";
inline constexpr XMLWord sAlwaysEvalAttr = u"alwaysEvaluate";
inline constexpr XMLWord sRepetitionsAttr = u"maxRepetition";
// One letter separates this identifier from sRepetitionsAttr above, but the texts are "repetition"
// and "maxRepetition", a single repetition against the highest one.
inline constexpr XMLWord sRepetitionAttr = u"repetition";
inline constexpr XMLWord sOperationAttr = u"operation";
inline constexpr XMLWord sSummarizeRepAttr = u"summarizeRepetition";
inline constexpr XMLWord sAllowEditingAttr = u"allowEditing";
inline constexpr XMLWord sGenerateAttr = u"generate";
inline constexpr XMLWord sNextValueAttr = u"nextValue";
inline constexpr XMLWord sIncrementAttr = u"increment";
inline constexpr XMLWord sFromAttr = u"from";
inline constexpr XMLWord sToAttr = u"to";
// Read from the field's "Storage" child, not from the "Field" element itself.
inline constexpr XMLWord sGlobalAttr = u"global";
inline constexpr XMLWord sUnstoredAttr = u"unstored";
inline constexpr XMLWord sIndexAttr = u"index";
inline constexpr XMLWord sAutoIndexAttr = u"autoIndex";
inline constexpr XMLWord sChangeOnNextLoginAttr = u"changePasswordOnNextLogin";
inline constexpr XMLWord sAccessRestrictionAttr = u"accessRestriction";
inline constexpr XMLWord sIdAttr = u"id";
inline constexpr XMLWord sPrintingAttr = u"printing";
inline constexpr XMLWord sExportingAttr = u"exporting";
inline constexpr XMLWord sOverrideValidationWarningAttr = u"overrideValidationWarning";
inline constexpr XMLWord sIdleDisconnectAttr = u"idleDisconnect";
// The text is "passwordExpiry"; the identifier gives only the unit, days.
inline constexpr XMLWord sDaysAttr = u"passwordExpiry";
// Speaks of passwords, "passwordMinLength". The limit for field content is
// sValidationMaxLengthAttr, "maxLength", so the two aren't a pair.
inline constexpr XMLWord sMinLengthAttr = u"passwordMinLength";
inline constexpr XMLWord sParametersAttr = u"parameters";
inline constexpr XMLWord sFunctionArityAttr = u"functionArity";
inline constexpr XMLWord sTypeAttr = u"type";
// The text is "indexLanguage". Plain "language" belongs to sSortLanguageAttr, in the part on sort
// orders.
inline constexpr XMLWord sLanguageAttr = u"indexLanguage";
inline constexpr XMLWord sAllowCreationAttr = u"allowCreation";
inline constexpr XMLWord sLinkAttr = u"link";
inline constexpr XMLWord sEmptyPasswordAttr = u"emptyPassword";
inline constexpr XMLWord sAllowModifyPasswordAttr = u"allowModifyPassword";
inline constexpr XMLWord sStoreCalcResultsAttr = u"storeCalculationResults";
inline constexpr XMLWord sOverwriteExistingAttr = u"overwriteExistingValue";
inline constexpr XMLWord sAutoEnterCalculationAttr = u"calculation";
inline constexpr XMLWord sAutoEnterLookupAttr = u"lookup";
inline constexpr XMLWord sAutoEnterFuriganaAttr = u"furigana";
inline constexpr XMLWord sAutoEnterConstantAttr = u"constant";
// The same text as sAutoEnterCalculationAttr. The two can share it because they belong to
// different elements; on one element they would collide, since XML forbids two attributes of the
// same name in a tag.
inline constexpr XMLWord sValidationCalcAttr = u"calculation";
inline constexpr XMLWord sValidationValuelistAttr = u"valuelist";
inline constexpr XMLWord sValidationMaxLengthAttr = u"maxLength";
inline constexpr XMLWord sSpecifyScriptAttr = u"specifyScript";
inline constexpr XMLWord sOverrideNameAttr = u"overrideName";
inline constexpr XMLWord sMacPlatformAttr = u"macPlatform";
inline constexpr XMLWord sWinPlatformAttr = u"winPlatform";
inline constexpr XMLWord sBrowseModeAttr = u"browseMode";
inline constexpr XMLWord sFindModeAttr = u"findMode";
inline constexpr XMLWord sPreviewModeAttr = u"previewMode";
inline constexpr XMLWord sInheritedMenuAttr = u"inheritedMenu";
inline constexpr XMLWord sOverrideEnablingAttr = u"overrideEnabling";
inline constexpr XMLWord sOverrideActionAttr = u"overrideAction";
inline constexpr XMLWord sOverrideShortcutAttr = u"overrideShortcut";
inline constexpr XMLWord sIsSubMenuItemAttr = u"isSubMenuItem";
inline constexpr XMLWord sIsSeparatorItemAttr = u"isSeparatorItem";
inline constexpr XMLWord sRestartForEachSortedGroupAttr = u"restartForEachSortedGroup";
inline constexpr XMLWord sValidateMessageAttr = u"message";
inline constexpr XMLWord sValidateMessageCalcAttr = u"messageCalc";
inline constexpr XMLWord sShowAttr = u"show";
inline constexpr XMLWord sTableAliasIdAttr = u"tableId";
inline constexpr XMLWord sBaseTableIdAttr = u"baseTableId";
inline constexpr XMLWord sResortLanguageAttr = u"resortLanguage";
inline constexpr XMLWord sQuickFindAttr2 = u"quickFind";

// Folders
inline constexpr XMLWord sGroupBegin = u"groupBegin";
inline constexpr XMLWord sGroupEnd = u"groupEnd";
inline constexpr XMLWord sGroupCollapsed = u"groupCollapsed";

// Values of schema items
inline constexpr XMLWord sAsEnteredVal = u"AsEntered";
inline constexpr XMLWord sHirganaVal = u"Hiragana";
// This text and the next three begin with a digit, which XML doesn't allow for the name of an
// element or attribute, so they can serve only as values.
inline constexpr XMLWord TwoByteKatakanaVal = u"2ByteKatakana";
inline constexpr XMLWord TwoByteRomanVal = u"2ByteRoman";
inline constexpr XMLWord OneByteKatakanaVal = u"1ByteKatakana";
inline constexpr XMLWord OneByteRomanVal = u"1ByteRoman";
inline constexpr XMLWord sEditOnlyVal = u"EditOnly";
inline constexpr XMLWord sAllVal = u"All";
inline constexpr XMLWord sMinimalVal = u"Minimal";
// Holds "True", not "On", and is what GetStateValue returns for true. The word "On" is kTFXML_On.
inline constexpr XMLWord sOnVal = u"True";
inline constexpr XMLWord sOffVal = u"False";
inline constexpr XMLWord sActiveVal = u"Active";
inline constexpr XMLWord sInactiveVal = u"Inactive";
inline constexpr XMLWord sCustomVal = u"Custom";
inline constexpr XMLWord sFieldVal = u"Field";
// "External" appears three times in the grammar: as this value, as sExternalServerVal and as the
// element sExternalElem. A comparison can't tell them apart, so the attribute or parent has to.
inline constexpr XMLWord sExternalValueListVal = u"External";
inline constexpr XMLWord sInvalidVal = u"Invalid";
inline constexpr XMLWord sTextVal = u"Text";
inline constexpr XMLWord sNumberVal = u"Number";
inline constexpr XMLWord sDateVal = u"Date";
inline constexpr XMLWord sTimeVal = u"Time";
inline constexpr XMLWord sTimeStampVal = u"TimeStamp";
inline constexpr XMLWord sBinaryVal = u"Binary";
inline constexpr XMLWord sBooleanVal = u"Boolean";
inline constexpr XMLWord sNormalVal = u"Normal";
inline constexpr XMLWord sCalculatedVal = u"Calculated";
inline constexpr XMLWord sSummaryVal = u"Summary";
inline constexpr XMLWord sRunningTotalVal = u"RunningTotal";
inline constexpr XMLWord sTotalVal = u"Total";
inline constexpr XMLWord sWeightedAvgVal = u"WeightedAverage";
inline constexpr XMLWord sAvgVal = u"Average";
inline constexpr XMLWord sRunningCountVal = u"RunningCount";
inline constexpr XMLWord sCountVal = u"Count";
// "Minimum" is a kind of summary; sMinimalVal, "Minimal", is a different word with a nearly equal
// identifier.
inline constexpr XMLWord sMinVal = u"Minimum";
inline constexpr XMLWord sMaxVal = u"Maximum";
inline constexpr XMLWord sListVal = u"List";
inline constexpr XMLWord sStdDevByPopVal = u"StdDeviationByPopulation";
inline constexpr XMLWord sStdDevVal = u"StdDeviation";
inline constexpr XMLWord sFractSubTotalVal = u"FractionalSubtotal";
inline constexpr XMLWord sFractVal = u"Fractional";
inline constexpr XMLWord sIndividuallyVal = u"Individually";
inline constexpr XMLWord sTogetherVal = u"Together";
inline constexpr XMLWord sCreationDateVal = u"CreationDate";
inline constexpr XMLWord sCreationTimeVal = u"CreationTime";
// Starts with the text of sCreationTimeVal: "CreationTime" has 12 characters and this one 17. The
// modification words and "Time" with "TimeStamp" overlap in the same way, so compare them whole.
inline constexpr XMLWord sCreationTimeStampVal = u"CreationTimeStamp";
inline constexpr XMLWord sCreationNameVal = u"CreationName";
inline constexpr XMLWord sCreationAccountNameVal = u"CreationAccountName";
inline constexpr XMLWord sModificationDateVal = u"ModificationDate";
inline constexpr XMLWord sModificationTimeVal = u"ModificationTime";
inline constexpr XMLWord sModificationTimeStampVal = u"ModificationTimeStamp";
inline constexpr XMLWord sModificationNameVal = u"ModificationName";
inline constexpr XMLWord sModificationAccountNameVal = u"ModificationAccountName";
inline constexpr XMLWord sPreviousRecVal = u"PreviousRecord";
inline constexpr XMLWord sConstantDataVal = u"ConstantData";
inline constexpr XMLWord sDoNotCopyVal = u"DoNotCopy";
inline constexpr XMLWord sCopyNextHigherVal = u"CopyNextHigher";
inline constexpr XMLWord sCopyNextLowerVal = u"CopyNextLower";
// This value ends at "CopyConstant"; the element sCopyConstantValElem goes on to
// "CopyConstantValue".
inline constexpr XMLWord sCopyConstantVal = u"CopyConstant";
inline constexpr XMLWord sNumericVal = u"Numeric";
inline constexpr XMLWord sFourDigitYearVal = u"FourDigitYear";
inline constexpr XMLWord sTimeOfDayVal = u"TimeOfDay";
inline constexpr XMLWord sTessaformVal = u"Tessaform";
inline constexpr XMLWord sExternalServerVal = u"External";
inline constexpr XMLWord sGoogleVal = u"Google";
inline constexpr XMLWord sAmazonVal = u"Amazon";
// Some of the account words from here on contain spaces, which no XML name may have, so those can
// only be values. The spaces count in an exact comparison: "AppleID" doesn't match.
inline constexpr XMLWord sAppleIDVal = u"Apple ID";
inline constexpr XMLWord sCustomAuthVal = u"Custom OAuth";
inline constexpr XMLWord sCustomAuthGroupVal = u"Custom OAuth Group";
inline constexpr XMLWord sAzureUserVal = u"Microsoft Azure User";
inline constexpr XMLWord sAzureGroupVal = u"Microsoft Azure Group";
inline constexpr XMLWord sTFIDUserVal = u"Vantor ID User";
inline constexpr XMLWord sTFIDGroupVal = u"Vantor ID Group";
inline constexpr XMLWord sAppleConnectUserVal = u"AppleConnect User";
inline constexpr XMLWord sAppleConnectGroupVal = u"AppleConnect Group";
inline constexpr XMLWord sNoVal = u"No";
inline constexpr XMLWord sYesVal = u"Yes";
inline constexpr XMLWord sLimitedVal = u"Limited";
// Reads "NoAccess". The text "None" is held by sIndexNoneVal and kTFXML_NoneElem, and sNoVal is
// the plain "No".
inline constexpr XMLWord sNoneVal = u"NoAccess";
inline constexpr XMLWord sModifyVal = u"Modifiable";
inline constexpr XMLWord sViewVal = u"ViewOnly";
inline constexpr XMLWord sUnknownVal = u"Unknown";
inline constexpr XMLWord sFieldRefVal = u"FieldRef";
inline constexpr XMLWord sFunctionRefVal = u"FunctionRef";
inline constexpr XMLWord sNoRefVal = u"NoRef";
// The value has "Ref" at the end, as the two reference kinds above do; the element
// sCustomFunctionElem is "CustomFunction" without it.
inline constexpr XMLWord sCustomFunctionVal = u"CustomFunctionRef";
inline constexpr XMLWord sAlwaysVal = u"Always";
inline constexpr XMLWord sUponDataEntryVal = u"OnlyDuringDataEntry";
// The document says "OnCreation", not "OnChange".
inline constexpr XMLWord sOnChangeVal = u"OnCreation";
inline constexpr XMLWord sOnCommitVal = u"OnCommit";
inline constexpr XMLWord sCreateEditDeleteVal = u"CreateEditDelete";
inline constexpr XMLWord sCreateEditVal = u"CreateEdit";
inline constexpr XMLWord sExecutableVal = u"ExecutableOnly";
inline constexpr XMLWord sIndexNoneVal = u"None";
inline constexpr XMLWord sEmptyVal = u"";

// The script writer's own names, which the item exchange reads too
inline constexpr XMLWord sScript = u"Script";
// Spells out the text of kTFXML_Group again, as the next line does with kTFXML_Step. If one of a
// pair is changed, code that uses the other still writes or expects the former word.
inline constexpr XMLWord sScriptGroup = u"Group";
inline constexpr XMLWord sScriptStep = u"Step";
inline constexpr XMLWord sRunFullAccess = u"runFullAccess";
inline constexpr XMLWord sSiriShortcutVisible = u"SiriShortcutVisible";
inline constexpr XMLWord sIncludeInMenu = u"includeInMenu";

// Sort orders
inline constexpr XMLWord sSortList = u"SortList";
inline constexpr XMLWord sOverrideLanguageElem = u"OverrideLanguage";
// Only "language"; the attribute for the language of an index is sLanguageAttr, "indexLanguage".
inline constexpr XMLWord sSortLanguageAttr = u"language";
inline constexpr XMLWord sAscendingVal = u"Ascending";
inline constexpr XMLWord sDescendingVal = u"Descending";
inline constexpr XMLWord sPredefinedVal = u"Predefined";

/// "True" or "False".
constexpr XMLWord GetStateValue(bool on) { return on ? sOnVal : sOffVal; }
/// "Active" or "Inactive".
constexpr XMLWord GetStatusValue(bool active) { return active ? sActiveVal : sInactiveVal; }

}  // namespace Zelto
