#include "engine/theme/ThemeManifestModel.h"

#include <algorithm>

#include "basekit/io/Directory.h"
#include "basekit/io/File.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/theme/TFTheme.h"
#include "engine/xml/classic/XMLTheme.h"

namespace Zelto {
namespace {

using Model = ThemeManifestModel;
using View = std::u16string_view;

constexpr View kThemeElement = u"theme";
constexpr View kVersionElement = u"version";
constexpr View kCSSFileElement = u"cssfile";
constexpr View kMetadataElement = u"metadata";

struct TextElement {
    View name;
    unistring Model::*field;
};

constexpr TextElement kId{u"id", &Model::mID};
constexpr TextElement kName{u"name", &Model::mName};
constexpr TextElement kGroup{u"group", &Model::mGroup};
constexpr TextElement kDescription{u"description", &Model::mDescription};
constexpr TextElement kPreview{u"preview", &Model::mPreview};
constexpr TextElement kPlatform{u"platform", &Model::mPlatform};

struct Localization {
    View suffix;
    View folder;
};

constexpr Localization kLocalizations[] = {
    {u"en", u"en.lproj"},       // English
    {u"nl", u"nl.lproj"},       // Dutch
    {u"fr", u"fr.lproj"},       // French
    {u"de", u"de.lproj"},       // German
    {u"it", u"it.lproj"},       // Italian
    {u"ja", u"ja.lproj"},       // Japanese
    {u"es", u"es.lproj"},       // Spanish
    {u"se", u"sv.lproj"},       // Swedish
    {u"sc", u"zh-Hans.lproj"},  // Simplified Chinese
    {u"ko", u"ko.lproj"},       // Korean
    {u"br", u"pt.lproj"},       // Portuguese (Brazil)
};

void ReadElement(const TF_XML_Results& tree, const TF_XML_Result& element, Model& model) {
    for (const TextElement& text : {kId, kName, kGroup, kDescription, kPreview, kPlatform}) {
        if (element.name == text.name) model.*text.field = element.value;
    }
    if (element.name == kGroup.name && model.mFirstGroup.empty()) model.mFirstGroup = element.value;
    if (element.name == kVersionElement) model.mVersion = tree.GetNodeValueAsSignedNumber(&element);
    if (element.name == kCSSFileElement) model.mCSSFiles.push_back(element.value);
    if (element.name == kMetadataElement) XMLTheme::ReadMetadataNode(&element, model.mMetadata);
}

void WriteMetadata(const ThemeMetadata& metadata, TF_XML_Results& tree, TF_XML_Result* parent) {
    if (metadata.IsEmpty()) return;
    TF_XML_Result* list = tree.AppendChild(kMetadataElement, {}, parent);
    for (const auto& [name, entries] : metadata.GetCategories()) {
        TF_XML_Result* category = tree.AppendChild(name, {}, list);
        for (const auto& [key, value] : entries) tree.AppendChild(key, value, category);
    }
}

}  // namespace

ThemeManifestModel::ThemeManifestModel(const TFTheme& theme)
    : mValid(true),
      mID(theme.GetName()),
      mName(theme.GetDisplayName()),
      mGroup(theme.GetGroup()),
      mFirstGroup(mGroup) {}

UniversalPath ThemeManifestModel::MakePath(const UniversalPath& folder, const unistring& locale) {
    return Directory(folder).MakeUniversalPath(locale.empty() ? u"manifest.xml" : u"manifest_" + locale + u".xml");
}

Error ThemeManifestModel::ParseDirectory(const Parser& parser, const UniversalPath& folder, const unistring& locale) {
    const unistring suffix = locale.empty() ? GetLocaleSuffix() : locale;
    Reset();
    if (Error error = ParseFile(parser, MakePath(folder))) return error;
    const Error error = suffix.empty() ? Error() : ParseFile(parser, MakePath(folder, suffix));
    mLocale = suffix;
    mValid = error.IsOK();
    return error;
}

Error ThemeManifestModel::ParseDirectory(TF_XML* xml, const UniversalPath& folder, const unistring& locale) {
    return xml ? ParseDirectory(xml->GetParser(TF_XML_Parser::kDOM), folder, locale) : Error::kUnknown;
}

Error ThemeManifestModel::ParseFile(const Parser& parser, const UniversalPath& file) {
    const auto settings = parser->GetSettings();
    settings->SetOption(
        TF_XML_Settings::kElementsOnly | TF_XML_Settings::kDropBlanks | TF_XML_Settings::kLinkTopLevelNodes, true);
    if (Error error = parser->Initialize(settings)) return error;
    if (!File::Exists(file)) return {};
    const auto tree = MakeRefCounted<TF_XML_Results>();
    if (Error error = parser->GetResults(parser->GetInputSource(file), tree)) return error;
    return ParseXML(*tree);
}

Error ThemeManifestModel::ParseFile(TF_XML* xml, const UniversalPath& file) {
    return xml ? ParseFile(xml->GetParser(TF_XML_Parser::kDOM), file) : Error::kUnknown;
}

Error ThemeManifestModel::ParseXML(const TF_XML_Results& tree) {
    for (const TF_XML_Result* theme = tree.GetNextPeer(nullptr); theme; theme = theme->next) {
        if (theme->name != kThemeElement) continue;
        for (const TF_XML_Result* child = theme->FirstChild(); child; child = child->next)
            ReadElement(tree, *child, *this);
    }
    return {};
}

ThemeManifestModel ThemeManifestModel::Diff(const ThemeManifestModel& other) const {
    ThemeManifestModel diff;
    for (const TextElement& text : {kId, kName, kGroup, kPlatform, kPreview}) {
        if (other.*text.field != this->*text.field) diff.*text.field = other.*text.field;
    }
    if (other.mVersion != mVersion) diff.mVersion = other.mVersion;
    for (const unistring& file : other.mCSSFiles) {
        if (std::ranges::find(mCSSFiles, file) == mCSSFiles.end()) diff.mCSSFiles.push_back(file);
    }
    for (const auto& [category, entries] : other.mMetadata.GetCategories()) {
        for (const auto& [key, value] : entries) {
            if (value != mMetadata.GetValue(category, key)) diff.mMetadata.SetValue(category, key, value);
        }
    }
    return diff;
}

Error ThemeManifestModel::Write(const TF_XML& xml, const UniversalPath& file) const {
    const auto tree = MakeRefCounted<TF_XML_Results>(TF_XML_Results::kLineBreaks | TF_XML_Results::kIndentation);
    TF_XML_Result* theme = tree->AddPeer(kThemeElement, {});
    const auto writeTexts = [&](std::initializer_list<TextElement> texts) {
        for (const auto& [name, field] : texts) {
            if (!(this->*field).empty()) tree->AppendChild(name, this->*field, theme);
        }
    };
    writeTexts({kId, kName, kGroup});
    if (mVersion != kNoVersion) tree->AppendChild(kVersionElement, unistring::NumToString(mVersion), theme);
    writeTexts({kDescription, kPreview});
    for (const unistring& css : mCSSFiles) tree->AppendChild(kCSSFileElement, css, theme);
    writeTexts({kPlatform});
    WriteMetadata(mMetadata, *tree, theme);
    return xml.WriteFile_UTF8(tree, file, {}, false);
}

unistring GetLocaleSuffix() {
    const unistring name = Directory::GetDirectory(DirectoryType::kLocalization).GetChildName();
    for (const auto& [suffix, folder] : kLocalizations) {
        if (name.CaseInsensitiveEqual(folder)) return suffix;
    }
    return {};
}

}  // namespace Zelto
