#pragma once

#include <string_view>

/// Names of the object-transfer grammar. Element and attribute names are matched without regard to case.
namespace Zelto {

// The parameters that a plug-in describes for each of its steps
inline constexpr std::u16string_view kXMLEngine_PlugInStep_Tag = u"PlugInStep";
inline constexpr std::u16string_view kXMLEngine_Parameter_Tag = u"Parameter";
inline constexpr std::u16string_view kXMLEngine_type_Attribute = u"type";
inline constexpr std::u16string_view kXMLEngine_Label_Value = u"Label";
inline constexpr std::u16string_view kXMLEngine_id_Attribute = u"id";
inline constexpr std::u16string_view kXMLEngine_datatype_Attribute = u"datatype";
inline constexpr std::u16string_view kXMLEngine_default_Attribute = u"default";
inline constexpr std::u16string_view kXMLEngine_showInline_Attribute = u"showInline";
inline constexpr std::u16string_view kXMLEngine_value_Attribute = u"value";

// Kinds of parameter
inline constexpr std::u16string_view kXMLEngine_Target_Value = u"Target";
inline constexpr std::u16string_view kXMLEngine_Calc_Value = u"Calc";
inline constexpr std::u16string_view kXMLEngine_Bool_Value = u"Bool";
inline constexpr std::u16string_view kXMLEngine_List_Value = u"List";

// Result types
inline constexpr std::u16string_view kXMLEngine_Number_Value = u"Number";
inline constexpr std::u16string_view kXMLEngine_Date_Value = u"Date";
inline constexpr std::u16string_view kXMLEngine_Time_Value = u"Time";
inline constexpr std::u16string_view kXMLEngine_Timestamp_Value = u"Timestamp";
inline constexpr std::u16string_view kXMLEngine_Container_Value = u"Container";

inline constexpr std::u16string_view kXMLEngine_SourceUUID_Tag = u"SourceUUID";

inline constexpr std::u16string_view kXMLEngine_True_Value = u"True";
inline constexpr std::u16string_view kXMLEngine_False_Value = u"False";

}  // namespace Zelto
