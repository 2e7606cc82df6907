#pragma once

#include <string>

#include "support/basekit/Sandbox.h"

namespace Zelto::Test {

/// What an independent CSS parser makes of a style sheet: one line for each rule, its selector, a tab and the names
/// of its declarations separated by blanks; then a line for each fault, beginning with "ERROR". Every SVG document
/// inlined as a data URL must be well-formed XML, and is counted in the last line, "SVG" and the number.
inline std::string CheckCSS(const std::string& css, const TempFolder& folder) {
    WriteFile(folder / "sheet.css", css);
    static constexpr char kScript[] = R"(
import base64, re, sys, xml.dom.minidom
import tinycss2

def faults(tokens):
    for token in tokens or []:
        if token.type == 'error':
            yield token.message
        if token.type == '{} block':
            yield 'a block inside a declaration or selector'
        yield from faults(getattr(token, 'content', None))
        yield from faults(getattr(token, 'arguments', None))

css = open(sys.argv[1], encoding='utf-8').read()
lines = []
if css.strip() and not css.rstrip().endswith('}'):
    lines.append('ERROR the last rule is not closed')
for rule in tinycss2.parse_stylesheet(css, skip_whitespace=True, skip_comments=True):
    if rule.type != 'qualified-rule':
        lines.append('ERROR not a rule: %s %s' % (rule.type, getattr(rule, 'message', '')))
        continue
    prelude = tinycss2.serialize(rule.prelude).strip()
    if not prelude:
        lines.append('ERROR empty selector')
    for fault in faults(rule.prelude):
        lines.append('ERROR in selector %s: %s' % (prelude, fault))
    names = []
    for item in tinycss2.parse_declaration_list(rule.content, skip_whitespace=True, skip_comments=True):
        if item.type != 'declaration':
            lines.append('ERROR in %s: %s %s' % (prelude, item.type, getattr(item, 'message', '')))
            continue
        names.append(item.name)
        for fault in faults(item.value):
            lines.append('ERROR in %s, %s: %s' % (prelude, item.name, fault))
    lines.append(prelude + '\t' + ' '.join(names))
svgs = 0
for data in re.findall(r'data:image/svg\+xml;base64,([A-Za-z0-9+/=]*)', css):
    try:
        xml.dom.minidom.parseString(base64.b64decode(data, validate=True))
        svgs += 1
    except Exception as failure:
        lines.append('ERROR SVG: %s' % failure)
lines.append('SVG %d' % svgs)
print('\n'.join(lines))
)";
    const ProgramResult result = RunPython(kScript, {(folder / "sheet.css").string()});
    return result.status == 0 ? result.output : "ERROR the parser failed\n" + result.output;
}

}  // namespace Zelto::Test
