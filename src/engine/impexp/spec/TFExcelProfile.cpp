/*
 * Stores the worksheet or named range, its name and the workbook's file name, and words them for
 * display. The binary form is positional: the base part, then selection, worksheet name and file
 * name. The XML form holds the same three as attributes.
 */
#include "engine/impexp/spec/TFExcelProfile.h"

#include "basekit/stream/SwapOStream.h"
#include "engine/impexp/spec/ProfileStorage.h"
#include "strings/import.h"

namespace Zelto {

using namespace ProfileStorage;

bool TFExcelProfile::Read(SwapIStream& in) {
    // Cleared before the base part is read, so that a failed read leaves nothing of an earlier
    // selection.
    mSelection = 0;
    mWorksheetName.clear();
    mFileName.clear();
    return TFTranslationProfile::Read(in) && ReadFields(in, mSelection, mWorksheetName, mFileName);
}

void TFExcelProfile::Write(SwapOStream& out) const {
    TFTranslationProfile::Write(out);
    out << mSelection << mWorksheetName << mFileName;
}

bool TFExcelProfile::Read(const XMLResults& results, const TF_XML_Result* node, const DBCatalogItemList& items,
                          const ScriptStep& step) {
    // Unlike the binary reader this one clears nothing: a missing or empty attribute keeps the
    // member's value, and the result is true in any case.
    TFTranslationProfile::Read(results, node, items, step);
    ReadAttribute(results, node, u"SelectedSheet", mSelection);
    ReadAttribute(results, node, u"WorksheetName", mWorksheetName);
    ReadAttribute(results, node, u"FileName", mFileName);
    return true;
}

void TFExcelProfile::Write(const XMLResults& results, TF_XML_Result* node) const {
    TFTranslationProfile::Write(results, node);
    results->SetAttribute(u"SelectedSheet", unistring::NumToString(mSelection), node);
    results->SetAttribute(u"WorksheetName", mWorksheetName, node);
    results->SetAttribute(u"FileName", mFileName, node);
}

void TFExcelProfile::GetDisplayNamePrompt(unistring& out, DisplayVariant variant) const {
    out = variant == DisplayVariant::kDisplay ? Localized(StringId::kSourcePrompt) : unistring();
}

void TFExcelProfile::GetDisplayName(unistring& out, DisplayVariant variant) const {
    out = IsStepText(variant) ? Quoted(mFileName) : unistring();
}

void TFExcelProfile::GetDisplayNamePromptSecondary(unistring& out, DisplayVariant variant) const {
    // The & binds before the ?, so only the one bit decides: 0x1002 gives the named range prompt,
    // 2 the worksheet prompt.
    const ResourceId prompt = mSelection & kNamedRange ? StringId::kNamedRangePrompt : StringId::kWorksheetPrompt;
    out = IsStepText(variant) ? Localized(prompt) : unistring();
}

void TFExcelProfile::GetDisplayNameSecondary(unistring& out, DisplayVariant variant) const {
    out = IsStepText(variant) ? Quoted(mWorksheetName) : unistring();
}

}  // namespace Zelto
