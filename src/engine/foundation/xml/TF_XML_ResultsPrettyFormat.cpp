#include "basekit/text/Text.h"
#include "engine/foundation/xml/TF_XML_Results.h"

namespace Zelto {

void TF_XML_Results::PrettyFormat(const Text& in, Text& out) {
    const View text = in.view();
    Text pretty;
    unsigned depth = 0;
    bool inClosingTag = false;
    bool inDeclaration = false;
    size_t written = 0;

    for (size_t position = 0; position < text.size(); ++position) {
        const char16_t following = position + 1 < text.size() ? text[position + 1] : u'\0';
        if (text[position] != u'<') {
            if (following != u'>') continue;
            if (text[position] != u'/' && !inClosingTag && !inDeclaration) ++depth;
            inDeclaration = false;
            continue;
        }

        inClosingTag = following == u'/';
        if (inClosingTag && depth > 0) --depth;
        if (position == 0 || text[position - 1] != u'>') continue;

        if (following == u'?' || following == u'!') inDeclaration = true;
        pretty += text.substr(written, position - written);
        pretty += u'\n';
        PrettyFormat_indent(depth, pretty);
        written = position;
    }
    pretty += text.substr(written);
    out.Set(pretty);
}

void TF_XML_Results::PrettyFormat_indent(unsigned depth, Text& out) {
    constexpr size_t kBlanksPerLevel = 5;
    out += unistring(depth * kBlanksPerLevel, u' ');
}

}  // namespace Zelto
