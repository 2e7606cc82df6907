#pragma once

#include "basekit/locale/Locale.h"

namespace Zelto {

/// The conventions in which documents of the schema write and read what is no file's value, such as page measures, the
/// separators of a layout's formats and the dates of accounts: those of English, whatever the locale of the machine,
/// so that a document says the same wherever it is written and reads alike wherever it is read.
inline const Locale& FixedDocumentLocale() {
    static const Locale locale(LocaleType::kEnglish);
    return locale;
}

}  // namespace Zelto
