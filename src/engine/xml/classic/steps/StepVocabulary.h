#pragma once

#include <string_view>

// The names of the step grammar that several writers and readers share. Words that one option alone uses stay in the
// table of that option.

namespace Zelto::StepXML {

using Word = std::u16string_view;

// The step and its frame
inline constexpr Word kStep = u"Step";
inline constexpr Word kScript = u"Script";
inline constexpr Word kGroup = u"Group";
inline constexpr Word kGroupEndName = u"--";
inline constexpr Word kStepText = u"StepText";

// Attributes that many elements share
inline constexpr Word kName = u"name";
inline constexpr Word kId = u"id";
inline constexpr Word kEnable = u"enable";
inline constexpr Word kState = u"state";
inline constexpr Word kValue = u"value";
inline constexpr Word kType = u"type";
inline constexpr Word kRepetitionAttr = u"repetition";

// Attributes of "Script" and "Group"
inline constexpr Word kRunFullAccess = u"runFullAccess";
inline constexpr Word kSiriShortcutVisible = u"SiriShortcutVisible";
inline constexpr Word kIncludeInMenu = u"includeInMenu";
inline constexpr Word kGroupCollapsed = u"groupCollapsed";
inline constexpr Word kGroupEnd = u"groupEnd";

// Options
inline constexpr Word kCalculation = u"Calculation";
inline constexpr Word kDisplayCalculation = u"DisplayCalculation";
inline constexpr Word kText = u"Text";
inline constexpr Word kField = u"Field";
inline constexpr Word kRepetition = u"Repetition";
inline constexpr Word kFileReference = u"FileReference";
inline constexpr Word kDataSourceReference = u"DataSourceReference";
inline constexpr Word kOdbcDataSource = u"OdbcDataSource";
inline constexpr Word kUniversalPathList = u"UniversalPathList";
inline constexpr Word kAttachment = u"Attachment";
inline constexpr Word kHiddenStepsCount = u"HiddenStepsCount";
inline constexpr Word kCallbackScript = u"CallbackScript";
inline constexpr Word kScriptReference = u"ScriptReference";
inline constexpr Word kSourceUUID = u"SourceUUID";

// Values
inline constexpr Word kTrue = u"True";
inline constexpr Word kFalse = u"False";

constexpr Word StateWord(bool on) { return on ? kTrue : kFalse; }

}  // namespace Zelto::StepXML
