// Binary data in a database file.

#include "basekit/io/FindFile.h"
#include "basekit/io/UniversalPathList.h"
#include "basekit/text/Unicode.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/library/DBLibrary.h"
#include "datacore/schema/DBFieldSpec.h"

namespace Zelto {
namespace {

// Works on UTF-8 bytes, not characters: a space becomes `%20`, and an accented letter of two bytes
// becomes two escapes. A slash is escaped too, so a file name cannot add a level to the path.
unistring PercentEncode(const unistring& text) {
    unistring encoded;
    for (const unsigned char byte : text.ToUTF8()) {
        if (Unicode::IsASCIILetter(byte) || Unicode::IsASCIIDigit(byte) || byte == '-' || byte == '_' || byte == '.') {
            encoded += static_cast<char16_t>(byte);
        } else {
            ((encoded += u'%') += Unicode::NybbleToHex(byte >> 4)) += Unicode::NybbleToHex(byte);
        }
    }
    return encoded;
}

UniversalPathList ReferencedPaths(const unistring& text) {
    UniversalPathList paths;
    TextToUniversalPathList(text, paths);
    // Erasing keeps the order of the remaining paths, on which `ResolveFileReference` relies to
    // try them as they were written.
    std::erase_if(paths, [](const UniversalPath& path) {
        const unistring& type = path.GetType();
        // The types of single platforms begin with these.
        const bool isReference = type.starts_with(UniversalPath::kType_File) ||
                                 type.starts_with(UniversalPath::kType_Image) ||
                                 type.starts_with(UniversalPath::kType_Movie);
        return !isReference || path.GetName().empty();
    });
    return paths;
}

}  // namespace

// A constructor cannot return the Error, so it is dropped here; call `Reset` where the reason for
// a failure matters.
DBBinaryData::DBBinaryData(const DBFileUser& file, const HBAbstractKey& table, const HBAbstractKey& libraryKey) {
    Reset(file, table, libraryKey);
}

Error DBBinaryData::Reset(const DBFileUser& file, const HBAbstractKey& table, const HBAbstractKey& libraryKey) {
    // `Load` empties this value before its checks, so after a refused or missing item the former
    // streams are gone.
    return file.GetLibraryCatalog(table).Load(libraryKey, *this);
}

Error DBBinaryData::Reset(const DBFileUser& file, const DBFieldSpec& field, const HBAbstractKey& libraryKey) {
    return Reset(file, field.GetTableKey(), libraryKey);
}

// Each successful call counts one more reference, even when the value already came from that very
// item: saving twice needs two releases. On failure the value keeps the item it remembered before.
Error DBBinaryData::Save(const DBFileUser& file, const HBAbstractKey& table) {
    DBLibrary& library = file.GetLibraryCatalog(table);
    HBAbstractKey key;
    if (Error error = library.AddReference(*this, key)) return error;
    Connect(library, key);
    return {};
}

// Copies keys and the file's name and keeps no pointer to the library, so the value does not
// depend on the library's lifetime.
void DBBinaryData::Connect(const DBLibrary& library, const HBAbstractKey& key) {
    mLibraryKey = key;
    mTableKey = library.GetTableKey();
    mFileName = library.GetFileUser().GetDisplayName();
}

unistring DBBinaryData::GetServerURL() const {
    if (mLibraryKey == KUnknown || GetMasterType().IsEmpty()) return {};
    // The digest makes the address change with the content, so that browsers may keep it for ever.
    return u"/library/" + PercentEncode(mFileName) + u'/' + unistring::NumToString(mTableKey.GetSerialKeyValue()) +
           u'/' + unistring::NumToString(mLibraryKey.GetSerialKeyValue()) + u'/' + GetMasterMD5() +
           GetMasterType().GetFileExtension();
}

bool DBBinaryData::IsFileReferenceValid(const unistring& text) { return !ReferencedPaths(text).empty(); }

bool DBBinaryData::ResolveFileReference(const DBFileUser& file, const unistring& text, UniversalPath& path) {
    FindOptions options;
    options.filter = file.GetDefaultFileFilter();
    for (const UniversalPath& candidate : ReferencedPaths(text)) {
        // A candidate that is not found is passed over, and the next one gets its turn; the first
        // hit ends the search.
        if (!FindFile({candidate}, file.GetDefaultParentPath(), path, options)) continue;
        path.SetType(candidate.GetType());
        return true;
    }
    return false;
}

}  // namespace Zelto
