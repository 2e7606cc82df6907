#include "engine/web/data/client/HLClient.h"

#include "basekit/time/DateTime.h"
#include "datacore/calc/DBData.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/records/cursor/DBCursor.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldSpec.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/session/TFFileUser.h"
#include "engine/web/data/HLUtils.h"
#include "engine/web/data/json/XWBJSON.h"
#include "strings/common.h"

namespace Zelto {

namespace {

/// The date formats of an answer.
enum DateFormat : uint32_t {
    kDateCanonical = 0,  ///< 01/31/2020, and any choice that is not one of the others
    kDateFileLocale = 1,
    kDateISO = 2,  ///< 2020-01-31, and "T" before the time of a timestamp
};

bool CanSee(const TFLayout& layout, const DBField& field) {
    if (layout.GetLayoutDataAccess() < DBAccessLevel::kReadOnly) return false;
    const DBAccessLevel access = field.GetAccessLevel();
    return access != DBAccessLevel::kUnknown && access != DBAccessLevel::kNone;
}

std::string StoredText(const DBData& value) { return unistring(value.GetAsView()).ConvertToStdString(); }

std::string DateText(DateTime date, const DBData& value, uint32_t format) {
    switch (format) {
        case kDateFileLocale: date.SetDateSeparator(0); return date.GetText(value.GetLocale()).ConvertToStdString();
        case kDateISO:
            date.SetDateSeparator(u'-');
            return date.GetText(Locale(LocaleType::kUnicode)).ConvertToStdString();
        default: date.SetDateSeparator(u'/'); return date.GetText(Locale(LocaleType::kCanonical)).ConvertToStdString();
    }
}

std::string TimeText(const DateTime& time) { return time.GetText(Locale(LocaleType::kUnicode)).ConvertToStdString(); }

/// The stored text of a number in the form of a JSON number, whatever the file's separators.
FieldValue NumberValue(const DBData& value, const Locale& locale) {
    unistring text(value.GetAsView());
    text.DeleteChar(locale->thousandsSeparator);
    if (locale->decimalSeparator != u'.') text.ReplaceAll(locale->decimalSeparator, u'.');
    const size_t point = text.view().find(u'.');
    if (point == 0) {
        text.insert(0, u"0");
    } else if (point == 1 && text.front() == u'-') {
        text.insert(1, u"0");
    }
    FieldValue result;
    result.text = text.ConvertToStdString();
    result.kind = TFXWB::XWBJSON::IsValidJSONNNumber(result.text) ? FieldValue::kNumericText : FieldValue::kText;
    return result;
}

std::string ContainerText(const DBData& value) {
    const DBBinaryData& binary = value.GetBinaryData();
    unistring name;
    if (binary.GetMasterType() == QuadChar::kType_snd) {
        HLUtils::BuildContainerDataFileName(name, binary);
        return name.ConvertToStdString();
    }
    // Only a stored value has a URL at which the browser client fetches it.
    if (binary.GetCount() > 0 && binary.GetLibraryKey() != KUnknown) {
        const unistring url = binary.GetServerURL();
        if (!url.IsEmpty()) return url.ConvertToStdString();
        HLUtils::GetContainerDataFileName(binary, name);
        return name.ConvertToStdString();
    }
    return StoredText(value);
}

FieldValue ValueText(const DBData& value, DBDataType type, const Locale& fileLocale, uint32_t dateFormats) {
    FieldValue result;
    result.kind = FieldValue::kText;
    switch (type) {
        case DBDataType::kNumber: return NumberValue(value, fileLocale);
        case DBDataType::kDate: {
            const DateTime date = value.GetAsDate();
            result.text = date.IsValidDate() ? DateText(date, value, dateFormats) : StoredText(value);
            break;
        }
        case DBDataType::kTime: {
            const DateTime time = value.GetAsTime();
            result.text = time.IsValidTime() ? TimeText(time) : StoredText(value);
            break;
        }
        case DBDataType::kTimeStamp:
            if (value.GetAsTimeStamp().IsValidTimeStamp()) {
                const char* joiner = dateFormats == kDateISO ? "T" : " ";
                result.text = DateText(value.GetAsDate(), value, dateFormats) + joiner + TimeText(value.GetAsTime());
            } else {
                result.text = StoredText(value);
            }
            break;
        case DBDataType::kContainer: result.text = ContainerText(value); break;
        default: result.text = StoredText(value); break;
    }
    return result;
}

/// The key of one repetition of a field object that shows several. The name carries no repetition of its own.
std::string RepetitionKey(const std::string& name, int repetition, HLDataOutputMode mode) {
    if (mode == kOutputByFieldId) return name + "_" + std::to_string(repetition);
    return name + "(" + std::to_string(repetition) + ")";
}

}  // namespace

void HLClient::GetFieldValues(TFFileUser& file, const TFLayout& layout, const DBCursor& cursor, int16_t repetitions,
                              const DBField& field, DBFieldSpec& spec, const std::string& name, HLFieldEntries& values,
                              DBData& buffer, HLDataOutputMode mode, uint32_t dateFormats) {
    if (repetitions <= 0) return;
    const bool visible = CanSee(layout, field);
    const int first = spec.GetRepetition();
    for (int repetition = first; repetition < first + repetitions; ++repetition) {
        spec.SetRepetition(static_cast<int16_t>(repetition));
        FieldValue value;
        // A record that the account may not view shows nothing through it, as a field that it may not read does.
        const Error error = visible ? cursor.GetData(buffer, spec) : Error::kFieldAccessDenied;
        if (IsReadDenied(error)) {
            value.text = Localized(StringId::kNoAccess).ConvertToStdString();
        } else if (error) {
            value.text.clear();
        } else if (!buffer.IsEmpty()) {
            const DBDataType type =
                buffer.GetDataType() == DBDataType::kNone ? field.GetDataType() : buffer.GetDataType();
            value = ValueText(buffer, type, file.GetLocale(), dateFormats);
            // A value that was read is not empty, so that a repetition holding a number is not written as null.
            value.empty = false;
        }
        values.emplace_back(repetitions == 1 ? name : RepetitionKey(name, repetition, mode),
                            std::vector<FieldValue>{std::move(value)});
    }
}

std::string HLClient::GetRelatedFieldName(const TFFileUser& file, const DBFieldSpec& spec) {
    // The name is composed without the repetition, so nothing has to be cut from it.
    return spec.WithRepetition(1).GetName(file, DBFieldSpec::NameForm::kQualified).ToUTF8();
}

unistring HLClient::GetFieldName(const DBField& field, const DBFieldSpec& spec, const FieldLayoutObject* object) {
    unistring name = field.GetName();
    if (object && field.GetMaxRepetitions() >= 2 && object->GetRepetitionCount() == 1) {
        name += u"(" + unistring::NumToString(spec.GetRepetition()) + u")";
    }
    return name;
}

}  // namespace Zelto
