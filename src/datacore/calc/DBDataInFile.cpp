// What a DBData does with the locale, the fonts and the key trees of a file.

#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/library/DBFontCatalog.h"

namespace Zelto {

namespace {

/// A plain text is stored as any other text of a key tree is. Everything else starts with this noncharacter.
constexpr std::string_view kValueMark = "\xFF\xFF";

}  // namespace

DBData::DBData(const DBFileUser& file, DBDataType type) : mLocale(file.GetLocale()), mFile(&file), mType(type) {}

DBData::DBData(const DBFileUser* file, Text& text, DBDataType type)
    : mLocale(DBFileUser::GetLocale(file)), mFile(file), mText(&text), mType(type), mForm(Form::kText), mBound(true) {}

Error DBData::SetAsText(std::u16string_view text, const DBFileUser& file, DBDataType type) {
    mFile = &file;
    return SetAsText(text, file.GetLocale(), type);
}

Error DBData::SetAsText(const Text& text, const DBFileUser& file, DBDataType type) {
    mFile = &file;
    return SetAsText(text, file.GetLocale(), type);
}

Error DBData::SetAsText(Text&& text, const DBFileUser& file, DBDataType type) {
    mFile = &file;
    return SetAsText(std::move(text), file.GetLocale(), type);
}

Error DBData::KeepText(const DBFileUser& file, DBDataType type) {
    // A value in another form becomes text through a copy of its view. One that is text already
    // skips SetAsText and only changes its file, locale and type.
    if (mForm != Form::kText) return SetAsText(unistring(GetAsView()), file, type);
    mFile = &file;
    mLocale = file.GetLocale();
    Become(Form::kText, type);
    return {};
}

void DBData::Translate(const DBFileUser* file, DBDataType type) { Translate(type, DBFileUser::GetLocale(file)); }

void DBData::TranslateFonts(const DBFileUser& destination) {
    // The destination becomes the value's file even when no font has to change, so a second call
    // for it returns on the next line.
    const DBFileUser* source = std::exchange(mFile, &destination);
    if (!source || source == &destination || mForm != Form::kText || !mText->HasStyles()) return;
    mText->ModifyCharacterStyles([&](CharacterStyle& style) {
        if (style.fontID == kNoFont) return;
        // A font ID counts only within one file's catalog, so the font's description carries it
        // from one to the other.
        const StoredFontInfo font = source->GetFontCatalog().FontIdToFontInfo(style.fontID);
        style.fontID = destination.GetFontCatalog().FontInfoToFontId(font);
    });
}

Error DBData::Save(HBPosition& position, const DBFileUser& file, const HBAbstractKey& key, DBDataType type) const {
    // An empty value is stored as no key at all, which Load reports as kDataMissing.
    if (IsEmpty()) return position.Delete(key);
    DBData value = *this;
    if (!HasBinaryData()) value.Translate(&file, type);
    // Translate takes only the locale from `file`, so mFile still leads to the catalog that the
    // font IDs come from.
    value.TranslateFonts(file);
    // Plain text that itself starts with U+FFFF goes the marked way too, or Load would take its
    // start for the mark.
    if (value.mType == DBDataType::kText && !value->HasStyles() && !value.GetAsView().starts_with(u'\xFFFF')) {
        return position.Put(key, value->GetString());
    }
    // The mark comes before the header byte of AppendTo: a kNumber value in number form starts FF
    // FF 42.
    std::string bytes(kValueMark);
    value.AppendTo(bytes);
    return position.Put(key, BlobProxy(bytes));
}

Error DBData::Load(const DBFileUser& file, const HBPosition& position, const HBAbstractKey& key, DBDataType type) {
    mFile = &file;
    mLocale = file.GetLocale();
    Clear(type);
    const auto bytes = position.GetShared(key);
    if (!bytes) return Error::kDataMissing;

    Error error;
    if (bytes->starts_with(kValueMark)) {
        error = ReadFrom(std::string_view(*bytes).substr(kValueMark.size()), mLocale);
    } else {
        unistring text;
        position.Get(key, text);
        error = SetAsText(text, file);
    }
    // The stored type can differ from the one asked for, as with plain text loaded as a number.
    if (!HasBinaryData()) ConvertData(type);
    return error;
}

}  // namespace Zelto
