// The kind of account that Add Account makes, the dialog of Insert File and the device options of Insert from Device.
// None of these readers reports anything: a word outside its table takes the table's fallback.

#include "engine/xml/classic/steps/AccountAndInsertStepOptions.h"

#include <algorithm>
#include <span>

#include "basekit/text/Text.h"
#include "datacore/calc/DBDataType.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBFieldSpec.h"
#include "engine/foundation/xml/XMLReading.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/options/FileFilterSpec.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/XMLCalc.h"
#include "engine/xml/classic/steps/StepReferenceOptions.h"
#include "engine/xml/classic/steps/StepVocabulary.h"
#include "engine/xml/classic/steps/XMLIScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptUtils.h"

namespace Zelto {

namespace {

using Word = std::u16string_view;
namespace Device = StepSlot::InsertFromDevice;
namespace Kind = StepChoice::Device;

// The writers and the readers share these names, so a changed spelling alters what is written and
// what is recognised at the same time.
constexpr Word kAddAccount = u"AddAccount";
constexpr Word kAccountType = u"AccountType";
constexpr Word kDialogOptions = u"DialogOptions";
constexpr Word kAsFile = u"asFile";
constexpr Word kTitle = u"Title";
constexpr Word kStorage = u"Storage";
constexpr Word kCompress = u"Compress";
constexpr Word kFilterList = u"FilterList";
constexpr Word kFilter = u"Filter";
constexpr Word kFilterName = u"name";
constexpr Word kList = u"List";
constexpr Word kDeviceOptions = u"DeviceOptions";
constexpr Word kChoice = u"choice";
// Used twice: as the name of the element that holds the camera choice, and as the type of
// "ScanFrom" when bar codes come from the camera.
constexpr Word kCamera = u"Camera";
constexpr Word kResolution = u"Resolution";
constexpr Word kLightMode = u"LightMode";
constexpr Word kMaxDuration = u"MaxDuration";
constexpr Word kStartImmediately = u"StartImmediately";
constexpr Word kScanFrom = u"ScanFrom";
constexpr Word kBarcodes = u"Barcodes";
constexpr Word kTypes = u"types";
constexpr Word kMessage = u"Message";
constexpr Word kPrompt = u"Prompt";
constexpr Word kPresentation = u"Presentation";
constexpr Word kFieldWord = u"Field";

// One row ties a stored number to its word in the XML. Tables are searched from the front in both
// directions, so if a number or word were repeated, the earlier row would win.
struct CodeWord {
    int32_t code;
    Word word;
};

// The codes have gaps, so a row is found by its code and not by its position: 35 is written as
// "AzureGroup" and that word reads back as 35.
constexpr CodeWord kAccountTypes[] = {
    {0, u"Tessaform"},    {1, u"ExternalServer"},    {18, u"Amazon"},       {26, u"Google"},
    {34, u"Azure"},       {35, u"AzureGroup"},       {50, u"AppleConnect"}, {51, u"AppleConnectGroup"},
    {66, u"CustomOauth"}, {67, u"CustomOauthGroup"}, {74, u"AppleID"},
};

// The insert-file choices; the single digit of a choice reads as that choice too.
constexpr CodeWord kStorageWords[] = {{0, u"UserChoice"}, {1, u"ReferenceOnly"}, {2, u"InsertOnly"}};
constexpr CodeWord kCompressWords[] = {{0, u"UserChoice"}, {1, u"Never"}, {2, u"WhenPossible"}};
// There is no row for "0", because a word that is not found already gives 0.
constexpr CodeWord kChoiceDigits[] = {{1, u"1"}, {2, u"2"}};

// The device choices; the first row of each is what the writer uses for a code outside the table, and the reader's
// fallback is 0. A step keeps the back camera as 0 and the front one as any other number, as its listing and the
// newer form name them, and one that keeps none takes the front one.
constexpr CodeWord kCameras[] = {{1, u"Front"}, {0, u"Back"}};
constexpr int32_t kFrontCamera = 1;
constexpr int32_t kBackCamera = 0;
constexpr CodeWord kResolutions[] = {{0, u"Full"}, {1, u"Large"}, {2, u"Medium"}, {3, u"Small"}};
constexpr CodeWord kLightModes[] = {{0, u"Auto"}, {1, u"On"}, {2, u"Off"}};
constexpr CodeWord kPresentations[] = {{0, u"Full Screen"}, {1, u"Overlay"}, {2, u"Embedded"}};

/// Bar codes are scanned with the camera, or from a field.
constexpr int32_t kScanFromField = 1;

// Returns the row for a code, or null when the table has none, which leaves the fallback to the
// caller. The pointer refers into the caller's table and lives as long as that table does.
const CodeWord* FindCode(std::span<const CodeWord> table, int32_t code) {
    const auto found = std::ranges::find(table, code, &CodeWord::code);
    return found == table.end() ? nullptr : &*found;
}

// The match is exact, including case. With the default fallback, a result of 0 may mean either the
// row for 0 or an unknown word; the caller cannot tell which.
int32_t CodeOf(std::span<const CodeWord> table, Word word, int32_t fallback = 0) {
    const auto found = std::ranges::find(table, word, &CodeWord::word);
    return found == table.end() ? fallback : found->code;
}

// The table must have at least one row, since its front row stands in for an unknown code. A
// resolution of 3 gives "Small", while 7 gives "Full".
Word DeviceWord(std::span<const CodeWord> table, int32_t code) {
    const CodeWord* found = FindCode(table, code);
    return found ? found->word : table.front().word;
}

void SetChoice(XMLScriptStep& writer, TF_XML_Result* parent, Word name, std::span<const CodeWord> table, int32_t code) {
    writer.SetAttribute(writer.AppendElement(parent, name), kChoice, DeviceWord(table, code));
}

int32_t Number(const XMLScriptStep& writer, int16_t slot) {
    return writer.GetStep().GetNumericData<int32_t>(writer.GetItems(), slot);
}

/// "Camera", "Resolution" and "LightMode"; returns "LightMode".
TF_XML_Result* GenerateCameraInfo(XMLScriptStep& writer, TF_XML_Result* options) {
    // The presence test matters because 0 is itself a meaningful value, the back camera. A stored
    // 0 gives "Back", a stored 2 gives "Front", and a step with no stored camera also gives
    // "Front".
    const bool named =
        writer.GetStep().HasDataKey() && writer.GetStep().HasNumericData(writer.GetItems(), Device::kCamera);
    const bool back = named && Number(writer, Device::kCamera) == kBackCamera;
    SetChoice(writer, options, kCamera, kCameras, back ? kBackCamera : kFrontCamera);
    SetChoice(writer, options, kResolution, kResolutions, Number(writer, Device::kResolution));
    // Built without SetChoice, which does not hand back the element it appends; the caller needs
    // this one as the last element written.
    TF_XML_Result* light = writer.AppendElement(options, kLightMode);
    writer.SetAttribute(light, kChoice, DeviceWord(kLightModes, Number(writer, Device::kLightMode)));
    return light;
}

/// The text of a calculation read from the document, as it is stored.
unistring CalculationText(XMLIScriptStep& reader, const TF_XML_Result* calculation) {
    return reader.ReadCalc(calculation, false);
}

// Looks at direct children only and returns the first calculation, or null if there is none. The
// one it returns is marked as read here, so callers need not do that. With anyCase the element
// name may differ in case; otherwise it must match exactly.
const TF_XML_Result* FindCalculation(const XMLIScriptStep& reader, const TF_XML_Result* element, bool anyCase) {
    for (const TF_XML_Result* child = reader.GetResults()->GetFirstChild(element); child;
         child = reader.GetResults()->GetNextPeer(child)) {
        if (anyCase ? child->name.CaseInsensitiveEqual(StepXML::kCalculation) : child->name == StepXML::kCalculation) {
            child->MarkRead();
            return child;
        }
    }
    return nullptr;
}

/// One "Filter" for each filter, counted from 0, with its name as a calculation and its extensions as typed.
TF_XML_Result* GenerateInsertFileOptionsFilterList(XMLScriptStep& writer, TF_XML_Result* options) {
    // This is the writer's own spec, which GenerateInsertFileOptions has loaded from the step by
    // the time it calls here. Calling this function before that load would list whatever the spec
    // held earlier.
    const FileFilterSpec& spec = writer.GetFileFilterSpec();
    TF_XML_Result* list = writer.AppendElement(options, kFilterList);
    const XMLCalc calc(writer.GetItems().GetFileUser(), writer.GetResults());
    for (size_t i = 0; i < spec.GetFilterListSize(); ++i) {
        TF_XML_Result* filter = writer.AppendElement(list, kFilter);
        writer.SetAttribute(filter, StepXML::kId, XMLScriptUtils::GetAttribAsUnistring(uint64_t{i}));
        TF_XML_Result* name = writer.AppendElement(filter, kFilterName);
        Text formula;
        // The name element is already in place at this point, so a filter with no name still gets
        // an empty one, and its extension list follows as usual.
        if (spec.GetFilterName(i, formula) && formula.size() != 0) {
            calc.GetNode(formula, name, false);
            // The display chunks go under the same name element as the formula, and only while the
            // display switch is on.
            if (XMLScriptStep::mShowDisplayCalc) calc.GetChunkNodes(formula, spec.GetContext(), name);
        }
        writer.AppendElement(filter, kList, spec.GetFilterExtensions(i));
    }
    return list;
}

// Adds to the reader's spec in document order and does not look at the id, so a filter's position
// comes from where it stands in the list. The spec has to be reset beforehand, or the new filters
// follow the ones already there.
void GetInsertFileOptionsFilterList(XMLIScriptStep& reader, const TF_XML_Result* list) {
    const auto& tree = reader.GetResults();
    for (const TF_XML_Result* filter = tree->GetFirstChild(list); filter; filter = tree->GetNextPeer(filter)) {
        if (!IsNamed(filter, kFilter)) continue;
        unistring name;
        unistring extensions;
        // The name and the extensions may come in either order. If a part is repeated, the later
        // value replaces the earlier one.
        for (const TF_XML_Result* part = tree->GetFirstChild(filter); part; part = tree->GetNextPeer(part)) {
            if (IsNamed(part, kFilterName)) {
                if (const TF_XML_Result* calculation = FindCalculation(reader, part, true)) {
                    name = CalculationText(reader, calculation);
                }
            } else if (IsNamed(part, kList)) {
                extensions = part->value;
            }
        }
        // Appended once all parts are seen. A filter lacking a name or a list is still added, with
        // that part empty, so the filters after it keep their positions.
        reader.GetFileFilterSpec().AppendFilter(Text(name), extensions);
    }
}

}  // namespace

// Add Account

TF_XML_Result* AccountAndInsertStepOptions::GenerateAddAccountOptions(XMLScriptStep& writer, TF_XML_Result* step) {
    TF_XML_Result* account = writer.AppendElement(step, kAddAccount);
    // A step with no stored type counts as 0, which is written as "Tessaform".
    const int32_t kind = writer.GetStep().GetListValueOr(writer.GetItems(), StepSlot::Account::kType, 0);
    const CodeWord* found = FindCode(kAccountTypes, kind);
    // Unlike the device choices, a code outside the table does not borrow the first row: the
    // element is still written, but with an empty word.
    writer.AppendElement(account, kAccountType, found ? found->word : Word());
    return account;
}

// Without an "AccountType" child the step's value is left as it was. If there are several, the
// last one decides.
void AccountAndInsertStepOptions::GetAddAccount(XMLIScriptStep& reader, const TF_XML_Result* element) {
    const auto& tree = reader.GetResults();
    for (const TF_XML_Result* child = tree->GetFirstChild(element); child; child = tree->GetNextPeer(child)) {
        if (!IsNamed(child, kAccountType)) continue;
        reader.GetStep().SetListValue(reader.GetItems(), StepSlot::Account::kType,
                                      CodeOf(kAccountTypes, child->value.view()));
    }
}

// Insert File

TF_XML_Result* AccountAndInsertStepOptions::GenerateInsertFileOptions(XMLScriptStep& writer, TF_XML_Result* step) {
    FileFilterSpec& spec = writer.GetFileFilterSpec();
    // Loads the spec from the step. This comes before anything is appended, so a step that fails
    // here leaves the XML tree untouched.
    if (!spec.Reset(writer.GetStep(), writer.GetItems())) return nullptr;
    TF_XML_Result* options = writer.AppendElement(step, kDialogOptions);
    writer.SetAttribute(options, StepXML::kEnable,
                        StepXML::StateWord(writer.GetStep().Has(StepFlag::InsertFile::kDialogOptions)));
    writer.SetAttribute(options, kAsFile,
                        StepXML::StateWord(spec.GetDisplaySetting() == FileFilterSpec::Display::kIcon));
    writer.CreateCalcNode(options, FileFilterSpec::kDialogTitleSlot, kTitle, false);
    // A code outside the table is written as its number, so the attribute still shows the stored
    // value instead of a word that stands for something else.
    const auto choiceWord = [](std::span<const CodeWord> table, uint32_t code) {
        const CodeWord* found = FindCode(table, static_cast<int32_t>(code));
        return found ? unistring(found->word) : XMLScriptUtils::GetAttribAsUnistring(uint64_t{code});
    };
    writer.SetAttribute(writer.AppendElement(options, kStorage), StepXML::kType,
                        choiceWord(kStorageWords, static_cast<uint32_t>(spec.GetStorageSetting())));
    writer.SetAttribute(writer.AppendElement(options, kCompress), StepXML::kType,
                        choiceWord(kCompressWords, static_cast<uint32_t>(spec.GetCompressSetting())));

    GenerateInsertFileOptionsFilterList(writer, options);
    return options;
}

// Order matters here: the spec is cleared, filled from the child elements and then from the
// attributes, settled, and finally saved into the step. Until the save, only the dialog flag has
// been set on the step itself.
void AccountAndInsertStepOptions::GetInsertFileOptions(XMLIScriptStep& reader, const TF_XML_Result* element) {
    FileFilterSpec& spec = reader.GetFileFilterSpec();
    // Filters are appended further down, so the spec has to start out cleared.
    spec.Reset();
    const auto& tree = reader.GetResults();
    for (const TF_XML_Result* child = tree->GetFirstChild(element); child; child = tree->GetNextPeer(child)) {
        if (IsNamed(child, kTitle)) {
            if (const TF_XML_Result* calculation = FindCalculation(reader, child, false)) {
                (void)spec.SetDialogTitleCalcText(CalculationText(reader, calculation));
            }
        } else if (IsNamed(child, kStorage) || IsNamed(child, kCompress)) {
            const unistring type = tree->GetAttribute(StepXML::kType, child);
            const bool storage = IsNamed(child, kStorage);
            // The word is tried first, then the digit. "InsertOnly" gives 2 at once; "2" gives 0
            // here and 2 from the digit table; "UserChoice" gives 0 here, finds no digit and stays
            // 0.
            int32_t code = CodeOf(storage ? std::span(kStorageWords) : std::span(kCompressWords), type.view());
            if (code == 0) code = CodeOf(kChoiceDigits, type.view());
            if (storage) {
                spec.SetStorageSetting(FileFilterSpec::Storage(code));
            } else {
                spec.SetCompressSetting(FileFilterSpec::Compress(code));
            }
        } else if (IsNamed(child, kFilterList)) {
            GetInsertFileOptionsFilterList(reader, child);
        }
    }
    // The attributes are walked instead of fetched by name, so a missing one changes nothing: the
    // step keeps its dialog flag and the spec keeps its display setting. Only the two handled here
    // are marked as read.
    for (const TF_XML_Result* attribute = element->firstAttribute; attribute; attribute = attribute->next) {
        if (attribute->name == StepXML::kEnable) {
            // Only the exact true word sets the flag; any other value clears it.
            reader.GetStep().SetFlag(StepFlag::InsertFile::kDialogOptions, attribute->value == StepXML::kTrue);
        } else if (attribute->name == kAsFile) {
            // The test runs the other way from the one for the flag: only the exact false word
            // selects content, and any other value selects the icon.
            spec.SetDisplaySetting(attribute->value == StepXML::kFalse ? FileFilterSpec::Display::kContent
                                                                       : FileFilterSpec::Display::kIcon);
        } else {
            continue;
        }
        attribute->MarkRead();
    }
    // Has to follow both loops, so that it sees every setting from the document, and precede the
    // save, so that the step stores the settled values.
    spec.ValidateAndResolveStorageSettings();
    (void)spec.Save(reader.GetStep(), reader.GetItems());
}

// Insert from Device

TF_XML_Result* AccountAndInsertStepOptions::GenerateInsertFromDeviceOptions(XMLScriptStep& writer,
                                                                            TF_XML_Result* step) {
    const int16_t kind = writer.GetStep().GetExternalID();
    // The range test relies on the camera having the lowest device number and the signature the
    // highest. A kind within the range that no branch below handles gets an empty "DeviceOptions".
    if (kind < Kind::kCamera || kind > Kind::kSignature) return nullptr;
    TF_XML_Result* options = writer.AppendElement(step, kDeviceOptions);
    // Tracks the element to return, which is the last one appended directly under the options, or
    // the options element itself when nothing is added to it.
    TF_XML_Result* last = options;
    if (kind == Kind::kCamera || kind == Kind::kVideoCamera) last = GenerateCameraInfo(writer, options);
    if (kind == Kind::kVideoCamera || kind == Kind::kMicrophone) {
        TF_XML_Result* duration = writer.CreateCalcNode(options, Device::kMaxDuration, kMaxDuration, false);
        // Must be taken before the next line supplies a plain element, after which the pointer no
        // longer tells whether a calculation exists. Without one, "MaxDuration" is still written,
        // with its state false.
        const bool limited = duration != nullptr;
        if (!duration) duration = writer.AppendElement(options, kMaxDuration);
        writer.SetAttribute(duration, StepXML::kState, StepXML::StateWord(limited));
        last = writer.AppendElement(options, kStartImmediately);
        writer.SetAttribute(last, StepXML::kState, StepXML::StateWord(Number(writer, Device::kStartImmediately) == 1));
        return last;
    }
    if (kind == Kind::kBarcode) {
        const int32_t source = Number(writer, Device::kBarcodeSource);
        TF_XML_Result* scanFrom = writer.AppendElement(options, kScanFrom);
        // Source 0 is written as "Camera" and followed by the camera elements; source 1 is written
        // as "Field" with the field reference inside "ScanFrom".
        writer.SetAttribute(scanFrom, StepXML::kType, source != 0 ? kFieldWord : kCamera);
        if (source == kScanFromField) {
            StepReferenceOptions::GenerateField(writer, scanFrom,
                                                writer.GetStep().GetFieldSpec(writer.GetItems(), Device::kScanField),
                                                false, ScriptStep::kTargetVariableSlot);
        }
        if (source == 0) GenerateCameraInfo(writer, options);
        last = writer.AppendElement(options, kBarcodes);
        // The number is stored signed, so it passes through 32 unsigned bits before it is widened.
        // A stored -1 is written as 4294967295; widened directly, its sign would fill the upper
        // half as well.
        writer.SetAttribute(last, kTypes,
                            XMLScriptUtils::GetAttribAsUnistring(
                                uint64_t{static_cast<uint32_t>(Number(writer, Device::kBarcodeTypes))}));
    }
    if (kind == Kind::kSignature) {
        for (const auto& [slot, name] : {std::pair{Device::kSignatureTitle, kTitle},
                                         {Device::kSignatureMessage, kMessage},
                                         {Device::kSignaturePrompt, kPrompt}}) {
            // A text without a calculation gets an empty element, so title, message and prompt are
            // all present, in this order.
            if (!writer.CreateCalcNode(options, static_cast<int16_t>(slot), name, false)) {
                writer.AppendElement(options, name);
            }
        }
        last = writer.AppendElement(options, kPresentation);
        writer.SetAttribute(last, kChoice, DeviceWord(kPresentations, Number(writer, Device::kPresentation)));
    }
    return last;
}

// Does not check the device kind: each child is handled by its name, in whatever order it comes,
// and fills its own slot. Slots whose elements are absent keep their values.
void AccountAndInsertStepOptions::GetInsertFromDeviceOptions(XMLIScriptStep& reader, const TF_XML_Result* element) {
    ScriptStep& step = reader.GetStep();
    DBCatalogItemList& items = reader.GetItems();
    const auto& tree = reader.GetResults();
    // Takes the slot first, while SetNumericData takes the value before the slot. Both are
    // integers, so a swap would still compile.
    const auto setNumber = [&](int16_t slot, int32_t value) { step.SetNumericData<int32_t>(items, value, slot); };
    for (const TF_XML_Result* child = tree->GetFirstChild(element); child; child = tree->GetNextPeer(child)) {
        const unistring choice = tree->GetAttribute(kChoice, child);
        const unistring& name = child->name;
        if (name == kCamera) {
            // Does not use CodeOf, whose fallback of 0 would turn an unknown word into the back
            // camera. Here anything but "Back" stores 1, the front camera.
            setNumber(Device::kCamera, choice == u"Back" ? kBackCamera : kFrontCamera);
        } else if (name == kResolution) {
            setNumber(Device::kResolution, CodeOf(kResolutions, choice.view()));
        } else if (name == kLightMode) {
            setNumber(Device::kLightMode, CodeOf(kLightModes, choice.view()));
        } else if (name == kMaxDuration) {
            // The calculation is read only when the state is true, which matches the writer: it
            // sets a false state on an element that has no calculation.
            if (tree->GetAttribute(StepXML::kState, child) == StepXML::kTrue) {
                reader.GetStepCalc(tree->GetFirstChild(child), Device::kMaxDuration, DBDataType::kNumber);
            }
        } else if (name == kStartImmediately) {
            setNumber(Device::kStartImmediately, tree->GetAttribute(StepXML::kState, child) == StepXML::kTrue ? 1 : 0);
        } else if (name == kScanFrom) {
            const bool fromField = tree->GetAttribute(StepXML::kType, child) == kFieldWord;
            setNumber(Device::kBarcodeSource, fromField ? kScanFromField : 0);
            // The variable form is read back as the print-options targets are.
            if (const TF_XML_Result* field = tree->GetFirstChild(child); fromField && field) {
                // Starts out unknown and is copied to the step only if the call reports success,
                // so a failed read does not overwrite the stored field.
                DBFieldSpec spec(KUnknown, KUnknown, 1);
                if (StepReferenceOptions::GetFieldOrVariable(reader, field, ScriptStep::kTargetVariableSlot, false,
                                                             spec)) {
                    step.SetFieldSpec(items, spec, Device::kScanField);
                }
            }
        } else if (name == kBarcodes) {
            // Reverses the writer's widening: 4294967295 is cut to 32 unsigned bits and becomes -1
            // again as a signed number.
            setNumber(Device::kBarcodeTypes,
                      static_cast<int32_t>(static_cast<uint32_t>(tree->GetAttribute(kTypes, child).StringToNum())));
        } else if (name == kTitle || name == kMessage || name == kPrompt) {
            const int16_t slot = name == kTitle     ? Device::kSignatureTitle
                                 : name == kMessage ? Device::kSignatureMessage
                                                    : Device::kSignaturePrompt;
            reader.GetStepCalc(tree->GetFirstChild(child), slot, DBDataType::kText);
        } else if (name == kPresentation) {
            // An unknown word gives 0, "Full Screen", the same row the writer uses for an unknown
            // code.
            setNumber(Device::kPresentation, CodeOf(kPresentations, choice.view()));
        }
    }
}

}  // namespace Zelto
