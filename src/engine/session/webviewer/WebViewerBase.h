#pragma once

namespace Zelto {

class DBData;

/// The library's half of one live web viewer; the application supplies the page view.
// TODO(session): the other operations and all bodies
class WebViewerBase {
public:
    virtual ~WebViewerBase() = default;

    virtual void SetSource(const DBData& source, bool onlyIfChanged, bool flag);
    /// Without it, an address is not handed to the view.
    virtual void SetLoadSource(bool load);
};

}  // namespace Zelto
