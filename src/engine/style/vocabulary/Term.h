#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace TFStyle {

/// What object types, components, states and properties have in common: each is one shared, immutable instance with a
/// stored id and a CSS name, under which it registers itself. Of two terms with one id or name the first keeps it.
///
/// The built-in terms are made before any other static object of the library. Lookups need no lock after that.
template <class Kind>
class Term {
public:
    /// What `LookupID` answers for an unknown name.
    static constexpr int kNoId = -1;

    Term(const Term&) = delete;
    Term& operator=(const Term&) = delete;

    int GetId() const { return m_id; }
    const std::string& GetName() const { return m_name; }

    bool operator==(const Term& other) const { return this == &other; }

    /// Null when no term has the id, or exactly that CSS name.
    static const Kind* LookupInstance(int id);
    static const Kind* LookupInstance(std::string_view name);

    /// The CSS name, or an empty text for an unknown id.
    static std::string LookupName(int id);
    static int LookupID(std::string_view name);

    /// Every term of this kind, by ascending id.
    static std::vector<const Kind*> GetAll();

protected:
    Term(int id, std::string name);
    ~Term();

private:
    struct Registry;

    int m_id;
    std::string m_name;
};

}  // namespace TFStyle
