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
/// For the rows of a table with a foreign data source, which no file has here: such lists restore no rows.
inline constexpr XMLWord sUIStateRowSetTypeAttrForeignIDListValue = u"foreignIDList";
inline constexpr XMLWord sUIStateSelectedRowTypeAttrForeignIDValue = u"foreignID";
inline constexpr XMLWord sUIStateBrowseModeValue = u"browseMode";
inline constexpr XMLWord sUIStatePreviewModeValue = u"previewMode";
inline constexpr XMLWord sUIStateViewTypeAttrFormValue = u"form";
inline constexpr XMLWord sUIStateViewTypeAttrListValue = u"list";
inline constexpr XMLWord sUIStateViewTypeAttrTableValue = u"table";
/// By the numbers of the view styles.
inline constexpr XMLWord sUIStateViewTypeAttrValues[] = {sUIStateViewTypeAttrFormValue, sUIStateViewTypeAttrListValue,
                                                         sUIStateViewTypeAttrTableValue};

/// The declaration that goes before the text of such a document.
inline constexpr XMLWord sUIStateXMLDeclVersion = u"1.0";
inline constexpr XMLWord sUIStateXMLDeclEncoding = u"UTF-8";

}  // namespace Zelto
