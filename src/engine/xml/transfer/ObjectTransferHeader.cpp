/*
 * Maps processing modes to the root elements of transfer documents, and writes and recognizes
 * those roots. A writer gets its root from MakeXML2Header, which adds the file's attributes when a
 * file is given and then source and version. A reader finds the same root with GetXML2HeaderNode,
 * which uses the same table, so a change to a row affects both directions. Version and source are
 * read back from the first top-level node.
 */
#include <array>

#include "basekit/io/UniversalPath.h"
#include "basekit/time/DateTime.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/resource/DBResource.h"
#include "datacore/security/DBAuthFileCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

namespace {

using Mode = ObjectTransferProcessingMode;

// One row of the table below. Several modes may share a root, so a root does not tell which mode
// wrote it.
struct ModeRoot {
    uint32_t mode;
    XMLEngineWord root;
};

// Rows are found by comparing modes, so their order is free. The empty root of kUnknown is
// meaningful: a reader then accepts any known root, and a writer falls back to the snippet root.
constexpr ModeRoot kRootsByMode[] = {
    {Mode::kUnknown, {}},
    {Mode::kSnippet, kXMLEngine_tfxmlsnippet_Root_Tag},
    {Mode::kCopyPaste, kXMLEngine_TFObjectTransfer_Root_Tag},
    {Mode::kDefaultFields, kXMLEngine_TFDefaultFields_Root_Tag},
    {Mode::kDynamicTemplate, kXMLEngine_TFDynamicTemplate_Root_Tag},
    {Mode::kDynamicTemplateApply, kXMLEngine_TFDynamicTemplate_Root_Tag},
    {Mode::kUpgradePatch, kXMLEngine_DEVodovizIravPatch_Root_Tag},
    {Mode::kAddon, kXMLEngine_TFAdd_on_Root_Tag},
    {Mode::kSnippetOther, kXMLEngine_tfxmlsnippet_Root_Tag},
    {Mode::kAddonInstall, kXMLEngine_TFAdd_on_Root_Tag},
    {Mode::kAddonPackage, kXMLEngine_TFAdd_on_Root_Tag},
    {Mode::kAddonUpdate, kXMLEngine_TFAdd_on_Root_Tag},
    {Mode::kSaveAsXML, kXMLEngine_TFSaveAsXML_Root_Tag},
    {Mode::kSaveAsXMLForTools, kXMLEngine_TFSaveAsXML_Root_Tag},
};

/// Known to readers, in this order; the default items root is read but written by no mode.
constexpr std::array kKnownRoots = {
    kXMLEngine_tfxmlsnippet_Root_Tag,    kXMLEngine_TFObjectTransfer_Root_Tag,   kXMLEngine_TFDefaultItems_Root_Tag,
    kXMLEngine_TFDefaultFields_Root_Tag, kXMLEngine_TFDynamicTemplate_Root_Tag,  kXMLEngine_TFSaveAsXML_Root_Tag,
    kXMLEngine_TFAdd_on_Root_Tag,        kXMLEngine_DEVodovizIravPatch_Root_Tag,
};

constexpr int kLanguageStringTable = 129;
constexpr int kLanguageStringId = 0;
// Stands in for the locale when the resource string is empty.
constexpr XMLEngineWord kDefaultLanguageName = u"English";

XMLEngineWord Truth(bool value) { return value ? kXMLEngine_True_Value : kXMLEngine_False_Value; }

/// The file as the header names it. A save names it without its folder, as a path relative to the document
/// ("file:shop.tfp12"), so that saves of one solution from two folders are the same document and no folder of the
/// machine that saved it goes into a repository; the other documents name it by its whole path.
unistring NamedFile(const UniversalPath& path, uint32_t mode) {
    if (path.IsEmpty()) return {};
    if (mode != Mode::kSaveAsXML && mode != Mode::kSaveAsXMLForTools) return path.GetUserEntryFormat();
    // Rebuilding the path from its type and name with an empty folder is what makes it relative.
    return UniversalPath(path.GetType(), {}, path.GetName()).GetUserEntryFormat();
}

void WriteFileHeader(TF_XML_Results& xml, TF_XML_Result* root, uint32_t mode, const DBFileUser& file, bool hasDDRInfo,
                     bool binaryUnderLO, bool splitCatalogs) {
    // Whole files saved as XML leave the time out, so that saving an unchanged file twice gives equal documents.
    if (mode != Mode::kSaveAsXML) {
        xml.SetAttribute(kXMLEngine_timestamp_Attribute, DateTime::Now().GetTimeStampInISO8601Format(), root);
    }
    xml.SetAttribute(kXMLEngine_split_catalogs_Attribute, Truth(splitCatalogs), root);
    xml.SetAttribute(kXMLEngine_binary_under_lo_Attribute, Truth(binaryUnderLO), root);
    xml.SetAttribute(kXMLEngine_has_ddr_info_Attribute, Truth(hasDDRInfo), root);
    const unistring& language = DBResource::GetResourceString(kLanguageStringTable, kLanguageStringId, 1);
    xml.SetAttribute(kXMLEngine_locale_Attribute, language.empty() ? unistring(kDefaultLanguageName) : language, root);
    // Default fields stop here, so their header carries neither the file's UUID nor its name.
    if (mode == Mode::kDefaultFields) return;
    const UUniqueID identity = file.GetAuthFileCatalog().GetUUID();
    // A file without an identity gets no UUID attribute, rather than one that holds a null UUID.
    if (!identity.IsNull()) xml.SetAttribute(kXMLEngine_UUID_Tag, identity.ConvertToHex(true), root);
    xml.SetAttribute(kXMLEngine_File_Tag, NamedFile(file.GetNamedPath(), mode), root);
}

}  // namespace

// Compares without regard to case. A root that a new mode writes must be added to kKnownRoots as
// well, or readers with kUnknown will refuse it.
bool ObjectTransferUtility_IsAKnownXML2RootTag(const unistring& name) {
    for (const XMLEngineWord root : kKnownRoots) {
        if (name.CaseInsensitiveEqual(root)) return true;
    }
    return false;
}

namespace ObjectTransferUtility {

// An empty result comes only from the kUnknown row; a mode that has no row gets the snippet root.
// Callers therefore have to handle empty text themselves, as the two functions below do.
unistring GetXML2RootTagFromProcessingMode(uint32_t mode) {
    for (const ModeRoot& entry : kRootsByMode) {
        if (entry.mode == mode) return unistring(entry.root);
    }
    return unistring(kXMLEngine_tfxmlsnippet_Root_Tag);
}

// Returns the new root, to which the caller adds its content, or null when the node could not be
// added. Without a file the three flags have no effect, and the root carries only source and
// version.
TF_XML_Result* MakeXML2Header(TF_XML_Results& results, uint32_t mode, const unistring& version, const unistring& source,
                              const DBFileUser* file, bool hasDDRInfo, bool binaryUnderLO, bool splitCatalogs) {
    unistring rootName = GetXML2RootTagFromProcessingMode(mode);
    if (rootName.empty()) rootName = kXMLEngine_tfxmlsnippet_Root_Tag;
    TF_XML_Result* root = results.AddPeer(rootName, {});
    if (!root) return nullptr;
    if (file) WriteFileHeader(results, root, mode, *file, hasDDRInfo, binaryUnderLO, splitCatalogs);
    results.SetAttribute(kXMLEngine_Source_Tag, source, root);
    results.SetAttribute(kXMLEngine_version_Attribute, version, root);
    return root;
}

// Looks only at the first top-level node; a matching root further on is not found. A document
// written for kAddonPackage is accepted for kAddonInstall, since both rows name the same root, but
// a snippet is refused there. With kUnknown the list of known roots decides, which also lets the
// default items root in.
TF_XML_Result* GetXML2HeaderNode(const TF_XML_Results& results, uint32_t mode) {
    TF_XML_Result* first = results.GetNextPeer(nullptr);
    if (!first) return nullptr;
    const unistring rootName = GetXML2RootTagFromProcessingMode(mode);
    if (!rootName.empty()) return first->name.CaseInsensitiveEqual(rootName) ? first : nullptr;
    return ObjectTransferUtility_IsAKnownXML2RootTag(first->name) ? first : nullptr;
}

// Takes the first top-level node whatever its name, so a caller that needs the right kind of
// document checks it with GetXML2HeaderNode.
unistring GetVersion(const TF_XML_Results& results) {
    return results.GetAttribute(kXMLEngine_version_Attribute, results.GetNextPeer(nullptr));
}

// Gives back the `source` text that MakeXML2Header stored, which is separate from the version
// attribute.
unistring GetSourceVersion(const TF_XML_Results& results) {
    return results.GetAttribute(kXMLEngine_Source_Tag, results.GetNextPeer(nullptr));
}

}  // namespace ObjectTransferUtility

}  // namespace Zelto
