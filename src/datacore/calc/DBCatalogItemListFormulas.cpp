// The numbered formulas of the items of a list.

#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBDataType.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"

namespace Zelto {

namespace {

// Builds the storage key of one formula and passes it to DBCalcFormula, which stores, reads or
// loads the formula at the list's data position. The setter and the three getters share this one
// key, item then index then KFormula, so a formula is found again under the same item and index
// and those of other indexes stay apart.
HBAbstractKey FormulaKey(const HBAbstractKey& item, int16_t index) { return item + HBInt16Key(index) + KFormula; }

}  // namespace

Error DBCatalogItemList::SetCalculation(const HBAbstractKey& key, const HBAbstractKey& tableContext,
                                        const Text& formula, DBDataType resultType, int16_t index, uint32_t options) {
    HBPosition data = GetDataPos();
    // Without a data position or a real item key nothing is stored.
    if (!data || key == KNull || key == KUnknown) return Error::kDataMissing;
    // A date or text result adds kAnyResult to the caller's options, while number and boolean
    // leave them as passed.
    if (resultType != DBDataType::kNumber && resultType != DBDataType::kBoolean) options |= DBCalcOption::kAnyResult;
    return DBCalcFormula::Set(data, FormulaKey(key, index), formula, tableContext, GetFileUser().GetTableAliasCatalog(),
                              GetLocale(), options);
}

Error DBCatalogItemList::GetCalculationText(const HBAbstractKey& key, HBAbstractKey& tableContext, Text& formula,
                                            int16_t index) const {
    return DBCalcFormula::Get(GetDataPos(), FormulaKey(key, index), formula, tableContext,
                              GetFileUser().GetTableAliasCatalog(), GetLocale());
}

DBCalcFormulaPtr DBCatalogItemList::GetCalculation(const HBAbstractKey& key, int16_t index) const {
    return DBCalcFormula::Get(GetFileUser(), GetDataPos(), FormulaKey(key, index));
}

DBCalcPtr DBCatalogItemList::GetCalculationTree(const HBAbstractKey& key, int16_t index) const {
    return DBCalcFormula::LoadCalc(GetDataPos(), FormulaKey(key, index));
}

}  // namespace Zelto
