#pragma once

namespace Zelto {

class DBData;
class TFFileUser;

/// Runs one request of the data API (docs/data-api.md), a JSON text, against an open file, in a hidden window of the
/// file's session and with script triggers off.
///
/// `answer` always receives a JSON object {"response": {...}, "messages": [{"code": "0", "message": "OK"}]}; whatever
/// goes wrong, a null file included, is told by that code and message. A request that fails changes nothing.
void ExecuteDAPIInternal(TFFileUser* file, const DBData& request, DBData& answer);

}  // namespace Zelto
