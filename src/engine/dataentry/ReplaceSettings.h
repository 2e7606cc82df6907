#pragma once

#include "basekit/core/RefCountedObj.h"
#include "basekit/text/Text.h"
#include "datacore/store/Keys.h"

namespace Zelto {

class DBCalcFormula;
class DBCatalogItemList;
class ScriptStep;

/// What a field offers for numbering records.
struct ReplaceSerialNumType {
    bool usable = true;
    uint32_t increment = 1;
    unistring nextValue = u"1";
};

/// What a replace writes into the records, as the user chose it or a script step stores it.
class ReplaceSettings {
public:
    /// The numbers are stored. Any other stands for the current value.
    enum class Kind : int32_t { kNone = 0, kCurrentValue = 1, kSerialNumbers = 2, kCalculation = 3 };

    ReplaceSettings();
    ~ReplaceSettings();

    void LoadSettings(DBCatalogItemList& list, const ScriptStep& step);
    /// The calculation is stored from its text.
    void SaveSettings(DBCatalogItemList& list, ScriptStep& step) const;

    const unistring& GetSerialStartValue() const { return mStartValue; }
    void SetSerialStartValue(const unistring& value) { mStartValue = value; }
    /// May be null.
    DBCalcFormula* GetCalcFormula() const;
    void AdoptCalcFormula(RefCountedObjPtr<DBCalcFormula> formula);
    Text& GetCalcFormulaText() { return mCalcText; }
    void SetCalcFormulaText(const Text& text) { mCalcText = text; }

    Kind kind = Kind::kNone;
    int32_t increment = 0;
    /// The occurrence from which the calculation is seen.
    HBAbstractKey table = KUnknown;
    /// The field's own numbering goes on after the last number written.
    bool updateNextSerial = false;
    bool useFieldSerialOptions = false;
    bool performAutoEnter = false;

private:
    unistring mStartValue;
    RefCountedObjPtr<DBCalcFormula> mFormula;
    Text mCalcText;
};

}  // namespace Zelto
