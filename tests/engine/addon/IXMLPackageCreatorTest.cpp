/*
 * Runs the name filter SkipSerializationBasedOnName over a table of names and modes, in which one
 * name can be skipped in one mode and written in another.
 */
#include "engine/addon/IXMLPackageCreator.h"

#include <gtest/gtest.h>

namespace Zelto {
namespace {

TEST(IXMLPackageCreatorTest, LeavesOutPackageOnlyNamesByMode) {
    struct Case {
        const char16_t* name;
        uint32_t mode;
        bool skipped;
    };
    // Letter case is ignored and text may follow the name, as in the third row. In mode 12 the
    // ^CXT name is written and the ^xml name skipped.
    const Case cases[] = {
        {u"__TFAddonTemplate_Metadata", 12, false},
        {u"__TFAddonTemplate_Metadata", 4, true},
        {u"__tfaddontemplate_METADATA copy", 7, true},
        {u"__TFAddonTemplateDirectives_Orders", 4, true},
        {u"Lookup_^CXT\u23ED_", 7, true},
        {u"Lookup_^CXT\u23ED_", 12, false},
        {u"Helper_^xml\u23ED_list", 12, true},
        {u"Helper_^XML\u23ED_list", 5, false},
        {u"Orders", 4, false},
    };
    for (const Case& entry : cases) {
        EXPECT_EQ(IXMLPackageCreator::SkipSerializationBasedOnName(entry.name, entry.mode), entry.skipped)
            << unistring(entry.name).ToUTF8() << " " << entry.mode;
    }
}

}  // namespace
}  // namespace Zelto
