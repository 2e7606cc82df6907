#pragma once

#include "basekit/core/RefCountedObj.h"
#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/security/DBAccess.h"
#include "datacore/security/DBPrivilegesCatalog.h"

namespace Zelto {

class DBCalcFormula;
class Text;

/// A privilege set. Each area has a default, and exceptions for single members. A new set and a missing one allow
/// nothing; the full-access set allows everything, whatever is stored in it. The setters need the set open.
class DBPrivileges : public DBCatalogMember {
public:
    // The predefined sets, which cannot be deleted.
    static constexpr HBAbstractKey kFullAccess = KIndex;
    static constexpr HBAbstractKey kDataEntryOnly = KType;
    static constexpr HBAbstractKey kReadOnlyAccess = KCatalog;

    /// The rights to a layout, a script or a value list.
    struct AccessQuad {
        DBAccessLevel level = DBAccessLevel::kNone;
        /// For a layout, to the records that it shows.
        DBAccessLevel dataLevel = DBAccessLevel::kNone;
        DBAccessLevel third = DBAccessLevel::kNone;
        DBAccessLevel fourth = DBAccessLevel::kReadWrite;

        bool operator==(const AccessQuad&) const = default;
    };

    explicit DBPrivileges(DBPrivilegesCatalog& catalog, const HBAbstractKey& key = KUnknown)
        : DBCatalogMember(catalog, key) {}
    DBPrivileges(const DBFileUser& file, const HBAbstractKey& key);
    /// The set that is in force for the user: the full-access one while privileges are raised.
    explicit DBPrivileges(const DBFileUser& file);

    bool IsFullAccess() const { return GetKey() == kFullAccess; }
    bool IsPredefined() const { return GetKey() >= kFullAccess && GetKey() <= kReadOnlyAccess; }
    unistring GetDescription() const { return GetMemberText(KDescription); }
    Error SetDescription(const unistring& description) { return SetMemberData(KDescription, description); }

    /// `Privilege` bits.
    uint16_t GetFileOptions() const;
    Error SetFileOptions(uint16_t options) { return SetMemberDataSwapped(KFlags, options); }
    /// In days and in characters; 0 for no limit, which is stored as no rule at all.
    uint16_t GetPasswordExpiration() const { return GetMemberDataSwapped<uint16_t>(kPasswordExpirationKey); }
    Error SetPasswordExpiration(uint16_t days) { return SetPasswordRule(kPasswordExpirationKey, days); }
    uint16_t GetMinPasswordLength() const { return GetMemberDataSwapped<uint16_t>(kMinPasswordLengthKey); }
    Error SetMinPasswordLength(uint16_t length) { return SetPasswordRule(kMinPasswordLengthKey, length); }

    // Layouts, scripts and value lists. `catalog` is KLayoutDefs, KScriptDefs or KValueLists.

    AccessQuad GetApplicationAccess(const HBAbstractKey& catalog, const HBAbstractKey& member) const;
    Error SetApplicationAccess(const HBAbstractKey& catalog, const HBAbstractKey& member, const AccessQuad& access);
    /// The member follows the default again.
    Error ResetApplicationAccess(const HBAbstractKey& catalog, const HBAbstractKey& member);
    AccessQuad GetDefaultApplicationAccess(const HBAbstractKey& catalog) const;
    Error SetDefaultApplicationAccess(const HBAbstractKey& catalog, const AccessQuad& access);
    bool AllApplicationAccessDefaulted(const HBAbstractKey& catalog) const;
    Error ResetAllApplicationAccess(const HBAbstractKey& catalog);
    /// The highest level among the default and the exceptions.
    DBAccessLevel GetMaxApplicationAccess(const HBAbstractKey& catalog) const;

    // Records. `table` is a base table. Its access, its field levels and its calculations are set in any order.

    DBAccess GetTableAccess(const HBAbstractKey& table) const;
    Error SetTableAccess(const HBAbstractKey& table, const DBAccess& access);
    DBAccess GetDefaultTableAccess() const;
    Error SetDefaultTableAccess(const DBAccess& access);
    bool AllTableAccessDefaulted() const;
    /// Also drops the field levels and the calculations.
    Error ResetAllTableAccess();

    DBAccessLevel GetFieldAccess(const HBAbstractKey& table, const HBAbstractKey& field) const;
    Error SetFieldAccess(const HBAbstractKey& table, const HBAbstractKey& field, DBAccessLevel level);
    bool AllFieldAccessDefaulted(const HBAbstractKey& table) const;

    /// The condition of `RowLevel::kLimited`. kDataMissing when there is none.
    Error GetCalculationText(const HBAbstractKey& table, DBAccess::Selector selector, HBAbstractKey& context,
                             Text& text, const Locale& locale) const;
    Error SetCalculation(const HBAbstractKey& table, DBAccess::Selector selector, const HBAbstractKey& context,
                         const Text& text, const Locale& locale);
    /// Null when there is none; no record then passes.
    RefCountedObjPtr<DBCalcFormula> GetCalculation(const HBAbstractKey& table, DBAccess::Selector selector) const;

protected:
    Error DoDeleteProcessing(InteractiveErrorHandler* handler) override;

private:
    Error SetPasswordRule(const HBAbstractKey& key, uint16_t value);

    static constexpr HBAbstractKey kPasswordExpirationKey{12};
    static constexpr HBAbstractKey kMinPasswordLengthKey{13};
};

}  // namespace Zelto
