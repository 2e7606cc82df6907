#pragma once

#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "datacore/library/DBBinaryData.h"
#include "engine/addon/IXMLTemplateMetadata.h"

namespace Zelto {

class DBField;
class DBRecordCursor;
class DBRecordSet;

/// An add-on's properties as the first record of a file's metadata table holds them: each field of a known name gives
/// a property, a text field that is localised gives one value per repetition (language index 0 is repetition 1).
/// Reads everything when it is made and is read-only afterwards.
class AddonTemplateMetadata : public IXMLTemplateMetadata {
public:
    /// The table is found by this name, without regard to case.
    static constexpr std::u16string_view kTFATM_Metadata_TableName = u"__TFAddonTemplate_Metadata";

    /// A reader of the file's metadata table; null without a file, without the table or a record in it, and when
    /// reading fails.
    static std::unique_ptr<AddonTemplateMetadata> GET_ADDON_METADATA(DBFileUser* file);

    /// Reads the first record of `records`. Without a file the error is kFileMissing.
    AddonTemplateMetadata(DBFileUser* file, std::shared_ptr<DBRecordSet> records);

    /// Empty when absent.
    unistring GetValue(const unistring& property) override;
    /// Empty beyond the languages that were read, and for a property that the language lacks.
    unistring GetLocalizedValue(const unistring& property, unsigned languageIndex) override;
    bool GetImageValue(const unistring& property, DBBinaryData& image) override;

    /// Reads the fields of the first record in field order, until one fails; that error becomes the reader's.
    void ProcessFieldValues(const std::shared_ptr<DBRecordSet>& records);
    Error ProcessFieldValue(DBField& field, DBRecordCursor& cursor);
    /// The property of a field name, empty for a field that is passed over, with the kind of its value.
    static unistring FieldToProperty(const unistring& fieldName, bool& isText, bool& isImage, bool& fourth,
                                     bool& localized);
    /// The result is that of the last repetition read.
    Error ProcessFieldTextValue(const unistring& property, DBField& field, DBRecordCursor& cursor, bool localized);
    /// Repetition 1, truncated toward zero to a whole number.
    Error ProcessFieldNumberValue(const unistring& property, DBField& field, DBRecordCursor& cursor, bool localized);
    Error ProcessFieldImageValue(const unistring& property, DBField& field, DBRecordCursor& cursor);

private:
    using Values = std::map<unistring, unistring, CaseInsensitiveLess>;

    void StoreText(const unistring& property, unsigned languageIndex, bool localized, const unistring& text);

    Values mValues;
    /// By language index.
    std::vector<Values> mLocalizedValues;
    std::map<unistring, DBBinaryData, CaseInsensitiveLess> mImages;
    unsigned mRepetitionCounter = 0;
};

}  // namespace Zelto
