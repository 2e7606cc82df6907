// The stored messages of layouts and styles, as a damaged file holds them. The first byte chooses what the rest is:
// the objects of a layout, which are then loaded and written as the browser client's style sheet; a layout's local
// styles and theme metadata, read as the layout reads them; a theme's styles; a conditional format; or a layout's
// definition.

#include <memory>

#include "FuzzSupport.h"
#include "datacore/store/HBPosition.h"
#include "datacore/store/Keys.h"
#include "engine/layout/LayoutDef.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/conditions/CFCondition.h"
#include "engine/style/store/ThemeDef.h"
#include "engine/theme/ThemeMetadata.h"
#include "engine/web/css/LayoutStyleSheet.h"
#include "support/engine/SolutionBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zelto;
    static const auto solution = std::make_unique<Test::SmallSolution>();
    TFFileUser& file = solution->File();
    Fuzz::Input input(data, size);
    const uint8_t choice = input.TakeByte();
    const BlobProxy bytes(input.Rest());

    if (choice % 5 < 2) {
        TFLayout layout(solution->Layouts(), solution->customers.layout);
        HBPosition node;
        if (!layout.GrabLayoutPos(node, false)) std::abort();
        if (choice % 5 == 0) {
            node.Put(KList, bytes);
        } else {
            node.Put(choice & 0x80 ? KMetadataDefs : KLayoutStyleDefs, bytes);
        }
        GetLayoutXWPCSS(TFLayout(solution->Layouts(), solution->customers.layout), {});
        return 0;
    }

    HBTempPosition node;
    node.Put(KType, bytes);
    switch (choice % 5) {
        case 2: {
            ThemeDef theme(file);
            if (theme.Load(node, KType)) theme.GetCSS();
            ThemeMetadata metadata;
            metadata.Load(node, KType);
            break;
        }
        case 3: CFCondition().Load(node, KType); break;
        default: LayoutDef().Read(node, KType); break;
    }
    return 0;
}
