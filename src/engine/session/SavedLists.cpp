/*
 * Carries two lists of each table occurrence between the temporary tree and the file. Choose
 * records under KState which lists are meant and marks their window as open; Upload follows that
 * record to copy them under the fixed keys, and Download copies them back. NoteWindowClosed
 * removes only the mark, so the lists stay until DropChoice finds it gone.
 */
#include "engine/session/SavedLists.h"

namespace Zelto::SavedLists {
namespace {

/// Below KState, for as long as the window is open.
constexpr HBAbstractKey kWindowIsOpen = KBegin;

HBAbstractKey GetChosen(const HBPosition& temporary, const HBAbstractKey& entry) {
    HBAbstractKey list;
    temporary.Get(KState + entry, list);
    return list;
}

}  // namespace

std::vector<HBAbstractKey> GetOccurrences(const HBPosition& root) {
    std::vector<HBAbstractKey> occurrences;
    HBPosition walk = root;
    walk.Get(HBAbstractKey(kTableAliasSerialBase));
    // The walk ends at the first key that is not a table alias.
    for (HBAbstractKey key; walk.GetNext(key) && key.IsTableAliasKey();) occurrences.push_back(key);
    return occurrences;
}

void Choose(HBPosition temporary, const HBAbstractKey& records, const HBAbstractKey& requests) {
    temporary.Put(KState + kWindowIsOpen, BlobProxy());
    temporary.Put(KState + KList, records);
    temporary.Put(KState + KRequests, requests);
}

void NoteWindowClosed(HBPosition temporary) { temporary.Delete(KState + kWindowIsOpen); }

void DropChoice(HBPosition temporary) {
    // While the mark stands, an open window still uses the lists, so only the choice goes.
    // GetChosen reads KState, which therefore has to be deleted last.
    if (!temporary.Exists(KState + kWindowIsOpen)) {
        for (const HBAbstractKey& entry : {KList, KRequests}) DeleteList(temporary, GetChosen(temporary, entry));
    }
    temporary.Delete(KState);
}

void DeleteList(HBPosition temporary, const HBAbstractKey& list) {
    if (!list.empty()) temporary.Delete(KList + list);
}

void Upload(HBPosition stored, const HBPosition& temporary) {
    stored.Delete(KList);
    // Without a choice the file keeps no lists, as the old ones are already deleted.
    if (!temporary.Exists(KState)) return;
    // The lists of the next opening get their keys above the fixed ones.
    stored.Put(KList + KSerNum, kRequests);
    for (const auto& [entry, fixedKey] : {std::pair(KList, kRecords), std::pair(KRequests, kRequests)}) {
        const HBAbstractKey list = GetChosen(temporary, entry);
        if (!list.empty()) stored.CopyFrom(KList + fixedKey, temporary, KList + list);
    }
}

void Download(HBPosition temporary, HBPosition stored) {
    temporary.Delete(KState);
    temporary.Delete(KList);
    for (HBAbstractKey key; stored.GetNext(key);) {
        // KList was cleared above, so the file's lists replace the temporary ones, while a setting
        // already present wins over the stored one.
        if (!temporary.Exists(key)) temporary.CopyFrom(stored, key);
    }
}

}  // namespace Zelto::SavedLists
