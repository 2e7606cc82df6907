#pragma once

#include "datacore/store/HBPosition.h"

#include <vector>

/// How found sets and find requests outlast their window. Each table occurrence has a node of its own in the temporary
/// tree and in the file. In the first, KList holds the lists of all windows, and KState tells which two of them are to
/// be saved. In the second, KList holds those two under fixed keys. The operations take such nodes.
namespace Zelto::SavedLists {

inline constexpr HBAbstractKey kRecords = KIndex;
inline constexpr HBAbstractKey kRequests = KStatus;

/// Those that have a node below `root`.
std::vector<HBAbstractKey> GetOccurrences(const HBPosition& root);

/// Chooses the lists of an open window for saving.
void Choose(HBPosition temporary, const HBAbstractKey& records, const HBAbstractKey& requests);
/// Notes that the window whose lists were chosen has closed.
void NoteWindowClosed(HBPosition temporary);
/// Takes the choice back. The lists of a window that has closed go with it.
void DropChoice(HBPosition temporary);
/// An empty key is no list.
void DeleteList(HBPosition temporary, const HBAbstractKey& list);

/// Replaces the file's lists by the chosen ones.
void Upload(HBPosition stored, const HBPosition& temporary);
/// Replaces the temporary lists by the file's, and adds the other settings that are not there yet.
void Download(HBPosition temporary, HBPosition stored);

}  // namespace Zelto::SavedLists
