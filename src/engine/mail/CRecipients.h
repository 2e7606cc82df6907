#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Zelto {

/// Address entries in their header form, in the order added.
class CRecipients {
public:
    /// Adds the entries of a list that is separated by semicolons, commas or carriage returns outside quoted names.
    /// Blank ones are dropped.
    void AddRecipients(std::string_view list);

    bool Empty() const { return mEntries.empty(); }
    const std::vector<std::string>& GetAllRecipients() const { return mEntries; }

private:
    std::vector<std::string> mEntries;
};

}  // namespace Zelto
