#pragma once

// Applying template documents to a file, and making upgrade patches from two saved versions of one.

#include <string>

#include "basekit/core/Error.h"
#include "basekit/io/UniversalPath.h"

namespace Zelto {

class HostSession;

/// Applies a template document (an upgrade patch, a template, a whole saved file or an add-on's document) to the file,
/// in the processing mode that the document's root calls for. The change is made in a copy of the file that takes its
/// place only when the whole document came in, so that a failed apply leaves the file as it was. `source` names the
/// document; `documentPath` is where it was read, empty for standard input. A package's template names its members by
/// the string ids of the language file beside it, which gives them their names.
Error ApplyDocument(HostSession& session, const UniversalPath& path, const unistring& document, const unistring& source,
                    const UniversalPath& documentPath);

/// Whether a document of that name in a folder of `save-xml --split` holds records (`records_en.xml`, `record.xml`)
/// rather than catalogs.
bool IsRecordsDocumentName(const std::string& name);

/// Writes at `target` the one document of a whole save that joins the documents of a folder that `save-xml --split`
/// wrote, or a merge of such folders made it: the catalogs and settings of each document, under one header. Every
/// document of the folder but those of records must be a saved document (error 700 naming it), and one that does
/// not read fails the joining as it fails `create --from`, naming it.
Error JoinSplitSave(const UniversalPath& folder, const UniversalPath& target);

/// Writes the upgrade patch that makes a file built like the saved document `older` into one like `newer`, at `target`,
/// which it takes only once the patch is whole.
Error MakePatch(HostSession& session, const UniversalPath& older, const UniversalPath& newer,
                const UniversalPath& target);

}  // namespace Zelto
