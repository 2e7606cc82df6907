/*
 * Takes the source of a web viewer and decides whether it goes to the view as data, as an address
 * or not at all. SetSource passes a text to LoadSource, which compares its checksum with that of
 * the last remembered source and then calls ParseAndLoadData or LoadURL. The need level and the
 * force flag can ask for a source again, and the derived class does the actual loading through the
 * virtual methods.
 */
#include "engine/session/webviewer/WebViewerBase.h"

#include "basekit/crypto/ConversionUtils.h"

#include <atomic>

namespace Zelto {
namespace {

constexpr std::u16string_view kDataScheme = u"data:";

// Atomic, so that viewers made on different threads still get different ids; the first one gets 0.
std::atomic<uint32_t> gViewerCount = 0;

bool IsHTML(const unistring& text) {
    return text.CaseInsensitiveStartsWith(u"<!DOCTYPE") || text.CaseInsensitiveStartsWith(u"<html");
}

struct Document {
    std::string bytes{};
    unistring type = u"text/html";
    bool isBase64 = false;
};

Document ParseDataURL(const unistring& url) {
    Document document;
    const size_t comma = url.find(u',');
    // The comma must come after the scheme. In "data:,abc" it is at index 5, so the header is
    // empty and the type stays text/html.
    if (comma == unistring::npos || comma < kDataScheme.size()) return document;
    const unistring header = url.substr(kDataScheme.size(), comma - kDataScheme.size());
    const size_t semicolon = header.find(u';');
    // For "data:image/png;base64,AAAA" the header is "image/png;base64", which gives the type
    // image/png and sets isBase64. Without a semicolon substr takes the whole header as the type.
    if (unistring type = header.substr(0, semicolon); !type.empty()) document.type = std::move(type);
    document.isBase64 = semicolon != unistring::npos && header.CaseInsensitiveContains(u"base64");
    document.bytes = url.substr(comma + 1).ToUTF8();
    return document;
}

}  // namespace

WebViewerBase::WebViewerBase() : mUniqueID(gViewerCount++) {}

WebViewerBase::~WebViewerBase() = default;

CRC WebViewerBase::ComputeCRC(const unistring& source) {
    CRCContext context;
    context.Update(source);
    return context.Finalize();
}

void WebViewerBase::SetNeedSourceLevel(WV_NeedSourceLevel level, bool notify) {
    // While a source is still needed, a higher level is ignored, but `notify` invalidates the view
    // in either case.
    if (IsSourceUpToDate() || level < mNeedSourceLevel) mNeedSourceLevel = level;
    if (notify) Invalidate();
}

void WebViewerBase::Reset() {
    ClearContent();
    OnSourceChanged();
    // With the checksum of an empty text remembered, even the address that was shown before counts
    // as changed and is loaded again.
    SetOriginalURLStr({});
    SetNeedSourceLevel(WV_NeedSourceLevel::kRequired, true);
}

void WebViewerBase::SetSource(std::unique_ptr<WV_DBDataSource> source, bool onlyIfChanged, bool flag) {
    if (source && source->GetDBData()) SetSource(*source->GetDBData(), onlyIfChanged, flag);
}

void WebViewerBase::SetSource(const DBData& source, bool onlyIfChanged, bool flag) {
    // Worked out before the level drops to kUpToDate below. An unconditional load into a viewer
    // that is up to date is not remembered, so later comparisons still use the earlier source.
    const bool remember = onlyIfChanged || mNeedSourceLevel > WV_NeedSourceLevel::kUpToDate;
    if (!source.IsEmpty()) {
        LoadSource(source.GetAsUnistring(), onlyIfChanged, remember, flag);
    } else if (!onlyIfChanged || DiffersFromOriginalURLStr({})) {
        EmptyView();
        if (remember) RememberSource({});
    }
    SetNeedSourceLevel(WV_NeedSourceLevel::kUpToDate, false);
    // SetLoadSource(false) thus holds back an address for one call only.
    mLoadSource = true;
}

void WebViewerBase::LoadSource(const unistring& text, bool onlyIfChanged, bool remember, bool flag) {
    const bool isData = text.CaseInsensitiveStartsWith(kDataScheme) || IsHTML(text);
    // A copy, because data that turn out to be empty clear the member.
    const unistring source = mSource = !isData && mConvertsURL ? text.GetAsWebViewerURL() : text;
    // The comparison uses the converted address, which is also the form that gets remembered.
    if (!onlyIfChanged || DiffersFromOriginalURLStr(source)) {
        if (isData) {
            ParseAndLoadData(source, flag);
        } else if (mLoadSource) {
            LoadURL(source);
        }
        SetIsChanged(false);
        // This passes the member and not `source`, because ParseAndLoadData clears the member when
        // there are no data, and then the empty text is remembered.
        if (remember) RememberSource(mSource);
    } else if (ForceRefresh()) {
        // An unchanged source is loaded again just once for each request, and here mLoadSource is
        // not consulted.
        isData ? ParseAndLoadData(source, false) : LoadURL(source);
        SetForceRefresh(false);
    }
    SetSourceLoaded(true);
}

void WebViewerBase::ParseAndLoadData(const unistring& text, bool flag) {
    Document document = IsHTML(text) ? Document{.bytes = text.ToUTF8()} : ParseDataURL(text);
    if (document.bytes.empty()) {
        EmptyView();
        mSource.clear();
        return;
    }
    // The encoded text is moved out first, so that the same string can receive the decoded bytes.
    if (document.isBase64) ConversionUtils::ConvertFromBase64(std::exchange(document.bytes, {}), document.bytes);
    LoadData(document.bytes.data(), document.bytes.size(), document.type, u"utf-8", document.isBase64,
             flag && !document.isBase64);
}

void WebViewerBase::EmptyView() {
    SetSourceLoaded(false);
    ClearContent();
    SetIsChanged(false);
}

void WebViewerBase::RememberSource(const unistring& source) {
    SetOriginalURLStr(source);
    OnSourceChanged();
}

bool WebViewerBase::GetExtendedAttribute(uint32_t id, uint64_t& value) const {
    const auto found = mAttributes.find(id);
    if (found == mAttributes.end()) return false;
    // `value` is left untouched when the attribute is absent.
    value = found->second;
    return true;
}

bool WebViewerBase::IsAttributeOn(Attribute id) const {
    uint64_t value = 0;
    return GetExtendedAttribute(id, value) && value != 0;
}

void WebViewerBase::SetWebContainerContext(std::unique_ptr<WebContainerContext> context) {
    mContainerContext = std::move(context);
}

void WebViewerBase::SetMessage(const unistring& message, bool flag) {
    if (mStatusBar) mStatusBar->SetMessage(message, flag);
}

void WebViewerBase::SetProgress(float fraction, bool flag) {
    if (mStatusBar) mStatusBar->SetProgress(fraction, flag);
}

void WebViewerBase::SetSecure(bool secure, bool flag) {
    if (mStatusBar) mStatusBar->SetSecure(secure, flag);
}

bool WebViewerBase::GetTooltipsFromHotSpot(int, unistring& tooltip) {
    tooltip.clear();
    return false;
}

}  // namespace Zelto
