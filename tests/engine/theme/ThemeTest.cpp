/*
 * Follows a theme through its life in the catalog: opening, changing, committing or aborting,
 * duplicating, renaming and deleting. Changes belong to an open handle and reach the file with a
 * commit. Many tests measure the outcome by the reference count of a single picture in the
 * library, which has to match the styles that use it after every step. The rest deal with custom
 * themes, privileges and locks, changes taken over from a layout, and the style names of parts.
 */
#include <gmock/gmock.h>

#include "datacore/library/DBBinaryData.h"
#include "datacore/library/DBLibrary.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ThemeDef.h"
#include "engine/theme/TFTheme.h"
#include "engine/theme/TFThemeCatalog.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/EngineDatabase.h"

namespace Zelto::Test {
namespace {

constexpr std::string_view kPicture = "<svg width='8' height='8'></svg>";

class ThemeTest : public testing::Test {
protected:
    TFThemeCatalog& Catalog() { return db->GetThemeCatalog(); }
    // Gives a new handle on each call, so two results can hold different states of the same theme.
    TFTheme Default() { return TFTheme(Catalog(), Catalog().GetDefaultThemeKey()); }

    /// Makes the picture the border image of that many object types, and of nothing else.
    void UsePicture(TFTheme& theme, int uses) {
        TFStyle::Image image{TFStyle::ImageType::kPicture};
        // Asking for the key brings the picture into the library, so this is left out when nothing
        // will use it.
        if (uses > 0) Must(theme.GetImageMemoryManager().GetKey(kPicture, QuadChar::kType_SVG, {}, image.libraryKey));
        // Starting from an empty definition replaces the earlier styles, so the number of uses is
        // exact and not added to what was there.
        ThemeDef styles(db.File());
        for (int i = 0; i < uses; ++i) {
            styles.Style(*TFStyle::ObjectType::GetAll()[i])
                ->SetValue(TFStyle::kSelf, TFStyle::kNormal, TFStyle::kBorderImageSource, image);
        }
        theme.SetStyles(styles);
    }

    int64_t References() {
        DBBinaryData picture;
        Must(picture.LoadImageFromMemory(kPicture, QuadChar::kType_SVG));
        const DBLibrary library(db.File(), KUnknown);
        // The picture is looked up by its content, so no key has to be carried from test to
        // helper. One that is not in the library counts as 0.
        return library.GetReferenceCount(library.Lookup(picture));
    }

    EngineDatabase db;
};

TEST_F(ThemeTest, ItsDataAreStoredOnlyWhileItIsOpen) {
    HBAbstractKey key;
    {
        TFTheme theme(Catalog());
        EXPECT_EQ(theme.GetStyles(), nullptr);
        EXPECT_EQ(theme.Open(), Error::kThemeMissing);
        EXPECT_EQ(theme.GenerateNewName(), u"Theme 2");
        Must(theme.Create(unistring(u"com.tessaform.theme.own")));
        theme.SetOriginalVersion(-3);
        theme.SetPlatform(TFTheme::LookupPlatform(u"TOUCH"));
        theme.SetPreviewPicture(kPicture, QuadChar::kType_SVG);
        theme.LoadFromCSS("line { color: #ff0000 }");
        ThemeMetadata metadata;
        metadata.SetValue(ThemeMetadata::kLayoutBuilder, u"kBaseFontSize", u"13.5");
        theme.SetMetadata(metadata);
        Must(theme.Commit());
        key = theme.GetKey();

        // The commit has closed the theme, so this and the changes after it must have no effect.
        // The checks on the reopened file look for the earlier values.
        theme.SetOriginalVersion(9);
        theme.LoadFromCSS("oval { color: #ff0000 }");
        theme.Styles()->ResetAllStyles();
        theme.WriteStyles();
    }
    const TFTheme theme(db.Reopen().GetThemeCatalog(), key);
    EXPECT_EQ(theme.GetBaseThemeVersion(), -3);
    // The theme was created under an id of its own, so its base follows from the platform, which
    // was looked up without regard to case.
    EXPECT_EQ(theme.GetBaseThemeName(), kTFLAYOUT_MINIMTOUCH_THEME_ID);
    EXPECT_TRUE(theme.GetStyles()->HasStyle(TFStyle::kLine));
    EXPECT_FALSE(theme.GetStyles()->HasStyle(TFStyle::kShapeOval));
    DBBinaryData preview;
    theme.GetPreviewPicture(preview);
    EXPECT_EQ(preview.GetData(QuadChar::kType_SVG).size(), kPicture.size());
    const auto size = theme.GetMetadataValueAsPropertyValue(ThemeMetadata::kLayoutBuilder, u"kBaseFontSize");
    EXPECT_EQ(size->GetValue<TFStyle::Length>(), TFStyle::Length::Points(13.5));
    // A key that is not in the metadata answers -1.
    EXPECT_EQ(theme.GetMetadataValueAsCoord(ThemeMetadata::kLayoutBuilder, u"kBodyMinSize"), Coord(-1));
}

TEST_F(ThemeTest, PictureCountsFollowCommitAbortDuplicateAndDelete) {
    TFTheme theme = Default();
    Must(theme.Open());
    UsePicture(theme, 2);
    theme.Abort();
    EXPECT_EQ(References(), 0);

    Must(theme.Open());
    UsePicture(theme, 3);
    // Opening a theme that is already open must neither drop its changes nor count them twice.
    Must(theme.Open());
    Must(theme.Commit());
    EXPECT_EQ(References(), 3);

    Must(theme.Open());
    UsePicture(theme, 0);
    theme.Abort();
    EXPECT_EQ(References(), 3);

    {
        TFTheme abandoned(Catalog());
        Must(abandoned.Duplicate(theme));
        // The duplicate holds its 3 references even before it is committed. Leaving the block
        // without a commit gives them back.
        EXPECT_EQ(References(), 6);
    }
    EXPECT_EQ(References(), 3);

    TFTheme copy(Catalog());
    Must(copy.Duplicate(theme));
    Must(copy.MakeCustom());
    Must(copy.Commit());
    EXPECT_EQ(References(), 6);

    // A second handle changes the theme behind the back of the first.
    TFTheme other = Default();
    Must(other.Open());
    UsePicture(other, 1);
    Must(other.Commit());
    // The copy still has 3, and the theme is down from 3 to 1.
    EXPECT_EQ(References(), 4);
    theme.Abort();
    // This handle last saw 3 uses, but only the 1 that is stored now may be released: 4 - 1 leaves
    // the copy's 3.
    Must(theme.Delete());
    EXPECT_EQ(References(), 3);

    Must(copy.Open());
    UsePicture(copy, 5);
    // Deleting an open theme has to release the 3 stored uses as well as the 5 that were never
    // committed.
    Must(copy.Delete());
    EXPECT_EQ(References(), 0);
}

TEST_F(ThemeTest, ACommitThatFailsLosesNoPicture) {
    TFTheme theme = Default();
    Must(theme.Open());
    UsePicture(theme, 1);
    Must(theme.Commit());

    Must(theme.Open());
    UsePicture(theme, 0);
    // The name is still free at this point. The clash arises only at the commit, once the rival
    // has been stored.
    Must(theme.SetName(u"contested"));
    TFTheme rival(Catalog());
    Must(rival.Create(unistring(u"contested")));
    Must(rival.Commit());
    ASSERT_EQ(theme.Commit(), Error::kNameExists);
    theme.Abort();
    // The uncommitted styles no longer used the picture, but the stored ones do, so its reference
    // must survive the failure.
    EXPECT_EQ(References(), 1);
}

TEST_F(ThemeTest, ACustomThemeRemembersItsBaseAndNeedsADisplayNameOfItsOwn) {
    HBAbstractKey key;
    Must(Catalog().GetClassicThemeKey(key));
    TFTheme theme(Catalog(), key);
    Must(theme.MakeCustom());
    const unistring firstId = theme.GetName();
    // Customising again gives a new id, while the base remains the classic theme and does not
    // become the first custom one.
    Must(theme.MakeCustom());
    EXPECT_NE(theme.GetName(), firstId);
    EXPECT_TRUE(theme.IsCustom());
    EXPECT_FALSE(theme.IsClassicTheme());
    EXPECT_EQ(theme.GetBaseThemeName(), kTFLAYOUT_CLASSIC_THEME_ID);
    EXPECT_EQ(theme.GetGroup(), u"custom");

    // A theme may take its own name in another case. The default theme's name is refused even
    // though only the case differs.
    EXPECT_FALSE(theme.Rename(u"CLASSIC", true));
    EXPECT_EQ(theme.Rename(u"harbor", true), Error::kNameExists);
    EXPECT_FALSE(theme.IsOpen());
    std::set<unistring> displayNames;
    Catalog().GetDisplayNames(displayNames);
    EXPECT_THAT(displayNames, testing::ElementsAre(u"CLASSIC", u"Harbor"));
    std::vector<unistring> ids;
    Catalog().GetNamesOfBuiltInThemes(&ids);
    EXPECT_EQ(ids, (std::vector<unistring>{kTFLAYOUT_DESKTOP_THEME_ID, kTFLAYOUT_CLASSIC_THEME_ID,
                                           kTFLAYOUT_DESKTOP_THEME_ID}));
}

TEST_F(ThemeTest, OnlyOneUserWhoMayChangeLayoutsChangesIt) {
    const auto credentials = AddAccount(db.File(), u"clerk", AddPrivilegeSet(db.File(), u"Clerks"));
    TFTheme theme = Default();
    TFTheme clerks(db.OpenInNewSession(credentials).GetThemeCatalog(), theme.GetKey());
    // Reading needs no privilege, whereas each of the four operations below is refused.
    EXPECT_TRUE(clerks.HasStyles());
    for (const Error& error : {clerks.Open(), clerks.Delete(), clerks.Create(), clerks.Duplicate(theme)}) {
        EXPECT_EQ(error, Error::kNoPrivilege);
    }
    Must(theme.Open());
    // With true the call gets past the missing privilege and meets the lock that the first session
    // holds.
    EXPECT_EQ(clerks.Open(true), Error::kThemeLocked);
}

TEST_F(ThemeTest, ItTakesOverTheNamedStylesThatALayoutAddedAndDeleted) {
    {
        TFLayout layout(db->GetLayoutCatalog());
        Must(layout.Create(u"Form", kFirstOccurrence));
        layout.LocalStyles()
            ->CustomStyle(u"total", TFStyle::kTextBox)
            ->SetLineWidth(TFStyle::kSelf, TFStyle::kNormal, TFStyle::Length::Points(2));
        layout.Metadata()->SetValue(ThemeMetadata::kNamedStyles, u"total", u"Total");
        // Deleting in the layout's local styles has to reach the theme as a deletion, not merely
        // as a style that is not mentioned.
        layout.LocalStyles()->DeleteStyle(u"header_text", TFStyle::kTextBox);
        TFTheme theme = Default();
        Must(theme.SaveChangesFromLayout(layout));
        Must(theme.Commit());
    }
    // The layout and the theme were made from the old catalogs, so the block above ends before the
    // file is reopened.
    db.Reopen();
    const TFTheme theme = Default();
    EXPECT_TRUE(theme.GetStyles()->HasCustomStyle(u"total", TFStyle::kTextBox));
    EXPECT_FALSE(theme.GetStyles()->HasCustomStyle(u"header_text", TFStyle::kTextBox));
    EXPECT_EQ(theme.GetDisplayNameForNamedStyle(u"total"), u"Total");
    // The display name has to go together with its style.
    EXPECT_EQ(theme.GetDisplayNameForNamedStyle(u"header_text"), u"");
}

TEST(ThemeNamesTest, PartsNameTheStyleOfTheirText) {
    const std::tuple<const TFStyle::ObjectType&, bool, const char16_t*> cases[] = {
        {TFStyle::kBodyPart, false, u""},
        {TFStyle::kHeaderPart, false, u"header_text"},
        {TFStyle::kHeaderPart, true, u""},
        {TFStyle::kBottomNavPart, false, u"navigation_part_text"},
        {TFStyle::kLeadingSubSummaryPart2, true, u"leading_sub_summary_2_text"},
    };
    for (const auto& [part, summaryOnly, expected] : cases) {
        unistring name;
        // The function answers true exactly when it gives a name. With summaryOnly the header gets
        // none, while the sub-summary keeps its name, including its level.
        EXPECT_EQ(TFTheme::GetTextObjectStyleNameForPart(part, summaryOnly, name), *expected != 0);
        EXPECT_EQ(name, expected);
    }
}

}  // namespace
}  // namespace Zelto::Test
