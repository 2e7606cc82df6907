#include "engine/runtime/steps/ScriptRuntimeFIDs.h"

#include "basekit/process/Debug.h"

namespace Zelto {

ScriptRuntimeFIDs::~ScriptRuntimeFIDs() { DisposeAllFIDs(); }

Error ScriptRuntimeFIDs::CreateFID(const UniversalPath& path, int64_t& id) {
    id = kNoFileID;
    if (mFiles.size() >= kMaxOpenFiles) return Error::kOutOfMemory;
    auto file = std::make_unique<File>(path);
    if (Error error = file->Open(File::Permission::kReadWrite)) return error;
    id = mNextID;
    mFiles.emplace(id, std::move(file));
    if (++mNextID == kNoFileID) mNextID = 1;
    return {};
}

Error ScriptRuntimeFIDs::DisposeFID(int64_t id) {
    if (const auto entry = mFiles.find(id); entry != mFiles.end()) {
        const Error error = entry->second->Close();
        mFiles.erase(entry);
        if (error != Error::kFileMissing) return error;
    }
    Debug::Print(Debug::kDiagnostics) << "ScriptRuntimeFIDs::DisposeFID - returnResult was KFileMissing - kFileMissing";
    return Error::kFileMissing;
}

void ScriptRuntimeFIDs::DisposeAllFIDs() {
    for (auto& [id, file] : mFiles) file->Close();
    mFiles.clear();
}

File* ScriptRuntimeFIDs::GetFile(int64_t id) const {
    const auto entry = mFiles.find(id);
    return entry == mFiles.end() ? nullptr : entry->second.get();
}

unistring ScriptRuntimeFIDs::GetOpenDataFileInfo() const {
    unistring text;
    for (const auto& [id, file] : mFiles) {
        if (!file || id == kNoFileID) continue;
        text += unistring::NumToString(id) + u'\t' + file->GetPath().GetUserEntryFormat() + u'\r';
    }
    return text;
}

}  // namespace Zelto
