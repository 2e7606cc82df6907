// The step of a button or a group button, as the "Step" element of the script step grammar.

#include "basekit/crypto/UUniqueID.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/interfaces/ObjectInterfaces.h"
#include "engine/xml/classic/layout/LayoutPieces.h"
#include "engine/xml/classic/layout/XMLIStreamLayout.h"
#include "engine/xml/classic/layout/XMLOStreamLayout.h"
#include "engine/xml/classic/steps/XMLIScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptStep.h"

namespace Zelto {

namespace {

/// The output flags of the tree a step is written into.
constexpr uint32_t kStepTreeOutputFlags = 0x10;

/// Sets the process-wide display switch of the step writer for one write, and restores it.
class ShowDisplayCalcScope {
public:
    explicit ShowDisplayCalcScope(bool show) : mSaved(XMLScriptStep::mShowDisplayCalc) {
        XMLScriptStep::mShowDisplayCalc = show;
    }
    ~ShowDisplayCalcScope() { XMLScriptStep::mShowDisplayCalc = mSaved; }
    ShowDisplayCalcScope(const ShowDisplayCalcScope&) = delete;
    ShowDisplayCalcScope& operator=(const ShowDisplayCalcScope&) = delete;

private:
    bool mSaved;
};

}  // namespace

void XMLOStreamLayout::SaveScriptStep(LayoutObject& object) {
    const auto* scripted = object.As<IScriptedLayoutObj>();
    if (!scripted || scripted->GetScriptStep().GetSignedID() == 0) return;
    LayoutObjectStore* store = object.GetLayoutObjectStore();
    if (!store) return;
    const RefCountedObjPtr<DBCatalogItemList> items(store);
    Text rendered;
    {
        const ShowDisplayCalcScope display(mDDRMode);
        RefCountedObjPtr<TF_XML_Results> tree = MakeRefCounted<TF_XML_Results>(kStepTreeOutputFlags);
        // A step that gives no element, or whose element cannot be rendered, leaves its line empty.
        if (XMLScriptStep::GenerateScriptStep(tree, nullptr, items, scripted->GetScriptStep(), mStepFileFlag, mDDRMode,
                                              true)) {
            const TF_XML xml;
            const TF_XML& facade = mXML ? *mXML : xml;
            if (facade.WriteBuffer(tree, rendered, {})) rendered = Text();
        }
    }
    WriteToBuffer(rendered);
    AppendToBuffer(LayoutPiece::lineFeed);
}

void XMLIStreamLayout::SetScriptStep(LayoutObject* object, const Node* stepNode) {
    auto* scripted = object ? object->As<IScriptedLayoutObj>() : nullptr;
    LayoutObjectStore* store = object ? object->GetLayoutObjectStore() : nullptr;
    if (!scripted || !store) return;
    const RefCountedObjPtr<DBCatalogItemList> items(store);
    ScriptStep& step = scripted->GetScriptStep();
    // The pasted step is a new one: it takes a new identity and no owner.
    const HBAbstractKey dataKey = step.GetDataKey();
    store->SetUUID(dataKey, UUniqueID::Generate(), true);
    (void)store->SetUUID(dataKey, unistring(), false);
    store->SetOwnerID(dataKey, unistring());
    XMLIScriptStep reader(mTree, const_cast<Node*>(stepNode), items, step, nullptr, nullptr);
    (void)reader.Import();
}

}  // namespace Zelto
