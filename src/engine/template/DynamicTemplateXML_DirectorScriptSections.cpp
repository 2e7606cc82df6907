// The script and script step sections. Scripts are stored, never performed: the readers only create scripts and add
// their steps.

#include <algorithm>

#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/ScanScript.h"
#include "engine/script/ScriptStepListIter.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/session/TFFileUser.h"
#include "engine/template/DynamicTemplateXML_Director.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferMatching.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferScriptSteps.h"
#include "engine/xml/transfer/catalogs/ObjectTransferScripts.h"

namespace Zelto {

namespace {

/// The name that marks a separator in the scripts list.
constexpr std::u16string_view kSeparatorName = u"-";

bool HasSteps(TFScriptCatalog& catalog, const HBAbstractKey& key) {
    const TFScript script(catalog, key);
    if ((script.GetMemberFlags() & DBCatalogMember::kFolderMarker) != 0) return false;
    return !script.GetName().CaseInsensitiveEqual(kSeparatorName);
}

/// The script's element, first under the element of the steps section, with its steps and its reference.
void WriteScriptSteps(ObjectTransferBase& transfer, TFScriptCatalog& catalog, TF_XML_Results& xml,
                      TF_XML_Result* element, std::u16string_view scriptElement, const HBAbstractKey& key) {
    TF_XML_Result* script = xml.AddChild(scriptElement, {}, element);
    TF_XML_Result* list = xml.AddChild(kXMLEngine_ObjectList_Tag, {}, script);
    TFScript member(catalog, key);
    const ScriptStepListIter steps = member.GetStepList();
    transfer.SetCatalogMemberKey(&key);
    transfer.SetCatalogItemList(steps.GetList());
    (void)member.CallSerializeToXML(xml, list, &transfer);
    transfer.SetCatalogItemList(nullptr);
    xml.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(steps.GetCount()).view(), list);
    (void)ObjectTransferUtility::EmbedScriptReference(&transfer, xml, script, member);
}

}  // namespace

uint32_t DynamicTemplateXML_Director::CreateScriptsXML(const DBFileUser* file, Document& document,
                                                       TF_XML_Result* parent) {
    const auto* engineFile = dynamic_cast<const TFFileUser*>(file);
    if (!engineFile || !document) return 0;
    TFScriptCatalog& catalog = engineFile->GetScriptCatalog();
    if (catalog.GetMemberCount(false) == 0) return 0;
    TF_XML_Result* element = document->AddChild(kXMLEngine_ScriptCatalog_Tag, {}, parent);
    const std::shared_ptr<ObjectTransferBase> transfer =
        MakeWritingTransfer(kObjectTransferType_Scripts, &catalog, nullptr);
    if (!transfer) return 0;
    // The steps travel in a section of their own.
    if (auto* scripts = dynamic_cast<ObjectTransferScripts*>(transfer.get())) scripts->SetIncludeSteps(false);
    const uint32_t count = WriteCatalogMembers(transfer, catalog, document, element, DBCatalog::OrderingID::kCustom,
                                               /*skipByName*/ true);
    EmbedCatalogLevels(*transfer, catalog, document, element, kTagListAlways | kSourceUUID | kOwnUUID, count);
    return 1;
}

uint32_t DynamicTemplateXML_Director::CreateScriptStepsXML(const DBFileUser* file, Document& document,
                                                           TF_XML_Result* parent) {
    const auto* engineFile = dynamic_cast<const TFFileUser*>(file);
    if (!engineFile || !document) return 0;
    TFScriptCatalog& catalog = engineFile->GetScriptCatalog();
    if (catalog.GetMemberCount(false) == 0) return 0;
    TF_XML_Result* element = document->AddChild(kXMLEngine_StepsForScripts_Tag, {}, parent);
    const std::shared_ptr<ObjectTransferBase> transfer =
        MakeWritingTransfer(kObjectTransferType_ScriptSteps, &catalog, nullptr);
    if (!transfer) return 0;
    const std::u16string_view scriptElement =
        mXMLVersion < kVelmarXMLVersion ? kXMLEngine_ScriptCatalog_Tag : kXMLEngine_Script_Tag;
    const auto write = [transfer, &catalog, scriptElement](TF_XML_Results& xml, TF_XML_Result* list,
                                                           const HBAbstractKey& key) {
        WriteScriptSteps(*transfer, catalog, xml, list, scriptElement, key);
    };
    uint32_t count = 0;
    const std::unique_ptr<DBMemberIterator> members = catalog.MakeIterator(DBCatalog::OrderingID::kCustom);
    members->Reset(DBMemberIterator::Position::kEnd);
    std::vector<DeferredMember> deferred;
    while (members->Prev()) {
        const HBAbstractKey key = members->GetCurrentKey();
        // Folders, their ends and separators have no steps. The name-based skip test does not apply: a script left
        // out of the script section still has its steps here.
        const bool steps = HasSteps(catalog, key);
        count += steps;
        if (mDeferMembers) {
            deferred.push_back({key, steps});
            continue;
        }
        if (steps) write(*document, element, key);
        if (!ContinueTask()) break;
    }
    if (mDeferMembers) {
        // Each script went first under the element, so the walk from the last gives them in reverse.
        std::ranges::reverse(deferred);
        DeferMembers(*document, element, std::move(deferred), write);
    }
    document->SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(count).view(), element);
    return 1;
}

uint32_t DynamicTemplateXML_Director::ProcessScriptsXML(DBFileUser* file, Document& document, TF_XML_Result* element) {
    auto* engineFile = dynamic_cast<TFFileUser*>(file);
    if (!engineFile || !document || !element) return 0;
    ReadCatalogSection(engineFile->GetScriptCatalog(), nullptr, document, element,
                       {kObjectTransferType_Scripts, kXMLEngine_Script_Tag, /*memberElementsOnly*/ false,
                        MemberEnd::kCommit, /*sortOrder*/ false, /*customOrder*/ false});
    return 0;
}

void DynamicTemplateXML_Director::NameIfTangled(TFScript& script) {
    if (const Error blocks = CheckScriptBlocks(script.GetStepList())) {
        ObjectTransferScriptSteps::NameTangled(script, blocks, &mProcessingInfo, mDeserializeLogger.get());
    } else if (const Error open = FindUnclosedBlock(script.GetStepList())) {
        mProcessingInfo.openBlocks.push_back(script.GetName() + u": " + open.GetExtendedError()->GetText());
    }
}

uint32_t DynamicTemplateXML_Director::ProcessScriptStepsXML(DBFileUser* file, Document& document,
                                                            TF_XML_Result* element) {
    auto* engineFile = dynamic_cast<TFFileUser*>(file);
    if (!engineFile || !document || !element) return 0;
    TFScriptCatalog& catalog = engineFile->GetScriptCatalog();
    if (catalog.Open(false)) return 0;
    if (const std::unique_ptr<ObjectTransferBase> transfer =
            MakeReadingTransfer(kObjectTransferType_ScriptSteps, &catalog, nullptr)) {
        // The scripts whose steps follow were made before, and writing steps makes none, so each script is found
        // through one index of them rather than by a walk through them all.
        ObjectTransfer_MemberUUIDIndex scripts(catalog, mOwnerContext);
        for (TF_XML_Result* child = document->GetFirstChild(element); child; child = child->next) {
            const HBAbstractKey key = ObjectTransferUtility::ExtractScriptReference(transfer.get(), *document, child,
                                                                                    catalog, mOwnerContext, &scripts);
            TF_XML_Result* list = key == KUnknown || key == KNull
                                      ? nullptr
                                      : document->GetNextChildByName(kXMLEngine_ObjectList_Tag, child);
            if (list) {
                const uint32_t createdBefore = transfer->GetCreatedCount();
                const uint32_t errorsBefore = transfer->GetClashCount();
                // The transfer object appends the steps through a handle of its own and commits the script, so
                // that no loaded copy of the list can write the old steps back over them.
                transfer->SetCatalogMemberKey(&key);
                (void)transfer->CallDeserializeFromXML(*document, list, transfer.get());
                TallyMemberElement(*transfer, /*memberElement*/ false, createdBefore, errorsBefore);
                // A script longer than a script keeps goes in nowhere, and the rest of the document goes on.
                const auto* steps = dynamic_cast<const ObjectTransferScriptSteps*>(transfer.get());
                if (steps && steps->LeftOutScript()) static_cast<void>(TFScript(catalog, key).Delete());
            }
            document->Fold(child);
            if (!ContinueTask()) break;
        }
    }
    (void)catalog.Commit(false);
    return 0;
}

}  // namespace Zelto
