#pragma once

#include "engine/impexp/export/TFReferenceFile.h"
#include "engine/session/uistate/XMLUIState.h"

namespace Zelto::Test {

/// Opens the windows of a reference file in one session.
class SessionReferenceFileHost : public ReferenceFileHost {
public:
    SessionReferenceFileHost(TFSession& session, UniversalPath path)
        : ReferenceFileHost(std::move(path)), mSession(session) {}
    TFSession& GetSession() override { return mSession; }

private:
    TFSession& mSession;
};

/// The elements of an XML file, without blank text, as a window-state document is read back; the test fails when
/// the file cannot be read.
XMLUIState::Document ReadElements(const UniversalPath& path);

}  // namespace Zelto::Test
