#include "engine/runtime/steps/DBURLRequest.h"

#include "basekit/io/File.h"
#include "datacore/calc/DBDataEncoder.h"
#include "datacore/calc/DBVarMap.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/library/DBBinaryData.h"

namespace Zelto {

/// The temporary file that stands for one variable.
class DBURLRequest::VariableFileStore {
public:
    VariableFileStore(uint32_t access, Unicode::Encoding encoding, std::shared_ptr<DBFileUser> file,
                      std::shared_ptr<DBVarMap> variables, const unistring& name)
        : mEncoding(encoding), mFileUser(std::move(file)), mVariables(std::move(variables)), mName(name) {
        DBData value;
        const bool exists = mVariables->GetVariableValue(DBVarMap::Key(mName), value);
        const unistring extension = exists && value.GetDataType() == DBDataType::kContainer
                                        ? value.GetBinaryData().GetFileName().GetExtension()
                                        : unistring(u".txt");
        mFile = File::Temporary(extension);
        mFile.PlatformCreate();
        mPath = mFile.StdioPath();
        UpdatedFileAccess(access);
    }

    ~VariableFileStore() {
        if (!(mAccess & kFileWrite)) return;
        std::string bytes;
        if (File::ReadAll(mFile.GetPath(), bytes) || bytes.empty()) {
            mVariables->DeleteVariable(mName);
            return;
        }
        unistring text;
        text.ConvertFromNonUnichars(bytes.data(), bytes.size(), mEncoding);
        text.ReplaceAllNewLines(u'\r');
        DBData value;
        value.SetAsText(text, DBFileUser::GetLocale(mFileUser.get()));
        mVariables->SetVariableValue(mName, value);
    }

    const std::string& GetPath() const { return mPath; }
    const unistring& GetName() const { return mName; }

    /// The value goes into the file once, before the request first reads it.
    void UpdatedFileAccess(uint32_t access) {
        const uint32_t before = std::exchange(mAccess, mAccess | access);
        if (!(access & kFileRead) || (before & kFileRead)) return;
        DBData value;
        if (mFile.Open(File::Permission::kReadWrite)) return;
        if (mVariables->GetVariableValue(DBVarMap::Key(mName), value)) {
            WriteToFile encoder(mFile, mEncoding, 0);
            value.RunEncoder(encoder);
        }
        mFile.Close();
    }

private:
    uint32_t mAccess = 0;
    const Unicode::Encoding mEncoding;
    std::shared_ptr<DBFileUser> mFileUser;
    std::shared_ptr<DBVarMap> mVariables;
    const unistring mName;
    File mFile;
    std::string mPath;
};

DBURLRequest::DBURLRequest(std::shared_ptr<DBFileUser> file, std::shared_ptr<DBVarMap> locals, const unistring& url,
                           int timeoutSeconds, bool encode)
    : TFURLRequest(url, timeoutSeconds, encode), mFile(std::move(file)), mLocals(std::move(locals)) {}

DBURLRequest::~DBURLRequest() = default;

std::string DBURLRequest::MapCURLOptionFile(FileAccess access, Unicode::Encoding encoding, const std::string& name,
                                            std::string* displayName) {
    const unistring variable = unistring::FromUTF8(name);
    const std::string key = variable.Lowercased().ToUTF8();
    auto store = mStores.find(key);
    if (store != mStores.end()) {
        store->second->UpdatedFileAccess(access);
    } else if (DBVarMap::ValidVariableName(variable) && mFile) {
        std::shared_ptr<DBVarMap> variables =
            DBVarMap::IsGlobalName(variable) ? std::shared_ptr<DBVarMap>(mFile, &mFile->GetGlobalVars()) : mLocals;
        if (!variables) variables = std::shared_ptr<DBVarMap>(mFile, &mFile->GetScopedVars());
        store = mStores
                    .emplace(key, std::make_unique<VariableFileStore>(access, encoding, mFile, std::move(variables),
                                                                      variable))
                    .first;
    } else {
        return {};
    }
    const unistring& stored = store->second->GetName();
    if (displayName && stored.size() >= 2) {
        *displayName = unistring(stored.substr(DBVarMap::IsGlobalName(stored) ? 2 : 1)).ToUTF8();
    }
    return store->second->GetPath();
}

}  // namespace Zelto
