#pragma once

namespace Zelto {

/// Reports on the error stream that a part of the layout clipboard grammar is not read or written yet, so that a copy
/// or a paste that meets it leaves that element out in the open rather than in silence.
void LayoutXMLNotBuilt(const char* operation);

}  // namespace Zelto
