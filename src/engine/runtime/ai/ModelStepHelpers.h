#pragma once

#include "datacore/llm/TFLLMTypes.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/store/DBError.h"

namespace Zelto {
class DBFileUser;
}

namespace Zelto::ModelStep {

/// A step's AI account, copied out of the file's registry so that it stays whole whatever the registry does.
struct Account {
    TFLLM::LLMType type = TFLLM::LLMType::kOpenAI;
    unistring endpoint;
    unistring key;
    bool verify = true;
};
/// The file's AI account of that name; kAIAccountMissing, naming it, when the file has none.
DBError FindAccount(const DBFileUser& file, const unistring& name, Account& account);

/// Where a model step's answer goes. `unresolved` for a reference to a field that no longer exists.
struct Target {
    DBFieldSpec field;
    unistring variableName;  ///< Empty for a field.
    bool unresolved = false;
};

/// What the application lets a step do: stream only where answers are shown as they come, and call a web viewer
/// only where there is one.
struct Modes {
    bool stream = false;
    bool performWebScript = false;
};
Modes ModesFor(bool stream, bool webScript);

/// The error that a step reports for the kit's: a request that did not get through or an answer that could not be
/// read become 882, with the kit's reason.
DBError KitError(const DBError& error);

/// The "stream" member of a parameters text, which must be a boolean where it is present; 879 for a text that is not
/// JSON. `stream` is left alone without the member.
DBError ReadStreamParameter(const unistring& parameters, bool& stream);

/// Whether the prompt template of that name may shape an answer of the account's provider: 890 when the file has no
/// such template, 891 when it is another provider's or one for find requests.
DBError CheckAnswerTemplate(const DBFileUser& file, const unistring& name, TFLLM::LLMType type);

}  // namespace Zelto::ModelStep
