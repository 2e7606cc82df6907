#pragma once

#include <functional>

#include "basekit/core/Error.h"
#include "datacore/store/HBAbstractKey.h"
#include "engine/foundation/xml/TF_XML_Results.h"

namespace Zelto {

class ItemImportEventLogger;
class TFFileUser;
class Text;

/// Copies and pastes schema items as classic snippets ("tfxmlsnippet" of type "TFObjectList"): base tables with their
/// fields, value lists, custom functions, and scripts with their steps; a paste also takes themes. On one thread.
namespace HostSchemaItems {

/// The kinds of item that a snippet carries.
enum class Kind { kTable, kValueList, kFunction, kScript };
/// Answers whether an item of the file goes into a copy.
using Choice = std::function<bool(Kind, const HBAbstractKey&)>;

/// A snippet of every base table, value list, custom function and script of the file; with a choice, of those that it
/// takes, in the same order. Null for a file that its session has closed, which has no items to copy.
RefCountedObjPtr<TF_XML_Results> Copy(TFFileUser& file, const Choice& choice = {});

/// Whether the error tells of an item that a pasted item names and the file lacks, such as a layout or a field. The
/// pasted item keeps the reference as a missing one, and the paste goes on.
bool IsMissingReference(const Error& error);

/// Whether the error tells of a formula of a pasted item that does not read. The item keeps the formula as a comment,
/// and the paste goes on.
bool IsUnreadFormula(const Error& error);

/// What a paste that its task stops does with the items that it created.
enum class OnStop {
    kTakeBack,  ///< deletes them again, one by one
    kLeave,     ///< leaves them, for a caller that drops the whole file, as a copy that is not to take a file's place
};

/// Adds the snippet's items to the file in two passes: every item is created under a name of its own, then every item
/// reads its definition, so that the items may refer to one another. Each new table gets an occurrence of its name.
/// When an item cannot be created, what the paste made is deleted again and that error returned; a stop of the
/// thread's task ends it after the item in hand with kUserCanceled, and `onStop` says what becomes of what it made.
/// What the reads meet goes into `log`, item by item; the result is then the first error of a read that is no missing
/// reference. A reference to what the file lacks is logged and kept as a missing one. kWrongFileType for a document
/// that is no snippet of schema items.
Error Paste(TFFileUser& file, const RefCountedObjPtr<TF_XML_Results>& snippet, ItemImportEventLogger& log,
            OnStop onStop = OnStop::kTakeBack);
/// The same for the text of a snippet; kXMLParseFailed for text that is no XML.
Error Paste(TFFileUser& file, const Text& snippet, ItemImportEventLogger& log);

}  // namespace HostSchemaItems
}  // namespace Zelto
