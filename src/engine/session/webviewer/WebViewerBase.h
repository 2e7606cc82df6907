#pragma once

#include "basekit/core/QuadChar.h"
#include "basekit/crypto/CRCContext.h"
#include "datacore/calc/DBData.h"
#include "datacore/store/DBError.h"
#include "engine/session/webviewer/WebViewerTypes.h"

#include <functional>
#include <map>
#include <memory>

namespace Zelto {

class ByteBuffer;
class DBContainerContextMenuBuilderInterface;
struct CoordRect;

/// The library's half of one live web viewer: it knows the source, and decides whether and how that is loaded. The
/// application derives from it and supplies the page view. For the window's thread only.
class WebViewerBase {
public:
    /// For DoWebAction.
    enum WebAction : int { kReload = 1, kGoForward = 2, kGoBack = 3 };
    /// For DoWebCommand.
    enum WebCommand : int { kRunJavaScript = 11 };
    /// Extended attributes; each is on unless it is absent or 0.
    enum Attribute : uint32_t { kShowsContainer = 1, kAutoPlay = 2 };
    /// Receives the page's answer, which may be null and stays the caller's.
    using Completion = std::function<void(DBData* result, DBError error)>;
    /// The contents of containers that the view has been given, by address.
    using WebCache = std::map<unistring, DBData>;

    WebViewerBase();
    WebViewerBase(const WebViewerBase&) = delete;
    WebViewerBase& operator=(const WebViewerBase&) = delete;
    virtual ~WebViewerBase();

    virtual QuadChar GetObjID() const { return QuadChar::kObjType_Webviewer; }
    virtual uint32_t GetUniqueID() const { return mUniqueID; }
    /// The layout object to which the viewer belongs.
    const HBAbstractKey& GetWVObjKey() const { return mObjectKey; }
    virtual void SetWVObjKey(const HBAbstractKey& key) { mObjectKey = key; }

    // The source: an address, an HTML text or a "data:" address

    /// With `onlyIfChanged` the same source is not loaded again, unless a refresh is forced. `flag` goes to LoadData.
    virtual void SetSource(const DBData& source, bool onlyIfChanged, bool flag);
    /// Does nothing for null.
    virtual void SetSource(std::unique_ptr<WV_DBDataSource> source, bool onlyIfChanged, bool flag);
    const unistring& GetSource() const { return mSource; }
    /// Loads an HTML text or a "data:" address. One that holds no data empties the view.
    void ParseAndLoadData(const unistring& text, bool flag);
    /// Without it, the next address is not handed to the view.
    virtual void SetLoadSource(bool load) { mLoadSource = load; }
    /// Whether an address is completed and escaped first, as it is by default.
    void SetURLConversion(bool convert) { mConvertsURL = convert; }
    /// Empties the view, and asks for a source.
    void Reset();
    void SetOriginalURLStr(const unistring& source) { mSourceCRC = ComputeCRC(source); }
    bool DiffersFromOriginalURLStr(const unistring& source) const { return mSourceCRC != ComputeCRC(source); }

    /// A viewer that needs a source already only takes a lower level.
    virtual void SetNeedSourceLevel(WV_NeedSourceLevel level, bool notify);
    WV_NeedSourceLevel GetNeedSourceLevel() const { return mNeedSourceLevel; }
    bool IsSourceUpToDate() const { return mNeedSourceLevel == WV_NeedSourceLevel::kUpToDate; }
    /// Whether the next source is loaded even if it is the same.
    virtual bool ForceRefresh() const { return mForceRefresh; }
    virtual void SetForceRefresh(bool force) { mForceRefresh = force; }

    // State

    bool IsChanged() const { return mChanged; }
    virtual void SetIsChanged(bool changed) { mChanged = changed; }
    bool HasFocus() const { return mFocus; }
    virtual void SetFocus(bool focus) { mFocus = focus; }
    /// False when it is absent.
    virtual bool GetExtendedAttribute(uint32_t id, uint64_t& value) const;
    virtual void SetExtendedAttribute(uint32_t id, uint64_t value) { mAttributes[id] = value; }
    bool IsAttributeOn(Attribute id) const;
    virtual WebContainerContext* GetWebContainerContext() const { return mContainerContext.get(); }
    virtual void SetWebContainerContext(std::unique_ptr<WebContainerContext> context);
    /// Whoever still holds the cache keeps it after ClearWebCache.
    const std::shared_ptr<WebCache>& GetWebCache() const { return mWebCache; }
    void ClearWebCache() { mWebCache = std::make_shared<WebCache>(); }

    // The status bar. Without one these do nothing.

    virtual void SetWVStatusBar(std::unique_ptr<WVStatusBarBase> statusBar) { mStatusBar = std::move(statusBar); }
    void SetMessage(const unistring& message, bool flag);
    void SetProgress(float fraction, bool flag);
    void SetSecure(bool secure, bool flag);

    // What the view must supply

    /// The view is to be drawn or loaded again when there is time; Refresh asks for that at once.
    virtual void Invalidate() = 0;
    virtual void Refresh() = 0;
    /// The address and the content of the page that is shown, as formulas see them.
    virtual void GetSourceData(DBData& source) = 0;
    virtual void GetContentData(DBData& content) = 0;
    /// Answers an error number; those above 2000 are extended errors.
    virtual int DoWebAction(int action, const DBDataVect& arguments, int option) = 0;
    virtual DBError DoWebCommand(int command, const DBDataVect& arguments, Completion completion, bool flag) = 0;

    // What it may supply

    virtual void FinishInitIfNeeded() {}
    virtual void SendEvent(const void*) {}
    virtual void SetHostView(void*) {}
    virtual void SetContextMenuInterface(DBContainerContextMenuBuilderInterface*) {}
    virtual bool HasPostponedMouseEvent() const { return false; }
    virtual bool IsFrameEmpty() const { return false; }
    virtual bool DrawToImage(ByteBuffer&, const CoordRect&, bool, bool) { return false; }
    virtual void* GetNativeWindow() const { return nullptr; }
    virtual void StopPlayingIfNeeded() {}
    virtual bool GetTooltipsFromHotSpot(int hotSpot, unistring& tooltip);

protected:
    virtual void LoadURL(const unistring& url) = 0;
    /// `decoded` tells that the bytes came as Base64.
    virtual void LoadData(const void* bytes, uint64_t length, const unistring& type, const unistring& characterSet,
                          bool decoded, bool flag) = 0;
    virtual void SetSourceLoaded(bool loaded) = 0;
    /// The viewer has just come to remember another source.
    virtual void OnSourceChanged() = 0;
    virtual void ClearContent() = 0;

private:
    static CRC ComputeCRC(const unistring& source);
    void EmptyView();
    void RememberSource(const unistring& source);
    void LoadSource(const unistring& text, bool onlyIfChanged, bool remember, bool flag);

    const uint32_t mUniqueID;
    HBAbstractKey mObjectKey;
    unistring mSource;
    /// That of the source that was last remembered.
    CRC mSourceCRC;
    WV_NeedSourceLevel mNeedSourceLevel = WV_NeedSourceLevel::kRequired;
    bool mChanged = false;
    bool mConvertsURL = true;
    bool mFocus = false;
    bool mForceRefresh = false;
    bool mLoadSource = true;
    std::map<uint32_t, uint64_t> mAttributes;
    std::unique_ptr<WebContainerContext> mContainerContext;
    std::unique_ptr<WVStatusBarBase> mStatusBar;
    std::shared_ptr<WebCache> mWebCache = std::make_shared<WebCache>();
};

}  // namespace Zelto
