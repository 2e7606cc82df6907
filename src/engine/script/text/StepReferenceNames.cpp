// The names of the fields, tables, files and device options that a step refers to.

#include "basekit/io/UniversalPath.h"
#include "basekit/text/Text.h"
#include "basekit/text/Unicode.h"
#include "datacore//catalog/DBCatalogItemList.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/script/RunMode.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepSlots.h"
#include "engine/script/text/StepTextResources.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "strings/common.h"
#include "strings/step_labels.h"
#include "strings/step_text.h"

namespace Zelto {

namespace {

// The quote marks come from the locale, so callers pass the bare name and add none of their own.
unistring Quoted(const unistring& name) { return ParameterListFactory::WrapInLocalizedSmartQuotes(name); }

/// "Label: value", as one piece.
unistring Labelled(ResourceId label, const unistring& value) {
    // The colon and space are put in here, so the label string must not end in them.
    unistring piece = Localized(label);
    piece += u": ";
    piece += value;
    return piece;
}

/// The slots whose variable name a step keeps in another slot than the reference's own.
int16_t VariableNameSlot(StepId id, int16_t slot) {
    using namespace StepSlot;
    // A result of -1 means that the slot has no variable name to show, and AppendIndexFieldName
    // then appends no name. By default the names lie in a run of three: slot 0 reads
    // kTargetVariableSlot, slot 1 the one after it, and any other slot, say 5, reads
    // kTargetVariableSlot + 2.
    switch (id) {
        case StepId::kRAGSpace: return slot == RAGSpace::kResponseTarget ? int16_t{RAGSpace::kResponseVariable} : slot;
        case StepId::kLLMRequestWithTools:
            if (slot == LLMRequestWithTools::kMessages) return LLMRequestWithTools::kMessagesVariable;
            if (slot == LLMRequestWithTools::kToolCallTarget) return LLMRequestWithTools::kToolCallVariable;
            return -1;
        case StepId::kLLMSemanticSearch: return slot;
        case StepId::kPrintPDF:
            return slot == PrintPDF::kUsePrintOptionsFrom || slot == PrintPDF::kSavePrintOptionsTo ? slot : int16_t{-1};
        default:
            // The inline reference, the first slot and all others keep their variables from the target's slot on.
            return static_cast<int16_t>(ScriptStep::kTargetVariableSlot + (slot == 0 || slot == 1 ? slot : 2));
    }
}

/// Insert from Device reads a bar code from this field rather than from the camera.
constexpr int16_t kBarcodeSourceFieldSlot = 1;

// These steps put the caller's separator before a variable name; for other steps
// AppendIndexFieldName uses a semicolon whatever the caller passed. Field names take the caller's
// separator in either case.
bool UsesGivenSeparator(StepId id) { return id == StepId::kLLMRequestWithTools || id == StepId::kPrintPDF; }

}  // namespace

// The name is appended before the reference is checked, so the line has its text even when an
// error comes back. A step without the field flag adds nothing but is still checked.
Error ScriptStep::AppendFieldName(const DBCatalogItemList& list, unistring& line, char16_t separator) const {
    if (Has(StepFlag::kField)) {
        const DBFieldSpec field = GetFieldSpec();
        unistring name;
        if (IsVariable(field)) {
            name = GetTextData(list, kTargetVariableSlot);
            // An unnamed variable gets no repetition either, since brackets alone would make the
            // piece non-empty and AppendString would then print it.
            if (!name.empty()) AppendRepetition(list, field, name);
        } else {
            name = GetFieldName(list, field);
        }
        AppendString(line, name, {}, separator);
    }
    return CheckFieldReference(list);
}

// Does for a numbered slot what AppendFieldName does for the step's main target, with the
// variable's name looked up through VariableNameSlot. The result is that of the reference check,
// whatever was appended.
Error ScriptStep::AppendIndexFieldName(const DBCatalogItemList& list, unistring& line, int16_t slot,
                                       char16_t separator) const {
    const DBFieldSpec field = GetFieldSpec(list, slot);
    const StepId id = Id();
    if (IsVariable(field)) {
        // This target is shown as two pieces, the variable's name and then the text kept in the
        // slot itself. An empty piece leaves no separator behind, because AppendString skips it.
        if (id == StepId::kRAGSpace && slot == StepSlot::RAGSpace::kResponseTarget) {
            AppendString(line, GetTextData(list, StepSlot::RAGSpace::kResponseVariable), {}, separator);
            AppendString(line, GetTextData(list, slot));
        } else if (const int16_t nameSlot = VariableNameSlot(id, slot); nameSlot >= 0) {
            AppendString(line, GetTextData(list, nameSlot), {}, UsesGivenSeparator(id) ? separator : u';');
        }
        // The repetition goes straight onto the end of the line, so it has to follow the name at
        // once, before another piece is appended.
        if (!line.empty()) AppendRepetition(list, field, line);
    } else if (field.GetFieldKey() != KUnknown || id == StepId::kLLMBulkEmbedding || id == StepId::kLLMTrain ||
               id == StepId::kInsertImageCaptionInFoundSet) {
        AppendString(line, GetFieldName(list, field), {}, separator);
    }
    return CheckIndexFieldReference(list, slot);
}

// Repetition 1 is the usual case and is not shown. Repetition 3 gives "[3]", while 0 marks a
// calculated repetition and gives the formula's text in brackets, read from kTargetRepetitionSlot.
void ScriptStep::AppendRepetition(const DBCatalogItemList& list, const DBFieldSpec& field, unistring& line) const {
    const int16_t repetition = field.GetRepetition();
    if (repetition == 1) return;
    line += u'[';
    line += repetition == 0 ? GetCalcString(list, kTargetRepetitionSlot) : unistring::NumToString(repetition);
    line += u']';
}

// Replaces the line instead of adding to it, and leaves it untouched when the slot has no
// calculation. A calculation whose text comes back empty is shown as repetition 1.
void ScriptStep::GetRepetitionString(const DBCatalogItemList& list, unistring& line, int16_t slot) const {
    if (!GetCalculation(list, slot)) return;
    line = Localized(StringId::kStepRepetition);
    const unistring formula = GetCalcString(list, slot);
    line += formula.empty() ? unistring(u"1") : formula;
}

// Steps other than these three return early, so the function can be called for any step. A table
// that yields no name is shown by the placeholder for a missing item, without quotes, which tells
// it from a table with that name.
void ScriptStep::AppendTableName(const DBCatalogItemList& list, unistring& line) const {
    const StepId id = Id();
    if (id != StepId::kGoToRelatedRecord && id != StepId::kFineTuneLLM && id != StepId::kSaveRecordsAsJSONL) return;
    const unistring name =
        list.GetFileUser().GetTableAliasCatalog().GetMemberName(GetTableAliasKey(list, StepSlot::kMain));
    AppendString(line, name.empty() ? Localized(StringId::kMissingItem) : Quoted(name));
}

// Shows the last part of the path, not the whole path. Send Mail with one file shows its quoted
// name, and with three files the number 3 followed by the word for attachments. Other steps show
// the first path of the list and ignore the rest.
void ScriptStep::AppendFileNameOnly(const DBCatalogItemList& list, unistring& line) const {
    if (!Has(StepFlag::kPath)) return;
    std::vector<UniversalPath> paths;
    GetUniversalPathList(list, paths, StepSlot::kMain, false);
    if (paths.empty()) return;
    if (Id() == StepId::kSendMail) {
        if (paths.size() == 1) {
            AppendString(line, Quoted(paths.front().GetName()));
        } else {
            unistring count = unistring::NumToString(static_cast<int64_t>(paths.size()));
            count += u' ';
            count += Localized(StringId::kStepTextAttachments);
            AppendString(line, count);
        }
        return;
    }
    // The name is tested before quoting, as a quoted empty name would no longer be empty and would
    // be printed.
    if (!paths.front().GetName().empty()) AppendString(line, Quoted(paths.front().GetName()));
}

namespace {

/// Whether the mode is one that cannot send mail from the client's own program.
bool RulesOutEmailClient(const ScriptStep& step) {
    // True when the chosen mode is not kAll, includes custom web or server, and shares a bit with
    // the options that GetUnstoredStepOptions gives for this step. kAll is ruled out first, so
    // that a script shown for all modes gets no note.
    const uint32_t mode = ScriptStep::GetCompatibilityMode();
    return mode != RunMode::kAll && (mode & (RunMode::kCustomWeb | RunMode::kServer)) != 0 &&
           (mode & ScriptStep::GetUnstoredStepOptions(step.Id())) != 0;
}

}  // namespace

// Pieces follow a fixed order: file name, automatic opening, e-mail, then the note of
// incompatibility. The note depends on withNote, but kCommandUnavailable is returned either way,
// so a caller that wants a short line still learns of the problem.
Error ScriptStep::AppendFileName(const DBCatalogItemList& list, unistring& line, bool withNote) const {
    AppendFileNameOnly(list, line);
    if (!Has(StepFlag::kPath)) return {};
    if (Has(StepFlag::kAutoOpen)) AppendString(line, Localized(StringId::kStepAutomaticallyOpen));
    if (!Has(StepFlag::kCreateEmail)) return {};
    AppendString(line, Localized(StringId::kStepCreateEmail));
    if (!RulesOutEmailClient(*this)) return {};
    if (withNote) {
        line += u' ';
        line += Localized(StringId::kStepIncompatible);
    }
    return Error::kCommandUnavailable;
}

// The printed form lists each path in full, as the user entered it, where the line shows names
// only. Send Mail joins its paths as things that go together, other steps as alternatives.
void ScriptStep::AppendFileName(const DBCatalogItemList& list, Text& text, ResourceId label, int16_t slot,
                                bool withNote) const {
    if (!Has(StepFlag::kPath)) return;
    std::vector<UniversalPath> paths;
    GetUniversalPathList(list, paths, slot, false);
    const unistring& between =
        Localized(Id() == StepId::kSendMail ? StringId::kStepTextAnd : StringId::kStepTextPathAlternative);
    unistring joined;
    for (const auto& path : paths) {
        if (!joined.empty()) joined += between;
        joined += Quoted(path.GetUserEntryFormat());
    }
    if (withNote) {
        joined += u' ';
        joined += Localized(StringId::kStepIncompatible);
    }
    AppendString(text, joined, label, false, u';');
    // The two options belong to the step and not to one path list, so they are printed with the
    // main slot alone and not repeated for further slots.
    if (slot != StepSlot::kMain) return;
    if (Has(StepFlag::kAutoOpen)) AppendString(text, Localized(StringId::kStepAutomaticallyOpen));
    if (Has(StepFlag::kCreateEmail)) AppendString(text, Localized(StringId::kStepCreateEmail));
}

// Text is left out when the step has a target variable name. With cut set, the text is held to 256
// graphemes, counted so that no composed character is split, and is quoted afterwards so that the
// closing mark survives.
void ScriptStep::AppendTextData(const DBCatalogItemList& list, unistring& line, int16_t slot, bool cut) const {
    if (!Has(StepFlag::kText) || !GetTextData(list, kTargetVariableSlot).empty()) return;
    unistring text = GetTextData(list, slot);
    if (text.empty()) return;
    if (cut) Unicode::TruncateGraphemes(text, 256, Unicode::Truncation::kEllipsis);
    AppendString(line, Quoted(text));
}

void ScriptStep::AppendDeviceOptions(const DBCatalogItemList& list, unistring& line, bool withTypeList) const {
    if (Id() != StepId::kInsertFromDevice) return;
    // An external ID of 0, where no device was stored, counts as the camera.
    const int16_t kind = GetExternalID() == 0 ? int16_t{StepChoice::Device::kCamera} : GetExternalID();
    const auto number = [&](int16_t slot) { return GetNumericData<int32_t>(list, slot); };
    // A step that stores no camera has none chosen, which means the front one.
    const int32_t camera = HasDataKey() && HasNumericData(list, 0) ? number(0) : 1;

    const bool barcode = kind == StepChoice::Device::kBarcode;
    // A bar code uses the camera while number 3 is 0; any other value means that it is read from a
    // field, and the camera's settings are then left out.
    const bool fromCamera =
        kind == StepChoice::Device::kCamera || kind == StepChoice::Device::kVideoCamera || (barcode && number(3) == 0);
    if (fromCamera) {
        AppendString(line,
                     Labelled(StringId::kStepTextCamera,
                              Localized(camera == 0 ? StringId::kStepTextCameraBack : StringId::kStepTextCameraFront)));
        // The stored number is added to the first string of the run: a resolution of 2 reads
        // string 522 + 2 = 524.
        AppendString(line, Labelled(StringId::kStepTextResolution, Localized(StepTextRun::kResolution + number(1))));
        if (!barcode || camera == 1) {
            AppendString(line, Labelled(barcode ? StringId::kStepTextTorch : StringId::kStepTextFlash,
                                        Localized(StepTextRun::kLightMode + number(7))));
        }
    }
    // A video camera passes both this block and the one above, so its line has the camera's
    // settings first and then the duration.
    if (kind == StepChoice::Device::kVideoCamera || kind == StepChoice::Device::kMicrophone) {
        if (const unistring duration = GetCalcString(list, StepSlot::kMain); !duration.empty()) {
            AppendString(line, Labelled(StringId::kStepTextMaximumDuration, duration));
        }
        if (number(2) != 0) AppendString(line, Localized(StringId::kStepTextStartImmediately));
    }
    if (barcode && number(3) != 0) {
        AppendString(line, Labelled(StringId::kStepTextSourceField,
                                    GetFieldSpec(list, kBarcodeSourceFieldSlot).GetName(list.GetFileUser())));
    }
    if (barcode && withTypeList) {
        constexpr int kTypeCount = 22;
        // Bit n stands for type n, so a value of 5 lists types 0 and 2. A value of 0 means no
        // restriction and lists all 22.
        const auto enabled = static_cast<uint32_t>(number(5));
        unistring types;
        for (int type = 0; type < kTypeCount; ++type) {
            if (enabled != 0 && (enabled & (1u << type)) == 0) continue;
            if (!types.empty()) types += u", ";
            types += Localized(StepTextRun::kBarcodeType + type);
        }
        AppendString(line, Labelled(StringId::kStepTextBarcodeTypes, types));
    }
    if (kind == StepChoice::Device::kSignature) {
        // The three prompts are gathered in a text of their own, because AppendCalcText writes
        // styled text. The line then takes its characters without the styles, as one piece, or
        // nothing when all three are empty.
        Text prompts;
        AppendCalcText(list, prompts, StringId::kStepTextDialogTitle, 1);
        AppendCalcText(list, prompts, StringId::kStepTextDialogMessage, 2);
        AppendCalcText(list, prompts, StringId::kStepTextSignaturePrompt, 3);
        AppendString(line, prompts.GetString());
        AppendString(
            line, Labelled(StringId::kStepTextOrientation, Localized(StepTextRun::kSignatureOrientation + number(6))));
    }
}

}  // namespace Zelto
