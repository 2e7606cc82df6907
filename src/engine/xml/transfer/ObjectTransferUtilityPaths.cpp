// Custom function and persistent-store references, lists of paths, the names of an add-on package's language and
// record files, the index of a step, and quoting.

#include "engine/xml/transfer/ObjectTransferUtility.h"

#include <algorithm>

#include "basekit/locale/Locale.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/library/DBPStoreCatalog.h"
#include "datacore/schema/functions/DBFunctionCatalog.h"
#include "datacore/store/Keys.h"
#include "engine/addon/IXMLPackageCreator.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/ObjectTransferMatching.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;
using Package = IXMLPackageCreator;

constexpr char16_t kQuote = u'"';

// The first code in the package's list is its main language. Reordering that list would change the
// fallback of both filename lookups below.
unistring MainPackageLanguage() { return unistring(Package::kXMLPC_language_codes_for_filenames.front()); }

/// The package's main language, or the file's.
unistring PackageLanguage(const DBFileUser& file, bool useDefaultLanguage) {
    // With the flag set, the file's locale is not consulted at all.
    if (useDefaultLanguage) return MainPackageLanguage();
    return Locale::GetISO639_1FromType(file.GetLocale().GetType());
}

// Works on a copy, because SetName changes the path and the caller goes on to use `folder` for
// further names.
bool FolderHolds(const UniversalPath& folder, const unistring& name) {
    UniversalPath path = folder;
    path.SetName(name);
    return path.Exists();
}

// Fills the language code into the filename pattern. The writer's name, the lookups and the list
// of candidates all come from here, so they cannot drift apart.
unistring RecordsFilename(const unistring& language) {
    unistring name(Package::kXMLPC_records_xml_Filename);
    name.ReplaceAll(Package::kXMLPC_records_xml_langCodeWildcard, language);
    return name;
}

}  // namespace

// The caller supplies the three texts, which are written as they are. The UUID is an attribute of
// the reference here, unlike in a persistent-store entry, where ExtractPStoreKey reads it from a
// child element.
Node* ObjectTransferUtility::EmbedCustomFunctionReference(IObjectTransfer*, TF_XML_Results& xml, Node* element,
                                                          const unistring& id, const unistring& name,
                                                          const unistring& uuid) {
    if (!element) return nullptr;
    Node* reference = xml.AddChild(kXMLEngine_CustomFunctionReference_Tag, {}, element);
    xml.SetAttribute(kXMLEngine_UUID_Tag, uuid, reference);
    xml.SetAttribute(kXMLEngine_name_Attribute, name, reference);
    xml.SetAttribute(kXMLEngine_id_Attribute, id, reference);
    return reference;
}

// KNull stands for a document that has no reference here. When there is one, the result is
// whatever the matcher finds in the file's function catalog from id, name and UUID.
HBAbstractKey ObjectTransferUtility::ExtractCustomFunctionReference(IObjectTransfer*, TF_XML_Results& xml,
                                                                    Node* element, const DBFileUser& file) {
    if (!element) return KNull;
    const Node* reference = xml.GetNextChildByName(kXMLEngine_CustomFunctionReference_Tag, element);
    if (!reference) return KNull;
    return ObjectTransfer_FindMatchingCatalogMemberUUID(&file.GetFunctionCatalog(),
                                                        xml.GetAttribute(kXMLEngine_id_Attribute, reference),
                                                        xml.GetAttribute(kXMLEngine_name_Attribute, reference),
                                                        xml.GetAttribute(kXMLEngine_UUID_Tag, reference), {}, nullptr);
}

// The id and name are attributes of `entry` itself, with no reference element in between, and the
// UUID is the text of a child. An entry without that child is still matched, with an empty UUID. A
// missing entry gives KUnknown, not the KNull of ExtractCustomFunctionReference.
HBAbstractKey ObjectTransferUtility::ExtractPStoreKey(IObjectTransfer*, TF_XML_Results& xml, Node* entry,
                                                      DBPStoreCatalog& catalog) {
    if (!entry) return KUnknown;
    const Node* uuid = xml.GetNextChildByName(kXMLEngine_UUID_Tag, entry);
    return ObjectTransfer_FindMatchingCatalogMemberUUID(
        &catalog, xml.GetAttribute(kXMLEngine_id_Attribute, entry), xml.GetAttribute(kXMLEngine_name_Attribute, entry),
        uuid ? xml.GetNodeValueWithoutCDATAIfPresent(uuid) : unistring(), {}, nullptr);
}

// An empty vector still produces the list, with a member count of 0 and an ObjectList without
// children. A reader can thus tell "no paths" from "no list", for which ExtractUniversalPathList
// returns nullptr.
Node* ObjectTransferUtility::EmbedUniversalPathList(TF_XML_Results& xml, Node* element,
                                                    const std::vector<UniversalPath>& paths) {
    if (!element) return nullptr;
    Node* list = xml.AddChild(kXMLEngine_UniversalPathList_Tag, {}, element);
    xml.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(paths.size()), list);
    Node* objects = xml.AddChild(kXMLEngine_ObjectList_Tag, {}, list);
    // Each location goes first, so the last path is added first.
    for (auto path = paths.rbegin(); path != paths.rend(); ++path) {
        xml.SetValueAsCDATA(xml.AddChild(kXMLEngine_Location_Tag, {}, objects), path->GetUserEntryFormat());
    }
    return list;
}

// `paths` is cleared before any check, so after a nullptr the caller holds an empty vector and not
// old entries. The member count attribute is not consulted: the Location elements alone determine
// how many paths come back, in document order, which is the order EmbedUniversalPathList was
// given.
Node* ObjectTransferUtility::ExtractUniversalPathList(TF_XML_Results& xml, Node* element,
                                                      std::vector<UniversalPath>& paths) {
    paths.clear();
    if (!element) return nullptr;
    Node* list = xml.GetNextChildByName(kXMLEngine_UniversalPathList_Tag, element);
    if (!list) return nullptr;
    const Node* objects = xml.GetNextChildByName(kXMLEngine_ObjectList_Tag, list);
    for (const Node* location = xml.GetFirstChild(objects); location; location = location->next) {
        if (!location->name.CaseInsensitiveEqual(kXMLEngine_Location_Tag)) continue;
        UniversalPath path;
        // The user entry format is what the writer stored. An element with empty text still adds a
        // path, so positions in the list are kept.
        path.SetUserEntryFormat(xml.GetNodeValueWithoutCDATAIfPresent(location));
        paths.push_back(std::move(path));
    }
    return list;
}

// The result is a bare filename, never empty, and does not promise that the file exists: if
// `folder` is missing, the name for the wanted language is returned unchecked. A caller that needs
// the file must still test for it.
unistring ObjectTransferUtility::DetermineLanguageXMLFilename(const DBFileUser& file, const UniversalPath& folder,
                                                              bool useDefaultLanguage) {
    const unistring language = PackageLanguage(file, useDefaultLanguage);
    const unistring name = language + Package::kXMLPC_languagefile_Extension;
    // A package that lacks the file's language falls back to its main one, which every package has.
    if (folder.Exists() && !FolderHolds(folder, name) && !language.CaseInsensitiveEqual(MainPackageLanguage())) {
        return MainPackageLanguage() + Package::kXMLPC_languagefile_Extension;
    }
    return name;
}

// Tries three names in turn: the records file of the wanted language, that of the main language,
// and the older name without a language code. Unlike the language file, a records file may be
// absent altogether, and then the result is empty. Callers have to check for that before they
// append the name to a folder.
unistring ObjectTransferUtility::DetermineRecordsXMLFilename(const DBFileUser& file, const UniversalPath& folder,
                                                             bool useDefaultLanguage) {
    const unistring language = PackageLanguage(file, useDefaultLanguage);
    const unistring name = RecordsFilename(language);
    // A folder that does not exist cannot be searched, so the preferred name is returned and not
    // the empty one.
    if (!folder.Exists() || FolderHolds(folder, name)) return name;
    // If the wanted language is already the main one, its file has just been looked for, and the
    // second test would only repeat the first.
    if (!language.CaseInsensitiveEqual(MainPackageLanguage())) {
        const unistring mainName = RecordsFilename(MainPackageLanguage());
        if (FolderHolds(folder, mainName)) return mainName;
    }
    const unistring olderName(Package::kXMLPC_record_xml_Filename);
    if (FolderHolds(folder, olderName)) return olderName;
    return {};
}

// Lists the names that DetermineRecordsXMLFilename can find for the listed languages: one for each
// code, the main language first, and the older name last.
std::vector<unistring> ObjectTransferUtility::RecordsXMLFilenames() {
    std::vector<unistring> names;
    for (const std::u16string_view language : Package::kXMLPC_language_codes_for_filenames)
        names.push_back(RecordsFilename(unistring(language)));
    names.emplace_back(Package::kXMLPC_record_xml_Filename);
    return names;
}

// The index is written as passed in, with no shift between counting from 0 and from 1.
void ObjectTransferUtility::EmbedIndexNumber(TF_XML_Results& xml, Node* element, uint16_t index) {
    if (element) xml.SetAttribute(kXMLEngine_index_Attribute, unistring::NumToString(index), element);
}

// Adds a quote at either end and does not escape quotes inside the text. The two extra characters
// are reserved up front, so "abc" needs room for 5.
unistring ObjectTransferUtility::WrapInQuotes(const unistring& text) {
    unistring quoted;
    quoted.reserve(text.size() + 2);
    quoted += kQuote;
    quoted += text;
    quoted += kQuote;
    return quoted;
}

// Strips exactly one pair, so it undoes one WrapInQuotes. The size test keeps a lone quote intact:
// its front and back are the same character, and the length passed to substr would wrap below
// zero. Two quotes with nothing between them give an empty text, and a text quoted at one end only
// comes back unchanged.
unistring ObjectTransferUtility::UnwrapQuotes(const unistring& text) {
    if (text.size() < 2 || text.front() != kQuote || text.back() != kQuote) return text;
    return text.substr(1, text.size() - 2);
}

}  // namespace Zelto
