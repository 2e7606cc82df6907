// The metadata section: the file-wide settings that belong to no catalog, and the icon preview of a file.

#include <array>
#include <optional>
#include <utility>

#include "basekit/core/ErrorString.h"
#include "basekit/io/Directory.h"
#include "basekit/locale/Locale.h"
#include "basekit/media/Image2D.h"
#include "basekit/number/FixPt.h"
#include "basekit/thread/Task.h"
#include "datacore/file/DBFile.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/resource/DBResource.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DocumentPrefs.h"
#include "datacore/security/DBUserAccount.h"
#include "datacore/security/DBUserAccountCatalog.h"
#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"
#include "engine/foundation/xml/FixedDocumentLocale.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/triggers/ScriptTrigger.h"
#include "engine/layout/triggers/TriggerEvent.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/script/options/PageFormatCommon.h"
#include "engine/session/TFFileUser.h"
#include "engine/template/DirectorWalks.h"
#include "engine/template/DynamicTemplateXML_Director.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "strings/common.h"
#include "strings/logs.h"

namespace Zelto {

namespace {

using Director = DynamicTemplateXML_Director;
using Flag = DocumentPrefs::Flag;
using DirectorWalks::IsKnown;
using DirectorWalks::IsNamed;

/// The login options that "SavePassword" carries; "ShowSignInFields" carries the third.
constexpr uint32_t kPasswordOptions = DBUserAccountCatalog::kNoKeychain | DBUserAccountCatalog::kRequireMobilePassword;

/// The types of "Login": the default login is nobody, the guest, or an account.
constexpr int32_t kLoginNobody = -1;
// These numbers are the "type" attribute of the login element and the reader switches on them, so
// changing one changes the meaning of documents already written.
constexpr int32_t kLoginGuest = 0;
constexpr int32_t kLoginAccount = 1;

/// The spelling options: checked while typing with a beep, or the default (not checked).
constexpr uint16_t kSpellingBeep = 1536;
constexpr uint16_t kSpellingDefault = 2048;

/// Page sizes travel in hundredths of an inch; the page format keeps points.
constexpr float kPointsPerInch = 72;
// The same factor serves two conversions. A sheet of 612 by 792 points travels as 850 by 1100,
// because 612 / 72 * 100 is 850, and a scaling of 1.0 travels as 100 percent.
constexpr float kHundredths = 100;
/// The names of the four page orientations follow one another in the general strings.
constexpr ResourceId kOrientationNames{StringTable::kGeneral, 495};
// Orientations 0 to 3 have a name. The writer adds the orientation to the first string id, so it
// has to check this bound first or it would pick up an unrelated string.
constexpr int32_t kOrientationCount = 4;

/// The size of the icon preview that a small request makes from the default image.
constexpr CoordSize kSmallPreviewSize{96, 96};

std::u16string_view BoolText(bool on) { return on ? kXMLEngine_True_Value : kXMLEngine_False_Value; }

// Gives null for a null file as well as for a file of another class, so callers test both
// conditions with one check of the result.
const TFFileUser* AsEngineFile(const DBFileUser* file) { return dynamic_cast<const TFFileUser*>(file); }

/// The preferences field of a file-level trigger kind; null for other kinds.
HBAbstractKey* TriggerScriptOf(DocumentPrefs& prefs, uint16_t kind) {
    // The result points into prefs, so it serves both to read a script key and to assign one, and
    // it must not outlive prefs. Every kind in kTriggerKinds needs a case here, because the writer
    // dereferences the result without a check. The reader does check, as its kind comes from a
    // document.
    switch (kind) {
        case TriggerEvent::kOnFirstWindowOpen: return &prefs.firstWindowOpenScript;
        case TriggerEvent::kOnLastWindowClose: return &prefs.lastWindowCloseScript;
        case TriggerEvent::kOnWindowOpen: return &prefs.windowOpenScript;
        case TriggerEvent::kOnWindowClose: return &prefs.windowCloseScript;
        case TriggerEvent::kOnFileAVPlayerChange: return &prefs.mediaPlayerChangeScript;
        case TriggerEvent::kOnWindowTransaction: return &prefs.windowTransactionScript;
        default: return nullptr;
    }
}

/// The kinds in the order in which they are written.
constexpr std::array<uint16_t, 6> kTriggerKinds = {
    TriggerEvent::kOnFileAVPlayerChange, TriggerEvent::kOnWindowClose,     TriggerEvent::kOnWindowOpen,
    TriggerEvent::kOnLastWindowClose,    TriggerEvent::kOnFirstWindowOpen, TriggerEvent::kOnWindowTransaction};

/// The spelling options record: its code and, when they were given, the main and the user dictionary.
struct SpellingOptions {
    uint16_t code = kSpellingDefault;
    // Both paths are there or neither is. A dictionary that was not named is held as an empty path
    // beside the named one, so the stored record has either no strings after the code or six.
    std::optional<std::pair<UniversalPath, UniversalPath>> dictionaries;

    /// Nothing for a missing or empty record.
    static std::optional<SpellingOptions> Read(const HBPosition& status) {
        // Reads in the order that Write uses: the code, then type, directory and name of the main
        // dictionary, then the same three of the user dictionary. The two methods must change
        // together.
        HBCharIStream in(status, KSSpellOptions);
        if (!in || in.AtEnd()) return std::nullopt;
        SpellingOptions options;
        in >> options.code;
        if (!in) return std::nullopt;
        // A record may end after the code, which is a complete record without dictionaries. If
        // reading the six strings fails, the dictionaries stay unset but the code that was read is
        // still returned.
        if (!in.AtEnd()) {
            std::array<unistring, 6> parts;
            for (unistring& part : parts) in >> part;
            if (in) {
                options.dictionaries = {UniversalPath(parts[0], parts[1], parts[2]),
                                        UniversalPath(parts[3], parts[4], parts[5])};
            }
        }
        return options;
    }

    Error Write(const HBPosition& status) const {
        HBCharOStream out(status, KSSpellOptions);
        out << code;
        if (dictionaries) {
            for (const UniversalPath* path : {&dictionaries->first, &dictionaries->second}) {
                out << path->GetType() << path->GetDirectoryPart() << path->GetName();
            }
        }
        // Closing yields the outcome of the whole write, so a caller learns only here whether the
        // record may be uploaded.
        return out.Close();
    }
};

/// The key under KOrigThumbImg of the original picture of that type.
HBAbstractKey OriginalImageKey(QuadChar type) { return HBAbstractKey(type.AsUInt32()); }

/// A page measure in hundredths of an inch, or a scaling in percent, as the document writes it.
unistring FormatMeasure(float value) {
    // The fixed document locale keeps the decimal sign the same whatever the user's own settings
    // are, so a document can be read on another machine. At most two decimals are written, and a
    // value of 850 needs none.
    unistring text;
    FixPt(value).GetFormattedText(FixPt::kFormatAtMostPlaces, 2, FixedDocumentLocale(), text);
    return text;
}

// Returns the number as the document has it, still in hundredths of an inch or in percent. The
// caller divides by kHundredths and, for a page size, multiplies by kPointsPerInch.
float ReadMeasure(const TF_XML_Results& xml, const TF_XML_Result* element, std::u16string_view attribute) {
    return static_cast<float>(xml.GetAttribute(attribute, element).StringToNum());
}

}  // namespace

std::unique_ptr<ObjectTransferBase> DynamicTemplateXML_Director::MakeMetadataTransfer(uint16_t type,
                                                                                      const TFFileUser& file,
                                                                                      bool reading, bool withStrings,
                                                                                      bool withProcessingInfo) {
    // The transfer must follow the version of the document at hand: the one being read has its
    // own, while a document being written gets the version that this director writes.
    std::unique_ptr<ObjectTransferBase> transfer =
        ObjectTransferServicesBase::CREATE(type, reading ? mDocumentVersion : mXMLVersion, nullptr);
    if (!transfer) return nullptr;
    // Layout transfers resolve references through the layouts and the table aliases. Any other
    // type is treated as a script transfer and gets the script catalog alone, so a new type would
    // need its own branch.
    if (type == kObjectTransferType_Layouts) {
        transfer->SetCatalogs(&file.GetLayoutCatalog(), &file.GetTableAliasCatalog());
    } else {
        transfer->SetCatalogs(&file.GetScriptCatalog(), nullptr);
    }
    transfer->CreatingTFITemplates(mCreatingTFITemplates);
    transfer->SetOwnerID(mOwnerContext);
    // Strings are handed over only when the caller wants them and the localisation is handed on.
    // In this section the script triggers and the default layout ask for them when writing; the
    // icons, the login and all the readers do not.
    if (withStrings && LocalisationHandedOn()) transfer->SetStringsManager(mStringsManager);
    // The processing info is one shared member, not a copy, so what a transfer notes there adds to
    // what the other writers collect. The metadata readers pass false and leave it alone.
    if (withProcessingInfo) transfer->SetProcessingInfo(&mProcessingInfo);
    return transfer;
}

// Writing

uint32_t DynamicTemplateXML_Director::CreateMetadataXML(const DBFileUser* file, Document& document,
                                                        TF_XML_Result* parent) {
    if (!file || !document || !parent) return 0;
    using Writer = uint32_t (Director::*)(const DBFileUser*, Document&, TF_XML_Result*);
    // The order of this table is the order of the elements in the document. Each writer decides
    // for itself whether its setting is worth an element, and answers how many children it added
    // to the parent.
    static constexpr Writer kWriters[] = {
        &Director::CreateMetadataXML_ScriptTriggers,   &Director::CreateMetadataXML_Text,
        &Director::CreateMetadataXML_Spelling,         &Director::CreateMetadataXML_Icons,
        &Director::CreateMetadataXML_UseDefaultFields, &Director::CreateMetadataXML_HideToolbars,
        &Director::CreateMetadataXML_Defaults,         &Director::CreateMetadataXML_ShowSignInFields,
        &Director::CreateMetadataXML_SavePassword,     &Director::CreateMetadataXML_Login,
        &Director::CreateMetadataXML_MinimumVersion,   &Director::CreateMetadataXML_DatabaseEncryption,
        &Director::CreateMetadataXML_FileVisibility,   &Director::CreateMetadataXML_PageSetup,
    };
    uint32_t count = 0;
    // The sum becomes the member count, so a writer must return exactly what it added. The
    // visibility writer returns 2 for its two elements; the others return 1 or 0, however many
    // elements they nest inside their own.
    for (const Writer writer : kWriters) count += (this->*writer)(file, document, parent);
    document->SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(count).view(), parent);
    return count;
}

uint32_t DynamicTemplateXML_Director::CreateMetadataXML_ScriptTriggers(const DBFileUser* file, Document& document,
                                                                       TF_XML_Result* parent) {
    const TFFileUser* engineFile = AsEngineFile(file);
    if (!engineFile || !document || !parent) return 0;
    DocumentPrefs& prefs = engineFile->GetPreferences();
    // Looks at all six keys before adding anything, since a file without triggers should have no
    // empty element. The dereference holds because TriggerScriptOf knows every kind in the table.
    const bool anySet =
        std::ranges::any_of(kTriggerKinds, [&](uint16_t kind) { return *TriggerScriptOf(prefs, kind) != KNull; });
    if (!anySet) return 0;
    TF_XML_Result* element = document->AddChild(kXMLEngine_ScriptTriggers_Tag, {}, parent);
    if (!element) return 0;
    uint32_t triggers = 0;
    // Kinds without a script add nothing, so a file with scripts for opening and closing a window
    // gets a member count of 2 on this element, while the metadata as a whole counts the element
    // once.
    for (const uint16_t kind : kTriggerKinds) {
        triggers += CreateMetadataXML_Action(document, element, engineFile->GetScriptCatalog(),
                                             *TriggerScriptOf(prefs, kind), kind);
    }
    document->SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(triggers).view(), element);
    return 1;
}

uint32_t DynamicTemplateXML_Director::CreateMetadataXML_Action(Document& document, TF_XML_Result* parent,
                                                               TFScriptCatalog& scripts, const HBAbstractKey& script,
                                                               uint16_t kind) {
    // A null key is the ordinary case of a trigger that is not set, and counts as zero rather than
    // as a failure.
    if (script == KNull || !document || !parent) return 0;
    const auto* file = AsEngineFile(&scripts.GetFileUser());
    if (!file) return 0;
    const std::unique_ptr<ObjectTransferBase> transfer =
        MakeMetadataTransfer(kObjectTransferType_Scripts, *file, /*reading*/ false, true, true);
    if (!transfer) return 0;
    // The preferences keep only the script key for a kind, so a trigger object is put together
    // here from the two, in the form that the embedding works on.
    ScriptTrigger trigger(kind);
    trigger.SetScriptKey(script);
    return ObjectTransferUtility::EmbedScriptTrigger(transfer.get(), *document, parent, trigger, *file,
                                                     unistring(kXMLEngine_Metadata_Tag))
               ? 1
               : 0;
}

uint32_t DynamicTemplateXML_Director::CreateMetadataXML_Text(const DBFileUser* file, Document& document,
                                                             TF_XML_Result* parent) {
    // Settings tested against kVelmarXMLVersion are left out of older documents. The matching
    // reader tests the document's version in the same way, so a gate should be changed on both
    // sides at once.
    if (!file || !document || !parent || mXMLVersion < kVelmarXMLVersion) return 0;
    const DocumentPrefs& prefs = file->GetPreferences();
    bool withHandle = true;
    if (prefs.Has(Flag::kAsianLineBreaking) && !prefs.Has(Flag::kSmartQuotes)) {
        // Asian and roman line breaking with the system's formats are what a new file has.
        if (prefs.Has(Flag::kRomanLineBreaking) && prefs.Has(Flag::kUseSystemFormats)) return 0;
        // With Asian line breaking on and smart quotes off, the handle element is dropped when
        // Roman line breaking is on too, as that is the standard state. Such a file gets here only
        // if it does not use the system's formats, and then carries the data entry alone. Asian
        // without Roman still writes the handle.
        withHandle = !prefs.Has(Flag::kRomanLineBreaking);
    }
    TF_XML_Results& xml = *document;
    TF_XML_Result* element = xml.AddChild(kXMLEngine_Text_Tag, {}, parent);
    if (!element) return 0;
    // The element is left out while the system's formats are in use. Its mere presence tells the
    // reader to switch that flag off.
    if (!prefs.Has(Flag::kUseSystemFormats)) {
        TF_XML_Result* entry = xml.AddChild(kXMLEngine_DataEntry_Tag, {}, element);
        const bool ask = prefs.Has(Flag::kAskForFormats);
        xml.SetAttribute(kXMLEngine_name_Attribute, ask ? kXMLEngine_Ask_Value : kXMLEngine_AlwaysUseFile_Value, entry);
        // The number is what the reader works from; the name beside it is not read back. The
        // reader merges the number into the flags as raw bits: 512 sets one bit and 0 sets none.
        xml.SetAttribute(kXMLEngine_type_Attribute, ask ? u"512" : u"0", entry);
    }
    if (withHandle) {
        TF_XML_Result* handle = xml.AddChild(kXMLEngine_Handle_Tag, {}, element);
        xml.SetAttribute(kXMLEngine_smartQuotes_Attribute, BoolText(prefs.Has(Flag::kSmartQuotes)), handle);
        xml.SetAttribute(kXMLEngine_asian_Attribute, BoolText(prefs.Has(Flag::kAsianLineBreaking)), handle);
        xml.SetAttribute(kXMLEngine_roman_Attribute, BoolText(prefs.Has(Flag::kRomanLineBreaking)), handle);
    }
    return 1;
}

uint32_t DynamicTemplateXML_Director::CreateMetadataXML_Spelling(const DBFileUser* file, Document& document,
                                                                 TF_XML_Result* parent) {
    if (!file || !document || !parent || mXMLVersion < kVelmarXMLVersion) return 0;
    TF_XML_Results& xml = *document;
    TF_XML_Result* element = nullptr;
    if (AsEngineFile(file)) {
        // The spelling record lies in the temporary file under the status key, apart from the
        // preferences. The underline setting below is a preference flag, which is why this element
        // is built from two sources.
        const std::optional<SpellingOptions> options = SpellingOptions::Read(file->GetTempFilePos().At(KStatus));
        if (options && options->code != kSpellingDefault) {
            element = xml.AddChild(kXMLEngine_Spelling_Tag, {}, parent);
            // Reached only for codes other than the default, so 1536 becomes the beep value and
            // any further code becomes the off value. The reader turns everything but the beep
            // back into the default code 2048.
            xml.SetAttribute(kXMLEngine_whileTyping_Attribute,
                             options->code == kSpellingBeep ? kXMLEngine_Beep_Value : kXMLEngine_Off_Value, element);
            if (options->dictionaries) {
                TF_XML_Result* dictionaries = xml.AddChild(kXMLEngine_File_Tag, {}, element);
                // Only the file names are written, not the directories. The reader looks for the
                // names in its own dictionaries folder, so the document does not depend on where
                // the dictionaries lay on this machine.
                const unistring& main = options->dictionaries->first.GetName();
                const unistring& user = options->dictionaries->second.GetName();
                if (!main.empty()) xml.SetAttribute(kXMLEngine_name_Attribute, main, dictionaries);
                if (!user.empty()) xml.SetAttribute(kXMLEngine_UserName_Attribute, user, dictionaries);
            }
        }
    }
    // The flag is a negative one: it is set when the underline is off. Only that state is written,
    // and the element is created here if the options above gave no reason for one.
    if (file->GetPreferences().Has(Flag::kNoSpellingUnderline)) {
        if (!element) element = xml.AddChild(kXMLEngine_Spelling_Tag, {}, parent);
        xml.SetAttribute(kXMLEngine_underline_Attribute, kXMLEngine_False_Value, element);
    }
    return element ? 1 : 0;
}

uint32_t DynamicTemplateXML_Director::CreateMetadataXML_Icons(const DBFileUser* file, Document& document,
                                                              TF_XML_Result* parent) {
    if (!file || !document || !parent) return 0;
    const DocumentPrefs& prefs = file->GetPreferences();
    // A file with the default icon writes no element at all, so its absence in a document leaves
    // the icon of the receiving file as it is.
    if (prefs.iconKind == DocumentPrefs::kDefaultIcon) return 0;
    TF_XML_Results& xml = *document;
    TF_XML_Result* element = xml.AddChild(kXMLEngine_IconData_Tag, {}, parent);
    if (!element) return 0;
    xml.SetAttribute(kXMLEngine_scale_Attribute, unistring::NumToString(prefs.iconScale).view(), element);
    xml.SetAttribute(kXMLEngine_type_Attribute, unistring::NumToString(prefs.iconKind).view(), element);
    const TFFileUser* engineFile = AsEngineFile(file);
    // The built-in icons are fully described by kind and scale. Only a custom icon needs its
    // pictures embedded, and they need an engine file for the transfer.
    if (prefs.iconKind != DocumentPrefs::kCustomIcon || !engineFile) return 1;

    const std::unique_ptr<ObjectTransferBase> transfer =
        MakeMetadataTransfer(kObjectTransferType_Layouts, *engineFile, /*reading*/ false, false, true);
    const auto embed = [&](std::u16string_view name, const DBBinaryData& data) {
        TF_XML_Result* child = xml.AddChild(name, {}, element);
        (void)ObjectTransferUtility::EmbedLibraryBinaryDataForContainerAndFileIcon(transfer.get(), xml, child, *file,
                                                                                   KUnknown, KUnknown, &data);
    };
    auto& writable = const_cast<TFFileUser&>(*engineFile);
    // The original picture has to be brought into the temporary file before it can be read there.
    // If that fails, the original is left out and the thumbnails are still written.
    if (!writable.Download(KOrigThumbImg)) {
        const HBPosition originals = file->GetTempFilePos().At(KOrigThumbImg);
        DBBinaryData original;
        // The original is stored under a key made from its type. JPEG is tried first, and PNG only
        // if no JPEG could be loaded, so a file that held both would write the JPEG.
        if (!original.LoadFromPosition(originals, OriginalImageKey(QuadChar::kType_JPEG)) ||
            !original.LoadFromPosition(originals, OriginalImageKey(QuadChar::kType_PNG))) {
            embed(kXMLEngine_Original_Tag, original);
        }
    }
    static constexpr std::pair<DBFileUser::ThumbnailSize, std::u16string_view> kSizes[] = {
        {DBFileUser::ThumbnailSize::kLarge, kXMLEngine_Large_Tag},
        {DBFileUser::ThumbnailSize::kSmall, kXMLEngine_Small_Tag},
        {DBFileUser::ThumbnailSize::kMini, kXMLEngine_Mini_Tag},
    };
    for (const auto& [size, name] : kSizes) {
        DBBinaryData thumbnail;
        // A size counts only if it was fetched without an error, has at least one stream and has a
        // known main type. A missing size is skipped here, but the reader accepts a custom icon
        // only when all three sizes and the original arrive.
        if (!file->GetDocumentThumbnail(size, thumbnail) && thumbnail.GetCount() > 0 &&
            thumbnail.GetMasterType() != QuadChar::kType_None) {
            embed(name, thumbnail);
        }
    }
    return 1;
}

uint32_t DynamicTemplateXML_Director::CreateMetadataXML_UseDefaultFields(const DBFileUser* file, Document& document,
                                                                         TF_XML_Result* parent) {
    if (!AsEngineFile(file) || !document || !parent || mXMLVersion < kVelmarXMLVersion) return 0;
    TF_XML_Result* element = document->AddChild(kXMLEngine_UseDefaultFields_Tag, {}, parent);
    // Written with either value, unlike the toolbar setting, so reading the document can switch
    // the flag off as well as on.
    document->SetAttribute(kXMLEngine_enable_Attribute, BoolText(file->GetPreferences().Has(Flag::kUseDefaultFields)),
                           element);
    return 1;
}

uint32_t DynamicTemplateXML_Director::CreateMetadataXML_HideToolbars(const DBFileUser* file, Document& document,
                                                                     TF_XML_Result* parent) {
    if (!file || !document || !parent || mXMLVersion < kVelmarXMLVersion) return 0;
    // Only the hidden state is written. A document without this element therefore leaves the flag
    // of the receiving file untouched rather than clearing it.
    if (!file->GetPreferences().Has(Flag::kHideToolbars)) return 0;
    TF_XML_Result* element = document->AddChild(kXMLEngine_HideToolbars_Tag, {}, parent);
    document->SetAttribute(kXMLEngine_enable_Attribute, kXMLEngine_True_Value, element);
    return 1;
}

uint32_t DynamicTemplateXML_Director::CreateMetadataXML_Defaults(const DBFileUser* file, Document& document,
                                                                 TF_XML_Result* parent) {
    if (!file || !document || !parent) return 0;
    const DocumentPrefs& prefs = file->GetPreferences();
    // Both conditions are needed: the file must be set to switch to a layout, and the key must be
    // a known one. A key left over while the switch is off is not written.
    if (!prefs.Has(Flag::kSwitchToLayout) || !IsKnown(prefs.defaultLayout)) return 0;
    TF_XML_Result* element = document->AddChild(kXMLEngine_Defaults_Tag, {}, parent);
    if (!element) return 0;
    if (const TFFileUser* engineFile = AsEngineFile(file)) {
        const std::unique_ptr<ObjectTransferBase> transfer =
            MakeMetadataTransfer(kObjectTransferType_Layouts, *engineFile, /*reading*/ false, true, true);
        (void)ObjectTransferUtility::EmbedLayoutReference(
            transfer.get(), *document, element, TFLayout(engineFile->GetLayoutCatalog(), prefs.defaultLayout));
    }
    return 1;
}

uint32_t DynamicTemplateXML_Director::CreateMetadataXML_ShowSignInFields(const DBFileUser* file, Document& document,
                                                                         TF_XML_Result* parent) {
    if (!AsEngineFile(file) || !document || !parent || mXMLVersion < kVelmarXMLVersion) return 0;
    // This option shares one set of bits with the two password options. It has its own element,
    // and each reader changes only its own bits.
    const uint32_t options = file->GetUserAccountCatalog().GetLoginOptions();
    TF_XML_Result* element = document->AddChild(kXMLEngine_ShowSignInFields_Tag, {}, parent);
    document->SetAttribute(kXMLEngine_enable_Attribute,
                           BoolText((options & DBUserAccountCatalog::kShowSignInFields) != 0), element);
    return 1;
}

uint32_t DynamicTemplateXML_Director::CreateMetadataXML_SavePassword(const DBFileUser* file, Document& document,
                                                                     TF_XML_Result* parent) {
    if (!AsEngineFile(file) || !document || !parent || mXMLVersion < kVelmarXMLVersion) return 0;
    const uint32_t options = file->GetUserAccountCatalog().GetLoginOptions();
    // Not kept in the keychain and not required on mobile devices is what a new file has.
    if ((options & kPasswordOptions) == DBUserAccountCatalog::kNoKeychain) return 0;
    TF_XML_Results& xml = *document;
    TF_XML_Result* element = xml.AddChild(kXMLEngine_SavePassword_Tag, {}, parent);
    // The stored option says that the keychain is not used, while the attribute says that it is,
    // so the sense is turned round here and again in the reader. With only kNoKeychain cleared
    // from a new file's state, the element says true for the keychain and false for mobile
    // devices.
    xml.SetAttribute(kXMLEngine_keychain_Attribute, BoolText(!(options & DBUserAccountCatalog::kNoKeychain)), element);
    xml.SetAttribute(kXMLEngine_requireMobile_Attribute,
                     BoolText((options & DBUserAccountCatalog::kRequireMobilePassword) != 0), element);
    return 1;
}

uint32_t DynamicTemplateXML_Director::CreateMetadataXML_Login(const DBFileUser* file, Document& document,
                                                              TF_XML_Result* parent) {
    const TFFileUser* engineFile = AsEngineFile(file);
    if (!engineFile || !document || !parent || mXMLVersion < kVelmarXMLVersion) return 0;
    // The account catalog keeps the password from those without full access, who get an empty one.
    const DBAuthenticationInfo login = file->GetUserAccountCatalog().GetDefaultLogin();
    const bool guest = login.GetType() == DBAuthenticationInfo::Type::kGuest;
    // Documents carry the guest's name in the user's language, while the account catalog knows the
    // guest by a fixed name. That is why both the name and the password are exchanged for the
    // localised text.
    const unistring& guestName = Localized(StringId::kGuestAccountName);
    unistring name = guest ? guestName : login.GetUserName();
    // A guest login holds the guest's name as its password.
    unistring password = guest ? guestName : login.GetPassword();
    if (password.CaseInsensitiveEqual(DBUserAccount::sGuestAccountName)) password = guestName;
    // The guest is tested first, since a guest login has a name here as well. A guest gives 0, an
    // empty name gives -1, and any other name gives 1.
    const int32_t type = guest ? kLoginGuest : name.empty() ? kLoginNobody : kLoginAccount;

    TF_XML_Results& xml = *document;
    TF_XML_Result* element = xml.AddChild(kXMLEngine_Login_Tag, {}, parent);
    if (!element) return 0;
    xml.SetAttribute(kXMLEngine_type_Attribute, unistring::NumToString(type).view(), element);
    // Nobody is complete with the type alone: there is neither a name nor a password to write, and
    // the element still counts as one.
    if (type == kLoginNobody) return 1;
    // An empty password leaves the element out. For an account other than the guest the reader
    // takes that absence as an empty password again.
    if (!password.empty()) xml.AddChild(kXMLEngine_Password_Tag, password, element);
    const std::unique_ptr<ObjectTransferBase> transfer =
        MakeMetadataTransfer(kObjectTransferType_Layouts, *engineFile, /*reading*/ false, false, true);
    (void)ObjectTransferUtility::EmbedAccountName(transfer.get(), xml, element, name);
    return 1;
}

uint32_t DynamicTemplateXML_Director::CreateMetadataXML_MinimumVersion(const DBFileUser* file, Document& document,
                                                                       TF_XML_Result* parent) {
    if (!AsEngineFile(file) || !document || !parent || mXMLVersion < kVelmarXMLVersion) return 0;
    uint16_t version = 0;
    if (!file->GetTempFilePos().GetSwapped(KStatus + KVersion, version)) return 0;
    TF_XML_Results& xml = *document;
    TF_XML_Result* element = xml.AddChild(kXMLEngine_Minimum_Tag, {}, parent);
    // The version goes out twice: as text, if the number has one, and as the plain number. The
    // reader stores each under its own key, and the number does not depend on the text being
    // known.
    const unistring text = DBFile::ProductVersionToString(version);
    if (!text.empty()) xml.SetAttribute(kXMLEngine_version_Attribute, text, element);
    xml.SetAttribute(kXMLEngine_value_Attribute, unistring::NumToString(version).view(), element);
    return 1;
}

uint32_t DynamicTemplateXML_Director::CreateMetadataXML_DatabaseEncryption(const DBFileUser* file, Document& document,
                                                                           TF_XML_Result* parent) {
    if (!AsEngineFile(file) || !document || !parent || mXMLVersion < kVelmarXMLVersion) return 0;
    // The document numbers the two kinds of encryption the other way round.
    int32_t type = 0;
    // The file's kinds 1 and 2 become 2 and 1, -1 stays -1, and every other kind is written as 0.
    // A new kind needs its own case or it will appear as not encrypted.
    switch (file->GetEncryptionKind()) {
        case -1: type = -1; break;
        case 1: type = 2; break;
        case 2: type = 1; break;
        default: type = 0; break;
    }
    TF_XML_Result* element = document->AddChild(kXMLEngine_Encryption_Tag, {}, parent);
    document->SetAttribute(kXMLEngine_type_Attribute, unistring::NumToString(type).view(), element);
    return 1;
}

uint32_t DynamicTemplateXML_Director::CreateMetadataXML_FileVisibility(const DBFileUser* file, Document& document,
                                                                       TF_XML_Result* parent) {
    if (!AsEngineFile(file) || !document || !parent) return 0;
    const DocumentPrefs& prefs = file->GetPreferences();
    TF_XML_Results& xml = *document;
    // Two independent flags give two elements, hence the answer of 2 at the end. Each is written
    // with either value, so both states reach the receiving file.
    TF_XML_Result* clients = xml.AddChild(kXMLEngine_HideSharing_Tag, {}, parent);
    xml.SetAttribute(kXMLEngine_enable_Attribute, BoolText(prefs.Has(Flag::kHiddenFromClients)), clients);
    TF_XML_Result* browser = xml.AddChild(kXMLEngine_WebHideSharing_Tag, {}, parent);
    xml.SetAttribute(kXMLEngine_enable_Attribute, BoolText(prefs.Has(Flag::kHiddenFromBrowser)), browser);
    return 2;
}

uint32_t DynamicTemplateXML_Director::CreateMetadataXML_PageSetup(const DBFileUser* file, Document& document,
                                                                  TF_XML_Result* parent) {
    const TFFileUser* engineFile = AsEngineFile(file);
    if (!engineFile || !document || !parent) return 0;
    const PageFormatCommon& format = engineFile->GetPageFormatCommon();
    TF_XML_Results& xml = *document;
    TF_XML_Result* element = xml.AddChild(kXMLEngine_PageSetup_Tag, {}, parent);
    if (!element) return 0;

    TF_XML_Result* scale = xml.AddChild(kXMLEngine_scale_Tag, {}, element);
    xml.SetAttribute(kXMLEngine_value_Attribute, FormatMeasure(format.GetScaling().AsFloat() * kHundredths), scale);
    // The rectangle is the one before adjustment, and the orientation is written separately, so
    // width and height go out as stored. The reader puts them back through the matching setter.
    const CoordRect& paper = format.GetUnadjustedPaperRect();
    TF_XML_Result* size = xml.AddChild(kXMLEngine_size_Tag, {}, element);
    xml.SetAttribute(kXMLEngine_width_Attribute, FormatMeasure(paper.width.AsFloat() / kPointsPerInch * kHundredths),
                     size);
    xml.SetAttribute(kXMLEngine_height_Attribute, FormatMeasure(paper.height.AsFloat() / kPointsPerInch * kHundredths),
                     size);
    const int32_t orientation = format.GetPageOrientation();
    TF_XML_Result* named = xml.AddChild(kXMLEngine_Orientation_Tag, {}, element);
    // A number outside 0 to 3 gets an empty name but is still written as the value. The reader
    // uses only the value, so the name, which depends on the language, never decides anything.
    const bool known = orientation >= 0 && orientation < kOrientationCount;
    xml.SetAttribute(kXMLEngine_name_Attribute, known ? Localized(kOrientationNames + orientation) : unistring(),
                     named);
    xml.SetAttribute(kXMLEngine_value_Attribute, unistring::NumToString(orientation).view(), named);
    return 1;
}

// Reading

Error DynamicTemplateXML_Director::ProcessMetadataXML(DBFileUser* file, Document& document, TF_XML_Result* action) {
    // Nothing to read is no failure, so an empty error is returned and the preferences are not
    // saved.
    if (!file || !document || !action) return {};
    using Reader = void (Director::*)(DBFileUser*, Document&, TF_XML_Result*);
    // The readers of what only some accounts may change answer whether they could.
    using GuardedReader = Error (Director::*)(DBFileUser*, Document&, TF_XML_Result*);
    // These readers are kept apart because they return an error when the account may not make the
    // change. The plain readers below have no such answer, so a setting that needs a right belongs
    // in this table.
    static constexpr std::pair<std::u16string_view, GuardedReader> kGuardedReaders[] = {
        {kXMLEngine_Login_Tag, &Director::ProcessMetaDataXML_Login},
        {kXMLEngine_SavePassword_Tag, &Director::ProcessMetaDataXML_SavePassword},
        {kXMLEngine_ShowSignInFields_Tag, &Director::ProcessMetaDataXML_ShowSignInFields},
    };
    static constexpr std::pair<std::u16string_view, Reader> kReaders[] = {
        {kXMLEngine_Minimum_Tag, &Director::ProcessMetaDataXML_MinimumVersion},
        {kXMLEngine_Defaults_Tag, &Director::ProcessMetaDataXML_Defaults},
        {kXMLEngine_UseDefaultFields_Tag, &Director::ProcessMetaDataXML_UseDefaultFields},
        {kXMLEngine_HideToolbars_Tag, &Director::ProcessMetaDataXML_HideToolbars},
        {kXMLEngine_IconData_Tag, &Director::ProcessMetaDataXML_Icons},
        {kXMLEngine_Spelling_Tag, &Director::ProcessMetaDataXML_Spelling},
        {kXMLEngine_Text_Tag, &Director::ProcessMetaDataXML_Text},
        {kXMLEngine_ScriptTriggers_Tag, &Director::ProcessMetaDataXML_ScriptTriggers},
        {kXMLEngine_HideSharing_Tag, &Director::ProcessMetaDataXML_FileVisibility},
        {kXMLEngine_WebHideSharing_Tag, &Director::ProcessMetaDataXML_FileVisibility},
        {kXMLEngine_PageSetup_Tag, &Director::ProcessMetaDataXML_PageSetup},
    };
    // Keeps the first refusal. The loop goes on after it, so the remaining children are still
    // read, and a later refusal does not replace the one that is reported.
    Error refused;
    // Children are handled in the order of the document, not of the tables. When an element occurs
    // twice, both are read and the later one has the last word for the values it gives.
    for (TF_XML_Result* child = document->GetFirstChild(action); child; child = document->GetNextPeer(child)) {
        for (const auto& [tag, reader] : kReaders) {
            if (IsNamed(child, tag)) (this->*reader)(file, document, child);
        }
        for (const auto& [tag, reader] : kGuardedReaders) {
            if (!IsNamed(child, tag)) continue;
            if (Error error = (this->*reader)(file, document, child); error && !refused) refused = error;
        }
        // How a file is encrypted is its own: a document that says how the file it came from was is passed over.
        if (IsNamed(child, kXMLEngine_Encryption_Tag)) document->MarkReadWhole(child);
        ContinueTask();
    }
    if (refused) return refused;
    // The readers mostly change the preferences in memory only. This one save at the end makes
    // those changes last, after the last child has been read.
    return file->SavePreferences();
}

void DynamicTemplateXML_Director::ProcessMetaDataXML_MinimumVersion(DBFileUser* file, Document& document,
                                                                    TF_XML_Result* element) {
    if (mDocumentVersion < kVelmarXMLVersion) return;
    const TF_XML_Results& xml = *document;
    const HBPosition temporary = file->GetTempFilePos();
    const unistring value = xml.GetAttribute(kXMLEngine_value_Attribute, element);
    // Number and text are independent: either may be missing, and a missing one leaves the stored
    // value alone. An upload follows only if the value was put into the temporary file without an
    // error.
    if (!value.empty()) {
        if (!temporary.At(KStatus).PutSwapped(KVersion, static_cast<uint16_t>(value.StringToNum()))) {
            (void)file->Upload(KStatus + KVersion);
        }
    }
    const unistring version = xml.GetAttribute(kXMLEngine_version_Attribute, element);
    if (!version.empty()) {
        if (!temporary.At(KStatus).Put(KDescription, version)) (void)file->Upload(KStatus + KDescription);
    }
}

namespace {

/// Sets the sign-in options; options as they are stored ask for no right, other ones for full access.
Error SetLoginOptions(DBFileUser& file, uint32_t options) {
    DBUserAccountCatalog& accounts = file.GetUserAccountCatalog();
    // The comparison comes before the test of the right on purpose. A document that repeats the
    // stored options can then be read by an account without full access, instead of being refused
    // for a change that it does not make.
    if (options == accounts.GetLoginOptions()) return {};
    if (!file.HasGlobalAccess())
        return ErrorString(Error::kNoPrivilege, Localized(StringId::kTransferLoginOptionsRefused));
    return accounts.SetLoginOptions(options);
}

}  // namespace

Error DynamicTemplateXML_Director::ProcessMetaDataXML_Login(DBFileUser* file, Document& document,
                                                            TF_XML_Result* element) {
    if (mDocumentVersion < kVelmarXMLVersion) return {};
    TF_XML_Results& xml = *document;
    const unistring type = xml.GetAttribute(kXMLEngine_type_Attribute, element);
    // Without a type the element says nothing about the default login, so it is passed over before
    // the test of the right and causes no refusal.
    if (type.empty()) return {};
    DBUserAccountCatalog& accounts = file->GetUserAccountCatalog();
    // Who signs in by default is who may do what without a password.
    if (!file->HasGlobalAccess()) {
        return ErrorString(Error::kNoPrivilege, Localized(StringId::kTransferDefaultLoginRefused));
    }
    // Both start as the guest's fixed name, which is how a guest login is held. The guest type
    // therefore needs no case of its own in the switch and goes through unchanged.
    unistring name(DBUserAccount::sGuestAccountName);
    unistring password(DBUserAccount::sGuestAccountName);
    switch (type.StringToNum()) {
        // An empty name with an empty password stands for nobody. The requirement to log in for
        // the file list is lifted first, and if that fails the default login is not touched.
        case kLoginNobody:
            name.clear();
            password.clear();
            if (Error error = accounts.SetRequiresLoginForFileList(false)) return error;
            break;
        case kLoginAccount: {
            const auto* engineFile = AsEngineFile(file);
            const std::unique_ptr<ObjectTransferBase> transfer =
                engineFile
                    ? MakeMetadataTransfer(kObjectTransferType_Layouts, *engineFile, /*reading*/ true, false, false)
                    : nullptr;
            (void)ObjectTransferUtility::ExtractAccountName(transfer.get(), xml, element, name);
            // A password in the document wins. Without one, an ordinary account gets an empty
            // password, so the guest's name set above does not stay behind as its password; an
            // account named like the guest keeps it.
            if (TF_XML_Result* given = xml.GetNextChildByName(kXMLEngine_Password_Tag, element)) {
                password = xml.GetNodeValueWithoutCDATAIfPresent(given);
            } else if (!name.CaseInsensitiveEqual(DBUserAccount::sGuestAccountName)) {
                password.clear();
            }
            break;
        }
        default: break;
    }
    // The catalog is opened and committed around the change; one that cannot be opened changes nothing.
    return accounts.SetDefaultLogin(DBAuthenticationInfo(name, password));
}

Error DynamicTemplateXML_Director::ProcessMetaDataXML_SavePassword(DBFileUser* file, Document& document,
                                                                   TF_XML_Result* element) {
    if (mDocumentVersion < kVelmarXMLVersion) return {};
    const TF_XML_Results& xml = *document;
    DBUserAccountCatalog& accounts = file->GetUserAccountCatalog();
    // Only the two password options are the element's; the others, the sign-in fields among them, stay as stored.
    uint32_t options = accounts.GetLoginOptions() & ~kPasswordOptions;
    // The result has three states: true, false and not given. Only a clear false sets kNoKeychain.
    // With the keychain true and mobile true, the options end up with kRequireMobilePassword alone
    // of the two.
    const std::optional<bool> keychain =
        ObjectTransferUtility::ReadBoolean(xml, element, kXMLEngine_keychain_Attribute);
    if (keychain && !*keychain) options |= DBUserAccountCatalog::kNoKeychain;
    if (ObjectTransferUtility::IsTrue(xml, element, kXMLEngine_requireMobile_Attribute))
        options |= DBUserAccountCatalog::kRequireMobilePassword;
    return SetLoginOptions(*file, options);
}

Error DynamicTemplateXML_Director::ProcessMetaDataXML_ShowSignInFields(DBFileUser* file, Document& document,
                                                                       TF_XML_Result* element) {
    if (mDocumentVersion < kVelmarXMLVersion) return {};
    DBUserAccountCatalog& accounts = file->GetUserAccountCatalog();
    uint32_t options = accounts.GetLoginOptions();
    // Without a readable value the options stay as stored. SetLoginOptions then finds them equal
    // and returns without asking for a right.
    if (const std::optional<bool> enable =
            ObjectTransferUtility::ReadBoolean(*document, element, kXMLEngine_enable_Attribute)) {
        options = *enable ? options | DBUserAccountCatalog::kShowSignInFields
                          : options & ~DBUserAccountCatalog::kShowSignInFields;
    }
    return SetLoginOptions(*file, options);
}

namespace {

/// Sets the flag as "enable" says; the flag stays as it is where it says neither "True" nor "False".
void ReadEnableFlag(DBFileUser& file, const TF_XML_Results& xml, const TF_XML_Result* element, Flag flag) {
    // Changes the preferences in memory only; the save at the end of ProcessMetadataXML makes the
    // change last.
    if (const std::optional<bool> enable =
            ObjectTransferUtility::ReadBoolean(xml, element, kXMLEngine_enable_Attribute))
        file.GetPreferences().Set(flag, *enable);
}

}  // namespace

void DynamicTemplateXML_Director::ProcessMetaDataXML_UseDefaultFields(DBFileUser* file, Document& document,
                                                                      TF_XML_Result* element) {
    if (mDocumentVersion >= kVelmarXMLVersion) ReadEnableFlag(*file, *document, element, Flag::kUseDefaultFields);
}

void DynamicTemplateXML_Director::ProcessMetaDataXML_HideToolbars(DBFileUser* file, Document& document,
                                                                  TF_XML_Result* element) {
    if (mDocumentVersion >= kVelmarXMLVersion) ReadEnableFlag(*file, *document, element, Flag::kHideToolbars);
}

void DynamicTemplateXML_Director::ProcessMetaDataXML_FileVisibility(DBFileUser* file, Document& document,
                                                                    TF_XML_Result* element) {
    // One reader serves both visibility elements, so the flag is chosen by the element's name.
    // Whatever is not the sharing element is taken for the browser one, which holds because the
    // table sends only these two here.
    const Flag flag =
        IsNamed(element, kXMLEngine_HideSharing_Tag) ? Flag::kHiddenFromClients : Flag::kHiddenFromBrowser;
    ReadEnableFlag(*file, *document, element, flag);
}

void DynamicTemplateXML_Director::ProcessMetaDataXML_Text(DBFileUser* file, Document& document,
                                                          TF_XML_Result* element) {
    if (mDocumentVersion < kVelmarXMLVersion) return;
    const TF_XML_Results& xml = *document;
    DocumentPrefs& prefs = file->GetPreferences();
    // With the handle present all three flags are set, and one whose attribute is not true is
    // switched off. Without the handle all three stay as they are, so the reader does not restore
    // the standard state that the writer leaves out.
    if (const TF_XML_Result* handle = xml.GetNextChildByName(kXMLEngine_Handle_Tag, element)) {
        prefs.Set(Flag::kAsianLineBreaking, ObjectTransferUtility::IsTrue(xml, handle, kXMLEngine_asian_Attribute));
        prefs.Set(Flag::kRomanLineBreaking, ObjectTransferUtility::IsTrue(xml, handle, kXMLEngine_roman_Attribute));
        prefs.Set(Flag::kSmartQuotes, ObjectTransferUtility::IsTrue(xml, handle, kXMLEngine_smartQuotes_Attribute));
    }
    if (const TF_XML_Result* entry = xml.GetNextChildByName(kXMLEngine_DataEntry_Tag, element)) {
        // Both flags are cleared first because the type can only add bits afterwards. A type of 0
        // thus leaves both off, which is the state of always using the file's formats.
        prefs.Set(Flag::kAskForFormats, false);
        prefs.Set(Flag::kUseSystemFormats, false);
        const auto type = static_cast<uint32_t>(xml.GetAttribute(kXMLEngine_type_Attribute, entry).StringToNum());
        if (type != 0) prefs.flags |= type;
    }
}

void DynamicTemplateXML_Director::ProcessMetaDataXML_Spelling(DBFileUser* file, Document& document,
                                                              TF_XML_Result* element) {
    if (mDocumentVersion < kVelmarXMLVersion) return;
    const TF_XML_Results& xml = *document;
    const unistring whileTyping = xml.GetAttribute(kXMLEngine_whileTyping_Attribute, element);
    // The options record is replaced as a whole when this attribute is there. A document that
    // gives only the underline setting leaves the stored record, dictionaries included, as it was.
    if (!whileTyping.empty() && AsEngineFile(file)) {
        SpellingOptions options;
        options.code = whileTyping.CaseInsensitiveEqual(kXMLEngine_Beep_Value) ? kSpellingBeep : kSpellingDefault;
        const Directory dictionaries =
            Directory::GetDirectory(DirectoryType::kApplication).GetChild(u"Extensions").GetChild(u"Dictionaries");
        const TF_XML_Result* named = xml.GetNextChildByName(kXMLEngine_File_Tag, element);
        // The names are tied to this machine's dictionaries folder. Without that folder no paths
        // are made, and the record then holds the code alone.
        if (named && dictionaries.Exists()) {
            // A name that is missing gives an empty path rather than none, because the record
            // needs both places filled once it has dictionaries.
            const auto reference = [&](std::u16string_view attribute) {
                const unistring name = xml.GetAttribute(attribute, named);
                return name.empty() ? UniversalPath() : dictionaries.MakeUniversalPath(name);
            };
            options.dictionaries = {reference(kXMLEngine_name_Attribute), reference(kXMLEngine_UserName_Attribute)};
        }
        // The record is written to the temporary file first, and only a write without an error is
        // uploaded, so a failed write does not reach the stored file.
        if (!options.Write(file->GetTempFilePos().At(KStatus))) (void)file->Upload(KStatus + KSSpellOptions);
    }
    if (const std::optional<bool> underline =
            ObjectTransferUtility::ReadBoolean(xml, element, kXMLEngine_underline_Attribute)) {
        DocumentPrefs& prefs = file->GetPreferences();
        prefs.Set(Flag::kNoSpellingUnderline, false);
        // The attribute says that there is an underline while the flag says that there is none, so
        // a false here switches the flag on and a true leaves it cleared.
        if (!*underline) {
            prefs.Set(Flag::kNoSpellingUnderline, true);
            (void)file->SavePreferences();
        }
    }
}

void DynamicTemplateXML_Director::ProcessMetaDataXML_Icons(DBFileUser* file, Document& document,
                                                           TF_XML_Result* element) {
    TF_XML_Results& xml = *document;
    DocumentPrefs& prefs = file->GetPreferences();
    // Type and scale each replace the stored value only if given. When the type is missing, the
    // kind that the file already has decides below whether pictures are looked for.
    if (const unistring type = xml.GetAttribute(kXMLEngine_type_Attribute, element); !type.empty()) {
        prefs.iconKind = static_cast<uint16_t>(type.StringToNum());
    }
    if (const unistring scale = xml.GetAttribute(kXMLEngine_scale_Attribute, element); !scale.empty()) {
        prefs.iconScale = static_cast<uint16_t>(scale.StringToNum());
    }
    if (prefs.iconKind != DocumentPrefs::kCustomIcon) return;

    const auto* engineFile = AsEngineFile(file);
    const std::unique_ptr<ObjectTransferBase> transfer =
        engineFile ? MakeMetadataTransfer(kObjectTransferType_Layouts, *engineFile, /*reading*/ true, false, false)
                   : nullptr;
    /// The picture of the child of that name; empty when there is none.
    const auto picture = [&](std::u16string_view name) {
        DBBinaryData data;
        TF_XML_Result* child = xml.GetNextChildByName(name, element);
        if (!child) return data;
        // The child may hold the picture itself, which lands in data, or refer to the library,
        // which gives a key. Both ways are tried by this one call.
        const HBAbstractKey stored =
            ObjectTransferUtility::ExtractLibraryKeyOrBinaryData(transfer.get(), xml, child, *file, &data);
        // Only a known key without inline data is looked up in the file's library. The data is
        // then loaded in full and detached, so the picture can be stored elsewhere on its own.
        if (IsKnown(stored) && data.IsEmpty()) {
            (void)data.Reset(*file, KUnknown, stored);
            data.LoadAllAndDisconnect();
        }
        return data;
    };

    HBPosition thumbnails = file->GetTempFilePos().At(KStatus + KThumbNails);
    // Tracks whether all four pictures arrived, apart from the error. A missing small or mini
    // picture does not stop the loop, but the custom icon is still given up at the end.
    bool complete = true;
    Error error;
    static const std::pair<std::u16string_view, HBAbstractKey> kSizes[] = {
        {kXMLEngine_Large_Tag, KLargeIcon}, {kXMLEngine_Small_Tag, KSmallIcon}, {kXMLEngine_Mini_Tag, KMiniIcon}};
    for (const auto& [name, key] : kSizes) {
        const DBBinaryData data = picture(name);
        if (data.IsEmpty()) {
            complete = false;
            // Without the large picture there is no icon.
            if (key == KLargeIcon) error = Error::kDataMissing;
        } else {
            error = data.SaveToPosition(thumbnails, key);
        }
        // Stops at the first failure, be it a missing large picture or a save that went wrong. The
        // original is then not touched, and the icon falls back to the default below.
        if (error) break;
    }
    if (!error) {
        const DBBinaryData original = picture(kXMLEngine_Original_Tag);
        if (original.IsEmpty()) {
            complete = false;
        } else {
            HBPosition originals = file->GetTempFilePos().At(KOrigThumbImg);
            // The type decides the key for the original. Anything but a JPEG goes under the PNG
            // key, as these are the only two keys that the writer looks under.
            const QuadChar type =
                original.GetMasterType() == QuadChar::kType_JPEG ? QuadChar::kType_JPEG : QuadChar::kType_PNG;
            // Earlier originals must go before the new one is saved. The writer prefers a JPEG, so
            // an old JPEG left beside a new PNG would be written out in its place.
            error = originals.DeleteBelow();
            if (!error) error = original.SaveToPosition(originals, OriginalImageKey(type));
            if (!error) error = file->Upload(KOrigThumbImg);
        }
    }
    // The thumbnails are applied only after every save so far has gone without an error, as the
    // pictures have to be in the temporary file by then.
    if (!error) error = file->ApplyDocumentThumbnails();
    // The kind was set to custom before the pictures were read, so it has to be taken back if
    // anything failed or was missing. For example, three sizes without an original end with the
    // default icon at scale 1.
    if (error || !complete) {
        prefs.iconKind = DocumentPrefs::kDefaultIcon;
        prefs.iconScale = 1;
    }
}

void DynamicTemplateXML_Director::ProcessMetaDataXML_ScriptTriggers(DBFileUser* file, Document& document,
                                                                    TF_XML_Result* element) {
    for (TF_XML_Result* child = document->GetFirstChild(element); child; child = document->GetNextPeer(child)) {
        // Children of other names are passed over, so only real triggers reach the reader. The
        // member count that the writer put on the element is not consulted.
        if (IsNamed(child, kXMLEngine_ScriptTrigger_Tag)) ProcessMetaDataXML_Action(file, document, child);
    }
}

void DynamicTemplateXML_Director::ProcessMetaDataXML_Action(DBFileUser* file, Document& document,
                                                            TF_XML_Result* trigger) {
    const auto* engineFile = AsEngineFile(file);
    const std::unique_ptr<ObjectTransferBase> transfer =
        engineFile ? MakeMetadataTransfer(kObjectTransferType_Scripts, *engineFile, /*reading*/ true, false, false)
                   : nullptr;
    const std::unique_ptr<ScriptTrigger> read =
        ObjectTransferUtility::ExtractScriptTrigger(transfer.get(), *document, trigger, *file);
    if (!read) return;
    DocumentPrefs& prefs = file->GetPreferences();
    // The kind comes from the document and may be one that has no place among the file-level
    // triggers. Such a trigger is dropped here, before any preference is changed or a missing
    // script is reported.
    HBAbstractKey* script = TriggerScriptOf(prefs, read->GetEventID());
    if (!script) return;
    // The metadata is read once the whole structure is in: a script of the file that the trigger finds nowhere is
    // missing, and named; so is one that another file lacks, while one of a file out of reach keeps its id.
    ObjectTransferUtility::NameUnresolvedReference(
        *document, document->GetNextChildByName(kXMLEngine_ScriptReference_Tag, trigger),
        IsKnown(read->GetScriptKey()));
    if (IsKnown(read->GetScriptKey())) {
        *script = read->GetScriptKey();
    } else {
        *script = KNull;
        // The field name belongs to the window transaction trigger. Once that trigger has lost its
        // script the name has no use, so it is cleared along with the key; the other kinds have no
        // such companion.
        if (read->GetEventID() == TriggerEvent::kOnWindowTransaction) prefs.windowTransactionFieldName.clear();
    }
}

void DynamicTemplateXML_Director::ProcessMetaDataXML_Defaults(DBFileUser* file, Document& document,
                                                              TF_XML_Result* element) {
    ProcessMetaDataXML_Defaults_Layout(file, document, element);
}

void DynamicTemplateXML_Director::ProcessMetaDataXML_Defaults_Layout(DBFileUser* file, Document& document,
                                                                     TF_XML_Result* element) {
    const auto* engineFile = AsEngineFile(file);
    // Starts as null so that a file that is not an engine file comes out below with no default
    // layout, the same as when the layout is not found.
    HBAbstractKey layout = KNull;
    if (engineFile) {
        const std::unique_ptr<ObjectTransferBase> transfer =
            MakeMetadataTransfer(kObjectTransferType_Layouts, *engineFile, /*reading*/ true, false, false);
        layout = ObjectTransferUtility::ExtractLayoutReference(transfer.get(), *document, element,
                                                               engineFile->GetLayoutCatalog());
        // A layout that the file lacks leaves the file opening on its first, and is named.
        ObjectTransferUtility::NameUnresolvedReference(
            *document, document->GetNextChildByName(kXMLEngine_LayoutReference_Tag, element), IsKnown(layout));
    }
    DocumentPrefs& prefs = file->GetPreferences();
    const bool known = IsKnown(layout);
    // The switch and the key are set together, so the file is never told to switch to a layout
    // without a known key. The writer tests the same pair before it writes the element.
    prefs.Set(Flag::kSwitchToLayout, known);
    prefs.defaultLayout = known ? layout : KNull;
}

void DynamicTemplateXML_Director::ProcessMetaDataXML_PageSetup(DBFileUser* file, Document& document,
                                                               TF_XML_Result* element) {
    auto* engineFile = const_cast<TFFileUser*>(AsEngineFile(file));
    if (!engineFile) return;
    const TF_XML_Results& xml = *document;
    // The values are gathered in a fresh format object, so the open file keeps its own format
    // until the new one has been stored.
    PageFormatCommon format;
    if (const TF_XML_Result* orientation = xml.GetNextChildByName(kXMLEngine_Orientation_Tag, element)) {
        format.SetPageOrientation(static_cast<PageFormatCommon::PageOrientation>(
            xml.GetAttribute(kXMLEngine_value_Attribute, orientation).StringToNum()));
    }
    const TF_XML_Result* size = xml.GetNextChildByName(kXMLEngine_size_Tag, element);
    // Undoes the writer's conversion: 850 / 100 * 72 gives back 612 points, and a height of 1100
    // gives 792.
    const float width = ReadMeasure(xml, size, kXMLEngine_width_Attribute) / kHundredths * kPointsPerInch;
    const float height = ReadMeasure(xml, size, kXMLEngine_height_Attribute) / kHundredths * kPointsPerInch;
    format.SetUnadjustedPaperRect({0, 0, width, height});
    const TF_XML_Result* scale = xml.GetNextChildByName(kXMLEngine_scale_Tag, element);
    format.SetScaling(ReadMeasure(xml, scale, kXMLEngine_value_Attribute) / kHundredths);
    // Nothing is written if the values from the document did not modify the fresh format, or if
    // the file is read-only. In both cases the open file also keeps its current format.
    if (!format.IsModified() || file->IsReadOnly()) return;
    HBCharOStream out(file->GetTempFilePos().At(KStatus), KPageFormat);
    format.Write(out);
    // A failed write ends the reading of this element before the upload, so neither the stored
    // format nor the one in use changes.
    if (out.Close()) return;
    // The setting lasts in the file, and the open file uses it from now on.
    (void)file->Upload(KStatus + KPageFormat);
    // The mark is cleared before the copy, because the open file would otherwise take over a
    // format that counts as modified although it has just been stored.
    format.SetIsModified(false);
    engineFile->GetPageFormatCommon() = format;
}

// The icon preview

std::unique_ptr<Image2D> DynamicTemplateXML_Director::GetTessaformIconPreview() {
    const Directory folder = Directory::GetDirectory(DirectoryType::kLocalization).GetParent();
    // The names are in order of preference. The first file that exists is loaded and its result
    // returned, so the second is a substitute for a missing file, not for a picture that cannot be
    // loaded.
    for (const std::u16string_view name : {u"defaultThumb288.png", u"addon.png"}) {
        const UniversalPath path = folder.MakeUniversalPath(unistring(name));
        if (path.Exists()) return Image2D::LoadImage(path);
    }
    return nullptr;
}

bool DynamicTemplateXML_Director::GetIconPreviewDataFromFile(const DBFileUser* file, bool large, DBBinaryData& data) {
    // Emptied first so that the caller's earlier content never mixes with the new picture, and
    // stays empty when no picture can be found.
    data.RemoveAll();
    if (file && file->GetPreferences().iconKind != DocumentPrefs::kDefaultIcon) {
        // A small request takes the mini thumbnail of the file, not the one called small. The
        // default image is instead scaled to kSmallPreviewSize when it has to stand in.
        const auto size = large ? DBFileUser::ThumbnailSize::kLarge : DBFileUser::ThumbnailSize::kMini;
        if (!file->GetDocumentThumbnail(size, data)) {
            const QuadChar master = data.GetMasterType();
            // Only a PNG is handed out as the file's own preview, in any of the three spellings of
            // its type code. A thumbnail whose main type is another one, such as JPEG, leads to
            // the default image.
            if (master == QuadChar::kType_PNG || master == QuadChar("png ") || master == QuadChar("PNG ")) return true;
        }
        // The fetch may have filled data with a picture that was then turned down. It is removed
        // so that the default image becomes the only stream.
        data.RemoveAll();
    }
    const std::unique_ptr<Image2D> image = GetTessaformIconPreview();
    if (!image) return false;
    // The large preview passes on the default image's own bytes under its own type, without
    // scaling. Success needs both an insert without an error and at least one stream.
    if (large) return !data.InsertStream(image->GetType(), image->GetBytes()) && data.GetCount() > 0;
    ByteBuffer thumbnail;
    // The small preview is encoded anew as a PNG of 96 by 96 at a scale of 1.0. If that fails,
    // data is still empty and the answer is false.
    if (image->CreateThumbnail(kSmallPreviewSize, 1.0, QuadChar::kType_PNG, thumbnail)) return false;
    return !data.InsertStream(QuadChar::kType_PNG, thumbnail) && data.GetCount() > 0;
}

}  // namespace Zelto
