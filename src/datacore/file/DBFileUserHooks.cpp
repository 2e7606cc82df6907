// What a file user answers where no subclass knows better.

#include "basekit/io/UniversalPathList.h"
#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "datacore/calc/DBVarMap.h"
#include "datacore/file/DBFile.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/file/DBSession.h"
#include "datacore/store/KeyTree.h"

namespace Zelto {
namespace {

// Gives a file user its base behaviour, with real work in two places: passing the temporary tree
// through a stream, and replacing variables in paths. Saving walks the tree depth first and
// restoring reads the same layout back, so the two walks must change together. Path expansion
// looks names up through the virtual variable getters, so a subclass that overrides those also
// changes what paths expand to. Unless overridden, both getters draw on one part that is kept with
// the user.
struct FileVariables {
    DBVarMap globals;
    DBVarMap locals;
};

constexpr size_t kMaxHibernatedDepth = 64;

// Each node becomes a flag, its value if the flag is set, then every child as a key followed by
// that child's subtree, and KNull as the end mark. A node with neither value nor children is just
// false and KNull.
void WriteSubtree(SwapOStream& out, HBPosition node) {
    const TreeValue value = node.GetShared(KNull);
    out << (value != nullptr);
    if (value) out.WriteBlock(*value);
    while (node.GetNext()) WriteSubtree(out << node.GetKey(), node.At(node.GetKey()));
    out << KNull;
}

void ReadSubtree(SwapIStream& in, HBPosition node, size_t depth) {
    // The root has depth 0, so depth 64 still passes and 65 fails the stream. No return is needed:
    // the key loop below ends once the stream is not good, which stops the recursion.
    if (depth > kMaxHibernatedDepth) in.SetFailed();
    node.PutNode(KNull);
    if (in.Read<bool>()) node.Put(KNull, in.ReadBlock());
    for (HBAbstractKey key; (in >> key).IsGood() && key != KNull;) ReadSubtree(in, node.At(key), depth + 1);
}

/// A variable reaches from its "$" to the next separator or colon.
unistring ReplaceVariables(const unistring& text, const DBFileUser& file) {
    unistring result;
    for (size_t position = 0; position < text.size();) {
        const size_t start = std::min(text.find(u'$', position), text.size());
        const size_t end = std::min(text.find_first_of(u"/:", start), text.size());
        result += text.substr(position, start - position);
        position = end;
        // A "$" that was found puts end at least one past start, so equality means that none is
        // left and the remaining text has been appended.
        if (start == end) break;

        // In "$name.txt" the extension is not part of the name, unless there is such a variable.
        const DBVarMap& variables =
            DBVarMap::IsGlobalName(text.substr(start)) ? file.GetGlobalVars() : file.GetScopedVars();
        unistring word = text.substr(start, end - start);
        // Tries the longest name first, cutting at one dot after another: "$a.b.txt" is looked up
        // as "$a.b.txt", "$a.b" and "$a". The word begins with "$", so length never reaches 0.
        for (size_t length = word.size(); length != unistring::npos; length = word.rfind(u'.', length - 1)) {
            const unistring name = word.substr(0, length);
            DBData value;
            if (DBVarMap::ValidVariableName(name) && variables.GetVariableValue(DBVarMap::Key(name), value)) {
                // Only the matched name gives way, so ".txt" stays behind the value. The value is
                // not scanned again, and a "$" in it stays as it is.
                word.replace(0, length, value.GetAsText().GetString());
                break;
            }
        }
        // Without a match the word goes back unchanged, which is how ExpandVariables can tell that
        // nothing was replaced.
        result += word;
    }
    return result;
}

}  // namespace

bool DBFileUser::GetSystemLocale(Locale& locale) const {
    locale = Locale();
    return false;
}

Error DBFileUser::SetShareable(bool shareable) { return shareable ? Error::kCommandUnavailable : Error::kNone; }

FileFilter DBFileUser::GetDefaultFileFilter() const {
    // Captures nothing, so the filter may outlive the user.
    return [](const UniversalPath& path) { return path.IsValid(); };
}

UniversalPath DBFileUser::GetDefaultParentPath() const {
    UniversalPath folder = mPath;
    folder.SetName({});
    return folder;
}

void DBFileUser::ExpandVariables(UniversalPathList& paths) const {
    UniversalPathList expanded;
    for (const UniversalPath& path : paths) {
        const unistring text = path.GetUserEntryFormat();
        const unistring replaced = ReplaceVariables(text, *this);
        // With nothing set, "$x" is dropped while "$x/a.txt" is kept as the original path object.
        if (replaced == text) {
            // A variable that is not set is empty, and so names no file.
            if (!text.starts_with(u'$') || text.contains(u'/')) expanded.push_back(path);
            continue;
        }
        UniversalPathList lines;
        TextToUniversalPathList(replaced, lines);
        expanded.insert(expanded.end(), lines.begin(), lines.end());
    }
    paths = std::move(expanded);
}

void DBFileUser::SaveForHibernation(SwapOStream& out) { WriteSubtree(out, GetTempFilePos()); }

DBError DBFileUser::RestoreFromHibernation(SwapIStream& in) {
    // Read into a separate tree first, so that a stream that breaks off leaves the user's
    // temporary tree untouched.
    const HBTempPosition restored;
    ReadSubtree(in, restored, 0);
    return in.IsGood() ? GetTempFilePos().CopyFrom(restored) : Error::kShortRead;
}

DBVarMap& DBFileUser::GetGlobalVars() const { return GetPart<FileVariables>().globals; }

DBVarMap& DBFileUser::GetScopedVars() const { return GetPart<FileVariables>().locals; }

DBError DBFileUser::OnDataRequest(const DBCursor&, const DBField&, int16_t, DBData&) { return Error::kDataMissing; }

void DBFileUser::OnDataChange(uint32_t, DBTableProxy&, const HBAbstractKey*, const DBField*) {}

void DBFileUser::OnDataChange(uint32_t, DBTableProxy&, const DBRidList&, const DBField*) {}

void DBFileUser::OnFindRequestChange(uint32_t, DBTableProxy&, const DBRequestSet&, const HBAbstractKey*,
                                     const DBField*) {}

void DBFileUser::OnRelationChange(const HBAbstractKey&, const HBAbstractKey&, const HBAbstractKey*,
                                  const HBAbstractKey*) {}

void DBFileUser::OnRelationChange(const HBAbstractKey&, const HBAbstractKey&, const DBRidList&, const HBAbstractKey*) {}

Error DBFileUser::GetLayoutObjectAttribute(const DBCursor*, const unistring&, LayoutAttribute, int64_t, int16_t,
                                           DBData&) const {
    return {};
}

Error DBFileUser::GetLayoutObjectOwnerInfo(const unistring&, DBData&) const { return {}; }

Error DBFileUser::GetAddonInfo(const unistring&, DBData&) const { return {}; }

Error DBFileUser::GetLayoutObjectUUID(const HBAbstractKey&, const HBAbstractKey&, unistring&) const { return {}; }

// Neither output is written, so the caller must give both a value beforehand.
Error DBFileUser::GetLayoutPortalRelatedSet(const DBCursor*, const unistring&, std::shared_ptr<DBRelatedSet>&,
                                            bool&) const {
    return {};
}

Error DBFileUser::GenerateCurrentLayoutInfo(unistring&, const unistring&) const { return {}; }

void DBFileUser::SetLLMTokensUsed(const unistring&) const {}

Error DBFileUser::ExecuteLocalDAPI(const DBData&, DBData&) { return Error::kCommandUnavailable; }

// The result is owned by the parameter and is destroyed with it.
void DBFileUser::MoveCallBackScriptToPSOSCallBackReadyList(uint32_t, std::unique_ptr<DBData>, const DBError&) {}

void DBFileUser::MoveCallBackScriptToLNCallBackReadyList(const std::string&, const unistring&) {}

}  // namespace Zelto
