/*
 * Ties a file to a session that runs without a user. Notices from the host and the first request
 * to disconnect abort the script and the session instead of closing the file on the spot. A few
 * values that depend on the system are answered here, the others by TFFileUser.
 */
#include "engine/runtime/SMFileUser.h"

#include <sys/utsname.h>
#include <ios>
#include "basekit/process/Debug.h"
#include "datacore/calc/DBGetId.h"
#include "engine/runtime/SMSession.h"
#include "engine/runtime/ScriptRuntimeBase.h"

namespace Zelto {

namespace {

// The notices of a host. The bit that the mask leaves out makes no difference here.
constexpr uint32_t kNoticeMask = 0xEF;
// Compared after masking, so 0x40 and 0x50 both match.
constexpr uint32_t kHostClosesFile = 0x40;
constexpr uint32_t kHostDisconnects = 0x60;

/// Such as "6.1".
unistring GetOSShortVersion() {
    utsname system{};
    uname(&system);
    const std::string_view release = system.release;
    // For "6.1.0-13" the search starts behind the first dot and stops at the second, which leaves
    // "6.1". Without a dot, npos + 1 wraps to 0 and the leading digits remain.
    return unistring(release.substr(0, release.find_first_not_of("0123456789", release.find('.') + 1)));
}

}  // namespace

std::shared_ptr<SMFileUser> SMFileUser::Create(TFSession& session, DBFile* file, HBFile* temporary) {
    std::shared_ptr<SMFileUser> user(new SMFileUser(session, file, temporary), &DBFileUser::Destroy);
    // Initialize takes the owning pointer, so it can only run once that exists, not in the
    // constructor.
    user->Initialize(user);
    return user;
}

SMFileUser::SMFileUser(TFSession& session, DBFile* file, HBFile* temporary) : TFFileUser(session, file, temporary) {}

Error SMFileUser::GetValue(DBGetId id, const DBCursor* cursor, int16_t repetition, DBData& result) const {
    switch (id) {
        case DBGetId::kFormattingBarAllowed:
        case DBGetId::kUsesSystemFormats: result.SetAsNumber(0); return {};
        case DBGetId::kSystemVersion: return result.SetAsText(GetOSShortVersion(), *this);
        case DBGetId::kSystemLanguage: return result.SetAsText(Locale::GetNonLocalizedName(Locale().GetType()), *this);
        default: return TFFileUser::GetValue(id, cursor, repetition, result);
    }
}

void SMFileUser::Disconnect(const unistring& reason, bool force) {
    // The count is never reset: every call from the second on goes to TFFileUser, while the reason
    // of the first is dropped.
    if (++mDisconnectCount == 1) {
        Debug::Print(Debug::kScriptErrors) << "SMFileUser::Disconnect aborting session...";
        return AbortScriptAndSession();
    }
    Debug::Print(Debug::kScriptErrors) << "SMFileUser::Disconnect disconnectCount " << mDisconnectCount;
    TFFileUser::Disconnect(reason, force);
}

void SMFileUser::OnCloseRequest(uint32_t code) {
    if ((code & kNoticeMask) != kHostClosesFile) return;
    Debug::Print(Debug::kScriptErrors) << "SMFileUser::OnCloseRequest code 0x" << std::hex << code;
    AbortScriptAndSession();
}

void SMFileUser::OnDisconnect(uint32_t code) {
    if ((code & kNoticeMask) != kHostDisconnects) return;
    Debug::Print(Debug::kScriptErrors) << "SMFileUser::OnDisconnect code 0x" << std::hex << code;
    AbortScriptAndSession();
}

void SMFileUser::AbortScriptAndSession() {
    TFSession* session = GetEngineSession();
    if (!session) return;
    session->GetScriptRuntime().AbortScript();
    // AbortScript ends the present script; the request stays visible to the runtime through
    // IsServerAbort. A session of another kind only has its script aborted.
    if (auto* headless = dynamic_cast<SMSession*>(session)) headless->RequestAbort();
}

}  // namespace Zelto
