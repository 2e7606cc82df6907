#pragma once

namespace Zelto {

class DBFieldSpec;
class TFLayout;

/// False for container, summary and global fields, and for those that no relationship leads to.
bool IsFieldAllowedForQuickFind(const TFLayout& layout, const DBFieldSpec& field);
/// Whether the field is of the layout's own table, and has an index or can get one.
bool IsFieldFastForQuickFind(const TFLayout& layout, const DBFieldSpec& field);

}  // namespace Zelto
