// The paths of the files that a step reads or writes, and whether a file is stored by reference or embedded.

#include <algorithm>

#include "basekit/io/UniversalPathList.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/XMLFileReference.h"
#include "engine/xml/classic/steps/StepVocabulary.h"
#include "engine/xml/classic/steps/XMLIScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptStep.h"

namespace Zelto {

namespace {

using S = StepId;
using Word = std::u16string_view;

/// A step's own paths are kept as one text with this between them.
constexpr char16_t kStepPathSeparator = u';';
constexpr int16_t kPathSlot = 0;

constexpr Word kReference = u"Reference";
constexpr Word kEmbedded = u"Embedded";

bool IsOneOf(StepId id, std::initializer_list<StepId> ids) { return std::ranges::find(ids, id) != ids.end(); }

/// The steps whose list may be empty: those that ask for the file when they have none.
bool AllowsEmptyPaths(StepId id) {
    return IsOneOf(id, {S::kInsertPicture, S::kInsertFile, S::kInsertPDF, S::kInsertAudioVideo});
}

/// The steps whose list says whether their file is stored by reference or embedded.
bool KeepsStorageType(StepId id) {
    return (ScriptStep::GetApplicableOptions(id, true) & StepFlag::kStoreReference) &&
           !IsOneOf(id, {S::kPerformScript, S::kPerformScriptOnServer, S::kConfigureLocalNotification,
                         S::kPerformScriptOnServerWithCallback});
}

}  // namespace

TF_XML_Result* XMLScriptStep::GenerateStepUniversalPaths(TF_XML_Result* step) {
    const StepId id = GetStepId();
    unistring text;
    bool hasText = false;
    if (mStep.Has(StepFlag::kPath) && !IsOneOf(id, {S::kConfigureLocalNotification, S::kConfigureNFCReading}) &&
        (id != S::kFineTuneLLM || mStep.Has(StepFlag::kStoreReference))) {
        std::vector<UniversalPath> paths;
        mStep.GetUniversalPathList(*mItems, paths, kPathSlot, false);
        UniversalPathListToUnistring(paths, text, kStepPathSeparator);
        hasText = true;
    }

    Word type;
    if (KeepsStorageType(id)) type = mStep.Has(StepFlag::kStoreReference) ? kReference : kEmbedded;
    if (!hasText && type.empty()) return nullptr;

    TF_XML_Result* parent = IsStep(S::kSendMail) ? AppendElement(step, StepXML::kAttachment) : step;
    TF_XML_Result* list = XMLFileReference::AddUniversalPath(parent, mResults, text, !type.empty());
    if (list && !type.empty()) SetAttribute(list, StepXML::kType, type);
    return list;
}

const TF_XML_Result* XMLIScriptStep::GetUniversalPath(const TF_XML_Result* element, unistring* text,
                                                      std::vector<UniversalPath>* paths, bool allowEmpty) {
    const TF_XML_Result* list = nullptr;
    if (IsNamed(element, StepXML::kFileReference) || (IsStep(S::kSendMail) && IsNamed(element, StepXML::kAttachment))) {
        list = mStepResults->GetNextChildByName(StepXML::kUniversalPathList, element);
    } else if (IsNamed(element, StepXML::kUniversalPathList)) {
        list = element;
    }
    if (!list || (list->value.empty() && !allowEmpty)) return nullptr;
    if (text) *text = list->value;
    if (paths) UnistringToUniversalPathList(list->value, *paths, kStepPathSeparator);
    return list;
}

bool XMLIScriptStep::GetStepUniversalPaths(const TF_XML_Result* element) {
    std::vector<UniversalPath> paths;
    const TF_XML_Result* list = GetUniversalPath(element, nullptr, &paths, true);
    if (!list) return false;
    // An empty list is taken by the steps that ask for their file when they have none, and by those that say how
    // their file is kept when it says so: the writer gives them that before they have a file.
    const StepId id = static_cast<StepId>(mStepId);
    unistring type;
    const bool typed = GetAttribute(list, StepXML::kType, type);
    if (list->value.empty() && !AllowsEmptyPaths(id) && !(typed && KeepsStorageType(id))) return false;
    if (!paths.empty()) mStep.SetUniversalPathList(*mItems, paths, kPathSlot);

    if (typed) {
        if (type == kEmbedded) {
            mStep.SetFlag(StepFlag::kStoreReference, false);
        } else {
            if (type != kReference) LogError(unistring(StepXML::kType), DBError(Error::kInvalidName), type);
            mStep.SetFlag(StepFlag::kStoreReference, true);
        }
    }
    return true;
}

}  // namespace Zelto
