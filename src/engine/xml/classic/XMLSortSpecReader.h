#pragma once

#include "datacore/schema/DBSortSpec.h"
#include "datacore/store/DBError.h"
#include "engine/foundation/xml/TF_XML_Results.h"

namespace Zelto {

class DBData;

/// Reads a "SortList" element of the classic XML grammar. A subclass resolves the fields and value lists that it names.
/// Reading goes on after an error.
class XMLSortSpecReader {
public:
    using SortOrder = DBSortSpec::Entry::SortOrder;

    /// `predefinedOrder` holds the ids of records of `occurrence`, for a predefined entry that has no field. It is not
    /// owned, and may be null.
    explicit XMLSortSpecReader(RefCountedObjPtr<TF_XML_Results> results, const DBData* predefinedOrder = nullptr,
                               const HBAbstractKey& occurrence = KUnknown)
        : mResults(std::move(results)), mPredefinedOrder(predefinedOrder), mOccurrence(occurrence) {}
    virtual ~XMLSortSpecReader() = default;

    /// Replaces the flags of `sort`, and appends the entries whose fields can be resolved.
    void GetSortSpec(const TF_XML_Result* sortList, DBSortSpec& sort);
    void GetSortEntry(DBSortSpec& sort, const TF_XML_Result* entry);
    /// Both tell whether they have set their result.
    bool GetSortOrder(const TF_XML_Result* entry, SortOrder& order);
    bool GetSortEntryLocaleOverride(const TF_XML_Result* node, LocaleType& language);

protected:
    /// kDataMissing for the attribute `what` that the element `where` lacks; kInvalidName for the child or the value
    /// `what` that the element or the attribute `where` may not have. By default nobody is told.
    virtual void LogError(const unistring& /*where*/, const DBError&, const unistring& /*what*/) {}
    /// `node` is a "PrimaryField" or a "SummaryField". Without a primary field, the entry is dropped.
    virtual bool GetSortEntryFieldSpec(const TF_XML_Result* node, DBFieldSpec& field) = 0;
    virtual bool GetSortEntryValueListKey(const TF_XML_Result* node, HBAbstractKey& valueList) = 0;

    /// The first "Field" below `node`, or null.
    static const TF_XML_Result* FindFieldElement(const TF_XML_Result* node);

    const RefCountedObjPtr<TF_XML_Results> mResults;

private:
    const DBData* mPredefinedOrder;
    HBAbstractKey mOccurrence;
};

/// Resolves by the names of a file. What that lacks becomes KUnknown.
class XMLNameBasedSortSpecReader : public XMLSortSpecReader {
public:
    XMLNameBasedSortSpecReader(RefCountedObjPtr<TF_XML_Results> results, const DBFileUser& file)
        : XMLSortSpecReader(std::move(results)), mFile(file) {}

protected:
    bool GetSortEntryFieldSpec(const TF_XML_Result* node, DBFieldSpec& field) override;
    bool GetSortEntryValueListKey(const TF_XML_Result* node, HBAbstractKey& valueList) override;

private:
    const DBFileUser& mFile;
};

}  // namespace Zelto
