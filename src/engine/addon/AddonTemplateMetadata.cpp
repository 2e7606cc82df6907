/*
 * Loads an add-on's properties from a metadata table into memory and answers lookups from there.
 * The factory finds the table by name and builds a record set, and the constructor then reads the
 * fields of one record. A constant table decides which fields count, which property each one feeds
 * and which of three readers handles it. Texts and numbers end up as strings in the same maps,
 * images in a map of their own. The first field that reports an error ends the reading, and the
 * factory then discards the object.
 */
#include "engine/addon/AddonTemplateMetadata.h"

#include <cmath>
#include <limits>

#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/sets/DBRecordSet.h"
#include "datacore/records/table/DBRidList.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "engine/addon/IXMLPackageCreator.h"

namespace Zelto {

namespace {

using P = IXMLPackageCreator;

// FieldToProperty reports the kind as two flags, one for text and one for image. A number is the
// case where neither is set, so a further kind would need a flag of its own or it would be read as
// a number.
enum class ValueKind : uint8_t { kText, kNumber, kImage };

struct MetadataField {
    std::u16string_view fieldName;
    std::u16string_view property;
    ValueKind kind;
    bool localized;
    bool fourth;
};

constexpr std::u16string_view kIconProperty = u"icon";
constexpr std::u16string_view kPreviewProperty = u"preview";

// A field whose name has no row here is passed over without an error. For example, a field named
// "__tfaddontemplate_title" matches the title row despite its case, is read as text and fills one
// value per language.
constexpr MetadataField kMetadataFields[] = {
    {u"__TFAddonTemplate_GUID", P::kXMLPC_Property_GUID, ValueKind::kText, false, false},
    {u"__TFAddonTemplate_Clients", P::kXMLPC_Property_Clients, ValueKind::kText, false, true},
    {u"__TFAddonTemplate_Attribution", P::kXMLPC_Property_Attribution, ValueKind::kText, false, false},
    {u"__TFAddonTemplate_URL", P::kXMLPC_Property_URL, ValueKind::kText, false, false},
    {u"__TFAddonTemplate_Version", P::kXMLPC_Property_Version, ValueKind::kNumber, false, true},
    {u"__TFAddonTemplate_Icon", kIconProperty, ValueKind::kImage, false, true},
    {u"__TFAddonTemplate_PreviewImage", kPreviewProperty, ValueKind::kImage, false, true},
    {u"__TFAddonTemplate_Title", P::kXMLPC_Property_Title, ValueKind::kText, true, true},
    {u"__TFAddonTemplate_Desc", P::kXMLPC_Property_Description, ValueKind::kText, true, false},
    {u"__TFAddonTemplate_Category", P::kXMLPC_Property_Category, ValueKind::kText, true, false},
};

/// A localised text field gives its repetitions 1 to this one, one per language.
constexpr int16_t kLocalizedRepetitions = 11;

// The result points into the constant table, so it stays valid and is not owned by the caller;
// null means an unknown name.
const MetadataField* FindField(const unistring& name) {
    for (const MetadataField& field : kMetadataFields) {
        if (name.CaseInsensitiveEqual(field.fieldName)) return &field;
    }
    return nullptr;
}

// Repetitions count from 1 here, while language indexes count from 0.
DBFieldSpec SpecOf(const DBField& field, int16_t repetition) {
    return DBFieldSpec(field.GetCatalog().GetTableKey(), field.GetKey(), repetition);
}

/// Toward zero, within the range of the result.
int64_t Truncated(double value) {
    // NaN compares false with both limits below, so without this test it would reach the cast,
    // where the result is undefined.
    if (std::isnan(value)) return 0;
    // The largest int64_t has no exact double and rounds up to 2^63, which is already out of
    // range. The comparison must include equality, or 2^63 itself would reach the cast.
    if (value >= static_cast<double>(std::numeric_limits<int64_t>::max())) return std::numeric_limits<int64_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int64_t>::min())) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(std::trunc(value));
}

}  // namespace

// If several tables match the name, the first one in the order of the member keys is used.
std::unique_ptr<AddonTemplateMetadata> AddonTemplateMetadata::GET_ADDON_METADATA(DBFileUser* file) {
    if (!file) return nullptr;
    const DBTableCatalog& tables = file->GetTableCatalog();
    HBAbstractKey table = KUnknown;
    for (const HBAbstractKey& key : tables.GetMemberKeys()) {
        if (tables.GetMemberName(key).CaseInsensitiveEqual(kTFATM_Metadata_TableName)) {
            table = key;
            break;
        }
    }
    if (table == KUnknown) return nullptr;
    Error error;
    std::shared_ptr<DBRecordSet> records = DBRecordSet::Create(*file, table, &error);
    if (error || !records || records->GetRidList().IsClear()) return nullptr;
    auto metadata = std::make_unique<AddonTemplateMetadata>(file, records);
    // A constructor cannot return its error, so it is checked here; a reader that is only partly
    // filled is dropped with the pointer.
    if (metadata->mError) return nullptr;
    return metadata;
}

// The file is set before the reading starts because ProcessFieldValues returns at once without it.
// A null record set gives a reader without values and sets no error.
AddonTemplateMetadata::AddonTemplateMetadata(DBFileUser* file, std::shared_ptr<DBRecordSet> records) {
    mFile = file;
    if (!file) {
        mError = Error::kFileMissing;
        return;
    }
    ProcessFieldValues(records);
}

unistring AddonTemplateMetadata::GetValue(const unistring& property) {
    const auto found = mValues.find(property);
    return found == mValues.end() ? unistring() : found->second;
}

unistring AddonTemplateMetadata::GetLocalizedValue(const unistring& property, unsigned languageIndex) {
    if (languageIndex >= mLocalizedValues.size()) return {};
    const Values& values = mLocalizedValues[languageIndex];
    const auto found = values.find(property);
    return found == values.end() ? unistring() : found->second;
}

// The image is emptied first, so a caller that reuses the variable does not keep an earlier
// picture when the property is absent.
bool AddonTemplateMetadata::GetImageValue(const unistring& property, DBBinaryData& image) {
    image = DBBinaryData();
    const auto found = mImages.find(property);
    if (found == mImages.end()) return false;
    image = found->second;
    return true;
}

void AddonTemplateMetadata::ProcessFieldValues(const std::shared_ptr<DBRecordSet>& records) {
    if (!records || !mFile) return;
    DBFieldCatalog& fields = mFile->GetFieldCatalog(records->GetTableKey());
    DBRecordCursor cursor(records, KBegin);
    // The cursor starts ahead of the records, and this step brings it to the first one. Without a
    // record the maps stay empty and no error is set.
    if (!cursor.GetNext()) return;
    const auto iterator = fields.MakeFieldIterator(DBCatalog::OrderingID::kKey);
    while (iterator && iterator->Next()) {
        if (Error error = ProcessFieldValue(iterator->Current(), cursor)) {
            mError = error;
            return;
        }
    }
}

Error AddonTemplateMetadata::ProcessFieldValue(DBField& field, DBRecordCursor& cursor) {
    bool isText = false;
    bool isImage = false;
    bool fourth = false;
    bool localized = false;
    const unistring property = FieldToProperty(field.GetName(), isText, isImage, fourth, localized);
    if (property.empty()) return {};
    if (isText) return ProcessFieldTextValue(property, field, cursor, localized);
    if (isImage) return ProcessFieldImageValue(property, field, cursor);
    return ProcessFieldNumberValue(property, field, cursor, localized);
}

unistring AddonTemplateMetadata::FieldToProperty(const unistring& fieldName, bool& isText, bool& isImage, bool& fourth,
                                                 bool& localized) {
    // All flags are cleared before the lookup, so an unknown name does not leave values from an
    // earlier call behind.
    isText = isImage = fourth = localized = false;
    const MetadataField* field = FindField(fieldName);
    if (!field) return {};
    isText = field->kind == ValueKind::kText;
    isImage = field->kind == ValueKind::kImage;
    fourth = field->fourth;
    localized = field->localized;
    return unistring(field->property);
}

void AddonTemplateMetadata::StoreText(const unistring& property, unsigned languageIndex, bool localized,
                                      const unistring& text) {
    if (!localized) {
        mValues[property] = text;
        return;
    }
    // Languages are added as they are needed, and skipped ones get empty maps: storing index 3
    // into an empty vector makes four maps, of which 0 to 2 hold nothing.
    if (mLocalizedValues.size() <= languageIndex) mLocalizedValues.resize(languageIndex + 1);
    mLocalizedValues[languageIndex][property] = text;
}

Error AddonTemplateMetadata::ProcessFieldTextValue(const unistring& property, DBField& field, DBRecordCursor& cursor,
                                                   bool localized) {
    Error result;
    const int16_t repetitions = localized ? kLocalizedRepetitions : 1;
    for (mRepetitionCounter = 0; mRepetitionCounter < static_cast<unsigned>(repetitions); ++mRepetitionCounter) {
        DBData value;
        // The counter serves as language index and, plus one, as repetition: counter 4 reads
        // repetition 5 and stores it for language 4. A repetition that cannot be read stores
        // nothing, and the loop goes on.
        result = cursor.GetData(value, SpecOf(field, static_cast<int16_t>(mRepetitionCounter + 1)));
        if (!result) StoreText(property, mRepetitionCounter, localized, value.GetAsText().GetString());
    }
    return result;
}

Error AddonTemplateMetadata::ProcessFieldNumberValue(const unistring& property, DBField& field, DBRecordCursor& cursor,
                                                     bool localized) {
    DBData value;
    if (Error error = cursor.GetData(value, SpecOf(field, 1))) return error;
    // The number is kept as text so that GetValue can serve it like any other property. A field
    // holding 3.9 gives "3", and one holding -2.7 gives "-2".
    StoreText(property, 0, localized, unistring::NumToString(Truncated(value.GetAsNumber().AsFloat())));
    return {};
}

Error AddonTemplateMetadata::ProcessFieldImageValue(const unistring& property, DBField& field, DBRecordCursor& cursor) {
    DBData value;
    if (Error error = cursor.GetData(value, SpecOf(field, 1))) return error;
    // Reached only after a successful read, so an entry in this map means that the field's data
    // was obtained.
    mImages[property] = value.GetBinaryData();
    return {};
}

}  // namespace Zelto
