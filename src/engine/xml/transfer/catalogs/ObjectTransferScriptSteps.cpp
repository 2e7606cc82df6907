#include "engine/xml/transfer/catalogs/ObjectTransferScriptSteps.h"

#include "basekit/core/ErrorString.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/resource/DBResource.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/ScanScript.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/template/DynTempXML_ProcessingInfo.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/steps/ScriptStepXML.h"
#include "strings/logs.h"

namespace Zelto {

namespace {

TFScriptCatalog* AsScriptCatalog(DBCatalog* catalog) { return dynamic_cast<TFScriptCatalog*>(catalog); }

bool IsObjectList(const TF_XML_Result* element) {
    return element && element->name.CaseInsensitiveEqual(kXMLEngine_ObjectList_Tag);
}

}  // namespace

bool ObjectTransferScriptSteps::CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer*) {
    TFScriptCatalog* catalog = AsScriptCatalog(GetCatalog());
    if (!catalog || !IsObjectList(element)) return false;
    TFScript script(*catalog, GetCatalogMemberKey());
    const ScriptStepListIter steps = script.GetStepList();
    const Results tree(&xml);
    // Last step first, so that the prepending adds list them in order.
    for (int16_t index = steps.GetCount() - 1; index >= 0; --index) {
        if (GetStringsManager()) steps->SetStringsManager(GetStringsManager());
        steps->SerializeToXML(index, tree, element);
    }
    return true;
}

bool ObjectTransferScriptSteps::CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer*) {
    if (!element) return false;
    mLeftOut = false;
    TFScriptCatalog* catalog = AsScriptCatalog(GetCatalog());
    if (!IsObjectList(element) || !catalog || !catalog->IsOpen()) return true;
    TFScript script(*catalog, GetCatalogMemberKey());
    if (!script.Exists()) return true;
    if (IsCreatingTFITemplates() && script.GetStepList().GetCount() > 0) return true;

    // Every step that stands in the list is read, whatever its count says. A script cut short would run other than
    // written: one longer than a script keeps goes in nowhere.
    uint64_t listed = 0;
    for (const TF_XML_Result* child = xml.GetFirstChild(element); child; child = child->next) ++listed;
    if (listed > static_cast<uint64_t>(ScriptStepList::kMaxSteps)) {
        LeaveOut(script, listed);
        // The steps are passed over on purpose, and the script is named as left out.
        xml.MarkReadWhole(element);
        return true;
    }

    if (!script.IsOpen()) static_cast<void>(script.Open(false));
    const ScriptStepListIter steps = script.GetStepList();
    if (GetStringsManager()) steps->SetStringsManager(GetStringsManager());
    const Results tree(&xml);
    uint64_t read = 0;
    for (TF_XML_Result* child = xml.GetFirstChild(element); child; child = child->next, ++read) {
        if (const Error unlisted = ScriptStepXML::RefuseUnlistedStep(xml, child, read, script.GetName())) {
            ++mClashCount;
            if (const std::shared_ptr<DBLogger>& logger = GetXMLDeserializeLogger()) {
                logger->LogString(unlisted.GetExtendedError()->GetText(), unlisted.GetCode());
                logger->GetOStream().flush();
            }
            continue;
        }
        steps->DeserializeFromXML(tree, child, this);
    }
    if (const Error blocks = CheckScriptBlocks(steps)) {
        KeepTangled(script, blocks);
    } else if (const Error open = FindUnclosedBlock(steps)) {
        NameOpenBlock(script, open);
    }

    if (script.Commit(true, nullptr)) {
        script.Abort();
        return true;
    }
    if (!script.Commit(true, nullptr) && GetKeys()) GetKeys()->push_back(script.GetKey());
    return true;
}

void ObjectTransferScriptSteps::KeepTangled(const TFScript& script, const Error& blocks) {
    const std::shared_ptr<DBLogger>& logger = GetXMLDeserializeLogger();
    // A pasted snippet is refused whole: its writer still has it to mend.
    if (GetProcessingMode() == ObjectTransferProcessingMode::kCopyPaste) {
        ++mClashCount;
        if (logger) {
            logger->LogString(script.GetName() + u": " + blocks.GetExtendedError()->GetText(), blocks.GetNumber());
            logger->GetOStream().flush();
        }
        return;
    }
    // A solution or an add-on keeps the script as written, so that nothing of it is lost; the runtime refuses to run
    // it, and the script is named with the members that did not go in whole.
    NameTangled(script, blocks, GetProcessingInfo(), logger.get());
}

void ObjectTransferScriptSteps::NameOpenBlock(const TFScript& script, const Error& open) {
    const unistring line = script.GetName() + u": " + open.GetExtendedError()->GetText();
    // A paste tells of it through its log; a solution or an add-on with the members that did not go in as written.
    if (GetProcessingMode() != ObjectTransferProcessingMode::kCopyPaste) {
        if (DynTempXML_ProcessingInfo* info = GetProcessingInfo()) info->openBlocks.push_back(line);
        return;
    }
    if (const std::shared_ptr<DBLogger>& logger = GetXMLDeserializeLogger()) {
        logger->LogString(line, open.GetNumber());
        logger->GetOStream().flush();
    }
}

void ObjectTransferScriptSteps::NameTangled(const TFScript& script, const Error& blocks,
                                            DynTempXML_ProcessingInfo* info, DBLogger* logger) {
    const std::vector<unistring> parameters = {script.GetName(), blocks.GetExtendedError()->GetText(),
                                               unistring::NumToString(blocks.GetNumber())};
    if (info) info->leftOut.push_back(FormatLocalized(StringId::kTransferScriptTangled, parameters));
    if (logger) {
        logger->LogMessageEntry(StringId::kTransferScriptTangled, Error(Error::kTakenInPart).GetNumber(), parameters);
        logger->GetOStream().flush();
    }
}

void ObjectTransferScriptSteps::LeaveOut(const TFScript& script, uint64_t steps) {
    mLeftOut = true;
    const std::vector<unistring> parameters = {script.GetName(), unistring::NumToString(ScriptStepList::kMaxSteps),
                                               unistring::NumToString(steps)};
    if (DynTempXML_ProcessingInfo* info = GetProcessingInfo()) {
        info->leftOut.push_back(FormatLocalized(StringId::kTransferScriptTooLong, parameters));
    }
    if (const std::shared_ptr<DBLogger>& logger = GetXMLDeserializeLogger()) {
        logger->LogMessageEntry(StringId::kTransferScriptTooLong, Error(Error::kTakenInPart).GetNumber(), parameters);
        logger->GetOStream().flush();
    }
}

}  // namespace Zelto
