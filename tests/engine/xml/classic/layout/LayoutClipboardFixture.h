#pragma once

// Copying the objects of a layout of one file as a layout clipboard document, and pasting a document into a new layout
// of a second file, as the host does.

#include <functional>
#include <string>

#include "../ClassicFixture.h"
#include "basekit/core/ByteBuffer.h"
#include "basekit/thread/Task.h"
#include "datacore/library/DBFontCatalog.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/symbols/TFTextSymbolAlgorithm.h"
#include "engine/xml/classic/layout/XMLIStreamLayout.h"
#include "engine/xml/classic/layout/XMLOStreamLayout.h"
#include "support/engine/SolutionBuilder.h"

#include <gtest/gtest.h>

namespace Zelto::Test {

struct LayoutClipboardFixture : ::testing::Test {
    using Configure = std::function<void(XMLOStreamLayout&)>;

    /// Every top-level object of the layout, in store order.
    std::string Copy(TFFileUser& file, const HBAbstractKey& layoutKey, const Configure& configure = {},
                     const CoordRect& enclosing = {}) {
        TFLayout layout(file.GetLayoutCatalog(), layoutKey);
        ByteBuffer bytes;
        XMLOStreamLayout writer(&xml, layout, file.GetFontCatalog(), bytes, false, false);
        if (configure) configure(writer);
        writer.BeginListForClipboardXML(enclosing);
        for (LayoutObject* object : layout.GetObjectStore().GetRoot()) writer.SaveLayoutObjects(*object, false, false);
        writer.EndListForClipboardXML();
        return std::string(bytes.AsStringView());
    }

    /// Into a new layout of `file`, whose key it gives; `count` receives what the reader counted.
    HBAbstractKey Paste(TFFileUser& file, const HBAbstractKey& occurrence, const std::string& document,
                        uint32_t* count = nullptr, int pastes = 1, Task* task = nullptr) {
        LayoutBuilder target(file, u"Pasted", occurrence);
        XMLIStreamLayout reader(&xml, target.Layout(), file.GetFontCatalog(), document.data(),
                                static_cast<unsigned>(document.size()), task);
        uint32_t pasted = 0;
        for (int i = 0; i < pastes; ++i) pasted = reader.AppendLayoutObjects();
        if (count) *count = pasted;
        return target.Commit();
    }

    /// A document of the given objects, framed as the writer frames them.
    static std::string ClipboardDocument(const std::string& objects) {
        return "<tfxmlsnippet type=\"LayoutObjectList\">\n<Layout enclosingRectTop =\"0\" enclosingRectLeft =\"0\" "
               "enclosingRectBottom =\"0\" enclosingRectRight =\"0\">\n" +
               objects + "</Layout></tfxmlsnippet>";
    }

    /// The object of that name on the layout, which stays open as long as `layout` does.
    static LayoutObject* Named(TFLayout& layout, const unistring& name) {
        return layout.GetObjectStore().FindObjectByName(name);
    }

    /// The text of an object with merge fields in name form, and its runs with fonts named instead of numbered.
    struct ComparableText {
        unistring characters;
        std::vector<std::pair<uint32_t, CharacterStyle>> characterRuns;
        std::vector<unistring> fonts;
        std::vector<std::pair<uint32_t, ParagraphStyle>> paragraphRuns;
        bool operator==(const ComparableText&) const = default;
    };
    static ComparableText Comparable(const DBFileUser& file, const IExtendedData& object) {
        DBData data(file);
        object.LoadData(data);
        Text text = data.GetAsText();
        TFTextSymbolAlgorithm::ConvertMergeFieldKeysToNames(file, text);
        ComparableText result{text.GetString(), {}, {}, {}};
        for (const auto& run : text.GetCharacterRuns()) {
            CharacterStyle style = run.style;
            result.fonts.push_back(file.GetFontCatalog().FontIdToFontInfo(style.fontID).name);
            style.fontID = kNoFont;
            result.characterRuns.emplace_back(run.start, style);
        }
        for (const auto& run : text.GetParagraphRuns()) result.paragraphRuns.emplace_back(run.start, run.style);
        return result;
    }

    /// A style as it shows, whatever file it is in.
    static std::string ResolvedCSS(const DBFileUser& file, const LayoutObject& object) {
        return object.GetStyle().GetMergedStyle(true).SerializeToCSS(&file);
    }

    TF_XML xml;
};

}  // namespace Zelto::Test
