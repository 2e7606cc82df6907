/*
 * Looks up attribute values by name through the token service, and drives one event parse from
 * getting the parser to giving it back. The parse ends when the parser, the handler or the monitor
 * stops it.
 */
#include "engine/impexp/spreadsheet/xmlparse/OOXMLParser.h"

namespace Zelto {

int OOXMLAttrList::GetEffectiveIndexForAttributeNamed(OpaqueTextToken* name) const {
    if (!service || !list || !name) return -1;
    const size_t count = service->CountItemsInList(list);
    // Steps by two so that a value that happens to equal `name` is never taken for a name.
    for (size_t i = 0; i + 1 <= count; i += 2) {
        if (service->EqualTokenAtIndex(list, i, name)) return static_cast<int>(i);
    }
    return -1;
}

const char* OOXMLAttrList::GetValueAsUTF8CStrForName(OpaqueTextToken* name) const {
    const int index = GetEffectiveIndexForAttributeNamed(name);
    // In the list r, A1, s, 3 the name s is found at 2 and its value read at 3.
    return index < 0 ? nullptr : service->GetUTF8CStrFromItemAtIndex(list, static_cast<size_t>(index) + 1);
}

namespace {
/// How often, in parser steps, a long read asks the monitor whether to go on.
constexpr unsigned kStepsBetweenPolls = 10;
}  // namespace

bool RunEventParse(OOXMLParserFactory& factory, TFFS_PRIVATE_PATH* path, OOXMLParseActivityMonitor* monitor,
                   OOXMLEventHandler& handler, bool& canceled) {
    canceled = false;
    OOXMLEventParser* parser = factory.AcquireEventParser(path);
    if (!parser) return false;
    struct Release {
        OOXMLParserFactory& factory;
        OOXMLEventParser* parser;
        ~Release() { factory.ReleaseEventParser(parser); }
    } release{factory, parser};

    // A part that cannot be started still answers true, with `canceled` false.
    if (!parser->ParseFirst(&handler)) return true;
    if (!monitor) {
        while (parser->ParseNext() && handler.wantsMore()) {
        }
        parser->ParseEnd();
        return true;
    }
    if (monitor->HasCanceled()) {
        parser->ParseEnd();
        return false;
    }
    bool ranToEnd = true;
    for (unsigned steps = 1; parser->ParseNext() && handler.wantsMore(); ++steps) {
        // Polls at steps 10, 20, 30 and so on; a handler that wants no more ends the loop before
        // the poll, which is no cancel.
        if (steps % kStepsBetweenPolls == 0 && !monitor->Continue()) {
            canceled = true;
            ranToEnd = false;
            break;
        }
    }
    parser->ParseEnd();
    return ranToEnd;
}

}  // namespace Zelto
