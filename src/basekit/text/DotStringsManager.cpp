#include "basekit/text/DotStringsManager.h"

namespace Zelto {

unistring DotStringsManager::DeriveStringID(View prefix, View text) {
    unistring id(prefix);
    return id.append(text);
}

unistring DotStringsManager::SetValueToMap(View prefix, const unistring& value, bool add, DotStringsManager* manager) {
    if (!manager || !value.ContainsNonSpace()) return value;
    unistring id = DeriveStringID(prefix, value);
    if (manager->HasMapKey(id)) return id;
    if (!add) return value;
    manager->UpdateMapValue(id, value);
    return id;
}

unistring DotStringsManager::GetMapValue(View id) const {
    const auto found = mTexts.find(unistring(id));
    return found == mTexts.end() ? unistring() : found->second;
}

unistring DotStringsManager::GetMapKey(View text) const {
    for (const auto& [id, value] : mTexts) {
        if (value.view() == text) return id;
    }
    return {};
}

std::vector<unistring> DotStringsManager::GetMapKeys(View text) const {
    std::vector<unistring> ids;
    for (const auto& [id, value] : mTexts) {
        if (value.view() == text) ids.push_back(id);
    }
    return ids;
}

unistring DotStringsManager::ContainsMapKeyInString(View text) const {
    for (const auto& entry : mTexts) {
        if (text.find(entry.first.view()) != View::npos) return entry.first;
    }
    return {};
}

bool DotStringsManager::UpdateMapValue(View id, const unistring& text) {
    if (id.empty()) return false;
    mTexts.insert_or_assign(unistring(id), text);
    return true;
}

}  // namespace Zelto
