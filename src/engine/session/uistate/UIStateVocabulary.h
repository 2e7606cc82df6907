#pragma once

#include "engine/xml/classic/Vocabulary.h"

// The names and words that only the document of a window's state has.

namespace Zelto {

inline constexpr XMLWord sUIStateDocumentElem = u"TFSL";
inline constexpr XMLWord sUIStateElem = u"UIState";
inline constexpr XMLWord sUIStateRowSetElem = u"Rows";
inline constexpr XMLWord sUIStateViewElem = u"View";
inline constexpr XMLWord sUIStateSelectedRowElem = u"SelectedRow";
inline constexpr XMLWord sUIStateStatusToolbarElem = u"StatusToolbar";
inline constexpr XMLWord sUIStateModeElem = u"Mode";

inline constexpr XMLWord sUIStateRowSetCountAttr = u"rowCount";
inline constexpr XMLWord sUIStateRowSetTypeAttrNativeIDListValue = u"nativeIDList";
inline constexpr XMLWord sUIStateSelectedRowTypeAttrNativeIDValue = u"nativeID";
inline constexpr XMLWord sUIStateBrowseModeValue = u"browseMode";
inline constexpr XMLWord sUIStatePreviewModeValue = u"previewMode";
/// By the numbers of the view styles.
inline constexpr XMLWord sUIStateViewTypeAttrValues[] = {u"form", u"list", u"table"};

}  // namespace Zelto
