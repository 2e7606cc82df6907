#include "datacore/schema/DocumentPrefs.h"

#include <tuple>

#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"

namespace Zelto {
namespace {

/// In their stored order.
auto FieldsOf(auto& p) {
    return std::tie(p.flags, p.fieldOrdering, p.printType, p.iconKind, p.iconScale, p.defaultLayout,
                    p.firstWindowOpenScript, p.lastWindowCloseScript, p.windowOpenScript, p.windowCloseScript,
                    p.mediaPlayerChangeScript, p.windowTransactionScript, p.windowTransactionFieldName);
}

}  // namespace

void DocumentPrefs::Write(SwapOStream& out) const {
    std::apply([&](const auto&... field) { (out << ... << field); }, FieldsOf(*this));
}

void DocumentPrefs::Read(SwapIStream& in) {
    std::apply([&](auto&... field) { (in >> ... >> field); }, FieldsOf(*this));
    if (!in) *this = {};
}

}  // namespace Zelto
