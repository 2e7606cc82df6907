/*
 * Checks the theme metadata, a store of categories that each map keys to values, in memory, when
 * merged and when saved to a database position and loaded again. The merge also consults a style
 * definition, because the display names of styles follow rules that other categories do not have.
 */
#include "engine/theme/ThemeMetadata.h"

#include <gmock/gmock.h>

#include "datacore/store/HBCharOStream.h"
#include "engine/style/store/ThemeDef.h"
#include "support/datacore/TempDatabase.h"

namespace Zelto::Test {
namespace {

using enum ThemeMetadata::Category;

TEST(ThemeMetadataTest, KeysAreExactAndValuesIgnoreCase) {
    ThemeMetadata metadata;
    metadata.SetValue(kNamedStyles, u"b", u"Title");
    metadata.SetValue(u"namedstyles", u"a", u"TITLE");
    // A category outside the known range is ignored, so the value appears nowhere in the output
    // below.
    metadata.SetValue(ThemeMetadata::Category{7}, u"c", u"lost");
    // Both values match when case is ignored. The first key in sorted order wins, although it was
    // stored second.
    EXPECT_EQ(metadata.GetKey(kNamedStyles, u"title"), u"a");
    EXPECT_EQ(metadata.GetValue(kNamedStyles, u"A"), u"");
    EXPECT_EQ(metadata.DebugStr(), u"[namedstyles:\n       {a: TITLE}\n       {b: Title}\n]");
}

TEST(ThemeMetadataTest, MergingKeepsDisplayNamesUniqueAndDropsThoseOfDeletedStyles) {
    const TempDatabase db;
    ThemeMetadata metadata, other;
    for (const auto category : {kNamedStyles, kCharting}) {
        metadata.SetValue(category, u"old", u"Title");
        metadata.SetValue(category, u"gone", u"Gone");
        other.SetValue(category, u"new", u"title");
    }
    ThemeDef styles(db.File());
    // Deleting leaves a mark in the definition, and the merge goes by that mark.
    styles.DeleteStyle(u"gone", TFStyle::kTextBox);
    metadata.Merge(other, styles);
    using Entries = ThemeMetadata::Entries;
    // "title" equals the existing "Title" apart from case, so the incoming one becomes "title 2".
    // The charting category below gets the same entries and neither rule applies to it.
    EXPECT_EQ(*metadata.GetCategory(kNamedStyles), (Entries{{u"new", u"title 2"}, {u"old", u"Title"}}));
    EXPECT_EQ(*metadata.GetCategory(kCharting), (Entries{{u"gone", u"Gone"}, {u"new", u"title"}, {u"old", u"Title"}}));
}

TEST(ThemeMetadataTest, LoadingSkipsWhatIsIncompleteAndRefusesWhatIsDamaged) {
    HBTempPosition position;
    ThemeMetadata saved, loaded;
    saved.SetValue(u"own", u"ключ", u"値");
    // Clearing a value that does not exist still creates its category, which is then empty.
    saved.ClearValue(kColorPalette, u"none");
    EXPECT_TRUE(saved.HasCategory(u"colorpalette"));
    saved.Save(position, KMetadataDefs);
    ASSERT_TRUE(loaded.Load(position, KMetadataDefs));
    // Saving leaves empty categories out, so this one has to go before the two can be equal.
    saved.ClearCategory(u"colorpalette");
    EXPECT_EQ(loaded, saved);

    EXPECT_FALSE(loaded.Load(position, KStyleDefs));
    HBCharOStream(position, KMetadataDefs).WriteBytes(std::string("\x0A\x7F"));
    EXPECT_FALSE(loaded.Load(position, KMetadataDefs));
    // A load that is refused keeps the earlier content.
    EXPECT_EQ(loaded, saved);

    // The category "c" with one entry that has a key and no value.
    HBCharOStream(position, KMetadataDefs)
        .WriteBytes(std::string("\x0A\x08\x0A\x01"
                                "c"
                                "\x12\x03\x0A\x01"
                                "k"));
    EXPECT_TRUE(loaded.Load(position, KMetadataDefs));
    // The incomplete entry is skipped without an error, yet the load counts as successful and
    // replaces what was there before.
    EXPECT_TRUE(loaded.IsEmpty());
}

}  // namespace
}  // namespace Zelto::Test
