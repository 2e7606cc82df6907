/*
 * Follows CSS from raw text to styles and back. The first tests call parseCSS directly and write
 * its result as compact text, to fix what the syntax accepts and how much is lost around an error.
 * The CSSParserTest cases go one level up, where selectors choose object types, components and
 * states, shorthands are expanded and skipped input is logged. The last ones serialise styles,
 * read them back, and have a separate checker read the same text.
 */
#include "StyleFixture.h"
#include "datacore/library/DBFontCatalog.h"
#include "datacore/resource/DBLogger.h"
#include "engine/style/css/CSSSyntax.h"
#include "support/engine/CSSChecker.h"

namespace Zelto {
namespace {

using namespace TFStyle;
using namespace std::string_view_literals;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

/// What is parsed, written as "chain{name=value;}".
std::string Parsed(std::string_view css) {
    // A comma group yields one entry for each of its chains, so "a, b{c: d}" comes out as "a{c=d;}
    // b{c=d;}". An important declaration ends in "!;" instead of ";".
    return JoinCSS(parseCSS(css), " ", [](const CSSSelectorList& entry) {
        const auto declaration = [](const CSSDeclaration& d) {
            return d.property + '=' + d.value + (d.important ? "!;" : ";");
        };
        return JoinCSS(entry.selectors, " ", std::mem_fn(&Selector::ToString)) + '{' +
               JoinCSS(*entry.declarations, "", declaration) + '}';
    });
}

TEST(CSSSyntaxTest, ReadsSelectorsAndValues) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"/* only */ <!-- --> //", ""},
        {"f#i.c:hover, #bar .baz { m: 1px  2px; x: rgb(1, 2, 3) ! Important; }",
         "f#i.c:hover{m=1px 2px;x=rgb(1,2,3)!;} #bar .baz{m=1px 2px;x=rgb(1,2,3)!;}"},
        {"a :hover{b: c} a/**/.b{} .a.b{x: y}", "a :hover{b=c;} a .b{} .a.b{x=y;}"},
        {"a{b: 1PX solid /*x*/ #fff; c: 5px / -10%; d: .5em; e: 'a;}', url( x.png )}",
         "a{b=1PX solid #fff;c=5px/-10%;d=.5em;e='a;}',url( x.png );}"},
        {"a{x: -tf-font-family(Sans, (x); }y) 2line}", "a{x=-tf-font-family(Sans, (x); }y) 2line;}"},
        {"@import url( x.css ); <!-- a{b: c} --> d{e: f} /* open", "a{b=c;} d{e=f;}"},
        {"a.\xC3\xA9\\ x{b: 1pxx}", "a.\xC3\xA9\\ x{b=1 pxx;}"},
    };
    for (const auto& [css, parsed] : cases) EXPECT_EQ(Parsed(css), parsed) << css;
}

TEST(CSSSyntaxTest, SkipsWhatIsMalformed) {
    // The sv suffix keeps the text after the null character, where a plain literal would end. One
    // literal is split after \x7f because the digits "50" would otherwise be read as part of the
    // escape. A colon joined to the name after it starts no value, so "b:c" is dropped while "b:
    // c" is read. A stray ")" is merely skipped. Errors between rules cost more: a surplus "}"
    // ends the reading but keeps earlier rules, and text that stops inside a rule gives nothing at
    // all.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"a{color:red; b: c}", "a{b=c;}"},
        // Only the malformed declaration goes, wherever it stands among the good ones.
        {"a{b: c; x:y; d: e}", "a{b=c;d=e;}"},
        {"a{b: c; d: e; x:y}", "a{b=c;d=e;}"},
        {"a{b: c; x:y; d: e; z :w; f: g} h{i: j}", "a{b=c;d=e;f=g;} h{i=j;}"},
        {"a, b{c: d; x:y}", "a{c=d;} b{c=d;}"},
        {"a{b: c; d: e ) f; g: h}", "a{b=c;d=e f;g=h;}"},
        {"a{b: c} d > e, f{g: h; x:y} i{j: k}", "a{b=c;} f{g=h;} i{j=k;}"},
        {"a{b: c ) d; e: f}", "a{b=c d;e=f;}"},
        {"a{b: c !important d}", "a{}"},
        // A character that no token takes makes its declaration unreadable, wherever it stands in the value.
        {"a{b: c\0; d: e}"sv, "a{d=e;}"},
        {"a{b: rgba(1%,*50%,1%,1); c: rgba(1%,@50%,1%,1); d: rgb (1,2,3); e: f ! g; h: i}", "a{h=i;}"},
        {"a{b: c\fd}", "a{b=c d;}"},
        {"a{b: rgba(1%,\x7f"
         "50%,1%,1); c: d}",
         "a{c=d;}"},
        {"a{b: f(g(1 \x01 2)) 3; c: d}", "a{c=d;}"},
        {"a{b: 'x\x7fy'; c: d}", "a{c=d;}"},
        {"a\x02{b: c} d{e: f; g: h\x1f}", "d{e=f;}"},
        {"a{b\x7f: c; d: e ) f}", "a{d=e f;}"},
        {"a.b.c{x: y} d{e: f}", "d{e=f;}"},
        {"a > b, c{d: e}", "c{d=e;}"},
        {"a{b:c}", "a{}"},
        {"a{b: c}} d{e: f}", "a{b=c;}"},
        {"} a{b: c}", ""},
        {"a > b {c: d}", ""},
        {"a{b: c", ""},
        {"a{b: c} @import 'x'; d{e: f}", "a{b=c;}"},
        {"*{a: b}", ""},
        {"a{b: c} x", ""},
        {"a{b: c} d{e: f", ""},
        {"a{b: c} d{e: -tf-image-data((x)}", ""},
        {"@import x; a{b: c}", ""},
    };
    for (const auto& [css, parsed] : cases) EXPECT_EQ(Parsed(css), parsed) << css;
    // Nothing of a parse that ended inside a comment carries over to the next.
    EXPECT_EQ(Parsed("a{b: c} /* x"), "a{b=c;}");
    EXPECT_EQ(Parsed(".x{y: z}"), ".x{y=z;}");
}

TEST(CSSSyntaxTest, ReadsEveryRuleWhateverTheirCount) {
    // Every rule read keeps its place on the parse stack until the end of the text, and so does every declaration of
    // a rule and every selector of a group: the stack's bound must follow the length of the text.
    const auto repeat = [](std::string_view part, int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += part;
        return text;
    };
    EXPECT_EQ(parseCSS(repeat("a{b: c}", 60000)).size(), 60000u);
    EXPECT_EQ(parseCSS("a{" + repeat("b: c;", 200000) + "}").at(0).declarations->size(), 200000u);
    // Commas make 20001 entries with one selector each; the blanks in the next check make one
    // entry with 20001 selectors. The two grow different lists and so need separate checks.
    EXPECT_EQ(parseCSS(repeat("a, ", 20000) + "a{b: c}").size(), 20001u);
    EXPECT_EQ(parseCSS(repeat("a ", 20000) + "a{b: c}").at(0).selectors.size(), 20001u);
    // Empty declarations add nothing to the list, so 50000 semicolons leave just the one real
    // declaration.
    EXPECT_EQ(parseCSS("a{" + repeat(";", 50000) + "b: c}").at(0).declarations->size(), 1u);
    const std::string nested = repeat("f(", 20000) + "1" + repeat(")", 20000);
    EXPECT_EQ(parseCSS("a{b: " + nested + "}").at(0).declarations->at(0).value, nested);
    EXPECT_EQ(parseCSS(repeat("@import 'x'; ", 20000) + "a{b: c}").size(), 1u);
}

TEST(CSSSyntaxTest, KeepsLongValues) {
    // The value is a single token of more than a million letters and must come back unchanged and
    // uncut.
    const std::string picture = "-tf-image-data(" + std::string(1 << 20, 'A') + ')';
    EXPECT_EQ(parseCSS("a{b: " + picture + "}").at(0).declarations->at(0).value, picture);
}

class CSSParserTest : public Test::StyleFixture {
protected:
    // Collects the message ids in the order they arrive, but keeps the parameters of the latest
    // message alone.
    struct Watcher : DBLogger {
        void LogMessageEntry(ResourceId message, int, const std::vector<unistring>& parameters) override {
            ids.push_back(message.id);
            last = parameters;
        }

        std::vector<int> ids;
        std::vector<unistring> last;
    };
};

TEST_F(CSSParserTest, SendsEachRuleToItsStyle) {
    // The id "#x" does not affect where a rule goes, and a rule without a component goes to self.
    // Of the two tops for hover the last one, marked important, wins. An unknown name at the head
    // of a chain discards the rule, so the button gets no style.
    const ThemeDef theme = ThemeOf(
        "edit_box#x .self{ top: 1pt } edit_box:hover{ top: 2pt; top: 3pt !important }"
        "portal edit_box:hover .inner_border{ top: 4pt } text_area.Title .text{ top: 5pt } .Any{ top: 6pt }"
        "nosuch button{ top: 7pt } line{ nosuch: 1 }");

    EXPECT_EQ(Values(*theme.GetStyle(kFieldEditBox)), "self:normal top=1pt; self:hover top=3pt;");
    // A chain of two types is stored under the whole path, apart from the style for edit_box on
    // its own.
    EXPECT_EQ(Values(*theme.GetStyle({kPortal.GetId(), kFieldEditBox.GetId()})), "inner_border:hover top=4pt;");
    // The rule names text_area, yet its class is looked up under the edit box type.
    EXPECT_EQ(Values(*theme.GetCustomStyle(u"Title", kFieldEditBox)), "text:normal top=5pt;");
    EXPECT_EQ(Values(*theme.GetCustomStyle(u"Any", kUnknown)), "self:normal top=6pt;");
    EXPECT_FALSE(theme.HasStyle(kButton));
    // An unknown property is skipped, but the rule has by then created a style for the line, which
    // stays empty.
    EXPECT_TRUE(theme.HasStyle(kLine));
}

TEST_F(CSSParserTest, LogsWhatItSkips) {
    // The ids must match in number and order. The margin with five values reports 1309 four times,
    // once for each side that the shorthand stands for.
    const std::pair<const char*, std::vector<int>> cases[] = {
        {"line .self:hover{ top: 1pt }", {1301, 1303}},
        {"line .nosuch{ top: 1pt }", {1301, 1304}},
        {":nosuch .self{ top: 1pt }", {1301, 1305, 1306, 1307}},
        {"self .self{ top: 1pt }", {1301, 1306}},
        {"portal#x line .self{ top: 1pt }", {1301, 1306}},
        {"line{ nosuch: 1pt; writing-mode: vertical }", {1301, 1308}},
        {"line{ margin: 1pt 2pt 3pt 4pt 5pt }", {1301, 1309, 1309, 1309, 1309}},
    };
    for (const auto& [css, ids] : cases) {
        Watcher watcher;
        const ThemeDef theme = ThemeOf(css, &watcher);
        EXPECT_EQ(watcher.ids, ids) << css;
        // IsEmpty comes first so that GetStyle is not dereferenced for a theme without styles. A
        // skipped rule may leave either no style at all or a line style with nothing set.
        EXPECT_TRUE(theme.IsEmpty() || theme.GetStyle(kLine)->CountSet() == 0) << css;
    }

    Watcher watcher;
    ThemeOf("line{ color: nonsense }", &watcher);
    // The selector is reported in its full form, with state and component filled in, though the
    // rule says just "line".
    EXPECT_THAT(watcher.last, testing::ElementsAre(u"nonsense", u"color", u"line:normal .self"));
}

TEST_F(CSSParserTest, ExpandsShorthands) {
    // With three values the left side takes the one for the right, here 2pt. For the radius the
    // part before the slash alternates, 5, 10, 5, 10 from the top left corner clockwise, and the
    // 3pt after it serves as the second radius of all four corners.
    const std::pair<std::string, std::string> cases[] = {
        {"padding: 1pt 2pt 3pt", "padding-top: 1pt; padding-right: 2pt; padding-bottom: 3pt; padding-left: 2pt"},
        {"border-width: 1pt 2pt 3pt 4pt",
         "border-top-width: 1pt; border-right-width: 2pt; border-bottom-width: 3pt; border-left-width: 4pt"},
        {"border-radius: 5pt 10pt / 3pt",
         "border-top-left-radius: 5pt 3pt; border-top-right-radius: 10pt 3pt;"
         "border-bottom-right-radius: 5pt 3pt; border-bottom-left-radius: 10pt 3pt"},
        {"overflow: hidden auto", "overflow-x: hidden; overflow-y: auto"},
        {"writing-mode: tb-rl", "direction: ltr; block-progression: rl"},
    };
    for (const auto& [shorthand, longhands] : cases) {
        const BaseStyle expanded = StyleOf("self{" + shorthand + "}");
        // Two empty styles would also compare equal below, so this makes sure that the shorthand
        // was read at all.
        EXPECT_GE(expanded.CountAllProperties(), 2u) << shorthand;
        EXPECT_EQ(Values(expanded), Values(StyleOf("self{" + longhands + "}")));
    }
}

TEST_F(CSSParserTest, FindsTheTypeOfTheFirstRule) {
    // The first rule decides, even with an empty body: the line after edit_box has no effect. A
    // class without a type gives kUnknown, whereas "self" and empty text give null, so callers
    // have to tell the two apart.
    const std::pair<const char*, const ObjectType*> cases[] = {{"edit_box:hover .self{} line{}", &kFieldEditBox},
                                                               {".Title .self{}", &kUnknown},
                                                               {"self{}", nullptr},
                                                               {"", nullptr}};
    for (const auto& [css, type] : cases)
        EXPECT_EQ(BaseStyle().GetObjectTypeFromCSS(images, db.File(), css), type) << css;
}

TEST_F(CSSParserTest, StylesWriteThemselvesAsCSS) {
    const BaseStyle style = StyleOf("self:hover .text{ top: 2pt } self{ font-size: 9pt; font-weight: normal }");
    const ObjectTypePath path{kPortal.GetId(), kFieldEditBox.GetId()};
    // Passed by address as a filter. It leaves out the weight and the size but not top, and a rule
    // that loses its whole content is still written, with empty braces.
    const std::uint16_t admitNothing = 0;

    // The order does not follow the source text: the normal rule comes before hover, and the
    // weight before the size.
    EXPECT_EQ(style.SerializeToCSS(nullptr, &path, u"Accent"),
              "portal edit_box.Accent:normal .self\n{\n\tfont-weight: normal;\n\tfont-size: 9pt;\n}\n"
              "portal edit_box.Accent:hover .text\n{\n\ttop: 2pt;\n}\n");
    EXPECT_EQ(style.SerializeToCSS(nullptr, nullptr, {}, /*writeAll=*/false, &admitNothing),
              "self:normal .self\n{\n}\nself:hover .text\n{\n\ttop: 2pt;\n}\n");
    // The web form turns points into pixels without changing the number, writes the state as a
    // class, and drops "normal" and ".self".
    EXPECT_EQ(style.SerializeToWebCSS(nullptr, path),
              ".portal .edit_box\n{\n\tfont-weight: normal;\n\tfont-size: 9px;\n}\n"
              ".portal .edit_box.hover .text\n{\n\ttop: 2px;\n}\n");
    EXPECT_EQ(BaseStyle().SerializeToCSS(nullptr), "");
    // With a path an empty style still writes an empty rule; without one it writes nothing.
    EXPECT_EQ(BaseStyle().SerializeToCSS(nullptr, &path), "portal edit_box\n{\n}\n");
}

TEST_F(CSSParserTest, EveryDefaultThatHasCSSReadsBack) {
    BaseStyle style;
    for (const Property* property : Property::GetAll()) {
        // A default that has no CSS form could not be read back and would make the two sides
        // differ.
        if (property->SerializeToCSS(property->GetDefaultValue(), nullptr).empty()) continue;
        style.SetValueBase(kIcon, kPressed, *property, property->GetDefaultValue());
    }
    EXPECT_EQ(Values(StyleOf(style.SerializeToCSS(&db.File()))), Values(style));
}

TEST_F(CSSParserTest, OtherParsersReadWhatItWritesAsItReadsItBack) {
    // Fonts whose names hold what could end, open or quote a value, in each form that the writer chooses: by a
    // PostScript name, by a character set, and by the name alone.
    const std::pair<std::u16string, std::u16string> fonts[] = {
        {u"\"Arial", u""},
        {u"Odd (Bold)", u""},
        {u"A/*B", u"A-B,C;D"},
        {u"Brace} x{y", u""},
        {u"Back\\slash'", u"P(s)"},
        {u"Tab\tName", u""},
        {u"Plain \"Quote", u"-"},
        {u"Caf\u00e9", u""},
        // Known by their names alone, which the terms of a value would join, cut short, refuse or take for a keyword.
        {u"1Password", u"-"},
        {u"Wide  Gap", u"-"},
        {u"Semi;Colon", u"-"},
        {u"Comma, Space", u"-"},
        {u"Dot.Ted", u"-"},
        {u"Dash - Ed", u"-"},
        {u" Blanks ", u"-"},
        {u"inherit", u"-"},
        {u" Lead", u""},
    };
    std::string css;
    std::vector<std::pair<std::string, FontID>> written;
    for (const auto& [name, postScript] : fonts) {
        using CodeSet = SystemFontID::CodeSet;
        // Those marked "-" are known by their names alone: they have no character set.
        const bool plain = postScript == u"-";
        // The catalog returns the id that the font must have again after its name has been written
        // and read.
        const FontID id = db.File().GetFontCatalog().FontInfoToFontId(
            {0, unistring(name), plain ? CodeSet::kPostScriptName : CodeSet::kGreek,
             plain ? u"" : unistring(postScript)});
        BaseStyle style;
        style.SetValueBase(kSelf, kNormal, kFontFamily, PropertyValue(FontFamily(id)));
        const std::string rule = style.SerializeToCSS(&db.File());
        written.emplace_back(rule, id);
        // The rules are also gathered into one text, so that a name which breaks out of its value
        // would disturb the rules after it in the checker.
        css += rule;
    }
    // Reading starts only once the fonts are all in the catalog, so each name has to lead to its
    // own font among the others.
    for (const auto& [rule, id] : written) {
        const BaseStyle read = StyleOf(rule);
        const SharedPropertyValue value = read.FindLocalValue(kSelf, kNormal, kFontFamily);
        // An assertion, not an expectation, because the next line dereferences the value.
        ASSERT_TRUE(value && value->Holds<FontFamily>()) << rule;
        EXPECT_EQ(value->GetValue<FontFamily>().GetFontId(), id) << rule;
    }

    // Every property's default too.
    BaseStyle defaults;
    for (const Property* property : Property::GetAll()) {
        if (property->SerializeToCSS(property->GetDefaultValue(), nullptr).empty()) continue;
        defaults.SetValueBase(kIcon, kPressed, *property, property->GetDefaultValue());
    }
    // The defaults go after the fonts, since the report is compared from its beginning.
    css += defaults.SerializeToCSS(&db.File());

    const Zelto::Test::TempFolder folder;
    const std::string report = Zelto::Test::CheckCSS(css, folder);
    EXPECT_THAT(report, Not(HasSubstr("ERROR"))) << css;
    std::string lines;
    // One line is expected for each font rule. A name that ended its value early or swallowed the
    // next rule would add, change or remove a line, even if the checker reported no error.
    for (std::size_t i = 0; i < std::size(fonts); ++i) lines += "self:normal .self\tfont-family\n";
    EXPECT_THAT(report, StartsWith(lines)) << css;
}

}  // namespace
}  // namespace Zelto
