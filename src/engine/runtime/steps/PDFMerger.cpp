/*
 * Keeps the PDF documents under construction in a session map from an id to a pair of settings and
 * merger, and gives the script steps the operations on it. Beginning a document creates a merger
 * and registers it, appending finds that merger by id, and ending takes out the bytes and removes
 * the entry. The PDF steps share the one fixed id from GetActivePDFID. Disposing ends whatever is
 * still open and empties the map.
 */
#include "engine/runtime/ScriptRuntimeBase.h"

#include "basekit/media/PDFFileMerger.h"
#include "engine/script/options/PDFSettings.h"
#include "engine/session/TFSession.h"

namespace Zelto {

// The documents that scripts build over several steps. They live in the session, so that they outlast the step and
// the script that began them.

DBError ScriptRuntimeBase::RegisterPDFDocument(TFFileUser& file, const unistring& id,
                                               std::shared_ptr<PDFSettings> settings,
                                               const std::function<Error(PDFFileMerger&)>& begin) {
    // The merger enters the map only after begin succeeds, so a failed start leaves no half-open
    // document behind. A success replaces an entry that already has this id, so a caller that must
    // not lose one has to ask PDFMergerIsFileIDExist first.
    auto merger = std::make_shared<PDFFileMerger>();
    if (DBError error = begin(*merger)) return error;
    TFSession::PDFDocuments& documents = mSession.GetPDFDocuments();
    documents.open[id] = {std::move(settings), std::move(merger)};
    documents.owner = &file;
    return {};
}

// The pointer is borrowed: the shared_ptr in the map owns the merger, so don't keep it past the
// removal or replacement of the entry. Null means that no document is open under the id.
PDFFileMerger* ScriptRuntimeBase::FindPDFDocument(const unistring& id) const {
    const auto& open = mSession.GetPDFDocuments().open;
    const auto entry = open.find(id);
    return entry == open.end() ? nullptr : entry->second.second.get();
}

DBError ScriptRuntimeBase::PDFMergerCreatePDFDocument(TFFileUser& file, const unistring& id,
                                                      std::shared_ptr<PDFSettings> settings) {
    return RegisterPDFDocument(file, id, std::move(settings),
                               [](PDFFileMerger& merger) { return merger.CreateDocument(); });
}

DBError ScriptRuntimeBase::PDFMergerBeginDocument(TFFileUser& file, const ByteBuffer& pdf, const unistring& id,
                                                  const unistring& password) {
    // A document begun from an existing PDF carries no settings, so PDFMergerEndDocument hands out
    // the merger's bytes as they are. The lambda may capture by reference because it runs before
    // this call returns.
    return RegisterPDFDocument(file, id, nullptr,
                               [&](PDFFileMerger& merger) { return merger.ModifyDocument(pdf, password); });
}

DBError ScriptRuntimeBase::PDFMergerBeginDocument(TFFileUser& file, const UniversalPath& pdf, const unistring& id,
                                                  const unistring& password) {
    return RegisterPDFDocument(file, id, nullptr,
                               [&](PDFFileMerger& merger) { return merger.ModifyDocument(pdf, password); });
}

DBError ScriptRuntimeBase::PDFMergerAppendDocument(const ByteBuffer& pdf, const unistring& id,
                                                   const unistring& password) {
    PDFFileMerger* merger = FindPDFDocument(id);
    return merger ? merger->AppendDocument(pdf, password) : Error::kNoPDFOpen;
}

DBError ScriptRuntimeBase::PDFMergerAppendDocument(const UniversalPath& pdf, const unistring& id,
                                                   const unistring& password) {
    PDFFileMerger* merger = FindPDFDocument(id);
    return merger ? merger->AppendDocument(pdf, password) : Error::kNoPDFOpen;
}

// An error on the way leaves the document registered under its id, and only success removes it.
DBError ScriptRuntimeBase::PDFMergerEndDocument(const unistring& id, ByteBuffer& pdf) {
    TFSession::PDFDocuments& documents = mSession.GetPDFDocuments();
    const auto entry = documents.open.find(id);
    if (entry == documents.open.end()) return Error::kFileMissing;
    // These names refer into the map entry, so the entry may be erased only after their last use.
    const auto& [settings, merger] = entry->second;
    if (DBError error = merger->EndDocument(nullptr)) return error;

    DBError error;
    if (settings) {
        error = PDFMergerSetPDFSettings(merger->GetByteBuffer(), *settings, pdf);
    } else {
        pdf = merger->GetByteBuffer();
    }
    if (error) return error;
    documents.open.erase(entry);
    documents.owner = nullptr;
    return {};
}

DBError ScriptRuntimeBase::PDFMergerSetPDFSettings(const ByteBuffer& /*finished*/, PDFSettings& /*settings*/,
                                                   ByteBuffer& /*pdf*/) {
    return {};
}

// ChoosePDFTarget compares this path with its chosen target, to tell whether the document is being
// saved over its own source.
DBError ScriptRuntimeBase::PDFMergerTargetFilePath(const unistring& id, UniversalPath& path) {
    const PDFFileMerger* merger = FindPDFDocument(id);
    if (!merger) return Error::kFileMissing;
    path = merger->GetFilePath();
    return {};
}

bool ScriptRuntimeBase::PDFMergerIsFileIDExist(const unistring& id) { return FindPDFDocument(id) != nullptr; }

bool ScriptRuntimeBase::PDFMergerIsSourceFileAlreadyOpened(const UniversalPath& path, unistring& id) {
    for (const auto& [documentID, document] : mSession.GetPDFDocuments().open) {
        // On a match id receives the key of the open document; without one it is left as it was.
        if (document.second->GetFilePath().SameFile(path, u".pdf")) {
            id = documentID;
            return true;
        }
    }
    return false;
}

DBError ScriptRuntimeBase::PDFMergerDisposeAllDocuments() {
    TFSession::PDFDocuments& documents = mSession.GetPDFDocuments();
    DBError result;
    for (const auto& [id, document] : documents.open) {
        // A failure does not stop the loop, and a later failure replaces an earlier one. If the
        // first and third of three documents fail, the caller gets the third's error.
        if (DBError error = document.second->EndDocument(nullptr)) result = error;
    }
    // The record is cleared even after failures, so no document stays open.
    documents = {};
    return result;
}

bool ScriptRuntimeBase::PDFMergerIsActivePDFExist() { return PDFMergerIsFileIDExist(GetActivePDFID()); }

DBError ScriptRuntimeBase::PDFMergerAppendPDFContent(const ByteBuffer& pdf, const unistring& password) {
    return PDFMergerAppendDocument(pdf, GetActivePDFID(), password);
}

const unistring& ScriptRuntimeBase::GetActivePDFID() {
    // The static local gives callers a reference that stays valid after the return.
    static const unistring id(u"PDFRef");
    return id;
}

}  // namespace Zelto
