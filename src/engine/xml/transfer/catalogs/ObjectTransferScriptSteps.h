#pragma once

#include "engine/xml/transfer/ObjectTransferObjectListBase.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

class DBLogger;
struct DynTempXML_ProcessingInfo;
class TFScript;

/// The transfer of the steps of one script, the one of the catalog member key, as the "Step" children of an
/// "ObjectList". The first catalog is the file's scripts. The step parameters' own readers and writers also make one as
/// the context of their references. Steps travel on the clipboard in the classic grammar, not through this class.
class ObjectTransferScriptSteps : public ObjectTransferObjectListBase {
public:
    ObjectTransferScriptSteps() : ObjectTransferObjectListBase(kObjectTransferType_ScriptSteps) {}

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_ObjectList_Tag); }
    /// Adds the script's steps, in order, to the list element, and returns true; false without a script catalog or
    /// for another element. The caller sets "membercount".
    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    /// Appends the first "membercount" children of the list element that are steps to the script, which must exist
    /// in the open catalog, and commits it. In template mode a script that has steps takes none. The key is listed
    /// when the commit succeeds. A list of more steps than a script keeps adds none: the script is named in the
    /// processing info's members left out and in the log, and `LeftOutScript` tells the caller, which removes it.
    /// A script whose blocks do not nest fails a paste; elsewhere it is kept as written, which does not run, and
    /// named in the members left out. False only without an element.
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    /// Whether the last list read was left out, being longer than a script keeps.
    bool LeftOutScript() const { return mLeftOut; }
    /// Names a script whose blocks do not nest, which is kept as written and does not run, in the members left out
    /// and in the log; either may be null. Whatever changes a script's steps in a solution or an add-on calls it.
    static void NameTangled(const TFScript& script, const Error& blocks, DynTempXML_ProcessingInfo* info,
                            DBLogger* logger);

private:
    void LeaveOut(const TFScript& script, uint64_t steps);
    void KeepTangled(const TFScript& script, const Error& blocks);
    /// Names a script that leaves a block open, which came in whole and runs.
    void NameOpenBlock(const TFScript& script, const Error& open);

    bool mLeftOut = false;
};

}  // namespace Zelto
