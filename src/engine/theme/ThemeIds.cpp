#include "engine/theme/ThemeIds.h"

namespace Zelto {

const std::set<std::u16string_view> kTFLayoutDeprecatedThemes = {
    u"com.tessaform.theme.amber",   u"com.tessaform.theme.atrium",  u"com.tessaform.theme.basalt",
    u"com.tessaform.theme.birch",   u"com.tessaform.theme.canvas",  u"com.tessaform.theme.cedar",
    u"com.tessaform.theme.chalk",   u"com.tessaform.theme.cobalt",  u"com.tessaform.theme.coral",
    u"com.tessaform.theme.delta",   u"com.tessaform.theme.dune",    u"com.tessaform.theme.ember",
    u"com.tessaform.theme.fern",    u"com.tessaform.theme.flint",   u"com.tessaform.theme.garnet",
    u"com.tessaform.theme.glacier", u"com.tessaform.theme.heather", u"com.tessaform.theme.indigo",
    u"com.tessaform.theme.juniper", u"com.tessaform.theme.lagoon",  u"com.tessaform.theme.linen",
    u"com.tessaform.theme.maple",   u"com.tessaform.theme.meadow",  u"com.tessaform.theme.moss",
    u"com.tessaform.theme.ochre",   u"com.tessaform.theme.orchard", u"com.tessaform.theme.parchment",
    u"com.tessaform.theme.pebble",  u"com.tessaform.theme.plum",    u"com.tessaform.theme.quartz",
    u"com.tessaform.theme.saffron", u"com.tessaform.theme.sienna",  u"com.tessaform.theme.tundra",
    u"com.tessaform.theme.umber",   u"com.tessaform.theme.walnut",  u"com.tessaform.theme.willow",
    u"com.tessaform.theme.zinc",
};

}  // namespace Zelto
