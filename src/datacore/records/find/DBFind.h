#pragma once

#include <deque>

#include "basekit/core/Error.h"
#include "datacore/calc/DBData.h"
#include "datacore/records/table/DBRidList.h"
#include "datacore/schema/DBFieldSpec.h"

namespace Zelto {

class DBFileUser;
class DBRequestSet;

/// What one field must hold, in any of its repetitions.
class DBFinder {
public:
    explicit DBFinder(const DBFieldSpec& field) : mField(field) {}

    /// The whole value, in which no character is an operator; it is compared as the field's index compares. An empty
    /// value asks for an empty field.
    void SetValue(const DBData& value);
    /// A text with operators, in the locale of the find's file.
    void SetCriterion(std::u16string_view criterion);
    /// The same, taking the text over.
    void SetCriterion(unistring&& criterion);

    const DBFieldSpec& GetFieldSpec() const { return mField; }
    const DBData& GetValue() const { return mValue; }
    bool IsCriterion() const { return mIsCriterion; }

private:
    DBFieldSpec mField;
    DBData mValue;
    bool mIsCriterion = false;
};

/// One request: all its finders must match, those of one related occurrence in the same record.
class DBFindRow {
public:
    explicit DBFindRow(bool omit = false) : mOmit(omit) {}

    /// The finder stays where it is for as long as the find lives.
    DBFinder& OnlyAdd(const DBFieldSpec& field) { return mFinders.emplace_back(field); }
    const std::deque<DBFinder>& GetFinders() const { return mFinders; }
    bool IsOmit() const { return mOmit; }

private:
    std::deque<DBFinder> mFinders;
    bool mOmit;
};

/// Requests on one occurrence, which add and omit records in order. It can be run any number of times.
class DBFind {
public:
    DBFind(const DBFileUser& file, const HBAbstractKey& table) : mFile(file), mTable(table) {}
    DBFind(const DBFileUser& file, const HBAbstractKey& table, const DBRequestSet& requests);

    DBFindRow& AddRow(bool omit = false) { return mRows.emplace_back(omit); }

    /// The matching records that the account may view, among `within` or else in the whole table.
    Error Run(DBRidList& found, const DBRidList* within = nullptr, bool withoutIndexes = false) const;

private:
    const DBFileUser& mFile;
    HBAbstractKey mTable;
    std::deque<DBFindRow> mRows;
};

}  // namespace Zelto
