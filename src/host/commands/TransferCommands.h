#pragma once

// Copying catalog members as text, and pasting such text into a file.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/io/UniversalPath.h"
#include "engine/foundation/xml/TF_XML_Results.h"

namespace Zelto {

class HostSession;
struct ResourceId;
class Task;
class TFFileUser;
class TF_XML_Losses;

/// A catalog that `copy` can name: the element of its documents and, for the common ones, a plain word.
struct CopyCatalog {
    const char16_t* element;
    const char16_t* word;  ///< Empty for a catalog that goes only by its element.
    uint16_t type;
};

/// Every catalog that a copy can name, in the order that the help lists them.
const std::vector<CopyCatalog>& GetCopyCatalogs();

/// A command's summary, telling how many formulas that no file could keep as written went in as comments, if any.
unistring WithCommentedOut(const unistring& summary, uint64_t formulas);
/// After a command's summary: for members of the document that went in nowhere, the lines that name them and why, the
/// last as the command's error about the subject, error 813, since the rest went in. Formulas kept as comments, which
/// the summary counted and its lines named, went in other than written: with no member left out, the error counts
/// them. No error for neither.
Error TellLeftOut(HostSession& session, ResourceId subject, const unistring& name,
                  const std::vector<unistring>& leftOut, uint64_t commentedOut);
/// The line that names a script that leaves a block open, one of DynamicTemplateXML_Director::GetOpenBlocks, with the
/// code of that notice; the script came in whole, and runs.
unistring OpenBlockLine(const unistring& line);
/// After a command's summary, such a line for each.
void TellOpenBlocks(HostSession& session, const std::vector<unistring>& lines);
/// The catalog of that element name or word, ignoring case; null for none.
const CopyCatalog* FindCopyCatalog(const std::u16string_view& name);

/// The members of the catalog with these names as a clipboard document; with no names, every member. A field is named
/// table::field, and a table's name alone stands for all its fields. With `classic`, a snippet of the first grammar,
/// which only tables, fields, value lists, custom functions and scripts have. A document of scripts in the other
/// grammar keeps only the switches of some steps: `leftOut` gets a line for each of them, naming its script, and a line
/// for each place whose characters XML cannot carry the document leaves out. The document is UTF-8, in pieces of about
/// a mebibyte, which follow one another.
Error CopyMembers(TFFileUser& file, const CopyCatalog& catalog, const std::vector<unistring>& names, bool classic,
                  std::vector<std::string>& document, std::vector<unistring>& leftOut);

/// How many names of the elements that no reader took a command tells at most; the rest it counts.
inline constexpr size_t kMostSkippedNames = 50;

/// A line for each name of the elements of a document that no reader took, with the place of the first one in the
/// document and how many more there were, and one for the elements of the names beyond those.
void ListSkippedElements(const TF_XML_Results::UnreadElements& skipped, std::vector<unistring>& lines);

/// A line for each place where documents lost characters that XML cannot carry, and one for the places beyond those.
void ListLosses(const TF_XML_Losses& losses, std::vector<unistring>& lines);

/// How many members the file's catalogs hold, every table's fields included: about as many steps as a document of the
/// whole file takes to write or read, for a task's range. Asks `task` at each member, and stops when it says so.
int64_t CountMembers(TFFileUser& file, Task& task);

/// Whether a document is there to be read: a missing one, or a folder, gives an error about it.
Error FindDocument(const UniversalPath& path);

/// The text of a document's bytes, in the encoding that its byte order mark or declaration names, as a document file is
/// read; a document that is not text of its encoding gives an error about `source`.
Error DecodeDocument(std::string_view bytes, const unistring& source, unistring& text);

/// Changes the file through a copy of it that takes its place only when the change succeeded, so that a failed change
/// leaves the file as it was. The errors of the change are about `source`.
Error ChangeThroughCopy(HostSession& session, const UniversalPath& path, const unistring& source,
                        const std::function<Error(TFFileUser&)>& change);

/// A document to read: its file, which is parsed from its bytes a piece at a time and so must be plain UTF-8
/// (`IsPlainUTF8DocumentFile`), or else its text.
struct DocumentSource {
    UniversalPath file;  ///< Empty where the text is given.
    unistring text;
};

/// Pastes a document of either grammar into the file. The paste is made in a copy of the file that takes its place
/// only when every item came in, so that a failed paste leaves the file as it was. `source` names the document. Each
/// member of the document is kept packed from its parse until it is read, and let go again after.
Error PasteDocument(HostSession& session, const UniversalPath& path, const DocumentSource& document,
                    const unistring& source);
Error PasteDocument(HostSession& session, const UniversalPath& path, const unistring& document,
                    const unistring& source);

}  // namespace Zelto

namespace Zelto {

/// What `save-xml` writes.
struct SaveXMLOptions {
    /// Also the records, as the records document beside the target, under the name that a creation looks for.
    bool records = false;
    /// The target is a folder, with one document per catalog, named after the catalog.
    bool split = false;
};

/// Writes the file's schema as one template document, or as a folder of them. The documents take their places together
/// once all are complete, so that a save that fails or is cancelled leaves nothing new and the earlier documents whole.
Error SaveFileAsXML(HostSession& session, TFFileUser& file, const UniversalPath& target, const SaveXMLOptions& options);

}  // namespace Zelto

namespace Zelto {

/// Makes the new file `path` from a template document, with the records of the document beside it or of `records`
/// when it is given. A failed creation leaves nothing at the path, and never overwrites a file.
Error CreateFromDocument(HostSession& session, const UniversalPath& path, const UniversalPath& document,
                         const UniversalPath& records);

}  // namespace Zelto
