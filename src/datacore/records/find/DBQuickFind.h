#pragma once

#include <vector>

#include "basekit/core/Error.h"
#include "basekit/locale/Locale.h"
#include "basekit/text/unistring.h"
#include "datacore/records/table/DBRidList.h"
#include "datacore/schema/DBFieldSpec.h"

namespace Zelto {

class DBFileUser;

/// A search for words and quoted phrases, each of which must be found in one of some fields.
class DBQuickFind {
public:
    /// Numbers and dates are read in `locale`.
    DBQuickFind(const DBFileUser& file, const Locale& locale, const HBAbstractKey& table)
        : mFile(file), mLocale(locale), mTable(table) {}

    /// Fields that cannot be searched, or not by this account, are passed over.
    void AddFieldSpec(const DBFieldSpec& field);
    /// kFindCriteriaEmpty when there is nothing to look for.
    Error ParseString(const unistring& text);

    Error Run(DBRidList& found) const;

private:
    const DBFileUser& mFile;
    Locale mLocale;
    HBAbstractKey mTable;
    std::vector<DBFieldSpec> mFields;
    std::vector<unistring> mTerms;
};

}  // namespace Zelto
