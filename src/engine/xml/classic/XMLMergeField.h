#pragma once

#include "engine/foundation/xml/TF_XML_Results.h"

namespace Zelto {

class DBFileUser;
class HBAbstractKey;
class TFTextSymbolScanner;

/// Writes the fields that the merge fields of a layout text name: in the classic grammar the short "Field" element
/// with its occurrence, in an object-transfer document a "FieldReference". The three must outlive the writer.
class XMLMergeField {
public:
    /// Merge fields written by name are resolved against `table`.
    XMLMergeField(const DBFileUser& file, const HBAbstractKey& table, TFTextSymbolScanner& symbols,
                  RefCountedObjPtr<TF_XML_Results>& results)
        : mFile(file), mTable(table), mSymbols(symbols), mResults(results) {}

    /// Scans the text from where the scanner stands; merge fields that do not resolve are left out. With `asList`
    /// the elements go into a new "FieldList" under `parent`, which is returned; else `parent` is.
    TF_XML_Result* GetFieldList(TF_XML_Result* parent, bool asList) const;

private:
    const DBFileUser& mFile;
    const HBAbstractKey& mTable;
    TFTextSymbolScanner& mSymbols;
    RefCountedObjPtr<TF_XML_Results>& mResults;
};

}  // namespace Zelto
