#pragma once

#include "datacore/calc/DBCalc.h"
#include "datacore/store/HBPosition.h"
#include "engine/layout/LayoutPartListIter.h"

namespace Zelto {

class ExternalLayoutObject;
class FieldLayoutObject;
class LayoutObject;
class PortalLayoutObject;

/// One pass over the loaded objects of a layout, which writes afresh all that is derived from them: the indexes of
/// fields and names, the tab order, and the parts' object lists and flags. LayoutReferenceList runs it.
class LayoutIndexBuilder {
public:
    /// `node` is the layout's, or its table view's.
    LayoutIndexBuilder(const TFLayout& layout, const HBPosition& node);

    void Build();

private:
    void ResetReferenceLists();
    bool AddPartReference(LayoutObject& object);

    void ProcessObject(const LayoutObject& object);
    void AddConditionReferences(const LayoutObject& object);
    void AddControlReferences(const FieldLayoutObject& field);
    void AddPortalReferences(const PortalLayoutObject& portal);
    void AddExternalReferences(const ExternalLayoutObject& external);
    void AddMergeFieldReferences(const LayoutObject& object);
    void AddLayoutCalcReferences(const LayoutObject& object);
    /// For the formula that lies at `path` among the object's records.
    void AddFieldReferenceForCalc(const LayoutObject& object, const HBAbstractKey& path);
    /// `use` is the kind of object that the entry is stored with; only those of kField are found by FindField.
    void AddFieldReference(const LayoutObject& object, LayoutObjectType use, const DBCalcPtr& formula);
    void AddFieldReference(const LayoutObject& object, LayoutObjectType use, const DBFieldSpec& field);

    const TFLayout& mLayout;
    LayoutObjectStore& mStore;
    LayoutPartListIter mParts;
    HBPosition mFields;
    HBPosition mNames;
};

}  // namespace Zelto
