#pragma once

#include <map>
#include <memory>
#include <string>

#include "datacore/net/TFURLRequest.h"

namespace Zelto {

class DBFileUser;
class DBVarMap;

/// A request whose options may name script variables where they name files: a variable's value is written to a
/// temporary file for the request to read, and what the request writes there goes back into the variable when the
/// request is destroyed. Names with "$$" are the file's variables, others those of `locals`.
class DBURLRequest : public TFURLRequest {
public:
    DBURLRequest(std::shared_ptr<DBFileUser> file, std::shared_ptr<DBVarMap> locals, const unistring& url,
                 int timeoutSeconds, bool encode);
    ~DBURLRequest() override;

protected:
    std::string MapCURLOptionFile(FileAccess access, Unicode::Encoding encoding, const std::string& name,
                                  std::string* displayName) override;

private:
    class VariableFileStore;

    std::shared_ptr<DBFileUser> mFile;
    std::shared_ptr<DBVarMap> mLocals;
    /// By the variable's name in lower case. Goes first, so that the results reach the variables.
    std::map<std::string, std::unique_ptr<VariableFileStore>> mStores;
};

}  // namespace Zelto
