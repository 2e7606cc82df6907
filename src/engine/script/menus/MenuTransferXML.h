#pragma once

// What the transfer XML of menus, items and menu sets shares.

#include <string_view>

#include "basekit/text/unistring.h"

namespace Zelto {

class DBFileUser;
class IObjectTransfer;
class TF_XML_Results;
struct TF_XML_Result;

namespace MenuTransferXML {

/// "True" or "False".
std::u16string_view TrueFalse(bool value);
/// Whether the attribute is exactly "True"; a missing one is not.
bool IsExactlyTrue(const TF_XML_Results& xml, std::u16string_view name, const TF_XML_Result* element);
/// The formula of the "Calculation" below `element`, taken from its "Text" child when it has one, in the form that the
/// file keeps; empty without a "Calculation". One that no file could keep fails the reading of `transfer`, which may be
/// null.
unistring ReadFormula(const TF_XML_Results& xml, const TF_XML_Result* element, const DBFileUser& file,
                      IObjectTransfer* transfer);

}  // namespace MenuTransferXML

}  // namespace Zelto
