#pragma once

#include "basekit/text/unistring.h"

namespace Zelto {

class DBCatalogItemList;
class ScriptStep;

/// Makes the one line in which the script editor shows a step. Different steps may be done on several threads at once.
class ScriptStepParameterStringBuilder {
public:
    /// "Name [ Label: value ; value ]", or just the name of a step without parameters; empty for a null step. With
    /// `valuesOnly` the name and the brackets are left out, and hidden and empty parameters are not. `mode` is a
    /// ParameterListFactory::Mode.
    ///
    /// Like every parameter list, this may store defaults that the step lacks.
    static unistring GetStepString(const ScriptStep* step, const DBCatalogItemList* list, int mode, bool valuesOnly);
};

}  // namespace Zelto
