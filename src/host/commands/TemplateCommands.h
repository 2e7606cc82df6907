#pragma once

// Applying template documents to a file, and making upgrade patches from two saved versions of one.

#include "basekit/core/Error.h"
#include "basekit/io/UniversalPath.h"

namespace Zelto {

class HostSession;

/// Applies a template document (an upgrade patch, a template, a whole saved file or an add-on's document) to the file,
/// in the processing mode that the document's root calls for. The change is made in a copy of the file that takes its
/// place only when the whole document came in, so that a failed apply leaves the file as it was. `source` names the
/// document.
Error ApplyDocument(HostSession& session, const UniversalPath& path, const unistring& document,
                    const unistring& source);

/// Writes the upgrade patch that makes a file built like the saved document `older` into one like `newer`, at `target`,
/// which it takes only once the patch is whole.
Error MakePatch(HostSession& session, const UniversalPath& older, const UniversalPath& newer,
                const UniversalPath& target);

}  // namespace Zelto
