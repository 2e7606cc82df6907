/*
 * Carries themes from one file's catalog to another's through an XML document and checks which of
 * them arrive, and under which key, name and group. That depends on the processing mode, so Paste
 * takes the mode as an argument and sets it before reading. AddOcean supplies a custom theme to
 * copy; built-in themes come from the default theme or from documents written out in the test.
 * Keys of the themes made add up in `pasted` over several pastes, in the order of the pastes.
 */
#include "engine/theme/TFTheme.h"
#include "engine/theme/TFThemeCatalog.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/catalogs/CatalogTransferFixture.h"
#include "engine/xml/transfer/catalogs/ObjectTransferThemes.h"
#include "support/datacore/SchemaBuilder.h"

namespace Zelto::Test {
namespace {

using Mode = ObjectTransferProcessingMode;

struct ThemeTransferTest : CatalogTransferFixture {
    // Both accessors look the catalog up on each call, so a use after destination.Reopen() doesn't
    // go through a reference taken before it.
    TFThemeCatalog& Themes() const { return File().GetThemeCatalog(); }
    TFThemeCatalog& Pasted() const { return destination->GetThemeCatalog(); }
    /// "Ocean": a custom theme made from the default one, with a description and metadata.
    HBAbstractKey AddOcean() {
        TFTheme theme(Themes());
        // The order matters: the duplicate fills the new theme from the default one, MakeCustom
        // then turns that copy into a custom theme, and the texts and metadata are set on the
        // result. Nothing is stored until Commit, and the key is read after it.
        Must(theme.Duplicate(TFTheme(Themes(), Themes().GetDefaultThemeKey())));
        Must(theme.MakeCustom());
        theme.SetDisplayName(u"Ocean");
        theme.SetDescription(u"Blue and calm");
        ThemeMetadata metadata;
        // Two groups with one value each, `a` set before `b`. The document has them the other way
        // round, with `b` first, and the test below expects exactly that.
        metadata.SetValue(unistring(u"a"), u"first", u"1");
        metadata.SetValue(unistring(u"b"), u"second", u"2");
        theme.SetMetadata(metadata);
        Must(theme.Commit());
        return theme.GetKey();
    }
    std::string Copy(const std::vector<HBAbstractKey>& keys) {
        const auto transfer = MakeTransfer(kObjectTransferType_Themes, Themes());
        return WriteMembers(*transfer, Themes(), keys, u"themecatalog");
    }
    std::unique_ptr<ObjectTransferBase> Paste(const std::string& document, uint32_t mode) {
        auto transfer = MakeTransfer(kObjectTransferType_Themes, Pasted());
        // Has to come before ReadMembers, since the mode decides whether a theme keeps its key,
        // gets a new one or is left out.
        SetMode(*transfer, mode);
        transfer->SetKeys(&pasted);
        ReadMembers(*transfer, Pasted(), document);
        return transfer;
    }
};

TEST_F(ThemeTransferTest, ACustomThemeIsPastedWithItsStylesAndMetadata) {
    const HBAbstractKey ocean = AddOcean();
    const TFTheme source(Themes(), ocean);
    const std::string document = Copy({ocean});
    EXPECT_NE(document.find("Group=\"Custom\""), std::string::npos);
    EXPECT_NE(document.find("baseName=\"" + source.GetBaseThemeName().ToUTF8() + "\""), std::string::npos);
    EXPECT_NE(document.find("<Metadata><b><second>2</second></b><a><first>1</first></a></Metadata>"),
              std::string::npos);
    EXPECT_NE(document.find("<Description>Blue and calm</Description>"), std::string::npos);

    Paste(document, Mode::kCopyPaste);
    // In copy-and-paste mode the theme keeps its key, which is free in the destination.
    ASSERT_EQ(pasted, (std::vector<HBAbstractKey>{ocean}));
    destination.Reopen();
    const TFTheme theme(Pasted(), ocean);
    EXPECT_TRUE(theme.IsCustom());
    EXPECT_EQ(theme.GetName(), source.GetName());
    EXPECT_EQ(theme.GetDisplayName(), u"Ocean");
    EXPECT_EQ(theme.GetDescription(), u"Blue and calm");
    EXPECT_EQ(theme.GetBaseThemeName(), source.GetBaseThemeName());
    EXPECT_EQ(theme.GetBaseThemeVersion(), source.GetBaseThemeVersion());
    EXPECT_EQ(theme.GetPlatform(), source.GetPlatform());
    ASSERT_TRUE(theme.GetMetadata());
    EXPECT_EQ(theme.GetMetadata()->GetValue(unistring(u"b"), u"second"), u"2");
    EXPECT_EQ(theme.GetCSS(), source.GetCSS());
    // As with tables, `false` gives the identity that came with the document, and that is the
    // source's own UUID.
    EXPECT_EQ(theme.GetUUID(false), source.GetUUID(true));

    // Under new keys the second copy gets a name of its own.
    Paste(document, Mode::kAddonUpdate);
    // The first paste left `ocean` at index 0, so index 1 is the copy made by the second. Both
    // stand in the same catalog, which is why the second can't keep the name.
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_NE(TFTheme(Pasted(), pasted[1]).GetName(), source.GetName());
    EXPECT_TRUE(TFTheme(Pasted(), pasted[1]).IsCustom());
}

TEST_F(ThemeTransferTest, BuiltInThemesStayOutWhereEveryFileHasThem) {
    const HBAbstractKey harbor = Themes().GetDefaultThemeKey();
    const std::string document = Copy({harbor});
    // A theme that isn't custom is written without a base theme, in contrast to Ocean's document
    // above.
    EXPECT_EQ(document.find("baseName"), std::string::npos);
    // Taken before the pastes, because the destination has themes of its own from the start. The
    // theme must be left out in both modes, so this count, the created count and `pasted` all stay
    // unchanged.
    const size_t before = Pasted().GetMemberCount();
    for (const uint32_t mode : {Mode::kDefaultFields, Mode::kAddonInstall}) {
        const auto reader = Paste(document, mode);
        EXPECT_EQ(reader->GetCreatedCount(), 0u) << mode;
    }
    EXPECT_EQ(Pasted().GetMemberCount(), before);
    EXPECT_TRUE(pasted.empty());
}

TEST_F(ThemeTransferTest, ForToolsTheMakersThemesKeepTheirGroup) {
    // Themes 500 and 501 both ask for the group Modern, but just 500 keeps it; 501, whose name has
    // another prefix, is put into the custom group. 502 gives no group and isn't made custom. 503
    // is skipped, so three of the four are made.
    Paste(
        "<R><C>"
        "<Theme id=\"500\" name=\"com.tessaform.theme.minimalist\" Group=\"Modern\" Display=\"Minimal\"/>"
        "<Theme id=\"501\" name=\"org.example.theme\" Group=\"Modern\" Display=\"Example\"/>"
        "<Theme id=\"502\" name=\"org.example.bare\"/>"
        "<Theme id=\"503\" name=\"com.tessaform.theme.harbor\" Group=\"Modern\"/>"
        "</C></R>",
        Mode::kSaveAsXMLForTools);
    ASSERT_EQ(pasted.size(), 3u);
    // The ids in the document become the serial numbers of the keys, so the themes can be looked
    // up by 500 to 503 directly.
    const TFTheme builtIn(Pasted(), HBAbstractKey::FromSerial(500));
    EXPECT_FALSE(builtIn.IsCustom());
    EXPECT_EQ(builtIn.GetGroup(), u"Modern");
    EXPECT_EQ(builtIn.GetDisplayName(), u"Minimal");
    const TFTheme other(Pasted(), HBAbstractKey::FromSerial(501));
    // Made custom, but under the document's name.
    EXPECT_EQ(other.GetGroup(), TFTheme::kCustomThemeGroupName);
    EXPECT_EQ(other.GetName(), u"org.example.theme");
    const TFTheme bare(Pasted(), HBAbstractKey::FromSerial(502));
    EXPECT_EQ(bare.GetName(), u"org.example.bare");
    EXPECT_FALSE(bare.IsCustom());
    // The desktop theme, which the destination has as its default, is passed over.
    EXPECT_FALSE(TFTheme(Pasted(), HBAbstractKey::FromSerial(503)).Exists());
}

TEST_F(ThemeTransferTest, ReplaceRewritesTheThemeOfKeyB) {
    const HBAbstractKey ocean = AddOcean();
    auto parsed = FirstMember(Copy({ocean}));
    // The document describes the very theme it will replace, so one attribute is changed to make
    // the effect visible.
    parsed.tree->SetAttribute(u"Display", u"Sea", parsed.element);
    ObjectTransferThemes replacer;
    replacer.SetCatalogs(&Themes(), nullptr);
    // No key B has been set yet, so there is nothing to replace and the result is -1.
    EXPECT_EQ(replacer.Replace(*parsed.tree, parsed.element).GetNumber(), -1);
    replacer.SetReplacementMode(nullptr, &ocean);
    EXPECT_TRUE(replacer.Replace(*parsed.tree, parsed.element).IsOK());
    EXPECT_EQ(TFTheme(Themes(), ocean).GetDisplayName(), u"Sea");

    // A theme that refuses its name is left as it was, and the replace says so.
    parsed.tree->SetAttribute(u"name", u"", parsed.element);
    // The empty name causes the refusal; the new display name is there to show a partial change.
    // If Replace applied attributes before it failed, "Lake" would appear below instead of "Sea".
    parsed.tree->SetAttribute(u"Display", u"Lake", parsed.element);
    EXPECT_EQ(replacer.Replace(*parsed.tree, parsed.element).GetNumber(), -1);
    EXPECT_EQ(TFTheme(Themes(), ocean).GetDisplayName(), u"Sea");
}

}  // namespace
}  // namespace Zelto::Test
