/*
 * Writes a window's state as a tree of XML elements and starts the way back from such a tree.
 * Writing puts the file's paths first, then the found rows if they are wanted, then what the
 * window displays and its sort order, all under one state element. For reading, this code only
 * finds that element: a UIStateLoader does the restoring, and its result goes through the host's
 * MapError before a caller sees it. The text helpers at the end keep no state of their own.
 */
#include "engine/session/uistate/XMLUIState.h"

#include "basekit/crypto/ConversionUtils.h"
#include "basekit/io/UniversalPathList.h"
#include "basekit/process/ApplicationInfo.h"
#include "basekit/thread/Task.h"
#include "datacore/hosting/RCConnection.h"
#include "datacore/hosting/RCNetworkStack.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/sets/DBResultSet.h"
#include "datacore/records/table/DBTableProxy.h"
#include "engine/session/TFWindowModel.h"
#include "engine/session/uistate/UIStateLoader.h"
#include "engine/session/uistate/UIStateVocabulary.h"
#include "engine/xml/classic/XMLSortSpec.h"

#include <optional>
#include <ranges>

namespace Zelto {
namespace {

// Cuts off a port before it compares: localhost:5003 gives localhost, and [::1]:5003 gives [::1],
// because a bracketed address ends at its bracket. A bare ::1 would be cut to nothing at its first
// colon, so that form is compared whole.
bool IsLoopback(const unistring& host) {
    const unistring name = host.substr(0, host.starts_with(u'[') ? host.find(u']') + 1 : host.find(u':'));
    return name.CaseInsensitiveEqual(u"localhost") || name.starts_with(u"127.") || name == u"[::1]" || host == u"::1";
}

/// The paths at which the file may be found again, from this machine or from another.
UniversalPathList GetPaths(const DBFileUser& file) {
    const UniversalPath& path = file.GetPath();
    const std::shared_ptr<RCConnection> connection = file.GetConnection();
    const std::vector<unistring> folders = path.GetFolders();
    // Without a connection, or with a path that is not a network path, the file counts as local.
    // Otherwise the first folder is taken as the host, and a network path without folders is not
    // local.
    const bool onThisMachine = !connection || !path.IsNetwork() || (!folders.empty() && IsLoopback(folders.front()));

    UniversalPathList paths;
    const auto addHost = [&](const unistring& host) {
        paths.push_back(UniversalPath::FromHostAndName(host, path.GetName()));
    };
    // A local or loopback path leads nowhere from another machine, so the host's name and, further
    // down, its TCP/IP addresses are listed as well.
    if (connection && onThisMachine) addHost(connection->GetHostName());
    if (!ApplicationInfo::IsWebApplication()) paths.push_back(path);
    if (onThisMachine) {
        for (const unistring& address : RCNetworkStack::GetTCPIPAddresses().Tokenize(u"\r")) addHost(address);
    }
    return paths;
}

/// A line for each run of consecutive ids. Nothing when the task is canceled.
std::optional<unistring> ListRows(const std::vector<DBRecordId>& ids, Task* task) {
    if (task) task->Reset(0, std::ssize(ids));
    unistring list;
    for (size_t index = 0; index < ids.size(); ++index) {
        if (task && !task->Step()) return std::nullopt;
        const bool startsRun = index == 0 || ids[index] != ids[index - 1] + 1;
        const bool endsRun = index + 1 == ids.size() || ids[index + 1] != ids[index] + 1;
        if (startsRun || endsRun) list.AppendNumber(ids[index]) += endsRun ? u'\n' : u'-';
    }
    return list;
}

unistring GetID(const HBAbstractKey& key) { return unistring::NumToString(key.GetSerialKeyValue()); }

}  // namespace

XMLUIState::Document XMLUIState::GenerateDocument(TFWindowModel& window, bool rows, Task* task) {
    const Document document(new TF_XML_Results);
    return GenerateUIState(document, document->AddPeer(sUIStateDocumentElem, {}), window, rows, task) ? document
                                                                                                      : nullptr;
}

TF_XML_Result* XMLUIState::GenerateUIState(const Document& document, TF_XML_Result* parent, TFWindowModel& window,
                                           bool rows, Task* task) {
    TF_XML_Result* state = document->AppendChild(sUIStateElem, {}, parent, nullptr, true);
    const auto append = [&](XMLWord name, std::initializer_list<std::pair<XMLWord, XMLWord>> attributes) {
        TF_XML_Result* node = document->AppendChild(name, {}, state);
        for (const auto& [attribute, value] : attributes | std::views::reverse) {
            document->SetAttribute(attribute, value, node);
        }
        return node;
    };
    const DBResultSet& found = *window.GetFoundSet();
    UniversalPathListToUnistring(GetPaths(window.GetFileUser()), append(sUniversalPathList, {})->value, u'\n');
    if (rows) {
        const std::vector<DBRecordId> ids = found.GetOrderedIds();
        const std::optional<unistring> list = ListRows(ids, task);
        // A cancel ends the work with the state element and its path list already in the document.
        // GenerateDocument then drops its document; a caller that passed in its own still has them
        // there.
        if (!list) return nullptr;
        // The count is that of the ids, not of the lines: a run 4-6 adds three.
        document->SetValueAsCDATA(
            append(sUIStateRowSetElem, {{sBaseTableIdAttr, GetID(found.GetTableProxy().GetTableKey())},
                                        {sUIStateRowSetCountAttr, unistring::NumToString(ids.size())},
                                        {sTypeAttr, sUIStateRowSetTypeAttrNativeIDListValue}}),
            *list);
    }
    append(sLayoutElem, {{sIdAttr, GetID(window.GetLayout().GetKey())}});
    // The number of the style is the index, so a new view style needs an entry at its own place in
    // that array.
    append(sUIStateViewElem, {{sTypeAttr, sUIStateViewTypeAttrValues[static_cast<size_t>(window.GetViewStyle())]}});
    append(sUIStateSelectedRowElem, {{sIdAttr, unistring::NumToString(window.GetRecordCursor().GetRecordId())},
                                     {sTypeAttr, sUIStateSelectedRowTypeAttrNativeIDValue}});
    append(sUIStateStatusToolbarElem, {{sVisibleAttr, GetStateValue(window.HasFlag(WindowFlag::kStatusAreaVisible))}});
    // Any mode but preview is written as browse, so the document cannot tell the other modes
    // apart.
    append(sUIStateModeElem,
           {{sValueAttr, window.IsInMode(UserMode::kPreview) ? sUIStatePreviewModeValue : sUIStateBrowseModeValue}});
    XMLSortSpec::GenerateSort(document, state, window.GetFileUser(), found.GetSortSpec(), found.IsSorted(), true);
    return state;
}

DBError XMLUIState::RestoreDocument(const Document& document, const RefCountedObjPtr<UIStateHost>& host) {
    // This error also means "go on looking": the loop tries child after child until one gives
    // another result, be it success or a different error. It sees the error as the host has mapped
    // it. A root without children ends with this value.
    DBError result = Error::kNotADatabaseFile;
    const TF_XML_Result* root = document ? document->GetNextPeer(nullptr) : nullptr;
    if (!root || root->name != sUIStateDocumentElem) return result;
    for (const TF_XML_Result* child = root->FirstChild(); child && result == Error::kNotADatabaseFile;
         child = child->next) {
        result = RestoreUIState(document, child, host);
    }
    return result;
}

DBError XMLUIState::RestoreUIState(const Document& document, const TF_XML_Result* state,
                                   const RefCountedObjPtr<UIStateHost>& host) {
    // The loader has to be owned by a shared_ptr, as it derives from enable_shared_from_this and
    // may have to live on after this call when the restore is deferred.
    return host->MapError(std::make_shared<UIStateLoader>(document, state, host)->LoadOrDefer());
}

unistring XMLUIState::EncodeForeignID(const unistring& id) {
    return unistring(ConversionUtils::ConvertToHex(id.ToUTF8()));
}

unistring XMLUIState::DecodeForeignID(const unistring& digits) {
    const auto valueOf = [](char16_t digit) {
        const size_t value = XMLWord(u"0123456789ABCDEF").find(digit);
        return value == XMLWord::npos ? 0 : value;
    };
    if (digits.size() % 2 != 0) return {};
    std::string bytes;
    for (size_t at = 0; at < digits.size(); at += 2) {
        // The first digit of a pair is the high half of the byte: 4A gives 0x4A. Lower-case
        // letters are not in the table and count as 0, so 4a gives 0x40.
        bytes += static_cast<char>(valueOf(digits[at]) << 4 | valueOf(digits[at + 1]));
    }
    return unistring(bytes);
}

bool XMLUIState::ReadLine(const unistring& text, unistring& line, size_t& position, char16_t separator) {
    if (position >= text.size()) return false;
    // Without another separator the rest of the text is the line. For a, separator, b, separator,
    // the calls give a, then b, then false: a separator at the end adds no empty line, but two in
    // a row do give one.
    const size_t end = std::min(text.find(separator, position), text.size());
    line = text.substr(position, end - position);
    position = end + 1;
    return true;
}

HBAbstractKey XMLUIState::GetSafeSerialKey(const unistring& number) {
    // Negative numbers are raised to 0 first, so -5 gives the same key as 0.
    return HBAbstractKey::FromSerial(std::max<int64_t>(number.StringToNum(), 0));
}

}  // namespace Zelto
