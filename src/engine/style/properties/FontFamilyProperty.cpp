#include "engine/style/properties/FontFamilyProperty.h"

#include <algorithm>

#include "datacore/file/DBFileUser.h"
#include "datacore/library/DBFontEntry.h"
#include "engine/style/css/CSSSyntax.h"
#include "engine/style/properties/PostScriptFontNames.h"
#include "engine/style/values/CSSParsingContext.h"
#include "engine/style/values/Keywords.h"

namespace TFStyle {
namespace {

using Zelto::DBFileUser;
using Zelto::DBFontEntry;
using Zelto::unistring;
using CodeSet = Zelto::SystemFontID::CodeSet;

constexpr std::string_view kOpening = "-tf-font-family(";

constexpr Keyword kCodeSets[] = {
    {"roman", CodeSet::kRoman},
    {"greek", CodeSet::kGreek},
    {"cyrillic", CodeSet::kCyrillic},
    {"centraleurope", CodeSet::kCentralEurope},
    {"shiftjis", CodeSet::kShiftJIS},
    {"traditionalchinese", CodeSet::kTraditionalChinese},
    {"simplifiedchinese", CodeSet::kSimplifiedChinese},
    {"oem", CodeSet::kOEM},
    {"symbol", CodeSet::kSymbol},
    {"native", CodeSet::kNative},
    {"other", CodeSet::kOther},
    {"korean", CodeSet::kKorean},
    {"dingbats", CodeSet::kDingbats},
    {"turkish", CodeSet::kTurkish},
};

/// What to look for in the font catalog. The name is empty when the CSS is malformed.
struct FontQuery {
    unistring name;
    CodeSet codeSet = CodeSet::kRoman;
};

FontQuery ParseQuery(std::string_view text) {
    if (text.find('(') == std::string_view::npos) return {unistring(text)};
    if (!text.starts_with(kOpening)) return {};
    text.remove_prefix(kOpening.size());
    text = text.substr(0, text.rfind(')'));
    const std::size_t comma = text.rfind(',');
    if (comma == std::string_view::npos) return {};

    // The writer escapes what could end, open or quote the function.
    const unistring name(UnescapeCSS(TrimCSS(text.substr(0, comma))));
    const std::string detail = UnescapeCSS(TrimCSS(text.substr(comma + 1)));
    if (detail.empty()) return {name};
    if (const std::optional<int> code = FindCode(kCodeSets, detail)) return {name, static_cast<CodeSet>(*code)};

    // The commas of a list of PostScript names are written as semicolons.
    unistring postScript(detail);
    postScript.ReplaceAll(u';', u',');
    return {postScript, CodeSet::kPostScriptName};
}

/// Whether theme CSS that names the font by `name` alone reads back as that very name. The reader takes the value's
/// terms, so a name that they would change is written in the function form: one that they would join otherwise
/// ("1Password", "A  B"), cut short ("Foo;Bar"), refuse ("Foo.Bar") or take for a keyword ("inherit").
bool ReadsAsItStands(const std::string& name) {
    if (name == "inherit" || EscapeCSSArgument(name) != name) return false;
    const std::vector<Zelto::CSSSelectorList> rules = Zelto::parseCSS("a{b: " + name + "}");
    return rules.size() == 1 && rules[0].declarations->size() == 1 && rules[0].declarations->front().value == name;
}

/// A quote or a backslash in a name cannot end the declaration.
std::string Quoted(std::string_view name) { return QuoteCSSString(name); }

bool IsArial(std::string_view name) { return unistring(name).CaseInsensitiveEqual(u"arial"); }

/// A font for the browser, followed by its well-known PostScript name or, without one, by `otherName`.
std::string WithAlternative(std::string_view name, std::string_view otherName = {}) {
    const std::string known = GetPostScriptFontName(std::string(name));
    if (!known.empty()) return Quoted(name) + ',' + Quoted(known);
    return otherName.empty() || otherName == name ? Quoted(name) : Quoted(name) + ',' + Quoted(otherName);
}

/// The fonts for a browser to try in turn, with Arial among them.
std::string FallbackList(const DBFontEntry& entry) {
    const std::string postScript = entry.GetPostScriptName().ToUTF8();
    // A font without a PostScript name is known by its own, commas and all.
    if (postScript.empty()) {
        const std::string name = entry.GetName().ToUTF8();
        return WithAlternative(name) + (IsArial(name) ? "" : ",Arial");
    }
    std::vector<std::string_view> names = SplitCSS(postScript, ",");
    if (names.size() == 1) {
        return WithAlternative(postScript, entry.GetName().ToUTF8()) + (IsArial(postScript) ? "" : ",Arial");
    }
    std::erase(names, "");
    return JoinCSS(names, ",", [&names](const std::string_view& name) {
        return (&name == &names.back() && !IsArial(names.front()) ? "Arial," : "") + WithAlternative(name);
    });
}

}  // namespace

std::string OutputCodesetForCSS(CodeSet codeSet) {
    return std::string(FindKeyword(kCodeSets, static_cast<int>(codeSet)));
}

std::optional<FontFamily> FontFamilyProperty::Read(const TFLayoutPB::Property& message) const {
    const std::optional<int> id = ReadInt(message);
    return id ? std::optional(FontFamily(static_cast<Zelto::FontID>(*id))) : std::nullopt;
}

bool FontFamilyProperty::Write(const FontFamily& value, TFLayoutPB::Property& message) const {
    return WriteInt(value.GetFontId(), message);
}

std::optional<FontFamily> FontFamilyProperty::Parse(std::string_view text,
                                                    const Zelto::CSSParsingContext& context) const {
    const FontQuery query = ParseQuery(text);
    Zelto::FontID id = Zelto::kNoFont;
    if (query.name.empty() || !context.GetFile().GetFontCatalog().SearchForBestMatch(query.name, query.codeSet, id)) {
        return std::nullopt;
    }
    return FontFamily(id);
}

std::string FontFamilyProperty::Print(const FontFamily& value, const DBFileUser* file) const {
    if (!file) return {};
    const DBFontEntry entry(file->GetFontCatalog(), value.GetFontId());
    if (!entry.Exists()) return {};

    const std::string name = entry.GetName().ToUTF8();
    std::string detail = entry.GetPostScriptName().ToUTF8();
    std::ranges::replace(detail, ',', ';');
    if (detail.empty()) {
        CodeSet codeSet = CodeSet::kPostScriptName;
        const bool plain = !entry.GetCodeSet(codeSet) || codeSet == CodeSet::kPostScriptName;
        // A name that would not read back as it stands goes in the function form, which reads as the plain one does.
        if (plain && ReadsAsItStands(name)) return name;
        detail = plain ? std::string() : OutputCodesetForCSS(codeSet);
    }
    return std::string(kOpening) + EscapeCSSArgument(name) + ',' + EscapeCSSArgument(detail) + ')';
}

std::string FontFamilyProperty::SerializeToXWPCSS(const Zelto::PropertyValue& value, const DBFileUser* file,
                                                  const ObjectType*, XWPClientType, bool) const {
    return Declaration(TextOf(value, [file](const FontFamily& font) -> std::string {
        if (!file) return {};
        const DBFontEntry entry(file->GetFontCatalog(), font.GetFontId());
        return entry.Exists() ? FallbackList(entry) : "";
    }));
}

}  // namespace TFStyle
